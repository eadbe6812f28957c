// web/web_tables_private.h - helpers shared by the standings tables and the
// submission viewer of lib/web.
#pragma once

#include <cstdio>

// Prints text on standard output with '<', '>' and '"' written as "&lt;", "&gt;"
// and "&quot;", so that a team name, a problem name or a title can never open a
// tag or end an attribute. '&' is printed as it stands: ejudge's files carry
// character references such as "&amp;" that are meant to show as written.
// A null text prints nothing.
inline void print_markup_text(const char *text)
{
    if (!text)
        return;
    for (const char *p = text; *p; ++p) {
        switch (*p) {
        case '<':
            std::fputs("&lt;", stdout);
            break;
        case '>':
            std::fputs("&gt;", stdout);
            break;
        case '"':
            std::fputs("&quot;", stdout);
            break;
        default:
            std::putchar(*p);
        }
    }
}
