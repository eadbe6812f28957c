// run_line.cpp - reading one runlog line by plain text search.
//
// The general readers find each attribute name with a memchr() walk and match the
// pattern after it. The one-walk reader of converter run lines compares fixed
// texts a word at a time and reads short numbers eight digits at a time; it relies
// on the LITERAL_SLACK bytes every line has to spare after it. Where the
// processor has SSE2, a converter run line is also read where it stands in the
// input block, its end found sixteen bytes at a time, before it is cut.
#include "run_line.h"

#include <climits>
#include <cstdint>
#include <cstring>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace runlist
{
namespace
{

bool is_space(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}

// Returns the position after the literal lit when the text at p begins with
// it, else null. p must point into a zero-terminated text.
const char *skip_literal(const char *p, const char *lit)
{
    for (; *lit; ++p, ++lit) {
        if (*p != *lit)
            return nullptr;
    }
    return p;
}

// skip_literal() for a literal known when compiling, compared in one go.
// It reads up to LITERAL_SLACK bytes from p whatever the text holds, so p must
// lie in a line with that many bytes to spare after it. As the literal holds no
// zero byte, a match never reaches past the zero byte that ends the text.

template <typename T> bool same_word(const char *a, const char *b)
{
    T x, y;
    std::memcpy(&x, a, sizeof x);
    std::memcpy(&y, b, sizeof y);
    return x == y;
}

template <size_t N> const char *skip_fixed(const char *p, const char (&lit)[N])
{
    // Two words that overlap cover the literal, whatever its length.
    constexpr size_t n = N - 1;
    static_assert(n >= 4 && n <= LITERAL_SLACK, "literal of 4 to 16 characters");
    using word = typename std::conditional<n >= 8, std::uint64_t, std::uint32_t>::type;
    const bool same =
        same_word<word>(p, lit) && same_word<word>(p + n - sizeof(word), lit + n - sizeof(word));
    return same ? p + n : nullptr;
}

// Reads a decimal integer at s as "%d" does: white space skipped, an optional
// sign, then at least one digit. A value beyond the range of int is held at
// INT_MIN or INT_MAX. Returns the position after the digits with *value set,
// or null when no digit follows.
const char *scan_int(const char *s, int *value)
{
    while (is_space(*s))
        ++s;
    const bool negative = *s == '-';
    if (*s == '-' || *s == '+')
        ++s;
    if (!is_digit(*s))
        return nullptr;
    const long long limit = static_cast<long long>(INT_MAX) + 1;
    long long v = 0;
    for (; is_digit(*s); ++s) {
        if (v < limit)
            v = v * 10 + (*s - '0');
    }
    if (negative)
        *value = v >= limit ? INT_MIN : static_cast<int>(-v);
    else
        *value = v > INT_MAX ? INT_MAX : static_cast<int>(v);
    return s;
}

// The first occurrence of the n-byte text key in line, or null: strstr() on a
// text whose length is known, so that memchr() can skip ahead.
const char *find_text(const line_text &line, const char *key, size_t n)
{
    const char *p = line.s;
    const char *const end = line.s + line.len;
    while (static_cast<size_t>(end - p) >= n) {
        p = static_cast<const char *>(std::memchr(p, key[0], static_cast<size_t>(end - p) - n + 1));
        if (!p)
            return nullptr;
        if (std::memcmp(p + 1, key + 1, n - 1) == 0)
            return p;
        ++p;
    }
    return nullptr;
}

// An attribute as the filter looks for it: the text searched for, and the
// pattern that must stand there, which begins with that text and ends with
// the opening double quote ("user_id", then "user_id=\"").
struct attr_key {
    const char *key;
    size_t key_len;
    const char *pattern;
};

const attr_key USER_ID = {"id=", 3, "id=\""};
const attr_key USER_NAME = {"name=", 5, "name=\""};
const attr_key RUN_TIME = {"time=", 5, "time=\""};
const attr_key RUN_STATUS = {"status", 6, "status=\""};
const attr_key RUN_USER = {"user_id", 7, "user_id=\""};
const attr_key RUN_PROB = {"prob_id", 7, "prob_id=\""};

// Finds the first occurrence of a.key in line and matches a.pattern there.
// Returns the first character of the value, or null when the line lacks the
// key or the text after it is not the pattern.
const char *find_value(const line_text &line, const attr_key &a)
{
    const char *p = find_text(line, a.key, a.key_len);
    return p ? skip_literal(p, a.pattern) : nullptr;
}

// Reads "%d" after the pattern of a. Returns 1 with *value set, else 0.
int read_int_value(const line_text &line, const attr_key &a, int *value)
{
    const char *v = find_value(line, a);
    return v && scan_int(v, value) ? 1 : 0;
}

// Reads the quoted text after the pattern of a: the characters up to the
// closing double quote, or up to the end of the line (its line feed left out)
// when the quote is missing. An empty value is a value. Returns the text with
// its length in *len, or null when the line lacks the key or the pattern.
const char *read_text_value(const line_text &line, const attr_key &a, size_t *len)
{
    const char *v = find_value(line, a);
    if (!v)
        return nullptr;
    const char *const end = line.s + line.len;
    const void *q = std::memchr(v, '"', static_cast<size_t>(end - v));
    if (q)
        *len = static_cast<size_t>(static_cast<const char *>(q) - v);
    else
        *len = static_cast<size_t>(end - v) - (end > v && end[-1] == '\n' ? 1 : 0);
    return v;
}

#if defined(__GNUC__) && defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// Eight bytes at a time. The number of leading decimal digits in the eight
// bytes w (8 when all are): a digit is a byte whose high half is 3 both
// before and after adding 6. A carry out of a byte comes only from a byte
// that is no digit, so it cannot spoil the answer.
unsigned leading_digits(std::uint64_t w)
{
    const std::uint64_t high = w & 0xF0F0F0F0F0F0F0F0u;
    const std::uint64_t high6 = (w + 0x0606060606060606u) & 0xF0F0F0F0F0F0F0F0u;
    const std::uint64_t other = (high ^ 0x3030303030303030u) | (high6 ^ 0x3030303030303030u);
    return other ? static_cast<unsigned>(__builtin_ctzll(other)) / 8 : 8;
}

// The value of the n leading digits (1 to 8) of w: the digits are moved to
// the top, where missing ones read as leading zeros, and combined by pairs,
// then fours, then eights.
std::uint32_t digits_value(std::uint64_t w, unsigned n)
{
    std::uint64_t v = (w - 0x3030303030303030u) << (8 * (8 - n));
    v = v * 10 + (v >> 8);
    v = ((v & 0x000000FF000000FFu) * (100 + (1000000ull << 32)) +
         ((v >> 16) & 0x000000FF000000FFu) * (1 + (10000ull << 32))) >>
        32;
    return static_cast<std::uint32_t>(v);
}

// Up to 7 digits right before a closing quote, read in one go; p must have
// LITERAL_SLACK bytes after the end of its text. Returns the position of the
// quote, or null when the number is not of that kind.
const char *short_int(const char *p, int *value)
{
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    const unsigned n = leading_digits(w);
    if (n == 0 || n == 8 || p[n] != '"')
        return nullptr;
    *value = static_cast<int>(digits_value(w, n));
    return p + n;
}
#else
const char *short_int(const char *, int *)
{
    return nullptr;
}
#endif

// A plain decimal number right before a closing double quote, as the
// converter writes it: an optional minus and digits. Returns the position of
// the quote, or null for any other text.
const char *plain_int(const char *p, int *value)
{
    if (const char *q = short_int(p, value))
        return q;
    if (*p != '-' && !is_digit(*p))
        return nullptr;
    p = scan_int(p, value);
    return p && *p == '"' ? p : nullptr;
}

} // namespace

// Reads a run line of any shape, each value at the first occurrence of its
// attribute name. Returns false when one of them cannot be read.
bool read_run_fields(const line_text &line, run_fields *r)
{
    size_t status_len;
    if (!read_int_value(line, RUN_TIME, &r->time))
        return false;
    const char *status = read_text_value(line, RUN_STATUS, &status_len);
    if (!status)
        return false;
    r->verdict = status_len > 0 ? status[0] : '\0';
    return read_int_value(line, RUN_USER, &r->user_id) &&
           read_int_value(line, RUN_PROB, &r->prob_id);
}

// Reads the start of a run line as the converter writes it, in one walk:
//   <run run_id="7" time="130" status="OK" user_id="12" prob_id="3" ...
// with plain numbers and a status of at most 6 characters other than '<' and
// the line feed. On such a line read_run_fields() finds the same values at the
// same places:
// the text in front of each attribute the filter reads holds only fixed
// text, digits and a quoted status too short to hold an attribute name, so
// no earlier occurrence of a name can exist; and the only '<' in that part
// is the one of "<run ". Returns the position after the problem id, or null
// for any other shape. No fixed text and no digit is a line feed or a zero
// byte, and the status stops at both, so the walk never reads a value past
// the first of them: on a cut line, where a line feed is the last character,
// the status stopping there changes nothing.
const char *read_converter_run(const line_text &line, run_fields *r)
{
    int run_id;
    const char *p = skip_fixed(line.s, "<run run_id=\"");
    if (!p || !(p = plain_int(p, &run_id)))
        return nullptr;
    if (!(p = skip_fixed(p, "\" time=\"")) || !(p = plain_int(p, &r->time)))
        return nullptr;
    if (!(p = skip_fixed(p, "\" status=\"")))
        return nullptr;
    const char *const status = p;
    while (*p != '"' && *p != '\0' && *p != '<' && *p != '\n' && p - status < 7)
        ++p;
    if (*p != '"' || p - status > 6)
        return nullptr;
    r->verdict = p > status ? status[0] : '\0';
    if (!(p = skip_fixed(p, "\" user_id=\"")) || !(p = plain_int(p, &r->user_id)))
        return nullptr;
    if (!(p = skip_fixed(p, "\" prob_id=\"")))
        return nullptr;
    return plain_int(p, &r->prob_id);
}

// The letter is the byte 64 + id whenever that byte is a printable one; a blank
// (a space would split the run line's fields), a control byte, DEL and anything
// beyond one byte give '?'.
char problem_letter(int prob_id)
{
    if (prob_id < -64 || prob_id > 191)
        return '?';
    const int code = 64 + prob_id;
    if (code <= ' ' || code == 127)
        return '?';
    return static_cast<char>(static_cast<unsigned char>(code));
}

// A line that contains "<user " is a user line, else one that contains
// "<run " is a run line; the trailing space keeps the users and runs
// containers and the runlog root out. One walk over the '<' of the line, from
// from on, answers both questions; run tells whether "<run " was seen before.
line_kind kind_of(const line_text &line, const char *from, bool run)
{
    const char *const end = line.s + line.len;
    const char *p = from;
    while ((p = static_cast<const char *>(std::memchr(p, '<', static_cast<size_t>(end - p))))) {
        if (skip_fixed(p, "<user "))
            return USER_LINE;
        if (skip_fixed(p, "<run "))
            run = true;
        ++p;
    }
    return run ? RUN_LINE : OTHER_LINE;
}

#if defined(__SSE2__)
// The first line feed, '<' or zero byte at or after s, sixteen bytes at a time;
// the search reads up to 15 bytes past the byte it finds.
const char *find_line_stop(const char *s)
{
    const __m128i line_feed = _mm_set1_epi8('\n');
    const __m128i open = _mm_set1_epi8('<');
    const __m128i zero = _mm_setzero_si128();
    for (;; s += 16) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i *>(s));
        const __m128i stop =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(c, line_feed), _mm_cmpeq_epi8(c, open)),
                         _mm_cmpeq_epi8(c, zero));
        const unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(stop));
        if (mask)
            return s + __builtin_ctz(mask);
    }
}

// The walk of read_converter_run() ends before the first line feed, zero byte
// or '<' after "<run " (see there). When the first of them after the problem
// id is a line feed, the line cut there holds no zero byte, so its text is the
// whole line, the walk reads it as it reads the text here, and no '<' (so no
// "<user ") follows the problem id: the line is a run line with these values.
// The zero byte at the end of the block stops the search.
size_t read_converter_line(const char *s, size_t max_len, run_fields *r)
{
    const char *const rest = read_converter_run(line_text{s, 0}, r);
    if (!rest)
        return 0;
    const char *const stop = find_line_stop(rest);
    if (*stop != '\n' || static_cast<size_t>(stop - s) >= max_len)
        return 0;
    return static_cast<size_t>(stop - s) + 1;
}
#else
size_t read_converter_line(const char *, size_t, run_fields *)
{
    return 0;
}
#endif

bool read_user_fields(const line_text &line, int *id, const char **name, size_t *name_len)
{
    if (!read_int_value(line, USER_ID, id))
        return false;
    *name = read_text_value(line, USER_NAME, name_len);
    return *name != nullptr;
}

} // namespace runlist
