// number_scan_test.cpp - int clamping, blank skipping and the decimal readers.
#include "core/internal/number_scan.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>

namespace
{

TEST(NumberScan, ClampToIntKeepsTheIntRange)
{
    struct clamp_case {
        long long v;
        int clamped;
    };
    const clamp_case cases[] = {
        {0, 0},
        {-1, -1},
        {INT_MAX, INT_MAX},
        {INT_MIN, INT_MIN},
        {static_cast<long long>(INT_MAX) + 1, INT_MAX},
        {static_cast<long long>(INT_MIN) - 1, INT_MIN},
        {LLONG_MAX, INT_MAX},
        {LLONG_MIN, INT_MIN},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.v);
        EXPECT_EQ(c.clamped, clamp_to_int(c.v));
    }
}

TEST(NumberScan, SkipBlanksPassesEveryByteUpToSpace)
{
    struct skip_case {
        const char *text;
        size_t pos;
        size_t after;
    };
    const skip_case cases[] = {
        {"", 0, 0},          {"x", 0, 0},    {"  x", 0, 2}, {" \t\r\n\v\f x", 0, 7},
        {"\x01\x1fx", 0, 2}, {"a  b", 1, 3}, {"   ", 0, 3}, {"\x80 ", 0, 0},
        {"\x7fx", 0, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(c.after, skip_blanks(c.text, c.pos));
    }
}

TEST(NumberScan, ScanDecimalReadsSignAndDigitsAfterBlanks)
{
    struct decimal_case {
        const char *text;
        size_t pos;
        bool read;
        long long value; // 42 when nothing is read: the value is left alone
        size_t end;      // pos when nothing is read
    };
    const decimal_case cases[] = {
        {"0", 0, true, 0, 1},
        {"17", 0, true, 17, 2},
        {"  -17 min", 0, true, -17, 5},
        {"+5", 0, true, 5, 2},
        {"\x01\t 8", 0, true, 8, 4},
        {"12x", 0, true, 12, 2},
        {"1.5", 0, true, 1, 1},
        {"a=12", 2, true, 12, 4},
        {"2147483648", 0, true, 2147483648LL, 10},
        {"-2147483649", 0, true, -2147483649LL, 11},
        // past 10^12 the magnitude stops growing, but every digit is passed
        {"999999999999", 0, true, 999999999999LL, 12},
        {"9999999999999", 0, true, 9999999999999LL, 13},
        {"99999999999999999999", 0, true, 9999999999999LL, 20},
        {"-100000000000000000000", 0, true, -1000000000000LL, 22},
        {"", 0, false, 42, 0},
        {"   ", 0, false, 42, 0},
        {"-", 0, false, 42, 0},
        {"+-1", 0, false, 42, 0},
        {"- 1", 0, false, 42, 0},
        {"x1", 0, false, 42, 0},
        {"a=", 2, false, 42, 2},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        size_t pos = c.pos;
        long long value = 42;
        EXPECT_EQ(c.read, scan_decimal(c.text, &pos, &value));
        EXPECT_EQ(c.value, value);
        EXPECT_EQ(c.end, pos);
    }
}

TEST(NumberScan, ScanIntInRangeReadsLikePercentD)
{
    struct int_case {
        const char *text;
        int read;
        int value;  // 42 when nothing is read: the value is left alone
        size_t end; // 0 when nothing is read: the text pointer is left alone
    };
    const int_case cases[] = {
        {"0", 1, 0, 1},
        {"15", 1, 15, 2},
        {" \t\n-15,3", 1, -15, 6},
        {"+7-9", 1, 7, 2},
        {"2147483647", 1, INT_MAX, 10},
        {"-2147483648", 1, INT_MIN, 11},
        {"0000000000000000000001", 1, 1, 22},
        {"2147483648", 0, 42, 0},
        {"-2147483649", 0, 42, 0},
        {"99999999999999999999", 0, 42, 0},
        {"", 0, 42, 0},
        {"-", 0, 42, 0},
        {"- 5", 0, 42, 0},
        {"+-5", 0, 42, 0},
        {"x5", 0, 42, 0},
        // only white space as isspace() knows it comes before the number
        {"\a5", 0, 42, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const char *p = c.text;
        int value = 42;
        EXPECT_EQ(c.read, scan_int_in_range(&p, &value));
        EXPECT_EQ(c.value, value);
        EXPECT_EQ(c.end, static_cast<size_t>(p - c.text));
    }
}

TEST(NumberScan, ScanSignedReadsExactlyAtThePosition)
{
    struct signed_case {
        const char *text;
        size_t pos;
        bool read;
        long long value; // 42 when nothing is read: the value is left alone
        size_t end;      // pos when nothing is read
    };
    const signed_case cases[] = {
        {"0", 0, true, 0, 1},       {"-17x", 0, true, -17, 3},
        {"+5", 0, true, 5, 2},      {"a=12", 2, true, 12, 4},
        {"007", 0, true, 7, 3},     {"99999999999999999999", 0, true, 9999999999999LL, 20},
        {" 5", 0, false, 42, 0}, // no blank is passed
        {"\0015", 0, false, 42, 0}, {"-", 0, false, 42, 0},
        {"- 5", 0, false, 42, 0},   {"+-5", 0, false, 42, 0},
        {"", 0, false, 42, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        size_t pos = c.pos;
        long long value = 42;
        EXPECT_EQ(c.read, scan_signed(c.text, &pos, &value));
        EXPECT_EQ(c.value, value);
        EXPECT_EQ(c.end, pos);
    }
}

TEST(NumberScan, ScanIntClampedReadsLikeStrtolAndClamps)
{
    struct clamped_case {
        const char *text;
        int read;
        int value;  // 42 when nothing is read: the value is left alone
        size_t end; // 0 when nothing is read: the text pointer is left alone
    };
    const clamped_case cases[] = {
        {"0", 1, 0, 1},
        {" \t\n-15,3", 1, -15, 6},
        {"\v\f+7-9", 1, 7, 4},
        {"2147483647", 1, INT_MAX, 10},
        {"2147483648", 1, INT_MAX, 10},
        {"-2147483648", 1, INT_MIN, 11},
        {"-2147483649", 1, INT_MIN, 11},
        {"99999999999999999999 s", 1, INT_MAX, 20},
        {"-99999999999999999999", 1, INT_MIN, 21},
        {"0x10", 1, 0, 1},
        {"", 0, 42, 0},
        {"-", 0, 42, 0},
        {"- 5", 0, 42, 0},
        {"+-5", 0, 42, 0},
        {"\a5", 0, 42, 0}, // only white space as isspace() knows it
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const char *p = c.text;
        int value = 42;
        EXPECT_EQ(c.read, scan_int_clamped(&p, &value));
        EXPECT_EQ(c.value, value);
        EXPECT_EQ(c.end, static_cast<size_t>(p - c.text));
    }
}

} // namespace
