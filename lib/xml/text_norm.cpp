// xml/text_norm.cpp - whitespace normalisers and name = value readers.
//
// The normalisers rewrite the string in place with a read and a write index; the
// result is never longer, so the write index never passes the read index.
//
// The readers never change the caller's text. Instead of normalising a copy they
// work on index ranges of the text: the range left after cutting leading and
// trailing blanks is exactly what norm() would leave, and the value is written to
// the caller's buffer as norm_ds() would shape it. Every reader therefore costs time
// proportional to the text and allocates nothing, which matters because the
// scanner reads every attribute of every line through read_value_n(), the counted
// form behind str_val() and qstr_val().
#include "xml/text_norm.h"
#include "xml/text_norm_private.h"

#include "core/internal/number_scan.h"

#include <climits>
#include <cstring>

int qor_err = 0;

using namespace xml_bytes;

namespace
{

// Cuts trailing blanks in place and returns the new length.
size_t cut_trailing(char *text)
{
    const size_t n = trimmed_len(text, std::strlen(text));
    text[n] = '\0';
    return n;
}

// First occurrence of needle (needle_len bytes) inside hay[0, hay_len), or null.
// An empty needle is found at the start.
const char *find_in(const char *hay, size_t hay_len, const char *needle, size_t needle_len)
{
    if (needle_len == 0)
        return hay;
    if (needle_len > hay_len)
        return nullptr;
    const char *const last = hay + (hay_len - needle_len);
    for (const char *p = hay; p <= last; ++p) {
        p = static_cast<const char *>(std::memchr(p, needle[0], static_cast<size_t>(last - p) + 1));
        if (!p)
            return nullptr;
        if (std::memcmp(p, needle, needle_len) == 0)
            return p;
    }
    return nullptr;
}

} // namespace

int read_value_n(const char *text, size_t text_len, const char *name, size_t name_len,
                 const char *sep, size_t sep_len, bool unquote, char *dst, int len)
{
    qor_err = 1;

    // The range of text that norm() would keep.
    size_t end = trimmed_len(text, text_len);
    size_t begin = 0;
    while (begin < end && is_blank(text[begin]))
        ++begin;

    // The scanner passes the token as its own name; it needs no comparison then.
    if (name_len > end - begin ||
        (name != text + begin && std::memcmp(text + begin, name, name_len) != 0))
        return 0;
    const char *const found = find_in(text + begin, end - begin, sep, sep_len);
    if (!found)
        return 0;
    qor_err = 0;

    // The value ends at a byte that is not blank (or is empty), so the trailing cut
    // of norm_ds() has nothing left to do; its leading spaces go.
    size_t pos = static_cast<size_t>(found - text) + sep_len;
    while (pos < end && is_space_like(text[pos]))
        ++pos;

    // The enclosing quotes are the first and the last character of the normalised
    // value; dropping them leaves the characters between as norm_ds() wrote them,
    // so the walk below goes on as if the opening quote had been written.
    bool written_other = false;
    if (unquote && pos < end && text[pos] == '"' && text[end - 1] == '"') {
        if (end - pos == 1) {
            pos = end;
        } else {
            ++pos;
            --end;
            written_other = true;
        }
    }

    if (len <= 0)
        return 1;
    const size_t room = static_cast<size_t>(len) - 1;
    size_t n_out = 0;
    bool last_space = false;
    for (; pos < end && n_out < room; ++pos) {
        if (is_space_like(text[pos])) {
            if (written_other && !last_space) {
                dst[n_out++] = ' ';
                last_space = true;
            }
        } else {
            dst[n_out++] = text[pos];
            written_other = true;
            last_space = false;
        }
    }
    dst[n_out] = '\0';
    return 1;
}

int ishead(const char *text, const char *head)
{
    if (!head)
        return 1;
    if (!text)
        text = "";
    for (; *head; ++head, ++text)
        if (*text != *head)
            return 0;
    return 1;
}

int norm(char *text)
{
    if (!text)
        return 0;
    const size_t end = cut_trailing(text);
    size_t begin = 0;
    while (begin < end && is_blank(text[begin]))
        ++begin;
    if (begin > 0) {
        std::memmove(text, text + begin, end - begin);
        text[end - begin] = '\0';
    }
    return 0;
}

int norm_ds(char *text)
{
    if (!text)
        return 0;
    const size_t n = cut_trailing(text);
    size_t w = 0;
    bool written_other = false;
    for (size_t r = 0; r < n; ++r) {
        const char c = text[r];
        if (is_space_like(c)) {
            if (written_other && text[w - 1] != ' ')
                text[w++] = ' ';
        } else {
            text[w++] = c;
            written_other = true;
        }
    }
    text[w] = '\0';
    return 0;
}

int condense(char *text)
{
    if (!text)
        return 0;
    const size_t n = cut_trailing(text);
    size_t w = 0;
    for (size_t r = 0; r < n; ++r)
        if (!is_space_like(text[r]))
            text[w++] = text[r];
    text[w] = '\0';
    return 0;
}

int int_val(const char *text, const char *name, const char *sep)
{
    qor_err = 1;
    if (!text || !name || !sep || !ishead(text, name))
        return 0;
    const char *p = std::strstr(text, sep);
    if (!p)
        return 0;
    qor_err = 0;

    // norm_ds() of the value only matters here for its leading spaces: the number
    // is read from the first other byte, and its trailing cut never reaches it.
    p += std::strlen(sep);
    while (is_space_like(*p))
        ++p;
    // The sign and digits stand right here: no other blanks are passed.
    size_t pos = 0;
    long long value = 0;
    if (!scan_signed(p, &pos, &value))
        return 0;
    return clamp_to_int(value);
}

int str_val(const char *text, const char *name, const char *sep, char *dst, int len)
{
    if (!text || !name || !sep) {
        qor_err = 1;
        return 0;
    }
    return read_value_n(text, std::strlen(text), name, std::strlen(name), sep, std::strlen(sep),
                        false, dst, len);
}

int qstr_val(const char *text, const char *name, const char *sep, char *dst, int len)
{
    if (!text || !name || !sep) {
        qor_err = 1;
        return 0;
    }
    return read_value_n(text, std::strlen(text), name, std::strlen(name), sep, std::strlen(sep),
                        true, dst, len);
}
