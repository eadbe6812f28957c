/*
 * Checks the TSC rules: reading full scores from problem names, timing the eliminations, scoring
 * submissions, and marking users as eliminated, in danger or winner. The fixture tests build a
 * small contest, call one rule at a time and read the result from the contest's tables. Settings
 * such as the waiting time, and the winner flag, are globals outside the contest, so they must be
 * set again before each contest is used. The last test sends random contests through the whole
 * chain of passes twice, once with each way of eliminating, and compares the outcomes.
 */
#include "contest/tsc_rules.h"

#include "contest/contest_merge.h"
#include "contest/scoring.h"
#include "contest/standings_pass.h"
#include "contest/tsc_rules_private.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "support/contest_build.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

class TscRules : public testing::Test
{
  protected:
    void SetUp() override
    {
        // These globals outlive a test, and some tests change them (the submit limit to 4, the
        // waiting time per case), so each test starts by putting them back. The expected numbers
        // below rest on these values: with 25 percent, a problem worth 100 needs at least 25
        // points.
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

    // A full_score of 0 means not configured, which makes tsc_init read it from the short name.
    // Tests that skip tsc_init pass the score here instead.
    void add_problem(int id, const char *short_name, int full_score = 0)
    {
        qor_test::add_problem(c, id, short_name).full_score = full_score;
    }

    // Users 1, 2, ... with the given score and best time on one problem.
    void users_with(const std::vector<std::pair<int, int>> &score_and_time)
    {
        if (c->problem_count == 0)
            add_problem(1, "A.100");
        // Ids go on from user_count, so the n-th pair belongs to user n on a contest without
        // users. The results are written straight into cell 0, the first problem, with no
        // submissions behind them, so only the marking is under test.
        for (const auto &st : score_and_time) {
            const int id = c->user_count + 1;
            ASSERT_EQ(0, contest_add_user(c, id, "u"));
            c->user_by_id[id]->score[0] = st.first;
            c->user_by_id[id]->best_time[0] = st.second;
        }
    }

    // A newly added user is expected to have flags 1, which is why the tests compare with 1 or
    // with 1 | uf_eliminated and the like: the marking must add its bit and leave the others.
    int flags_of(int id) const
    {
        return c->user_by_id[id]->flags;
    }

    contest *c = nullptr;
};

// The score is the number after the first dot. Leading blanks, a plus sign and trailing letters
// are accepted, so "A.12abc" gives 12. Something must stand before the dot and the number must be
// positive, so ".100", "A.0" and "A.-5" fail. "Long.Name.3" fails because "Name.3" follows its
// first dot.
TEST_F(TscRules, InitReadsFullScoreFromShortName)
{
    struct name_case {
        const char *short_name;
        int result;
        int full_score;
    };
    const name_case cases[] = {
        {"A.100", 0, 100}, {"B.200", 0, 200},      {"A.12abc", 0, 12}, {"A. 7", 0, 7},
        {"A.+5", 0, 5},    {"Long.Name.3", -1, 0}, {"A", -1, 0},       {"A.0", -1, 0},
        {"A.", -1, 0},     {".100", -1, 0},        {"A.-5", -1, 0},    {"A.x1", -1, 0},
        {"", -1, 0},
    };
    for (const auto &e : cases) {
        SCOPED_TRACE(e.short_name);
        // Empties the contest, so that each name is again the problem at index 0 with no score
        // configured.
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
    // 9999999999 is above 2147483647, so the name is refused and the score stays 0 instead of
    // taking a wrapped value.
    EXPECT_EQ(-1, tsc_init(c));
    EXPECT_EQ(0, c->problem_table[0].full_score);
    // Ten digits again, but leading zeros keep the value small: the limit is on the number, not on
    // its length. The reading must also stop at the end of the field, as no terminator follows the
    // last digit.
    std::memcpy(c->problem_table[0].short_name, "A.0000000042", 12);
    EXPECT_EQ(0, tsc_init(c));
    EXPECT_EQ(42, c->problem_table[0].full_score);
}

// Problem 2 has a configured 50, so its name without a number does no harm. Problem 3 has neither
// and ends the call with -1. Problem 1 keeps the 10 it was already given, while problem 4 is not
// reached and stays at 0 despite its "D.40".
TEST_F(TscRules, InitKeepsConfiguredScoresAndStopsAtFirstFailure)
{
    add_problem(1, "A.10");
    add_problem(2, "B", 50);
    add_problem(3, "C");
    add_problem(4, "D.40");
    EXPECT_EQ(-1, tsc_init(c));
    EXPECT_EQ(10, c->problem_table[0].full_score);
    EXPECT_EQ(50, c->problem_table[1].full_score);
    EXPECT_EQ(0, c->problem_table[2].full_score);
    EXPECT_EQ(0, c->problem_table[3].full_score);
}

// The periods follow (duration - waiting) / (users - 1) + 1 in whole seconds. For 3 users that is
// 16200 / 2 + 1 = 8101. A result of 0 means that there are no eliminations.
TEST_F(TscRules, EliminationPeriodLeavesOneWinnerAtTheEnd)
{
    struct period_case {
        int users;
        int duration;
        int waiting;
        long long period;
    };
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
        // Only the count is set, with no users added, since the period depends on nothing else
        // about them.
        c->user_count = t.users;
        c->duration = t.duration;
        tsc_waiting_time = t.waiting;
        EXPECT_EQ(t.period, tsc_elimination_period(c));
    }
}

// With 4 users and 3603 seconds the period is 1803 / 3 + 1 = 602, so the events fall at 1800, 2402
// and 3004. An event exactly at the end still counts, as the case of 1800 seconds shows.
TEST_F(TscRules, EliminationsArePlacedWithinTheContest)
{
    struct placing_case {
        int users;
        int duration;
        std::vector<int> moments;
    };
    const placing_case cases[] = {
        {4, 3603, {1800, 2402, 3004}}, // user_count - 1 events
        {2, 1800, {1800}},             // the one event comes at the end
        {1, 18000, {}},                // no eliminations without a second user
        {3, 1000, {}},                 // the first would come after the end
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(testing::Message() << t.users << " users, " << t.duration << " s");
        init_contest(c);
        c->user_count = t.users;
        c->duration = t.duration;
        tsc_waiting_time = 1800;
        c->tsc_event_count = 7; // placed again: the old moments go
        ASSERT_EQ(0, tsc_place_eliminations(c));
        const std::vector<int> moments(c->tsc_event_time, c->tsc_event_time + c->tsc_event_count);
        EXPECT_EQ(t.moments, moments);
        EXPECT_EQ(0, c->submit_count); // the submissions keep all their room
    }
    EXPECT_EQ(-1, tsc_place_eliminations(nullptr));
}

// A score below 25 is stored as 0, yet the submission still counts and the call returns 1. The
// best changes only for a higher score: 40 after 80 leaves it alone, and a second 80 at 500 keeps
// the earlier time of 300.
TEST_F(TscRules, ValidateAppliesThresholdAndKeepsBest)
{
    add_problem(1, "A.100", 100);
    ASSERT_EQ(0, contest_add_user(c, 5, "u"));
    user &u = *c->user_by_id[5];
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

    // Three attempts already made reach the limit of 3, so the submission is refused. Raising the
    // limit to 4 lets the same submission through.
    u.attempts[0] = 3;
    EXPECT_EQ(0, tsc_validate(c, 0));
    EXPECT_EQ(0, u.score[0]);
    tsc_max_submits = 4;
    EXPECT_EQ(1, tsc_validate(c, 0));

    // The accepted call above left a best score, so it is cleared to let the last check show that
    // an eliminated user gains nothing. With attempts at 0, the elimination flag is the only
    // reason left to refuse.
    u.score[0] = 0;
    u.attempts[0] = 0;
    u.flags |= uf_eliminated;
    EXPECT_EQ(0, tsc_validate(c, 0));
    EXPECT_EQ(0, u.score[0]);
}

// Covers an unknown user, unknown problems, a system event whose ids are -1, and indexes just
// outside the submission table on both sides. All of them must return 0 without reaching a user's
// cells.
TEST_F(TscRules, ValidateRefusesSubmissionsOutsideTheContest)
{
    add_problem(1, "A.100", 100);
    ASSERT_EQ(0, contest_add_user(c, 5, "u"));
    add_submit_body(c, 6, 1, 1, ST_PT, 1, 10, 90, "");
    add_submit_body(c, 5, 2, 1, ST_PT, 1, 10, 90, "");
    add_submit_body(c, -1, -1, -1, ST_TSC_ELIMINATION, -1, 10, -1, "");
    add_submit_body(c, 5, 10000, 1, ST_PT, 1, 10, 90, "");
    for (int k = 0; k < c->submit_count; k++)
        EXPECT_EQ(0, tsc_validate(c, k)) << k;
    EXPECT_EQ(0, tsc_validate(c, -1));
    EXPECT_EQ(0, tsc_validate(c, c->submit_count));
}

// A quarter of 2000000000 is 500000000, but the products on the way, such as 2000000000 * 25, do
// not fit in an int. They need a wider type, or 400000000 could pass the threshold by wrapping.
TEST_F(TscRules, ThresholdDoesNotOverflow)
{
    add_problem(1, "A.1", 2000000000);
    ASSERT_EQ(0, contest_add_user(c, 5, "u"));
    add_submit_body(c, 5, 1, 1, ST_PT, 1, 10, 400000000, "");
    EXPECT_EQ(1, tsc_validate(c, 0));
    EXPECT_EQ(0, c->submit_table[0].score); // below 500000000
}

// Users 2 and 3 share the lowest total of 20, and the later time of 300 against 200 decides
// against user 2. Just one user was marked, so tsc_pending is 0, and with two users left there is
// no winner yet.
TEST_F(TscRules, EliminationMarksLowestTotalWithLatestTime)
{
    users_with({{50, 100}, {20, 300}, {20, 200}});
    EXPECT_EQ(0, tsc_mark_users(c, uf_eliminated));
    EXPECT_EQ(1, flags_of(1));
    EXPECT_EQ(1 | uf_eliminated, flags_of(2));
    EXPECT_EQ(1, flags_of(3));
    EXPECT_EQ(0, c->tsc_pending);
    EXPECT_EQ(20, c->user_by_id[2]->tsc_total);
    EXPECT_EQ(300, c->user_by_id[2]->tsc_total_time);
    EXPECT_EQ(0, tsc_is_winner);
}

// One event should remove one user. When a tie removes two, the extra one is carried in
// tsc_pending and uses up the next event, so the number of users left falls back into step with
// the events.
TEST_F(TscRules, TiedUsersLeaveTogetherAndAbsorbTheNextEvent)
{
    users_with({{50, 100}, {20, 300}, {20, 300}, {60, 100}});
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
    // Pending events do not hold back a danger marking. It moves the 2 to tsc_skip, still marks
    // user 1, whose 50 is below user 4's 60, and leaves tsc_pending at 0 because it marked a
    // single user.
    EXPECT_EQ(0, tsc_mark_users(c, uf_danger));
    EXPECT_EQ(2, c->tsc_skip);
    EXPECT_EQ(1 | uf_danger, flags_of(1));
    EXPECT_EQ(0, c->tsc_pending);

    // The next event removes the user in danger.
    EXPECT_EQ(0, tsc_mark_users(c, uf_eliminated));
    EXPECT_EQ(1 | uf_danger | uf_eliminated, flags_of(1));
    EXPECT_EQ(1, flags_of(4));
}

// The elimination leaves user 1 alone but does not name a winner. That happens in the danger
// marking that follows, when it finds one user left to mark.
TEST_F(TscRules, LastUserInDangerIsTheWinner)
{
    users_with({{50, 100}, {20, 300}});
    tsc_mark_users(c, uf_eliminated);
    EXPECT_EQ(0, tsc_is_winner);
    tsc_mark_users(c, uf_danger);
    EXPECT_EQ(1 | uf_danger, flags_of(1));
    EXPECT_EQ(1, tsc_is_winner);
}

// A full tie puts both users in danger, so no single user is left and the winner flag stays 0.
TEST_F(TscRules, NoWinnerWithoutElimination)
{
    users_with({{20, 300}, {20, 300}});
    tsc_mark_users(c, uf_danger);
    EXPECT_EQ(1 | uf_danger, flags_of(1));
    EXPECT_EQ(1 | uf_danger, flags_of(2));
    EXPECT_EQ(0, tsc_is_winner);
}

// tsc_pending is the number of users marked minus one, so marking nobody gives -1. The winner flag
// is expected to be 1 in this case too.
TEST_F(TscRules, EveryoneEliminatedLeavesPendingMinusOne)
{
    users_with({{20, 300}});
    c->user_by_id[1]->flags |= uf_eliminated;
    tsc_mark_users(c, uf_eliminated);
    EXPECT_EQ(-1, c->tsc_pending);
    EXPECT_EQ(1, tsc_is_winner);
}

// A search for the lowest total that started from a fixed ceiling under 2000000 would find nobody
// to mark here.
TEST_F(TscRules, HighTotalsAreStillRanked)
{
    users_with({{3000000, 10}, {2000000, 10}});
    tsc_mark_users(c, uf_eliminated);
    EXPECT_EQ(1, flags_of(1));
    EXPECT_EQ(1 | uf_eliminated, flags_of(2));
}

// Two scores of 2000000000 add up to 4000000000, which must stop at the largest int, since a
// wrapped negative total would rank this user lowest. The times are summed separately: 5 + 7 = 12.
TEST_F(TscRules, TotalsSumProblemsInUseAndSaturate)
{
    add_problem(1, "A.100");
    add_problem(2, "B.100");
    users_with({{2000000000, 5}});
    user &u = *c->user_by_id[1];
    u.score[1] = 2000000000;
    u.best_time[1] = 7;
    u.score[2] = 99; // not a problem in use
    tsc_mark_users(c, uf_danger);
    EXPECT_EQ(2147483647, u.tsc_total);
    EXPECT_EQ(12, u.tsc_total_time);
}

// The eliminations of the statistics pass, from the contest's own table of moments
// and its standing, against the plain way: the events in the submission table and a
// recount of every user at each of them. Both must give the same users, totals,
// eliminations, places and winner on random contests.
TEST(TscEliminations, StandingAgreesWithARecountAtEachEvent)
{
    struct outcome {
        std::vector<std::vector<long long>> users; // per place: id, flags, totals, cells
        std::vector<std::vector<int>> runs;        // ordinary runs: counted, score
        int pending = 0, skip = 0, winner = 0;
        bool operator==(const outcome &o) const
        {
            return users == o.users && runs == o.runs && pending == o.pending && skip == o.skip &&
                   winner == o.winner;
        }
    };
    // The fixed seed repeats the same contests on every run with the same standard library, so a
    // failing round can be reproduced from its number.
    std::mt19937 rng(20270102);
    const auto pick = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    int eliminations_seen = 0;
    for (int round = 0; round < 400; round++) {
        const int n_users = pick(2, 30);
        const int n_problems = pick(1, 4);
        const int duration = pick(1800, 20000);
        const int waiting = pick(0, 3000);
        const int percentage = pick(0, 60);
        const int max_submits = pick(1, 4);
        const int n_runs = pick(0, 200);
        // About a third of the rounds stop at a random moment, so that some eliminations may still
        // lie ahead. The others run to the end.
        const int elapsed = pick(0, 2) == 0 ? pick(0, duration) : duration;
        std::vector<std::vector<int>> runs; // user, problem, time, score
        // Times reach up to 100 seconds past the end, to include runs outside the contest. A third
        // of the scores are multiples of ten, which makes equal totals, and so tied eliminations,
        // more likely.
        for (int k = 0; k < n_runs; k++)
            runs.push_back({pick(1, n_users), pick(1, n_problems), pick(0, duration + 100),
                            pick(0, 2) == 0 ? pick(0, 10) * 10 : pick(0, 100)});
        // These users are out before the first event. A pick of 0 stands for nobody, and the same
        // id drawn twice merely sets the flag again.
        const std::vector<int> eliminated_before = {pick(0, n_users), pick(0, n_users)};

        // All random values are drawn before this point, so both calls see the same contest. Each
        // call sets every global it depends on, because the order in which the two sides of the
        // comparison run is not fixed. The checks inside are EXPECT, as ASSERT cannot be used in a
        // function that returns a value.
        const auto run = [&](bool plain) {
            contest *c = new_contest();
            EXPECT_NE(nullptr, c);
            outcome o;
            if (!c)
                return o;
            tsc_waiting_time = waiting;
            tsc_percentage = percentage;
            tsc_max_submits = max_submits;
            tsc_is_winner = 0;
            c->contest_type = CONTEST_TSC;
            c->flags = flag_penalty | flag_int_scores | flag_keep_best;
            c->cmp_users = cmp_users_acm;
            c->set_score = set_score_tsc;
            c->duration = duration;
            for (int j = 1; j <= n_problems; j++) {
                problem &p = c->problem_table[c->problem_count];
                init_problem(&p);
                p.id = j;
                copy_field(p.short_name,
                           (std::string(1, static_cast<char>('A' + j)) + ".100").c_str());
                c->problem_by_id[j] = c->problem_count++;
            }
            // Must come after the problems are added: it takes their full score of 100 from the
            // names.
            EXPECT_EQ(0, tsc_init(c));
            for (int id = 1; id <= n_users; id++)
                EXPECT_EQ(0, contest_add_user(c, id, "u"));
            for (const int id : eliminated_before)
                if (id > 0)
                    c->user_by_id[id]->flags |= uf_eliminated;
            EXPECT_EQ(0, contest_add_language(c, 1, "L", "L", "", ""));
            for (const auto &r : runs)
                EXPECT_EQ(0, add_submit_body(c, r[0], r[1], 1, r[3] > 0 ? ST_PT : ST_WA, 1, r[2],
                                             r[3], ""));
            if (plain) {
                // the events as submissions, placed as they used to be
                const long long period = tsc_elimination_period(c);
                // Both ways must use the same moments: at most one event fewer than there are
                // users, and none after the end. The moment is computed as a long long, so the
                // multiplication cannot overflow before the check against the duration.
                for (int k = 0; period > 0 && k < c->user_count - 1; ++k) {
                    const long long moment = tsc_waiting_time + k * period;
                    if (moment > c->duration)
                        break;
                    EXPECT_EQ(0, add_system_event(c, ST_TSC_ELIMINATION, static_cast<int>(moment)));
                }
            } else {
                EXPECT_EQ(0, tsc_place_eliminations(c));
            }
            c->elapsed = elapsed;
            // Selects the recount for the plain contest and the standing for the other. It has to
            // be set before the passes run and is cleared after them, so that it does not leak
            // into later contests.
            tsc_recount_each_event = plain;
            // The order matters: the runs, and the events among them in the plain contest, must be
            // in time order before the statistics replay them, and users need their scores before
            // they can be sorted and placed.
            sort_submits_by_time(c);
            calculate_problem_stats(c);
            set_scores(c);
            sort_users(c);
            set_places(c);
            tsc_recount_each_event = false;
            for (int i = 0; i < c->user_count; i++) {
                const user &u = c->user_table[i];
                std::vector<long long> row = {
                    u.id,          u.flags,   u.tsc_total,  u.tsc_total_time,
                    u.total_score, u.penalty, u.place_from, u.place_to};
                for (int j = 0; j < n_problems; j++) {
                    row.push_back(u.score[j]);
                    row.push_back(u.best_time[j]);
                    row.push_back(u.attempts[j]);
                }
                o.users.push_back(row);
                if (u.flags & uf_eliminated)
                    eliminations_seen++;
            }
            for (int k = 0; k < c->submit_count; k++) {
                const submit &s = c->submit_table[k];
                // Only the plain contest holds events in its submission table. They are left out
                // here, or the two lists would differ even when the results agree.
                if (s.status < ST_TSC_ELIMINATION)
                    o.runs.push_back({s.user_id, s.time, s.counted, s.score});
            }
            o.pending = c->tsc_pending;
            o.skip = c->tsc_skip;
            o.winner = tsc_is_winner;
            free_contest(c);
            return o;
        };
        SCOPED_TRACE(testing::Message() << "round " << round);
        EXPECT_TRUE(run(true) == run(false));
    }
    // Guards against a comparison that agrees only because nothing happened. The count covers both
    // contests of each round, including the users who were eliminated beforehand.
    EXPECT_GT(eliminations_seen, 1000); // the rounds do eliminate
}

} // namespace
