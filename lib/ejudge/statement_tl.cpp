// statement_tl.cpp - a problem's time limit taken from its LaTeX statement.
//
// Every line is condensed (blanks, tabs and carriage returns removed), so that the
// header \begin{problem}{title}{in}{out}{time limit}{memory limit} reads the same
// however it is spaced. Counting "{" and "}" alike from the brace of "{problem}",
// the ninth brace opens the time-limit argument, and the number right after it is
// the result.
//
// A header may be broken over lines anywhere. Its count starts at 0 on its own first
// line and goes on across line ends while the header lasts: until a closed argument
// is followed by anything but "{" (the argument list is over), or a line begins a new
// header, which starts its own count. So an unfinished header never lends its braces
// to the text or the header after it.
#include "ejudge/statement_tl.h"

#include <climits>
#include <cstdio>
#include <memory>

#include "core/file_ptr.h"
#include "xml/text_norm.h"

namespace
{

const char header_head[] = "\\begin{problem}";
const int time_limit_brace = 9;

// Reads the whole number (digits only) at the start of s into *value.
// Returns false when s does not begin with a digit or the number exceeds INT_MAX.
bool leading_number(const char *s, int *value)
{
    if (*s < '0' || *s > '9')
        return false;
    long long v = 0;
    for (; *s >= '0' && *s <= '9'; s++) {
        v = v * 10 + (*s - '0');
        if (v > INT_MAX)
            return false;
    }
    *value = static_cast<int>(v);
    return true;
}

// The header being read: its brace count, the nesting depth of its braces, and
// whether the ninth brace ended a line so that the number starts the next one.
struct header_state {
    bool open = false;
    int braces = 0;
    int depth = 0;
    bool number_next_line = false;
};

} // namespace

int readtl(const char *path)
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
            if (leading_number(line, &value))
                return value;
            h.open = false;
            continue;
        }
        for (const char *p = line; *p && h.open; p++) {
            if (h.braces > 0 && h.depth == 0 && *p != '{') {
                h.open = false; // the argument list is over
                break;
            }
            if (*p != '{' && *p != '}')
                continue;
            h.braces++;
            h.depth += *p == '{' ? 1 : -1;
            if (h.depth < 0) {
                h.open = false;
                break;
            }
            if (h.braces == time_limit_brace) {
                if (p[1] == '\0') {
                    h.number_next_line = true;
                    break;
                }
                int value = 0;
                if (leading_number(p + 1, &value))
                    return value;
                h.open = false;
            }
        }
    }
    return -1;
}
