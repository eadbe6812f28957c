// contest/scoring.cpp - score setters, the CPR problem value and the comparators.
//
// The integer comparators return the same differences a subtraction would, but
// compute them in 64 bits and clamp them to the int range, so totals near the int
// limits still give a result of the right sign instead of overflowing.
#include "contest/scoring.h"

#include "contest/scoring_private.h"

#include "core/internal/number_scan.h"

#include <cmath>
#include <cstdint>

// Scores single submissions and orders users by their totals, with separate functions for each
// scoring system. The setters write score or dscore into the submission entry chosen by index,
// while the ICPC penalty step works on whole user entries and reads the flags, scores, attempts
// and times already stored there. The CPR score is a product of stored values, so attempts and
// cpr_score have to be in place before it is computed. The comparators only read the user entries
// and change nothing.
double Score_EPS = 0.001;

namespace
{

// The scale equals 1000 * 11^(2/3), which makes a problem with one solver worth 1000; it has to
// change together with the offset and the exponent.
constexpr double cpr_scale = 4946.0874432487;
constexpr double cpr_offset = 10.0;
constexpr double cpr_exponent = -0.6666666666666666;

int clamped_diff(int64_t a, int64_t b)
{
    return clamp_to_int(a - b);
}

// Attempt factor of a solution found at the n-th counted submission.
double attempt_factor(int n)
{
    switch (n) {
    case 1:
        return 1.2;
    case 2:
        return 1.1;
    case 3:
        return 1.05;
    default:
        return 1.0;
    }
}

submit *submission_at(contest *c, int k)
{
    // The index is checked against the capacity as well, so a submit_count above MAX_SUBMITS
    // cannot lead past the table.
    if (!c || k < 0 || k >= c->submit_count || k >= MAX_SUBMITS)
        return nullptr;
    return &c->submit_table[k];
}

int dscore_order(const user &a, const user &b)
{
    return real_total_order(a.total_dscore, b.total_dscore);
}

} // namespace

int set_score_acm(contest *c, int submit_index)
{
    submit *const s = submission_at(c, submit_index);
    if (s)
        s->score = s->status == ST_OK ? 1 : 0;
    return 0;
}

int set_score_icpc(contest *c, int submit_index)
{
    submit *const s = submission_at(c, submit_index);
    if (s)
        s->score = s->status == ST_OK || s->status == ST_AC ? 1 : 0;
    return 0;
}

int set_penalties_icpc(contest *c)
{
    if (!c)
        return 0;
    const int n_users = c->user_count < MAX_USERS ? c->user_count : MAX_USERS;
    const int n_problems = c->problem_count < MAX_PROBLEMS ? c->problem_count : MAX_PROBLEMS;
    for (int i = 0; i < n_users; i++) {
        user &u = c->user_table[i];
        int64_t minutes = 0;
        int last = -1;
        for (int j = 0; j < n_problems; j++) {
            // A solved problem whose score is 0 adds neither minutes nor rejected runs.
            if (!(u.pflags[j] & pf_solved) || u.score[j] == 0)
                continue;
            const problem &p = c->problem_table[j];
            const int64_t per_run = p.has_acm_run_penalty ? p.acm_run_penalty : ICPC_RUN_PENALTY;
            // attempts includes the accepted run, so one is taken off to leave the rejected ones.
            const int64_t rejected = u.attempts[j] > 1 ? u.attempts[j] - 1 : 0;
            const int minute = u.time[j] > 0 ? u.time[j] / 60 : 0;
            // With 3 attempts, 20 minutes per run and acceptance at 3725 s, this adds 62 + 20 * 2
            // = 102 minutes, or 6120 s of penalty.
            minutes += minute + per_run * rejected;
            last = minute > last ? minute : last;
        }
        u.penalty = clamp_to_int(minutes * 60);
        u.last_solved = last;
    }
    return 0;
}

int set_score_cpr(contest *c, int submit_index)
{
    submit *const s = submission_at(c, submit_index);
    if (!s)
        return 0;
    // Cleared first, so that each early return below leaves 0.0 and not an older score.
    s->dscore = 0.0;
    if (s->status != ST_OK)
        return 0;
    const user *const u = c->user_by_id[s->user_id];
    const int p = c->problem_by_id[s->prob_id];
    if (!u || p < 0 || p >= c->problem_count || p >= MAX_PROBLEMS)
        return 0;
    s->dscore = cpr_accepted_score(c, *s, *u, p);
    return 0;
}

double cpr_accepted_score(const contest *c, const submit &s, const user &u, int p)
{
    const double f = attempt_factor(u.attempts[p]);
    // At half of the duration the term is 1 - 0.5 / 4 = 0.875, and at the very end it is 0.75.
    const double time_term = c->duration > 0 ? 1.0 - s.time / (4.0 * c->duration) : 1.0;
    return f * time_term * c->problem_table[p].cpr_score;
}

int set_score_tsc(contest *, int)
{
    return 0;
}

int cpr_problem_score(problem *p)
{
    // Needs the final n_solved and must run before set_score_cpr, which multiplies by the stored
    // value.
    if (p)
        p->cpr_score = std::pow(p->n_solved + cpr_offset, cpr_exponent) * cpr_scale;
    return 0;
}

int cmp_users_acm(const void *a, const void *b)
{
    const user &ua = *static_cast<const user *>(a);
    const user &ub = *static_cast<const user *>(b);
    if (ua.total_score != ub.total_score)
        return clamped_diff(ub.total_score, ua.total_score);
    return clamped_diff(ua.penalty, ub.penalty);
}

int cmp_users_icpc(const void *a, const void *b)
{
    const int order = cmp_users_acm(a, b);
    if (order != 0)
        return order;
    const user &ua = *static_cast<const user *>(a);
    const user &ub = *static_cast<const user *>(b);
    // last_solved is written by set_penalties_icpc, so that has to run before a sort with this
    // comparator.
    return clamped_diff(ua.last_solved, ub.last_solved);
}

int cmp_users_score(const void *a, const void *b)
{
    const user &ua = *static_cast<const user *>(a);
    const user &ub = *static_cast<const user *>(b);
    return clamped_diff(ub.total_score, ua.total_score);
}

int cmp_users_dscore(const void *a, const void *b)
{
    return dscore_order(*static_cast<const user *>(a), *static_cast<const user *>(b));
}

int cmp_users_dacm(const void *a, const void *b)
{
    const user &ua = *static_cast<const user *>(a);
    const user &ub = *static_cast<const user *>(b);
    const int order = dscore_order(ua, ub);
    return order != 0 ? order : clamped_diff(ua.penalty, ub.penalty);
}

int set_solver(contest *c, int id)
{
    if (id == 0)
        return 0;
    user *const u = c->user_by_id[id];
    if (!u)
        return -1;
    c->solver = id;
    u->flags |= uf_solver;
    return 0;
}

int set_score_eps(double eps)
{
    Score_EPS = eps;
    return 0;
}
