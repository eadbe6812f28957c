// web/web_private.h - HTML escaping shared by the pages of lib/web.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

// Appends text to out with every character that `escaped` lists written as its
// character reference: '&' as "&amp;", '<' as "&lt;", '>' as "&gt;" and '"' as
// "&quot;". Any other character, listed or not, is appended as it stands. A null
// text appends nothing.
inline void append_escaped(std::string &out, const char *text, const char *escaped)
{
    if (!text)
        return;
    for (const char *p = text; *p; ++p) {
        // the characters up to the next listed one go in as they stand, at once
        const size_t plain = std::strcspn(p, escaped);
        if (plain > 0) {
            out.append(p, plain);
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
            out.append(ref);
        else
            out.push_back(*p);
    }
}

// Prints on standard output, in one write, what append_escaped appends for text
// and escaped. A null text prints nothing.
inline void print_escaped(const char *text, const char *escaped)
{
    std::string out;
    append_escaped(out, text, escaped);
    if (!out.empty())
        std::fwrite(out.data(), 1, out.size(), stdout);
}
