// xml_scan_literal.cpp - the line scanner written plainly, as the tests' reference.
//
// This is the scanner as the library first had it, byte by byte: parse_xml_tag()
// copies the line, normalises the copy and walks it once, cutting it into tokens
// at unquoted spaces, and reads each attribute value back with qstr_val(). The
// library's scanner takes shortcuts for speed; the tests feed both the same lines
// and compare every field of the record and every answer.
#include "xml_scan_literal.h"

#include "core/internal/field_copy.h"
#include "xml/text_norm.h"

#include <cstring>
#include <string>

xml_line literal_xml_line;

namespace
{

constexpr size_t max_line = sizeof literal_xml_line.value - 1;

// Zero bytes after the terminator of each scratch buffer, so that a 16-byte load
// starting at or before the terminator stays inside the buffer and reads nothing
// unset; the normalised copy also has room for a 16-byte store at its end.
constexpr size_t pad = 16;

bool is_blank(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

bool is_space_like(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Both walks go from one stop byte to the next: the normaliser stops at blanks, the
// terminator and double quotes; the token walk also at "/", "=" and ">"; the search
// for the end of a quoted stretch only at double quotes and the terminator. A stop
// is only a candidate: a blank that is not a space, tab or carriage return is then
// taken as an ordinary byte. Each finder returns the offset of the first stop in p,
// which is zero-terminated and padded.

bool is_norm_stop(char c)
{
    return static_cast<unsigned char>(c) <= 32 || c == '"';
}

size_t copy_to_norm_stop(const char *src, char *dst)
{
    size_t k = 0;
    for (; !is_norm_stop(src[k]); ++k)
        dst[k] = src[k];
    return k;
}

size_t skip_to_walk_stop(const char *p)
{
    size_t k = 0;
    while (!is_norm_stop(p[k]) && p[k] != '/' && p[k] != '=' && p[k] != '>')
        ++k;
    return k;
}

size_t skip_to_quote(const char *p)
{
    size_t k = 0;
    while (p[k] && p[k] != '"')
        ++k;
    return k;
}

size_t trimmed_len(const char *text, size_t n)
{
    while (n > 0 && is_blank(text[n - 1]))
        --n;
    return n;
}

// Writes the normalised form of src, which has no trailing blanks and is padded, to
// dst (room for strlen(src) + pad bytes) and returns its length. Runs of ordinary
// bytes and quoted stretches are copied block by block; only a run of spaces, tabs
// and carriage returns outside quotes needs the pending-space rule, applied when the
// byte after the run is written.
size_t normalise(const char *src, char *dst)
{
    size_t r = 0;
    size_t w = 0;
    for (;;) {
        const size_t k = copy_to_norm_stop(src + r, dst + w);
        r += k;
        w += k;
        const char c = src[r];
        if (c == '\0')
            break;
        if (c == '"') {
            dst[w++] = src[r++];
            for (;;) {
                const size_t q = copy_to_norm_stop(src + r, dst + w);
                r += q;
                w += q;
                const char d = src[r];
                if (d == '\0') {
                    dst[w] = '\0';
                    return w;
                }
                ++r;
                dst[w++] = d == '\t' || d == '\r' ? ' ' : d;
                if (d == '"')
                    break;
            }
            continue;
        }
        if (!is_space_like(c)) {
            dst[w++] = c;
            ++r;
            continue;
        }
        do
            ++r;
        while (is_space_like(src[r]));
        const char next = src[r];
        if (next == '\0')
            break;
        if (w > 0 && dst[w - 1] != '<' && dst[w - 1] != '=' && next != '=' && next != '>')
            dst[w++] = ' ';
    }
    dst[w] = '\0';
    return w;
}

// Offset of the quote that closes the quoted stretch opened at copy[open]: the next
// double quote not preceded by a backslash. 0 when the copy ends first.
size_t closing_quote(const char *copy, size_t open)
{
    size_t i = open + 1;
    for (;;) {
        i += skip_to_quote(copy + i);
        if (copy[i] == '\0')
            return 0;
        if (copy[i - 1] != '\\')
            return i;
        ++i;
    }
}

// Records the attribute token tok[0, tok_len) in the next free slot. eq is the
// offset of the token's last unquoted "=" or -1. The value is read back from the
// token as qstr_val(token, name, "=") reads it: the text after the first "=",
// without outer spaces and one pair of enclosing quotes. A token without "=" has an
// empty value.
void store_attr(xml_line &x, const char *tok, size_t tok_len, long eq)
{
    xml_attr &a = x.attrs[x.n_attrs++];
    a.value[0] = '\0';
    if (eq < 0) {
        copy_field_n(a.name, tok, tok_len);
        return;
    }
    const size_t name_len = static_cast<size_t>(eq);
    copy_field_n(a.name, tok, name_len);
    const std::string token(tok, tok_len);
    qstr_val(token.c_str(), a.name, "=", a.value, sizeof a.value);
}

} // namespace

int literal_norm_xml(char *text)
{
    if (!text)
        return 0;
    const size_t n = trimmed_len(text, std::strlen(text));
    const size_t room = n + 1 + pad;
    std::string scratch(2 * room, '\0');
    char *const src = &scratch[0];
    char *const dst = src + room;
    std::memcpy(src, text, n);
    std::memcpy(text, dst, normalise(src, dst) + 1);
    return 0;
}

// The line is taken into a padded buffer and normalised into a second one, which
// the token walk then reads.
int literal_parse_xml_tag(const char *line)
{
    if (!line)
        line = "";
    xml_line &x = literal_xml_line;
    char raw[max_line + 1 + pad];
    char copy[max_line + 1 + pad];
    const size_t line_len = strnlen(line, max_line);
    const size_t kept = trimmed_len(line, line_len);
    std::memcpy(raw, line, kept);
    std::memset(raw + kept, 0, pad);
    const size_t copy_len = normalise(raw, copy);
    std::memset(copy + copy_len, 0, pad);
    qor_err = 0;
    x.kind = XML_OPEN;
    x.value[0] = '\0';

    if (copy[0] != '<') {
        x.kind = XML_NOT_TAG;
        x.n_attrs = 0;
        copy_field_n(x.value, line, line_len);
        return 0;
    }

    size_t start = 1;
    if (copy[1] == '/') {
        x.kind = XML_CLOSE;
        start = 2;
    }
    x.n_attrs = -1;
    long eq = -1;
    for (size_t i = start;; ++i) {
        i += skip_to_walk_stop(copy + i);
        const char ch = copy[i];
        if (ch == '\0')
            return -1;
        if (ch == '"') {
            if (copy[i - 1] != '\\') {
                i = closing_quote(copy, i);
                if (i == 0)
                    return -1;
            }
            continue;
        }
        if (ch == '=') {
            eq = static_cast<long>(i - start);
            continue;
        }
        if (ch != ' ' && ch != '>' && ch != '/')
            continue;

        // A space, ">" or "/" ends the token copy[start, i). An empty one (the gap
        // before "/>" in "<user id=\"1\" />") carries no attribute.
        const size_t tok_len = i - start;
        if (x.n_attrs < 0) {
            copy_field_n(x.name, copy + start, tok_len);
            x.n_attrs = 0;
        } else if (tok_len > 0 && x.n_attrs < XML_MAX_ATTRS) {
            store_attr(x, copy + start, tok_len, eq);
        }
        start = i + 1;
        eq = -1;
        if (ch == ' ')
            continue;

        if (ch == '/')
            x.kind = XML_SELF_CLOSE;
        const char next = copy[i + 1];
        if (x.kind == XML_OPEN && next != '\0' && !is_blank(next)) {
            const char *const text = copy + i + 1;
            const char *const lt = std::strchr(text, '<');
            copy_field_n(x.value, text, lt ? static_cast<size_t>(lt - text) : std::strlen(text));
            x.kind = XML_OPEN_TEXT;
        }
        return 0;
    }
}

int literal_check_xml_tag(const char *name)
{
    if (!name || std::strcmp(literal_xml_line.name, name) != 0)
        return 0;
    return literal_xml_line.kind;
}

int literal_get_attr_value(const char *name, char *dst, int len)
{
    int found = -1;
    if (name) {
        for (int i = 0; i < literal_xml_line.n_attrs && i < XML_MAX_ATTRS; ++i) {
            if (std::strcmp(literal_xml_line.attrs[i].name, name) == 0) {
                found = i;
                break;
            }
        }
    }
    if (len > 0)
        copy_field(dst, static_cast<size_t>(len),
                   found < 0 ? "" : literal_xml_line.attrs[found].value);
    return found < 0 ? 0 : 1;
}

int literal_get_tag_value(char *dst, int len)
{
    if (literal_xml_line.value[0] == '\0')
        return 0;
    if (len > 0)
        copy_field(dst, static_cast<size_t>(len), literal_xml_line.value);
    return 1;
}
