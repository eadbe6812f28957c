// contest/standings_pass.h - the passes that turn a filled contest into standings.
//
// Calling order, once per filled contest with its scoring system chosen:
//   calculate_problem_stats(c);  set_scores(c);  sort_users(c);  set_places(c);
// The passes add to counters and totals and never clear them (contest_add_user,
// init_problem and init_language do), so computing again needs a reset and a new
// fill. The submission table must be in time order (sort_submits_by_time()), since
// freeze and elimination events act on the submissions before them.
//
// Each pass is linear and looks entries up by id through the id tables.
// An ordinary submission whose user, problem or language is not in the contest, or
// whose status lies outside 0 .. MAX_STATUS - 1, is skipped: it is not counted and
// marks nothing. Sums beyond the int range saturate at INT_MIN / INT_MAX.
#pragma once

#include "contest/contest.h"

// The statistics pass: walks the submissions in table order and decides which count
// (not later than elapsed, not after a freeze, not after the problem is solved
// unless flag_after_solved, compile errors not with flag_ignore_ce, TSC rules for
// type 5, for type 6 (ICPC) no JE or HZ verdict); applies freeze (101) and
// elimination (100) events and the freeze of freeze_from (contest/contest_clock.h:
// a run later than freeze_from counts as one after a freeze event, and flag_frozen is
// set once elapsed reaches freeze_from) and the holds of the runs (submit::hold: a
// hold_frozen run counts as one after a freeze event, a hold_late one as one later
// than elapsed); a run after a freeze, whatever its status (the compile-error and
// ICPC verdict rules apply to the runs before it only), marks pf_frozen and, unless
// its problem is solved already (and flag_after_solved is off), adds 1 to the user's
// pending count of the problem; gathers the per-user, per-problem and per-language
// counts; then calls the problem_score slot on every problem. Returns 0.
int calculate_problem_stats(contest *c);

// Where the statistics pass puts submission s of c, given whether a freeze event
// came before it in the walk: run_uncounted for one later than elapsed or held late
// by its own contest (it never counts), run_held for one the freeze holds back (a
// freeze event before it, later than freeze_from, or hold_frozen), else
// run_judged (its verdict counts as the rules say). Every reader that shows runs
// takes them as the pass does through it.
enum { run_uncounted = 0, run_held = 1, run_judged = 2 };
inline int run_place(const contest *c, const submit &s, bool after_freeze_event)
{
    if (s.time > c->elapsed || s.hold == hold_late)
        return run_uncounted;
    if (after_freeze_event || (c->freeze_from >= 0 && s.time > c->freeze_from) ||
        s.hold == hold_frozen)
        return run_held;
    return run_judged;
}

// Whether submission s belongs to c's table: its user is an entry of c and its
// problem one of c's problems. The statistics pass passes over every other run (those
// of a team left out of the board among them), and so must every reader that shows
// runs or their moments.
inline bool run_in_table(const contest *c, const submit &s)
{
    const int j = c->problem_by_id[s.prob_id];
    return c->user_by_id[s.user_id] != nullptr && j >= 0 && j < c->problem_count &&
           j < MAX_PROBLEMS;
}

// The scoring pass: calls the set_score slot on every counted submission, keeps each
// user's scoring submission per problem (the last accepted or partial one, or with
// flag_keep_best the best), sums total_score, total_dscore and penalty, for type 5
// marks the users in danger and for type 6 sets the ICPC penalties
// (set_penalties_icpc, contest/scoring.h). Returns 0.
int set_scores(contest *c);

// Sorts user_table (entries 0 .. user_count - 1) with the installed cmp_users slot,
// stably: users that compare equal keep their table order. The sort orders an
// index and then moves each entry at most once (an entry of about 380 bytes; its
// per-problem slots move with it, their cells stay where they are); user_by_id is
// rebuilt so that
// every user's id refers to its new entry. Use it instead of qsort on user_table,
// which would move entries many times and leave user_by_id pointing at the old
// places. Any comparator that answers consistently for the same pair is safe,
// including a non-transitive one such as cmp_users_dscore.
// Returns 0 when sorted; -1 when no comparator is installed (nothing moves).
int sort_users(contest *c);

// The place pass, on user_table as sorted: a run of users at positions i .. j that
// cmp_users finds equal gets place_from i + 1 and place_to j + 1. Returns 0; with no
// users or no comparator installed, nothing is written.
int set_places(contest *c);
