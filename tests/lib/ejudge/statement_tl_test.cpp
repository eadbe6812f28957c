// statement_tl_test.cpp - time limits read from LaTeX statement headers.
#include "ejudge/statement_tl.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

namespace
{

class StatementTl : public testing::Test
{
  protected:
    void SetUp() override
    {
        char tmpl[] = "/tmp/statement_tl_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override
    {
        std::remove(path().c_str());
        rmdir(dir.c_str());
    }

    std::string path() const
    {
        return dir + "/statement.tex";
    }

    void write(const std::string &text) const
    {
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
    int expected;
};

const tl_case tl_cases[] = {
    {"one line", "\\begin{problem}{Sum}{input.txt}{output.txt}{2 seconds}{64 megabytes}\n", 2},
    {"two lines", "\\begin{problem}{Sum}{input.txt}{output.txt}\n{2 seconds}{64 megabytes}\n", 2},
    {"indented", "  \t \\begin{problem} {Sum} {input.txt} {output.txt} {3 seconds} {64}\n", 3},
    {"fraction", "\\begin{problem}{Sum}{input.txt}{output.txt}{1.5 seconds}{64}\n", 1},
    {"crlf", "\\begin{problem}{Sum}{in}{out}{4 seconds}{64}\r\n", 4},
    {"after text",
     "\\documentclass{article}\n\\begin{document}\n"
     "\\begin{problem}{A}{in}{out}{5 s}{64}\ntext {with} {braces}\n",
     5},
    {"one argument a line",
     "\\begin{problem}\n{Sum}\n{input.txt}\n{output.txt}\n{6 seconds}\n{64}\n", 6},
    {"broken inside the argument", "\\begin{problem}{Sum}{in}{out}{\n7 seconds}{64}\n", 7},
    {"no header", "\\section{Sum}\nSome text {2 seconds}\n", -1},
    {"empty file", "", -1},
    {"header not at line start", "text \\begin{problem}{A}{in}{out}{2}{64}\n", -1},
    {"no number", "\\begin{problem}{A}{in}{out}{two seconds}{64}\n", -1},
    {"number too large", "\\begin{problem}{A}{in}{out}{99999999999 seconds}{64}\n", -1},
    {"negative", "\\begin{problem}{A}{in}{out}{-1 seconds}{64}\n", -1},
    {"next header after one without a number",
     "\\begin{problem}{A}{in}{out}{two seconds}{64}\n\\begin{problem}{B}{in}{out}{8}{64}\n", 8},
    // The body's braces do not count for a header whose arguments end early.
    {"short header then body", "\\begin{problem}{A}{in}{out}\n\\textbf{x}{y}{9}\n", -1},
    // An unfinished header does not lend its braces to the next one.
    {"unfinished header then a full one",
     "\\begin{problem}{A}{in}\n\n\\begin{problem}{B}{in}{out}{3 seconds}{64}\n", 3},
    {"unfinished header broken over lines",
     "\\begin{problem}{A}\n{in}\n\\begin{problem}{B}{in}{out}{4 seconds}{64}\n", 4},
};

TEST_F(StatementTl, ReadsTheTimeLimitArgument)
{
    for (const tl_case &c : tl_cases) {
        SCOPED_TRACE(c.what);
        write(c.text);
        EXPECT_EQ(c.expected, readtl(path().c_str()));
    }
}

TEST_F(StatementTl, MissingFileGivesMinusOne)
{
    EXPECT_EQ(-1, readtl((dir + "/none.tex").c_str()));
    EXPECT_EQ(-1, readtl(nullptr));
}

TEST_F(StatementTl, LongLineIsReadInPieces)
{
    write(std::string(20000, 'x') + "\n\\begin{problem}{A}{in}{out}{2}{64}\n");
    EXPECT_EQ(2, readtl(path().c_str()));
}

} // namespace
