// text_norm_test.cpp - whitespace normalisers and name = value readers.
#include "xml/text_norm.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace
{

// Clears the global qor_err before each test, because the value readers report success or failure
// through it.
class TextNorm : public testing::Test
{
  protected:
    void SetUp() override
    {
        qor_err = 0;
    }
};

using normaliser = int (*)(char *);

struct norm_case {
    const char *in;
    const char *out;
};

// Runs an in-place normaliser on a writable copy of each input. The results can only be shorter,
// so the string's own storage is enough, and the comparison stops at the terminator the function
// writes.
void check_normaliser(normaliser fn, const norm_case *cases, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i << ": \"" << cases[i].in << "\"");
        std::string buf = cases[i].in;
        EXPECT_EQ(0, fn(&buf[0]));
        EXPECT_STREQ(cases[i].out, buf.c_str());
    }
}

TEST_F(TextNorm, IsheadComparesBytesExactly)
{
    struct head_case {
        const char *text;
        const char *head;
        int result;
    };
    // The match is case-sensitive and skips no leading blanks. An empty head matches any text,
    // even an empty one.
    const head_case cases[] = {
        {"time_limit = 5", "time_limit", 1},
        {"time_limit = 5", "", 1},
        {"", "", 1},
        {"time", "time_limit", 0},
        {"Time_limit", "time_limit", 0},
        {" time_limit", "time_limit", 0},
        {"\xe6\xc9\xce", "\xe6\xc9", 1},
        {"\xe6\xc9\xce", "\xe6\xca", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.text << " / " << c.head);
        EXPECT_EQ(c.result, ishead(c.text, c.head));
    }
}

TEST_F(TextNorm, NormCutsOuterBlanksOnly)
{
    // Bytes up to the space, \x01 included, are cut at both ends, while runs inside stay. Bytes
    // such as \xa0 and \xe9 are negative where char is signed, so a plain signed comparison with
    // the space would wrongly cut them.
    const norm_case cases[] = {
        {"", ""},
        {" \t\r\n \x01", ""},
        {"  a  b  \n", "a  b"},
        {"\t\tkey =\tvalue\r\n", "key =\tvalue"},
        {"\xe9 x \xe9", "\xe9 x \xe9"},
        {"\n\xa0", "\xa0"},
        {"\xa0\n", "\xa0"},
    };
    check_normaliser(norm, cases, sizeof cases / sizeof cases[0]);
}

TEST_F(TextNorm, NormDsCollapsesSpaceRuns)
{
    // Spaces, tabs and carriage returns form the runs that shrink to one space. A line feed is
    // dropped at the end of the text but kept at the start, where norm would cut it.
    const norm_case cases[] = {
        {"", ""},
        {"   \t\r ", ""},
        {"  a \t\t b  \n", "a b"},
        {"\t\ta\r\rb", "a b"},
        {"a\nb", "a\nb"}, // a line feed inside the text is an ordinary byte
        {"\na", "\na"},   // and is no leading space
        {"\xa0  x  \xa0", "\xa0 x \xa0"},
        {"one", "one"},
    };
    check_normaliser(norm_ds, cases, sizeof cases / sizeof cases[0]);
}

TEST_F(TextNorm, CondenseDropsEverySpace)
{
    // Unlike norm_ds, no space is left between words. Only a line feed at the end goes; one
    // between characters stays.
    const norm_case cases[] = {
        {"max_vm_size = 64M\n", "max_vm_size=64M"},
        {" a\tb\rc d \r\n", "abcd"},
        {"a\nb\n", "a\nb"},
        {"\xe9 \xe9", "\xe9\xe9"},
        {"", ""},
        {" \n", ""},
    };
    check_normaliser(condense, cases, sizeof cases / sizeof cases[0]);
}

TEST_F(TextNorm, IntValReadsLeadingNumberOfValue)
{
    struct int_case {
        const char *text;
        const char *name;
        const char *sep;
        int result;
        int err;
    };
    // The name has to start at the first byte, so a leading blank is a failure. Both a failure and
    // a value without digits return 0, and only qor_err tells them apart: 1 for the first, 0 for
    // the second. Numbers too large for int are clamped to INT_MAX or INT_MIN, and text after the
    // digits, as in 64M, is ignored.
    const int_case cases[] = {
        {"time_limit = 5", "time_limit", "=", 5, 0},
        {"time_limit = 5", "real_time_limit", "=", 0, 1},
        {"time_limit 5", "time_limit", "=", 0, 1},
        {" time_limit = 5", "time_limit", "=", 0, 1},
        {"max_vm_size = 64M", "max_vm_size", "=", 64, 0},
        {"score = -12", "score", "=", -12, 0},
        {"score = +7", "score", "=", 7, 0},
        {"score =\t \t3\r\n", "score", "=", 3, 0},
        {"tests: 10", "tests", ":", 10, 0},
        {"score =", "score", "=", 0, 0},
        {"score = abc", "score", "=", 0, 0},
        {"score = - 5", "score", "=", 0, 0},
        {"score = 2147483647", "score", "=", INT_MAX, 0},
        {"score = -2147483648", "score", "=", INT_MIN, 0},
        {"score = 99999999999999999999", "score", "=", INT_MAX, 0},
        {"score = -99999999999999999999", "score", "=", INT_MIN, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        // Starts from a value that is neither 0 nor 1, so the check proves that the call itself
        // sets qor_err on success as well as on failure.
        qor_err = 7;
        EXPECT_EQ(c.result, int_val(c.text, c.name, c.sep));
        EXPECT_EQ(c.err, qor_err);
    }
}

struct value_case {
    const char *text;
    const char *name;
    // Buffer size passed to the reader, terminator included: 5 leaves room for "inpu".
    int len;
    const char *str;  // what str_val stores, null when it fails
    const char *qstr; // what qstr_val stores, null when it fails
};

// Both readers skip blanks before the name, split at the first separator and collapse blank runs,
// even between quotes. qstr_val then removes one outer pair of quotes, and does so before cutting:
// with len 5 it gives "inpu" where str_val gives "\"inp". A quote on one side only is kept, but a
// value that is a single quote becomes empty.
const value_case value_cases[] = {
    {"input_file = \"input.txt\"", "input_file", 100, "\"input.txt\"", "input.txt"},
    {"input_file = input.txt", "input_file", 100, "input.txt", "input.txt"},
    {"input_file = \"input.txt", "input_file", 100, "\"input.txt", "\"input.txt"},
    {"input_file = input.txt\"", "input_file", 100, "input.txt\"", "input.txt\""},
    {"input_file = input.txt", "input_file", 5, "inpu", "inpu"},
    {"input_file = \"input.txt\"", "input_file", 5, "\"inp", "inpu"},
    {"input_file = input.txt", "input_file", 1, "", ""},
    {"  \tname = a \t  b  \r\n", "name", 100, "a b", "a b"},
    {"x = \"", "x", 100, "\"", ""},
    {"x = \"\"", "x", 100, "\"\"", ""},
    {"x = \"a \"b\" c\"", "x", 100, "\"a \"b\" c\"", "a \"b\" c"},
    {"x = \"  a  \"", "x", 100, "\" a \"", " a "},
    {"x =", "x", 100, "", ""},
    {"x = a = b", "x", 100, "a = b", "a = b"},
    {"name = \xe6\xc9\xce\xc1\xcc", "name", 100, "\xe6\xc9\xce\xc1\xcc", "\xe6\xc9\xce\xc1\xcc"},
    {"input_file = x", "output_file", 100, nullptr, nullptr},
    {"input_file x", "input_file", 100, nullptr, nullptr},
    {"in", "input_file", 100, nullptr, nullptr},
    {"", "x", 100, nullptr, nullptr},
};

TEST_F(TextNorm, StrValAndQstrValCopyTheValue)
{
    using reader = int (*)(const char *, const char *, const char *, char *, int);
    for (const auto &c : value_cases) {
        for (int quoted = 0; quoted < 2; ++quoted) {
            SCOPED_TRACE(testing::Message()
                         << (quoted ? "qstr_val " : "str_val ") << c.text << " len " << c.len);
            const reader fn = quoted ? qstr_val : str_val;
            const char *const want = quoted ? c.qstr : c.str;
            char dst[120];
            // The '#' filling with a terminator in the last byte makes dst a valid string of 119
            // marks, so the failure branch can compare all of it and prove that nothing was
            // written.
            std::memset(dst, '#', sizeof dst);
            dst[sizeof dst - 1] = '\0';
            qor_err = 7;
            EXPECT_EQ(want ? 1 : 0, fn(c.text, c.name, "=", dst, c.len));
            EXPECT_EQ(want ? 0 : 1, qor_err);
            if (want) {
                EXPECT_STREQ(want, dst);
                // nothing written past the terminator
                EXPECT_EQ('#', dst[std::strlen(want) + 1]);
            } else {
                EXPECT_EQ(std::string(sizeof dst - 1, '#'), dst);
            }
        }
    }
}

TEST_F(TextNorm, ReadersWriteNothingForNonPositiveLen)
{
    // A length of 0 or less isn't a failure: the readers still return 1 and clear qor_err, but
    // they don't store even a terminator.
    for (const int len : {0, -1}) {
        char dst[8] = "keep";
        EXPECT_EQ(1, qstr_val("x = \"value\"", "x", "=", dst, len));
        EXPECT_EQ(0, qor_err);
        EXPECT_EQ(1, str_val("x = value", "x", "=", dst, len));
        EXPECT_STREQ("keep", dst);
    }
}

TEST_F(TextNorm, LongValueIsCutToBuffer)
{
    // The value is five times the buffer, so 999 characters and the terminator are kept and the
    // call still succeeds.
    const std::string text = "statement = " + std::string(5000, 'v') + "  ";
    char dst[1000];
    EXPECT_EQ(1, qstr_val(text.c_str(), "statement", "=", dst, sizeof dst));
    EXPECT_EQ(std::string(999, 'v'), dst);
}

} // namespace
