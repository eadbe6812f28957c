// checker_fix_test.cpp - the checker source fixer.
#include "ejudge/checker_fix.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/test_files.h"

namespace
{

// Expected at the top of the result whenever conversions were replaced. INT64 and UNS64 expand to
// complete string literals, quotes included, so the compiler joins them with the literals beside
// them in the fixed source. The comparison is exact, blank line included.
const char macro_block[] = "#if ( _WIN32 || __WIN32__ || _WIN64 || __WIN64__ )\n"
                           "#define INT64 \"%I64d\"\n"
                           "#else\n"
                           "#define INT64 \"%lld\"\n"
                           "#endif\n"
                           "\n"
                           "#if ( _WIN32 || __WIN32__ || _WIN64 || __WIN64__ )\n"
                           "#define UNS64 \"%I64u\"\n"
                           "#else\n"
                           "#define UNS64 \"%llu\"\n"
                           "#endif\n";

// Includes every header the fixer looks for, so that it adds none.
const char all_headers[] = "#include <cstdio>\n#include <cstdlib>\n#include <cstring>\n"
                           "#include <algorithm>\n";

using qor_test::read_file;

// A failed assertion here leaves only this helper; the calling test goes on with the failure
// recorded.
void write_file(const std::string &path, const std::string &text)
{
    ASSERT_TRUE(qor_test::write_file(path, text)) << path;
}

// Gives each test a directory of its own, so the same short file names can be used everywhere, and
// a path that was not written is certain to be absent.
class CheckerFix : public testing::Test
{
  protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X characters in place, hence a writable array and not a pointer
        // to a literal.
        char tmpl[] = "/tmp/checker_fix_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override
    {
        // Removes the directory with its contents, which for the build test include an executable
        // and a log.
        const std::string cmd = "rm -rf '" + dir + "'";
        ASSERT_EQ(0, std::system(cmd.c_str()));
    }

    std::string file(const char *name) const
    {
        return dir + "/" + name;
    }

    // Fixes the source text and returns the fixed text ("in\n" lines are dropped
    // from the error stream).
    std::string fix(const std::string &source)
    {
        // Both files are overwritten by each call, so one test can run many cases in the same
        // directory.
        write_file(file("src.cpp"), source);
        testing::internal::CaptureStderr();
        const int r = qor_fix_cpp_code(file("src.cpp").c_str(), file("out.cpp").c_str());
        testing::internal::GetCapturedStderr();
        // Not an ASSERT, which cannot be used in a function that returns a value.
        EXPECT_EQ(0, r);
        return read_file(file("out.cpp"));
    }

    std::string dir;
};

// The texts are std::string because many of them are put together from macro_block and
// all_headers; what only labels a failure.
struct fix_case {
    const char *what;
    std::string source;
    std::string expected;
};

// Built on the first call, so the table does not depend on the order in which globals are
// initialised.
const std::vector<fix_case> &fix_cases()
{
    // Replacement works on the text, not on parsed literals. A quote touching a conversion is
    // absorbed; otherwise the literal is closed before it or reopened after it, so "a%I64ub"
    // becomes "a" UNS64 "b". In "%Ld%Lu" the first conversion reopens a literal that the second
    // closes at once, which gives INT64 "" UNS64. A conversion outside a literal gets the same
    // treatment, so x %lld ends up with quotes around INT64. One define that contains a
    // conversion, before or after the use, switches replacement off for the whole source.
    static const std::vector<fix_case> cases = {
        {"testlib replaces every other header", "#include \"testlib.h\"\nint main() {}\n",
         "#include \"testlib.h\"\nint main() {}\n"},
        {"testlib in angle brackets", "#include <testlib.h>\n#include <stdio.h>\nint x;\n",
         "#include \"testlib.h\"\n#include <stdio.h>\nint x;\n"},
        {"indented testlib include is dropped too", "  #include \"testlib.h\"\nint x;\n",
         "#include \"testlib.h\"\nint x;\n"},
        {"testlib named in a comment keeps the include",
         "#include <cstdio> // like testlib.h\n#include <cstdlib>\n#include <cstring>\n"
         "#include <algorithm>\nint x;\n",
         "#include <cstdio> // like testlib.h\n#include <cstdlib>\n#include <cstring>\n"
         "#include <algorithm>\nint x;\n"},
        {"missing headers in their order", "#include <cstdio>\n#include <algorithm>\nint x;\n",
         "#include <stdlib.h>\n#include <string.h>\n#include <cstdio>\n#include <algorithm>\n"
         "int x;\n"},
        {"no header at all", "int x;\n",
         "#include <stdio.h>\n#include <stdlib.h>\n#include <string.h>\n#include <algorithm>\n"
         "int x;\n"},
        {"quoted and unspaced includes count",
         "#include\"stdio.h\"\n#  include <string.h>\n"
         "#include <stdlib.h>\n#include <algorithm>\n",
         "#include <string.h>\n#include\"stdio.h\"\n#  include <string.h>\n#include <stdlib.h>\n"
         "#include <algorithm>\n"},
        {"__int64 used", std::string(all_headers) + "__int64 v;\n",
         "typedef long long __int64;\n" + std::string(all_headers) + "__int64 v;\n"},
        {"__int64 typedef of its own",
         std::string(all_headers) + "typedef long long __int64;\n__int64 v;\n",
         std::string(all_headers) + "typedef long long __int64;\n__int64 v;\n"},
        {"__int64 defined as a macro", std::string(all_headers) + "#define __int64 long long\n",
         std::string(all_headers) + "#define __int64 long long\n"},
        {"typedef from __int64 is a use", std::string(all_headers) + "typedef __int64 ll;\n",
         "typedef long long __int64;\n" + std::string(all_headers) + "typedef __int64 ll;\n"},
        {"two conversions and a line end",
         std::string(all_headers) + "  printf(\"%lld %lld\\n\", a, b);\n",
         std::string(macro_block) + all_headers + "  printf(INT64 \" \" INT64 \"\\n\", a, b);\n"},
        {"the four splits of a literal",
         std::string(all_headers) + "f(\"%lld\");\nf(\"%llu x\");\nf(\"x %I64d\");\n"
                                    "f(\"a%I64ub\");\nf(\"%Ld%Lu\");\n",
         std::string(macro_block) + all_headers +
             "f(INT64);\nf(UNS64 \" x\");\nf(\"x \" INT64);\nf(\"a\" UNS64 \"b\");\n"
             "f(INT64 \"\" UNS64);\n"},
        {"conversion in a comment only", std::string(all_headers) + "// printf(\"%I64d\");\n",
         std::string(all_headers) + "// printf(\"%I64d\");\n"},
        {"comments are replaced too once a conversion is used",
         std::string(all_headers) + "// \"%lld\"\nf(\"%lld\");\n",
         std::string(macro_block) + all_headers + "// INT64\nf(INT64);\n"},
        {"a define of a format leaves everything",
         std::string(all_headers) + "#define LLD \"%lld\"\nf(\"%lld\");\n",
         std::string(all_headers) + "#define LLD \"%lld\"\nf(\"%lld\");\n"},
        {"a define after the use still counts",
         std::string(all_headers) + "f(\"%I64d\");\n#define F \"%I64d\"\n",
         std::string(all_headers) + "f(\"%I64d\");\n#define F \"%I64d\"\n"},
        {"width is not a conversion of the table", std::string(all_headers) + "f(\"%10lld\");\n",
         std::string(all_headers) + "f(\"%10lld\");\n"},
        {"last line without a line end", std::string(all_headers) + "x %lld",
         std::string(macro_block) + all_headers + "x \" INT64 \""},
        {"conversion at the line start", std::string(all_headers) + "%lld\"x\n",
         std::string(macro_block) + all_headers + "\" INT64x\n"},
    };
    return cases;
}

TEST_F(CheckerFix, WritesHeadersAndReplacesConversions)
{
    // Missing headers go on top in a fixed order: stdio, stdlib, string, algorithm. The C++ name
    // counts as well, so a source with <cstdio> and <algorithm> gets only the middle two. An
    // include of testlib is moved to the first line in quoted form, and then no other header is
    // added.
    for (const fix_case &c : fix_cases()) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.expected, fix(c.source));
    }
}

TEST_F(CheckerFix, StrsetstrFindsTheEarliestPattern)
{
    struct search_case {
        const char *text;
        int n_rows;
        long offset; // -1: none
        int row;
    };
    // The earliest place in the text wins over the row number: in "a %llu b %Ld" row 3 matches at
    // offset 2 and row 0 only at offset 9, so the result is offset 2 and row 3. Only the first
    // n_rows rows take part, which is why "%lld" is not found with two rows.
    const search_case cases[] = {
        {"a %llu b %Ld", FIX_CONVERSIONS, 2, 3},   {"%Ld", FIX_CONVERSIONS, 0, 0},
        {"x%I64u", FIX_CONVERSIONS, 1, 5},         {"%lld", 2, -1, 0},
        {"no conversion", FIX_CONVERSIONS, -1, 0}, {"%Lu", 0, -1, 0},
    };
    for (const search_case &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts at a value no row has, to show that the function stores 0 even when nothing
        // matches.
        int row = 99;
        testing::internal::CaptureStderr();
        const char *const found = qor_strsetstr(c.text, fix_conversions, c.n_rows, &row);
        // The line is written once per call, whether or not there is a match and even with no rows
        // to search.
        EXPECT_EQ("in\n", testing::internal::GetCapturedStderr());
        EXPECT_EQ(c.offset < 0 ? nullptr : c.text + c.offset, found);
        EXPECT_EQ(c.row, row);
    }
}

TEST_F(CheckerFix, StrsetstrPrefersTheLowerRowAtTheSamePlace)
{
    // All three patterns match at offset 1 of "x%lld". Row 0 must win although row 1 is longer and
    // row 2 shorter, so the order of a table decides between patterns with a common start. The
    // last member of each row equals the length of its pattern.
    const fix_conversion table[] = {{"%ll", "A", 3}, {"%lld", "B", 4}, {"%l", "C", 2}};
    int row = 99;
    testing::internal::CaptureStderr();
    const char text[] = "x%lld";
    EXPECT_EQ(text + 1, qor_strsetstr(text, table, 3, &row));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(0, row);
}

TEST_F(CheckerFix, MissingSourceWritesNothing)
{
    EXPECT_EQ(-1, qor_fix_cpp_code(file("none.cpp").c_str(), file("out.cpp").c_str()));
    // The output must not even be created when the source cannot be opened.
    EXPECT_EQ(-1, access(file("out.cpp").c_str(), F_OK));
}

TEST_F(CheckerFix, OutputThatCannotBeCreatedGivesMinusOne)
{
    write_file(file("src.cpp"), "int x;\n");
    // Creating a file does not create its parent directories, and the fresh test directory has no
    // "no/dir".
    EXPECT_EQ(-1, qor_fix_cpp_code(file("src.cpp").c_str(), file("no/dir/out.cpp").c_str()));
}

// With one path for both arguments, the source has to be read completely before the result
// overwrites it.
TEST_F(CheckerFix, FixesAFileInPlace)
{
    write_file(file("src.cpp"), std::string(all_headers) + "f(\"%lld\");\n");
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, qor_fix_cpp_code(file("src.cpp").c_str(), file("src.cpp").c_str()));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::string(macro_block) + all_headers + "f(INT64);\n", read_file(file("src.cpp")));
}

// Checker sources as they come from other systems; each must build and run on Linux
// once fixed.
struct build_case {
    // input is fed to the built program as standard input, and its standard output has to equal
    // expected_output exactly.
    const char *what;
    const char *source;
    const char *input;
    const char *expected_output;
};

// The large values do not fit in 32 bits (the limit is 4294967295), so a conversion of the wrong
// width would print a different number. The third source defines its own format, so its
// conversions stay as they are and it needs nothing but the added headers.
const build_case build_cases[] = {
    {"testlib checker with __int64",
     "#include \"testlib.h\"\n"
     "\n"
     "int main(int argc, char *argv[])\n"
     "{\n"
     "    registerTestlibCmd(argc, argv);\n"
     "    __int64 a = 1234567890123LL;\n"
     "    unsigned long long b = 42;\n"
     "    printf(\"%I64d %llu\\n\", a, b);\n"
     "    return 0;\n"
     "}\n",
     "", "1234567890123 42\n"},
    {"stdio checker with %I64d",
     "#include <stdio.h>\n"
     "\n"
     "int main(void)\n"
     "{\n"
     "    __int64 x;\n"
     "    if (scanf(\"%I64d\", &x) != 1)\n"
     "        return 1;\n"
     "    printf(\"sum=%I64d\\n\", x + 1);\n"
     "    return 0;\n"
     "}\n",
     "9000000000\n", "sum=9000000001\n"},
    {"format defined by the source",
     "#include <cstdio>\n"
     "#define LLD \"%lld\"\n"
     "\n"
     "int main()\n"
     "{\n"
     "    long long v = 5000000000LL;\n"
     "    printf(LLD \"\\n\", v);\n"
     "    printf(\"%lld\\n\", v);\n"
     "    return 0;\n"
     "}\n",
     "", "5000000000\n5000000000\n"},
};

// A stand-in for testlib: only what the checker above calls.
const char testlib_stub[] = "#pragma once\n"
                            "#include <cstdio>\n"
                            "inline void registerTestlibCmd(int, char **) {}\n";

TEST_F(CheckerFix, FixedSourcesBuildAndRun)
{
    // Without a working compiler the test is skipped and not failed.
    if (std::system("g++ --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "g++ is not available";
    // The stub sits next to out.cpp because a quoted include is looked up first in the directory
    // of the including file. It brings in <cstdio> itself, as the fixer adds no other header
    // beside testlib.
    write_file(file("testlib.h"), testlib_stub);
    for (const build_case &c : build_cases) {
        SCOPED_TRACE(c.what);
        const std::string fixed = fix(c.source);
        write_file(file("input.txt"), c.input);
        // Keeps the program of the previous case from being run in place of the new one. On the
        // first pass there is nothing to remove, so the result is not checked.
        std::remove(file("checker").c_str());
        // With -Wall -Werror a format that does not fit its argument type stops the build, so the
        // typedef for __int64 and the replaced conversions have to agree. Compiler messages go to
        // a file so that a failure can show them together with the fixed source.
        const std::string build = "g++ -std=c++17 -Wall -Werror -o '" + file("checker") + "' '" +
                                  file("out.cpp") + "' 2> '" + file("build.log") + "'";
        ASSERT_EQ(0, std::system(build.c_str())) << fixed << read_file(file("build.log"));
        // Input is redirected even when it is empty, so a program that reads never waits for a
        // terminal.
        const std::string run = "'" + file("checker") + "' < '" + file("input.txt") + "' > '" +
                                file("output.txt") + "'";
        // A non-zero status also fails here, for example when scanf in the second source does not
        // read its number.
        ASSERT_EQ(0, std::system(run.c_str()));
        EXPECT_EQ(c.expected_output, read_file(file("output.txt")));
    }
}

} // namespace
