// login_pattern.cpp - checking and matching the --login-format pattern.
//
// Both walks read the pattern one directive at a time: a run of blanks, "%%", the
// one integer conversion, or a literal byte. The matcher reads the digits itself
// and gives up on a value beyond the int range (such a login is numbered through
// the name table instead), so no login can overflow anything.
#include "login_pattern.h"

#include <climits>

namespace bridge
{

namespace
{

constexpr int max_width = 999;

// Blanks as the "C" locale's isspace() sees them; bytes of 128 and above are text.
bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the conversion that starts after a "%" at p: an optional width, then "d".
// Returns the byte after the "d" with the width in *width (0: none), or null when
// the text at p is not such a conversion.
const char *read_conversion(const char *p, int *width)
{
    *width = 0;
    if (*p == '0')
        return nullptr;
    int w = 0;
    int n_digits = 0;
    while (is_digit(*p)) {
        if (++n_digits > 3)
            return nullptr;
        w = w * 10 + (*p - '0');
        ++p;
    }
    if (*p != 'd' || w > max_width)
        return nullptr;
    *width = w;
    return p + 1;
}

const char *skip_spaces(const char *s)
{
    while (is_space(*s))
        ++s;
    return s;
}

} // namespace

int check_login_format(const char *pattern)
{
    if (!pattern)
        return -1;
    int n_conversions = 0;
    for (const char *p = pattern; *p;) {
        if (*p != '%') {
            ++p;
            continue;
        }
        if (p[1] == '%') {
            p += 2;
            continue;
        }
        int width = 0;
        const char *const after = read_conversion(p + 1, &width);
        if (!after)
            return -1;
        ++n_conversions;
        p = after;
    }
    return n_conversions == 1 ? 0 : -1;
}

int match_login_format(const char *pattern, const char *login, int *number)
{
    const char *s = login;
    for (const char *p = pattern; *p;) {
        if (is_space(*p)) {
            while (is_space(*p))
                ++p;
            s = skip_spaces(s);
            continue;
        }
        if (*p == '%' && p[1] == '%') {
            s = skip_spaces(s);
            if (*s != '%')
                return 0;
            ++s;
            p += 2;
            continue;
        }
        if (*p == '%') {
            int width = 0;
            if (!read_conversion(p + 1, &width))
                return 0;
            int room = width > 0 ? width : INT_MAX;
            s = skip_spaces(s);
            bool negative = false;
            if (*s == '+' || *s == '-') {
                negative = *s == '-';
                ++s;
                --room;
            }
            // Accumulated as a negative number, whose range is the larger one.
            long long v = 0;
            int n_digits = 0;
            for (; room > 0 && is_digit(*s); ++s, --room, ++n_digits) {
                v = v * 10 - (*s - '0');
                if (v < -static_cast<long long>(INT_MAX) - 1)
                    return 0;
            }
            if (n_digits == 0)
                return 0;
            if (!negative) {
                v = -v;
                if (v > INT_MAX)
                    return 0;
            }
            *number = static_cast<int>(v);
            return 1;
        }
        if (*s != *p)
            return 0;
        ++s;
        ++p;
    }
    return 0;
}

} // namespace bridge
