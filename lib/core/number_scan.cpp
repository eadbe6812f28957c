// core/number_scan.cpp - decimal numbers read from text, and clamping to the int range.
//
// scan_signed() is the only digit loop: it accumulates by hand and stops growing
// the magnitude at 10^12, far beyond any int, so no input can overflow the
// accumulator and each caller judges the range once at the end. The other readers
// differ only in the blanks they pass before the number and in what they do with
// a number outside the int range.
#include "core/internal/number_scan.h"

#include <cctype>
#include <climits>

namespace
{

const long long saturation = 1000000000000LL;

// The position of the first byte at or after text[pos] that isspace() rejects.
size_t skip_space(const char *text, size_t pos)
{
    while (std::isspace(static_cast<unsigned char>(text[pos])))
        pos++;
    return pos;
}

} // namespace

size_t skip_blanks(const char *text, size_t pos)
{
    while (text[pos] != '\0' && static_cast<unsigned char>(text[pos]) <= ' ')
        pos++;
    return pos;
}

bool scan_signed(const char *text, size_t *pos, long long *value)
{
    size_t i = *pos;
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    // the decimal digits are '0' to '9' in every locale
    const auto is_digit = [text](size_t at) { return text[at] >= '0' && text[at] <= '9'; };
    if (!is_digit(i))
        return false;
    long long v = 0;
    for (; is_digit(i); i++)
        if (v < saturation)
            v = v * 10 + (text[i] - '0');
    static_assert(saturation > -static_cast<long long>(INT_MIN), "saturated values stay outside");
    *value = negative ? -v : v;
    *pos = i;
    return true;
}

bool scan_decimal(const char *text, size_t *pos, long long *value)
{
    size_t i = skip_blanks(text, *pos);
    if (!scan_signed(text, &i, value))
        return false;
    *pos = i;
    return true;
}

int scan_int_in_range(const char **text, int *value)
{
    size_t i = skip_space(*text, 0);
    long long v = 0;
    if (!scan_signed(*text, &i, &v) || v < INT_MIN || v > INT_MAX)
        return 0;
    *value = static_cast<int>(v);
    *text += i;
    return 1;
}

int scan_int_clamped(const char **text, int *value)
{
    size_t i = skip_space(*text, 0);
    long long v = 0;
    if (!scan_signed(*text, &i, &v))
        return 0;
    *value = clamp_to_int(v);
    *text += i;
    return 1;
}
