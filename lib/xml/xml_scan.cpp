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
// go byte by byte from one byte that matters to the next.
#include "xml/xml_scan.h"

#include "core/internal/field_copy.h"
#include "xml/text_norm.h"
#include "xml/text_norm_private.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

xml_line cur_xml_line;

using namespace xml_bytes;

namespace
{

constexpr size_t max_line = sizeof cur_xml_line.value - 1;

// Zero bytes kept after the terminator of each scratch buffer, so that nothing read
// near the end of a text is unset.
constexpr size_t pad = 16;

// Zero bytes after the caller's line in its copy: the masks of a line are built
// from whole 64-byte blocks, and short names and values are copied from it in
// blocks of 32 bytes.
constexpr size_t mask_pad = 64;

// The bit masks of a line walked as it stands (see walk_tag()), one bit per byte
// and 64 bytes to a word: bit i of stops is set when text[i] is a space, a double
// quote, "=", "/" or ">", of quotes when it is a double quote, of spaces when it
// is a space. Bit n, the terminator, is set in stops and quotes, so that a search
// for the next bit always ends. The walk then goes from stop to stop without
// looking at the bytes between.
constexpr size_t n_mask_words = (max_line + 1 + 63) / 64;
struct line_masks {
    uint64_t stops[n_mask_words];
    uint64_t quotes[n_mask_words];
    uint64_t spaces[n_mask_words];
};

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

bool build_masks(const char *text, size_t n, line_masks &m)
{
    for (size_t w = 0; w <= n / 64; ++w) {
        m.stops[w] = 0;
        m.quotes[w] = 0;
        m.spaces[w] = 0;
    }
    for (size_t k = 0; k < n; ++k) {
        const char c = text[k];
        if (static_cast<unsigned char>(c) < 32 || c == '\\')
            return false;
        const uint64_t bit = uint64_t{1} << (k % 64);
        if (c == ' ' || c == '"' || c == '=' || c == '/' || c == '>')
            m.stops[k / 64] |= bit;
        if (c == '"')
            m.quotes[k / 64] |= bit;
        if (c == ' ')
            m.spaces[k / 64] |= bit;
    }
    m.stops[n / 64] |= uint64_t{1} << (n % 64);
    m.quotes[n / 64] |= uint64_t{1} << (n % 64);
    return true;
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

// The two ways of finding the bytes that matter on a tag line: by looking at the
// bytes of a normalised copy, or by the masks of a line walked as it stands.
struct copy_finder {
    const char *copy;

    // Position of the first stop of the walk at or after i.
    size_t stop(size_t i) const
    {
        return i + skip_to_walk_stop(copy + i);
    }
    // Position of the quote that closes the stretch opened at open, 0 when none.
    size_t closing(size_t open) const
    {
        return closing_quote(copy, open);
    }
};

size_t next_bit(const uint64_t *mask, size_t i)
{
    size_t w = i / 64;
    uint64_t bits = mask[w] & ~uint64_t{0} << (i % 64);
    while (bits == 0)
        bits = mask[++w];
    return w * 64 + static_cast<size_t>(__builtin_ctzll(bits));
}

struct mask_finder {
    const char *copy;
    const line_masks &m;

    size_t stop(size_t i) const
    {
        return next_bit(m.stops, i);
    }
    size_t closing(size_t open) const
    {
        const size_t q = next_bit(m.quotes, open + 1);
        return copy[q] ? q : 0;
    }
    // Whether copy[from, to) holds a space; to is at most the line's length.
    bool has_space(size_t from, size_t to) const
    {
        if (from >= to)
            return false;
        const size_t last = (to - 1) / 64;
        for (size_t w = from / 64; w <= last; ++w) {
            uint64_t bits = m.spaces[w];
            if (w == from / 64)
                bits &= ~uint64_t{0} << (from % 64);
            if (w == last && to % 64 != 0)
                bits &= (uint64_t{1} << (to % 64)) - 1;
            if (bits)
                return true;
        }
        return false;
    }
};

// Where the "=" signs and the first double quote of a token stand, as offsets
// into it, -1 when there is none: the last unquoted "=" ends the attribute name,
// and the first "=" of all, quoted or not, begins the value.
struct token_marks {
    long last_eq = -1;
    long first_eq = -1; // the first unquoted one
    long first_quote = -1;
};

// The value of an attribute token as qstr_val(token, name, "=") reads it, for a
// token of a line walked as it stands: no byte below 32, no blank at either end
// and none right after an unquoted "=", so that of the reader's steps only the
// quote removal and the collapsing of runs of spaces are left. v[0, n) is what
// follows the first "="; spaced tells whether it holds a space. The line lies in
// its padded copy, so a short value is copied as one block.
void read_plain_value(const char *v, size_t n, bool spaced, char *dst, size_t size)
{
    bool written_other = false;
    if (n > 0 && v[0] == '"' && v[n - 1] == '"') {
        if (n == 1) {
            n = 0;
        } else {
            ++v;
            n -= 2;
            written_other = true;
        }
    }
    if (!spaced) {
        copy_field_n_padded(dst, size, v, n);
        return;
    }
    const size_t room = size - 1;
    size_t w = 0;
    bool last_space = false;
    for (size_t k = 0; k < n && w < room; ++k) {
        if (v[k] == ' ') {
            if (written_other && !last_space) {
                dst[w++] = ' ';
                last_space = true;
            }
        } else {
            dst[w++] = v[k];
            written_other = true;
            last_space = false;
        }
    }
    dst[w] = '\0';
}

// Records the attribute token copy[start, end) in the next free slot. The value is
// read back from the token as qstr_val(token, name, "=") reads it: the text after
// the first "=", without outer spaces and one pair of enclosing quotes. A token
// without "=" has an empty value.
void store_attr(xml_line &x, const copy_finder &, const char *copy, size_t start, size_t end,
                const token_marks &m)
{
    const char *const tok = copy + start;
    const size_t tok_len = end - start;
    xml_attr &a = x.attrs[x.n_attrs++];
    a.value[0] = '\0';
    if (m.last_eq < 0) {
        copy_field_n(a.name, tok, tok_len);
        return;
    }
    const size_t name_len = static_cast<size_t>(m.last_eq);
    copy_field_n(a.name, tok, name_len);
    const size_t kept = name_len < sizeof a.name - 1 ? name_len : sizeof a.name - 1;
    read_value_n(tok, tok_len, tok, kept, "=", 1, true, a.value, sizeof a.value);
}

void store_attr(xml_line &x, const mask_finder &f, const char *copy, size_t start, size_t end,
                const token_marks &m)
{
    // A quote before the first unquoted "=" may hide an earlier "=".
    if (m.last_eq < 0 || (m.first_quote >= 0 && m.first_quote < m.first_eq)) {
        store_attr(x, copy_finder{copy}, copy, start, end, m);
        return;
    }
    const char *const tok = copy + start;
    xml_attr &a = x.attrs[x.n_attrs++];
    copy_field_n_padded(a.name, sizeof a.name, tok, static_cast<size_t>(m.last_eq));
    const size_t value_at = start + static_cast<size_t>(m.first_eq) + 1;
    read_plain_value(copy + value_at, end - value_at, f.has_space(value_at, end), a.value,
                     sizeof a.value);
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
// With a mask_finder, copy is the caller's line without its leading spaces and
// trailing blanks, holding no byte below 32 and no backslash, and has not been
// normalised. Such a line is its own normalised form unless a space outside
// quotes stands next to another space, after "<" or "=", or before "=" or ">";
// every space outside quotes is a stop of the walk, so the walk checks each one
// and gives needs_normalising at the first that would change. Without backslashes
// the walk and the normaliser agree on what is quoted. A start tag that ends the
// walk also gives needs_normalising, since its value text is normalised text.
template <typename finder> int walk_tag(xml_line &x, const char *copy, const finder &f)
{
    constexpr bool as_is = std::is_same<finder, mask_finder>::value;
    size_t start = 1;
    if (copy[1] == '/') {
        x.kind = XML_CLOSE;
        start = 2;
    }
    x.n_attrs = -1;
    token_marks marks;
    for (size_t i = start;; ++i) {
        i = f.stop(i);
        // The usual attribute, name="value" followed by a space, "/" or ">", is
        // taken in one step: its "=", its quotes and its end.
        if (as_is && i > start && copy[i] == '=' && copy[i + 1] == '"' && marks.last_eq < 0 &&
            marks.first_quote < 0) {
            const size_t q = f.closing(i + 1);
            const char after = copy[q + 1];
            if (q != 0 && (after == ' ' || after == '/' || after == '>')) {
                marks.last_eq = static_cast<long>(i - start);
                marks.first_eq = marks.last_eq;
                marks.first_quote = marks.last_eq + 1;
                i = q + 1;
            }
        }
        const char ch = copy[i];
        if (ch == '\0')
            return -1;
        if (ch == '"') {
            if (marks.first_quote < 0)
                marks.first_quote = static_cast<long>(i - start);
            if (as_is || copy[i - 1] != '\\') {
                i = f.closing(i);
                if (i == 0)
                    return -1;
            }
            continue;
        }
        if (ch == '=') {
            marks.last_eq = static_cast<long>(i - start);
            if (marks.first_eq < 0)
                marks.first_eq = marks.last_eq;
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
        if (x.n_attrs < 0) {
            if (as_is)
                copy_field_n_padded(x.name, sizeof x.name, copy + start, i - start);
            else
                copy_field_n(x.name, copy + start, i - start);
            x.n_attrs = 0;
        } else if (i > start && x.n_attrs < XML_MAX_ATTRS) {
            store_attr(x, f, copy, start, i, marks);
        }
        start = i + 1;
        marks = token_marks();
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
    char raw[max_line + 1 + mask_pad];
    const size_t line_len = strnlen(line, max_line);
    const size_t kept = trimmed_len(line, line_len);
    std::memcpy(raw, line, kept);
    std::memset(raw + kept, 0, mask_pad);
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

    line_masks masks;
    if (build_masks(raw + lead, kept - lead, masks)) {
        const int result = walk_tag(x, raw + lead, mask_finder{raw + lead, masks});
        if (result != needs_normalising)
            return result;
        x.kind = XML_OPEN;
        qor_err = 0;
    }
    char copy[max_line + 1 + pad];
    const size_t copy_len = normalise(raw, copy);
    std::memset(copy + copy_len, 0, pad);
    return walk_tag(x, copy, copy_finder{copy});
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
