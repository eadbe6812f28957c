// statement_tl_test.cpp - time limits read from LaTeX statement headers.
#include "ejudge/statement_tl.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace
{

// Keeps one statement file in a directory of its own, which the tests rewrite for each case.
class StatementTl : public testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // array and not a pointer to a literal.
        char tmpl[] = "/tmp/statement_tl_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override
    {
        // rmdir removes only an empty directory, so the file has to go first. In a test that wrote
        // no file, this remove simply fails and its result is ignored.
        std::remove(path().c_str());
        rmdir(dir.c_str());
    }

    std::string path() const
    {
        return dir + "/statement.tex";
    }

    void write(const std::string &text) const
    {
        // Opening with "wb" empties the file, so a short case keeps nothing of a longer one before
        // it, and the bytes, line ends included, are written as given.
        FILE *const f = std::fopen(path().c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }

    std::string dir;
};

struct tl_case {
    const char *what;
    const char *text;
    // The whole number as it stands in the header, whatever its unit: "500 ms" gives 500 and "1.5
    // seconds" gives 1. It is -1 if no limit can be read.
    int seconds; // readtl
    // The limit converted to milliseconds, with the fraction cut after three digits, so 1.2349 s
    // gives 1234. It can be -1 while seconds is valid.
    int ms;      // readtl_ms
};

// The limit is the fourth argument after \begin{problem}, and a nested pair of braces belongs to
// the argument around it. The header has to start its line, apart from spaces and tabs, and its
// arguments may go on over the following lines. The largest limit is 2147483 seconds because
// 2147483000 still fits an int and 2147484000 does not; in that case only readtl_ms gives -1.
const tl_case tl_cases[] = {
    {"one line", "\\begin{problem}{Sum}{input.txt}{output.txt}{2 seconds}{64 megabytes}\n", 2,
     2000},
    {"two lines", "\\begin{problem}{Sum}{input.txt}{output.txt}\n{2 seconds}{64 megabytes}\n", 2,
     2000},
    {"indented", "  \t \\begin{problem} {Sum} {input.txt} {output.txt} {3 seconds} {64}\n", 3,
     3000},
    {"fraction", "\\begin{problem}{Sum}{input.txt}{output.txt}{1.5 seconds}{64}\n", 1, 1500},
    {"half a second", "\\begin{problem}{Sum}{in}{out}{0.5 seconds}{64}\n", 0, 500},
    {"comma fraction", "\\begin{problem}{Sum}{in}{out}{0,25 s}{64}\n", 0, 250},
    {"fraction cut at thousandths", "\\begin{problem}{Sum}{in}{out}{1.2349 s}{64}\n", 1, 1234},
    {"point without digits", "\\begin{problem}{Sum}{in}{out}{3. s}{64}\n", 3, 3000},
    {"milliseconds", "\\begin{problem}{Sum}{in}{out}{500 ms}{64}\n", 500, 500},
    {"milliseconds in words", "\\begin{problem}{Sum}{in}{out}{250 milliseconds}{64}\n", 250, 250},
    {"milliseconds in Russian", "\\begin{problem}{Sum}{in}{out}{750 \xd0\xbc\xd1\x81}{64}\n", 750,
     750},
    {"milliseconds in KOI8-R", "\\begin{problem}{Sum}{in}{out}{40 \xcd\xd3}{64}\n", 40, 40},
    {"seconds in Russian", "\\begin{problem}{Sum}{in}{out}{2 \xd1\x81\xd0\xb5\xd0\xba}{64}\n", 2,
     2000},
    {"largest limit", "\\begin{problem}{A}{in}{out}{2147483 seconds}{64}\n", 2147483, 2147483000},
    {"limit too large in milliseconds", "\\begin{problem}{A}{in}{out}{2147484 seconds}{64}\n",
     2147484, -1},
    {"nested braces in an argument",
     "\\begin{problem}{A}{\\textsl{\xd0\xbd\xd0\xb5\xd1\x82}}{output.txt}{2 seconds}{64}\n", 2,
     2000},
    {"nested braces broken over lines", "\\begin{problem}{A {b}}\n{\\textsl{in}}{out}{3 s}{64}\n",
     3, 3000},
    {"number inside a command", "\\begin{problem}{A}{in}{out}{\\textbf{2} s}{64}\n", -1, -1},
    {"crlf", "\\begin{problem}{Sum}{in}{out}{4 seconds}{64}\r\n", 4, 4000},
    {"after text",
     "\\documentclass{article}\n\\begin{document}\n"
     "\\begin{problem}{A}{in}{out}{5 s}{64}\ntext {with} {braces}\n",
     5, 5000},
    {"one argument a line",
     "\\begin{problem}\n{Sum}\n{input.txt}\n{output.txt}\n{6 seconds}\n{64}\n", 6, 6000},
    {"broken inside the argument", "\\begin{problem}{Sum}{in}{out}{\n7 seconds}{64}\n", 7, 7000},
    {"no header", "\\section{Sum}\nSome text {2 seconds}\n", -1, -1},
    {"empty file", "", -1, -1},
    {"header not at line start", "text \\begin{problem}{A}{in}{out}{2}{64}\n", -1, -1},
    {"no number", "\\begin{problem}{A}{in}{out}{two seconds}{64}\n", -1, -1},
    {"number too large", "\\begin{problem}{A}{in}{out}{99999999999 seconds}{64}\n", -1, -1},
    {"negative", "\\begin{problem}{A}{in}{out}{-1 seconds}{64}\n", -1, -1},
    {"next header after one without a number",
     "\\begin{problem}{A}{in}{out}{two seconds}{64}\n\\begin{problem}{B}{in}{out}{8}{64}\n", 8,
     8000},
    // The body's braces do not count for a header whose arguments end early.
    {"short header then body", "\\begin{problem}{A}{in}{out}\n\\textbf{x}{y}{9}\n", -1, -1},
    {"closing brace too many", "\\begin{problem}{A}}{in}{out}{2}{64}\n", -1, -1},
    // An unfinished header does not lend its braces to the next one.
    {"unfinished header then a full one",
     "\\begin{problem}{A}{in}\n\n\\begin{problem}{B}{in}{out}{3 seconds}{64}\n", 3, 3000},
    {"unfinished header broken over lines",
     "\\begin{problem}{A}\n{in}\n\\begin{problem}{B}{in}{out}{4 seconds}{64}\n", 4, 4000},
};

TEST_F(StatementTl, ReadsTheTimeLimitArgument)
{
    for (const tl_case &c : tl_cases) {
        SCOPED_TRACE(c.what);
        write(c.text);
        EXPECT_EQ(c.seconds, readtl(path().c_str()));
        EXPECT_EQ(c.ms, readtl_ms(path().c_str()));
    }
}

// A null path gets the same answer as a file that does not exist, so callers have one value to
// test for.
TEST_F(StatementTl, MissingFileGivesMinusOne)
{
    EXPECT_EQ(-1, readtl((dir + "/none.tex").c_str()));
    EXPECT_EQ(-1, readtl(nullptr));
    EXPECT_EQ(-1, readtl_ms((dir + "/none.tex").c_str()));
    EXPECT_EQ(-1, readtl_ms(nullptr));
}

TEST_F(StatementTl, LongLineIsReadInPieces)
{
    // The first line is far longer than a usual line buffer. Its pieces must not upset the search
    // for a header at the start of the next line.
    write(std::string(20000, 'x') + "\n\\begin{problem}{A}{in}{out}{2}{64}\n");
    EXPECT_EQ(2, readtl(path().c_str()));
}

} // namespace
