// contest/tsc_rules.h - the TSC elimination system (contest type 5).
//
// Every problem has a full score; a submission earns its score only when it reaches
// tsc_percentage percent of it, each user has tsc_max_submits counted submissions
// per problem, and a problem counts with the best score reached on it. At each
// elimination event (status 100, placed with add_system_event()) the users with the
// lowest total, ties broken by the latest total time, leave the contest; those who
// would leave at the next event are marked as in danger. The statistics pass calls
// tsc_validate() and tsc_mark_users(c, uf_eliminated); the scoring pass calls
// tsc_mark_users(c, uf_danger) at its end.
//
// The settings are process-wide; the site configuration may replace the defaults.
// Single-threaded.
#pragma once

#include "contest/contest.h"

extern int tsc_max_submits;  // counted submissions per user and problem; default 3
extern int tsc_percentage;   // share of the full score (percent) below which a
                             // submission scores 0; default 25
extern int tsc_waiting_time; // seconds before the first elimination; default 1800
extern int tsc_is_winner;    // 1 once the contest has its winner; default 0, never
                             // reset by the library

// Gives every problem whose full_score is 0 the full score read from its short name
// "<label>.<number>" (A.100 gives 100); full scores already set stay.
// Returns 0 when every problem has a full score; -1 at the first problem whose short
// name has no label before the point, no number after it, or a number that is not
// positive or does not fit an int (the problems after it are not looked at; those
// before it keep the full score just read).
int tsc_init(contest *c);

// The time between two elimination events of c, in seconds: the first event comes
// at tsc_waiting_time and then one every period, user_count - 1 of them in all, so
// that one winner remains at the end: (duration - tsc_waiting_time) / (user_count -
// 1) + 1, computed in 64 bits (the division truncates towards zero).
// Returns the period; 0 when c has fewer than two users or the period is not
// positive (the contest has no eliminations).
long long tsc_elimination_period(const contest *c);

// Places the elimination events of c as its table header expects them: the first
// at tsc_waiting_time, then one every tsc_elimination_period(), as many as fit
// into the contest's duration, at most user_count - 1. They go to c's own table of
// elimination moments (tsc_event_time), replacing the moments placed before, not
// to the submission table: a contest holds as many submissions with its
// eliminations as without. The statistics pass applies an event after the
// submissions of its second, as it applies one placed with add_system_event.
// Returns 0; -1 when c is null.
int tsc_place_eliminations(contest *c);

// Decides whether submission `submit_index` is counted, updating its user's best
// score on the problem. A submission scoring below full_score * tsc_percentage / 100
// (integer division) is counted with score 0 and uses up one of the user's
// submissions.
// Returns 1 when it is to be counted; 0 when not: the user's counted submissions on
// the problem already equal tsc_max_submits, the user is eliminated, or the index,
// user or problem is not in the contest.
int tsc_validate(contest *c, int submit_index);

// mark uf_eliminated (0x10): an elimination event. When earlier eliminations removed
// several users at once, the event is absorbed (tsc_pending counts down) and nothing
// else happens. Otherwise, and for any other mark (uf_danger, 0x8: the danger marking,
// which first copies tsc_pending into tsc_skip): recomputes every user's tsc_total
// and tsc_total_time, adds `mark` to the flags of every remaining user with the
// lowest total and, among those, the latest total time, sets tsc_pending to their
// number - 1, and sets tsc_is_winner when every remaining user is in danger and
// someone has been eliminated. Totals beyond the int range saturate. Returns 0.
int tsc_mark_users(contest *c, int mark);
