// runlist.cpp - the runlog filter.
//
// Reads a runlog document on standard input and writes on standard output one
// line per judged run, in input order: "%d %c1 %d 1 %s\n" with the contestant
// id, the problem letter, the minute and "Accepted" or "Wrong Answer". When the
// input ends, the contestants that submitted at least one run (the contestant
// list) go to the error stream as "%d %s\n" lines, and the status is 0.
//
// Lines and values are found by plain text search, not by an XML parser (see
// run_line.h): the filter relies on the shape of a runlog as the converter writes
// it, every user and run item on a line of its own and every value in double
// quotes. A line is what fgets() would give with a buffer of LINE_SIZE bytes:
// a longer physical line comes in pieces, and a zero byte ends the text of its
// line.
//
// The filter streams: the input is read with read(2) in blocks that stay in
// the processor's cache and cut into lines in place, output is gathered in
// large blocks, a run line as the converter writes it is read in one walk, and
// a run finds its contestant through an index from id to the first entry
// carrying it, so the time per line grows neither with the number of
// contestants nor with the number of runs. What a run touches of its
// contestant (the id as the run line prints it, the submitted mark) lies in a
// small entry, the names apart in one pool that is only touched as far as it
// is filled.
#include "run_line.h"

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include <unistd.h>

namespace
{

using namespace runlist;

const int MAX_TEAMS = 1000;
const size_t NAME_SIZE = 1000;
const size_t LINE_SIZE = 10000;

struct team_entry {
    int id;
    int submitted;
    char id_text[16]; // "%d " of the id, as a run line begins
    size_t id_len;
    const char *name; // in name_pool
};

team_entry teams[MAX_TEAMS];
int n_teams;

// The names one after another, each cut to at most NAME_SIZE - 1 bytes and
// ended by a zero byte.
char name_pool[MAX_TEAMS * NAME_SIZE];
size_t name_pool_used;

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

// Standard input in blocks, cut into lines in place. A block of 64 KiB is
// read by the kernel and then by the filter while it is still in the cache.
// The byte after the line handed out is set to zero and given back on the
// next call, so every line is also a C string; the byte after the block is
// zero too, and LITERAL_SLACK more bytes after it let the readers of
// converter run lines look a word ahead.
struct line_source {
    static const size_t BLOCK_SIZE = 1 << 16;
    static_assert(BLOCK_SIZE > LINE_SIZE, "a block must hold a whole line");
    int fd;
    size_t pos, end;
    bool at_eof, failed;
    bool holding;
    char saved;
    char data[BLOCK_SIZE + 1 + LITERAL_SLACK];
};

line_source input;

// Keeps the unread rest of the block and reads once more after it: a read
// that gives fewer bytes than asked (a pipe, a terminal) is no end of input;
// one that gives none is, and one that fails is a read error too.
void fill_source(line_source &in)
{
    std::memmove(in.data, in.data + in.pos, in.end - in.pos);
    in.end -= in.pos;
    in.pos = 0;
    // the bytes after the kept rest are the old block's: the zero byte that ends
    // the input read so far must follow it whatever the read gives, so that no
    // reader of the block (the in-place one reads up to a zero byte) takes them
    in.data[in.end] = '\0';
    for (;;) {
        const ssize_t got = read(in.fd, in.data + in.end, line_source::BLOCK_SIZE - in.end);
        if (got > 0) {
            in.end += static_cast<size_t>(got);
            in.data[in.end] = '\0';
            return;
        }
        if (got < 0 && errno == EINTR)
            continue;
        in.at_eof = true;
        in.failed = got < 0;
        return;
    }
}

// Gives back the byte after the line handed out last, so that the input
// from in.pos on is as read.
void release_line(line_source &in)
{
    if (in.holding) {
        in.data[in.pos] = in.saved;
        in.holding = false;
    }
}

// Hands out the next line: through its line feed, at most LINE_SIZE - 1
// bytes, as a text that ends at its first zero byte. At the end of the input
// or on a read error (in.failed tells which) the text is null.
line_text next_line(line_source &in)
{
    release_line(in);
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
        const void *zero = std::memchr(in.data + in.pos, '\0', len);
        const size_t text_len =
            zero ? static_cast<size_t>(static_cast<const char *>(zero) - (in.data + in.pos)) : len;
        const line_text line{in.data + in.pos, text_len};
        in.pos += len;
        in.saved = in.data[in.pos];
        in.data[in.pos] = '\0';
        in.holding = true;
        return line;
    }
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

// A user line appends an entry with its id and name; a line without a
// readable id or name is passed over. Returns 0, or 1 when the table is full.
int read_user_line(const line_text &line)
{
    int id;
    const char *name;
    size_t name_len;
    if (!read_user_fields(line, &id, &name, &name_len))
        return 0;
    if (n_teams >= MAX_TEAMS) {
        std::fprintf(stderr, "More than %d users --- exiting!\n", MAX_TEAMS);
        return 1;
    }
    team_entry &t = teams[n_teams];
    char *const pooled = name_pool + name_pool_used;
    copy_field_n(pooled, NAME_SIZE, name, name_len);
    name_pool_used += std::strlen(pooled) + 1;
    t.name = pooled;
    t.id = id;
    t.submitted = 0;
    char *const id_end = put_digits(t.id_text, id);
    *id_end = ' ';
    t.id_len = static_cast<size_t>(id_end - t.id_text) + 1;
    index_team(n_teams);
    ++n_teams;
    return 0;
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
    team_entry &t = teams[k];
    t.submitted = 1;
    if (r.verdict == 'C')
        return 0;

    // "%d %c1 %d 1 %s\n", written straight into the block: the id and its
    // space as the entry holds them (copied as a whole field, the end then
    // moved past the text), 4 more characters, a number of at most 11
    // characters and the result.
    const size_t longest = sizeof t.id_text + 4 + 11 + 16;
    if (sizeof run_out.data - run_out.n < longest)
        write_block(run_out);
    char *p = run_out.data + run_out.n;
    std::memcpy(p, t.id_text, sizeof t.id_text);
    p += t.id_len;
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
    input.fd = 0;
    run_out.f = stdout;
    team_out.f = stderr;

    for (;;) {
        // Most lines are run lines as the converter writes them, taken where
        // they stand when the whole line is in the block; the others are cut.
        // A cut run line of that shape stays one unless "<user " follows.
        release_line(input);
        run_fields r;
        int fatal;
        const size_t in_place = read_converter_line(input.data + input.pos, LINE_SIZE - 1, &r);
        if (in_place > 0) {
            input.pos += in_place;
            fatal = take_run(r);
        } else {
            const line_text line = next_line(input);
            if (!line.s)
                break;
            const char *rest = read_converter_run(line, &r);
            if (rest && kind_of(line, rest, true) == RUN_LINE)
                fatal = take_run(r);
            else
                fatal = read_line(line);
        }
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
        put_text(team_out, teams[i].id_text, teams[i].id_len);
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
