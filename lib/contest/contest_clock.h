// contest/contest_clock.h - where a contest stands at a moment: started, over,
// frozen, final.
//
// A standings program reads the clock once per request, from the runlog header's
// current_time when it has one, else from the server's clock, and derives every
// moment of the contest from it:
//   end        stop_time, or start_time + duration; none for a contest that has no
//              duration and has not been stopped (such a contest is never over)
//   freeze     from duration - fog seconds after the start until unfog seconds after
//              the end; fog and unfog come from the runlog header when it gives them,
//              else from serve.cfg (board_fog_time, board_unfog_time), else 3600 and
//              7200; a fog of 0 and a contest stopped before its freeze would begin
//              have no freeze. A contest whose length nobody gives (no duration in
//              the runlog nor in serve.cfg) takes the time it ran once it is
//              stopped; while it runs, its freeze covers the last fog seconds before
//              now and never lifts, so that a lost length shows no more than a
//              known one would
//   final      the end, or the end of the freeze when there is one
// A moment has passed once now has reached it. The standings moment (elapsed) is the
// time from the start to now, the whole duration once the contest is over (so the
// banner reads "Finished" for a contest stopped early too), and never lies past the
// duration or the end, so runs after the end never count.
#pragma once

#include "contest/contest.h"

// ejudge's freeze lengths when neither the runlog nor serve.cfg gives them.
enum { DEFAULT_FOG_TIME = 3600, DEFAULT_UNFOG_TIME = 7200 };

// Moments are Unix times; -1 stands for a moment that does not exist.
struct contest_clock {
    long long now;       // the moment the standings describe
    long long start;     // start_time; -1 when the contest has not started
    long long end;       // -1 when the contest has no end yet
    long long frozen_at; // start of the freeze; -1 = no freeze
    long long thawed_at; // end of the freeze; -1 = no freeze
    long long final_at;  // the moment the results are final; -1 = none yet
    int fog;             // freeze length before the end, seconds (0 = no freeze)
    int unfog;           // freeze length after the end, seconds
    int started;         // start set and reached
    int over;            // end set and reached
    int fog_begun;       // frozen_at set and reached
    int thawed;          // thawed_at set and reached
    int in_fog;          // fog_begun and not thawed: runs in the freeze count for nobody
    int final_results;   // final_at set and reached: sources may be shown
    int elapsed;         // the standings moment, seconds from the start
    int runs_held;       // 1 for a merged contest's clock: every run carries the hold
                         // of its own contest (contest_hold_runs)
};

// Fills *k for contest c (loaded, not yet computed) at `now`: current_time of c when
// it is not 0, else server_now. Returns 0; -1 when c or k is null.
int contest_read_clock(const contest *c, long long server_now, contest_clock *k);

// Puts the clock into c before the standings passes: elapsed becomes k->elapsed and
// fog_from frozen_at - start while runs are in the freeze (else -1), so that the
// statistics pass holds every later run back (pf_frozen, pending) and sets
// flag_frozen. For a clock with runs_held, whose runs carry their own holds, fog_from
// becomes elapsed while in_fog: no run is held by its time, and flag_frozen is still
// set. The submission table is not touched, so a full one takes the freeze too.
// Returns 0; -1 when c or k is null.
int contest_apply_clock(contest *c, const contest_clock *k);

// Marks every ordinary run of c (status below 100) with the hold its own clock k
// gives it, before c is merged into another contest: hold_late for a run later than
// k->elapsed, hold_frozen for one in the freeze while k->in_fog, else hold_none.
// Returns 0; -1 when c or k is null.
int contest_hold_runs(contest *c, const contest_clock *k);

// Folds the clock of a merged contest's member into the merged contest's clock,
// which starts as the first member's: now, start, elapsed, fog and unfog stay the
// first member's (the banner and the contest time are its own); the merged contest
// is frozen from the earliest freeze of a member while any member is in its freeze,
// thawed at the latest thaw once every member's freeze has lifted, over at the
// latest end once every member is over, and final at the latest moment once every
// member's results are final; runs_held becomes 1.
// Returns 0; -1 when merged or member is null.
int contest_fold_clock(contest_clock *merged, const contest_clock *member);
