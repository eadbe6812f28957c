// run_line_test.cpp - runlist's one-walk reader of converter run lines against
// its general reader, and the problem letters.
#include "run_line.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace
{

using namespace runlist;

// The longest line runlist reads in one piece.
const size_t LINE_SIZE_FOR_TESTS = 9999;

// A line as runlist holds it: its text, the zero byte after it, then whatever
// input follows. The bytes after the zero look like more values, so a reader
// that looks past the end of its line would be seen taking them.
struct held_line {
    std::string buf;
    explicit held_line(const std::string &text) : buf(text)
    {
        buf += '\0';
        buf += "9\"<user 12345678";
        static_assert(LITERAL_SLACK == 16, "as many bytes of following input as may be read");
    }
    line_text line() const
    {
        return line_text{buf.data(), std::strlen(buf.data())};
    }
};

// What the filter does with a line that the one-walk reader does not take.
struct general_result {
    line_kind kind;
    bool read;
    run_fields r;
};

general_result read_general(const line_text &line)
{
    general_result g{kind_of(line, line.s, false), false, run_fields{0, 0, 0, 0}};
    if (g.kind == RUN_LINE)
        g.read = read_run_fields(line, &g.r);
    return g;
}

// Whether the filter takes the line as a run through the one-walk reader, and
// with which values.
bool read_fast(const line_text &line, run_fields *r)
{
    const char *const rest = read_converter_run(line, r);
    return rest && kind_of(line, rest, true) == RUN_LINE;
}

// Checks that a line the one-walk reader takes is read the same by the general
// reader. Returns whether it was taken.
bool check_agree(const std::string &text)
{
    SCOPED_TRACE(text);
    const held_line h(text);
    run_fields fast{0, 0, 0, 0};
    if (!read_fast(h.line(), &fast))
        return false;
    const general_result g = read_general(h.line());
    EXPECT_EQ(RUN_LINE, g.kind);
    EXPECT_TRUE(g.read);
    EXPECT_EQ(g.r.time, fast.time);
    EXPECT_EQ(g.r.verdict, fast.verdict);
    EXPECT_EQ(g.r.user_id, fast.user_id);
    EXPECT_EQ(g.r.prob_id, fast.prob_id);
    return true;
}

std::string run_line(const std::string &run_id, const std::string &time, const std::string &status,
                     const std::string &user_id, const std::string &prob_id)
{
    return "<run run_id=\"" + run_id + "\" time=\"" + time + "\" status=\"" + status +
           "\" user_id=\"" + user_id + "\" prob_id=\"" + prob_id +
           "\" lang_id=\"1\" score=\"0.000000\" test=\"1\"/>\n";
}

TEST(RunLine, OneWalkReaderAgreesOnConverterShapedLines)
{
    // Statuses of every length from 0 to 12, each cut from texts that hold an
    // attribute name, a '<', a quote or nothing special.
    const char *const status_texts[] = {
        "OKOKOKOKOKOK", "prob_id=\"9\"x", "user_id user", "time=\"1\"time",
        "statusstatus", "<user abcdef",   "CE <run xyzw", "WA\"user_id=\"",
    };
    const char *const ids[] = {
        "12",          "0",    "-12",     "+12",      " 12",        "12 ",        "",
        "x",           "1x",   "-",       "--1",      "2147483647", "2147483648", "-2147483648",
        "99999999999", "0012", "1234567", "12345678", "-1234567",   "9\"",
    };
    int taken = 0;
    int n_lines = 0;
    for (const char *status_text : status_texts) {
        for (size_t n = 0; n <= 12; n++) {
            const std::string status(status_text, n);
            for (const char *id : ids) {
                const std::string lines[] = {
                    run_line(id, "130", status, "12", "3"),
                    run_line("7", id, status, "12", "3"),
                    run_line("7", "130", status, id, "3"),
                    run_line("7", "130", status, "12", id),
                };
                for (const std::string &line : lines) {
                    taken += check_agree(line) ? 1 : 0;
                    n_lines++;
                }
            }
        }
    }
    // The one-walk reader is not idle: it takes a good share of these lines.
    EXPECT_GT(taken, n_lines / 5);
}

TEST(RunLine, OneWalkReaderAgreesOnEveryCutOfALine)
{
    // Every prefix of a run line, with and without its line feed, and with a
    // user item after it: missing quotes and values at every place.
    const std::string full = run_line("7", "130", "OK", "12", "3");
    for (size_t n = 0; n < full.size(); n++) {
        const std::string cut = full.substr(0, n);
        check_agree(cut);
        check_agree(cut + "\n");
        check_agree(cut + "<user id=\"5\" name=\"x\"/>\n");
        check_agree(cut + " <user\n");
    }
}

TEST(RunLine, OneWalkReaderTakesOnlyTheConverterShape)
{
    struct fast_case {
        const char *line;
        bool taken;
        run_fields r; // when taken
    };
    const fast_case cases[] = {
        {"<run run_id=\"7\" time=\"130\" status=\"OK\" user_id=\"12\" prob_id=\"3\"/>\n",
         true,
         {130, 'O', 12, 3}},
        {"<run run_id=\"7\" time=\"-5\" status=\"\" user_id=\"-12\" prob_id=\"0\"/>\n",
         true,
         {-5, '\0', -12, 0}},
        {"<run run_id=\"7\" time=\"12345678901\" status=\"WA\" user_id=\"1\" prob_id=\"2\"/>\n",
         true,
         {2147483647, 'W', 1, 2}},
        // a status of six characters is the longest the walk reads
        {"<run run_id=\"7\" time=\"60\" status=\"ABCDEF\" user_id=\"1\" prob_id=\"2\"/>\n",
         true,
         {60, 'A', 1, 2}},
        {"<run run_id=\"7\" time=\"60\" status=\"ABCDEFG\" user_id=\"1\" prob_id=\"2\"/>\n",
         false,
         {}},
        {"<run run_id=\"7\" time=\"60\" status=\"prob_id\" user_id=\"1\" prob_id=\"2\"/>\n",
         false,
         {}},
        {"<run run_id=\"7\" time=\"60\" status=\"<ab\" user_id=\"1\" prob_id=\"2\"/>\n", false, {}},
        {"<run run_id=\"7\" time=\" 60\" status=\"OK\" user_id=\"1\" prob_id=\"2\"/>\n", false, {}},
        {"<run run_id=\"7\" time=\"+60\" status=\"OK\" user_id=\"1\" prob_id=\"2\"/>\n", false, {}},
        {"<run run_id=\"7\" time=\"60\" status=\"OK\" user_id=\"1\" prob_id=\"2/>\n", false, {}},
        {"<run run_id=\"7\" time=\"60\" status=\"OK\" user_id=\"1\" prob_id=\"2\"/><user \n",
         false,
         {}},
        {" <run run_id=\"7\" time=\"60\" status=\"OK\" user_id=\"1\" prob_id=\"2\"/>\n", false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(c.taken, check_agree(c.line));
        if (!c.taken)
            continue;
        const held_line h(c.line);
        run_fields r{0, 0, 0, 0};
        read_fast(h.line(), &r);
        EXPECT_EQ(c.r.time, r.time);
        EXPECT_EQ(c.r.verdict, r.verdict);
        EXPECT_EQ(c.r.user_id, r.user_id);
        EXPECT_EQ(c.r.prob_id, r.prob_id);
    }
}

// The input block as runlist holds it when a line is read where it stands:
// the text, the zero byte that ends what was read, then LITERAL_SLACK bytes
// of whatever (they look like more of a line, so a reader that looks past the
// zero would be seen taking them).
std::string held_block(const std::string &text)
{
    std::string block = text;
    block += '\0';
    block += "\n\" prob_id=\"9\"\n<u";
    return block;
}

// The general way for the line at the start of a block, from the rules of
// the filter: the line is cut through its first line feed and to at most
// max_len bytes, its text ends at its first zero byte, and it is taken as a
// run when the one-walk reader reads it and no "<user " follows.
struct cut_take {
    bool taken;
    size_t len;
    run_fields r;
};

cut_take take_cut(const std::string &text, size_t max_len)
{
    size_t len = text.find('\n');
    len = len == std::string::npos ? text.size() : len + 1;
    len = std::min(len, max_len);
    const held_line h(text.substr(0, len));
    cut_take c{false, len, run_fields{0, 0, 0, 0}};
    c.taken = read_fast(h.line(), &c.r);
    return c;
}

// A line read where it stands is one that the cut line would take, with the
// same length and values. Returns whether it was read there.
bool check_in_place(const std::string &text, size_t max_len)
{
    SCOPED_TRACE(testing::Message() << "max_len " << max_len << ": " << text);
    const std::string block = held_block(text);
    run_fields r{0, 0, 0, 0};
    const size_t n = read_converter_line(block.data(), max_len, &r);
    if (n == 0)
        return false;
    const cut_take c = take_cut(text, max_len);
    EXPECT_TRUE(c.taken);
    EXPECT_EQ(c.len, n);
    EXPECT_EQ(c.r.time, r.time);
    EXPECT_EQ(c.r.verdict, r.verdict);
    EXPECT_EQ(c.r.user_id, r.user_id);
    EXPECT_EQ(c.r.prob_id, r.prob_id);
    return true;
}

#if defined(__SSE2__)
const bool reads_in_place = true;
#else
const bool reads_in_place = false;
#endif

TEST(RunLine, InPlaceReaderTakesWhatTheCutLineTakes)
{
    const std::string plain = run_line("7", "130", "OK", "12", "3");
    // What may follow a line in the block, and lines that are cut at their
    // end, short of their line feed, or hold a zero byte, a '<' or a line feed
    // at every place.
    const std::string after[] = {
        "",
        "<user id=\"5\" name=\"x\"/>\n",
        plain,
        std::string("\0", 1) + plain,
    };
    const std::string inserts[] = {"\n", "<", "<user ", std::string("\0", 1), "\"", "\r"};
    int taken = 0;
    for (const std::string &next : after) {
        for (size_t n = 0; n <= plain.size(); n++) {
            check_in_place(plain.substr(0, n) + next, LINE_SIZE_FOR_TESTS);
            for (const std::string &insert : inserts) {
                const std::string text = plain.substr(0, n) + insert + plain.substr(n) + next;
                taken += check_in_place(text, LINE_SIZE_FOR_TESTS) ? 1 : 0;
            }
        }
        EXPECT_EQ(reads_in_place, check_in_place(plain + next, LINE_SIZE_FOR_TESTS));
    }
    // Some changed lines (a '\r' or a quote late in the line) are still read
    // in place.
    EXPECT_EQ(reads_in_place, taken > 0);
}

TEST(RunLine, InPlaceReaderAgreesOnConverterShapedLines)
{
    // The table of shapes of the one-walk reader, each line now held in a
    // block with more input after it.
    const char *const statuses[] = {"", "OK", "ABCDEF", "ABCDEFG", "<ab", "A\nB", "prob_id"};
    const char *const ids[] = {"12",   "0",       "-12",      "+12",        " 12",         "",
                               "0012", "1234567", "12345678", "2147483648", "-2147483648", "9\""};
    int taken = 0;
    int n_lines = 0;
    for (const char *status : statuses) {
        for (const char *id : ids) {
            const std::string lines[] = {
                run_line(id, "130", status, "12", "3"),
                run_line("7", id, status, "12", "3"),
                run_line("7", "130", status, id, "3"),
                run_line("7", "130", status, "12", id),
            };
            for (const std::string &line : lines) {
                taken +=
                    check_in_place(line + run_line("8", "1", "WA", "1", "1"), LINE_SIZE_FOR_TESTS)
                        ? 1
                        : 0;
                n_lines++;
            }
        }
    }
    if (reads_in_place) {
        EXPECT_GT(taken, n_lines / 5);
    }
}

TEST(RunLine, InPlaceReaderKeepsToTheLineSize)
{
    // A line of exactly the longest size is read in place; one byte more and
    // the line is cut in pieces, which the cut reading takes care of.
    const std::string line = run_line("7", "130", "OK", "12", "3");
    const std::string next = run_line("8", "1", "WA", "1", "1");
    EXPECT_EQ(reads_in_place, check_in_place(line + next, line.size()));
    for (size_t max_len = 1; max_len < line.size(); max_len++)
        EXPECT_FALSE(check_in_place(line + next, max_len));
}

TEST(RunLine, InPlaceReaderAgreesOnRandomLines)
{
    // Converter lines with a few bytes changed, at random places, to bytes
    // that matter to the readers; each with more input after it.
    std::mt19937 random(20270102);
    const std::string bytes = std::string("\n<\"0 9-+=u_ \r", 14) + std::string("\0", 1);
    int taken = 0;
    for (int i = 0; i < 20000; i++) {
        std::string text =
            run_line(std::to_string(random() % 100000), std::to_string(random() % 20000),
                     std::string("OKWACE").substr(random() % 3 * 2, 2),
                     std::to_string(random() % 2000), std::to_string(random() % 30));
        const int changes = static_cast<int>(random() % 4);
        for (int k = 0; k < changes; k++)
            text[random() % text.size()] = bytes[random() % bytes.size()];
        text += run_line("1", "2", "OK", "3", "4");
        const size_t max_len = random() % 2 ? LINE_SIZE_FOR_TESTS : 40 + random() % 80;
        taken += check_in_place(text, max_len) ? 1 : 0;
    }
    if (reads_in_place) {
        EXPECT_GT(taken, 3000);
    }
}

TEST(RunLine, ProblemLetterIsPrintableOrQuestionMark)
{
    struct letter_case {
        int prob_id;
        char letter;
    };
    const letter_case cases[] = {
        {1, 'A'},     {26, 'Z'},         {27, '['},
        {0, '@'},     {62, '~'},         {63, '?'},
        {64, '\x80'}, {191, '\xff'},     {192, '?'},
        {-1, '?'},    {-2, '>'},         {-31, '!'},
        {-32, '?'},   {-33, '?'},        {-64, '?'},
        {-65, '?'},   {2147483647, '?'}, {-2147483647 - 1, '?'},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.prob_id);
        EXPECT_EQ(c.letter, problem_letter(c.prob_id));
    }
}

} // namespace
