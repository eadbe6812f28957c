// Tests of the Contest API objects: the judgement types' penalty as each scoring
// system counts a run, the answers that are no object of the contest, and the
// awards as objects.
#include "web/contest_api.h"

#include "contest/awards.h"
#include "contest/contest.h"
#include "contest/contest_clock.h"
#include "contest/scoring.h"
#include "contest/standings_pass.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <vector>

namespace
{

// A contest from new_contest has to go back through free_contest; the default deleter of
// unique_ptr would use delete instead.
struct contest_deleter {
    void operator()(contest *c) const
    {
        free_contest(c);
    }
};

// Asks for the whole list, by a null id, of a contest in which only type and flags are set, and
// returns it parsed. The check is an EXPECT because ASSERT macros cannot be used in a function
// that returns a value; an unparsable body throws, which fails the test.
nlohmann::json types_of(int type, int flags)
{
    std::unique_ptr<contest, contest_deleter> c(new_contest());
    c->contest_type = type;
    c->flags = flags;
    contest_clock k{};
    k.start = -1;
    std::string body;
    EXPECT_EQ(contest_api_answer(c.get(), &k, "judgement-types", nullptr, &body), 0);
    return nlohmann::json::parse(body);
}

// A missing "penalty" member differs from one that is false: the CPR contest leaves it out, while
// the ACM contest has it as false. Under ICPC a compile error is penalized until flag_ignore_ce
// turns it off, and "JE" is not penalized.
TEST(ContestApi, JudgementTypesPenalizeWhatTheScoringCounts)
{
    struct row {
        int type;
        int flags;
        const char *id;
        bool has_penalty;
        bool penalty;
        bool solved;
    };
    const row rows[] = {
        {CONTEST_ICPC, 0, "AC", true, false, true},
        {CONTEST_ICPC, 0, "WA", true, true, false},
        {CONTEST_ICPC, 0, "CE", true, true, false},
        {CONTEST_ICPC, flag_ignore_ce, "CE", true, false, false},
        {CONTEST_ICPC, 0, "JE", true, false, false},
        {CONTEST_ICPC, 0, "TLE", true, true, false},
        {CONTEST_ACM, flag_acm, "WA", true, false, false},
        {CONTEST_CPR, 0, "WA", false, false, false},
    };
    for (const row &r : rows) {
        // Without this flag a judgement type missing from the answer would pass, since none of the
        // checks in the loop would run.
        bool found = false;
        for (const auto &t : types_of(r.type, r.flags)) {
            if (t["id"] != r.id)
                continue;
            found = true;
            EXPECT_EQ(t.contains("penalty"), r.has_penalty) << r.type << " " << r.id;
            // The const operator[] of nlohmann::json must not be used with an absent key, so the
            // value is read only where the member is expected.
            if (r.has_penalty) {
                EXPECT_EQ(t["penalty"], r.penalty) << r.type << " " << r.id;
            }
            EXPECT_EQ(t["solved"], r.solved) << r.type << " " << r.id;
        }
        EXPECT_TRUE(found) << r.id;
    }
}

// A collection without members is still an answer: "groups" gives 0, and only the id "g" in it
// gives 404. An id under "state" or under the contest itself is 404 as well, and "awards" is not
// answered here but by contest_api_awards.
TEST(ContestApi, UnknownEndpointsAndIdsAre404)
{
    std::unique_ptr<contest, contest_deleter> c(new_contest());
    c->contest_type = CONTEST_ICPC;
    contest_clock k{};
    k.start = -1;
    struct row {
        const char *endpoint;
        const char *id;
        int answer;
    };
    const row rows[] = {
        {"awards", nullptr, 404},
        {"state", "x", 404},
        {"", "1", 404},
        {"teams", "17", 404},
        {"groups", nullptr, 0},
        {"groups", "g", 404},
        {"judgement-types", "AC", 0},
        {"judgement-types", "XX", 404},
    };
    for (const row &r : rows) {
        // Filled beforehand to show that a 404 leaves the caller's text alone.
        std::string body = "untouched";
        EXPECT_EQ(contest_api_answer(c.get(), &k, r.endpoint, r.id, &body), r.answer)
            << r.endpoint << " " << (r.id ? r.id : "");
        if (r.answer != 0) {
            EXPECT_EQ(body, "untouched");
        }
    }
    EXPECT_EQ(contest_api_answer(nullptr, &k, "", nullptr, nullptr), -1);
}

// The contest's penalty_time: the minutes every problem counts for a rejected run,
// 20 when they differ (the API has one value per contest), 0 in an acm contest.
TEST(ContestApi, PenaltyTimeIsTheProblemsSharedPenalty)
{
    struct row {
        int type;
        std::vector<int> penalties; // per problem: its acm_run_penalty, -1 for none
        int minutes;
    };
    // {10, -1} falls back to 20 because one problem sets 10 and the other sets nothing, while {20,
    // -1} gives 20 either way. {0} gives 0: a penalty set to zero is a value of its own and not
    // the same as none. The ACM row gives 0 although its problems agree on 10.
    const row rows[] = {
        {CONTEST_ICPC, {}, 20},       {CONTEST_ICPC, {-1, -1}, 20}, {CONTEST_ICPC, {10, 10}, 10},
        {CONTEST_ICPC, {10, -1}, 20}, {CONTEST_ICPC, {20, -1}, 20}, {CONTEST_ICPC, {0}, 0},
        {CONTEST_ACM, {10, 10}, 0},
    };
    for (const row &r : rows) {
        std::unique_ptr<contest, contest_deleter> c(new_contest());
        c->contest_type = r.type;
        for (const int minutes : r.penalties) {
            // The count is raised in the subscript, so the name below uses problem_count - 1 and
            // the first problem becomes "A".
            problem &p = c->problem_table[c->problem_count++];
            init_problem(&p);
            p.short_name[0] = static_cast<char>('A' + c->problem_count - 1);
            // The separate flag is what tells a penalty of 0 from no penalty, as the number is 0
            // in both cases.
            p.has_acm_run_penalty = minutes >= 0;
            p.acm_run_penalty = minutes >= 0 ? minutes : 0;
        }
        contest_clock k{};
        k.start = -1;
        std::string body;
        ASSERT_EQ(contest_api_answer(c.get(), &k, "", nullptr, &body), 0);
        EXPECT_EQ(nlohmann::json::parse(body)["penalty_time"], r.minutes)
            << r.type << " with " << r.penalties.size() << " problems";
    }
}

// An ICPC contest of four placed teams: 1 and 2 tied on all three keys, 3 behind
// them, 4 with nothing solved.
std::unique_ptr<contest, contest_deleter> placed_teams(int type)
{
    std::unique_ptr<contest, contest_deleter> c(new_contest());
    c->contest_type = type;
    // Set by hand for whatever type is passed, so a CPR contest is ordered and placed just the
    // same and differs only in contest_type.
    c->cmp_users = cmp_users_icpc;
    struct totals {
        int solved;
        int penalty;
        int last;
    };
    const totals teams[] = {{2, 100, 60}, {2, 100, 60}, {1, 50, 50}, {0, 0, -1}};
    for (const totals &t : teams) {
        // Ids run from 1 to 4 in the order of the table; they are the strings expected in
        // "team_ids".
        const int id = c->user_count + 1;
        EXPECT_EQ(0, contest_add_user(c.get(), id, ("t" + std::to_string(id)).c_str()));
        user &u = c->user_table[c->user_count - 1];
        u.total_score = t.solved;
        // The table gives minutes and the user holds seconds, so 100 becomes 6000; last_solved is
        // stored as given.
        u.penalty = t.penalty * 60;
        u.last_solved = t.last;
    }
    // Sorting has to come before set_places, which gives out the places along the sorted order.
    EXPECT_EQ(0, sort_users(c.get()));
    set_places(c.get());
    return c;
}

// The four teams hold places 1, 1, 3 and 4. One gold goes to both tied teams, and with two silvers
// the medals reach to place 1 + 2 = 3, which gives team 3 silver. With gold alone that team has no
// medal and becomes the honorable mention.
TEST(ContestApi, AwardsAreTheComputedAwardsAsObjects)
{
    const medal_counts gold_and_silver{1, 2, 0};
    const medal_counts gold_only{1, 0, 0};
    // nlohmann::json reads a braced list of pairs that each begin with a string as an object;
    // {"1", "2"} holds plain strings and so becomes an array.
    const nlohmann::json gold = {
        {"id", "gold-medal"}, {"citation", "Gold medal winner"}, {"team_ids", {"1", "2"}}};
    const nlohmann::json winner = {
        {"id", "winner"}, {"citation", "Contest winner"}, {"team_ids", {"1", "2"}}};
    const nlohmann::json silver = {
        {"id", "silver-medal"}, {"citation", "Silver medal winner"}, {"team_ids", {"3"}}};
    const nlohmann::json rank1 = {
        {"id", "rank-1"}, {"citation", "Rank 1"}, {"team_ids", {"1", "2"}}};
    const nlohmann::json rank3 = {{"id", "rank-3"}, {"citation", "Rank 3"}, {"team_ids", {"3"}}};
    const nlohmann::json honorable = {
        {"id", "honorable-mention"}, {"citation", "Honorable mention"}, {"team_ids", {"3"}}};
    struct row {
        int type;
        // Null means that no medals are set, which is not the same as an empty list of awards:
        // winner and ranks remain.
        const medal_counts *m;
        const char *id;
        int answer;
        nlohmann::json body; // the answer's document when it is 0
    };
    const row rows[] = {
        // the ties share gold; rank 3 is within gold + silver; each shared rank of a team
        // with a solved problem is an award (rank 2 is nobody's, the last team has none)
        {CONTEST_ICPC, &gold_and_silver, nullptr, 0,
         nlohmann::json::array({winner, gold, silver, rank1, rank3})},
        {CONTEST_ICPC, &gold_and_silver, "silver-medal", 0, silver},
        {CONTEST_ICPC, &gold_only, "silver-medal", 404, nullptr},
        {CONTEST_ICPC, &gold_only, "rank-2", 404, nullptr},
        {CONTEST_ICPC, &gold_only, "rank-3", 0, rank3},
        // a ranked team without a medal is mentioned; every team has a medal here
        {CONTEST_ICPC, &gold_only, "honorable-mention", 0, honorable},
        {CONTEST_ICPC, &gold_and_silver, "honorable-mention", 404, nullptr},
        // without medals nobody is mentioned
        {CONTEST_ICPC, nullptr, nullptr, 0, nlohmann::json::array({winner, rank1, rank3})},
        {CONTEST_ICPC, &gold_and_silver, "bronze-medal", 404, nullptr},
        // a contest ranked by score has no awards
        {CONTEST_CPR, &gold_and_silver, nullptr, 0, nlohmann::json::array()},
    };
    for (const row &r : rows) {
        // Each row gets its own contest, so no row depends on what an earlier call did to it.
        const auto c = placed_teams(r.type);
        std::string body = "untouched";
        EXPECT_EQ(contest_api_awards(c.get(), r.m, r.id, &body), r.answer)
            << r.type << " " << (r.id ? r.id : "");
        if (r.answer == 0) {
            // Compares parsed documents, so spacing and the order of members do not matter, but
            // the order of the awards in the array does.
            EXPECT_EQ(nlohmann::json::parse(body), r.body) << body;
            EXPECT_EQ(body.back(), '\n');
        } else {
            EXPECT_EQ(body, "untouched");
        }
    }
    // A null contest or a null body is a misuse and gives -1, apart from the 404 for an award that
    // does not exist.
    std::string body;
    EXPECT_EQ(contest_api_awards(nullptr, &gold_only, nullptr, &body), -1);
    EXPECT_EQ(contest_api_awards(placed_teams(CONTEST_ICPC).get(), &gold_only, nullptr, nullptr),
              -1);
}

} // namespace
