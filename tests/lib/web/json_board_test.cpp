// json_board_test.cpp - the standings as a JSON scoreboard.
#include "web/json_board.h"

#include "contest/contest.h"
#include "contest/contest_clock.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace
{

using nlohmann::json;

class JsonBoard : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        setenv("TZ", "MSK-3", 1);
        tzset();
        c = new_contest();
        ASSERT_NE(nullptr, c);
        c->contest_id = 21;
        c->duration = 18000;
        c->start_time = 1709276400; // 2024-03-01 10:00 +03:00
        c->current_time = c->start_time + 5400;
        copy_field(c->name, "Cup &amp; Co");
        ASSERT_EQ(0, contest_add_user(c, 17, "Ann"));
        u = &c->user_table[0];
        u->place_from = u->place_to = 1;
    }
    void TearDown() override
    {
        qor_free(c);
        unsetenv("TZ");
        tzset();
    }

    problem &add_problem(const char *short_name, const char *long_name, int cfg_names = 0)
    {
        problem &p = c->problem_table[c->problem_count++];
        init_problem(&p);
        p.id = c->problem_count;
        copy_field(p.short_name, short_name);
        copy_field(p.long_name, long_name);
        p.cfg_names = cfg_names;
        return p;
    }

    json board()
    {
        contest_clock k{};
        EXPECT_EQ(0, contest_read_clock(c, 0, &k));
        const std::string out =
            qor_test::stdout_of([&] { EXPECT_EQ(0, print_json_board(c, &k, "1-2")); });
        EXPECT_EQ('\n', out.back());
        return json::parse(out);
    }

    contest *c = nullptr;
    user *u = nullptr;
};

TEST_F(JsonBoard, ProblemIdsFollowTheIdentifierPattern)
{
    struct id_case {
        const char *short_name;
        const char *id;
    };
    const id_case cases[] = {
        {"A", "A"},     {"B.2", "B.2"}, {"x y", "x_y"}, {".a.", "_a_"},
        {"-A-", "_A-"}, {"", "p6"},     {"Ж", "__"},    {"a\\\"b", "a_b"},
    };
    for (const auto &t : cases)
        add_problem(t.short_name, "n", t.short_name[0] == 'a');
    c->contest_type = CONTEST_ICPC;
    const json b = board();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(cases[i].short_name);
        EXPECT_EQ(cases[i].id, b["problems"][i]["id"]);
        EXPECT_EQ(cases[i].id, b["rows"][0]["problems"][i]["problem_id"]);
    }
}

// Ids are unique within a contest: problems whose ids would be equal, as their
// short names stand or once cleaned, get "-" and their ejudge id; ids that no
// other problem shares stay as they are.
TEST_F(JsonBoard, ProblemIdsAreUniqueWithinTheContest)
{
    struct named {
        std::string short_name;
        int ejudge_id;
        std::string id;
    };
    struct contest_case {
        const char *what;
        std::vector<named> problems;
    };
    const contest_case cases[] = {
        {"cleaned alike", {{"Я", 1, "__-1"}, {"Ж", 2, "__-2"}, {"A", 3, "A"}}},
        {"cleaned like another's own name",
         {{"x y", 4, "x_y-4"}, {"B", 9, "B"}, {"x_y", 5, "x_y-5"}}},
        {"equal short names", {{"A", 1, "A-1"}, {"A", 2, "A-2"}, {"B", 3, "B"}}},
        {"an empty name and its stand-in", {{"", 6, "p6-6"}, {"p6", 7, "p6-7"}}},
        {"the appended id taken by another problem",
         {{"A-1", 9, "A-1"}, {"A", 1, "A-1-2"}, {"A", 2, "A-2"}}},
        {"ejudge ids repeated", {{"A", 1, "A-1"}, {"A", 1, "A-1-2"}, {"A", 1, "A-1-3"}}},
        {"unique ids untouched", {{"A", 1, "A"}, {"x y", 2, "x_y"}, {"Я", 3, "__"}}},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        init_contest(c);
        ASSERT_EQ(0, contest_add_user(c, 17, "Ann"));
        for (const named &n : t.problems)
            add_problem(n.short_name.c_str(), "n").id = n.ejudge_id;
        c->contest_type = CONTEST_ICPC;
        const json b = board();
        ASSERT_EQ(t.problems.size(), b["problems"].size());
        for (size_t i = 0; i < t.problems.size(); ++i) {
            SCOPED_TRACE(t.problems[i].short_name);
            EXPECT_EQ(t.problems[i].id, b["problems"][i]["id"]);
            EXPECT_EQ(t.problems[i].id, b["rows"][0]["problems"][i]["problem_id"]);
        }
    }
}

TEST_F(JsonBoard, NamesAreDecodedAndBadBytesReplaced)
{
    add_problem("A", "Guess the \\\"Secret\\\" Number &amp;", 1);
    add_problem("B", "Queue &amp; Stack");
    copy_field(u->name, "Team &quot;Bit&quot; \xff\xfe&amp; Co");
    c->contest_type = CONTEST_ICPC;
    const json b = board();
    EXPECT_EQ("Cup & Co", b["name"]);
    EXPECT_EQ("Guess the \"Secret\" Number &amp;", b["problems"][0]["name"]);
    EXPECT_EQ("Queue & Stack", b["problems"][1]["name"]);
    EXPECT_EQ("Team \"Bit\" \xef\xbf\xbd\xef\xbf\xbd& Co", b["rows"][0]["team_name"]);
}

TEST_F(JsonBoard, SolvedCountScoring)
{
    add_problem("A", "a");
    add_problem("B", "b");
    u->pflags[0] = pf_tried | pf_solved | pf_first;
    u->score[0] = 1;
    u->attempts[0] = 3;
    u->time[0] = 1859; // minute 30
    u->attempts[1] = 1;
    u->pending[1] = 2;
    u->time[1] = 600;
    u->total_score = 1;
    u->penalty = 70 * 60;
    c->contest_type = CONTEST_ICPC;
    const json b = board();
    EXPECT_EQ("icpc", b["scoring"]);
    EXPECT_EQ("2024-03-01T11:30:00.000+03:00", b["time"]);
    EXPECT_EQ("1:30:00.000", b["contest_time"]);
    EXPECT_EQ("5:00:00.000", b["duration"]);
    EXPECT_EQ("2024-03-01T10:00:00.000+03:00", b["state"]["started"]);
    EXPECT_TRUE(b["state"]["ended"].is_null());
    EXPECT_TRUE(b["state"]["frozen"].is_null());
    const json &row = b["rows"][0];
    EXPECT_EQ(json::parse(R"({"num_solved": 1, "total_time": 70, "time": 30})"), row["score"]);
    EXPECT_EQ(json::parse(R"([{"problem_id": "A", "num_judged": 3, "num_pending": 0,
                               "solved": true, "time": 30, "first_to_solve": true},
                              {"problem_id": "B", "num_judged": 1, "num_pending": 2,
                               "solved": false, "first_to_solve": false}])"),
              row["problems"]);
    EXPECT_EQ("17", row["team_id"]);
    EXPECT_EQ(1, row["rank"]);
    EXPECT_EQ("1", row["place"]);
}

// A zero length prints without a sign: the duration of a contest that has none,
// the contest time at the start and before it.
TEST_F(JsonBoard, ZeroRelativeTimesHaveNoSign)
{
    struct zero_case {
        const char *what;
        int duration;
        int now; // seconds from the start
        const char *duration_text;
        const char *contest_time;
    };
    const zero_case cases[] = {
        {"no duration, at the start", 0, 0, "0:00:00.000", "0:00:00.000"},
        {"duration not given", -1, 59, "0:00:00.000", "0:00:59.000"},
        {"at the start", 18000, 0, "5:00:00.000", "0:00:00.000"},
        {"before the start", 18000, -600, "5:00:00.000", "0:00:00.000"},
    };
    c->contest_type = CONTEST_ICPC;
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        c->duration = t.duration;
        c->current_time = c->start_time + t.now;
        const json b = board();
        EXPECT_EQ(std::string(t.duration_text), b["duration"]);
        EXPECT_EQ(std::string(t.contest_time), b["contest_time"]);
    }
}

TEST_F(JsonBoard, PointScorings)
{
    add_problem("A", "a");
    add_problem("B", "b");
    u->place_to = 2;
    u->attempts[0] = 2;
    u->time[0] = 600;
    u->dscore[0] = 1122.5;
    u->score[0] = 40;
    u->attempts[1] = 1;
    u->dscore[1] = -3.0;
    u->score[1] = 0;
    u->total_dscore = 1122.5;
    u->total_score = 40;
    struct points_case {
        int type;
        const char *scoring;
        double a;
        double total;
    };
    const points_case cases[] = {{CONTEST_CPR, "cpr", 1122.5, 1122.5},
                                 {CONTEST_TSC, "tsc", 40, 40},
                                 {CONTEST_ACM_SCORE, "score", 40, 40}};
    for (const auto &t : cases) {
        SCOPED_TRACE(t.scoring);
        c->contest_type = t.type;
        const json b = board();
        EXPECT_EQ(t.scoring, b["scoring"]);
        const json &row = b["rows"][0];
        EXPECT_EQ("1-2", row["place"]);
        EXPECT_EQ(json({{"score", t.total}}), row["score"]);
        EXPECT_EQ(json({{"problem_id", "A"},
                        {"num_judged", 2},
                        {"num_pending", 0},
                        {"score", t.a},
                        {"time", 10}}),
                  row["problems"][0]);
        EXPECT_EQ(json({{"problem_id", "B"}, {"num_judged", 1}, {"num_pending", 0}, {"score", 0}}),
                  row["problems"][1]);
    }
}

TEST_F(JsonBoard, TypesWithoutScoreboardPrintNothing)
{
    contest_clock k{};
    ASSERT_EQ(0, contest_read_clock(c, 0, &k));
    c->contest_type = 3;
    EXPECT_EQ("", qor_test::stdout_of([&] { EXPECT_EQ(-1, print_json_board(c, &k, "1-2")); }));
    c->contest_type = CONTEST_ACM;
    EXPECT_EQ(-1, print_json_board(c, &k, nullptr));
    EXPECT_EQ(-1, print_json_board(c, nullptr, "1-2"));
    EXPECT_EQ(nullptr, scoring_name(3));
    EXPECT_STREQ("acm", scoring_name(CONTEST_ACM));
}

} // namespace
