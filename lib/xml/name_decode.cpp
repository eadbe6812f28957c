// name_decode.cpp - undoing ejudge's HTML armouring and serve.cfg's C escapes.
//
// Both decoders build the text in a std::string and store it through copy_field,
// so the rule for a short buffer is the same as for every other field.
#include "xml/name_decode.h"

#include "core/internal/field_copy.h"
#include "core/internal/number_scan.h"

#include <cstring>
#include <string>

namespace
{

struct reference {
    const char *text;
    char ch;
};

const reference references[] = {{"&amp;", '&'}, {"&quot;", '"'},  {"&lt;", '<'},
                                {"&gt;", '>'},  {"&apos;", '\''}, {"&#36;", '$'}};

size_t store(char *dst, size_t size, const std::string &text)
{
    copy_field(dst, size, text.c_str());
    return text.size();
}

char simple_escape(char ch)
{
    switch (ch) {
    case '"':
    case '\'':
    case '\\':
    case '?':
        return ch;
    case 'a':
        return '\a';
    case 'b':
        return '\b';
    case 'f':
        return '\f';
    case 'n':
        return '\n';
    case 'r':
        return '\r';
    case 't':
        return '\t';
    case 'v':
        return '\v';
    default:
        return '\0';
    }
}

// Decodes the escape that starts at src[i] (a backslash). Returns the number of
// bytes it takes and sets *ch; 0 when it is no escape that gives a byte.
size_t decode_escape(const char *src, size_t i, char *ch)
{
    const char next = src[i + 1];
    if (next >= '0' && next <= '7') {
        int value = 0;
        size_t n = 1;
        while (n <= 3 && src[i + n] >= '0' && src[i + n] <= '7') {
            value = value * 8 + (src[i + n] - '0');
            ++n;
        }
        *ch = static_cast<char>(value & 0xff);
        return *ch ? n : 0;
    }
    if (next == 'x') {
        int value = 0;
        size_t n = 2;
        while (n <= 3 && hex_digit_value(src[i + n]) >= 0) {
            value = value * 16 + hex_digit_value(src[i + n]);
            ++n;
        }
        *ch = static_cast<char>(value);
        return n > 2 && *ch ? n : 0;
    }
    *ch = simple_escape(next);
    return *ch ? 2 : 0;
}

} // namespace

size_t unarmour_html(char *dst, size_t size, const char *src)
{
    std::string text;
    if (src) {
        for (size_t i = 0; src[i];) {
            bool decoded = false;
            if (src[i] == '&') {
                for (const auto &r : references) {
                    const size_t n = std::strlen(r.text);
                    if (std::strncmp(src + i, r.text, n) == 0) {
                        text += r.ch;
                        i += n;
                        decoded = true;
                        break;
                    }
                }
            }
            if (!decoded)
                text += src[i++];
        }
    }
    return store(dst, size, text);
}

size_t unescape_c(char *dst, size_t size, const char *src)
{
    std::string text;
    if (src) {
        for (size_t i = 0; src[i];) {
            char ch = '\0';
            const size_t n = src[i] == '\\' ? decode_escape(src, i, &ch) : 0;
            if (n > 0) {
                text += ch;
                i += n;
            } else {
                text += src[i++];
            }
        }
    }
    return store(dst, size, text);
}
