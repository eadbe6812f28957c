/*
 * Checks the rules of a TSC contest: reading full scores from problem names, spacing the
 * elimination events, accepting or refusing submissions, and marking users as in danger or
 * eliminated. The fixture builds a fresh contest for each test, and its helpers write scores
 * straight into the tables, so ranking can be tested without validating submissions. Limits,
 * waiting time and the winner flag are globals, so they are reset before each test. The marking
 * tests depend on call order, because tsc_mark_users carries tsc_pending from one call to the
 * next.
 */
#include "contest/tsc_rules.h"

#include "contest/contest_merge.h"
#include "core/field_copy.h"
#include "core/tracked_mem.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

namespace
{

class TscRules : public testing::Test
{
  protected:
    void SetUp() override
    {
        // With these values a 100-point problem has a threshold of 25 points.
        tsc_max_submits = 3;
        tsc_percentage = 25;
        tsc_waiting_time = 1800;
        tsc_is_winner = 0;
        c = new_contest();
        ASSERT_NE(nullptr, c);
    }
    void TearDown() override
    {
        qor_free(c);
    }

    // A full_score of 0 means none is configured, which makes tsc_init read one from the short
    // name.
    void add_problem(int id, const char *short_name, int full_score = 0)
    {
        problem &p = c->problem_table[c->problem_count];
        init_problem(&p);
        p.id = id;
        copy_field(p.short_name, short_name);
        p.full_score = full_score;
        // The old count becomes the index, so the first problem is found in slot 0.
        c->problem_by_id[id] = c->problem_count++;
    }

    // Users 1, 2, ... with the given score and best time on one problem.
    void users_with(const std::vector<std::pair<int, int>> &score_and_time)
    {
        if (c->problem_count == 0)
            add_problem(1, "A.100");
        for (const auto &st : score_and_time) {
            const int id = c->user_count + 1;
            // A failure here leaves only this helper; the calling test carries on.
            ASSERT_EQ(0, contest_add_user(c, id, "u"));
            c->user_by_id[id]->score[0] = st.first;
            c->user_by_id[id]->best_time[0] = st.second;
        }
    }

    // Returns the whole flag word, so a comparison also catches unwanted bits. A newly added user
    // has the value 1.
    int flags_of(int id) const
    {
        return c->user_by_id[id]->flags;
    }

    contest *c = nullptr;
};

TEST_F(TscRules, InitReadsFullScoreFromShortName)
{
    struct name_case {
        const char *short_name;
        int result;
        int full_score;
    };
    // The number is read after the first dot, so "Long.Name.3" fails on "Name.3". A blank or plus
    // sign before the digits passes and trailing text is ignored, but zero, a negative number or
    // an empty part before the dot is refused.
    const name_case cases[] = {
        {"A.100", 0, 100}, {"B.200", 0, 200},      {"A.12abc", 0, 12}, {"A. 7", 0, 7},
        {"A.+5", 0, 5},    {"Long.Name.3", -1, 0}, {"A", -1, 0},       {"A.0", -1, 0},
        {"A.", -1, 0},     {".100", -1, 0},        {"A.-5", -1, 0},    {"A.x1", -1, 0},
        {"", -1, 0},
    };
    for (const auto &e : cases) {
        SCOPED_TRACE(e.short_name);
        // Empties the problem table, so each name lands in slot 0 again.
        init_contest(c);
        add_problem(1, e.short_name);
        EXPECT_EQ(e.result, tsc_init(c));
        EXPECT_EQ(e.full_score, c->problem_table[0].full_score);
    }
}

TEST_F(TscRules, InitRefusesNumbersBeyondIntInAFullField)
{
    add_problem(1, "");
    // All twelve bytes used, no terminator: ten digits that no int holds.
    std::memcpy(c->problem_table[0].short_name, "A.9999999999", 12);
    EXPECT_EQ(-1, tsc_init(c));
    EXPECT_EQ(0, c->problem_table[0].full_score);
    // Ten digits again, but the value is only 42: the size of the number decides, not its length.
    std::memcpy(c->problem_table[0].short_name, "A.0000000042", 12);
    EXPECT_EQ(0, tsc_init(c));
    EXPECT_EQ(42, c->problem_table[0].full_score);
}

TEST_F(TscRules, InitKeepsConfiguredScoresAndStopsAtFirstFailure)
{
    add_problem(1, "A.10");
    add_problem(2, "B", 50);
    add_problem(3, "C");
    add_problem(4, "D.40");
    // Problem 2 keeps its 50, so a name without a number does no harm. Problem 3 has neither and
    // ends the run: problem 1 keeps the 10 already read, while problem 4 stays at 0 although
    // "D.40" is readable.
    EXPECT_EQ(-1, tsc_init(c));
    EXPECT_EQ(10, c->problem_table[0].full_score);
    EXPECT_EQ(50, c->problem_table[1].full_score);
    EXPECT_EQ(0, c->problem_table[2].full_score);
    EXPECT_EQ(0, c->problem_table[3].full_score);
}

TEST_F(TscRules, EliminationPeriodLeavesOneWinnerAtTheEnd)
{
    struct period_case {
        int users;
        int duration;
        int waiting;
        long long period;
    };
    // The period is (duration - waiting) / (users - 1) + 1 in whole seconds: 3 users give 16200 /
    // 2 + 1 = 8101. Fewer than two users, or a result below 1, gives 0, meaning no eliminations.
    const period_case cases[] = {
        {0, 18000, 1800, 0},
        {1, 18000, 1800, 0},
        {2, 18000, 1800, 16201},
        {3, 18000, 1800, 8101},
        {10, 18000, 1800, 1801},
        {MAX_USERS, 18000, 0, 2},
        {2, 1800, 1800, 1},                // the one event comes at the end
        {3, 1799, 1800, 1},                // -1 / 2 truncates to 0: one second
        {2, 1799, 1800, 0},                // the first event would come after the end
        {2, 0, 1800, 0},                   // no duration
        {2, INT_MAX, INT_MIN, 4294967296}, // beyond the int range
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(testing::Message()
                     << t.users << " users, " << t.duration << " s, waiting " << t.waiting);
        c->user_count = t.users;
        c->duration = t.duration;
        tsc_waiting_time = t.waiting;
        EXPECT_EQ(t.period, tsc_elimination_period(c));
    }
}

TEST_F(TscRules, EliminationsArePlacedWithinTheContest)
{
    struct placing_case {
        int users;
        int duration;
        std::vector<int> moments;
    };
    // Events start at the waiting time and follow one period apart: 1803 / 3 + 1 = 602, hence
    // 1800, 2402 and 3004.
    const placing_case cases[] = {
        {4, 3603, {1800, 2402, 3004}}, // user_count - 1 events
        {2, 1800, {1800}},             // the one event comes at the end
        {1, 18000, {}},                // no eliminations without a second user
        {3, 1000, {}},                 // the first would come after the end
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(testing::Message() << t.users << " users, " << t.duration << " s");
        // Clears the events of the previous case, which would otherwise be collected again below.
        init_contest(c);
        c->user_count = t.users;
        c->duration = t.duration;
        tsc_waiting_time = 1800;
        ASSERT_EQ(0, tsc_place_eliminations(c));
        std::vector<int> moments;
        for (int k = 0; k < c->submit_count; k++) {
            EXPECT_EQ(ST_TSC_ELIMINATION, c->submit_table[k].status);
            moments.push_back(c->submit_table[k].time);
        }
        EXPECT_EQ(t.moments, moments);
    }
}

TEST_F(TscRules, ValidateAppliesThresholdAndKeepsBest)
{
    add_problem(1, "A.100", 100);
    ASSERT_EQ(0, contest_add_user(c, 5, "u"));
    user &u = *c->user_by_id[5];
    // The threshold is inclusive: 24 is stored as 0, 25 counts in full. Only a strictly higher
    // score replaces the best, so the second 80, at 500, leaves the best time at 300.
    struct submit_case {
        int score;
        int time;
        int stored_score; // the submission's score afterwards
        int best;
        int best_time;
    };
    // Each one is counted here; attempts are reset so the limit does not apply.
    const submit_case cases[] = {
        {24, 100, 0, 0, 0},     {25, 200, 25, 25, 200}, {80, 300, 80, 80, 300},
        {40, 400, 40, 80, 300}, {80, 500, 80, 80, 300}, {0, 600, 0, 80, 300},
    };
    for (const auto &e : cases) {
        SCOPED_TRACE(testing::Message() << e.score << " at " << e.time);
        add_submit_body(c, 5, 1, 1, ST_PT, 1, e.time, e.score, "");
        const int k = c->submit_count - 1;
        // A score under the threshold is still accepted; it just becomes 0.
        EXPECT_EQ(1, tsc_validate(c, k));
        EXPECT_EQ(e.stored_score, c->submit_table[k].score);
        EXPECT_EQ(e.best, u.score[0]);
        EXPECT_EQ(e.best_time, u.best_time[0]);
    }
}

TEST_F(TscRules, ValidateRefusesAfterLimitAndElimination)
{
    add_problem(1, "A.100", 100);
    ASSERT_EQ(0, contest_add_user(c, 5, "u"));
    user &u = *c->user_by_id[5];
    add_submit_body(c, 5, 1, 1, ST_PT, 1, 10, 90, "");

    // Attempts must be below the limit: 3 is refused when the limit is 3 and passes when it is 4.
    u.attempts[0] = 3;
    EXPECT_EQ(0, tsc_validate(c, 0));
    EXPECT_EQ(0, u.score[0]);
    tsc_max_submits = 4;
    EXPECT_EQ(1, tsc_validate(c, 0));

    // Clears the score and attempts from the accepted call, so that only the elimination flag can
    // cause the refusal below.
    u.score[0] = 0;
    u.attempts[0] = 0;
    u.flags |= uf_eliminated;
    EXPECT_EQ(0, tsc_validate(c, 0));
    EXPECT_EQ(0, u.score[0]);
}

TEST_F(TscRules, ValidateRefusesSubmissionsOutsideTheContest)
{
    add_problem(1, "A.100", 100);
    ASSERT_EQ(0, contest_add_user(c, 5, "u"));
    // In turn: a user who was never added, a problem that was never added, an elimination event
    // without user or problem, and a problem number far beyond those in use.
    add_submit_body(c, 6, 1, 1, ST_PT, 1, 10, 90, "");
    add_submit_body(c, 5, 2, 1, ST_PT, 1, 10, 90, "");
    add_submit_body(c, -1, -1, -1, ST_TSC_ELIMINATION, -1, 10, -1, "");
    add_submit_body(c, 5, 10000, 1, ST_PT, 1, 10, 90, "");
    for (int k = 0; k < c->submit_count; k++)
        EXPECT_EQ(0, tsc_validate(c, k)) << k;
    // The index is checked as well, one before the first entry and one past the last.
    EXPECT_EQ(0, tsc_validate(c, -1));
    EXPECT_EQ(0, tsc_validate(c, c->submit_count));
}

TEST_F(TscRules, ThresholdDoesNotOverflow)
{
    add_problem(1, "A.1", 2000000000);
    ASSERT_EQ(0, contest_add_user(c, 5, "u"));
    // The threshold needs 2000000000 * 25 = 50000000000 before dividing by 100, which no int
    // holds.
    add_submit_body(c, 5, 1, 1, ST_PT, 1, 10, 400000000, "");
    EXPECT_EQ(1, tsc_validate(c, 0));
    EXPECT_EQ(0, c->submit_table[0].score); // below 500000000
}

TEST_F(TscRules, EliminationMarksLowestTotalWithLatestTime)
{
    users_with({{50, 100}, {20, 300}, {20, 200}});
    // Users 2 and 3 tie on 20 points; the later time, 300 against 200, decides against user 2. One
    // user marked for one event leaves nothing pending.
    EXPECT_EQ(0, tsc_mark_users(c, uf_eliminated));
    EXPECT_EQ(1, flags_of(1));
    EXPECT_EQ(1 | uf_eliminated, flags_of(2));
    EXPECT_EQ(1, flags_of(3));
    EXPECT_EQ(0, c->tsc_pending);
    EXPECT_EQ(20, c->user_by_id[2]->tsc_total);
    EXPECT_EQ(300, c->user_by_id[2]->tsc_total_time);
    EXPECT_EQ(0, tsc_is_winner);
}

TEST_F(TscRules, TiedUsersLeaveTogetherAndAbsorbTheNextEvent)
{
    users_with({{50, 100}, {20, 300}, {20, 300}, {60, 100}});
    // Two users leave on a single event, so 2 - 1 = 1 following event must pass without marking
    // anyone.
    EXPECT_EQ(0, tsc_mark_users(c, uf_eliminated));
    EXPECT_EQ(1 | uf_eliminated, flags_of(2));
    EXPECT_EQ(1 | uf_eliminated, flags_of(3));
    EXPECT_EQ(1, c->tsc_pending);

    // Absorbed: nobody else is marked.
    EXPECT_EQ(0, tsc_mark_users(c, uf_eliminated));
    EXPECT_EQ(0, c->tsc_pending);
    EXPECT_EQ(1, flags_of(1));

    // The danger marking copies what is still pending.
    c->tsc_pending = 2;
    // Unlike an elimination, danger marking is not absorbed by pending events: user 1 is marked at
    // once, and tsc_pending is set anew to 1 - 1 = 0.
    EXPECT_EQ(0, tsc_mark_users(c, uf_danger));
    EXPECT_EQ(2, c->tsc_skip);
    EXPECT_EQ(1 | uf_danger, flags_of(1));
    EXPECT_EQ(0, c->tsc_pending);

    // The next event removes the user in danger.
    EXPECT_EQ(0, tsc_mark_users(c, uf_eliminated));
    // Elimination adds its flag and leaves the danger flag set.
    EXPECT_EQ(1 | uf_danger | uf_eliminated, flags_of(1));
    EXPECT_EQ(1, flags_of(4));
}

TEST_F(TscRules, LastUserInDangerIsTheWinner)
{
    users_with({{50, 100}, {20, 300}});
    tsc_mark_users(c, uf_eliminated);
    EXPECT_EQ(0, tsc_is_winner);
    // User 1 is the only one left, so this call, not the elimination before it, sets the winner
    // flag.
    tsc_mark_users(c, uf_danger);
    EXPECT_EQ(1 | uf_danger, flags_of(1));
    EXPECT_EQ(1, tsc_is_winner);
}

TEST_F(TscRules, NoWinnerWithoutElimination)
{
    users_with({{20, 300}, {20, 300}});
    tsc_mark_users(c, uf_danger);
    EXPECT_EQ(1 | uf_danger, flags_of(1));
    EXPECT_EQ(1 | uf_danger, flags_of(2));
    EXPECT_EQ(0, tsc_is_winner);
}

TEST_F(TscRules, EveryoneEliminatedLeavesPendingMinusOne)
{
    users_with({{20, 300}});
    c->user_by_id[1]->flags |= uf_eliminated;
    // Nobody is left to mark, so the pending count becomes 0 - 1 = -1.
    tsc_mark_users(c, uf_eliminated);
    EXPECT_EQ(-1, c->tsc_pending);
    EXPECT_EQ(1, tsc_is_winner);
}

TEST_F(TscRules, HighTotalsAreStillRanked)
{
    // A search for the lowest total that started from too small a value would mark nobody here.
    users_with({{3000000, 10}, {2000000, 10}});
    tsc_mark_users(c, uf_eliminated);
    EXPECT_EQ(1, flags_of(1));
    EXPECT_EQ(1 | uf_eliminated, flags_of(2));
}

TEST_F(TscRules, TotalsSumProblemsInUseAndSaturate)
{
    add_problem(1, "A.100");
    add_problem(2, "B.100");
    // Problems already exist, so the helper adds none and fills slot 0 only; the second score is
    // set by hand.
    users_with({{2000000000, 5}});
    user &u = *c->user_by_id[1];
    u.score[1] = 2000000000;
    u.best_time[1] = 7;
    u.score[2] = 99; // not a problem in use
    tsc_mark_users(c, uf_danger);
    // The sum of 4000000000 stops at the int maximum; wrapped to a negative number, it would rank
    // a top user last. Times add up as usual, 5 + 7 = 12.
    EXPECT_EQ(2147483647, u.tsc_total);
    EXPECT_EQ(12, u.tsc_total_time);
}

} // namespace
