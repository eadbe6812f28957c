// xml/xml_scan.cpp - one-element-per-line XML scanner.
//
// parse_xml_tag() takes the line as the normalised copy that norm_xml() would make
// of it and walks it once, cutting it into tokens at unquoted spaces: the first
// token is the element name, every further one an attribute, and an unquoted ">"
// or "/" ends the tag. Normalisation first means the walk never has to skip runs
// of spaces or spaces around "=". A double quote preceded by a backslash does not
// open or close a quoted stretch during the walk.
//
// The converter scans every line of a long contest log, so each call costs time
// proportional to the line and touches each byte as few times as it can: the line
// is copied once, a line already in normalised form (single spaces, none around
// "=", no tabs) is walked where it was copied and only other lines are normalised
// into a second buffer; the record is never cleared as a whole, only the fields
// the line sets are written, and each is terminated where its text ends. The walks
// look for the next byte that matters 16 bytes at a time where SSE2 is available
// (always on x86-64); elsewhere, or built with QOR_XML_SCALAR, they go byte by byte
// with the same result.
#include "xml/xml_scan.h"

#include "core/field_copy.h"
#include "xml/text_norm.h"
#include "xml/text_norm_private.h"

#include <cstring>
#include <string>

#if defined(__SSE2__) && !defined(QOR_XML_SCALAR)
#include <emmintrin.h>
#endif

xml_line cur_xml_line;

using namespace xml_bytes;

namespace
{

constexpr size_t max_line = sizeof cur_xml_line.value - 1;

// Zero bytes after the terminator of each scratch buffer, so that a 16-byte load
// starting at or before the terminator stays inside the buffer and reads nothing
// unset; the normalised copy also has room for a 16-byte store at its end.
constexpr size_t pad = 16;

// Both walks go from one stop byte to the next: the normaliser stops at blanks, the
// terminator and double quotes; the token walk also at "/", "=" and ">"; the search
// for the end of a quoted stretch only at double quotes and the terminator. A stop
// is only a candidate: a blank that is not a space, tab or carriage return is then
// taken as an ordinary byte. Each finder returns the offset of the first stop in p,
// which is zero-terminated and padded.
#if defined(__SSE2__) && !defined(QOR_XML_SCALAR)

__m128i load16(const char *p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i *>(p));
}

__m128i blank_or_quote(__m128i b)
{
    const __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(b, _mm_set1_epi8(32)), b);
    return _mm_or_si128(low, _mm_cmpeq_epi8(b, _mm_set1_epi8('"')));
}

size_t first_stop(unsigned mask)
{
    return static_cast<size_t>(__builtin_ctz(mask));
}

// Copies the bytes before the next normaliser stop of src to dst and returns their
// number. dst receives whole 16-byte blocks, so it needs pad bytes of room beyond.
size_t copy_to_norm_stop(const char *src, char *dst)
{
    for (size_t k = 0;; k += 16) {
        const __m128i b = load16(src + k);
        _mm_storeu_si128(reinterpret_cast<__m128i *>(dst + k), b);
        const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(blank_or_quote(b)));
        if (m)
            return k + first_stop(m);
    }
}

size_t skip_to_walk_stop(const char *p)
{
    for (size_t k = 0;; k += 16) {
        const __m128i b = load16(p + k);
        __m128i stop = blank_or_quote(b);
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(b, _mm_set1_epi8('/')));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(b, _mm_set1_epi8('=')));
        stop = _mm_or_si128(stop, _mm_cmpeq_epi8(b, _mm_set1_epi8('>')));
        const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(stop));
        if (m)
            return k + first_stop(m);
    }
}

size_t skip_to_quote(const char *p)
{
    for (size_t k = 0;; k += 16) {
        const __m128i b = load16(p + k);
        const __m128i stop = _mm_or_si128(_mm_cmpeq_epi8(b, _mm_setzero_si128()),
                                          _mm_cmpeq_epi8(b, _mm_set1_epi8('"')));
        const unsigned m = static_cast<unsigned>(_mm_movemask_epi8(stop));
        if (m)
            return k + first_stop(m);
    }
}

// Whether text[0, n) holds a byte below 32 or a backslash: the bytes after which a
// line may not be read as it stands (see parse_xml_tag()).
bool has_awkward_byte(const char *text, size_t n)
{
    const __m128i below = _mm_set1_epi8(31);
    const __m128i backslash = _mm_set1_epi8('\\');
    size_t k = 0;
    for (; k + 16 <= n; k += 16) {
        const __m128i b = load16(text + k);
        const __m128i bad =
            _mm_or_si128(_mm_cmpeq_epi8(_mm_min_epu8(b, below), b), _mm_cmpeq_epi8(b, backslash));
        if (_mm_movemask_epi8(bad))
            return true;
    }
    for (; k < n; ++k) {
        if (static_cast<unsigned char>(text[k]) < 32 || text[k] == '\\')
            return true;
    }
    return false;
}

#else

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

bool has_awkward_byte(const char *text, size_t n)
{
    for (size_t k = 0; k < n; ++k) {
        if (static_cast<unsigned char>(text[k]) < 32 || text[k] == '\\')
            return true;
    }
    return false;
}

#endif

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
    const size_t kept = name_len < sizeof a.name - 1 ? name_len : sizeof a.name - 1;
    read_value_n(tok, tok_len, tok, kept, "=", 1, true, a.value, sizeof a.value);
}

} // namespace

int norm_xml(char *text)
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

namespace
{

// What walk_tag() gives besides 0 and -1: the line as it stands is not its own
// normalised form, so it must be normalised and walked again.
constexpr int needs_normalising = 1;

// Walks the tag at copy[0] == '<' into x and returns 0 when it ends, -1 when the
// copy ends first. copy is zero-terminated and padded.
//
// as_is: copy is the caller's line without its leading spaces and trailing
// blanks, holding no byte below 32 and no backslash, and has not been normalised.
// Such a line is its own normalised form unless a space outside quotes stands
// next to another space, after "<" or "=", or before "=" or ">"; every space
// outside quotes is a stop of the walk, so the walk checks each one and gives
// needs_normalising at the first that would change. Without backslashes the walk
// and the normaliser agree on what is quoted. A start tag that ends the walk
// also gives needs_normalising, since its value text is normalised text.
template <bool as_is> int walk_tag(xml_line &x, const char *copy)
{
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
            if (as_is || copy[i - 1] != '\\') {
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
        if (as_is && ch == ' ') {
            const char before = copy[i - 1];
            const char after = copy[i + 1];
            if (before == '<' || before == '=' || after == ' ' || after == '=' || after == '>')
                return needs_normalising;
        }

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
        if (x.kind != XML_OPEN)
            return 0;
        if (as_is)
            return needs_normalising;
        const char next = copy[i + 1];
        if (next != '\0' && !is_blank(next)) {
            const char *const text = copy + i + 1;
            const char *const lt = std::strchr(text, '<');
            copy_field_n(x.value, text, lt ? static_cast<size_t>(lt - text) : std::strlen(text));
            x.kind = XML_OPEN_TEXT;
        }
        return 0;
    }
}

} // namespace

// The line is taken into a padded buffer. A tag line that is already in its
// normalised form, as the lines of the logs and runlogs that the readers go
// through almost always are, is walked there; any other is normalised into a
// second buffer, which the walk then reads.
int parse_xml_tag(const char *line)
{
    if (!line)
        line = "";
    xml_line &x = cur_xml_line;
    char raw[max_line + 1 + pad];
    const size_t line_len = strnlen(line, max_line);
    const size_t kept = trimmed_len(line, line_len);
    std::memcpy(raw, line, kept);
    std::memset(raw + kept, 0, pad);
    qor_err = 0;
    x.kind = XML_OPEN;
    x.value[0] = '\0';

    // Normalisation drops the leading spaces, and a line that does not then begin
    // with "<" is not a tag, whatever follows.
    size_t lead = 0;
    while (is_space_like(raw[lead]))
        ++lead;
    if (raw[lead] != '<') {
        x.kind = XML_NOT_TAG;
        x.n_attrs = 0;
        copy_field_n(x.value, line, line_len);
        return 0;
    }

    if (!has_awkward_byte(raw + lead, kept - lead)) {
        const int result = walk_tag<true>(x, raw + lead);
        if (result != needs_normalising)
            return result;
        x.kind = XML_OPEN;
        qor_err = 0;
    }
    char copy[max_line + 1 + pad];
    const size_t copy_len = normalise(raw, copy);
    std::memset(copy + copy_len, 0, pad);
    return walk_tag<false>(x, copy);
}

int check_xml_tag(const char *name)
{
    if (!name || std::strcmp(cur_xml_line.name, name) != 0)
        return 0;
    return cur_xml_line.kind;
}

int get_attr_value(const char *name, char *dst, int len)
{
    int found = -1;
    if (name) {
        for (int i = 0; i < cur_xml_line.n_attrs && i < XML_MAX_ATTRS; ++i) {
            if (std::strcmp(cur_xml_line.attrs[i].name, name) == 0) {
                found = i;
                break;
            }
        }
    }
    if (len > 0)
        copy_field(dst, static_cast<size_t>(len), found < 0 ? "" : cur_xml_line.attrs[found].value);
    return found < 0 ? 0 : 1;
}

int get_tag_value(char *dst, int len)
{
    if (cur_xml_line.value[0] == '\0')
        return 0;
    if (len > 0)
        copy_field(dst, static_cast<size_t>(len), cur_xml_line.value);
    return 1;
}
