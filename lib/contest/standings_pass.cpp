// contest/standings_pass.cpp - problem statistics, scores, the user sort and places.
//
// Each pass is one walk: over the submissions (user, problem and language found
// through the id tables), over users x problems for the totals, over the users for places.
// A submission is looked up through resolve(), which refuses ids outside their
// tables and statuses outside the per-status counters, so a submission the loader
// could not tie to the contest is skipped instead of read out of bounds.
#include "contest/standings_pass.h"

#include "contest/scoring.h"
#include "contest/tsc_rules.h"
#include "core/number_scan.h"

#include <cstdint>
#include <cstring>
#include <vector>

namespace
{

int in_use(int count, int capacity)
{
    if (count < 0)
        return 0;
    return count < capacity ? count : capacity;
}

struct resolved {
    user *u;
    int p; // problem index
    int l; // language index
};

// The user entry and the problem and language indexes of an ordinary submission;
// u is null when any of them is missing or the status lies outside 0 .. 19.
resolved resolve(contest *c, const submit &s)
{
    resolved r{nullptr, -1, -1};
    if (s.status < 0 || s.status >= MAX_STATUS)
        return r;
    const int p = c->problem_by_id[s.prob_id];
    const int l = c->language_by_id[s.lang_id];
    if (p < 0 || p >= in_use(c->problem_count, MAX_PROBLEMS) || l < 0 ||
        l >= in_use(c->language_count, MAX_LANGUAGES))
        return r;
    r.u = c->user_by_id[s.user_id];
    r.p = p;
    r.l = l;
    return r;
}

bool accepted(int status)
{
    return status == ST_OK || status == ST_AC;
}

void count_submission(contest *c, int k, const resolved &r)
{
    submit &s = c->submit_table[k];
    user &u = *r.u;
    problem &prob = c->problem_table[r.p];
    language &lang = c->language_table[r.l];
    int &pflags = u.pflags[r.p];

    s.counted = 1;
    if (accepted(s.status)) {
        pflags = (pflags & ~pf_partial) | pf_solved;
        u.n_solved++;
        if (prob.n_solved == 0)
            pflags |= pf_first;
        prob.n_solved++;
        c->last_accepted = k;
    } else if (s.status == ST_PT) {
        pflags |= pf_partial;
    }
    if (!(pflags & pf_tried)) {
        pflags |= pf_tried;
        prob.n_tried++;
    }
    u.time[r.p] = s.time;
    if (u.attempts[r.p] != 0)
        s.prev_submit = u.last_submit[r.p];
    u.last_submit[r.p] = k;
    c->last_counted = k;

    prob.n_counted++;
    u.attempts[r.p]++;
    u.n_counted++;
    lang.n_counted++;
    prob.by_language_status[r.l][s.status]++;
    prob.by_language[r.l]++;
    prob.by_status[s.status]++;
    lang.by_status[s.status]++;
}

// Verdicts an ICPC contest judges a team by: a check failure (JE) and a verdict the
// runlog does not name (HZ, a run still being judged among them) are neither
// accepted nor rejected, so they do not count.
bool icpc_verdict(int status)
{
    return status != ST_JE && status != ST_HZ;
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
// user's cells are. Nothing happens when k is past n or its user is unknown.
void prefetch_user(const contest *c, int k, int n)
{
    if (k < n)
        if (const user *const u = c->user_by_id[c->submit_table[k].user_id])
            __builtin_prefetch(&u->pflags);
}

// Asks the processor for the cell of submission k's user on its problem, once its
// user entry has come (prefetch_user). Nothing happens when k is past n or its
// user or problem is unknown.
void prefetch_cell(const contest *c, int k, int n)
{
    if (k >= n)
        return;
    const submit &s = c->submit_table[k];
    const user *const u = c->user_by_id[s.user_id];
    const int p = c->problem_by_id[s.prob_id];
    if (u && p >= 0 && p < MAX_PROBLEMS)
        __builtin_prefetch(&u->pflags[p], 1);
}

void apply_system_event(contest *c, const submit &s)
{
    if (s.status == ST_FREEZE)
        c->flags |= flag_frozen;
    else if (s.status == ST_TSC_ELIMINATION)
        tsc_mark_users(c, uf_eliminated);
}

// Keeps submission k as the user's scoring one on its problem when it is: the last
// accepted or partial one, or with flag_keep_best the best so far.
template <typename T>
void keep_scoring(const contest *c, int k, const submit &s, T value, T &kept, user &u, int p)
{
    const bool take =
        (c->flags & flag_keep_best) ? value > kept : (accepted(s.status) || s.status == ST_PT);
    if (!take)
        return;
    kept = value;
    u.time[p] = s.time;
    u.last_submit[p] = k;
}

// Bottom-up merge sort of an index array: stable, and bounded whatever the
// comparator answers (a tolerance comparator such as cmp_users_dscore is not
// transitive, which some sort routines cannot take).
void merge_sort(std::vector<int> &order, int (*cmp)(const void *, const void *), const user *table)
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
                scratch[out++] =
                    cmp(&table[order[j]], &table[order[i]]) < 0 ? order[j++] : order[i++];
            while (i < mid)
                scratch[out++] = order[i++];
            while (j < hi)
                scratch[out++] = order[j++];
        }
        order.swap(scratch);
    }
}

} // namespace

int calculate_problem_stats(contest *c)
{
    const int n_submits = in_use(c->submit_count, MAX_SUBMITS);
    const bool ahead = cells_outgrow_caches(c);
    for (int k = 0; k < n_submits; k++) {
        if (ahead) {
            prefetch_user(c, k + 2 * lookahead, n_submits);
            prefetch_cell(c, k + lookahead, n_submits);
        }
        submit &s = c->submit_table[k];
        s.counted = 0;
        if (s.time > c->elapsed)
            continue;
        if (s.status >= ST_TSC_ELIMINATION) {
            apply_system_event(c, s);
            continue;
        }
        const resolved r = resolve(c, s);
        if (!r.u)
            continue;
        if (s.status == ST_CE && (c->flags & flag_ignore_ce))
            continue;
        if (c->contest_type == CONTEST_ICPC && !icpc_verdict(s.status))
            continue;
        int &pflags = r.u->pflags[r.p];
        if ((c->flags & flag_frozen) || (c->fog_from >= 0 && s.time > c->fog_from)) {
            pflags |= pf_frozen;
            if ((c->flags & flag_after_solved) || !(pflags & pf_solved))
                r.u->pending[r.p]++;
            continue;
        }
        if (!(c->flags & flag_after_solved) && (pflags & pf_solved))
            continue;
        if (c->contest_type == CONTEST_TSC && tsc_validate(c, k) == 0)
            continue;
        count_submission(c, k, r);
    }
    if (c->fog_from >= 0 && c->elapsed >= c->fog_from)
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
    for (int k = 0; k < n_submits; k++) {
        const submit &s = c->submit_table[k];
        if (s.counted != 1)
            continue;
        const resolved r = resolve(c, s);
        if (!r.u)
            continue;
        if (c->set_score)
            c->set_score(c, k);
        user &u = *r.u;
        if (c->flags & flag_real_scores)
            keep_scoring(c, k, s, s.dscore, u.dscore[r.p], u, r.p);
        if (c->flags & flag_int_scores)
            keep_scoring(c, k, s, s.score, u.score[r.p], u, r.p);
    }

    // The totals, problem by problem: the cells of one problem lie together, so the
    // walk goes along them rather than across the whole table for every user. Each
    // user's real total still adds its problems in their order.
    const int n_users = in_use(c->user_count, MAX_USERS);
    const int n_problems = in_use(c->problem_count, MAX_PROBLEMS);
    const bool real = c->flags & flag_real_scores;
    const bool integer = c->flags & flag_int_scores;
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

    if (c->contest_type == CONTEST_TSC)
        tsc_mark_users(c, uf_danger);
    if (c->contest_type == CONTEST_ICPC)
        set_penalties_icpc(c);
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
    merge_sort(order, c->cmp_users, c->user_table);

    // Apply the permutation in place, cycle by cycle: position i receives the entry
    // that stood at order[i]. Each entry moves once, through one spare entry per
    // cycle.
    std::vector<bool> placed(static_cast<size_t>(n), false);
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
    const auto cmp = c->cmp_users;
    if (n == 0 || !cmp)
        return 0;
    user *const t = c->user_table;
    t[0].place_from = 1;
    int r = 1;
    for (int i = 1; i < n; i++) {
        if (cmp(&t[i], &t[i - 1]) != 0)
            r = i + 1;
        t[i].place_from = r;
    }
    r = n;
    t[n - 1].place_to = n;
    for (int i = n - 2; i >= 0; i--) {
        if (cmp(&t[i], &t[i + 1]) != 0)
            r = i + 1;
        t[i].place_to = r;
    }
    return 0;
}
