// runlist.cpp - the runlog filter.
//
// Reads a runlog document on standard input and writes on standard output one
// line per judged run, in input order: "%d %c1 %d 1 %s\n" with the contestant
// id, the problem letter, the minute and "Accepted" or "Wrong Answer". When the
// input ends, the contestants that submitted at least one run (the contestant
// list) go to the error stream as "%d %s\n" lines, and the status is 0.
//
// Lines and values are found by plain text search, not by an XML parser: the
// filter relies on the shape of a runlog as the converter writes it, every user
// and run item on a line of its own and every value in double quotes. Each
// value is read the way a scanf pattern such as "id=\"%d" reads it at the first
// occurrence of its attribute name in the line. A line is what fgets() would
// give with a buffer of LINE_SIZE bytes: a longer physical line comes in
// pieces, and a zero byte ends the text of its line.
//
// The filter streams: the input is read in large blocks and cut into lines in
// place, output is gathered in large blocks, a run line as the converter
// writes it is read in one walk, and a run finds its contestant through an
// index from id to the first entry carrying it, so the time per line grows
// neither with the number of contestants nor with the number of runs.
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

namespace
{

const int MAX_TEAMS = 1000;
const size_t NAME_SIZE = 1000;
const size_t LINE_SIZE = 10000;

struct team_entry {
    char name[NAME_SIZE];
    int id;
    int submitted;
};

team_entry teams[MAX_TEAMS];
int n_teams;

// Open-addressing index from contestant id to the first entry with that id.
// A slot holds the id and the entry number + 1 (0 for a free slot). With
// twice as many slots as entries a probe sequence always ends at a free slot.
struct index_slot {
    int id;
    int entry;
};

const unsigned INDEX_BITS = 11;
const unsigned INDEX_SLOTS = 1u << INDEX_BITS;
static_assert(INDEX_SLOTS >= 2 * MAX_TEAMS, "the index must never fill");
index_slot team_index[INDEX_SLOTS];

unsigned first_slot(int id)
{
    return (static_cast<unsigned>(id) * 2654435761u) >> (32 - INDEX_BITS);
}

// Returns the position of the first entry whose id equals id, or -1.
int find_team(int id)
{
    for (unsigned s = first_slot(id);; s = (s + 1) & (INDEX_SLOTS - 1)) {
        if (team_index[s].entry == 0)
            return -1;
        if (team_index[s].id == id)
            return team_index[s].entry - 1;
    }
}

// Enters entry k into the index unless an earlier entry has the same id, so
// that runs keep going to the first one.
void index_team(int k)
{
    const int id = teams[k].id;
    for (unsigned s = first_slot(id);; s = (s + 1) & (INDEX_SLOTS - 1)) {
        if (team_index[s].entry == 0) {
            team_index[s] = index_slot{id, k + 1};
            return;
        }
        if (team_index[s].id == id)
            return;
    }
}

// Stores at most size - 1 bytes of the n-byte token src, then a zero byte.
// Returns n, so a caller can tell that the value was cut.
size_t copy_field_n(char *dst, size_t size, const char *src, size_t n)
{
    if (size == 0)
        return n;
    const size_t k = n < size - 1 ? n : size - 1;
    std::memcpy(dst, src, k);
    dst[k] = '\0';
    return n;
}

template <size_t N> size_t copy_field_n(char (&dst)[N], const char *src, size_t n)
{
    return copy_field_n(dst, N, src, n);
}

// One line of input as a text: its characters up to the first zero byte. The
// byte at s[len] is always zero, so a walk that stops at the first byte that
// differs from a literal never reads past the end.
struct line_text {
    const char *s;
    size_t len;
};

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
// lie in the input block, which has that many bytes to spare after every line
// (see line_source). As the literal holds no zero byte, a match never reaches
// past the zero byte that ends the text.
const size_t LITERAL_SLACK = 16;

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

// What a run line says: time in seconds, first character of the status ('\0'
// for an empty status), contestant and problem.
struct run_fields {
    int time;
    char verdict;
    int user_id;
    int prob_id;
};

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

// Reads the start of a run line as the converter writes it, in one walk:
//   <run run_id="7" time="130" status="OK" user_id="12" prob_id="3" ...
// with plain numbers and a status of at most 6 characters other than '<'.
// On such a line read_run_fields() finds the same values at the same places:
// the text in front of each attribute the filter reads holds only fixed
// text, digits and a quoted status too short to hold an attribute name, so
// no earlier occurrence of a name can exist; and the only '<' in that part
// is the one of "<run ". Returns the position after the problem id, or null
// for any other shape.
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
    while (*p != '"' && *p != '\0' && *p != '<' && p - status < 7)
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

// The character with code 64 + problem id: A for 1 up to Z for 26, and on
// through the code table for larger ids while the code is a visible single
// byte ('[' for 27, 'a' for 33, '~' for 62, bytes 128 to 255 for 64 to 191).
// Every other id, whose code would be a control character or no byte at all,
// gives '?', so that a run line always keeps its shape.
char problem_letter(int prob_id)
{
    if (prob_id < 1 || prob_id > 191 || prob_id == 63)
        return '?';
    return static_cast<char>(static_cast<unsigned char>(64 + prob_id));
}

// Output for one stream, gathered in a large block and written when the
// block fills and at the end.
struct out_block {
    std::FILE *f;
    size_t n;
    bool failed;
    char data[1 << 16];
};

out_block run_out;
out_block team_out;

void write_block(out_block &o)
{
    if (o.n > 0 && std::fwrite(o.data, 1, o.n, o.f) != o.n)
        o.failed = true;
    o.n = 0;
}

void flush_block(out_block &o)
{
    write_block(o);
    if (std::fflush(o.f) != 0)
        o.failed = true;
}

void put_text(out_block &o, const char *s, size_t n)
{
    while (n > 0) {
        if (o.n == sizeof o.data)
            write_block(o);
        const size_t room = sizeof o.data - o.n;
        const size_t k = n < room ? n : room;
        std::memcpy(o.data + o.n, s, k);
        o.n += k;
        s += k;
        n -= k;
    }
}

// Standard input in large blocks, cut into lines in place. The byte after the
// line handed out is set to zero and given back on the next call, so every
// line is also a C string; LITERAL_SLACK more bytes after the block let the
// readers of converter run lines look a word ahead.
struct line_source {
    static const size_t BLOCK_SIZE = 1 << 20;
    static_assert(BLOCK_SIZE > LINE_SIZE, "a block must hold a whole line");
    std::FILE *f;
    size_t pos, end;
    size_t zero_pos; // the first zero byte at or after pos, or end
    bool at_eof, failed;
    bool holding;
    char saved;
    char data[BLOCK_SIZE + 1 + LITERAL_SLACK];
};

line_source input;

size_t find_zero(const line_source &in, size_t from)
{
    const void *z = std::memchr(in.data + from, '\0', in.end - from);
    return z ? static_cast<size_t>(static_cast<const char *>(z) - in.data) : in.end;
}

void fill_source(line_source &in)
{
    std::memmove(in.data, in.data + in.pos, in.end - in.pos);
    in.end -= in.pos;
    in.pos = 0;
    const size_t want = line_source::BLOCK_SIZE - in.end;
    const size_t got = std::fread(in.data + in.end, 1, want, in.f);
    in.end += got;
    if (got < want) {
        in.at_eof = true;
        in.failed = std::ferror(in.f) != 0;
    }
    in.zero_pos = find_zero(in, 0);
}

// Hands out the next line: through its line feed, at most LINE_SIZE - 1
// bytes, as a text that ends at its first zero byte. At the end of the input
// or on a read error (in.failed tells which) the text is null.
line_text next_line(line_source &in)
{
    if (in.holding) {
        in.data[in.pos] = in.saved;
        in.holding = false;
    }
    for (;;) {
        const size_t avail = in.end - in.pos;
        const size_t look = avail < LINE_SIZE - 1 ? avail : LINE_SIZE - 1;
        const void *nl = std::memchr(in.data + in.pos, '\n', look);
        size_t len;
        if (nl)
            len = static_cast<size_t>(static_cast<const char *>(nl) - (in.data + in.pos)) + 1;
        else if (avail >= LINE_SIZE - 1)
            len = LINE_SIZE - 1;
        else if (!in.at_eof) {
            fill_source(in);
            continue;
        } else if (avail > 0)
            len = avail;
        else
            return line_text{nullptr, 0};
        const size_t text_len = in.zero_pos < in.pos + len ? in.zero_pos - in.pos : len;
        const line_text line{in.data + in.pos, text_len};
        in.pos += len;
        if (in.zero_pos < in.pos)
            in.zero_pos = find_zero(in, in.pos);
        in.saved = in.data[in.pos];
        in.data[in.pos] = '\0';
        in.holding = true;
        return line;
    }
}

enum line_kind { OTHER_LINE, USER_LINE, RUN_LINE };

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

// A user line appends an entry with its id and name; a line without a
// readable id or name is passed over. Returns 0, or 1 when the table is full.
int read_user_line(const line_text &line)
{
    int id;
    size_t name_len;
    if (!read_int_value(line, USER_ID, &id))
        return 0;
    const char *name = read_text_value(line, USER_NAME, &name_len);
    if (!name)
        return 0;
    if (n_teams >= MAX_TEAMS) {
        std::fprintf(stderr, "More than %d users --- exiting!\n", MAX_TEAMS);
        return 1;
    }
    team_entry &t = teams[n_teams];
    copy_field_n(t.name, name, name_len);
    t.id = id;
    t.submitted = 0;
    index_team(n_teams);
    ++n_teams;
    return 0;
}

const char DIGIT_PAIRS[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

unsigned digit_count(unsigned u)
{
    static const unsigned powers[] = {10u,      100u,      1000u,      10000u,     100000u,
                                      1000000u, 10000000u, 100000000u, 1000000000u};
    unsigned n = 1;
    for (const unsigned power : powers)
        n += u >= power ? 1 : 0;
    return n;
}

// Writes the decimal digits of v at p and returns the position after them.
// The digits go in from the end, two at a time.
char *put_digits(char *p, int v)
{
    unsigned u = static_cast<unsigned>(v);
    if (v < 0) {
        *p++ = '-';
        u = 0u - u;
    }
    char *const end = p + digit_count(u);
    p = end;
    while (u >= 100) {
        const unsigned pair = u % 100;
        u /= 100;
        p -= 2;
        std::memcpy(p, DIGIT_PAIRS + 2 * pair, 2);
    }
    if (u >= 10)
        std::memcpy(p - 2, DIGIT_PAIRS + 2 * u, 2);
    else
        p[-1] = static_cast<char>('0' + u);
    return end;
}

// Marks the contestant of a run and, unless its status begins with C,
// writes the run line. Returns 0, or 1 for a run of an unknown contestant.
int take_run(const run_fields &r)
{
    const int k = find_team(r.user_id);
    if (k < 0) {
        std::fprintf(stderr, "Oops: %d\n", r.user_id);
        return 1;
    }
    teams[k].submitted = 1;
    if (r.verdict == 'C')
        return 0;

    // "%d %c1 %d 1 %s\n", written straight into the block: two numbers of at
    // most 11 characters, 4 more and the result.
    const size_t longest = 11 + 4 + 11 + 16;
    if (sizeof run_out.data - run_out.n < longest)
        write_block(run_out);
    char *p = run_out.data + run_out.n;
    p = put_digits(p, r.user_id);
    *p++ = ' ';
    *p++ = problem_letter(r.prob_id);
    *p++ = '1';
    *p++ = ' ';
    p = put_digits(p, r.time / 60);
    if (r.verdict == 'O') {
        std::memcpy(p, " 1 Accepted\n", 12);
        p += 12;
    } else {
        std::memcpy(p, " 1 Wrong Answer\n", 16);
        p += 16;
    }
    run_out.n = static_cast<size_t>(p - run_out.data);
    return 0;
}

// A line of any shape: a user line appends an entry, a run line is taken. A
// line without a readable value is passed over. Returns 0, or 1 when the
// filter must stop.
int read_line(const line_text &line)
{
    switch (kind_of(line, line.s, false)) {
    case USER_LINE:
        return read_user_line(line);
    case RUN_LINE: {
        run_fields r;
        return read_run_fields(line, &r) ? take_run(r) : 0;
    }
    case OTHER_LINE:
        break;
    }
    return 0;
}

// Runs the filter over standard input. Returns the exit status.
int filter_runlog()
{
    input.f = stdin;
    run_out.f = stdout;
    team_out.f = stderr;

    for (;;) {
        const line_text line = next_line(input);
        if (!line.s)
            break;
        // Most lines are run lines as the converter writes them; a run line
        // stays one unless "<user " follows.
        run_fields r;
        const char *rest = read_converter_run(line, &r);
        int fatal;
        if (rest && kind_of(line, rest, true) == RUN_LINE)
            fatal = take_run(r);
        else
            fatal = read_line(line);
        if (fatal) {
            flush_block(run_out);
            return 1;
        }
        if (run_out.failed)
            break;
    }
    flush_block(run_out);
    if (run_out.failed) {
        std::fprintf(stderr, "Cannot write standard output --- exiting!\n");
        return 1;
    }
    if (input.failed) {
        std::fprintf(stderr, "Cannot read standard input --- exiting!\n");
        return 1;
    }

    for (int i = 0; i < n_teams; ++i) {
        if (!teams[i].submitted)
            continue;
        char id[16];
        char *const id_end = put_digits(id, teams[i].id);
        *id_end = ' ';
        put_text(team_out, id, static_cast<size_t>(id_end - id) + 1);
        put_text(team_out, teams[i].name, std::strlen(teams[i].name));
        put_text(team_out, "\n", 1);
    }
    flush_block(team_out);
    return team_out.failed ? 1 : 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1) {
        std::fprintf(stderr, "Usage: %s < runlog_xml_file\n", argv[0]);
        return 1;
    }
    return filter_runlog();
}
