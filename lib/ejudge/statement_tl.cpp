// statement_tl.cpp - a problem's time limit taken from its LaTeX statement.
//
// Every line is condensed (blanks, tabs and carriage returns removed), so that the
// header \begin{problem}{title}{in}{out}{time limit}{memory limit} reads the same
// however it is spaced. The header's arguments are counted at brace depth 0 from
// the "{problem}" one, so braces nested inside an argument ({\textsl{none}}) do
// not shift the count; the fifth such opening brace begins the time-limit
// argument, and the number right after it is the result.
//
// A header may be broken over lines anywhere. Its count starts at 0 on its own first
// line and goes on across line ends while the header lasts: until a closed argument
// is followed by anything but "{" (the argument list is over), or a line begins a new
// header, which starts its own count. So an unfinished header never lends its braces
// to the text or the header after it.
#include "ejudge/statement_tl.h"

#include <cctype>
#include <climits>
#include <cstdio>

#include "core/internal/file_ptr.h"
#include "core/internal/number_scan.h"
#include "xml/text_norm.h"

namespace
{

const char header_head[] = "\\begin{problem}";
const int time_limit_argument = 5; // "{problem}" is the first

// Reads the whole number (digits only) at the start of s into *value and sets *end
// past it. Returns false when s does not begin with a digit.
bool leading_digits(const char *s, long long *value, const char **end)
{
    if (!std::isdigit(static_cast<unsigned char>(*s)))
        return false;
    size_t pos = 0;
    scan_signed(s, &pos, value);
    *end = s + pos;
    return true;
}

// The limit in whole seconds at the start of s. Returns false when s does not
// begin with a digit or the number exceeds INT_MAX.
bool limit_seconds(const char *s, int *value)
{
    long long v = 0;
    const char *end = nullptr;
    if (!leading_digits(s, &v, &end) || v > INT_MAX)
        return false;
    *value = static_cast<int>(v);
    return true;
}

// Units that make the number a count of milliseconds rather than seconds: "ms",
// "milli...", and "мс", "милли..." in UTF-8, KOI8-R and CP1251.
const char *const millisecond_units[] = {
    "ms",
    "milli",
    "\xd0\xbc\xd1\x81",                         // UTF-8
    "\xd0\xbc\xd0\xb8\xd0\xbb\xd0\xbb\xd0\xb8", // UTF-8
    "\xcd\xd3",                                 // KOI8-R
    "\xcd\xc9\xcc\xcc\xc9",                     // KOI8-R
    "\xec\xf1",                                 // CP1251
    "\xec\xe8\xeb\xeb\xe8",                     // CP1251
};

bool is_millisecond_unit(const char *s)
{
    for (const char *unit : millisecond_units)
        if (ishead(s, unit))
            return true;
    return false;
}

// The limit in milliseconds at the start of s: a whole number, then a fraction
// after '.' or ',' (its first three digits count, the rest is cut), in seconds
// unless a millisecond unit follows. Returns false when s does not begin with a
// digit or the limit exceeds INT_MAX milliseconds.
bool limit_milliseconds(const char *s, int *value)
{
    long long whole = 0;
    const char *p = nullptr;
    if (!leading_digits(s, &whole, &p))
        return false;
    long long thousandths = 0;
    if ((*p == '.' || *p == ',') && std::isdigit(static_cast<unsigned char>(p[1]))) {
        long long scale = 100;
        for (p++; std::isdigit(static_cast<unsigned char>(*p)); p++, scale /= 10)
            thousandths += scale * (*p - '0');
    }
    const long long ms = is_millisecond_unit(p) ? whole : whole * 1000 + thousandths;
    if (ms > INT_MAX)
        return false;
    *value = static_cast<int>(ms);
    return true;
}

// The header being read: the arguments opened so far, the nesting depth of its
// braces, and whether the time-limit argument opened at a line end so that the
// number starts the next line.
struct header_state {
    bool open = false;
    int arguments = 0;
    int depth = 0;
    bool number_next_line = false;
};

// Finds the first header whose time-limit argument `read` takes a value from.
// Returns the value; -1 when the file cannot be opened or no header gives one.
int find_time_limit(const char *path, bool (*read)(const char *, int *))
{
    if (!path)
        return -1;
    const file_ptr in(std::fopen(path, "r"));
    if (!in)
        return -1;

    char line[10000];
    header_state h;
    while (std::fgets(line, sizeof line, in.get())) {
        condense(line);
        if (ishead(line, header_head))
            h = header_state{true, 0, 0, false};
        else if (!h.open)
            continue;

        if (h.number_next_line) {
            int value = 0;
            if (read(line, &value))
                return value;
            h.open = false;
            continue;
        }
        for (const char *p = line; *p && h.open; p++) {
            if (h.arguments > 0 && h.depth == 0 && *p != '{') {
                h.open = false; // the argument list is over
                break;
            }
            if (*p == '}') {
                if (--h.depth < 0)
                    h.open = false;
                continue;
            }
            if (*p != '{')
                continue;
            if (h.depth++ > 0)
                continue;
            if (++h.arguments == time_limit_argument) {
                if (p[1] == '\0') {
                    h.number_next_line = true;
                    break;
                }
                int value = 0;
                if (read(p + 1, &value))
                    return value;
                h.open = false;
            }
        }
    }
    return -1;
}

} // namespace

int readtl(const char *path)
{
    return find_time_limit(path, limit_seconds);
}

int readtl_ms(const char *path)
{
    return find_time_limit(path, limit_milliseconds);
}
