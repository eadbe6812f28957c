// json_board_test.cpp - the standings as a JSON scoreboard.
#include "web/json_board.h"
#include "web/json_board_private.h"

#include "contest/contest.h"
#include "contest/contest_clock.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "support/test_files.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <rapidjson/writer.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <limits>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace
{

using nlohmann::json;

// Each test gets a contest 90 minutes into its five hours, with one user and no problems, and
// chooses the contest type itself because that decides the form of the scores. Boards are read
// either parsed, through board(), or as exact bytes, through text_of() and hashed_text().
class JsonBoard : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // POSIX counts zones westward, so MSK-3 is three hours east of UTC, the +03:00 in the
        // expected times. tzset makes the C library take up the new value.
        setenv("TZ", "MSK-3", 1);
        tzset();
        c = new_contest();
        ASSERT_NE(nullptr, c);
        c->contest_id = 21;
        c->duration = 18000;
        c->start_time = 1709276400; // 2024-03-01 10:00 +03:00
        c->current_time = c->start_time + 5400;
        // The entity in the name is decoded on the board, which shows "Cup & Co".
        copy_field(c->name, "Cup &amp; Co");
        ASSERT_EQ(0, contest_add_user(c, 17, "Ann"));
        // Points at row 0 of the table, the user with id 17. Tests that call init_contest reset
        // the contest and add their users anew, so they do not go through this pointer.
        u = &c->user_table[0];
        u->place_from = u->place_to = 1;
    }
    void TearDown() override
    {
        qor_free(c);
        // The zone is a setting of the whole process, so it is removed for the tests that follow.
        unsetenv("TZ");
        tzset();
    }

    // cfg_names tells how the names are escaped: zero for HTML entities, nonzero for backslashes.
    // The id is the position counted from 1; a test that needs another one sets it through the
    // returned reference.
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

    // Parsing loses layout and key order, so this suits tests of values; a document that is not
    // valid JSON throws and fails the test.
    json board()
    {
        const std::string out = text_of("1-2");
        EXPECT_EQ('\n', out.back());
        return json::parse(out);
    }

    // The document print_json_board prints with this event_id.
    std::string text_of(const char *event_id)
    {
        contest_clock k{};
        // The clock is read again for every board, so a test can change the contest's times
        // between two calls and see the effect.
        EXPECT_EQ(0, contest_read_clock(c, 0, &k));
        return qor_test::stdout_of([&] { EXPECT_EQ(0, print_json_board(c, &k, event_id)); });
    }

    // The document print_json_board_hashed prints.
    std::string hashed_text()
    {
        contest_clock k{};
        EXPECT_EQ(0, contest_read_clock(c, 0, &k));
        return qor_test::stdout_of([&] { EXPECT_EQ(0, print_json_board_hashed(c, &k)); });
    }

    // The event_id of the hashed board, which json_board_event_id gives too.
    std::string event_id()
    {
        const std::string printed = json::parse(hashed_text())["event_id"];
        contest_clock k{};
        EXPECT_EQ(0, contest_read_clock(c, 0, &k));
        // Sixteen hex digits and the closing zero byte.
        char id[17] = "";
        EXPECT_EQ(0, json_board_event_id(c, &k, id));
        EXPECT_EQ(printed, id);
        return printed;
    }

    user &add_user(int id, const char *name)
    {
        EXPECT_EQ(0, contest_add_user(c, id, name));
        user &added = c->user_table[c->user_count - 1];
        // user_count already includes the new user, so the third one gets place 3, shared with
        // nobody unless the test changes it.
        added.place_from = added.place_to = c->user_count;
        return added;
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
    // Cleaning works byte by byte: a Cyrillic letter is two bytes in UTF-8 and gives two
    // underscores. A dot is kept inside but not first or last, a dash anywhere but first. An empty
    // name becomes "p" and the position, here 6. The last name is first decoded from a\"b to a"b,
    // which leaves one byte to replace.
    const id_case cases[] = {
        {"A", "A"},     {"B.2", "B.2"}, {"x y", "x_y"}, {".a.", "_a_"},
        {"-A-", "_A-"}, {"", "p6"},     {"Ж", "__"},    {"a\\\"b", "a_b"},
    };
    // Only the last name begins with 'a', so it alone is marked as escaped with backslashes.
    for (const auto &t : cases)
        add_problem(t.short_name, "n", t.short_name[0] == 'a');
    c->contest_type = CONTEST_ICPC;
    const json b = board();
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        SCOPED_TRACE(cases[i].short_name);
        EXPECT_EQ(cases[i].id, b["problems"][i]["id"]);
        // A row refers to a problem by the same id the problem list gives; a reader joins the two
        // on it.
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
    // Where the appended id collides again, a further number from 2 on is added: with "A-1"
    // already a name, problem A of id 1 becomes "A-1-2". The unique name keeps its id even though
    // the clash involves it.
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
        // Wipes the problems and users of the previous case, which is why the user is added again.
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
    // With cfg_names set only the backslashes are decoded, so the &amp; stays as it is; problem B,
    // without it, has its entity decoded.
    add_problem("A", "Guess the \\\"Secret\\\" Number &amp;", 1);
    add_problem("B", "Queue &amp; Stack");
    // Neither 0xFF nor 0xFE can occur in UTF-8. Each is replaced on its own by U+FFFD, the three
    // bytes EF BF BD.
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
    // Problem B has a time but no solution, so its cell must come out without a "time" key.
    u->time[1] = 600;
    u->total_score = 1;
    // The penalty is kept in seconds and shown in minutes, as a total_time of 70.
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
    // Parsed objects are compared, so the order of the keys does not matter here; the tests of the
    // exact text cover that.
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
    // A missing or negative duration shows as zero, and so does the time before the start: -600 s
    // is not printed as a negative time.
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
    // The user holds places 1 to 2, which the board shows as "1-2".
    u->place_to = 2;
    u->attempts[0] = 2;
    u->time[0] = 600;
    u->dscore[0] = 1122.5;
    u->score[0] = 40;
    u->attempts[1] = 1;
    // A negative score is shown as 0 and, like a zero one, without a time.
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
    // CPR takes its numbers from dscore and total_dscore, the other two from score and
    // total_score. The values differ, so reading the wrong field would show.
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
        // nlohmann compares numbers by value, so this 0 also equals a 0.0 on the board.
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
    // Starts with a known text to show that a refused call leaves the caller's buffer alone.
    char id[17] = "kept";
    c->contest_type = 3;
    EXPECT_EQ(-1, json_board_event_id(c, &k, id));
    c->contest_type = CONTEST_ACM;
    EXPECT_EQ(-1, json_board_event_id(c, nullptr, id));
    EXPECT_EQ(-1, json_board_event_id(c, &k, nullptr));
    EXPECT_STREQ("kept", id);
    // A type without a name for its scoring is one the board refuses.
    EXPECT_EQ(nullptr, scoring_name(3));
    EXPECT_STREQ("acm", scoring_name(CONTEST_ACM));
}

// The text as nlohmann writes the same document: what the scoreboard printed
// before it was streamed, and what its readers were fed. Every layout, escape and
// number of the streamed text must be the same.
std::string nlohmann_text(const std::string &printed)
{
    // ordered_json keeps the keys in the order they were printed, where plain json would sort
    // them. The arguments ask for an indent of one space, non-ASCII characters left as they are,
    // and invalid bytes replaced instead of an exception.
    return nlohmann::ordered_json::parse(printed).dump(1, ' ', false,
                                                       json::error_handler_t::replace) +
           "\n";
}

TEST_F(JsonBoard, TextIsWhatNlohmannWritesOfTheSameDocument)
{
    struct text_case {
        const char *what;
        int type;
        int problems;
        int users;
        const char *name;
    };
    // The control characters are split over two literals because a hex escape takes in every hex
    // digit that follows: "\x01b" would be one escape, not two characters.
    const text_case cases[] = {
        {"no problems and no rows", CONTEST_ICPC, 0, 0, "Ann"},
        {"no problems", CONTEST_ACM, 0, 2, "Ann"},
        {"quotes and backslashes", CONTEST_ICPC, 2, 2, "\"Bit\" \\ Co / </b>"},
        {"control characters", CONTEST_ACM, 1, 1,
         "a\x01"
         "b\x1b\x7f\tc\nd\x0b\x1f"},
        {"UTF-8 and bytes that are not", CONTEST_CPR, 2, 1,
         "\xd0\x96\xff\xd1\x8f \xe2\x82 \xf0\x9f\x98\x80"},
        {"points", CONTEST_TSC, 3, 3, "Ann"},
        {"scores", CONTEST_ACM_SCORE, 3, 3, "Ann"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        init_contest(c);
        c->contest_type = t.type;
        c->contest_id = 7;
        copy_field(c->name, "Cup &quot;\\\x1f&quot;");
        for (int j = 0; j < t.problems; ++j)
            add_problem(j == 0 ? "A" : "B\x01", j == 0 ? "n\xc3" : "Queue \\ \"Stack\"", j);
        for (int i = 0; i < t.users; ++i) {
            user &v = add_user(10 + i, t.name);
            // The second row shares places 2 to 3, so that both forms of a place occur.
            v.place_to = i == 1 ? 3 : v.place_from;
            v.total_score = 7 - i;
            v.total_dscore = 10.5 * i;
            v.penalty = 3600 * i + 59;
            for (int j = 0; j < t.problems; ++j) {
                v.attempts[j] = i + j;
                v.pending[j] = j;
                v.time[j] = 600 * (i + j);
                v.score[j] = i - j;
                // Runs from -0.1 through 0 to small fractions that a double cannot hold exactly,
                // so the CPR board shows clamped scores as well as fractional ones.
                v.dscore[j] = 0.1 * (i + j) - 0.1;
                v.pflags[j] = (i + j) % 2 ? pf_solved | pf_tried : pf_tried;
            }
        }
        const std::string out = text_of("7-\x01");
        EXPECT_EQ(nlohmann_text(out), out);
    }
    // A value longer than any block of the page.
    std::string id(40000, 'x');
    for (size_t i = 0; i < id.size(); i += 97)
        id[i] = i % 2 ? '"' : '\x01';
    const std::string out = text_of(id.c_str());
    EXPECT_EQ(nlohmann_text(out), out);
}

// The writer repeats the text of an untouched cell (one nobody submitted on);
// its plain twin writes every cell value by value. Both must give the same bytes,
// on boards of every scoring with untouched cells first, last, alone and between
// touched ones, and the event_id must not depend on which writes.
TEST_F(JsonBoard, UntouchedCellsWrittenAsEveryCellIs)
{
    // The seed is fixed, so a failing round comes back with the same number on the next run.
    std::mt19937 random(20270102);
    const auto pick = [&random](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(random);
    };
    const int types[] = {CONTEST_ACM, CONTEST_ACM_SCORE, CONTEST_CPR, CONTEST_TSC, CONTEST_ICPC};
    for (int round = 0; round < 60; ++round) {
        SCOPED_TRACE(round);
        init_contest(c);
        // Sixty rounds over five types give each scoring twelve boards.
        c->contest_type = types[round % 5];
        c->contest_id = 9;
        const int n_problems = pick(0, 6);
        for (int j = 0; j < n_problems; ++j)
            add_problem(j % 2 ? "B" : "A", "P", 0);
        const int n_users = pick(0, 12);
        for (int i = 0; i < n_users; ++i) {
            user &v = add_user(100 + i, "T");
            v.total_score = pick(0, 5);
            v.total_dscore = pick(0, 3) * 0.7;
            for (int j = 0; j < n_problems; ++j) {
                // Only one value in three goes on, so about two thirds of the cells stay as adding
                // the user left them.
                if (pick(0, 2) != 0)
                    continue; // untouched
                // Picks the one oddity of a touched cell: 0 no attempts, 1 pending runs, 2 a zero
                // score, 3 a negative CPR score, 4 tried but not solved, 5 first to solve. Cells
                // like these are close to untouched ones and must not be taken for them.
                const int what = pick(0, 5);
                v.attempts[j] = what == 0 ? 0 : pick(1, 3);
                v.pending[j] = what == 1 ? pick(1, 2) : 0;
                v.time[j] = pick(0, 18000);
                v.score[j] = what == 2 ? 0 : pick(-1, 100);
                v.dscore[j] = what == 3 ? -0.5 : pick(0, 2) * 12.25;
                v.pflags[j] =
                    what == 4 ? pf_tried : pf_tried | pf_solved | (what == 5 ? pf_first : 0);
            }
        }
        // A global switch of the writer. It stays on until cleared, so the plain text and id are
        // both taken before it goes back to false, its state for the other tests.
        json_board_writes_every_cell = true;
        const std::string plain = text_of("x");
        const std::string plain_id = event_id();
        json_board_writes_every_cell = false;
        EXPECT_EQ(plain, text_of("x"));
        EXPECT_EQ(plain_id, event_id());
    }
}

// Strings that are plain ASCII and those that are not are escaped by two
// libraries: both ways must give nlohmann's bytes.
TEST_F(JsonBoard, StringsAreEscapedAsBefore)
{
    struct string_case {
        const char *name;
        const char *shown;
    };
    const string_case cases[] = {
        {"plain \"q\" \\ /", R"("plain \"q\" \\ /")"},
        {"esc\x1b del\x7f", "\"esc\\u001b del\x7f\""},
        {"\b\f\n\r\t\x0b", R"("\b\f\n\r\t\u000b")"},
        {"bad \xff\xfe", "\"bad \xef\xbf\xbd\xef\xbf\xbd\""},
        {"\xd0\x96\x01", "\"\xd0\x96\\u0001\""},
    };
    c->contest_type = CONTEST_ICPC;
    for (const auto &t : cases) {
        SCOPED_TRACE(t.name);
        copy_field(u->name, t.name);
        const std::string out = text_of("1-2");
        // The comma and newline are part of the search, so the string must end exactly where
        // expected.
        EXPECT_NE(std::string::npos, out.find(std::string("\"team_name\": ") + t.shown + ",\n"))
            << out;
    }
}

// CPR scores over the range they take, and the edges of doubles, print as
// nlohmann prints them and read back as the same doubles. Where a total is not
// a number, it shows null.
TEST_F(JsonBoard, ScoresPrintAsNlohmannPrintsThem)
{
    const double edges[] = {0.0,
                            -0.0,
                            1.0,
                            1080.0,
                            0.1,
                            1122.9349203381946,
                            1e-7,
                            9.9e-5,
                            1e-4,
                            1e15,
                            1e16,
                            1e21,
                            123456789012345678.0,
                            std::numeric_limits<double>::denorm_min(),
                            std::numeric_limits<double>::min(),
                            std::numeric_limits<double>::max(),
                            91135.804791117684,
                            3843.8150678162897};
    std::vector<double> values(std::begin(edges), std::end(edges));
    std::mt19937_64 random(20270102);
    std::uniform_real_distribution<double> cpr(0.0, 100000.0);
    std::uniform_real_distribution<double> exponent(-12.0, 22.0);
    // One value in three is a power of ten between 1e-12 and 1e22, spread evenly over the
    // magnitudes; a uniform draw alone would hardly give small scores.
    while (values.size() < 6000)
        values.push_back(values.size() % 3 ? cpr(random) : std::pow(10.0, exponent(random)));

    c->contest_type = CONTEST_CPR;
    for (int j = 0; j < MAX_PROBLEMS; ++j)
        add_problem(("P" + std::to_string(j)).c_str(), "n");
    // Each row uses one total and MAX_PROBLEMS cells. Rounding down leaves a few values unused but
    // keeps the index `next` within the list.
    const int n_users = static_cast<int>(values.size()) / (MAX_PROBLEMS + 1);
    // Starts at 1 because the fixture has already added the first user.
    for (int i = 1; i < n_users; ++i)
        add_user(100 + i, "Bob");
    size_t next = 0;
    for (int i = 0; i < n_users; ++i) {
        user &v = c->user_table[i];
        v.total_dscore = values[next++];
        for (int j = 0; j < MAX_PROBLEMS; ++j)
            v.dscore[j] = values[next++];
    }
    const std::string out = text_of("1-2");
    EXPECT_EQ(nlohmann_text(out), out);
    const json b = json::parse(out);
    for (int i = 0; i < n_users; ++i) {
        const user &v = c->user_table[i];
        const double total = b["rows"][i]["score"]["score"];
        // Comparing the bytes is stricter than ==, which takes 0.0 and -0.0 for equal.
        EXPECT_EQ(0, std::memcmp(&total, &v.total_dscore, sizeof total)) << v.total_dscore;
        for (int j = 0; j < MAX_PROBLEMS; ++j) {
            const double shown = b["rows"][i]["problems"][j]["score"];
            // A total is printed as it is, but a cell's score counts only when above zero; -0.0
            // therefore reads back as 0.0.
            EXPECT_EQ(v.dscore[j] > 0 ? v.dscore[j] : 0.0, shown);
        }
    }

    const double not_numbers[] = {std::nan(""), std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity()};
    for (const double d : not_numbers) {
        c->user_table[0].total_dscore = d;
        c->user_table[0].dscore[0] = d;
        const json row = json::parse(text_of("1-2"))["rows"][0];
        EXPECT_TRUE(row["score"]["score"].is_null()) << d;
        // Only plus infinity is greater than 0 and gets through to become null. NaN fails every
        // comparison and minus infinity is below zero, so both end as 0.0 in a cell.
        EXPECT_EQ(d > 0 ? nullptr : json(0.0), row["problems"][0]["score"]) << d;
    }
}

// A RapidJSON output stream into a string.
struct text_stream {
    // Ch, Put and Flush are what the Writer asks of its output stream. Each character is stored at
    // once, so Flush has nothing to do.
    typedef char Ch;
    std::string text;
    void Put(char ch)
    {
        text += ch;
    }
    void Flush() {}
};

// Why the scores are not written by RapidJSON's Writer::Double: its text differs
// from nlohmann's in the exponents and, for many doubles, in the last digit.
TEST(JsonNumbers, RapidJsonWritesOtherDigitsThanNlohmann)
{
    struct number_case {
        double value;
        const char *nlohmann;
        const char *rapidjson;
    };
    // The first five values agree. The exponents come next: nlohmann pads them to two digits and
    // uses them from 1e15 on, where RapidJSON still writes all the digits. The last three differ
    // in the final digit, as 768 against 769.
    const number_case cases[] = {
        {0.0, "0.0", "0.0"},
        {-0.0, "-0.0", "-0.0"},
        {1080.0, "1080.0", "1080.0"},
        {1e-4, "0.0001", "0.0001"},
        {std::numeric_limits<double>::denorm_min(), "5e-324", "5e-324"},
        {1e-7, "1e-07", "1e-7"},
        {9.9e-5, "9.9e-05", "0.000099"},
        {1e15, "1e+15", "1000000000000000.0"},
        {1e16, "1e+16", "10000000000000000.0"},
        {1e21, "1e+21", "1e21"},
        {std::numeric_limits<double>::max(), "1.7976931348623157e+308", "1.7976931348623157e308"},
        {91135.804791117684, "91135.80479111768", "91135.80479111769"},
        {3843.8150678162897, "3843.8150678162897", "3843.8150678162899"},
        {1122.9349203381946, "1122.9349203381946", "1122.9349203381947"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.nlohmann);
        text_stream text;
        rapidjson::Writer<text_stream> writer(text);
        writer.Double(t.value);
        EXPECT_EQ(t.rapidjson, text.text);
        EXPECT_EQ(t.nlohmann, json(t.value).dump());
    }
}

// The event_id follows what the board shows and nothing else: every change to a
// value shown changes it, a change the board does not show leaves it, and it does
// not depend on where the record keeps a row's cells.
TEST_F(JsonBoard, EventIdFollowsWhatTheBoardShows)
{
    // Three rows in the order of their places; `reversed` adds the users the
    // other way round, so that the record keeps each row's cells elsewhere.
    const auto make_board = [this](bool reversed) {
        init_contest(c);
        c->contest_type = CONTEST_ICPC;
        c->start_time = 1709276400;
        c->current_time = c->start_time + 5400;
        copy_field(c->name, "Cup");
        add_problem("A", "Apples");
        add_problem("B", "Bananas");
        const int ids[] = {17, 18, 19};
        const char *const names[] = {"Ann", "Bob", "Cid"};
        for (int n = 0; n < 3; ++n) {
            // Reversed, the users are added as 19, 18, 17. Swapping the first and last rows
            // restores 17, 18, 19, with the middle one already in place, so the board reads the
            // same while rows 0 and 2 use each other's cells.
            const int i = reversed ? 2 - n : n;
            ASSERT_EQ(0, contest_add_user(c, ids[i], names[i]));
        }
        if (reversed)
            std::swap(c->user_table[0], c->user_table[2]);
        for (int i = 0; i < 3; ++i) {
            user &v = c->user_table[i];
            ASSERT_EQ(ids[i], v.id);
            v.place_from = v.place_to = i + 1;
            v.total_score = 2 - i;
            v.penalty = 600 * i;
            for (int j = 0; j < 2; ++j) {
                v.attempts[j] = 1 + i;
                v.time[j] = 60 * (10 + i + j);
                v.score[j] = 1;
                // Leaves three cells unsolved: problem B of the second row and both of the third.
                // The change "a problem solved" needs such a cell to have an effect.
                v.pflags[j] = i + j > 1 ? pf_tried : pf_tried | pf_solved;
            }
        }
    };

    make_board(false);
    const std::string text = hashed_text();
    const std::string id = json::parse(text)["event_id"];
    ASSERT_EQ(16u, id.size());
    EXPECT_EQ(std::string::npos, id.find_first_not_of("0123456789abcdef")) << id;
    EXPECT_EQ(text, text_of(id.c_str())) << "the hashed board is the board with its id";
    const problem_cell *column = c->user_table[0].score.column;
    make_board(true);
    // Makes sure the cells really moved; otherwise the comparison below would prove nothing.
    ASSERT_NE(column, c->user_table[0].score.column);
    EXPECT_EQ(text, hashed_text()) << "the same board kept elsewhere";

    struct change {
        const char *what;
        // Lambdas without captures convert to a plain function pointer; they get the contest as an
        // argument instead.
        void (*apply)(contest *);
        bool shown;
    };
    // Times are shown in whole minutes. Ann's time on B is 660 s, minute 11: one second more is
    // still minute 11, while 60 more give minute 12. A second on the clock does change the printed
    // times, but the id leaves those out, or it would differ on every call.
    const change changes[] = {
        {"a run judged", [](contest *k) { k->user_table[1].attempts[0]++; }, true},
        {"a run pending", [](contest *k) { k->user_table[2].pending[1] = 1; }, true},
        {"a problem solved", [](contest *k) { k->user_table[2].pflags[1] |= pf_solved; }, true},
        {"first to solve", [](contest *k) { k->user_table[0].pflags[0] |= pf_first; }, true},
        {"a minute later", [](contest *k) { k->user_table[0].time[1] += 60; }, true},
        {"a place shared", [](contest *k) { k->user_table[1].place_to = 3; }, true},
        {"a team renamed", [](contest *k) { copy_field(k->user_table[2].name, "Cyd"); }, true},
        {"a problem renamed", [](contest *k) { copy_field(k->problem_table[1].long_name, "B"); },
         true},
        {"the contest renamed", [](contest *k) { copy_field(k->name, "Cap"); }, true},
        {"penalty minutes", [](contest *k) { k->user_table[0].penalty += 60; }, true},
        {"two rows swapped", [](contest *k) { std::swap(k->user_table[0], k->user_table[1]); },
         true},
        {"the contest over", [](contest *k) { k->current_time += 18000; }, true},
        {"a second later", [](contest *k) { k->current_time += 1; }, false},
        {"seconds within the minute", [](contest *k) { k->user_table[0].time[1] += 1; }, false},
        {"penalty seconds", [](contest *k) { k->user_table[0].penalty += 1; }, false},
        {"a best time", [](contest *k) { k->user_table[0].best_time[0] = 99; }, false},
        {"a last submit", [](contest *k) { k->user_table[1].last_submit[0] = 5; }, false},
        {"a points total", [](contest *k) { k->user_table[1].total_dscore = 9.5; }, false},
    };
    for (const auto &t : changes) {
        SCOPED_TRACE(t.what);
        // Starts from a fresh board, so that each id reflects one change alone.
        make_board(false);
        t.apply(c);
        if (t.shown)
            EXPECT_NE(id, event_id());
        else
            EXPECT_EQ(id, event_id());
    }
}

// The board is written as it is produced: the memory it takes does not follow the
// size of the page (27 MB here, which a document built first would hold several
// times over).
TEST_F(JsonBoard, MemoryDoesNotGrowWithThePage)
{
    c->contest_type = CONTEST_ICPC;
    for (int j = 0; j < MAX_PROBLEMS; ++j)
        add_problem(("P" + std::to_string(j)).c_str(), "Problem");
    // With the fixture's own user this makes 1000 rows.
    for (int i = 1; i < 1000; ++i)
        add_user(100 + i, "Team of a university");
    for (int i = 0; i < c->user_count; ++i)
        for (int j = 0; j < MAX_PROBLEMS; ++j) {
            user &v = c->user_table[i];
            v.attempts[j] = (i + j) % 7;
            v.time[j] = 60 * ((i * j) % 300);
            v.score[j] = 1;
            v.pflags[j] = (i + j) % 3 ? pf_tried : pf_tried | pf_solved;
        }
    contest_clock k{};
    ASSERT_EQ(0, contest_read_clock(c, 0, &k));

    qor_test::temp_dir dir("json_board");
    const std::string page = dir.path() + "/board.json";
    // Text still in the stdio buffer would otherwise end up in the page file once the descriptor
    // is switched.
    std::fflush(stdout);
    // A copy of the real output, needed to bring it back after the board is written.
    const int saved = ::dup(STDOUT_FILENO);
    const int fd = ::open(page.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(saved, 0);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(STDOUT_FILENO, ::dup2(fd, STDOUT_FILENO));
    ::close(fd);
    rusage before{};
    // ru_maxrss is the peak of the process and never falls, so the difference shows how far
    // writing the page pushed it up.
    getrusage(RUSAGE_SELF, &before);
    const int printed = print_json_board_hashed(c, &k);
    // Sends the rest of the page to the file while standard output still points there.
    std::fflush(stdout);
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);

    // The checks wait until standard output is restored, so that a failure message does not land
    // in the page file.
    EXPECT_EQ(0, printed);
    // The page is read back only after the second measurement, since holding it in memory would
    // raise the peak itself.
    const long long page_kib = static_cast<long long>(qor_test::read_file(page).size()) / 1024;
    // Guards the check that follows: on a small page, little memory use would mean nothing.
    EXPECT_GT(page_kib, 20 * 1024);
    // Linux gives ru_maxrss in KiB, so the limit is 8 MiB, well below the size of the page.
    EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 8 * 1024) << "page " << page_kib << " KiB";
}

} // namespace
