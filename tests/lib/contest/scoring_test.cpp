/*
 * Checks the score setters and the user comparators one call at a time, apart from any pass over a
 * whole contest. The setter tests append submissions by hand to a fresh contest with one user and
 * one problem, call a setter with a submission index and read the score back from the submission
 * table. The comparators need no contest data: they are given bare users that hold just their
 * totals. The tolerance for real scores is global state, so the fixture puts it back before every
 * test.
 */
#include "contest/scoring.h"

#include "contest/contest_merge.h"
#include "core/tracked_mem.h"

#include <gtest/gtest.h>

#include <climits>

namespace
{

class Scoring : public testing::Test
{
  protected:
    void SetUp() override
    {
        // The tolerance lives outside the contest, so a value left by
        // RealComparatorsShareWithinTolerance would otherwise carry over into the next test of the
        // same process.
        set_score_eps(0.001);
        c = new_contest();
        ASSERT_NE(nullptr, c);
        c->duration = 18000;
        problem &p = c->problem_table[0];
        init_problem(&p);
        p.id = 4;
        // Binds id 4 to table index 0. Without the entry problem 4 would be unknown and
        // set_score_cpr would give its submissions 0.
        c->problem_by_id[4] = 0;
        c->problem_count = 1;
        ASSERT_EQ(0, contest_add_user(c, 9, "Solver"));
    }
    void TearDown() override
    {
        qor_free(c);
    }

    // Submission of user 9 on problem 4 with its user having `attempts` counted
    // submissions on the problem; returns its index.
    int accepted_at(int time, int attempts, int status = ST_OK)
    {
        // The CPR setter takes the attempt count from the user, not from the submission, so it has
        // to be in place before the setter runs. Slot 0 belongs to problem 4.
        c->user_by_id[9]->attempts[0] = attempts;
        add_submit_body(c, 9, 4, 1, status, 1, time, 0, "");
        return c->submit_count - 1;
    }
    contest *c = nullptr;
};

user with_totals(int total_score, int penalty, double total_dscore = 0.0)
{
    // Value-initialised, so everything but the three totals is equal on both sides of a
    // comparison.
    user u{};
    u.total_score = total_score;
    u.penalty = penalty;
    u.total_dscore = total_dscore;
    return u;
}

TEST_F(Scoring, AcmScoresOnlyStatusZero)
{
    struct acm_case {
        int status;
        int score;
    };
    const acm_case cases[] = {{ST_OK, 1}, {ST_AC, 0}, {ST_WA, 0}, {ST_PT, 0}, {ST_CE, 0}};
    for (const auto &e : cases) {
        SCOPED_TRACE(e.status);
        // The submission arrives with score 7, so an expected 1 or 0 shows that the setter wrote
        // the field.
        add_submit_body(c, 9, 4, 1, e.status, 1, 10, 7, "");
        EXPECT_EQ(0, set_score_acm(c, c->submit_count - 1));
        EXPECT_EQ(e.score, c->submit_table[c->submit_count - 1].score);
    }
}

TEST_F(Scoring, CprProblemValueFallsWithSolvers)
{
    struct value_case {
        int n_solved;
        double value;
    };
    const value_case cases[] = {{0, 1065.60}, {1, 1000.0}, {2, 943.64}, {3, 894.61}};
    for (const auto &e : cases) {
        SCOPED_TRACE(e.n_solved);
        problem p{};
        p.n_solved = e.n_solved;
        EXPECT_EQ(0, cpr_problem_score(&p));
        EXPECT_NEAR(e.value, p.cpr_score, 0.005);
    }
    EXPECT_EQ(0, cpr_problem_score(nullptr));
}

TEST_F(Scoring, CprScoreUsesAttemptsTimeAndValue)
{
    struct cpr_case {
        int attempts;
        int time;
        int duration;
        double dscore;
    };
    // The expected score is the problem value 1000 times an attempt factor (1.2, 1.1 and 1.05 for
    // one to three attempts, 1.0 in the other cases) times 1 - time / (4 * duration). One attempt
    // at 9000 of 18000 gives 1000 * 1.2 * 0.875 = 1050; at 72000 the time factor has fallen to 0.
    const cpr_case cases[] = {
        {1, 0, 18000, 1200.0},
        {1, 9000, 18000, 1050.0},
        {5, 9000, 18000, 875.0},
        {2, 0, 18000, 1100.0},
        {3, 0, 18000, 1050.0},
        {4, 0, 18000, 1000.0},
        {0, 0, 18000, 1000.0},
        {1, 72000, 18000, 0.0},
        // Without a duration there is no time decay.
        {1, 9000, 0, 1200.0},
        {1, 9000, -5, 1200.0},
    };
    // One solver makes the problem worth 1000, which keeps the expected scores easy to read as
    // factors.
    c->problem_table[0].n_solved = 1;
    cpr_problem_score(&c->problem_table[0]);
    for (const auto &e : cases) {
        SCOPED_TRACE(testing::Message() << e.attempts << " attempts at " << e.time);
        c->duration = e.duration;
        const int k = accepted_at(e.time, e.attempts);
        EXPECT_EQ(0, set_score_cpr(c, k));
        EXPECT_NEAR(e.dscore, c->submit_table[k].dscore, 1e-6);
    }
}

TEST_F(Scoring, CprScoreIsZeroForOtherStatusesAndUnknownEntries)
{
    // A nonzero problem value, so that a score of 0 cannot come from a worthless problem.
    c->problem_table[0].cpr_score = 1000.0;
    const int ac = accepted_at(0, 1, ST_AC);
    c->submit_table[ac].dscore = 5.0;
    set_score_cpr(c, ac);
    EXPECT_EQ(0.0, c->submit_table[ac].dscore);

    add_submit_body(c, 10, 4, 1, ST_OK, 1, 0, 0, ""); // no such user
    add_submit_body(c, 9, 5, 1, ST_OK, 1, 0, 0, "");  // no such problem
    add_submit_body(c, 30000, 4, 1, ST_OK, 1, 0, 0, "");
    add_submit_body(c, 9, -3, 1, ST_OK, 1, 0, 0, "");
    for (int k = ac + 1; k < c->submit_count; k++) {
        SCOPED_TRACE(k);
        // Preset to a nonzero value, so that 0 can only be the setter's own write.
        c->submit_table[k].dscore = 5.0;
        set_score_cpr(c, k);
        EXPECT_EQ(0.0, c->submit_table[k].dscore);
    }
}

TEST_F(Scoring, SettersIgnoreIndexesOutsideTheTable)
{
    add_submit_body(c, 9, 4, 1, ST_OK, 1, 0, 7, "");
    // Index 0 is the only one in use: 1 is the first free slot and MAX_SUBMITS the first index
    // past the table.
    for (const int k : {-1, 1, int{MAX_SUBMITS}, INT_MAX}) {
        EXPECT_EQ(0, set_score_acm(c, k));
        EXPECT_EQ(0, set_score_cpr(c, k));
        EXPECT_EQ(0, set_score_tsc(c, k));
    }
    EXPECT_EQ(7, c->submit_table[0].score);
}

TEST_F(Scoring, AcmComparatorRanksScoreThenPenalty)
{
    struct cmp_case {
        user a;
        user b;
        int result;
    };
    // The result is b's score minus a's, so more points rank first; on equal scores it is a's
    // penalty minus b's, as in 500 - 400 = 100.
    const cmp_case cases[] = {
        {with_totals(3, 500), with_totals(3, 400), 100},
        {with_totals(3, 400), with_totals(3, 500), -100},
        {with_totals(4, 9000), with_totals(3, 10), -1},
        {with_totals(2, 10), with_totals(5, 9000), 3},
        {with_totals(3, 400), with_totals(3, 400), 0},
        // Differences beyond the int range keep their sign.
        {with_totals(INT_MIN, 0), with_totals(INT_MAX, 0), INT_MAX},
        {with_totals(INT_MAX, 0), with_totals(INT_MIN, 0), INT_MIN},
        {with_totals(1, INT_MAX), with_totals(1, INT_MIN), INT_MAX},
        {with_totals(1, INT_MIN), with_totals(1, INT_MAX), INT_MIN},
    };
    for (const auto &e : cases) {
        SCOPED_TRACE(testing::Message() << e.a.total_score << "/" << e.a.penalty << " vs "
                                        << e.b.total_score << "/" << e.b.penalty);
        EXPECT_EQ(e.result, cmp_users_acm(&e.a, &e.b));
    }
}

TEST_F(Scoring, ScoreComparatorIgnoresPenalty)
{
    const user a = with_totals(3, 100);
    const user b = with_totals(3, 900);
    const user d = with_totals(7, 900);
    EXPECT_EQ(0, cmp_users_score(&a, &b));
    EXPECT_EQ(4, cmp_users_score(&a, &d));
    const user low = with_totals(INT_MIN, 0);
    const user high = with_totals(INT_MAX, 0);
    EXPECT_EQ(INT_MAX, cmp_users_score(&low, &high));
}

TEST_F(Scoring, RealComparatorsShareWithinTolerance)
{
    struct dscore_case {
        double eps;
        double a;
        double b;
        int dscore;
        int dacm; // a has penalty 300, b 100
    };
    // A gap of 0.0005 is a tie under tolerance 0.001, so cmp_users_dacm falls back to the
    // penalties, 300 - 100 = 200. Under 0.0001 it is a real difference and both comparators return
    // just its sign.
    const dscore_case cases[] = {
        {0.001, 10.0, 10.0005, 0, 200},  {0.0001, 10.0, 10.0005, 1, 1},
        {0.001, 10.0005, 10.0, 0, 200},  {0.0001, 10.0005, 10.0, -1, -1},
        {0.001, 1200.0, 1050.0, -1, -1}, {0.001, 0.0, 0.0, 0, 200},
    };
    for (const auto &e : cases) {
        SCOPED_TRACE(testing::Message() << e.a << " vs " << e.b << " eps " << e.eps);
        EXPECT_EQ(0, set_score_eps(e.eps));
        EXPECT_EQ(e.eps, Score_EPS);
        const user a = with_totals(0, 300, e.a);
        const user b = with_totals(0, 100, e.b);
        EXPECT_EQ(e.dscore, cmp_users_dscore(&a, &b));
        EXPECT_EQ(e.dacm, cmp_users_dacm(&a, &b));
    }
}

TEST_F(Scoring, SetSolverMarksTheUser)
{
    EXPECT_EQ(0, set_solver(c, 9));
    EXPECT_EQ(9, c->solver);
    EXPECT_EQ(1 | uf_solver, c->user_by_id[9]->flags);
}

TEST_F(Scoring, SetSolverRefusals)
{
    struct solver_case {
        int id;
        int result;
    };
    // Id 0 succeeds and leaves no solver set. The other ids match no user and must change neither
    // the solver nor the flags of user 9.
    const solver_case cases[] = {{0, 0}, {8, -1}, {-1, -1}, {30000, -1}, {INT_MIN, -1}};
    for (const auto &e : cases) {
        SCOPED_TRACE(e.id);
        EXPECT_EQ(e.result, set_solver(c, e.id));
        EXPECT_EQ(0, c->solver);
        EXPECT_EQ(1, c->user_by_id[9]->flags);
    }
}

} // namespace
