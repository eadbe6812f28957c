// awards_test.cpp - the winner, the medals, the first to solve each problem and the
// group winners of a placed contest.
#include "contest/awards.h"

#include "contest/contest_merge.h"
#include "contest/scoring.h"
#include "contest/standings_pass.h"
#include "core/tracked_mem.h"
#include "support/contest_build.h"

#include <gtest/gtest.h>

#include <climits>
#include <initializer_list>
#include <string>
#include <vector>

namespace
{

constexpr int lang = 1;

// A team of a table built from totals: solved problems, penalty minutes and the
// minute of its last accepted run.
struct team {
    int solved;
    int penalty;
    int last;
};

class Awards : public testing::Test
{
  protected:
    void SetUp() override
    {
        c = new_contest();
        ASSERT_NE(nullptr, c);
        c->duration = 18000;
        c->elapsed = 18000;
        ASSERT_EQ(0, contest_add_language(c, lang, "GNU C", "gcc", "", ""));
        qor_test::make_icpc(c);
    }
    void TearDown() override
    {
        qor_free(c);
    }

    // Teams 1, 2, 3 ... with the given totals, sorted and placed.
    void place_teams(const std::vector<team> &teams)
    {
        for (const team &t : teams)
            qor_test::add_icpc_totals(c, c->user_count + 1, t.solved, t.penalty, t.last);
        qor_test::place_teams(c);
    }

    // The awards as text, one line each: "id|citation|team ids".
    std::string awards_of(const medal_counts *m, const std::vector<const char *> &ids,
                          const award_group *groups = nullptr, int n_groups = 0)
    {
        award_list out{};
        int max_awards = 0;
        int max_teams = 0;
        EXPECT_EQ(0, award_room(c, groups, n_groups, &max_awards, &max_teams));
        std::vector<award> awards(static_cast<size_t>(max_awards));
        std::vector<int> teams(static_cast<size_t>(max_teams));
        out = award_list{awards.data(), max_awards, teams.data(), max_teams, -1, -1};
        const int n = compute_awards(c, m, ids.data(), groups, n_groups, &out);
        EXPECT_EQ(n, out.n_awards);
        std::string text;
        for (int k = 0; k < out.n_awards; k++) {
            const award &a = awards[static_cast<size_t>(k)];
            text += std::string(a.id) + "|" + a.citation + "|";
            for (int t = 0; t < a.n_teams; t++)
                text += (t ? " " : "") + std::to_string(teams[a.first_team + t]);
            text += "\n";
        }
        return text;
    }

    // The medal of every table entry, in table order: G, S, B or "-".
    std::string medals_of(const medal_counts &m)
    {
        std::string marks;
        for (int i = 0; i < c->user_count; i++)
            marks += "-GSB"[award_medal(c, &c->user_table[i], &m)];
        return marks;
    }

    contest *c = nullptr;
};

// Medals go by the shared rank: teams tied across a boundary all get the better
// medal, the next rank goes on from the sums of the counts, and a team with no
// solved problem gets none whatever its rank.
TEST_F(Awards, MedalsByRank)
{
    struct medal_case {
        const char *what;
        std::vector<team> teams; // placed in this order
        medal_counts counts;
        const char *medals;
    };
    const team solo = {1, 10, 10};
    const team tied = {1, 20, 20};
    const team low = {1, 30, 30}; // ranks below the ties
    const team none = {0, 0, -1};
    const medal_case cases[] = {
        {"twelve medals, no ties",
         {{9, 1, 1},
          {8, 1, 1},
          {7, 1, 1},
          {6, 1, 1},
          {5, 1, 1},
          {4, 1, 1},
          {3, 1, 1},
          {2, 1, 1},
          {1, 1, 1},
          {1, 2, 1},
          {1, 3, 1},
          {1, 4, 1},
          {1, 5, 1}},
         {4, 4, 4},
         "GGGGSSSSBBBB-"},
        {"ranks 4-5 tied across the gold boundary",
         {{5, 1, 1}, {4, 1, 1}, {3, 1, 1}, tied, tied, low},
         {4, 1, 1},
         "GGGGGB"},
        {"a tie across the silver boundary",
         {{3, 1, 1}, tied, tied, tied, low},
         {1, 2, 2},
         "GSSSB"},
        {"a tie at the end of bronze", {{3, 1, 1}, {2, 1, 1}, tied, tied, low}, {1, 1, 1}, "GSBB-"},
        {"the first rank tied, all of it gold", {tied, tied, tied, low}, {1, 1, 1}, "GGG-"},
        {"no gold", {{3, 1, 1}, {2, 1, 1}, solo}, {0, 2, 0}, "SS-"},
        {"only bronze", {{3, 1, 1}, {2, 1, 1}, solo}, {0, 0, 1}, "B--"},
        {"no counts", {{3, 1, 1}, solo}, {0, 0, 0}, "--"},
        {"negative counts count as none", {{3, 1, 1}, {2, 1, 1}, solo}, {-5, 1, -1}, "S--"},
        {"more medals than teams", {{3, 1, 1}, {2, 1, 1}, solo}, {4, 4, 4}, "GGG"},
        {"no solved problem, no medal", {solo, none, none}, {4, 4, 4}, "G--"},
        {"nobody solved anything", {none, none}, {4, 4, 4}, "--"},
        {"counts near the int limit", {{3, 1, 1}, {2, 1, 1}, solo}, {INT_MAX, INT_MAX, 1}, "GGG"},
        {"silver past the int limit", {{3, 1, 1}, solo}, {1, INT_MAX, INT_MAX}, "GS"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        TearDown();
        SetUp();
        place_teams(t.teams);
        EXPECT_EQ(t.medals, medals_of(t.counts));
    }
}

TEST_F(Awards, NoMedalOutsideAPlacedSolvedCountTable)
{
    place_teams({{2, 1, 1}, {1, 1, 1}});
    const medal_counts m = {1, 1, 1};
    EXPECT_EQ("GS", medals_of(m));
    EXPECT_EQ(medal_none, award_medal(c, &c->user_table[0], nullptr));
    EXPECT_EQ(medal_none, award_medal(nullptr, &c->user_table[0], &m));
    EXPECT_EQ(medal_none, award_medal(c, nullptr, &m));
    c->user_table[1].place_from = 0; // never placed
    EXPECT_EQ("G-", medals_of(m));
    c->contest_type = CONTEST_ACM;
    EXPECT_EQ("G-", medals_of(m));
    for (const int type : {int(CONTEST_ACM_SCORE), int(CONTEST_CPR), int(CONTEST_TSC), -1}) {
        SCOPED_TRACE(type);
        c->contest_type = type;
        EXPECT_EQ("--", medals_of(m));
    }
    EXPECT_STREQ("gold-medal", medal_award_id(medal_gold));
    EXPECT_STREQ("silver-medal", medal_award_id(medal_silver));
    EXPECT_STREQ("bronze-medal", medal_award_id(medal_bronze));
    EXPECT_EQ(nullptr, medal_award_id(medal_none));
    EXPECT_EQ(nullptr, medal_award_id(4));
}

// The whole list for tables of totals: the winner (every team of rank 1 that solved
// something), the medals with their teams in table order, and no award that nobody
// gets.
TEST_F(Awards, WinnerAndMedalLists)
{
    struct list_case {
        const char *what;
        std::vector<team> teams;
        medal_counts counts;
        const char *awards;
    };
    const list_case cases[] = {
        {"one winner",
         {{3, 10, 5}, {2, 10, 5}, {1, 10, 5}, {1, 20, 5}},
         {1, 1, 1},
         "winner|Contest winner|1\n"
         "gold-medal|Gold medal winner|1\n"
         "silver-medal|Silver medal winner|2\n"
         "bronze-medal|Bronze medal winner|3\n"},
        {"two winners sharing rank 1",
         {{3, 10, 5}, {3, 10, 5}, {1, 10, 5}},
         {1, 0, 2},
         "winner|Contest winner|1 2\n"
         "gold-medal|Gold medal winner|1 2\n"
         "bronze-medal|Bronze medal winner|3\n"},
        {"tied by the last solve broken, not shared",
         {{3, 10, 9}, {3, 10, 5}},
         {1, 1, 0},
         "winner|Contest winner|2\n"
         "gold-medal|Gold medal winner|2\n"
         "silver-medal|Silver medal winner|1\n"},
        {"no medals configured", {{3, 10, 5}, {1, 10, 5}}, {0, 0, 0}, "winner|Contest winner|1\n"},
        {"nobody solved anything", {{0, 0, -1}, {0, 0, -1}}, {4, 4, 4}, ""},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        TearDown();
        SetUp();
        place_teams(t.teams);
        EXPECT_EQ(t.awards, awards_of(&t.counts, {}));
    }
    TearDown();
    SetUp();
    place_teams({{3, 10, 5}, {1, 10, 5}});
    EXPECT_EQ("winner|Contest winner|1\n", awards_of(nullptr, {}));
}

// The first to solve a problem is the team of the first accepted run that counts:
// on the public board a run in the freeze counts for nobody, so the award goes to
// the first accepted run before it, or to no one; the jury's board counts every
// run. Runs that do not count (a check failure, a run after the end) win nothing.
TEST_F(Awards, FirstToSolveFollowsTheCountedRuns)
{
    struct run {
        int user, problem, status, minute;
    };
    const run runs[] = {
        {1, 1, ST_WA, 5},   {2, 1, ST_OK, 12},  {1, 1, ST_OK, 20}, {3, 1, ST_OK, 260}, // A
        {3, 2, ST_JE, 30},  {1, 2, ST_OK, 40},  // B: JE does not count
        {3, 3, ST_OK, 250}, {2, 3, ST_OK, 270}, // C: both in the freeze
        {2, 4, ST_OK, 100}, {3, 4, ST_AC, 100}, // D: the same minute
        {1, 5, ST_OK, 301},                     // E: after the end
        {3, 6, ST_OK, 200}, {1, 6, ST_OK, 245}, // F: before the freeze
    };
    struct view_case {
        const char *what;
        int freeze_from;
        const char *awards;
    };
    const view_case views[] = {
        {"public board, frozen from minute 240", 240 * 60,
         "winner|Contest winner|1\n"
         "first-to-solve-A|First to solve problem A|2\n"
         "first-to-solve-B|First to solve problem B|1\n"
         "first-to-solve-D|First to solve problem D|2\n"
         "first-to-solve-F|First to solve problem F|3\n"},
        {"jury's board", -1,
         "winner|Contest winner|3\n"
         "first-to-solve-A|First to solve problem A|2\n"
         "first-to-solve-B|First to solve problem B|1\n"
         "first-to-solve-C|First to solve problem C|3\n"
         "first-to-solve-D|First to solve problem D|2\n"
         "first-to-solve-F|First to solve problem F|3\n"},
    };
    for (const auto &v : views) {
        SCOPED_TRACE(v.what);
        TearDown();
        SetUp();
        c->elapsed = 300 * 60;
        c->freeze_from = v.freeze_from;
        const char *const names[] = {"A", "B", "C", "D", "E", "F"};
        for (int j = 0; j < 6; j++)
            qor_test::add_problem(c, j + 1, names[j]);
        for (const int id : {1, 2, 3})
            ASSERT_EQ(0, contest_add_user(c, id, "team"));
        for (const run &r : runs)
            ASSERT_EQ(
                0, add_submit_body(c, r.user, r.problem, lang, r.status, 1, r.minute * 60, 0, ""));
        qor_test::run_passes(c);
        EXPECT_EQ(v.awards, awards_of(nullptr, {"A", "B", "C", "D", "E", "F"}));
    }
}

// Award ids carry the problem ids the caller gives (the JSON scoreboard's, with
// their suffixes), not the short names; problems follow the table's order.
TEST_F(Awards, FirstToSolveTakesTheGivenProblemIds)
{
    qor_test::add_problem(c, 7, "A");
    qor_test::add_problem(c, 9, "A");
    for (const int id : {1, 2})
        ASSERT_EQ(0, contest_add_user(c, id, "team"));
    ASSERT_EQ(0, add_submit_body(c, 2, 9, lang, ST_OK, 1, 600, 0, ""));
    ASSERT_EQ(0, add_submit_body(c, 1, 7, lang, ST_OK, 1, 900, 0, ""));
    qor_test::run_passes(c);
    const medal_counts m = {1, 0, 0};
    EXPECT_EQ("winner|Contest winner|2\n"
              "gold-medal|Gold medal winner|2\n"
              "first-to-solve-A-7|First to solve problem A-7|1\n"
              "first-to-solve-A-9|First to solve problem A-9|2\n",
              awards_of(&m, {"A-7", "A-9"}));
}

// A group's winners are its teams of the best rank among its teams; ids that are no
// team of the contest, teams with nothing solved and a team listed twice change
// nothing, and a group nobody of which solved anything has no award.
TEST_F(Awards, GroupWinners)
{
    place_teams({{4, 10, 5}, {3, 10, 5}, {3, 10, 5}, {2, 10, 5}, {1, 10, 5}, {0, 0, -1}});
    const int north[] = {5, 3, 2, 99, 3};
    const int south[] = {4, 6};
    const int west[] = {6, 42};
    const award_group groups[] = {
        {"north", "North & Co", north, 5},
        {"south", nullptr, south, 2},
        {"west", "West", west, 2},
        {"none", "None", nullptr, 0},
    };
    EXPECT_EQ("winner|Contest winner|1\n"
              "group-winner-north|Winner(s) of group North & Co|2 3\n"
              "group-winner-south|Winner(s) of group south|4\n",
              awards_of(nullptr, {}, groups, 4));
}

// award_group_winners gives each group's winners as its award lists them.
TEST_F(Awards, GroupWinnersOneGroupAtATime)
{
    place_teams({{4, 10, 5}, {3, 10, 5}, {3, 10, 5}, {2, 10, 5}, {1, 10, 5}, {0, 0, -1}});
    const int north[] = {5, 3, 2, 99, 3};
    const int west[] = {6, 42};
    struct {
        award_group group;
        int room;
        int result;
        std::vector<int> winners;
    } const cases[] = {
        {{"north", "North", north, 5}, 6, 2, {2, 3}},
        {{"north", "North", north, 5}, 2, 2, {2, 3}},
        {{"north", "North", north, 5}, 1, AWARDS_NO_ROOM, {}},
        {{"west", "West", west, 2}, 6, 0, {}},
        {{"none", nullptr, nullptr, 0}, 6, 0, {}},
        {{nullptr, "No id", west, 2}, 6, AWARDS_REFUSED, {}},
        {{"bad", "Bad", nullptr, 2}, 6, AWARDS_REFUSED, {}},
    };
    for (const auto &t : cases) {
        std::vector<int> ids(6, 0);
        const int n = award_group_winners(c, &t.group, ids.data(), t.room);
        EXPECT_EQ(t.result, n) << (t.group.id ? t.group.id : "(null)");
        if (n >= 0) {
            EXPECT_EQ(t.winners, std::vector<int>(ids.begin(), ids.begin() + n));
        }
    }
    const award_group north_group{"north", "North", north, 5};
    int id = 0;
    EXPECT_EQ(AWARDS_REFUSED, award_group_winners(nullptr, &north_group, &id, 1));
    EXPECT_EQ(AWARDS_REFUSED, award_group_winners(c, nullptr, &id, 1));
    EXPECT_EQ(AWARDS_REFUSED, award_group_winners(c, &north_group, nullptr, 1));
}

TEST_F(Awards, ContestsNotRankedBySolvedProblemsHaveNone)
{
    place_teams({{3, 10, 5}, {1, 10, 5}});
    const medal_counts m = {1, 1, 1};
    c->contest_type = CONTEST_ACM;
    EXPECT_EQ("winner|Contest winner|1\n"
              "gold-medal|Gold medal winner|1\n"
              "silver-medal|Silver medal winner|2\n",
              awards_of(&m, {}));
    for (const int type : {CONTEST_ACM_SCORE, CONTEST_CPR, CONTEST_TSC}) {
        SCOPED_TRACE(type);
        c->contest_type = type;
        EXPECT_EQ("", awards_of(&m, {}));
    }
}

// Refused arguments list nothing; too little room lists nothing either, and the
// room award_room gives is always enough.
TEST_F(Awards, RefusalsAndRoom)
{
    qor_test::add_problem(c, 1, "A");
    qor_test::add_problem(c, 2, "B");
    for (const int id : {1, 2, 3})
        ASSERT_EQ(0, contest_add_user(c, id, "team"));
    ASSERT_EQ(0, add_submit_body(c, 1, 1, lang, ST_OK, 1, 600, 0, ""));
    ASSERT_EQ(0, add_submit_body(c, 2, 1, lang, ST_OK, 1, 600, 0, ""));
    ASSERT_EQ(0, add_submit_body(c, 2, 2, lang, ST_OK, 1, 900, 0, ""));
    ASSERT_EQ(0, add_submit_body(c, 3, 2, lang, ST_OK, 1, 900, 0, ""));
    qor_test::run_passes(c);
    const medal_counts m = {3, 0, 0};
    const int members[] = {1, 2, 3};
    const award_group group = {"g", "G", members, 3};
    const std::string long_id(AWARD_NAME_ID_LENGTH, 'x');
    const std::string longer_id(AWARD_NAME_ID_LENGTH + 1, 'x');
    const award_group long_group = {longer_id.c_str(), "G", members, 3};
    const award_group empty_group = {"", "G", members, 3};
    const award_group no_members = {"g", "G", nullptr, 3};
    const char *const ids[] = {"A", "B"};
    const char *const ids_null[] = {"A", nullptr};
    const char *const ids_empty[] = {"A", ""};
    const char *const ids_long[] = {"A", long_id.c_str()};
    const char *const ids_longer[] = {"A", longer_id.c_str()};

    int max_awards = 0;
    int max_teams = 0;
    ASSERT_EQ(0, award_room(c, &group, 1, &max_awards, &max_teams));
    EXPECT_EQ(4 + 2 + 1, max_awards);
    EXPECT_EQ(2 * 3 + 2 + 3, max_teams);
    std::vector<award> awards(static_cast<size_t>(max_awards));
    std::vector<int> teams(static_cast<size_t>(max_teams));
    // winner 2, gold 2 1 3, first to solve A 1 and B 2, group winner 2: 5 awards, 7 ids
    struct call_case {
        const char *what;
        const char *const *ids;
        const award_group *groups;
        int n_groups;
        int max_awards;
        int max_teams;
        bool null_arrays;
        int result;
    };
    const call_case calls[] = {
        {"enough room", ids, &group, 1, max_awards, max_teams, false, 5},
        {"exact room", ids, &group, 1, 5, 7, false, 5},
        {"a problem id of the longest length", ids_long, &group, 1, 5, 7, false, 5},
        {"one award short", ids, &group, 1, 4, 7, false, AWARDS_NO_ROOM},
        {"one team id short", ids, &group, 1, 5, 6, false, AWARDS_NO_ROOM},
        {"no room at all", ids, &group, 1, 0, 0, true, AWARDS_NO_ROOM},
        {"no problem ids", nullptr, &group, 1, 5, 7, false, AWARDS_REFUSED},
        {"a null problem id", ids_null, &group, 1, 5, 7, false, AWARDS_REFUSED},
        {"an empty problem id", ids_empty, &group, 1, 5, 7, false, AWARDS_REFUSED},
        {"a problem id too long", ids_longer, &group, 1, 5, 7, false, AWARDS_REFUSED},
        {"null groups", ids, nullptr, 1, 5, 7, false, AWARDS_REFUSED},
        {"a group id too long", ids, &long_group, 1, 5, 7, false, AWARDS_REFUSED},
        {"an empty group id", ids, &empty_group, 1, 5, 7, false, AWARDS_REFUSED},
        {"a group without its members", ids, &no_members, 1, 5, 7, false, AWARDS_REFUSED},
        {"null arrays with room", ids, &group, 1, 5, 7, true, AWARDS_REFUSED},
    };
    for (const auto &t : calls) {
        SCOPED_TRACE(t.what);
        award_list out{t.null_arrays ? nullptr : awards.data(),
                       t.max_awards,
                       t.null_arrays ? nullptr : teams.data(),
                       t.max_teams,
                       7,
                       7};
        EXPECT_EQ(t.result, compute_awards(c, &m, t.ids, t.groups, t.n_groups, &out));
        EXPECT_EQ(t.result > 0 ? t.result : 0, out.n_awards);
        EXPECT_EQ(t.result > 0 ? 7 : 0, out.n_team_ids);
    }
    EXPECT_EQ(std::string("first-to-solve-") + long_id, awards[3].id);
    award_list out{awards.data(), max_awards, teams.data(), max_teams, 0, 0};
    EXPECT_EQ(AWARDS_REFUSED, compute_awards(nullptr, &m, ids, nullptr, 0, &out));
    EXPECT_EQ(AWARDS_REFUSED, compute_awards(c, &m, ids, nullptr, 0, nullptr));
    EXPECT_EQ(-1, award_room(nullptr, nullptr, 0, &max_awards, &max_teams));
    EXPECT_EQ(-1, award_room(c, nullptr, 1, &max_awards, &max_teams));
    EXPECT_EQ(-1, award_room(c, nullptr, 0, nullptr, &max_teams));
    EXPECT_EQ(-1, award_room(c, nullptr, 0, &max_awards, nullptr));
}

} // namespace
