// contest/contest_clock.h - where a contest stands at a moment: started, over,
// frozen, final.
//
// A standings program reads the clock once per request, from the runlog header's
// current_time when it has one, else from the server's clock, and derives every
// moment of the contest from it:
//   end        stop_time, or start_time + duration; none for a contest that has no
//              duration and has not been stopped (such a contest is never over)
//   freeze     from duration - length seconds after the start until after_end seconds
//              after the end; the two come from the runlog header when it gives them
//              (ejudge's fog_time and unfog_time), else from serve.cfg
//              (board_fog_time, board_unfog_time), else 3600 and 7200; a length of 0
//              and a contest stopped before its freeze would begin
//              have no freeze. A contest whose length nobody gives (no duration in
//              the runlog nor in serve.cfg) takes the time it ran once it is
//              stopped; while it runs, its freeze covers the last length seconds before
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
enum { DEFAULT_FREEZE_LENGTH = 3600, DEFAULT_FREEZE_AFTER_END = 7200 };

// Moments are Unix times; -1 stands for a moment that does not exist.
// The freeze of a contest at the moment of a clock: the last `length` seconds of the
// contest and `after_end` seconds after its end, in which runs count for nobody.
struct contest_freeze {
    long long begins; // its first moment; -1 = no freeze
    long long lifts;  // its end; -1 = no freeze, or none known yet
    int length;       // seconds before the end (0 = no freeze)
    int after_end;    // seconds it lasts after the end
    int begun;        // begins set and reached
    int lifted;       // lifts set and reached
    int in_force;     // begun and not lifted: runs in it count for nobody
};

struct contest_clock {
    long long now;         // the moment the standings describe
    long long start;       // start_time; -1 when the contest has not started
    long long end;         // -1 when the contest has no end yet
    long long final_at;    // the moment the results are final; -1 = none yet
    contest_freeze freeze; // the freeze at now
    int started;           // start set and reached
    int over;              // end set and reached
    int final_results;     // final_at set and reached: sources may be shown
    int elapsed;           // the standings moment, seconds from the start
    int runs_held;         // 1 for a merged contest's clock: every run carries the hold
                           // of its own contest (contest_hold_runs)
};

// Fills *k for contest c (loaded, not yet computed) at `now`: current_time of c when
// it is not 0, else server_now. Returns 0; -1 when c or k is null.
int contest_read_clock(const contest *c, long long server_now, contest_clock *k);

// Puts the clock into c before the standings passes: elapsed becomes k->elapsed and
// freeze_from freeze.begins - start while the freeze is in force (else -1), so that the
// statistics pass holds every later run back (pf_frozen, pending) and sets
// flag_frozen. For a clock with runs_held, whose runs carry their own holds, freeze_from
// becomes elapsed while the freeze is in force: no run is held by its time, and flag_frozen is
// still set. The submission table is not touched, so a full one takes the freeze too. Returns 0; -1
// when c or k is null.
int contest_apply_clock(contest *c, const contest_clock *k);

// Marks every ordinary run of c (status below 100) with the hold its own clock k
// gives it, before c is merged into another contest: hold_late for a run later than
// k->elapsed, hold_frozen for one in the freeze while k->freeze.in_force, else hold_none.
// Returns 0; -1 when c or k is null.
int contest_hold_runs(contest *c, const contest_clock *k);

// Folds the clock of a merged contest's member into the merged contest's clock,
// which starts as the first member's: now, start, elapsed and the freeze's lengths stay the
// first member's (the banner and the contest time are its own); the merged contest
// is frozen from the earliest freeze of a member while any member is in its freeze,
// thawed at the latest thaw once every member's freeze has lifted, over at the
// latest end once every member is over, and final at the latest moment once every
// member's results are final; runs_held becomes 1.
// Returns 0; -1 when merged or member is null.
int contest_fold_clock(contest_clock *merged, const contest_clock *member);

// The moment (Unix time) of submission s of a contest at clock k: the contest's start,
// its user's own start (starttime: a virtual participant's) and the run's time from it.
long long run_moment(const contest_clock *k, const submit &s);
