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
//              7200; a fog of 0, a contest without duration and a contest stopped
//              before its freeze would begin have no freeze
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
};

// Fills *k for contest c (loaded, not yet computed) at `now`: current_time of c when
// it is not 0, else server_now. Returns 0; -1 when c or k is null.
int contest_read_clock(const contest *c, long long server_now, contest_clock *k);

// Puts the clock into c before the standings passes: elapsed becomes k->elapsed and
// fog_from duration - fog while runs are in the freeze (else -1), so that the
// statistics pass holds every later run back (pf_frozen, pending) and sets
// flag_frozen. The submission table is not touched, so a full one takes the freeze
// too. Returns 0; -1 when c or k is null.
int contest_apply_clock(contest *c, const contest_clock *k);
