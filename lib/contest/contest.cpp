// contest/contest.cpp - creating and resetting a contest record, adding users and
// languages.
//
// The record is one tracked block of fixed size; additions take the next entry of
// their table and register it in the direct index table of its id. An addition
// whose id lies outside the index table or whose table is full is refused, so
// nothing is ever written past a table.
#include "contest/contest.h"

#include "core/field_copy.h"
#include "core/tracked_mem.h"

#include <cstdint>
#include <cstring>

int starttime[MAX_USER_ID];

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

const char *or_empty(const char *s)
{
    return s ? s : "";
}

} // namespace

contest *new_contest()
{
    void *const block = qor_alloc(static_cast<int32_t>(sizeof(contest)));
    if (!block)
        return nullptr;
    std::memset(block, 0, sizeof(contest));
    contest *const c = static_cast<contest *>(block);
    init_contest(c);
    return c;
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
    c->name[0] = '\0';
    c->root_dir[0] = '\0';
    c->problems_url[0] = '\0';
    c->last_counted = -1;
    c->last_accepted = -1;
    c->cmp_users = nullptr;
    c->set_score = an_empty_function2;
    c->problem_score = an_empty_function1;
    for (int &index : c->language_by_id)
        index = -1;
    for (int &index : c->problem_by_id)
        index = -1;
    for (user *&entry : c->user_by_id)
        entry = nullptr;
    for (int &moment : starttime)
        moment = 0;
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
    for (auto &row : p->by_status_language)
        for (int &n : row)
            n = 0;
    p->cpr_score = 0.0;
    p->full_score = 0;
    p->join_id = 0;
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
    s->source_path[0] = '\0';
    s->report_path[0] = '\0';
    return 0;
}

int contest_check_user(const contest *c, int id)
{
    const int n = c->user_count < MAX_USERS ? c->user_count : MAX_USERS;
    for (int i = 0; i < n; i++)
        if (c->user_table[i].id == id)
            return 1;
    return 0;
}

int contest_add_user(contest *c, int id, const char *name)
{
    if (contest_check_user(c, id))
        return 1;
    if (id < 0 || id >= MAX_USER_ID || c->user_count < 0 || c->user_count >= MAX_USERS)
        return -1;
    user &u = c->user_table[c->user_count];
    u.id = id;
    copy_field(u.name, or_empty(name));
    for (int j = 0; j < MAX_PROBLEMS; j++) {
        u.attempts[j] = 0;
        u.last_submit[j] = 0;
        u.time[j] = 0;
        u.best_time[j] = 0;
        u.score[j] = 0;
        u.pflags[j] = 0;
        u.dscore[j] = 0.0;
    }
    u.n_solved = 0;
    u.penalty = 0;
    u.n_counted = 0;
    u.total_score = 0;
    u.place_from = 0;
    u.place_to = 0;
    u.tsc_total = 0;
    u.tsc_total_time = 0;
    u.total_dscore = 0.0;
    u.flags = 1;
    c->user_by_id[id] = &u;
    c->user_count++;
    return 0;
}

int contest_add_language(contest *c, int id, const char *long_name, const char *short_name,
                         const char *note1, const char *note2)
{
    const int n = c->language_count < MAX_LANGUAGES ? c->language_count : MAX_LANGUAGES;
    for (int i = 0; i < n; i++)
        if (c->language_table[i].id == id)
            return 1;
    if (id < 0 || id >= MAX_LANGUAGE_ID || c->language_count < 0 ||
        c->language_count >= MAX_LANGUAGES)
        return -1;
    language &l = c->language_table[c->language_count];
    init_language(&l);
    l.id = id;
    c->language_by_id[id] = c->language_count;
    copy_field(l.long_name, or_empty(long_name));
    // The field has room for more, but a short name keeps at most 10 characters.
    copy_field(l.short_name, 11, or_empty(short_name));
    copy_field(l.ext, ext_of(or_empty(short_name)));
    copy_field(l.note1, or_empty(note1));
    copy_field(l.note2, or_empty(note2));
    c->language_count++;
    return 0;
}

int an_empty_function1(problem *)
{
    return 0;
}

int an_empty_function2(contest *, int)
{
    return 0;
}
