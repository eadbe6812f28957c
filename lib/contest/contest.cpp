// contest/contest.cpp - creating and resetting a contest record, adding users and
// languages.
//
// The record is one zeroed tracked block of fixed size, so the entries a contest
// never fills are pages the system never hands out. Additions take the next entry
// of their table and register it in the id table of its kind. An addition whose id
// is negative or whose table is full is refused, so nothing is ever written past a
// table.
//
// The id tables find an id's block in their directory and the id in the block's
// page, or hash the id to a slot when its block has no page (id_table::slot_in).
#include "contest/contest.h"

#include "contest/id_table_private.h"

#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

start_moments starttime;

const char verdicts[13][3] = {"OK", "RT", "TL", "ML", "PE", "WA", "JE",
                              "CE", "PT", "NO", "HZ", "AC", "WT"};

namespace
{

static_assert(sizeof(contest) <= INT32_MAX, "a contest record fits one tracked block");

struct ext_entry {
    const char *short_name;
    const char *ext;
};

// Source file extensions by exact, case-sensitive language short name.
constexpr ext_entry ext_table[] = {
    {"fpc", "pas"},      {"gcc", "c"},      {"g++", "cpp"},   {"dcc", "dpr"},    {"java", "java"},
    {"gfortran", "for"}, {"scheme", "scm"}, {"python", "py"}, {"python3", "py"}, {"perl", "pl"},
    {"prolog", "pro"},   {"CS", "cs"},      {"ruby", "ruby"}, {"php", "php"},    {"unknown", "txt"},
};

const char *ext_of(const char *short_name)
{
    for (const auto &e : ext_table)
        if (std::strcmp(e.short_name, short_name) == 0)
            return e.ext;
    return "txt";
}

// Binds the per-problem slots of u to column `column` of c's problem_cells and
// makes every cell of it zero. A column an earlier fill used is cleared whole. A
// fresh one is zero already: only the cells of the problems the contest has so far
// are written, so that their pages are made writable at once rather than mapped
// for the passes' first reads and faulted in again at their first writes.
void bind_problem_slots(contest *c, user &u, int column)
{
    problem_cell *const first = &c->problem_cells[column];
    const bool reused = column < c->problem_columns_used;
    const int n_cleared = reused                 ? MAX_PROBLEMS
                          : c->problem_count < 0 ? 0
                                                 : std::min(c->problem_count, +MAX_PROBLEMS);
    for (int j = 0; j < n_cleared; j++)
        first[j * MAX_USERS] = problem_cell{};
    if (!reused)
        c->problem_columns_used = column + 1;
    const auto bind = [first](auto &slots) { slots.column = first; };
    bind(u.score);
    bind(u.best_time);
    bind(u.dscore);
    bind(u.time);
    bind(u.attempts);
    bind(u.pflags);
    bind(u.last_submit);
    bind(u.pending);
}

const char *or_empty(const char *s)
{
    return s ? s : "";
}

} // namespace

template <int SLOTS> int id_table<SLOTS>::find(int id, int missing) const
{
    return id_layout(*this).find(id, missing);
}

template <int SLOTS> int id_table<SLOTS>::store(int id, int v)
{
    return id_layout(*this).store(id, v);
}

template <int SLOTS> void id_table<SLOTS>::clear()
{
    id_layout(*this).clear();
}

template <int SLOTS> int id_table<SLOTS>::count() const
{
    return id_layout(*this).used;
}

template struct id_table<USER_ID_SLOTS>;
template struct id_table<PROBLEM_ID_SLOTS>;
template struct id_table<LANGUAGE_ID_SLOTS>;

contest *new_contest()
{
    void *const block = qor_calloc(static_cast<int32_t>(sizeof(contest)));
    if (!block)
        return nullptr;
    contest *const c = static_cast<contest *>(block);
    init_contest(c);
    return c;
}

int free_contest(contest *c)
{
    if (!c)
        return 0;
    if (c->path_text)
        qor_free(c->path_text);
    qor_free(c);
    return 0;
}

int init_contest(contest *c)
{
    c->contest_id = 0;
    c->config_loaded = 0;
    c->user_contest = 0;
    c->elapsed = 0;
    c->user_count = 0;
    c->problem_count = 0;
    c->language_count = 0;
    c->submit_count = 0;
    c->contest_type = 0;
    c->flags = 0;
    c->solver = 0;
    c->tsc_pending = 0;
    c->tsc_skip = 0;
    c->tsc_event_count = 0;
    c->cfg_freeze_length = -1;
    c->cfg_freeze_after_end = -1;
    c->freeze_from = -1;
    c->header_freeze = 0;
    c->ignore_ce = 0;
    c->runlog_path[0] = '\0';
    c->name[0] = '\0';
    c->root_dir[0] = '\0';
    c->problems_url[0] = '\0';
    c->last_counted = -1;
    c->last_accepted = -1;
    c->cmp_users = nullptr;
    c->set_score = an_empty_function2;
    c->problem_score = an_empty_function1;
    c->language_by_id.ids.clear();
    c->problem_by_id.ids.clear();
    c->user_by_id.ids.clear();
    c->user_by_id.table = c->user_table;
    c->path_text_used = 0;
    starttime.ids.clear();
    return 0;
}

int init_user(user *u)
{
    u->id = 0;
    u->name[0] = '\0';
    return 0;
}

int init_problem(problem *p)
{
    p->id = 0;
    p->long_name[0] = '\0';
    p->short_name[0] = '\0';
    p->n_counted = 0;
    p->n_tried = 0;
    p->n_solved = 0;
    for (int &n : p->by_status)
        n = 0;
    for (int &n : p->by_language)
        n = 0;
    for (auto &row : p->by_language_status)
        for (int &n : row)
            n = 0;
    p->cpr_score = 0.0;
    p->full_score = 0;
    p->join_id = 0;
    p->cfg_id = 0;
    p->acm_run_penalty = 0;
    p->has_acm_run_penalty = 0;
    p->cfg_names = 0;
    return 0;
}

int init_language(language *l)
{
    l->id = 0;
    l->long_name[0] = '\0';
    l->short_name[0] = '\0';
    l->ext[0] = '\0';
    l->note1[0] = '\0';
    l->note2[0] = '\0';
    l->n_counted = 0;
    for (int &n : l->by_status)
        n = 0;
    return 0;
}

int init_submit(submit *s)
{
    s->run_id = 0;
    s->user_id = 0;
    s->prob_id = 0;
    s->lang_id = 0;
    s->status = 0;
    s->test = 0;
    s->time = 0;
    s->score = 0;
    s->dscore = 0.0;
    s->prev_submit = -1;
    s->archive_contest = 0;
    s->archive_run = -1;
    s->archive_report = 0;
    s->source_at = 0;
    s->hold = hold_none;
    return 0;
}

int contest_check_user(const contest *c, int id)
{
    return c->user_by_id[id] ? 1 : 0;
}

int contest_add_user(contest *c, int id, const char *name)
{
    if (contest_check_user(c, id))
        return 1;
    if (id < 0 || c->user_count < 0 || c->user_count >= MAX_USERS)
        return -1;
    if (c->user_by_id.ids.store(id, c->user_count) != 0)
        return -1;
    const int column = c->user_count;
    user &u = c->user_table[column];
    u.id = id;
    copy_field(u.name, or_empty(name));
    bind_problem_slots(c, u, column);
    u.n_solved = 0;
    u.penalty = 0;
    u.n_counted = 0;
    u.total_score = 0;
    u.place_from = 0;
    u.place_to = 0;
    u.last_solved = -1;
    u.tsc_total = 0;
    u.tsc_total_time = 0;
    u.total_dscore = 0.0;
    u.flags = 1;
    c->user_count++;
    return 0;
}

int contest_add_language(contest *c, int id, const char *long_name, const char *short_name,
                         const char *note1, const char *note2)
{
    if (c->language_by_id[id] >= 0)
        return 1;
    if (id < 0 || c->language_count < 0 || c->language_count >= MAX_LANGUAGES)
        return -1;
    if (c->language_by_id.bind(id, c->language_count) != 0)
        return -1;
    language &l = c->language_table[c->language_count];
    init_language(&l);
    l.id = id;
    copy_field(l.long_name, or_empty(long_name));
    // The field has room for more, but a short name keeps at most 10 characters.
    copy_field(l.short_name, 11, or_empty(short_name));
    copy_field(l.ext, ext_of(or_empty(short_name)));
    copy_field(l.note1, or_empty(note1));
    copy_field(l.note2, or_empty(note2));
    c->language_count++;
    return 0;
}

const char *submit_given_path(const contest *c, int k)
{
    if (!c || k < 0 || k >= c->submit_count || k >= MAX_SUBMITS)
        return "";
    const int at = c->submit_table[k].source_at;
    if (at <= 0 || !c->path_text || at > c->path_text_used)
        return "";
    return c->path_text + (at - 1);
}

int an_empty_function1(problem *)
{
    return 0;
}

int an_empty_function2(contest *, int)
{
    return 0;
}

const char *print_verdict(const int code)
{
    if (code < 0 || code > ST_HZ)
        return verdicts[ST_HZ];
    return verdicts[code];
}
