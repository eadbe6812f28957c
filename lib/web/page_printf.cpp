// web/page_printf.cpp - the numbers of the standings tables, appended as printf()
// writes them, without its cost.
//
// Digits are written two at a time, from a table of the pairs "00" to "99".
//
// A real number x with a precision p of at most 4 is printed from the integer that
// printf() rounds the exact product x * 10^p to, in the current rounding mode. The
// product rounded to a double, y, is rounded to an integer by adding 2^52 with the
// sign of y and taking it away again: below 2^52 in magnitude the sum keeps no
// fraction bits, so the addition rounds y in the current mode, with no call into
// the C library. Rounding twice gives the integer that rounding the exact product
// once gives: in a directed mode because every integer is a double, so y lies
// between the exact product and the integer it goes to; to nearest because every
// half-integer is a double too, so y lies on the same side of each as the exact
// product, unless y lands on one. Then, and when y is 2^52 or more, the product is
// formed again in long double, which holds the product of a double and 10^4
// exactly (a 53-bit and a 10-bit significand), and rounded in the current mode,
// ties included. Where long double is no wider than double such numbers go to
// snprintf(); where arithmetic on doubles is carried out wider than double (and a
// double may not be rounded where the code says), every real number takes that
// path.
#include "web/page_printf_private.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace
{

// The magnitude of v, INT_MIN and LLONG_MIN included.
unsigned long long magnitude_of(long long v)
{
    return v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
}

// An integer without its space padding: the sign, zeros after it up to zero_width
// characters in all (at most N), and the digits, written at the end of buf.
// Returns their start.
template <size_t N>
char *integer_before(char (&buf)[N], bool negative, unsigned long long magnitude, int zero_width)
{
    static_assert(N >= 24, "room for the sign and the digits of any magnitude");
    std::memset(buf, '0', N); // the padding zeros, at once for any width
    char *const end = buf + N;
    char *start = page_put_detail::digits_before(end, magnitude);
    char *const padded = end - zero_width + (negative ? 1 : 0);
    if (start > padded)
        start = padded;
    if (negative)
        *--start = '-';
    return start;
}

// Sets v to the magnitude of the integer printf() rounds x * 10^precision to, when
// that can be done here, and returns whether it was.
bool scaled_magnitude(double x, int precision, unsigned long long &v)
{
    static const unsigned long long scale[] = {1, 10, 100, 1000, 10000};
    if (precision < 0 || precision > 4 || !(std::fabs(x) < 1e13))
        return false;
    const double near = x * static_cast<double>(scale[precision]);
    double rounded = 0;
    if (std::fabs(near) < 0x1p52 && page_put_detail::round_in_mode(near, &rounded)) {
        v = magnitude_of(static_cast<long long>(rounded));
        return true;
    }
    if (std::numeric_limits<long double>::digits < 64)
        return false;
    const long double scaled = static_cast<long double>(x) * scale[precision];
    v = static_cast<unsigned long long>(std::fabs(std::nearbyint(scaled)));
    return true;
}

// Writes "%.<precision>f" of x backwards ending at end (room for 24 bytes) when it
// can be done here; returns its start, or null when vsnprintf() has to do it.
char *fixed_point_before(char *end, double x, int precision)
{
    unsigned long long v;
    if (!scaled_magnitude(x, precision, v))
        return nullptr;
    char *start = end;
    if (precision > 0) {
        for (int i = 0; i < precision; ++i) {
            *--start = static_cast<char>('0' + v % 10);
            v /= 10;
        }
        *--start = '.';
    }
    start = page_put_detail::digits_before(start, v);
    if (std::signbit(x))
        *--start = '-';
    return start;
}

} // namespace

std::unique_ptr<char[]> page_text::regrow(size_t n)
{
    const size_t size = this->size();
    const size_t capacity_now = static_cast<size_t>(limit_ - data_.get());
    size_t capacity = capacity_now * 2;
    if (capacity - size < n)
        capacity = size + n;
    std::unique_ptr<char[]> grown(new char[capacity]);
    std::memcpy(grown.get(), data_.get(), size);
    data_.swap(grown);
    end_ = data_.get() + size;
    limit_ = data_.get() + capacity;
    return grown;
}

void page_text::append_grown(const char *text, size_t n)
{
    const std::unique_ptr<char[]> old = regrow(n);
    std::memcpy(end_, text, n);
    end_ += n;
}

void page_put_detail::put_int(page_text &out, long long v)
{
    char buf[24];
    char *const end = buf + sizeof buf;
    const char *const start = integer_before(buf, v < 0, magnitude_of(v), 0);
    out.append(start, static_cast<size_t>(end - start));
}

void page_put_detail::put_fixed(page_text &out, double x, int precision)
{
    char buf[24];
    char *const end = buf + sizeof buf;
    if (const char *const start = fixed_point_before(end, x, precision)) {
        out.append(start, static_cast<size_t>(end - start));
        return;
    }
    // "%.4f" of the largest double: 309 digits before the point
    char text[DBL_MAX_10_EXP + 32];
    const int n = std::snprintf(text, sizeof text, "%.*f", precision, x);
    if (n > 0)
        out.append(text,
                   static_cast<size_t>(n) < sizeof text ? static_cast<size_t>(n) : sizeof text - 1);
}
