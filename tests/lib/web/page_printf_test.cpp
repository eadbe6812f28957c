// page_printf_test.cpp - the pages' printf against the C library's, byte for byte.
#include "web/page_printf_private.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace
{

// What snprintf gives for format and the arguments.
template <typename... Args> std::string c_library(const char *format, Args... args)
{
    const int n = std::snprintf(nullptr, 0, format, args...);
    std::string out(static_cast<size_t>(n) + 1, '\0');
    std::snprintf(&out[0], out.size(), format, args...);
    out.resize(static_cast<size_t>(n));
    return out;
}

template <typename... Args> std::string ours(const char *format, Args... args)
{
    std::string out = "before:";
    const int n = page_format(out, format, args...);
    EXPECT_EQ(out.size() - 7, static_cast<size_t>(n)) << format;
    return out.substr(7);
}

// Doubles that printing gets wrong first: ties of every precision, their
// neighbours, signed zeros, tiny and huge magnitudes, and numbers from random bits.
std::vector<double> hard_doubles()
{
    std::vector<double> xs = {0.0,
                              -0.0,
                              0.5,
                              1.5,
                              2.5,
                              -0.5,
                              0.125,
                              0.375,
                              0.625,
                              -0.125,
                              1.005,
                              2.675,
                              1e-300,
                              -1e-300,
                              5e-324,
                              0.00499,
                              0.00500,
                              0.00501,
                              99.995,
                              999999.995,
                              1e12,
                              9.999999999999e12,
                              1e13,
                              -1e13,
                              1.2,
                              1.1,
                              1.05,
                              1.0,
                              4946.0874432487,
                              0.3333333333333333};
    for (int k = -4000; k <= 4000; ++k) {
        const double tie = k / 16.0 + 1.0 / 32; // exact ties at one to four places
        xs.push_back(tie);
        xs.push_back(std::nextafter(tie, 1e300));
        xs.push_back(std::nextafter(tie, -1e300));
        xs.push_back(k / 200.0);
        xs.push_back(k * 0.01 + 0.005);
    }
    uint64_t seed = 20261220;
    for (int i = 0; i < 5000; ++i) {
        seed = seed * 6364136223846793005ull + 1442695040888963407ull;
        double x;
        uint64_t bits = seed;
        std::memcpy(&x, &bits, sizeof x);
        xs.push_back(x);                                        // any double, NaN and inf too
        xs.push_back(static_cast<double>(seed >> 20) / 1024.0); // typical scores
        xs.push_back(
            std::ldexp(static_cast<double>(seed >> 11), -60 + static_cast<int>(seed % 100)));
    }
    xs.push_back(std::numeric_limits<double>::infinity());
    xs.push_back(-std::numeric_limits<double>::infinity());
    xs.push_back(std::numeric_limits<double>::quiet_NaN());
    xs.push_back(std::numeric_limits<double>::max());
    return xs;
}

TEST(PagePrintf, RealNumbersAsTheCLibraryPrintsThem)
{
    const char *const formats[] = {"%.2f", "%.2lf", "%.0f",  "%.1f",   "%.3f",  "%.4f", "%.5f",
                                   "%f",   "%.f",   "%8.2f", "%-8.2f", "%+.2f", "%e",   "%g"};
    for (const double x : hard_doubles())
        for (const char *const format : formats)
            ASSERT_EQ(c_library(format, x), ours(format, x)) << format << " of " << x;
}

TEST(PagePrintf, RealNumbersFollowTheRoundingMode)
{
    const int modes[] = {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST};
    for (const int mode : modes) {
        ASSERT_EQ(0, std::fesetround(mode));
        for (const double x : {0.125, -0.125, 2.675, -2.675, 0.001, -0.001, 1.0 / 3})
            for (const char *const format : {"%.2f", "%.0f", "%.4f"})
                EXPECT_EQ(c_library(format, x), ours(format, x)) << format << " of " << x;
    }
}

TEST(PagePrintf, IntegersAsTheCLibraryPrintsThem)
{
    const long long values[] = {0,         1,         -1,        7,           -7,
                                59,        60,        99,        100,         -100,
                                3599,      36000,     123456789, INT_MAX,     INT_MIN,
                                LLONG_MAX, LLONG_MIN, 1LL << 40, -(1LL << 40)};
    const char *const int_formats[] = {"%d",   "%02d", "%03d",  "%2d", "%-4d", "%-04d",
                                       "%i",   "%u",   "%05u",  "%x",  "%+d",  "% d",
                                       "%.3d", "%10d", "%070d", "%*d"};
    for (const long long v : values) {
        const int i = static_cast<int>(v);
        for (const char *const format : int_formats) {
            if (std::strcmp(format, "%*d") == 0)
                ASSERT_EQ(c_library(format, 6, i), ours(format, 6, i)) << v;
            else
                ASSERT_EQ(c_library(format, i), ours(format, i)) << format << " of " << v;
        }
        ASSERT_EQ(c_library("%ld|%lu", static_cast<long>(v), static_cast<unsigned long>(v)),
                  ours("%ld|%lu", static_cast<long>(v), static_cast<unsigned long>(v)));
        ASSERT_EQ(c_library("%lld %5lld %-3lld", v, v, v), ours("%lld %5lld %-3lld", v, v, v));
    }
}

TEST(PagePrintf, TextsCharactersAndWholeFormats)
{
    // hidden from the compiler, which would warn that "%s" is given a null text
    const char *volatile null_text = nullptr;
    EXPECT_EQ(c_library("%s", null_text), ours("%s", null_text));
    EXPECT_EQ(c_library("[%s|%c|%%|%5s|%-5s|%.2s]", "ab", 'x', "ab", "ab", "abc"),
              ours("[%s|%c|%%|%5s|%-5s|%.2s]", "ab", 'x', "ab", "ab", "abc"));
    EXPECT_EQ("plain text", ours("plain text"));
    EXPECT_EQ("", ours(""));
    // a row of the tables, and the rest of a format after a conversion done elsewhere
    const char *const cell = "<td class=\"%s\" title=\"%.2f for %d submit(s) * %.2lf * X; "
                             "X=%.2lf\"><center>%02d:%02d";
    EXPECT_EQ(c_library(cell, "opener", 1.2f, 3, 0.995, 4946.0874432487, 4, 59),
              ours(cell, "opener", 1.2f, 3, 0.995, 4946.0874432487, 4, 59));
    EXPECT_EQ(c_library("%d %x %s %.2f %d", 1, 255u, "z", 2.675, -3),
              ours("%d %x %s %.2f %d", 1, 255u, "z", 2.675, -3));
    EXPECT_EQ(c_library("%.2f %s %d", 1e300, "after a long number", 5),
              ours("%.2f %s %d", 1e300, "after a long number", 5));
    const std::string long_text(5000, 'q');
    EXPECT_EQ(c_library("%d%s%d", 1, long_text.c_str(), 2),
              ours("%d%s%d", 1, long_text.c_str(), 2));
    EXPECT_EQ(c_library("%x%s", 1u, long_text.c_str()), ours("%x%s", 1u, long_text.c_str()));
}

TEST(PagePrintf, PrintsOnStandardOutputInOrder)
{
    const std::string long_text(5000, 'w');
    const std::string printed = qor_test::stdout_of([&] {
        std::fputs("<a>", stdout);
        EXPECT_EQ(8, page_printf("%d:%02d %s", 12, 5, "tx"));
        std::fputs("<b>", stdout);
        EXPECT_EQ(5003, page_printf("%s%.1f", long_text.c_str(), 0.25));
        page_printf("%x|%.2f", 10u, 0.125);
    });
    EXPECT_EQ("<a>12:05 tx<b>" + long_text + "0.2a|0.12", printed);
}

// What append appends to a page_text that holds some text already.
template <typename Append> std::string appended(Append append)
{
    page_text out;
    append_literal(out, "before:");
    append(out);
    const std::string text(out.data(), out.size());
    EXPECT_EQ("before:", text.substr(0, 7));
    return text.substr(7);
}

TEST(PageText, GrowsKeepingWhatItHolds)
{
    // pieces that end at, cross and far exceed the storage, bytes one at a time
    // into a full buffer, and the text appended to itself while it must grow
    page_text out;
    std::string expected;
    for (const size_t n : {255, 1, 1, 300, 4000, 0, 7}) {
        const std::string piece(n, static_cast<char>('a' + n % 26));
        out.append(piece.data(), piece.size());
        expected += piece;
        ASSERT_EQ(expected, std::string(out.data(), out.size()));
    }
    for (int i = 0; i < 5000; ++i) {
        out.push_back(static_cast<char>('0' + i % 10));
        expected.push_back(static_cast<char>('0' + i % 10));
    }
    out.append(out.data(), out.size());
    expected += expected;
    ASSERT_EQ(expected, std::string(out.data(), out.size()));
    out.clear();
    EXPECT_TRUE(out.empty());
    out.append("row");
    out.push_back('\n');
    EXPECT_EQ("row\n", std::string(out.data(), out.size()));
}

TEST(PageAppenders, IntegersAsTheCLibraryPrintsThem)
{
    const int ints[] = {0,  1,  -1,  5,    -5,   9,         10,      -10,
                        59, 99, 100, -100, 3599, 123456789, INT_MAX, INT_MIN};
    for (const int i : ints) {
        ASSERT_EQ(c_library("%d", i), appended([&](page_text &out) { page_put_int(out, i); }));
        ASSERT_EQ(c_library("%02d", i), appended([&](page_text &out) { page_put_int02(out, i); }));
    }
    std::vector<long long> longs = {INT_MAX + 1LL, INT_MIN - 1LL, UINT_MAX,    UINT_MAX + 1LL,
                                    LLONG_MAX,     LLONG_MIN,     -(1LL << 40)};
    // every number of digits, where the inline and the long-number writers meet
    for (long long power = 1; power <= LLONG_MAX / 10; power *= 10)
        for (const long long v : {power, power - 1, power * 10 - 1})
            longs.insert(longs.end(), {v, -v});
    for (const long long v : longs)
        ASSERT_EQ(c_library("%lld", v), appended([&](page_text &out) { page_put_int(out, v); }));
}

TEST(PageAppenders, FixedPointAsTheCLibraryPrintsIt)
{
    // beside the hard ones: more ties, both sides of 10^13 (where snprintf takes over),
    // a huge number and a NaN, numbers that round up to one more digit, and the
    // edges where the product with 10^precision stops being rounded as a double,
    // 2^52, and stops being written inline, 2^31 at "%.2f"; each with either sign
    std::vector<double> xs = hard_doubles();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::vector<double> more = {0.995, 1e12 + 0.5, 1e13 - 0.5, 1e300, nan, -0.0049, 0.00005};
    for (double power = 1; power <= 1e13; power *= 10)
        more.insert(more.end(), {power - 0.5, power - 0.005, power - 0.00005, power - 0.001});
    for (const double scale : {1.0, 10.0, 100.0, 1000.0, 10000.0}) {
        for (const double edge : {0x1p52, 0x1p31}) {
            for (const double product : {edge - 1.5, edge - 1, edge - 0.5, edge, edge + 0.5}) {
                const double x = product / scale;
                more.insert(more.end(), {x, std::nextafter(x, 0.0), std::nextafter(x, 1e300)});
            }
        }
    }
    for (const double x : more)
        xs.insert(xs.end(), {x, -x});
    // in every rounding mode, to nearest last so that the other tests see it
    for (const int mode : {FE_UPWARD, FE_DOWNWARD, FE_TOWARDZERO, FE_TONEAREST}) {
        ASSERT_EQ(0, std::fesetround(mode));
        for (const double x : xs)
            for (int precision = 0; precision <= 4; ++precision)
                ASSERT_EQ(c_library("%.*f", precision, x),
                          appended([&](page_text &out) { page_put_fixed(out, x, precision); }))
                    << precision << " of " << x << " in rounding mode " << mode;
    }
    // "%.2f" takes a float as a double
    for (const float f : {1.2f, 1.1f, 1.05f, 0.125f, 2.675f, 0.995f})
        ASSERT_EQ(c_library("%.2f", f),
                  appended([&](page_text &out) { page_put_fixed(out, f, 2); }))
            << f;
}

TEST(PageAppenders, LiteralsWithoutTheirTerminator)
{
    EXPECT_EQ("<td class=\"stnd\">",
              appended([](page_text &out) { append_literal(out, "<td class=\"stnd\">"); }));
    EXPECT_EQ("", appended([](page_text &out) { append_literal(out, ""); }));
}

} // namespace
