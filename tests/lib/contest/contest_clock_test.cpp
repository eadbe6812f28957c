// contest_clock_test.cpp - started, over, frozen and final at a given moment.
#include "contest/contest_clock.h"

#include "contest/contest.h"
#include "contest/contest_merge.h"
#include "core/tracked_mem.h"

#include <gtest/gtest.h>

namespace
{

// The tests cast start plus an offset to int before storing it. The largest offset in use, 900000,
// gives 1700900000, which still fits in 32 bits.
constexpr long long start = 1700000000;
constexpr long long server = 1800000000; // the server's clock when the header has none

// Gives each test a new contest with no start_time set. A test fills in the header fields,
// contest_read_clock turns them into a contest_clock, and the apply, hold and fold calls then work
// from that clock.
class ContestClock : public testing::Test
{
  protected:
    void SetUp() override
    {
        c = new_contest();
        ASSERT_NE(nullptr, c);
    }
    void TearDown() override
    {
        qor_free(c);
    }
    contest *c = nullptr;
};

// A contest of 18000 s from `start`; the header fields are given relative to it.
struct clock_case {
    const char *what;
    long long now;  // current_time - start; -1: no current_time (server clock)
    long long stop; // stop_time - start; -1: not stopped
    int duration;
    // Zero is a real length here (fog 0 means no freeze), so a missing value needs its own mark,
    // -1. The test turns that mark into a cleared bit in header_freeze.
    int header_freeze; // -1: not in the header
    int header_unfog;
    int cfg_fog; // -1: not in serve.cfg
    int cfg_unfog;
    // expected
    int started, over, begun, lifted, final_results, elapsed;
    // The -2 is private to this table. The clock itself reports a missing moment as an absolute
    // -1, and the test translates one into the other.
    long long begins, lifts; // the freeze, relative to start; -2 for none
};

// With no lengths given, the freeze covers the last 3600 s and lifts 7200 s after the end: 18000 -
// 3600 = 14400 and 18000 + 7200 = 25200. The beginning is counted from the planned end but the
// lift from the real stop, so a stop at 16000 keeps 14400 and lifts at 16000 + 7200 = 23200. Both
// boundaries count as reached: at exactly 25200 the freeze is already lifted.
const clock_case cases[] = {
    {"running, before the default freeze", 5000, -1, 18000, -1, -1, -1, -1, 1, 0, 0, 0, 0, 5000,
     14400, 25200},
    {"running, in the default freeze", 15000, -1, 18000, -1, -1, -1, -1, 1, 0, 1, 0, 0, 15000,
     14400, 25200},
    {"past the end while not stopped: elapsed stays at the end", 20000, -1, 18000, -1, -1, -1, -1,
     1, 1, 1, 0, 0, 18000, 14400, 25200},
    {"stopped early, in the unfog period", 17000, 16000, 18000, -1, -1, -1, -1, 1, 1, 1, 0, 0,
     18000, 14400, 23200},
    {"stopped before the freeze: none", 15000, 10000, 18000, -1, -1, -1, -1, 1, 1, 0, 0, 1, 18000,
     -2, -2},
    {"after the unfog moment", 25200, -1, 18000, -1, -1, -1, -1, 1, 1, 1, 1, 1, 18000, 14400,
     25200},
    {"serve.cfg lengths", 18600, 18000, 18000, -1, -1, 1800, 600, 1, 1, 1, 1, 1, 18000, 16200,
     18600},
    {"header lengths win over serve.cfg", 18600, 18000, 18000, 3600, 1200, 1800, 600, 1, 1, 1, 0, 0,
     18000, 14400, 19200},
    {"fog 0 is no freeze", 17000, -1, 18000, 0, 1200, 1800, 600, 1, 0, 0, 0, 0, 17000, -2, -2},
    {"serve.cfg fog 0", 18001, 18000, 18000, -1, -1, 0, -1, 1, 1, 0, 0, 1, 18000, -2, -2},
    {"fog longer than the contest freezes all of it", 100, -1, 18000, 99999, 0, -1, -1, 1, 0, 1, 0,
     0, 100, 0, 18000},
    {"no current_time: the server's clock, far after", -1, 18000, 18000, -1, -1, -1, -1, 1, 1, 1, 1,
     1, 18000, 14400, 25200},
    // no length anywhere: the last fog seconds before now stay hidden while it runs
    {"without duration: never over before stop_time, the last hour frozen", 900000, -1, 0, -1, -1,
     -1, -1, 1, 0, 1, 0, 0, 900000, 896400, -2},
    {"without duration, serve.cfg fog: its last 600 seconds frozen", 1000, -1, 0, -1, -1, 600, -1,
     1, 0, 1, 0, 0, 1000, 400, -2},
    {"without duration, running for less than the fog", 1000, -1, 0, -1, -1, -1, -1, 1, 0, 1, 0, 0,
     1000, 0, -2},
    {"without duration, fog 0", 900000, -1, 0, 0, -1, -1, -1, 1, 0, 0, 0, 0, 900000, -2, -2},
    // once stopped, the time it ran is its length
    {"without duration, stopped and thawed", 900000, 5000, 0, -1, -1, -1, -1, 1, 1, 1, 1, 1, 5000,
     1400, 12200},
    {"without duration, stopped, in the unfog period", 6000, 5000, 0, -1, -1, -1, -1, 1, 1, 1, 0, 0,
     5000, 1400, 12200},
};

TEST_F(ContestClock, Moments)
{
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        // init_contest leaves the start time, duration and unfog time as they were, so every row
        // has to write all the time fields itself or it would inherit those of the row before.
        init_contest(c);
        c->start_time = static_cast<int>(start);
        // A current_time of 0 makes the clock fall back to the server's time passed as the second
        // argument.
        c->current_time = t.now < 0 ? 0 : static_cast<int>(start + t.now);
        c->stop_time = t.stop < 0 ? 0 : static_cast<int>(start + t.stop);
        c->duration = t.duration;
        // The bits tell a header length of 0 from an absent one. Both store 0 in fog_time or
        // unfog_time below, but without its bit the length comes from serve.cfg or the default.
        c->header_freeze =
            (t.header_freeze >= 0 ? hf_fog : 0) | (t.header_unfog >= 0 ? hf_unfog : 0);
        c->fog_time = t.header_freeze < 0 ? 0 : t.header_freeze;
        c->unfog_time = t.header_unfog < 0 ? 0 : t.header_unfog;
        c->cfg_freeze_length = t.cfg_fog;
        c->cfg_freeze_after_end = t.cfg_unfog;
        contest_clock k{};
        ASSERT_EQ(0, contest_read_clock(c, server, &k));
        EXPECT_EQ(t.now < 0 ? server : start + t.now, k.now);
        EXPECT_EQ(t.started, k.started);
        EXPECT_EQ(t.over, k.over);
        EXPECT_EQ(t.begun, k.freeze.begun);
        EXPECT_EQ(t.lifted, k.freeze.lifted);
        // in_force is the state between the two moments. A freeze that has begun and lifted keeps
        // begun set, so begun alone does not mean that results are hidden.
        EXPECT_EQ(t.begun && !t.lifted, k.freeze.in_force);
        EXPECT_EQ(t.final_results, k.final_results);
        EXPECT_EQ(t.elapsed, k.elapsed);
        EXPECT_EQ(t.begins == -2 ? -1 : start + t.begins, k.freeze.begins);
        EXPECT_EQ(t.lifts == -2 ? -1 : start + t.lifts, k.freeze.lifts);
    }
}

// A contest without start_time has no moments at all: start and end are -1 and the freeze has
// length 0, although a duration is set. Results are not final either, since nothing has been over.
TEST_F(ContestClock, NotStartedIsNeverOverNorFrozen)
{
    c->duration = 18000;
    c->current_time = static_cast<int>(start);
    contest_clock k{};
    ASSERT_EQ(0, contest_read_clock(c, server, &k));
    EXPECT_EQ(-1, k.start);
    EXPECT_EQ(-1, k.end);
    EXPECT_EQ(0, k.started);
    EXPECT_EQ(0, k.over);
    EXPECT_EQ(0, k.freeze.length);
    EXPECT_EQ(0, k.final_results);
    EXPECT_EQ(18000, k.elapsed); // the banner says "Not Started!"
}

// Reading the clock fills only the contest_clock; contest_apply_clock then writes elapsed and
// freeze_from into the contest. The second round shows that applying again replaces a former
// freeze with -1 and does not leave 14400 behind.
TEST_F(ContestClock, ApplyPutsTheFreezeIntoTheContest)
{
    c->start_time = static_cast<int>(start);
    c->duration = 18000;
    c->current_time = static_cast<int>(start + 15000);
    contest_clock k{};
    ASSERT_EQ(0, contest_read_clock(c, server, &k));
    ASSERT_EQ(0, contest_apply_clock(c, &k));
    EXPECT_EQ(15000, c->elapsed);
    EXPECT_EQ(14400, c->freeze_from);
    EXPECT_EQ(0, c->submit_count); // the submission table is not touched

    // 30000 lies past the lift at 25200, and elapsed is capped at the duration, 18000.
    c->current_time = static_cast<int>(start + 30000); // thawed: no freeze
    ASSERT_EQ(0, contest_read_clock(c, server, &k));
    ASSERT_EQ(0, contest_apply_clock(c, &k));
    EXPECT_EQ(-1, c->freeze_from);
    EXPECT_EQ(18000, c->elapsed);
    EXPECT_EQ(-1, contest_read_clock(nullptr, server, &k));
    EXPECT_EQ(-1, contest_apply_clock(c, nullptr));
}

// The freeze begins at 14400 and now is 15000. A run exactly at 14400 is still open, 14401 and
// 15000 are frozen, and 15001 is late because it lies after now; late takes precedence over
// frozen.
TEST_F(ContestClock, HoldsMarkRunsAsTheirOwnClockCountsThem)
{
    c->start_time = static_cast<int>(start);
    c->duration = 18000;
    c->current_time = static_cast<int>(start + 15000); // frozen from 14400
    const int times[] = {100, 14400, 14401, 15000, 15001};
    const int held[] = {hold_none, hold_none, hold_frozen, hold_frozen, hold_late};
    for (const int t : times)
        ASSERT_EQ(0, add_system_event(c, ST_OK, t)); // an ordinary status: a run
    // This event has the same time as the late run but stays unheld, so it is the status that
    // decides whether an entry counts as a run.
    ASSERT_EQ(0, add_system_event(c, ST_TSC_ELIMINATION, 15001));
    contest_clock k{};
    ASSERT_EQ(0, contest_read_clock(c, server, &k));
    ASSERT_EQ(0, contest_hold_runs(c, &k));
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(held[i], c->submit_table[i].hold) << "run at " << times[i];
    EXPECT_EQ(hold_none, c->submit_table[5].hold); // system events keep none

    // Holding again recomputes every mark: the runs at 14401 and 15000 go back to hold_none, so
    // one table can be marked for different viewers in turn.
    k.freeze.in_force = 0; // the jury's clock: only the runs past now are held
    ASSERT_EQ(0, contest_hold_runs(c, &k));
    for (int i = 0; i < 5; i++)
        EXPECT_EQ(i == 4 ? hold_late : hold_none, c->submit_table[i].hold);
    EXPECT_EQ(-1, contest_hold_runs(nullptr, &k));
    EXPECT_EQ(-1, contest_hold_runs(c, nullptr));
}

// A merged contest is frozen while any member is, final once all are.
TEST_F(ContestClock, FoldedClockHidesWhileAnyMemberHides)
{
    // The final_at column is when the merged results become final: the latest such moment among
    // the members, here the lift at 25200.
    struct fold_case {
        const char *what;
        long long now1, stop1, now2, stop2; // the members', relative to start; stop -1: none
        int over, begun, lifted, in_force, final_results;
        long long begins, lifts, final_at; // relative to start
    };
    // contests of 18000 s with the default freeze: 14400 to the end + 7200
    const fold_case cases[] = {
        {"first final, second frozen", 30000, 18000, 15000, -1, 0, 1, 0, 1, 0, 14400, 25200, 25200},
        {"first frozen, second final", 15000, -1, 30000, 18000, 0, 1, 0, 1, 0, 14400, 25200, 25200},
        {"both final, the later thaw wins", 30000, 16000, 30000, 18000, 1, 1, 1, 0, 1, 14400, 25200,
         25200},
        {"both before their freeze", 100, -1, 200, -1, 0, 0, 0, 0, 0, 14400, 25200, 25200},
        {"second stopped before its freeze: no freeze of its own", 15000, -1, 30000, 1000, 0, 1, 0,
         1, 0, 14400, 25200, 25200},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        contest_clock k[2]{};
        // One contest serves for both members in turn. That works because each clock is a separate
        // value, complete once contest_read_clock returns.
        for (int i = 0; i < 2; i++) {
            init_contest(c);
            c->start_time = static_cast<int>(start);
            c->duration = 18000;
            const long long now = i == 0 ? t.now1 : t.now2;
            const long long stop = i == 0 ? t.stop1 : t.stop2;
            c->current_time = static_cast<int>(start + now);
            c->stop_time = stop < 0 ? 0 : static_cast<int>(start + stop);
            ASSERT_EQ(0, contest_read_clock(c, server, &k[i]));
        }
        // The fold changes its first argument, so it gets a copy and k[0] stays available for the
        // comparisons below.
        contest_clock merged = k[0];
        ASSERT_EQ(0, contest_fold_clock(&merged, &k[1]));
        EXPECT_EQ(k[0].now, merged.now); // the first member's banner
        EXPECT_EQ(k[0].elapsed, merged.elapsed);
        // Members may freeze at different moments, so no single time can separate hidden runs from
        // open ones. The flag says that the marks on the runs decide instead.
        EXPECT_EQ(1, merged.runs_held);
        EXPECT_EQ(t.over, merged.over);
        EXPECT_EQ(t.begun, merged.freeze.begun);
        EXPECT_EQ(t.lifted, merged.freeze.lifted);
        EXPECT_EQ(t.in_force, merged.freeze.in_force);
        EXPECT_EQ(t.final_results, merged.final_results);
        EXPECT_EQ(start + t.begins, merged.freeze.begins);
        EXPECT_EQ(start + t.lifts, merged.freeze.lifts);
        EXPECT_EQ(start + t.final_at, merged.final_at);
    }
}

// With runs_held set, freeze_from becomes the elapsed time, 15000, and not the beginning of the
// freeze, 14400. The contest still counts as frozen, but a run at 14500 is not hidden by its time
// and depends on its own mark.
TEST_F(ContestClock, HeldRunsSetNoFreezeByTime)
{
    c->start_time = static_cast<int>(start);
    c->duration = 18000;
    c->current_time = static_cast<int>(start + 15000);
    contest_clock k{};
    ASSERT_EQ(0, contest_read_clock(c, server, &k));
    k.runs_held = 1;
    ASSERT_EQ(0, contest_apply_clock(c, &k));
    EXPECT_EQ(15000, c->freeze_from); // frozen, but no run is held by its time
}

} // namespace
