// contest/standings_pass.cpp - problem statistics, scores, the user sort and places.
//
// Each pass is one walk: over the submissions, over users x problems for the
// totals, over the users for places. A walk over the submissions ties each of them
// to the contest (resolver): its user, problem and language indexes are read from
// memos of the id tables, filled once per pass, instead of being found through the
// tables' directories again for every submission. A submission whose ids lie
// outside their tables or whose status lies outside the per-status counters is
// left untied, so a submission the loader could not tie to the contest is skipped
// instead of read out of bounds. The sort and the places compare keys taken from
// the user entries once (ranking) instead of calling the comparator for each pair.
#include "contest/standings_pass.h"

#include "contest/scoring.h"
#include "contest/scoring_private.h"
#include "contest/scoring_system.h"
#include "contest/tsc_rules.h"
#include "contest/tsc_rules_private.h"
#include "core/internal/number_scan.h"
#include "xml/name_decode.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace
{

int in_use(int count, int capacity)
{
    if (count < 0)
        return 0;
    return count < capacity ? count : capacity;
}

// The answers of one id table for the length of a pass: a pass asks for the same
// few hundred ids thousands of times, so the answers for the range of ids the
// contest's entries carry are looked up once, before the walk, and kept in `known`.
// An id outside that range is looked up in the table each time. An answer of
// `limit` or more (as an unsigned number, so a negative one too) counts as none:
// the index of an entry beyond the part of its table in use. The id table must not
// change while the memo is in use.
template <int SLOTS> struct id_memo {
    const id_table<SLOTS> *ids;
    const int *known; // span answers
    int lo;
    unsigned span;
    unsigned limit;

    // The index stored for id, -1 when there is none below limit (a negative id
    // included).
    int find(int id) const
    {
        const unsigned at = static_cast<unsigned>(id) - static_cast<unsigned>(lo);
        return at < span ? known[at] : ask(ids, limit, id);
    }

    // The table's answer for id. Out of line and given the memo's words by value,
    // so that the walk keeps the memo in registers.
    [[gnu::noinline]] static int ask(const id_table<SLOTS> *ids, unsigned limit, int id)
    {
        const int found = ids->find(id, -1);
        return static_cast<unsigned>(found) < limit ? found : -1;
    }
};

// A memo of ids over the range lo .. hi of the ids of entries 0 .. n - 1 of a table,
// its answers kept in `answers`. The answers for the entries' own ids are looked
// up; every other id of the range has none when the table holds no other ids, that
// is when the entries' distinct ids that have an index (one not negative) are as
// many as the ids stored. Otherwise (some stored id is not an entry's, or has a
// negative index), or when the range is too wide to pay (wider than 1024 ids plus 8
// per entry, where filling it would cost more than the lookups it saves), the memo
// keeps nothing and every id is looked up in the table.
template <int SLOTS, typename T>
id_memo<SLOTS> memo_of(const id_table<SLOTS> &ids, unsigned limit, const T *table, int n,
                       std::vector<int> &answers)
{
    enum { unseen = -2, widest_per_entry = 8, widest_base = 1024 };
    const id_memo<SLOTS> none{&ids, nullptr, 0, 0, limit};
    int lo = n > 0 ? table[0].id : 0;
    int hi = n > 0 ? table[0].id : -1;
    for (int i = 1; i < n; i++) {
        lo = table[i].id < lo ? table[i].id : lo;
        hi = table[i].id > hi ? table[i].id : hi;
    }
    if (lo < 0 || hi < lo || hi - lo >= widest_base + widest_per_entry * n)
        return none;
    answers.assign(static_cast<size_t>(hi - lo) + 1, unseen);
    int n_indexed = 0;
    for (int i = 0; i < n; i++) {
        int &answer = answers[static_cast<size_t>(table[i].id - lo)];
        if (answer != unseen)
            continue;
        const int found = ids.find(table[i].id, -1);
        n_indexed += found >= 0;
        answer = static_cast<unsigned>(found) < limit ? found : -1;
    }
    if (n_indexed != ids.count())
        return none;
    for (int &answer : answers)
        answer = answer == unseen ? -1 : answer;
    return id_memo<SLOTS>{&ids, answers.data(), lo, static_cast<unsigned>(answers.size()), limit};
}

// A submission tied to the contest: the user entry c->user_by_id gives for its
// user (an index into user_by_id.table) and its problem and language indexes.
// user is -1 for a submission left untied: a system event, a status outside
// 0 .. MAX_STATUS - 1, or a user, problem or language the contest lacks.
struct tie {
    int user;
    short problem;
    short language;
};

// The id tables' answers that tie the submissions of one pass to the contest. The
// memos keep their answers in `answers`, which must outlast the resolver.
struct resolver {
    struct answers {
        std::vector<int> users;
        std::vector<int> problems;
        std::vector<int> languages;
    };

    // Problem and language indexes count below problem_count and language_count;
    // a user index any that user_by_id gives, while user_by_id.table is set.
    resolver(const contest *c, answers &kept)
        : users(memo_of(c->user_by_id.ids, c->user_by_id.table ? INT_MAX + 1u : 0u, c->user_table,
                        in_use(c->user_count, MAX_USERS), kept.users)),
          problems(memo_of(c->problem_by_id.ids, in_use(c->problem_count, MAX_PROBLEMS),
                           c->problem_table, in_use(c->problem_count, MAX_PROBLEMS),
                           kept.problems)),
          languages(memo_of(c->language_by_id.ids, in_use(c->language_count, MAX_LANGUAGES),
                            c->language_table, in_use(c->language_count, MAX_LANGUAGES),
                            kept.languages))
    {
    }

    // The tie of submission s; untied (user -1) when its status lies outside
    // 0 .. MAX_STATUS - 1 or its user, problem or language is missing.
    tie operator()(const submit &s) const
    {
        if (s.status < 0 || s.status >= MAX_STATUS)
            return tie{-1, -1, -1};
        const int p = problems.find(s.prob_id);
        const int l = languages.find(s.lang_id);
        if (p < 0 || l < 0)
            return tie{-1, -1, -1};
        const int u = users.find(s.user_id);
        if (u < 0)
            return tie{-1, -1, -1};
        return tie{u, static_cast<short>(p), static_cast<short>(l)};
    }

    id_memo<USER_ID_SLOTS> users;
    id_memo<PROBLEM_ID_SLOTS> problems;
    id_memo<LANGUAGE_ID_SLOTS> languages;
};

// The cell of user u on problem index p: the slots of an entry share one column.
problem_cell &cell_of(const user &u, int p)
{
    return u.pflags.column[static_cast<long>(p) * MAX_USERS];
}

bool accepted(int status)
{
    return status == ST_OK || status == ST_AC;
}

void count_submission(contest *c, int k, user &u, problem_cell &cell, const tie &t)
{
    submit &s = c->submit_table[k];
    problem &prob = c->problem_table[t.problem];
    language &lang = c->language_table[t.language];
    const int status = s.status;
    int pflags = cell.pflags;

    s.counted = 1;
    if (accepted(status)) {
        pflags = (pflags & ~pf_partial) | pf_solved;
        u.n_solved++;
        if (prob.n_solved == 0)
            pflags |= pf_first;
        prob.n_solved++;
        c->last_accepted = k;
    } else if (status == ST_PT) {
        pflags |= pf_partial;
    }
    if (!(pflags & pf_tried)) {
        pflags |= pf_tried;
        prob.n_tried++;
    }
    cell.pflags = pflags;
    cell.time = s.time;
    if (cell.attempts != 0)
        s.prev_submit = cell.last_submit;
    cell.last_submit = k;
    c->last_counted = k;

    prob.n_counted++;
    cell.attempts++;
    u.n_counted++;
    lang.n_counted++;
    prob.by_language_status[t.language][status]++;
    prob.by_language[t.language]++;
    prob.by_status[status]++;
    lang.by_status[status]++;
}

// How many submissions ahead the statistics pass asks for the cells it will touch.
constexpr int lookahead = 16;

// Whether the cells of the contest's users and problems are too many to stay in
// the processor's caches (more than 8 MiB): submissions come in time order, so
// neighbours belong to users far apart in the table, and each of them would then
// wait for memory. A contest of a few thousand users stays below.
bool cells_outgrow_caches(const contest *c)
{
    const long long cells = static_cast<long long>(in_use(c->user_count, MAX_USERS)) *
                            in_use(c->problem_count, MAX_PROBLEMS);
    return cells * static_cast<long long>(sizeof(problem_cell)) > 8ll << 20;
}

// Asks the processor for the user entry of submission k, which holds where the
// user's cells are. Nothing happens when k is past n or the submission is untied.
void prefetch_user(const contest *c, const resolver &resolve, int k, int n)
{
    if (k >= n)
        return;
    const tie t = resolve(c->submit_table[k]);
    if (t.user >= 0)
        __builtin_prefetch(&c->user_by_id.table[t.user].pflags);
}

// Asks the processor for the cell of submission k's user on its problem, once its
// user entry has come (prefetch_user). Nothing happens when k is past n or the
// submission is untied.
void prefetch_cell(const contest *c, const resolver &resolve, int k, int n)
{
    if (k >= n)
        return;
    const tie t = resolve(c->submit_table[k]);
    if (t.user >= 0)
        __builtin_prefetch(&c->user_by_id.table[t.user].pflags[t.problem], 1);
}

// A freeze or elimination event; the eliminations of a TSC contest go through its
// standing when the pass keeps one.
void apply_system_event(contest *c, const submit &s, std::optional<tsc_standing> &standing)
{
    if (s.status == ST_FREEZE)
        c->flags |= flag_frozen;
    else if (s.status == ST_TSC_ELIMINATION && standing)
        standing->eliminate();
    else if (s.status == ST_TSC_ELIMINATION)
        tsc_mark_users(c, uf_eliminated);
}

// Keeps submission k as the user's scoring one on its problem (its cell) when it
// is: the last accepted or partial one, or with keep_best the best so far.
template <typename T>
void keep_scoring(bool keep_best, int k, const submit &s, T value, T &kept, problem_cell &cell)
{
    const bool take = keep_best ? value > kept : (accepted(s.status) || s.status == ST_PT);
    if (!take)
        return;
    kept = value;
    cell.time = s.time;
    cell.last_submit = k;
}

// Bottom-up merge sort of an index array: stable, and bounded whatever the
// comparator answers (a tolerance comparator such as cmp_users_dscore is not
// transitive, which some sort routines cannot take). before(a, b) tells whether
// the entry at a ranks before the one at b.
template <typename Before> void merge_sort(std::vector<int> &order, const Before &before)
{
    const size_t n = order.size();
    std::vector<int> scratch(n);
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t lo = 0; lo < n; lo += 2 * width) {
            const size_t mid = lo + width < n ? lo + width : n;
            const size_t hi = lo + 2 * width < n ? lo + 2 * width : n;
            size_t i = lo;
            size_t j = mid;
            size_t out = lo;
            while (i < mid && j < hi)
                scratch[out++] = before(order[j], order[i]) ? order[j++] : order[i++];
            while (i < mid)
                scratch[out++] = order[i++];
            while (j < hi)
                scratch[out++] = order[j++];
        }
        order.swap(scratch);
    }
}

// The ranking of the user entries 0 .. n - 1 as they stand, for the sort and the
// places: rank(a, b) answers as c->cmp_users(&table[a], &table[b]) would, at least
// in its sign. When the installed comparator is that of the contest's scoring
// system, the ranking its row names is answered from keys taken from the entries
// once, held side by side: by score and penalty from one integer per entry (more
// total_score first, then less penalty), by real totals with the comparator's
// tolerance arithmetic. Any other comparator is called on the entries.
class ranking
{
  public:
    ranking(const contest *c, int n) : cmp_(c->cmp_users), table_(c->user_table)
    {
        const scoring_system *const system = scoring_system_of(c->contest_type);
        const int rank = system && system->cmp_users == cmp_ ? system->rank : rank_by_call;
        if (rank == rank_score_penalty || rank == rank_icpc) {
            kind_ = rank == rank_icpc ? by_key_then_last : by_key;
            key_.resize(static_cast<size_t>(n));
            last_.resize(rank == rank_icpc ? static_cast<size_t>(n) : 0);
            for (int i = 0; i < n; i++) {
                const user &u = table_[i];
                key_[i] = static_cast<uint64_t>(~ordered(u.total_score)) << 32 | ordered(u.penalty);
                if (rank == rank_icpc)
                    last_[i] = ordered(u.last_solved);
            }
        } else if (rank == rank_real) {
            kind_ = by_dscore;
            dscore_.resize(static_cast<size_t>(n));
            for (int i = 0; i < n; i++)
                dscore_[i] = table_[i].total_dscore;
        }
    }

    // Calls f with a function object `rank` of two entry indexes: negative when the
    // first ranks before the second, 0 when they share a place, else positive.
    template <typename F> void with_rank(F f) const
    {
        switch (kind_) {
        case by_key:
            f([this](int a, int b) { return key_[a] < key_[b] ? -1 : key_[a] > key_[b]; });
            break;
        case by_key_then_last:
            f([this](int a, int b) {
                return key_[a] != key_[b]    ? (key_[a] < key_[b] ? -1 : 1)
                       : last_[a] < last_[b] ? -1
                                             : last_[a] > last_[b];
            });
            break;
        case by_dscore:
            // as cmp_users_dscore
            f([this](int a, int b) { return real_total_order(dscore_[a], dscore_[b]); });
            break;
        case by_call:
            f([this](int a, int b) { return cmp_(&table_[a], &table_[b]); });
            break;
        }
    }

  private:
    // Flipping the sign bit orders ints as unsigned numbers do.
    static uint32_t ordered(int v)
    {
        return static_cast<uint32_t>(v) ^ 0x80000000u;
    }

    enum { by_key, by_key_then_last, by_dscore, by_call } kind_ = by_call;
    int (*cmp_)(const void *, const void *);
    const user *table_;
    std::vector<uint64_t> key_;
    std::vector<uint32_t> last_;
    std::vector<double> dscore_;
};

// The decoded names of the user entries 0 .. n - 1, when the contest's scoring
// system sorts the users of one rank by name; else none.
std::vector<std::string> names_for_ties(const contest *c, int n)
{
    std::vector<std::string> names;
    const scoring_system *const system = scoring_system_of(c->contest_type);
    if (!system || !system->ties_by_name || system->cmp_users != c->cmp_users)
        return names;
    names.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; i++) {
        const char *const stored = c->user_table[i].name;
        std::string &name = names[static_cast<size_t>(i)];
        name.resize(strnlen(stored, sizeof c->user_table[i].name) + 1);
        name.resize(unarmour_html(&name[0], name.size(), stored));
    }
    return names;
}

} // namespace

int calculate_problem_stats(contest *c)
{
    const int n_submits = in_use(c->submit_count, MAX_SUBMITS);
    resolver::answers answers;
    const resolver resolve(c, answers);
    user *const users = c->user_by_id.table;
    const bool ahead = cells_outgrow_caches(c);
    // Only a freeze event changes the settings during the walk, so they are read once.
    const int elapsed = c->elapsed;
    const bool ignore_ce = c->flags & flag_ignore_ce;
    const bool after_solved = c->flags & flag_after_solved;
    const scoring_system *const system = scoring_system_of(c->contest_type);
    bool (*const judged)(int) = system ? system->judged : nullptr;
    const bool tsc = system && system->eliminations;
    bool frozen = c->flags & flag_frozen;
    // A TSC contest's eliminations: the events of its own table come on the time line
    // after the submissions of their second, as a sorted table would place them.
    std::optional<tsc_standing> standing;
    if (tsc && !tsc_recount_each_event)
        standing.emplace(c);
    const int n_events = tsc ? in_use(c->tsc_event_count, MAX_USERS) : 0;
    int next_event = 0;
    const auto eliminate_before = [&](long long moment) {
        for (; next_event < n_events; next_event++) {
            const int at = c->tsc_event_time[next_event];
            if (at >= moment || at > elapsed)
                break;
            if (standing)
                standing->eliminate();
            else
                tsc_mark_users(c, uf_eliminated);
        }
    };
    for (int k = 0; k < n_submits; k++) {
        if (ahead) {
            prefetch_user(c, resolve, k + 2 * lookahead, n_submits);
            prefetch_cell(c, resolve, k + lookahead, n_submits);
        }
        submit &s = c->submit_table[k];
        s.counted = 0;
        eliminate_before(s.time);
        const int place = run_place(c, s, frozen);
        if (place == run_uncounted)
            continue;
        if (s.status >= ST_TSC_ELIMINATION) {
            apply_system_event(c, s, standing);
            frozen = c->flags & flag_frozen;
            continue;
        }
        const tie t = resolve(s);
        if (t.user < 0)
            continue;
        user &u = users[t.user];
        problem_cell &cell = cell_of(u, t.problem);
        // A run in the freeze is held back before its verdict is looked at: every
        // one of them marks and waits alike, so the public cannot tell what it got.
        if (place == run_held) {
            cell.pflags |= pf_frozen;
            if (after_solved || !(cell.pflags & pf_solved))
                cell.pending++;
            continue;
        }
        if (s.status == ST_CE && ignore_ce)
            continue;
        if (judged && !judged(s.status))
            continue;
        if (!after_solved && (cell.pflags & pf_solved))
            continue;
        if (tsc) {
            const int score = cell.score;
            const int best_time = cell.best_time;
            const bool counts = tsc_validate(c, k) != 0;
            if (standing)
                standing->add(t.user, static_cast<int64_t>(cell.score) - score,
                              static_cast<int64_t>(cell.best_time) - best_time);
            if (!counts)
                continue;
        }
        count_submission(c, k, u, cell, t);
    }
    eliminate_before(LLONG_MAX);
    if (c->freeze_from >= 0 && c->elapsed >= c->freeze_from)
        c->flags |= flag_frozen;
    if (c->problem_score) {
        const int n_problems = in_use(c->problem_count, MAX_PROBLEMS);
        for (int i = 0; i < n_problems; i++)
            c->problem_score(&c->problem_table[i]);
    }
    return 0;
}

int set_scores(contest *c)
{
    const int n_submits = in_use(c->submit_count, MAX_SUBMITS);
    resolver::answers answers;
    const resolver resolve(c, answers);
    user *const users = c->user_by_id.table;
    // The slot and the flags stay as they are during the walk, so they are read once.
    const auto set_score = c->set_score;
    const bool keep_best = c->flags & flag_keep_best;
    const bool real = c->flags & flag_real_scores;
    const bool integer = c->flags & flag_int_scores;
    // set_score_cpr would find the user and problem again: its score is set here
    // from the tie instead.
    const bool cpr = set_score == set_score_cpr;
    for (int k = 0; k < n_submits; k++) {
        submit &s = c->submit_table[k];
        if (s.counted != 1)
            continue;
        const tie t = resolve(s);
        if (t.user < 0)
            continue;
        if (cpr)
            s.dscore = s.status == ST_OK ? cpr_accepted_score(c, s, users[t.user], t.problem) : 0.0;
        else if (set_score)
            set_score(c, k);
        problem_cell &cell = cell_of(users[t.user], t.problem);
        if (real)
            keep_scoring(keep_best, k, s, s.dscore, cell.dscore, cell);
        if (integer)
            keep_scoring(keep_best, k, s, s.score, cell.score, cell);
    }

    // The totals, problem by problem: the cells of one problem lie together, so the
    // walk goes along them rather than across the whole table for every user. Each
    // user's real total still adds its problems in their order.
    const int n_users = in_use(c->user_count, MAX_USERS);
    const int n_problems = in_use(c->problem_count, MAX_PROBLEMS);
    const bool with_penalty = c->flags & flag_penalty;
    struct totals {
        const problem_cell *cells; // the user's cell of problem 0
        int64_t penalty;
        int64_t score;
        double dscore;
    };
    std::vector<totals> sum(static_cast<size_t>(n_users));
    for (int i = 0; i < n_users; i++) {
        const user &u = c->user_table[i];
        sum[i] = totals{u.score.column, u.penalty, u.total_score, u.total_dscore};
    }
    for (int j = 0; j < n_problems; j++) {
        const long row = static_cast<long>(j) * MAX_USERS;
        for (totals &t : sum) {
            const problem_cell &cell = t.cells[row];
            if (real && (cell.dscore > 0.001 || cell.dscore < -0.001)) {
                t.dscore += cell.dscore;
                if (with_penalty)
                    t.penalty += cell.time;
            }
            if (integer && cell.score != 0) {
                if (with_penalty)
                    t.penalty += cell.time;
                t.score += cell.score;
            }
        }
    }
    for (int i = 0; i < n_users; i++) {
        user &u = c->user_table[i];
        u.penalty = clamp_to_int(sum[i].penalty);
        u.total_score = clamp_to_int(sum[i].score);
        u.total_dscore = sum[i].dscore;
    }

    const scoring_system *const system = scoring_system_of(c->contest_type);
    if (system && system->after_scores)
        system->after_scores(c);
    return 0;
}

int sort_users(contest *c)
{
    if (!c->cmp_users)
        return -1;
    const int n = in_use(c->user_count, MAX_USERS);
    std::vector<int> order(static_cast<size_t>(n));
    for (int i = 0; i < n; i++)
        order[i] = i;
    const std::vector<std::string> names = names_for_ties(c, n);
    ranking(c, n).with_rank([&order, &names](const auto &rank) {
        merge_sort(order, [&rank, &names](int a, int b) {
            const int r = rank(a, b);
            return r < 0 || (r == 0 && !names.empty() && names[a] < names[b]);
        });
    });

    // Apply the permutation in place, cycle by cycle: position i receives the entry
    // that stood at order[i]. Each entry moves once, through one spare entry per
    // cycle.
    std::vector<char> placed(static_cast<size_t>(n), 0);
    std::vector<user> spare(1);
    for (int start = 0; start < n; start++) {
        if (placed[start] || order[start] == start) {
            placed[start] = true;
            continue;
        }
        std::memcpy(&spare[0], &c->user_table[start], sizeof(user));
        int at = start;
        while (order[at] != start) {
            std::memcpy(&c->user_table[at], &c->user_table[order[at]], sizeof(user));
            placed[at] = true;
            at = order[at];
        }
        std::memcpy(&c->user_table[at], &spare[0], sizeof(user));
        placed[at] = true;
    }

    for (int i = 0; i < n; i++)
        c->user_by_id.ids.store(c->user_table[i].id, i);
    return 0;
}

int set_places(contest *c)
{
    const int n = in_use(c->user_count, MAX_USERS);
    if (n == 0 || !c->cmp_users)
        return 0;
    user *const t = c->user_table;
    ranking(c, n).with_rank([t, n](const auto &rank) {
        t[0].place_from = 1;
        int r = 1;
        for (int i = 1; i < n; i++) {
            if (rank(i, i - 1) != 0)
                r = i + 1;
            t[i].place_from = r;
        }
        r = n;
        t[n - 1].place_to = n;
        for (int i = n - 2; i >= 0; i--) {
            if (rank(i, i + 1) != 0)
                r = i + 1;
            t[i].place_to = r;
        }
    });
    return 0;
}
