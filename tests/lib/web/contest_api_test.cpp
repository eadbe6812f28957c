// Tests of the Contest API objects: the judgement types' penalty as each scoring
// system counts a run, and the answers that are no object of the contest.
#include "web/contest_api.h"

#include "contest/contest.h"
#include "contest/contest_clock.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

namespace
{

struct contest_deleter {
    void operator()(contest *c) const
    {
        free_contest(c);
    }
};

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
        bool found = false;
        for (const auto &t : types_of(r.type, r.flags)) {
            if (t["id"] != r.id)
                continue;
            found = true;
            EXPECT_EQ(t.contains("penalty"), r.has_penalty) << r.type << " " << r.id;
            if (r.has_penalty) {
                EXPECT_EQ(t["penalty"], r.penalty) << r.type << " " << r.id;
            }
            EXPECT_EQ(t["solved"], r.solved) << r.type << " " << r.id;
        }
        EXPECT_TRUE(found) << r.id;
    }
}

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
        std::string body = "untouched";
        EXPECT_EQ(contest_api_answer(c.get(), &k, r.endpoint, r.id, &body), r.answer)
            << r.endpoint << " " << (r.id ? r.id : "");
        if (r.answer != 0) {
            EXPECT_EQ(body, "untouched");
        }
    }
    EXPECT_EQ(contest_api_answer(nullptr, &k, "", nullptr, nullptr), -1);
}

} // namespace
