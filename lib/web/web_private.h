// web/web_private.h - HTML escaping shared by the pages of lib/web.
#pragma once

#include <cstdio>
#include <cstring>

// Prints text on standard output with every character that `escaped` lists written
// as its character reference: '&' as "&amp;", '<' as "&lt;", '>' as "&gt;" and '"' as
// "&quot;". Any other character, listed or not, is printed as it stands. A null
// text prints nothing.
inline void print_escaped(const char *text, const char *escaped)
{
    if (!text)
        return;
    for (const char *p = text; *p; ++p) {
        // the characters up to the next listed one go out as they stand, at once
        const size_t plain = std::strcspn(p, escaped);
        if (plain > 0) {
            std::fwrite(p, 1, plain, stdout);
            p += plain;
            if (!*p)
                break;
        }
        const char *ref = nullptr;
        if (std::strchr(escaped, *p)) {
            switch (*p) {
            case '&':
                ref = "&amp;";
                break;
            case '<':
                ref = "&lt;";
                break;
            case '>':
                ref = "&gt;";
                break;
            case '"':
                ref = "&quot;";
                break;
            default:
                break;
            }
        }
        if (ref)
            std::fputs(ref, stdout);
        else
            std::putchar(*p);
    }
}
