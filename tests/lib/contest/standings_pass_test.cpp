/*
 * Checks how the submissions of a contest turn into counted flags, cells, totals, penalties and
 * places. The fixture owns one contest; a test installs a scoring system, adds problems, users and
 * runs, and calls compute(), which gathers the statistics and then sets the scores. Tests about
 * ranking go on to sort_users and set_places, some of them with totals written straight into the
 * user table. Runs are processed in table order, so a test that appends them out of order sorts
 * them by time first where that matters. The settings of the TSC rules and the score tolerance
 * live outside the contest, which is why the setup resets them as well.
 */
#include "contest/standings_pass.h"

#include "contest/contest_merge.h"
#include "contest/scoring.h"
#include "contest/scoring_system.h"
#include "contest/tsc_rules.h"
#include "core/tracked_mem.h"
#include "support/contest_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{

constexpr int lang = 1;

// Small helpers keep the tests down to a list of runs and the expected numbers. Users are looked
// up by id and problems by position, so u(3) still finds its user after a sort, while prob(0) is
// the problem added first.
class StandingsPass : public testing::Test
{
  protected:
    // Besides building the contest this resets what is kept outside it: an elimination test leaves
    // tsc_is_winner at 1, and the next test must not start from that. Two tests also call it by
    // hand, after TearDown, to start over inside a loop.
    void SetUp() override
    {
        // Real scores closer than this count as equal, and a real score this near to zero stays
        // out of the totals; the cases with 0.0005, 0.002 and 5.0005 are chosen around it.
        set_score_eps(0.001);
        tsc_max_submits = 3;
        tsc_percentage = 25;
        tsc_is_winner = 0;
        c = new_contest();
        ASSERT_NE(nullptr, c);
        c->duration = 18000;
        // The contest is over by default, so runs up to and including second 18000 are taken; a
        // test that needs a running contest lowers this.
        c->elapsed = 18000;
        ASSERT_EQ(0, contest_add_language(c, lang, "GNU C", "gcc", "", ""));
    }
    void TearDown() override
    {
        // Frees whichever contest c points to now, so a test that rebuilds the fixture has to call
        // this before SetUp or the earlier contest leaks.
        qor_free(c);
    }

    void add_problem(int id, const char *short_name)
    {
        qor_test::add_problem(c, id, short_name);
    }
    void add_users(std::initializer_list<int> ids)
    {
        // A failed ASSERT returns from this helper only; the calling test is marked failed but
        // runs on.
        for (const int id : ids)
            ASSERT_EQ(0, contest_add_user(c, id, "team"));
    }

    // The scoring systems, installed as the contest type switch does.
    void acm()
    {
        c->contest_type = CONTEST_ACM;
        c->flags = flag_acm | flag_penalty | flag_int_scores;
        c->cmp_users = cmp_users_acm;
        c->set_score = set_score_acm;
    }
    // Leaves set_score as the fresh contest has it, so the score handed to submit_run is the one
    // that stands.
    void acm_scores()
    {
        c->contest_type = CONTEST_ACM_SCORE;
        c->flags = flag_penalty | flag_int_scores;
        c->cmp_users = cmp_users_acm;
    }
    // The one helper that fills problem_score: under CPR the worth of a problem is computed from
    // the runs, and set_score_cpr then derives each run's real score from it.
    void cpr()
    {
        c->contest_type = CONTEST_CPR;
        c->flags = flag_real_scores;
        c->cmp_users = cmp_users_dscore;
        c->set_score = set_score_cpr;
        c->problem_score = cpr_problem_score;
    }
    // The tests call this after their problems and users are added, so tsc_init sees the contest
    // with its problems in place. The limits it works with, 3 submissions and 25 percent, come
    // from SetUp.
    void tsc()
    {
        c->contest_type = CONTEST_TSC;
        c->flags = flag_penalty | flag_int_scores | flag_keep_best;
        c->cmp_users = cmp_users_acm;
        ASSERT_EQ(0, tsc_init(c));
    }

    void icpc(bool ignore_ce = false)
    {
        c->contest_type = CONTEST_ICPC;
        // flag_penalty is absent, yet IcpcPenalties expects penalties: under this type they do not
        // hang on that flag. The comparator below is the ACM one; the tie-break by last solve is
        // tested apart, with cmp_users_icpc.
        c->flags = flag_int_scores | (ignore_ce ? flag_ignore_ce : 0);
        c->cmp_users = cmp_users_acm;
        c->set_score = set_score_icpc;
    }

    // The scoring system of its name: acm, score, cpr, tsc, icpc or "icpc ignore_ce".
    void install(const std::string &system)
    {
        // The setters assign the flags as a whole, so a flag added before this call would be lost.
        // What matches no name here ends as ICPC, and compile errors are ignored only for the
        // exact text "icpc ignore_ce".
        if (system == "acm")
            acm();
        else if (system == "score")
            acm_scores();
        else if (system == "cpr")
            cpr();
        else if (system == "tsc")
            tsc();
        else
            icpc(system == "icpc ignore_ce");
    }

    // Returns the position of the new entry in submit_table, which
    // TinyRealScoresStayOutOfTheTotals needs to write a real score into it. Runs are appended as
    // they come, with no sorting by time.
    int submit_run(int user_id, int prob_id, int status, int time, int score = 0)
    {
        EXPECT_EQ(0, add_submit_body(c, user_id, prob_id, lang, status, 1, time, score, ""));
        return c->submit_count - 1;
    }
    // The statistics have to come first, as they decide which runs count and the scores are built
    // on those. Users are neither sorted nor given places here.
    void compute()
    {
        calculate_problem_stats(c);
        set_scores(c);
    }
    // One flag per table entry. A freeze or elimination event takes up an entry too and shows as
    // 0, so the expected lists are longer than the number of runs when a test adds events.
    std::vector<int> counted() const
    {
        std::vector<int> flags;
        for (int k = 0; k < c->submit_count; k++)
            flags.push_back(c->submit_table[k].counted);
        return flags;
    }
    // What the standings show of every user and problem, and of every problem:
    // cells, totals and places' keys, and the problems' counts and values.
    std::vector<double> public_view()
    {
        // An int fits a double exactly, so integers and reals can share one vector and a single ==
        // compares the whole view. The order of the values is fixed by the loops, and the views
        // compared come from contests with the same users and problems.
        std::vector<double> seen;
        for (int i = 0; i < c->user_count; i++) {
            const user &e = c->user_table[i];
            for (int j = 0; j < c->problem_count; j++)
                seen.insert(seen.end(),
                            {double(e.pflags[j]), double(e.pending[j]), double(e.attempts[j]),
                             double(e.score[j]), e.dscore[j], double(e.time[j])});
            seen.insert(seen.end(), {double(e.total_score), e.total_dscore, double(e.penalty),
                                     double(e.n_solved), double(e.flags)});
        }
        for (int j = 0; j < c->problem_count; j++)
            seen.insert(seen.end(), {double(prob(j).n_counted), double(prob(j).n_tried),
                                     double(prob(j).n_solved), prob(j).cpr_score});
        return seen;
    }
    user &u(int id)
    {
        return *c->user_by_id[id];
    }
    const problem &prob(int index) const
    {
        return c->problem_table[index];
    }

    contest *c = nullptr;
};

// The plain case: the wrong run and the first accepted one count, the second accepted run does
// not. Entry 2 therefore leaves no trace in the statistics by status and language, nor in
// last_counted and last_accepted.
TEST_F(StandingsPass, AcmWrongThenAcceptedTwice)
{
    acm();
    add_problem(10, "A");
    add_users({3});
    submit_run(3, 10, ST_WA, 600);
    submit_run(3, 10, ST_OK, 1200);
    submit_run(3, 10, ST_OK, 1500);
    compute();

    EXPECT_EQ((std::vector<int>{1, 1, 0}), counted());
    // prev_submit links a counted run to the counted run before it on the same cell: entry 1
    // points to 0, and entry 0 has none. Entry 2 is not counted and so keeps -1.
    EXPECT_EQ(-1, c->submit_table[0].prev_submit);
    EXPECT_EQ(0, c->submit_table[1].prev_submit);
    EXPECT_EQ(-1, c->submit_table[2].prev_submit);
    EXPECT_EQ(1, c->last_counted);
    EXPECT_EQ(1, c->last_accepted);

    const user &t = u(3);
    EXPECT_EQ(2, t.attempts[0]);
    EXPECT_EQ(pf_tried | pf_solved | pf_first, t.pflags[0]);
    EXPECT_EQ(1, t.score[0]);
    EXPECT_EQ(1200, t.time[0]);
    EXPECT_EQ(1, t.last_submit[0]);
    EXPECT_EQ(1, t.total_score);
    // Just the time of the accepted run: the wrong one at 600 raises attempts to 2 but adds no
    // penalty under this system.
    EXPECT_EQ(1200, t.penalty);
    EXPECT_EQ(1, t.n_solved);
    EXPECT_EQ(2, t.n_counted);

    EXPECT_EQ(2, prob(0).n_counted);
    EXPECT_EQ(1, prob(0).n_tried);
    EXPECT_EQ(1, prob(0).n_solved);
    EXPECT_EQ(1, prob(0).by_status[ST_WA]);
    EXPECT_EQ(1, prob(0).by_status[ST_OK]);
    // Language counters go by the position in language_table, here 0, and not by the language's
    // id, which is 1.
    EXPECT_EQ(2, prob(0).by_language[0]);
    EXPECT_EQ(1, prob(0).by_language_status[0][ST_WA]);
    EXPECT_EQ(1, prob(0).by_language_status[0][ST_OK]);
    EXPECT_EQ(2, c->language_table[0].n_counted);
    EXPECT_EQ(1, c->language_table[0].by_status[ST_OK]);
}

// Being first is decided by the status counting as accepted and not by the points: user 1's run at
// 200 takes pf_first although it scores nothing, so user 2 at 300 is solved but not first.
TEST_F(StandingsPass, OnlyTheFirstSolverIsFirst)
{
    acm();
    add_problem(10, "A");
    add_problem(11, "B");
    add_users({1, 2});
    submit_run(2, 11, ST_WA, 100);
    submit_run(1, 10, ST_AC, 200); // status 11 counts as accepted here
    submit_run(2, 10, ST_OK, 300);
    compute();
    EXPECT_EQ(pf_tried | pf_solved | pf_first, u(1).pflags[0]);
    EXPECT_EQ(pf_tried | pf_solved, u(2).pflags[0]);
    EXPECT_EQ(pf_tried, u(2).pflags[1]);
    EXPECT_EQ(2, prob(0).n_solved);
    EXPECT_EQ(1, prob(1).n_tried);
    EXPECT_EQ(0, prob(1).n_solved);
    EXPECT_EQ(0, u(1).total_score); // status 11 scores nothing under this system
    EXPECT_EQ(1, u(2).total_score);
    EXPECT_EQ(300, u(2).penalty);
}

TEST_F(StandingsPass, SolvedProblemCountsFurtherSubmissionsOnlyWhenAsked)
{
    acm();
    add_problem(10, "A");
    add_users({1});
    // Has to follow acm(), which assigns the flags as a whole and would wipe this one.
    c->flags |= flag_after_solved;
    submit_run(1, 10, ST_OK, 100);
    submit_run(1, 10, ST_WA, 200);
    submit_run(1, 10, ST_OK, 300);
    compute();
    EXPECT_EQ((std::vector<int>{1, 1, 1}), counted());
    EXPECT_EQ(1, c->submit_table[2].prev_submit);
    EXPECT_EQ(3, u(1).attempts[0]);
    // With further runs counted, n_solved adds up accepted runs and not distinct problems: the
    // runs at 100 and 300 make 2 on the single problem, for the user as well as for the problem.
    EXPECT_EQ(2, u(1).n_solved);
    EXPECT_EQ(2, prob(0).n_solved);
    EXPECT_EQ(300, u(1).time[0]); // the last accepted one scores
    EXPECT_EQ(300, u(1).penalty);
}

TEST_F(StandingsPass, LateSubmissionsAndEventsAreIgnored)
{
    acm();
    add_problem(10, "A");
    add_users({1});
    c->elapsed = 3600;
    // The event sits at entry 0, ahead of runs with smaller times. Its own time of 3700 against
    // the elapsed 3600 is what disables it; if it took effect, the two wrong runs after it would
    // be held back instead of counted.
    add_system_event(c, ST_FREEZE, 3700);
    submit_run(1, 10, ST_WA, 3100);
    submit_run(1, 10, ST_WA, 3600); // at the elapsed second itself: counted
    submit_run(1, 10, ST_OK, 3700);
    compute();
    EXPECT_EQ((std::vector<int>{0, 1, 1, 0}), counted());
    EXPECT_EQ(0, c->flags & flag_frozen);
    EXPECT_EQ(pf_tried, u(1).pflags[0]);
    EXPECT_EQ(2, u(1).attempts[0]);
    EXPECT_EQ(0, u(1).total_score);
}

TEST_F(StandingsPass, FreezeOnlyMarksLaterSubmissions)
{
    acm();
    add_problem(10, "A");
    add_problem(11, "B");
    add_users({1});
    submit_run(1, 11, ST_OK, 2000);
    add_system_event(c, ST_FREEZE, 3000);
    submit_run(1, 10, ST_WA, 3100);
    compute();
    EXPECT_EQ((std::vector<int>{1, 0, 0}), counted());
    EXPECT_NE(0, c->flags & flag_frozen);
    // Without pf_tried: a run in the freeze marks the cell but does not make it an attempt. The
    // counts and the time of the cell stay at zero, and last_counted remains at entry 0, the run
    // before the event.
    EXPECT_EQ(pf_frozen, u(1).pflags[0]);
    EXPECT_EQ(0, u(1).attempts[0]);
    EXPECT_EQ(0, u(1).time[0]);
    EXPECT_EQ(0, prob(0).n_counted);
    EXPECT_EQ(0, prob(0).n_tried);
    EXPECT_EQ(-1, c->submit_table[2].prev_submit);
    EXPECT_EQ(0, c->last_counted);
    EXPECT_EQ(1, u(1).total_score);
}

TEST_F(StandingsPass, FrozenRunsArePendingUntilSolvedBeforeTheFreeze)
{
    acm();
    add_problem(10, "A");
    add_problem(11, "B");
    add_users({1, 2});
    submit_run(1, 11, ST_OK, 2000);
    submit_run(2, 10, ST_WA, 2500);
    add_system_event(c, ST_FREEZE, 3000);
    submit_run(1, 11, ST_WA, 3100); // B is solved: nothing to wait for
    submit_run(1, 10, ST_WA, 3200);
    submit_run(1, 10, ST_OK, 3300);
    submit_run(2, 10, ST_OK, 3400);
    submit_run(2, 10, ST_OK, 20000); // past elapsed: not even pending
    compute();
    EXPECT_EQ(0, u(1).pending[1]);
    // Both runs on A wait, the wrong one at 3200 and the accepted one at 3300. The acceptance does
    // not close the cell while it is hidden, or the pending count would give the verdict away.
    EXPECT_EQ(2, u(1).pending[0]);
    // Two accepted runs follow the freeze, but the one at 20000 lies past the elapsed 18000 and is
    // dropped, which leaves 1. The attempt counted is the wrong run at 2500.
    EXPECT_EQ(1, u(2).pending[0]);
    EXPECT_EQ(0, u(2).pending[1]);
    EXPECT_EQ(1, u(2).attempts[0]);
    EXPECT_EQ(0, prob(0).n_solved); // the problem values leave them out
    EXPECT_EQ(1, u(1).total_score);
    EXPECT_EQ(0, u(2).total_score);
}

// The freeze can also come from freeze_from, without an entry in the submission table, and then
// has to work when the table is full. The second half checks that it does nothing before the clock
// gets there.
TEST_F(StandingsPass, FreezeOfTheClockHoldsLaterRunsBackInAFullTable)
{
    acm();
    add_problem(10, "A");
    add_users({1});
    submit_run(1, 10, ST_WA, 3000); // at the freeze moment: counts
    submit_run(1, 10, ST_OK, 3001);
    c->freeze_from = 3000;
    // The table is filled by hand: entries 2 to the last become copies of entry 1, the run at
    // 3001. All but entry 0 are then past the freeze, hence MAX_SUBMITS - 1 pending runs.
    c->submit_count = MAX_SUBMITS; // no room left for a freeze event
    for (int k = 2; k < MAX_SUBMITS; k++)
        c->submit_table[k] = c->submit_table[1];
    compute();
    EXPECT_NE(0, c->flags & flag_frozen);
    EXPECT_EQ(1, u(1).attempts[0]);
    EXPECT_EQ(MAX_SUBMITS - 1, u(1).pending[0]);
    EXPECT_EQ(0, u(1).total_score);

    // Clears the contest in place, so the scoring system, language, problem and user have to be
    // set up again. Only then are the clock fields set.
    init_contest(c);
    acm();
    ASSERT_EQ(0, contest_add_language(c, lang, "GNU C", "gcc", "", ""));
    add_problem(10, "A");
    add_users({1});
    submit_run(1, 10, ST_OK, 100);
    // One second short of freeze_from, the boundary for the contest as a whole. For a single run
    // the boundary lies just after it: above, the run at 3000 counts and the one at 3001 waits.
    c->elapsed = 2999;
    c->freeze_from = 3000; // not reached yet: not frozen
    compute();
    EXPECT_EQ(0, c->flags & flag_frozen);
    EXPECT_EQ(1, u(1).total_score);
}

// A run in the freeze is held back before anything looks at its verdict, under
// every scoring system and whichever way the freeze came (an event, or the clock's
// freeze_from): it marks its cell frozen and pending, unless the problem was solved
// before, and counts for nobody. Every status leaves the same standings, so the
// public cannot tell what the run got: not a judge error or an unknown verdict
// under ICPC, not a compile error that ICPC ignores.
TEST_F(StandingsPass, FrozenRunsLookAlikeWhateverTheirVerdict)
{
    const char *const systems[] = {"acm", "score", "cpr", "tsc", "icpc", "icpc ignore_ce"};
    const char *const freezes[] = {"event", "clock"};
    for (const char *system : systems) {
        for (const char *freeze : freezes) {
            // Emptied for each pair of system and freeze. Status 0 runs first and fills it, and
            // the views of the other statuses are compared with that one, so different systems are
            // never compared with each other.
            std::vector<double> first;
            for (int status = 0; status < MAX_STATUS; status++) {
                SCOPED_TRACE(std::string(system) + ", freeze by " + freeze + ", status " +
                             std::to_string(status));
                init_contest(c);
                c->elapsed = 18000;
                ASSERT_EQ(0, contest_add_language(c, lang, "GNU C", "gcc", "", ""));
                add_problem(10, "A.100");
                add_problem(11, "B.100");
                add_users({1, 2});
                // Comes after the problems and users because of the TSC branch, and after
                // init_contest, which would undo it.
                install(system);
                submit_run(1, 10, ST_WA, 100);
                submit_run(2, 11, ST_OK, 200, 100);
                // Wrapped in a string because == on two char pointers compares addresses and not
                // text.
                if (std::string(freeze) == "event")
                    add_system_event(c, ST_FREEZE, 3000);
                else
                    c->freeze_from = 3000;
                submit_run(1, 10, status, 3100, 100); // unsolved: pending
                submit_run(2, 11, status, 3200, 100); // solved before: only marked
                submit_run(2, 10, status, 3300, 100);
                compute();
                EXPECT_EQ(0, c->submit_table[c->submit_count - 1].counted);
                // pf_tried stems from the wrong run at 100, before the freeze. User 2 had nothing
                // on this problem earlier, so that cell shows pf_frozen alone.
                EXPECT_EQ(pf_tried | pf_frozen, u(1).pflags[0]);
                EXPECT_EQ(1, u(1).pending[0]);
                // Only the frozen bit is looked at, as the cell was solved before the freeze and
                // carries other marks too. Being solved also keeps its pending count at 0.
                EXPECT_NE(0, u(2).pflags[1] & pf_frozen);
                EXPECT_EQ(0, u(2).pending[1]);
                EXPECT_EQ(pf_frozen, u(2).pflags[0]);
                EXPECT_EQ(1, u(2).pending[0]);
                const std::vector<double> seen = public_view();
                if (status == 0)
                    first = seen;
                EXPECT_EQ(first, seen);
            }
        }
    }
}

// ICPC: minutes to the accepted run (rounded down) plus 20 per counted run before
// it, or the problem's acm_run_penalty; judge errors and unknown verdicts do not
// count; compile errors count unless ignored.
TEST_F(StandingsPass, IcpcPenalties)
{
    // One row is one contest with a single user and problem. The runs come at 659, 719 and 779
    // seconds, so an accepted run in first, second or third position falls in minute 10, 11 or 12.
    struct icpc_case {
        const char *what;
        bool ignore_ce;
        int problem_penalty;       // -1: none configured
        std::vector<int> statuses; // all on one problem, one minute apart from 10:59
        int solved;
        int penalty_minutes;
        int attempts;
    };
    // The expected minutes are written as accepted minute plus penalties. For "two rejected" that
    // is minute 12 and 2 times 20, so 52; with the problem's own penalty of 7 it is 12 and 14, so
    // 26. Runs that are not counted, such as the two judge errors, add neither minutes nor
    // attempts, but the clock moves on: the accepted run after them is at minute 12.
    const icpc_case cases[] = {
        {"first try", false, -1, {ST_OK}, 1, 10, 1},
        {"two rejected", false, -1, {ST_WA, ST_TL, ST_OK}, 1, 12 + 40, 3},
        {"compile error counts", false, -1, {ST_CE, ST_OK}, 1, 11 + 20, 2},
        {"compile error ignored", true, -1, {ST_CE, ST_OK}, 1, 11, 1},
        {"problem's own penalty", false, 7, {ST_WA, ST_PT, ST_OK}, 1, 12 + 14, 3},
        {"penalty of 0", false, 0, {ST_WA, ST_OK}, 1, 11, 2},
        {"judge errors do not count", false, -1, {ST_JE, ST_HZ, ST_OK}, 1, 12, 1},
        {"unsolved adds nothing", false, -1, {ST_WA, ST_WA}, 0, 0, 2},
        {"runs after the accepted one", false, -1, {ST_OK, ST_WA, ST_OK}, 1, 10, 1},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        init_contest(c);
        c->elapsed = 18000;
        ASSERT_EQ(0, contest_add_language(c, lang, "GNU C", "gcc", "", ""));
        icpc(t.ignore_ce);
        add_problem(10, "A");
        // A separate flag tells a configured penalty of 0 from none at all: with 0 a wrong run
        // costs nothing and 11 minutes remain, without the flag it would cost 20.
        c->problem_table[0].has_acm_run_penalty = t.problem_penalty >= 0;
        c->problem_table[0].acm_run_penalty = t.problem_penalty;
        add_users({1});
        int time = 659; // 10 minutes 59 seconds
        for (const int status : t.statuses) {
            submit_run(1, 10, status, time);
            time += 60;
        }
        compute();
        EXPECT_EQ(t.solved, u(1).total_score);
        // Kept in seconds but always whole minutes: "two rejected" gives 52 * 60 = 3120, where
        // adding 40 minutes to the raw 779 seconds would give 3179.
        EXPECT_EQ(t.penalty_minutes * 60, u(1).penalty);
        EXPECT_EQ(t.attempts, u(1).attempts[0]);
    }
}

TEST_F(StandingsPass, IcpcEqualSolvedAndPenaltyShareAPlace)
{
    icpc();
    add_problem(10, "A");
    add_problem(11, "B");
    add_users({1, 2, 3});
    submit_run(1, 10, ST_WA, 600);  // 1: A at 30 + 20 = 50
    submit_run(2, 10, ST_OK, 1200); // 2: A at 20, B at 30 = 50
    submit_run(1, 10, ST_OK, 1800);
    submit_run(2, 11, ST_OK, 1800);
    submit_run(1, 11, ST_OK, 0);    // 1: B at 0
    submit_run(3, 10, ST_OK, 2000); // 3: one problem
    // The runs were appended out of order, with the one at second 0 in fifth place. They have to
    // be in time order before compute() goes through them.
    sort_submits_by_time(c);
    compute();
    ASSERT_EQ(0, sort_users(c));
    set_places(c);
    // Both have 2 solved and 3000 seconds, so the comparator calls them equal and the sort leaves
    // them in table order, 1 before 2. They share places 1 to 2, and the next user starts at 3.
    EXPECT_EQ(1, c->user_table[0].id);
    EXPECT_EQ(2, c->user_table[1].id);
    EXPECT_EQ(3000, c->user_table[0].penalty);
    EXPECT_EQ(3000, c->user_table[1].penalty);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(1, c->user_table[i].place_from);
        EXPECT_EQ(2, c->user_table[i].place_to);
    }
    EXPECT_EQ(3, c->user_table[2].place_from);
}

TEST_F(StandingsPass, CompileErrorsCountUnlessIgnored)
{
    // A single compile error is the whole contest, so an ignored one must leave the cell as if
    // nothing was sent: no attempt, no pf_tried and no entry in the counters by status.
    struct ce_case {
        bool ignore;
        int counted;
        int attempts;
        int pflags;
    };
    const ce_case cases[] = {{false, 1, 1, pf_tried}, {true, 0, 0, 0}};
    for (const auto &e : cases) {
        SCOPED_TRACE(e.ignore);
        init_contest(c);
        c->elapsed = 18000;
        contest_add_language(c, lang, "GNU C", "gcc", "", "");
        acm();
        add_problem(10, "A");
        add_users({1});
        // Added after acm(), which overwrites all flags.
        if (e.ignore)
            c->flags |= flag_ignore_ce;
        submit_run(1, 10, ST_CE, 100);
        compute();
        EXPECT_EQ(e.counted, c->submit_table[0].counted);
        EXPECT_EQ(e.attempts, u(1).attempts[0]);
        EXPECT_EQ(e.pflags, u(1).pflags[0]);
        EXPECT_EQ(e.counted, prob(0).by_status[ST_CE]);
    }
}

// Without flag_keep_best a later scoring run replaces an earlier one even when it is worse: 20 at
// 500 takes over from 40 at 300. The wrong run at 700 counts as submitted but brings neither its
// 90 points nor its time.
TEST_F(StandingsPass, ScoresGivenWithSubmissionsKeepTheLastScoring)
{
    acm_scores();
    add_problem(10, "A");
    add_users({1});
    submit_run(1, 10, ST_PT, 300, 40);
    submit_run(1, 10, ST_PT, 500, 20);
    submit_run(1, 10, ST_WA, 700, 90); // not a scoring verdict
    compute();
    EXPECT_EQ((std::vector<int>{1, 1, 1}), counted());
    EXPECT_EQ(20, u(1).score[0]);
    EXPECT_EQ(500, u(1).time[0]);
    EXPECT_EQ(1, u(1).last_submit[0]);
    EXPECT_EQ(pf_tried | pf_partial, u(1).pflags[0]);
    EXPECT_EQ(20, u(1).total_score);
    EXPECT_EQ(500, u(1).penalty);
}

TEST_F(StandingsPass, AcceptedClearsPartial)
{
    acm_scores();
    add_problem(10, "A");
    add_users({1});
    submit_run(1, 10, ST_PT, 300, 40);
    submit_run(1, 10, ST_OK, 500, 100);
    compute();
    // The partial run alone would leave pf_partial on the cell; the accepted one replaces that
    // mark with solved and first.
    EXPECT_EQ(pf_tried | pf_solved | pf_first, u(1).pflags[0]);
    EXPECT_EQ(100, u(1).score[0]);
}

// The opposite of keeping the last scoring: 40 at 300 survives the lower 20 and also the equal 40
// at 700. Only a strictly higher score moves the time, so a repeated result costs no penalty.
TEST_F(StandingsPass, KeepBestTakesTheHighestScore)
{
    acm_scores();
    c->flags |= flag_keep_best;
    add_problem(10, "A");
    add_users({1});
    submit_run(1, 10, ST_PT, 300, 40);
    submit_run(1, 10, ST_PT, 500, 20);
    submit_run(1, 10, ST_PT, 700, 40); // an equal score later keeps the earlier time
    compute();
    EXPECT_EQ(40, u(1).score[0]);
    EXPECT_EQ(300, u(1).time[0]);
    EXPECT_EQ(0, u(1).last_submit[0]);
    EXPECT_EQ(300, u(1).penalty);
}

TEST_F(StandingsPass, TinyRealScoresStayOutOfTheTotals)
{
    c->flags = flag_real_scores | flag_penalty;
    c->cmp_users = cmp_users_dscore;
    struct real_case {
        double dscore;
        bool counts;
    };
    // With the tolerance of 0.001, both values of size 0.0005 are treated as zero and both of size
    // 0.002 count, whatever their sign. The two that count cancel out in the total, so it is the
    // penalty, 300 + 400 = 700, that proves they were taken.
    const real_case cases[] = {{0.0005, false}, {-0.0005, false}, {0.002, true}, {-0.002, true}};
    add_users({1});
    int time = 100;
    for (const auto &e : cases) {
        // The count grows with each problem added, which gives the ids 20 to 23.
        const int id = 20 + c->problem_count;
        add_problem(id, "P");
        const int k = submit_run(1, id, ST_OK, time);
        c->submit_table[k].dscore = e.dscore; // the set_score slot does nothing here
        time += 100;
    }
    compute();
    // Only the last two problems (times 300 and 400) count.
    EXPECT_NEAR(0.0, u(1).total_dscore, 1e-12);
    EXPECT_EQ(700, u(1).penalty);
    // Only the totals leave a tiny score out; the cell still shows it.
    EXPECT_EQ(0.0005, u(1).dscore[0]);
}

TEST_F(StandingsPass, SubmissionsOutsideTheContestAreSkipped)
{
    acm();
    add_problem(10, "A");
    add_users({1});
    struct bad_case {
        const char *what;
        int user_id;
        int prob_id;
        int lang_id;
        int status;
    };
    // Each row spoils one field and keeps the others valid, so a row that gets counted points to
    // the one check that let it through. The extreme ids would also reach far outside a table if
    // used as an index.
    const bad_case cases[] = {
        {"unknown user", 2, 10, lang, ST_OK},
        {"negative user id", -1, 10, lang, ST_OK},
        {"large unknown user id", 1000000, 10, lang, ST_OK},
        {"unknown problem", 1, 11, lang, ST_OK},
        {"large unknown problem id", 1, INT_MAX, lang, ST_OK},
        {"negative problem id", 1, INT_MIN, lang, ST_OK},
        {"unknown language", 1, 10, 2, ST_OK},
        {"large unknown language id", 1, 10, 1000000, ST_OK},
        {"status past the counters", 1, 10, lang, MAX_STATUS},
        {"negative status", 1, 10, lang, -1},
    };
    for (const auto &e : cases)
        add_submit_body(c, e.user_id, e.prob_id, e.lang_id, e.status, 1, 100, 0, "");
    // A problem entry beyond problem_count must not be reached through its id either.
    c->problem_by_id[12] = 5;
    // The id now resolves to position 5 while the contest has a single problem, so having an
    // answer from the id table is not enough: the position must be below problem_count too.
    add_submit_body(c, 1, 12, lang, ST_OK, 1, 100, 0, "");
    compute();
    for (int k = 0; k < c->submit_count; k++)
        EXPECT_EQ(0, c->submit_table[k].counted) << k;
    EXPECT_EQ(0, u(1).n_counted);
    EXPECT_EQ(0, u(1).pflags[0]);
    EXPECT_EQ(0, prob(0).n_counted);
    EXPECT_EQ(0, c->language_table[0].n_counted);
    EXPECT_EQ(-1, c->last_counted);
    EXPECT_EQ(0, u(1).total_score);
}

TEST_F(StandingsPass, SubmissionsTieAsTheIdTablesAnswer)
{
    // Bindings the entries do not account for (an id between two users' ids stored
    // for the first one's entry, a second id of a problem) and language ids too far
    // apart to keep in a range: each submission goes where the id tables send it.
    acm();
    add_problem(10, "A");
    add_problem(12, "B");
    add_users({1, 3});
    ASSERT_EQ(0, contest_add_language(c, 1000000, "Far", "far", "", ""));
    // Id 2 now leads to position 0, the entry of user 1, and the line below sends problem id 11 to
    // position 0 as well, the entry of problem 10.
    c->user_by_id.ids.store(2, 0);
    c->problem_by_id[11] = 0;
    add_submit_body(c, 2, 10, lang, ST_WA, 1, 10, 0, "");
    add_submit_body(c, 1, 11, 1000000, ST_OK, 1, 20, 0, "");
    add_submit_body(c, 3, 11, lang, ST_WA, 1, 30, 0, "");
    add_submit_body(c, 3, 12, 1000000, ST_OK, 1, 40, 0, "");
    compute();
    // Followed through the id tables, the first two runs both land on user 1 and problem A, a
    // wrong and an accepted one. The third is user 3 on A and the fourth user 3 on B. That makes 3
    // counted runs on A and 2 in the second language.
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1}), counted());
    EXPECT_EQ(2, u(1).attempts[0]);
    EXPECT_EQ(1, u(1).total_score);
    EXPECT_EQ(1, u(3).attempts[0]);
    EXPECT_EQ(1, u(3).score[1]);
    EXPECT_EQ(3, prob(0).n_counted);
    EXPECT_EQ(2, c->language_table[1].n_counted);
}

// ICPC ranks by solved problems, then penalty, then the minute of the last solve;
// teams equal on all three share a rank and are listed by their decoded names.
TEST_F(StandingsPass, IcpcTiesBrokenByTheLastSolveThenListedByName)
{
    struct team {
        const char *name; // as the runlog stores it
        int solved, penalty_minutes, last_solved;
    };
    const team teams[] = {
        {"Late", 5, 612, 290},   {"Early", 5, 612, 281},       {"zeta", 4, 500, 200},
        {"&lt;lt", 4, 500, 200}, {"&quot;quote", 4, 500, 200}, {"Fewer penalty", 4, 499, 250},
        {"None", 0, 0, -1},      {"Also none", 0, 0, -1},
    };
    // '"' sorts before '<', which sorts before 'z', once the names are decoded (as
    // stored, "&lt;" would come before "&quot;")
    const char *const expected[] = {"Early",  "Late", "Fewer penalty", "&quot;quote",
                                    "&lt;lt", "zeta", "Also none",     "None"};
    // The name orders the list but does not split a rank: the three teams with 4 solved, 500
    // minutes and last solve 200 all get 4 to 6. Late and Early differ in the last solve alone,
    // 290 against 281, and that does split them.
    const int places[][2] = {{1, 1}, {2, 2}, {3, 3}, {4, 6}, {4, 6}, {4, 6}, {7, 8}, {7, 8}};
    // No runs and no compute() here: totals, penalties and last solves are written into the users
    // directly, so only the comparator, the sort and the places are under test.
    c->contest_type = CONTEST_ICPC;
    c->cmp_users = cmp_users_icpc;
    for (const team &t : teams) {
        ASSERT_EQ(0, contest_add_user(c, c->user_count + 1, t.name));
        user &u = c->user_table[c->user_count - 1];
        u.total_score = t.solved;
        u.penalty = t.penalty_minutes * 60;
        u.last_solved = t.last_solved;
    }
    ASSERT_EQ(0, sort_users(c));
    set_places(c);
    for (int i = 0; i < c->user_count; i++) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(expected[i], c->user_table[i].name);
        EXPECT_EQ(places[i][0], c->user_table[i].place_from);
        EXPECT_EQ(places[i][1], c->user_table[i].place_to);
    }
}

TEST_F(StandingsPass, SortAndPlacesFollowEveryComparator)
{
    // Totals at the ends of their ranges, ties in one key and not the other, reals
    // within the tolerance of each other: the sort keeps equal users in table order
    // and places count the users ranked before, whichever comparator is installed.
    struct entry {
        int score;
        int penalty;
        double dscore;
    };
    // INT_MIN and INT_MAX would overflow a comparator that subtracts. 5.0 and 5.0005 are equal
    // within the tolerance of 0.001, as are 0.0 and -0.0, and the repeated rows with 3, 7 and 2.0
    // are ties under the comparators that look at these totals.
    const entry entries[] = {
        {INT_MIN, INT_MAX, -1e300},
        {3, 7, 5.0},
        {INT_MAX, INT_MIN, 5.0005},
        {3, 7, 2.0},
        {-1, 0, 5.0},
        {3, -7, 1e300},
        {INT_MAX, INT_MAX, -1e300},
        {0, 0, 0.0},
        {3, 7, 2.0},
        {INT_MIN, 0, 7},
        {-1, INT_MIN, -0.0},
        {0, 1, 0.0},
    };
    const int n = sizeof entries / sizeof entries[0];
    // A comparator that belongs to no scoring system. The ids run from 100 to 111, so the
    // subtraction cannot overflow. Paired with CONTEST_ACM below, it checks that the installed
    // comparator decides the order and not the contest type.
    const auto by_id_descending = [](const void *a, const void *b) {
        return static_cast<const user *>(b)->id - static_cast<const user *>(a)->id;
    };
    // each comparator under no scoring system (called) and, for the systems' own,
    // under its system (ranked from keys)
    struct ranked {
        int type;
        int (*cmp)(const void *, const void *);
    };
    std::vector<ranked> rankings = {{-1, cmp_users_acm},    {-1, cmp_users_score},
                                    {-1, cmp_users_dscore}, {-1, cmp_users_dacm},
                                    {-1, by_id_descending}, {CONTEST_ACM, by_id_descending}};
    // The type -1 above belongs to no scoring system; the rows added here pair each system with
    // its own comparator, so both ways of ranking go through the same checks.
    for (int k = 0; k < n_scoring_systems; k++)
        rankings.push_back({scoring_systems[k].type, scoring_systems[k].cmp_users});
    for (const ranked &r : rankings) {
        const auto cmp = r.cmp;
        // Starts from a new contest for each comparator, since the last round left the users
        // reordered.
        TearDown();
        SetUp();
        c->contest_type = r.type;
        c->cmp_users = cmp;
        for (int i = 0; i < n; i++) {
            ASSERT_EQ(0, contest_add_user(c, 100 + i, "team"));
            c->user_table[i].total_score = entries[i].score;
            c->user_table[i].penalty = entries[i].penalty;
            c->user_table[i].total_dscore = entries[i].dscore;
        }
        // A copy taken before sort_users reorders the table. A stable sort with the same
        // comparator gives the reference, ties in table order included. No three totals form a
        // chain of near-equal values, so the comparator is consistent here and std::stable_sort
        // may be used with it.
        std::vector<user> expected(c->user_table, c->user_table + n);
        std::stable_sort(expected.begin(), expected.end(),
                         [cmp](const user &a, const user &b) { return cmp(&a, &b) < 0; });
        ASSERT_EQ(0, sort_users(c));
        set_places(c);
        for (int i = 0; i < n; i++) {
            SCOPED_TRACE(i);
            const user &t = c->user_table[i];
            EXPECT_EQ(expected[i].id, t.id);
            // Sorting moves the users within the table, so the id lookup has to be brought up to
            // date with the new positions.
            EXPECT_EQ(&t, c->user_by_id[t.id]);
            int before = 0;
            int not_after = 0;
            // Places counted the slow way, over all pairs. The first is one more than the users
            // strictly ahead, the last is the number not behind, the user included: two equal
            // users after one leader have 1 ahead and 3 not behind, so 2 to 3.
            for (int j = 0; j < n; j++) {
                before += cmp(&c->user_table[j], &t) < 0;
                not_after += cmp(&c->user_table[j], &t) <= 0;
            }
            EXPECT_EQ(before + 1, t.place_from);
            EXPECT_EQ(not_after, t.place_to);
        }
    }
}

TEST_F(StandingsPass, PenaltySaturates)
{
    acm();
    add_problem(10, "A");
    add_problem(11, "B");
    add_users({1});
    // Raised so that runs this late still count. Their times add up to more than an int can hold,
    // and the penalty has to stop at INT_MAX and not wrap to a negative number that would rank
    // first.
    c->elapsed = INT_MAX;
    submit_run(1, 10, ST_OK, INT_MAX - 5);
    submit_run(1, 11, ST_OK, INT_MAX - 5);
    compute();
    EXPECT_EQ(2, u(1).total_score);
    EXPECT_EQ(INT_MAX, u(1).penalty);
}

TEST_F(StandingsPass, CprSharesProblemValue)
{
    cpr();
    add_problem(10, "A");
    add_users({1, 2});
    submit_run(2, 10, ST_WA, 0);
    submit_run(1, 10, ST_OK, 0);
    submit_run(2, 10, ST_OK, 9000);
    compute();
    // User 1, solving at second 0, gets 1.2 times this value, about 1132.37. User 2, with one
    // wrong run before and at half the duration, gets 1.1 * 0.875 = 0.9625 times it, about 908.25.
    // The wrong run itself is worth 0.
    const double value = 943.64;
    EXPECT_NEAR(value, prob(0).cpr_score, 0.005);
    EXPECT_EQ(0.0, c->submit_table[0].dscore);
    EXPECT_NEAR(1.2 * value, u(1).dscore[0], 0.01);
    EXPECT_NEAR(1.1 * 0.875 * value, u(2).dscore[0], 0.01);
    EXPECT_NEAR(1.2 * value, u(1).total_dscore, 0.01);
    EXPECT_NEAR(1.1 * 0.875 * value, u(2).total_dscore, 0.01);
    EXPECT_EQ(0, u(1).penalty);

    ASSERT_EQ(0, sort_users(c));
    set_places(c);
    EXPECT_EQ(1, c->user_table[0].id);
    EXPECT_EQ(1, c->user_table[0].place_from);
    EXPECT_EQ(2, c->user_table[1].place_to);
}

TEST_F(StandingsPass, CprScoresAreTheSettersOwn)
{
    // The scoring pass sets the CPR scores itself; they must be exactly those
    // set_score_cpr gives, with and without a duration.
    for (const int duration : {18000, 0}) {
        TearDown();
        SetUp();
        cpr();
        c->duration = duration;
        add_problem(10, "A");
        add_problem(11, "B");
        add_users({1, 2, 3});
        // Columns are user, problem, status and time. The mix has rejected runs before an accepted
        // one, an ST_AC, which must score 0 here, and a run one second before the full duration.
        const int runs[][4] = {{1, 10, ST_WA, 100},  {1, 10, ST_OK, 700},  {2, 10, ST_OK, 1300},
                               {3, 11, ST_PE, 1900}, {3, 11, ST_RT, 2500}, {3, 11, ST_WA, 3100},
                               {3, 11, ST_OK, 3700}, {2, 11, ST_AC, 4300}, {1, 11, ST_OK, 17999}};
        for (const auto &r : runs)
            submit_run(r[0], r[1], r[2], r[3]);
        compute();
        for (int k = 0; k < c->submit_count; k++) {
            SCOPED_TRACE(k);
            // Saved first because set_score_cpr writes to the same field. It runs after compute(),
            // on the same problem values, and the comparison is exact: a different order of the
            // floating-point operations could already break it.
            const double by_pass = c->submit_table[k].dscore;
            set_score_cpr(c, k);
            EXPECT_EQ(by_pass, c->submit_table[k].dscore);
            EXPECT_EQ(c->submit_table[k].status == ST_OK, by_pass > 0.0);
        }
    }
}

TEST_F(StandingsPass, EqualUsersShareARangeOfPlaces)
{
    acm();
    add_users({40, 41, 42, 43, 44});
    const int totals[] = {3, 1, 5, 3, 3};
    for (int i = 0; i < 5; i++)
        c->user_table[i].total_score = totals[i];
    // Users 40, 43 and 44 all have 3 points. The penalty puts 44 behind the other two, which stay
    // equal and in table order, so they share 2 to 3 and 44 gets 4 alone.
    c->user_table[4].penalty = 10; // behind the other users with 3

    ASSERT_EQ(0, sort_users(c));
    struct place_case {
        int id;
        int from;
        int to;
    };
    const place_case expected[] = {{42, 1, 1}, {40, 2, 3}, {43, 2, 3}, {44, 4, 4}, {41, 5, 5}};
    set_places(c);
    for (int i = 0; i < 5; i++) {
        SCOPED_TRACE(i);
        const user &t = c->user_table[i];
        EXPECT_EQ(expected[i].id, t.id);
        EXPECT_EQ(expected[i].from, t.place_from);
        EXPECT_EQ(expected[i].to, t.place_to);
        EXPECT_EQ(&t, c->user_by_id[t.id]);
    }
}

TEST_F(StandingsPass, SortedUsersKeepTheirProblemSlots)
{
    acm();
    add_users({40, 41, 42});
    const int totals[] = {1, 3, 2};
    for (int i = 0; i < 3; i++) {
        user &t = c->user_table[i];
        t.total_score = totals[i];
        // No problem was added, so slot 7 and the last slot lie beyond the problems in use. They
        // are marked with the user's own id to show that a sort carries a user's whole row along
        // and not just the used part.
        t.score[7] = t.id;
        t.dscore[MAX_PROBLEMS - 1] = t.id + 0.5;
    }
    ASSERT_EQ(0, sort_users(c));
    // The new user takes the next table entry and has to start with zeros, not with slots left
    // over from, or shared with, a user that was moved.
    ASSERT_EQ(0, contest_add_user(c, 43, "after the sort"));
    const int order[] = {41, 42, 40, 43};
    for (int i = 0; i < 4; i++) {
        SCOPED_TRACE(i);
        const user &t = c->user_table[i];
        EXPECT_EQ(order[i], t.id);
        EXPECT_EQ(t.id == 43 ? 0 : t.id, t.score[7]);
        EXPECT_EQ(t.id == 43 ? 0.0 : t.id + 0.5, t.dscore[MAX_PROBLEMS - 1]);
    }
}

TEST_F(StandingsPass, PlacesOfFourUsers)
{
    acm();
    add_users({1, 2, 3, 4});
    const int totals[] = {5, 3, 3, 1};
    for (int i = 0; i < 4; i++)
        c->user_table[i].total_score = totals[i];
    // Called without sort_users, as the totals already stand in descending order; set_places only
    // compares users in the order it finds them.
    set_places(c);
    const int from[] = {1, 2, 2, 4};
    const int to[] = {1, 3, 3, 4};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(from[i], c->user_table[i].place_from) << i;
        EXPECT_EQ(to[i], c->user_table[i].place_to) << i;
    }
}

TEST_F(StandingsPass, NoPlacesWithoutUsersOrComparator)
{
    acm();
    // A marker in an entry that no user occupies: with no users, set_places must not write to it.
    c->user_table[0].place_from = 9;
    set_places(c);
    EXPECT_EQ(9, c->user_table[0].place_from);

    add_users({1, 2});
    c->cmp_users = nullptr;
    c->user_table[0].place_from = 7;
    c->user_table[1].total_score = 4;
    // Without a comparator the sort reports failure and set_places returns 0, and both leave the
    // table alone: the marker 7 stays, and user 1 remains first although user 2 has the higher
    // total.
    EXPECT_EQ(-1, sort_users(c));
    EXPECT_EQ(0, set_places(c));
    EXPECT_EQ(7, c->user_table[0].place_from);
    EXPECT_EQ(0, c->user_table[1].place_to);
    EXPECT_EQ(1, c->user_table[0].id);
}

TEST_F(StandingsPass, SortSurvivesToleranceChains)
{
    // Neighbours within the tolerance compare equal, distant ones do not: the
    // comparator is not transitive, and the sort must still finish in bounds.
    cpr();
    std::vector<int> ids;
    for (int i = 0; i < 300; i++) {
        ASSERT_EQ(0, contest_add_user(c, 1000 + i, "u"));
        // 37 and 300 have no common factor, so i * 37 % 300 takes each value from 0 to 299 once,
        // in scrambled order. Neighbouring totals are 0.0006 apart and compare equal, while two
        // steps make 0.0012, which is past the tolerance.
        c->user_table[i].total_dscore = ((i * 37) % 300) * 0.0006;
    }
    ASSERT_EQ(0, sort_users(c));
    set_places(c);
    for (int i = 0; i < 300; i++) {
        // No particular order is asserted, since a comparator like this defines none. What must
        // hold is that the lookup by id matches the table and that no range of places is reversed.
        const user &t = c->user_table[i];
        ASSERT_EQ(&t, c->user_by_id[t.id]);
        ASSERT_LE(t.place_from, t.place_to);
    }
}

// Plays a whole TSC contest; the numbers beside the runs are table positions. Each elimination
// removes the user with the lowest total at that moment, and runs sent afterwards by that user no
// longer count. The totals at the events are 80, 80, 30 and 0, then 80, 80 and 60, then 105
// against 80.
TEST_F(StandingsPass, TscEliminationsUntilTheWinner)
{
    add_problem(1, "A.100");
    add_problem(2, "B.50");
    add_users({1, 2, 3, 4});
    tsc();
    submit_run(1, 1, ST_PT, 100, 80);              // 0
    submit_run(2, 1, ST_PT, 200, 30);              // 1
    submit_run(3, 1, ST_PT, 300, 30);              // 2
    submit_run(4, 1, ST_PT, 350, 20);              // 3: below 25, counted with 0
    submit_run(4, 1, ST_PT, 400, 20);              // 4
    submit_run(4, 1, ST_PT, 450, 10);              // 5: the third counted one
    submit_run(4, 1, ST_PT, 460, 90);              // 6: over the limit
    submit_run(2, 2, ST_OK, 500, 50);              // 7: solved
    submit_run(2, 2, ST_PT, 550, 60);              // 8: after solved
    add_system_event(c, ST_TSC_ELIMINATION, 1000); // 9: user 4 (total 0) leaves
    submit_run(3, 2, ST_PT, 1500, 30);             // 10
    add_system_event(c, ST_TSC_ELIMINATION, 2000); // 11: user 3 (total 60) leaves
    submit_run(3, 1, ST_PT, 2100, 100);            // 12: eliminated
    submit_run(1, 2, ST_PT, 2500, 25);             // 13
    add_system_event(c, ST_TSC_ELIMINATION, 3000); // 14: user 2 (80 against 105)
    compute();

    // The zeros are entry 6 over the limit of three, entry 8 after the problem was solved, entry
    // 12 from an eliminated user, and the events at 9, 11 and 14. Entry 3 counts and uses up one
    // of the three submissions, though its score is cut to 0.
    EXPECT_EQ((std::vector<int>{1, 1, 1, 1, 1, 1, 0, 1, 0, 0, 1, 0, 0, 1, 0}), counted());
    EXPECT_EQ(0, c->submit_table[3].score);
    EXPECT_EQ(3, u(4).attempts[0]);
    EXPECT_EQ(0, u(4).score[0]);
    EXPECT_EQ(80, u(1).score[0]);
    EXPECT_EQ(100, u(1).best_time[0]);
    EXPECT_EQ(25, u(1).score[1]);
    EXPECT_EQ(105, u(1).total_score);
    // The times of the scoring runs added up: 100 on A and 2500 on B. For user 2 they are 200 and
    // 500.
    EXPECT_EQ(2600, u(1).penalty);
    EXPECT_EQ(80, u(2).total_score);
    EXPECT_EQ(700, u(2).penalty);
    EXPECT_EQ(30, u(3).score[0]);
    EXPECT_EQ(60, u(3).total_score);

    EXPECT_EQ(1 | uf_danger, u(1).flags);
    EXPECT_EQ(1 | uf_eliminated, u(2).flags);
    EXPECT_EQ(1 | uf_eliminated, u(3).flags);
    EXPECT_EQ(1 | uf_eliminated, u(4).flags);
    EXPECT_EQ(1, tsc_is_winner);
    EXPECT_EQ(0, c->tsc_skip);

    ASSERT_EQ(0, sort_users(c));
    set_places(c);
    const int order[] = {1, 2, 3, 4};
    for (int i = 0; i < 4; i++) {
        EXPECT_EQ(order[i], c->user_table[i].id);
        EXPECT_EQ(i + 1, c->user_table[i].place_from);
    }
}

// One event removes both users tied at 30, which is one more than it stands for, so the next event
// removes nobody. If it were not absorbed, user 1 would be eliminated too and no winner would be
// left. Both counters have to be back at 0 at the end.
TEST_F(StandingsPass, TscTieAbsorbsTheNextElimination)
{
    add_problem(1, "A.100");
    add_users({1, 2, 3});
    tsc();
    submit_run(1, 1, ST_PT, 100, 80);
    submit_run(2, 1, ST_PT, 200, 30);
    submit_run(3, 1, ST_PT, 200, 30);
    add_system_event(c, ST_TSC_ELIMINATION, 1000); // users 2 and 3 leave together
    add_system_event(c, ST_TSC_ELIMINATION, 2000); // absorbed
    compute();
    EXPECT_EQ(1 | uf_danger, u(1).flags);
    EXPECT_EQ(1 | uf_eliminated, u(2).flags);
    EXPECT_EQ(1 | uf_eliminated, u(3).flags);
    EXPECT_EQ(0, c->tsc_pending);
    EXPECT_EQ(0, c->tsc_skip);
    EXPECT_EQ(1, tsc_is_winner);
}

// The later, lower score replaces neither the 40 points nor their time, though both runs lie above
// the 25 percent limit.
TEST_F(StandingsPass, TscKeepsBestScore)
{
    add_problem(1, "A.100");
    add_users({1});
    tsc();
    submit_run(1, 1, ST_PT, 300, 40);
    submit_run(1, 1, ST_PT, 500, 30);
    compute();
    EXPECT_EQ(40, u(1).score[0]);
    EXPECT_EQ(300, u(1).best_time[0]);
    EXPECT_EQ(40, u(1).total_score);
}

} // namespace
