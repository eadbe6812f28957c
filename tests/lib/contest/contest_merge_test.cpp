/*
 * Checks how submissions and events enter a contest's table, how the table is ordered by time, and
 * how one contest is joined into another. A join pairs the problems by short name, checks that the
 * target has room, adds missing users and languages, copies the runs with translated problem ids,
 * and leaves the target sorted. A refused join adds nothing to the target, which is why the counts
 * are checked after each failure. Order matters to the scoring too: a freeze event acts on the
 * entries that follow it in the table, so sorting has to come before the statistics.
 */
#include "contest/contest_merge.h"

#include "contest/scoring.h"
#include "contest/standings_pass.h"
#include "core/tracked_mem.h"
#include "support/contest_build.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace
{

using qor_test::add_problem;

// Gives the times in table order, so that one comparison checks the number of entries and their
// order together.
std::vector<int> times_of(const contest *c)
{
    std::vector<int> times;
    for (int k = 0; k < c->submit_count; k++)
        times.push_back(c->submit_table[k].time);
    return times;
}

// Each contest is released with free_contest, which also frees the text of the given paths. It
// accepts null, so TearDown works even when SetUp could create only one of the two.
class ContestMerge : public testing::Test
{
  protected:
    void SetUp() override
    {
        source = new_contest();
        target = new_contest();
        ASSERT_TRUE(source && target);
    }
    void TearDown() override
    {
        free_contest(source);
        free_contest(target);
    }
    contest *source = nullptr;
    contest *target = nullptr;
};

TEST_F(ContestMerge, AddSubmitBodyResetsAndFillsTheEntry)
{
    // The first free entry is filled with leftovers in advance. The expectations below then show
    // that add_submit_body resets the fields it has no argument for and does not rely on a clean
    // table.
    submit &s = target->submit_table[0];
    s.dscore = 3.5;
    s.prev_submit = 17;
    s.archive_run = 9;
    s.archive_report = 1;
    // The path is 50 characters longer than the limit; GIVEN_PATH_SIZE - 1 of them are kept, which
    // leaves room for the terminator.
    const std::string long_path(GIVEN_PATH_SIZE + 50, 'p');
    EXPECT_EQ(0, add_submit_body(target, 5, 6, 7, ST_WA, 3, 600, 12, long_path.c_str()));
    EXPECT_EQ(1, target->submit_count);
    EXPECT_EQ(-1, s.run_id);
    EXPECT_EQ(5, s.user_id);
    EXPECT_EQ(6, s.prob_id);
    EXPECT_EQ(7, s.lang_id);
    EXPECT_EQ(ST_WA, s.status);
    EXPECT_EQ(3, s.test);
    EXPECT_EQ(600, s.time);
    EXPECT_EQ(12, s.score);
    EXPECT_EQ(0.0, s.dscore);
    EXPECT_EQ(-1, s.prev_submit);
    EXPECT_EQ(std::string(GIVEN_PATH_SIZE - 1, 'p'), submit_given_path(target, 0));
    EXPECT_EQ(-1, s.archive_run);
    EXPECT_EQ(0, s.archive_report);

    EXPECT_EQ(0, add_submit_body(target, 5, 6, 7, ST_OK, 1, 700, 0, nullptr));
    EXPECT_STREQ("", submit_given_path(target, 1));
    EXPECT_EQ(0, add_submit_body(target, 5, 6, 7, ST_OK, 1, 800, 0, "third"));
    EXPECT_STREQ("third", submit_given_path(target, 2));
    // The first path is read again after two more entries were added, since storing later paths
    // must not disturb earlier ones.
    EXPECT_EQ(std::string(GIVEN_PATH_SIZE - 1, 'p'), submit_given_path(target, 0));
    // Index 3 equals submit_count and is therefore the first one out of range. Both it and -1 give
    // an empty string, so callers need not check the index.
    EXPECT_STREQ("", submit_given_path(target, 3));
    EXPECT_STREQ("", submit_given_path(target, -1));
}

// The -1 in the user, problem and language fields keeps an event from matching a real id, as 0 is
// a valid user id. Only the status and the time carry meaning.
TEST_F(ContestMerge, SystemEventBelongsToNobody)
{
    EXPECT_EQ(0, add_system_event(target, ST_FREEZE, 14400));
    const submit &s = target->submit_table[0];
    EXPECT_EQ(-1, s.user_id);
    EXPECT_EQ(-1, s.prob_id);
    EXPECT_EQ(-1, s.lang_id);
    EXPECT_EQ(ST_FREEZE, s.status);
    EXPECT_EQ(-1, s.test);
    EXPECT_EQ(14400, s.time);
    EXPECT_EQ(-1, s.score);
    EXPECT_STREQ("", submit_given_path(target, 0));
}

// Events take entries of the same table as runs, so a full table refuses both, and the count stays
// at MAX_SUBMITS.
TEST_F(ContestMerge, FullSubmissionTableRefusesMore)
{
    for (int k = 0; k < MAX_SUBMITS; k++)
        ASSERT_EQ(0, add_submit_body(target, 1, 1, 1, ST_OK, 1, k, 0, ""));
    EXPECT_EQ(-1, add_submit_body(target, 1, 1, 1, ST_OK, 1, 0, 0, ""));
    EXPECT_EQ(-1, add_system_event(target, ST_FREEZE, 0));
    EXPECT_EQ(MAX_SUBMITS, target->submit_count);
}

// The user ids record the order of insertion. The two entries at 100 come out as users 1 and 3,
// and those at 300 as 2, 4 and then the event, which was added last. An event thus follows the
// runs of its own second that were already in the table.
TEST_F(ContestMerge, SortByTimeKeepsTableOrderOfEqualTimes)
{
    const int times[] = {500, 100, 300, 100, 300};
    for (int k = 0; k < 5; k++)
        add_submit_body(target, k, 0, 0, ST_WA, 1, times[k], 0, "");
    add_system_event(target, ST_FREEZE, 300);
    EXPECT_EQ(0, sort_submits_by_time(target));
    EXPECT_EQ((std::vector<int>{100, 100, 300, 300, 300, 500}), times_of(target));
    const int users[] = {1, 3, 2, 4, -1, 0};
    for (int k = 0; k < 6; k++)
        EXPECT_EQ(users[k], target->submit_table[k].user_id) << k;
}

// The result is the difference of the times, held within the int range. INT_MAX - INT_MIN does not
// fit in an int, and a plain subtraction would overflow, so the comparator gives INT_MAX and the
// sign stays right.
TEST_F(ContestMerge, TimeComparator)
{
    struct time_case {
        int a;
        int b;
        int result;
    };
    const time_case cases[] = {
        {100, 40, 60},         {40, 100, -60}, {7, 7, 0}, {INT_MAX, INT_MIN, INT_MAX},
        {INT_MIN, 1, INT_MIN},
    };
    for (const auto &e : cases) {
        SCOPED_TRACE(testing::Message() << e.a << " vs " << e.b);
        submit a{};
        submit b{};
        a.time = e.a;
        b.time = e.b;
        EXPECT_EQ(e.result, cmp_submit_time(&a, &b));
    }
}

TEST_F(ContestMerge, FreezeEventActsOnlyAfterSorting)
{
    // The freeze event at 14400 is appended after the runs at 14000 and 14500. Sorted, it stands
    // between them, so one attempt counts and the problem is marked frozen. Unsorted, it comes
    // last and hides nothing: both attempts count.
    for (const bool sorted : {true, false}) {
        SCOPED_TRACE(sorted);
        init_contest(target);
        add_problem(target, 1, "A");
        contest_add_user(target, 1, "u");
        contest_add_language(target, 1, "GNU C", "gcc", "", "");
        target->flags = flag_penalty | flag_int_scores;
        target->elapsed = 15000;
        add_submit_body(target, 1, 1, 1, ST_WA, 1, 14000, 0, "");
        add_submit_body(target, 1, 1, 1, ST_WA, 1, 14500, 0, "");
        add_system_event(target, ST_FREEZE, 14400);
        if (sorted)
            sort_submits_by_time(target);
        calculate_problem_stats(target);
        // attempts and pflags are indexed by the problem's place in the table, here 0, and not by
        // its id, 1.
        const user &u = *target->user_by_id[1];
        EXPECT_EQ(sorted ? 1 : 2, u.attempts[0]);
        EXPECT_EQ(sorted ? pf_tried | pf_frozen : pf_tried, u.pflags[0]);
    }
}

// The ids and the order of the problems differ on purpose: A is 1 in the source and 8 in the
// target, B is 2 and 7. A run of user 12 on problem 1 must therefore arrive with prob_id 8.
TEST_F(ContestMerge, JoinMatchesProblemsByShortName)
{
    add_problem(source, 1, "A");
    add_problem(source, 2, "B");
    add_problem(target, 7, "B");
    add_problem(target, 8, "A");
    contest_add_user(source, 12, "Source twelve");
    contest_add_user(source, 13, "Thirteen");
    contest_add_user(target, 12, "Target twelve");
    contest_add_language(source, 2, "Pascal", "fpc", "n1", "n2");
    contest_add_language(source, 1, "Other C", "gcc", "", "");
    contest_add_language(target, 1, "GNU C", "gcc", "", "");
    add_submit_body(source, 12, 1, 1, ST_OK, 1, 900, 1, "a.c");
    source->submit_table[0].run_id = 77; // run ids are not carried over
    // The event must not reach the target: the joined table holds 50, 400 and 900 but no 100.
    add_system_event(source, ST_FREEZE, 100);
    add_submit_body(source, 13, 2, 2, ST_WA, 4, 50, 0, "b.pas");
    source->submit_table[2].dscore = 9.0;
    add_submit_body(target, 12, 7, 1, ST_WA, 1, 400, 0, "t.c");

    // A user known to both sides is no error. The join reports it on stderr, keeps the target's
    // name and still brings over that user's runs.
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, qor_join_contests(source, target));
    EXPECT_EQ("qor_lib warning:: User Source twelve (id 12) was already added!\n",
              testing::internal::GetCapturedStderr());

    // join_id stays in the source's problem table after the join and holds the id of the matching
    // problem in the target.
    EXPECT_EQ(8, source->problem_table[0].join_id);
    EXPECT_EQ(7, source->problem_table[1].join_id);
    EXPECT_EQ(2, target->user_count);
    EXPECT_STREQ("Target twelve", target->user_by_id[12]->name);
    EXPECT_STREQ("Thirteen", target->user_by_id[13]->name);
    EXPECT_EQ(2, target->language_count);
    EXPECT_STREQ("GNU C", target->language_table[0].long_name);
    EXPECT_STREQ("Pascal", target->language_table[1].long_name);
    EXPECT_STREQ("n1", target->language_table[1].note1);

    EXPECT_EQ((std::vector<int>{50, 400, 900}), times_of(target));
    const submit &b = target->submit_table[0];
    EXPECT_EQ(13, b.user_id);
    EXPECT_EQ(7, b.prob_id);
    EXPECT_EQ(2, b.lang_id);
    EXPECT_EQ(4, b.test);
    EXPECT_EQ(-1, b.run_id);
    EXPECT_EQ(-1, b.prev_submit);
    EXPECT_EQ(0.0, b.dscore);
    EXPECT_STREQ("b.pas", submit_given_path(target, 0));
    const submit &a = target->submit_table[2];
    EXPECT_EQ(12, a.user_id);
    EXPECT_EQ(8, a.prob_id);
    EXPECT_EQ(1, a.score);
    EXPECT_EQ(-1, a.run_id);
}

TEST_F(ContestMerge, JoinRefusesDifferentProblemSets)
{
    add_problem(source, 1, "A");
    add_problem(source, 2, "B");
    add_problem(source, 3, "C");
    // The target has four problems against three. The counts are compared before any names, so
    // even A, which exists on both sides, keeps join_id 0.
    for (int i = 0; i < 4; i++)
        add_problem(target, 10 + i, i == 0 ? "A" : "X");
    contest_add_user(source, 1, "u");
    add_submit_body(source, 1, 1, 1, ST_OK, 1, 10, 1, "");
    EXPECT_EQ(-1, qor_join_contests(source, target));
    EXPECT_EQ(0, source->problem_table[0].join_id);

    // Same count, but C has no match: A and B keep their join_id, nothing is added.
    init_contest(target);
    add_problem(target, 20, "B");
    add_problem(target, 21, "A");
    // Short names are compared with case, so "c" is no match for "C".
    add_problem(target, 22, "c");
    EXPECT_EQ(-1, qor_join_contests(source, target));
    EXPECT_EQ(21, source->problem_table[0].join_id);
    EXPECT_EQ(20, source->problem_table[1].join_id);
    EXPECT_EQ(0, target->user_count);
    EXPECT_EQ(0, target->submit_count);

    EXPECT_EQ(-1, qor_join_contests(nullptr, target));
    EXPECT_EQ(-1, qor_join_contests(source, nullptr));
}

TEST_F(ContestMerge, JoinRefusesWhatTheTargetCannotHold)
{
    add_problem(source, 1, "A");
    add_problem(target, 1, "A");
    contest_add_user(source, 1, "u");
    for (int k = 0; k < 10; k++)
        add_submit_body(source, 1, 1, 1, ST_WA, 1, k, 0, "");
    add_system_event(source, ST_FREEZE, 5); // events are not carried, so need no room
    // The target has room for exactly 10 more entries and the source has 10 runs and one event.
    // Counting the event would refuse a join that fits.
    for (int k = 0; k < MAX_SUBMITS - 10; k++)
        add_submit_body(target, 1, 1, 1, ST_WA, 1, k, 0, "");
    EXPECT_EQ(0, qor_join_contests(source, target));
    EXPECT_EQ(MAX_SUBMITS, target->submit_count);

    // Now neither the new run nor the ten old ones fit. User v would have had room but is not
    // added, so the size check comes before the first change to the target.
    contest_add_user(source, 2, "v");
    add_submit_body(source, 2, 1, 1, ST_WA, 1, 99, 0, "");
    EXPECT_EQ(-2, qor_join_contests(source, target));
    EXPECT_EQ(1, target->user_count);
    EXPECT_EQ(MAX_SUBMITS, target->submit_count);
}

// The target holds MAX_USERS - 2 users and the source brings 2 new ones, so the limit itself is
// allowed. One more new user gives -2, which differs from the -1 for problem sets that do not
// match.
TEST_F(ContestMerge, JoinThatExactlyFillsTheUserTableIsAccepted)
{
    add_problem(source, 1, "A");
    add_problem(target, 1, "A");
    for (int id = 0; id < MAX_USERS - 2; id++)
        ASSERT_EQ(0, contest_add_user(target, id, "t"));
    contest_add_user(source, MAX_USERS - 2, "u");
    contest_add_user(source, MAX_USERS - 1, "v");
    EXPECT_EQ(0, qor_join_contests(source, target));
    EXPECT_EQ(MAX_USERS, target->user_count);

    contest_add_user(source, MAX_USERS, "w");
    EXPECT_EQ(-2, qor_join_contests(source, target));
    EXPECT_EQ(MAX_USERS, target->user_count);
}

// The languages of both contests must fit the target's table, as the users must: a
// language the target has already takes no room; one past the table refuses the
// whole merge, and nothing of the source is added.
TEST_F(ContestMerge, JoinIsRefusedWhenTheLanguagesTogetherOutgrowTheTable)
{
    struct language_case {
        const char *what;
        int in_target;          // ids 0 .. in_target - 1
        std::vector<int> added; // the source's ids
        int result;
        int languages_after;
    };
    // In the first row id 5 is known already, so three source languages need only two places. In
    // the second, two new ones meet a single free place; adding just the first would be a partial
    // merge, so neither is taken.
    const language_case cases[] = {
        {"exactly filled",
         MAX_LANGUAGES - 2,
         {5, MAX_LANGUAGES - 2, MAX_LANGUAGES - 1},
         0,
         MAX_LANGUAGES},
        {"one past the table",
         MAX_LANGUAGES - 1,
         {MAX_LANGUAGES - 1, MAX_LANGUAGES},
         -2,
         MAX_LANGUAGES - 1},
        {"only known ones on a full table",
         MAX_LANGUAGES,
         {0, MAX_LANGUAGES - 1},
         0,
         MAX_LANGUAGES},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        init_contest(source);
        init_contest(target);
        add_problem(source, 1, "A");
        add_problem(target, 1, "A");
        for (int id = 0; id < t.in_target; id++)
            ASSERT_EQ(0, contest_add_language(target, id, "L", "l", "", ""));
        for (const int id : t.added)
            ASSERT_EQ(0, contest_add_language(source, id, "M", "m", "", ""));
        contest_add_user(source, 1, "u");
        add_submit_body(source, 1, 1, t.added[0], ST_OK, 0, 60, 0, "");
        EXPECT_EQ(t.result, qor_join_contests(source, target));
        EXPECT_EQ(t.languages_after, target->language_count);
        // On a refusal the user and the run stay out as well, although their own tables have
        // plenty of room.
        EXPECT_EQ(t.result == 0 ? 1 : 0, target->user_count);
        EXPECT_EQ(t.result == 0 ? 1 : 0, target->submit_count);
    }
}

// Source and target are the same table here, so a copy loop that read the growing submit_count
// would chase its own additions. Only the two runs present at the start are copied, which gives
// four.
TEST_F(ContestMerge, JoinOfAContestIntoItselfEnds)
{
    add_problem(target, 1, "A");
    contest_add_user(target, 1, "u");
    add_submit_body(target, 1, 1, 1, ST_WA, 1, 20, 0, "");
    add_submit_body(target, 1, 1, 1, ST_OK, 1, 10, 0, "");
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, qor_join_contests(target, target));
    EXPECT_EQ("qor_lib warning:: User u (id 1) was already added!\n",
              testing::internal::GetCapturedStderr());
    EXPECT_EQ((std::vector<int>{10, 10, 20, 20}), times_of(target));
}

// Problem 3 is not in the source's own table, so there is no join_id to translate it with. The run
// is kept with prob_id -1, as its old number could mean some other problem in the target.
TEST_F(ContestMerge, SubmissionOnAProblemTheSourceLacksKeepsNoProblem)
{
    add_problem(source, 1, "A");
    add_problem(target, 5, "A");
    add_submit_body(source, 1, 3, 1, ST_OK, 1, 10, 0, "");
    EXPECT_EQ(0, qor_join_contests(source, target));
    ASSERT_EQ(1, target->submit_count);
    EXPECT_EQ(-1, target->submit_table[0].prob_id);
}

} // namespace
