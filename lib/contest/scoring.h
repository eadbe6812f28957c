// contest/scoring.h - the scoring systems' operations: score setters, the CPR
// problem value, the user comparators, the CPR solver and the real-score tolerance.
//
// The contest type switch (web/contest_type.h) installs these in a contest's
// operation slots; the standings passes (contest/standings_pass.h) call them through
// the slots. The setters take a contest and a submission index; an index outside
// 0 .. submit_count - 1 is ignored (result 0, nothing changes). The comparators take
// two user entries as qsort passes them (const user *), so they fit the cmp_users
// slot: negative when a ranks before b, positive when b ranks before a, 0 when they
// share a place.
#pragma once

#include "contest/contest.h"

// Process-wide tolerance within which two real totals count as equal; 0.001 at start.
extern double Score_EPS;

// ACM: the submission's score becomes 1 when its status is 0, else 0 (status 11
// scores 0 here). Returns 0.
int set_score_acm(contest *c, int submit_index);

// ICPC: the submission's score becomes 1 when it is accepted (status 0 or 11),
// else 0. Returns 0.
int set_score_icpc(contest *c, int submit_index);

// ICPC penalties, after the scoring pass: each user's penalty becomes 60 times the
// sum over the solved problems of the whole minutes from the start to the accepted
// run plus, for every counted run before it, the problem's acm_run_penalty minutes
// (ICPC_RUN_PENALTY when serve.cfg gave none). So penalty stays in seconds and
// penalty / 60 is the penalty in minutes; last_solved becomes the largest of those
// whole minutes, -1 for a user with no solved problem. Returns 0 (null c: nothing
// happens).
int set_penalties_icpc(contest *c);

// CPR: a submission with status other than 0 gets dscore 0.0. An accepted one gets
//   f * (1 - t / (4.0 * duration)) * cpr_score of its problem,
// computed in that order, where t is its time and f the attempt factor of its user's
// counted submissions on the problem: 1.2, 1.1, 1.05 for 1, 2, 3 and 1.0 otherwise.
// A contest without a positive duration has no time decay: the time term is 1.0.
// An accepted submission whose user or problem is not in the contest gets 0.0.
// Returns 0.
int set_score_cpr(contest *c, int submit_index);

// TSC: does nothing (the scores come with the submissions). Returns 0.
int set_score_tsc(contest *c, int submit_index);

// CPR value of a problem: (n_solved + 10.0) ^ -0.6666666666666666 * 4946.0874432487,
// stored in cpr_score (1000 for one solver, 943.64 for two, 894.61 for three).
// Returns 0 (null p: nothing happens).
int cpr_problem_score(problem *p);

// More total_score first, then less penalty. Returns b's total_score - a's when they
// differ, else a's penalty - b's; a difference beyond the int range is clamped to
// INT_MIN or INT_MAX, keeping its sign. 0 when both are equal.
int cmp_users_acm(const void *a, const void *b);

// The ICPC ranking: more total_score (problems solved) first, then less penalty,
// then the earlier last_solved (the minute of the last accepted run). A difference
// in the first of the three that differs is returned as cmp_users_acm returns
// one; 0 when all three are equal (such teams share a rank).
int cmp_users_icpc(const void *a, const void *b);

// b's total_score - a's total_score (clamped to the int range as above).
int cmp_users_score(const void *a, const void *b);

// With d = b's total_dscore - a's: 1 when d > Score_EPS, -1 when d < -Score_EPS,
// else 0 (penalty is not looked at; a NaN total compares equal to everything).
int cmp_users_dscore(const void *a, const void *b);

// As cmp_users_dscore, but where that gives 0 returns a's penalty - b's penalty
// (clamped to the int range).
int cmp_users_dacm(const void *a, const void *b);

// Chooses user `id` as the solver of the CPR what-if view: solver becomes id and the
// user's flags gain uf_solver.
// Returns 0 when done, or for id 0 (nothing to do, nothing changes); -1 when no user
// has that id, a negative id included (nothing changes).
int set_solver(contest *c, int id);

// Sets Score_EPS to eps for every later comparison. Returns 0.
int set_score_eps(double eps);
