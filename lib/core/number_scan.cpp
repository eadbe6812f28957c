// core/number_scan.cpp - decimal numbers read from text, and clamping to the int range.
//
// scan_decimal() accumulates by hand and stops growing the magnitude at 10^12, far
// beyond any int, so no input can overflow the accumulator and the caller clamps
// once at the end. scan_int_in_range() leaves the digits to strtol(), which reports
// overflow through errno; it looks for the first digit itself, so that text without
// a number is told apart from a 0 before strtol() is asked.
#include "core/number_scan.h"

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>

int clamp_to_int(long long v)
{
    if (v > INT_MAX)
        return INT_MAX;
    if (v < INT_MIN)
        return INT_MIN;
    return static_cast<int>(v);
}

size_t skip_blanks(const char *text, size_t pos)
{
    while (text[pos] != '\0' && static_cast<unsigned char>(text[pos]) <= ' ')
        pos++;
    return pos;
}

bool scan_decimal(const char *text, size_t *pos, long long *value)
{
    size_t i = skip_blanks(text, *pos);
    bool negative = false;
    if (text[i] == '+' || text[i] == '-')
        negative = text[i++] == '-';
    if (!std::isdigit(static_cast<unsigned char>(text[i])))
        return false;
    long long v = 0;
    for (; std::isdigit(static_cast<unsigned char>(text[i])); i++)
        if (v < 1000000000000LL)
            v = v * 10 + (text[i] - '0');
    *value = negative ? -v : v;
    *pos = i;
    return true;
}

int scan_int_in_range(const char **text, int *value)
{
    const char *s = *text;
    while (std::isspace(static_cast<unsigned char>(*s)))
        ++s;
    if (!(std::isdigit(static_cast<unsigned char>(*s)) ||
          ((*s == '+' || *s == '-') && std::isdigit(static_cast<unsigned char>(s[1])))))
        return 0;
    char *end = nullptr;
    errno = 0;
    const long v = std::strtol(s, &end, 10);
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return 0;
    *value = static_cast<int>(v);
    *text = end;
    return 1;
}
