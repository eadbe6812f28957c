// number_text.cpp - clamped decimal readers.
//
// The integer readers accept exactly what "%d" and "%lld" accept (blanks as the
// "C" locale's isspace() sees them, a sign, decimal digits) and read every digit,
// clamping instead of overflowing; they are written out here rather than left to
// strtoll() because the contest log gives several numbers on each of its 100000
// submission lines. Scores go through strtod(), which reads every notation a
// judge may write.
#include "number_text.h"

#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace bridge
{

namespace
{

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

int read_int64(const char *text, long long *value, const char **end)
{
    const char *p = text;
    while (is_space(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (!is_digit(*p)) {
        *value = 0;
        if (end)
            *end = text;
        return 0;
    }
    // Up to 18 digits cannot leave the range; most numbers are that short.
    const char *const digits = p;
    long long short_value = 0;
    while (is_digit(*p) && p - digits < 18) {
        short_value = short_value * 10 + (*p - '0');
        ++p;
    }
    if (!is_digit(*p)) {
        *value = negative ? -short_value : short_value;
        if (end)
            *end = p;
        return 1;
    }
    p = digits;

    // Accumulated as a negative number, whose range is the larger one; once it
    // would pass LLONG_MIN it stays there while the rest of the digits are read.
    constexpr long long cutoff = LLONG_MIN / 10;              // -922337203685477580
    constexpr int cutlim = -static_cast<int>(LLONG_MIN % 10); // 8
    long long v = 0;
    bool clamped = false;
    for (; is_digit(*p); ++p) {
        const int d = *p - '0';
        if (clamped)
            continue;
        if (v < cutoff || (v == cutoff && d > cutlim)) {
            v = LLONG_MIN;
            clamped = true;
        } else {
            v = v * 10 - d;
        }
    }
    if (!negative)
        v = v == LLONG_MIN ? LLONG_MAX : -v;
    *value = v;
    if (end)
        *end = p;
    return 1;
}

int read_int(const char *text, int *value, const char **end)
{
    long long v = 0;
    const int ok = read_int64(text, &v, end);
    if (v > INT_MAX)
        v = INT_MAX;
    if (v < INT_MIN)
        v = INT_MIN;
    *value = static_cast<int>(v);
    return ok;
}

int int_or_zero(const char *text)
{
    int v = 0;
    read_int(text, &v, nullptr);
    return v;
}

long long int64_or_zero(const char *text)
{
    long long v = 0;
    read_int64(text, &v, nullptr);
    return v;
}

double score_or_zero(const char *text)
{
    // Most scores are small whole numbers: up to 15 digits convert exactly, so
    // they are read here and give the double strtod() would give. Anything that
    // goes on as a number ("1.5", "1e3", "0x1p3") is left to strtod().
    const char *p = text;
    while (is_space(*p))
        ++p;
    const bool negative = *p == '-';
    if (*p == '+' || *p == '-')
        ++p;
    long long whole = 0;
    int n_digits = 0;
    for (; is_digit(*p) && n_digits < 16; ++p, ++n_digits)
        whole = whole * 10 + (*p - '0');
    if (n_digits > 0 && n_digits <= 15 && *p != '.' && *p != 'e' && *p != 'E' && *p != 'x' &&
        *p != 'X' && !is_digit(*p)) {
        const double v = static_cast<double>(whole);
        return negative ? -v : v;
    }

    char *stop = nullptr;
    errno = 0;
    const double v = std::strtod(text, &stop);
    if (stop == text || std::isnan(v))
        return 0.0;
    if (std::isinf(v)) {
        // strtod reports ERANGE for a numeral beyond the double range; a spelt-out
        // "inf" or "infinity" is not a score.
        if (errno != ERANGE)
            return 0.0;
        return v > 0 ? DBL_MAX : -DBL_MAX;
    }
    return v;
}

} // namespace bridge
