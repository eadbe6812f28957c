// team_subset_test.cpp - keeping some of a contest's teams, before the passes and on a
// placed table, and the medals of the full board on a filtered one.
#include "contest/team_subset.h"

#include "contest/awards.h"
#include "contest/contest_merge.h"
#include "contest/scoring.h"
#include "contest/standings_pass.h"
#include "core/tracked_mem.h"
#include "support/contest_build.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

constexpr int lang = 1;

// A team of a table built from totals: its id, solved problems, penalty minutes and the
// minute of its last accepted run.
struct team {
    int id;
    int solved;
    int penalty;
    int last;
};

class TeamSubset : public testing::Test
{
  protected:
    void SetUp() override
    {
        c = new_contest();
        ASSERT_NE(nullptr, c);
        c->duration = 18000;
        c->elapsed = 18000;
        qor_test::make_icpc(c);
        ASSERT_EQ(0, contest_add_language(c, lang, "GNU C", "gcc", "", ""));
    }
    void TearDown() override
    {
        qor_free(c);
    }

    // The teams with the given totals, added in this order, then sorted and placed.
    void place_teams(const std::vector<team> &teams)
    {
        for (const team &t : teams)
            qor_test::add_icpc_totals(c, t.id, t.solved, t.penalty, t.last);
        qor_test::place_teams(c);
    }

    contest *c = nullptr;
};

// The full board of the cases below, added out of order: 2 and 3 tie for the second
// place (shown by name), 6 and 7 share the last rank with nothing solved.
const std::vector<team> full = {
    {5, 1, 10, 10}, {1, 3, 100, 90}, {3, 2, 50, 40}, {2, 2, 50, 40},
    {4, 2, 60, 40}, {6, 0, 0, -1},   {7, 0, 0, -1},
};

// A subset keeps the full board's order and is placed among itself: places from 1,
// the teams that tie on the full board tie here, and the full board's places come
// back beside the new ones.
TEST_F(TeamSubset, RanksTheTeamsKeptAmongThemselves)
{
    struct subset_case {
        const char *what;
        std::vector<int> ids;
        const char *board;
        std::vector<int> full_places;
    };
    const subset_case cases[] = {
        {"everyone",
         {1, 2, 3, 4, 5, 6, 7},
         "1:1-1 2:2-3 3:2-3 4:4-4 5:5-5 6:6-7 7:6-7",
         {1, 2, 2, 4, 5, 6, 6}},
        {"the tie and what follows it", {5, 4, 3, 2}, "2:1-2 3:1-2 4:3-3 5:4-4", {2, 2, 4, 5}},
        {"one of the tied teams", {2, 4}, "2:1-1 4:2-2", {2, 4}},
        {"the teams of the last rank", {7, 6}, "6:1-2 7:1-2", {6, 6}},
        {"ids that are no team, and one listed twice", {99, 4, -1, 4, 0}, "4:1-1", {4}},
        {"nobody", {}, "", {}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        TearDown();
        SetUp();
        place_teams(full);
        std::vector<int> places(8, -1);
        const int kept = rank_teams_among_themselves(
            c, t.ids.data(), static_cast<int>(t.ids.size()), places.data(), 8);
        EXPECT_EQ(static_cast<int>(t.full_places.size()), kept);
        EXPECT_EQ(t.board, qor_test::places_text(c));
        places.resize(t.full_places.size());
        EXPECT_EQ(t.full_places, places);
    }
}

// The teams left out are no users of the contest any more: user_by_id finds the kept
// entries where they now stand and none of the others, and the left-out entries lie
// behind the kept ones with their own results.
TEST_F(TeamSubset, TeamsLeftOutAreNoUsers)
{
    place_teams(full);
    const int ids[] = {4, 1};
    ASSERT_EQ(2, keep_teams(c, ids, 2));
    EXPECT_EQ(2, c->user_count);
    EXPECT_EQ(&c->user_table[0], c->user_by_id[1]);
    EXPECT_EQ(&c->user_table[1], c->user_by_id[4]);
    EXPECT_EQ(3, c->user_table[0].total_score);
    EXPECT_EQ(2, c->user_table[1].total_score);
    for (const int id : {2, 3, 5, 6, 7}) {
        EXPECT_EQ(nullptr, c->user_by_id[id]) << id;
        EXPECT_EQ(0, contest_check_user(c, id)) << id;
    }
    std::vector<int> behind;
    for (int i = 2; i < 7; i++)
        behind.push_back(c->user_table[i].id);
    EXPECT_EQ((std::vector<int>{2, 3, 5, 6, 7}), behind);
    EXPECT_EQ(1, c->user_table[4].total_score); // team 5's entry, whole
}

// Teams left out before the passes take their runs with them: the problems' counts,
// the first to solve and the ranking of the others are as if they had never taken part.
TEST_F(TeamSubset, TeamsLeftOutBeforeThePassesCountForNothing)
{
    qor_test::add_problem(c, 1, "A");
    qor_test::add_problem(c, 2, "B");
    for (const int id : {1, 2, 3})
        ASSERT_EQ(0, contest_add_user(c, id, "team"));
    struct run {
        int user, problem, status, minute;
    };
    const run runs[] = {
        {1, 1, ST_OK, 5},  {2, 1, ST_WA, 8}, {2, 1, ST_OK, 10},
        {3, 1, ST_OK, 30}, {1, 2, ST_OK, 6}, {3, 2, ST_OK, 50},
    };
    for (const run &r : runs)
        ASSERT_EQ(0,
                  add_submit_body(c, r.user, r.problem, lang, r.status, 1, r.minute * 60, 0, ""));
    const int ids[] = {2, 3};
    ASSERT_EQ(2, keep_teams(c, ids, 2));
    qor_test::run_passes(c);
    EXPECT_EQ("3:1-1 2:2-2", qor_test::places_text(c));
    const problem &a = c->problem_table[0];
    EXPECT_EQ(2, a.n_solved);
    EXPECT_EQ(3, a.n_counted);
    EXPECT_EQ(1, c->problem_table[1].n_solved);
    const user *const second = c->user_by_id[2];
    ASSERT_NE(nullptr, second);
    EXPECT_TRUE(second->pflags[0] & pf_first); // team 1's earlier run no longer counts
    EXPECT_TRUE(c->user_by_id[3]->pflags[1] & pf_first);
}

// On a filtered board the full board's medals stay with their teams through their full
// places, while award_medal on the new places gives the medals of the subset's ranks.
TEST_F(TeamSubset, MedalsOfTheFullBoard)
{
    place_teams(full);
    const medal_counts m = {1, 2, 1};
    const int ids[] = {4, 5, 6};
    int places[3] = {0, 0, 0};
    ASSERT_EQ(3, rank_teams_among_themselves(c, ids, 3, places, 3));
    std::string full_medals;
    std::string subset_medals;
    for (int i = 0; i < 3; i++) {
        full_medals += "-GSB"[medal_at_place(c, &c->user_table[i], places[i], &m)];
        subset_medals += "-GSB"[award_medal(c, &c->user_table[i], &m)];
    }
    EXPECT_EQ("B--", full_medals); // 4 was fourth: bronze; 5 fifth; 6 solved nothing
    EXPECT_EQ("GS-", subset_medals);
    EXPECT_EQ(medal_none, medal_at_place(c, &c->user_table[0], 0, &m));
    EXPECT_EQ(medal_none, medal_at_place(nullptr, &c->user_table[0], 1, &m));
    EXPECT_EQ(medal_none, medal_at_place(c, nullptr, 1, &m));
    EXPECT_EQ(medal_none, medal_at_place(c, &c->user_table[0], 1, nullptr));
}

// What cannot be kept or ranked changes nothing.
TEST_F(TeamSubset, RefusalsChangeNothing)
{
    place_teams(full);
    const std::string before = qor_test::places_text(c);
    const int ids[] = {1, 2, 3};
    int places[2] = {0, 0};
    EXPECT_EQ(-1, keep_teams(nullptr, ids, 3));
    EXPECT_EQ(-1, keep_teams(c, nullptr, 3));
    EXPECT_EQ(-1, keep_teams(c, ids, -1));
    EXPECT_EQ(-1, rank_teams_among_themselves(c, ids, 3, places, 2)); // three kept, room for two
    EXPECT_EQ(-1, rank_teams_among_themselves(c, nullptr, 1, nullptr, 0));
    EXPECT_EQ(-1, rank_teams_among_themselves(nullptr, ids, 3, nullptr, 0));
    EXPECT_EQ(before, qor_test::places_text(c));
    EXPECT_EQ(0, places[0]);
    c->cmp_users = nullptr;
    EXPECT_EQ(-1, rank_teams_among_themselves(c, ids, 3, nullptr, 0));
    EXPECT_EQ(before, qor_test::places_text(c));
    EXPECT_EQ(0, keep_teams(c, nullptr, 0));
    EXPECT_EQ(0, c->user_count);
}

} // namespace
