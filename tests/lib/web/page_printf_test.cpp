// page_printf_test.cpp - the table appenders against the C library's printf, byte for byte.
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
