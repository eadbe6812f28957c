// json_board.cpp - the standings as a JSON scoreboard.
//
// The document is written as it is produced, with RapidJSON's PrettyWriter, into
// standard output: nothing of it is held but the name and the texts of the row
// being written, so the memory a request takes follows the contest record as the
// HTML table's does, not the page. One walk (walk_board) produces every key and
// value in the document's order and hands them to a sink: board_writer writes
// them, board_digest hashes them for the event_id. The id, the first key, is known
// before anything is written, and what is hashed cannot drift from what is shown.
//
// The bytes are those of nlohmann's dump(1, ' ', false, replace), the library the
// scoreboard was first built with and that readers have been fed since:
// PrettyWriter with a one-space indent lays the document out as it does. Strings
// of printable ASCII are escaped by RapidJSON, which escapes them alike; a string
// with a control character or a byte above 0x7F goes through nlohmann, which
// writes \u00xx in lower case and replaces bytes that are not UTF-8 by U+FFFD
// (RapidJSON writes upper case and passes such bytes through). Doubles are
// written by nlohmann's own Grisu2 formatter: RapidJSON's picks another last digit
// for about every second CPR score and writes exponents without a sign or a
// leading zero. A double that is not finite shows null, as nlohmann shows it.
#include "web/json_board.h"
#include "web/json_board_private.h"
#include "web/json_text_private.h"

#include "contest/contest.h"
#include "contest/contest_clock.h"
#include "contest/scoring_system.h"
#include "xml/name_decode.h"

#include <nlohmann/json.hpp>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

bool json_board_writes_every_cell = false;

const char *scoring_name(int contest_type)
{
    const scoring_system *const system = scoring_system_of(contest_type);
    return system ? system->name : nullptr;
}

namespace
{

// The keys of the document. The walk names a key by its number; the writer
// looks its name up in key_names, the digest takes the number.
// clang-format off
#define BOARD_KEYS(X)                                                                              \
    X(event_id) X(time) X(contest_time) X(state) X(started) X(ended) X(frozen) X(thawed)           \
    X(finalized) X(end_of_updates) X(contest_id) X(name) X(scoring) X(duration) X(problems) X(id)  \
    X(rows) X(rank) X(place) X(team_id) X(team_name) X(score) X(num_solved) X(total_time)          \
    X(problem_id) X(num_judged) X(num_pending) X(solved) X(first_to_solve)
// clang-format on
#define BOARD_KEY_ENUM(name) k_##name,
#define BOARD_KEY_NAME(name) #name,
enum json_key : unsigned char { BOARD_KEYS(BOARD_KEY_ENUM) n_keys };
const char *const key_names[n_keys] = {BOARD_KEYS(BOARD_KEY_NAME)};
#undef BOARD_KEY_NAME
#undef BOARD_KEY_ENUM
#undef BOARD_KEYS

// Printable ASCII, which RapidJSON and nlohmann escape alike.
bool plain_ascii(const char *text, size_t size)
{
    for (size_t i = 0; i < size; ++i)
        if (static_cast<unsigned char>(text[i]) - 0x20u >= 0x60u)
            return false;
    return true;
}

// text as a JSON string, quotes included.
std::string json_string(const char *text, size_t size)
{
    if (!plain_ascii(text, size))
        return nlohmann::json(std::string(text, size))
            .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    rapidjson::StringBuffer out;
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    writer.String(text, static_cast<rapidjson::SizeType>(size));
    return std::string(out.GetString(), out.GetSize());
}

// A text the writer copies over and over (a key with the punctuation before it,
// a problem id), kept zero-padded to `padded` bytes when it is shorter, so that
// it goes in with one copy of a fixed size.
struct piece {
    static constexpr size_t padded = 48;
    std::string text; // the text, then zero bytes up to padded
    size_t size = 0;

    bool short_enough() const
    {
        return size <= padded;
    }
};

piece piece_of(const std::string &text)
{
    piece p;
    p.text = text;
    p.size = text.size();
    if (p.text.size() < piece::padded)
        p.text.resize(piece::padded, '\0');
    return p;
}

// A string that every row shows (a problem id), escaped and hashed once.
struct shown_text {
    std::string value;
    piece json;
    uint64_t digest;
};

// 64-bit FNV-1a of text: the digest of a string shown in every row.
uint64_t text_digest(const std::string &text)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char ch : text)
        h = (h ^ static_cast<unsigned char>(ch)) * 0x100000001b3ull;
    return h;
}

// What the walk needs beyond the contest and its clock, worked out once for both
// walks of a request.
struct board_parts {
    int n_problems = 0;
    int n_users = 0;
    std::vector<shown_text> ids;
};

board_parts parts_of(const contest *c)
{
    board_parts b;
    b.n_problems = shown(c->problem_count, MAX_PROBLEMS);
    b.n_users = shown(c->user_count, MAX_USERS);
    std::vector<std::string> ids(static_cast<size_t>(b.n_problems));
    unique_problem_ids(c, b.n_problems, ids.data());
    for (std::string &id : ids) {
        piece json = piece_of(json_string(id.data(), id.size()));
        const uint64_t digest = text_digest(id);
        b.ids.push_back({std::move(id), std::move(json), digest});
    }
    return b;
}

// The walk. A sink takes begin_object, end_object, begin_array, end_array,
// begin_flat and end_flat (an object whose members are all scalars),
// key(json_key), null, boolean(bool), integer(int), number(double, finite),
// text(const std::string &) and text(const shown_text &), in the document's order,
// each_row(c, b, row), which calls row(i) for each row i of the board, the order
// its own (the writer's is the document's), and cell(j, untouched, write), which
// calls write() for the problem cell of problem index j or, for a cell that reads
// the same in every row (untouched), may write it as it wrote it before.

template <class Sink> void number(Sink &s, double value)
{
    if (std::isfinite(value))
        s.number(value);
    else
        s.null();
}

template <class Sink> void moment(Sink &s, bool shown_yet, long long at)
{
    std::string text;
    if (shown_yet && iso_time(at, text))
        s.text(text);
    else
        s.null();
}

template <class Sink> void walk_row(const contest *c, const board_parts &b, const user &u, Sink &s)
{
    const int row = board_row_of(c->contest_type);
    const bool by_solved = row == board_solved;
    s.begin_object();
    s.key(k_rank);
    s.integer(u.place_from);
    s.key(k_place);
    s.text(u.place_from == u.place_to
               ? std::to_string(u.place_from)
               : std::to_string(u.place_from) + "-" + std::to_string(u.place_to));
    s.key(k_team_id);
    s.text(std::to_string(u.id));
    s.key(k_team_name);
    s.text(html_text(u.name));

    // The row's score comes before its problems, but needs the last solved
    // minute of them.
    int last_solved = -1;
    if (by_solved)
        for (int j = 0; j < b.n_problems; ++j)
            if ((u.pflags[j] & pf_solved) && u.score[j] > 0) {
                const int minute = u.time[j] > 0 ? u.time[j] / 60 : 0;
                if (minute > last_solved)
                    last_solved = minute;
            }
    s.key(k_score);
    s.begin_flat();
    if (by_solved) {
        s.key(k_num_solved);
        s.integer(u.total_score);
        s.key(k_total_time);
        s.integer(u.penalty / 60);
        if (last_solved >= 0) {
            s.key(k_time);
            s.integer(last_solved);
        }
    } else if (row == board_real) {
        s.key(k_score);
        number(s, u.total_dscore);
    } else {
        s.key(k_score);
        s.integer(u.total_score);
    }
    s.end_flat();

    s.key(k_problems);
    s.begin_array();
    for (int j = 0; j < b.n_problems; ++j) {
        const int minute = u.time[j] > 0 ? u.time[j] / 60 : 0;
        const bool solved = by_solved && (u.pflags[j] & pf_solved) && u.score[j] > 0;
        const double real_points = row == board_real && u.dscore[j] > 0 ? u.dscore[j] : 0.0;
        const int points = row == board_score && u.score[j] > 0 ? u.score[j] : 0;
        // a cell nobody submitted on reads the same in every row
        const bool untouched =
            u.attempts[j] == 0 && u.pending[j] == 0 && !solved && !(real_points > 0) && points == 0;
        s.cell(j, untouched, [&] {
            s.begin_flat();
            s.key(k_problem_id);
            s.text(b.ids[static_cast<size_t>(j)]);
            s.key(k_num_judged);
            s.integer(u.attempts[j]);
            s.key(k_num_pending);
            s.integer(u.pending[j]);
            if (by_solved) {
                s.key(k_solved);
                s.boolean(solved);
                if (solved) {
                    s.key(k_time);
                    s.integer(minute);
                }
                s.key(k_first_to_solve);
                s.boolean(solved && (u.pflags[j] & pf_first) != 0);
            } else if (row == board_real) {
                s.key(k_score);
                number(s, real_points);
                if (real_points > 0) {
                    s.key(k_time);
                    s.integer(minute);
                }
            } else {
                s.key(k_score);
                s.integer(points);
                if (points > 0) {
                    s.key(k_time);
                    s.integer(minute);
                }
            }
            s.end_flat();
        });
    }
    s.end_array();
    s.end_object();
}

// Everything the scoreboard shows but its event_id, time and contest_time, the
// part that changes only when the standings do: the members of the document
// that follow those three.
template <class Sink>
void walk_board(const contest *c, const contest_clock *k, const board_parts &b, Sink &s)
{
    s.key(k_state);
    s.begin_object();
    s.key(k_started);
    moment(s, k->started, k->start);
    s.key(k_ended);
    moment(s, k->over, k->end);
    s.key(k_frozen);
    moment(s, k->freeze.begun, k->freeze.begins);
    s.key(k_thawed);
    moment(s, k->freeze.lifted, k->freeze.lifts);
    s.key(k_finalized);
    moment(s, k->final_results, k->final_at);
    s.key(k_end_of_updates);
    moment(s, k->final_results, k->final_at);
    s.end_object();
    s.key(k_contest_id);
    s.integer(c->contest_id);
    s.key(k_name);
    s.text(html_text(c->name));
    s.key(k_scoring);
    s.text(std::string(scoring_name(c->contest_type)));
    s.key(k_duration);
    s.text(relative_time(c->duration > 0 ? c->duration : 0));
    s.key(k_problems);
    s.begin_array();
    for (int j = 0; j < b.n_problems; ++j) {
        const problem &p = c->problem_table[j];
        s.begin_object();
        s.key(k_id);
        s.text(b.ids[static_cast<size_t>(j)]);
        s.key(k_name);
        s.text(problem_text(p, p.long_name));
        s.end_object();
    }
    s.end_array();
    s.key(k_rows);
    s.begin_array();
    s.each_row(c, b, [&](int i) { walk_row(c, b, c->user_table[i], s); });
    s.end_array();
}

// Hashes what the walk produces into 64 bits. Every value is a word (an int or a
// bool with a mark of its kind, the bits of a double, a string's length and then
// its bytes eight at a time, a problem id its digest), and every word is mixed
// on its own with its place in the sequence and added in: the words do not wait
// for each other, so a cell costs a few cycles a value. Keys and the starts and
// ends of objects and arrays fold into the word of the next value (or of the
// end). Each row is a sequence of its own whose sum goes in with the row's place,
// so that the rows can be taken in the order their cells lie in memory.
class board_digest
{
  public:
    void begin_object()
    {
        fold(1);
    }
    void end_object()
    {
        fold(2);
        value(0);
    }
    void begin_flat()
    {
        begin_object();
    }
    void end_flat()
    {
        end_object();
    }
    void begin_array()
    {
        fold(3);
    }
    void end_array()
    {
        fold(4);
        value(0);
    }
    void key(json_key k)
    {
        fold(16 + k);
    }
    void null()
    {
        value(5);
    }
    void boolean(bool b)
    {
        value(b ? 7 : 6);
    }
    void integer(int i)
    {
        value(static_cast<uint64_t>(8) << 56 ^ static_cast<uint32_t>(i));
    }
    void number(double d)
    {
        uint64_t bits;
        std::memcpy(&bits, &d, sizeof bits);
        value(9);
        value(bits);
    }
    void text(const std::string &t)
    {
        value(static_cast<uint64_t>(10) << 56 ^ t.size());
        const char *p = t.data();
        size_t left = t.size();
        for (; left >= 8; p += 8, left -= 8) {
            uint64_t word;
            std::memcpy(&word, p, sizeof word);
            value(word);
        }
        if (left > 0) {
            uint64_t word = 0;
            std::memcpy(&word, p, left);
            value(word);
        }
    }
    void text(const shown_text &t)
    {
        value(t.digest);
    }
    // An untouched cell reads the same in every row: the one word of its problem
    // stands for it.
    template <class Write> void cell(int j, bool untouched, Write write)
    {
        if (untouched)
            value(static_cast<uint64_t>(11) << 56 ^ static_cast<uint32_t>(j));
        else
            write();
    }
    // The rows in the order their cells lie in memory. The cells of a problem lie
    // user beside user, and the rows go in the order of the places: taken in that
    // order each cell of a row would sit in a page of its own, away from the cells
    // of the row before, and cost a wait for memory.
    template <class Row> void each_row(const contest *c, const board_parts &b, Row row)
    {
        const int n = b.n_users;
        std::vector<int> order(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            order[static_cast<size_t>(i)] = i;
        std::sort(order.begin(), order.end(), [c](int x, int y) {
            return std::less<const problem_cell *>()(c->user_table[x].score.column,
                                                     c->user_table[y].score.column);
        });
        const uint64_t outer_sum = sum;
        const uint64_t outer_words = words;
        const uint64_t outer_pending = pending;
        uint64_t rows = 0;
        for (const int i : order) {
            sum = 0;
            words = 0;
            pending = 0;
            row(i);
            rows += mixed(sum ^ static_cast<uint64_t>(i) * 0xc2b2ae3d27d4eb4full);
        }
        sum = outer_sum;
        words = outer_words;
        pending = outer_pending;
        value(rows);
    }

    // 16 lower-case hexadecimal digits of the digest.
    std::string hex() const
    {
        char digits[17];
        std::snprintf(digits, sizeof digits, "%016llx",
                      static_cast<unsigned long long>(mixed(sum ^ words)));
        return digits;
    }

  private:
    static uint64_t mixed(uint64_t x)
    {
        x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
        x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
        return x ^ (x >> 31);
    }
    void fold(uint64_t mark)
    {
        pending = (pending ^ mark) * 0xff51afd7ed558ccdull;
    }
    void value(uint64_t word)
    {
        uint64_t x = (word ^ pending) + ++words * 0x9e3779b97f4a7c15ull;
        x = (x ^ (x >> 32)) * 0xd6e8feb86659fd93ull;
        sum += x ^ (x >> 32);
        pending = 0;
    }

    uint64_t sum = 0;
    uint64_t words = 0;   // in the sequence so far
    uint64_t pending = 0; // keys and marks since the last value
};

// The writer's output: a block that goes to standard output whenever it is full,
// written into without a bounds check per byte once room is reserved (the writer
// reserves through rapidjson::PutReserve below). It grows only for a value longer
// than the block, which a name of the contest record never is.
class page_stream
{
  public:
    typedef char Ch;

    page_stream() : block(1 << 16), at(block.data()), end(block.data() + block.size()) {}
    void Put(char ch)
    {
        if (at == end)
            Flush();
        *at++ = ch;
    }
    void Flush()
    {
        if (at != block.data())
            std::fwrite(block.data(), 1, static_cast<size_t>(at - block.data()), stdout);
        at = block.data();
    }
    void reserve(size_t n)
    {
        if (static_cast<size_t>(end - at) >= n)
            return;
        Flush();
        if (n > block.size()) {
            block.resize(n);
            at = block.data();
            end = block.data() + block.size();
        }
    }
    // The room reserved, written into, then handed back by advance().
    char *room()
    {
        return at;
    }
    void advance(size_t n)
    {
        at += n;
    }
    void put_unsafe(char ch)
    {
        *at++ = ch;
    }
    // A short piece into reserved room, in one copy of a fixed size.
    void put_unsafe(const piece &p)
    {
        std::memcpy(at, p.text.data(), piece::padded);
        at += p.size;
    }
    void append(const char *text, size_t n)
    {
        reserve(n);
        std::memcpy(at, text, n);
        at += n;
    }
    void append(const piece &p)
    {
        if (!p.short_enough()) {
            append(p.text.data(), p.size);
            return;
        }
        reserve(piece::padded);
        put_unsafe(p);
    }
    void fill(char ch, size_t n)
    {
        static const char spaces[] = "                                                ";
        static_assert(sizeof spaces == piece::padded + 1, "an indent in one copy");
        reserve(n > piece::padded ? n : piece::padded);
        if (ch == ' ' && n <= piece::padded)
            std::memcpy(at, spaces, piece::padded);
        else
            std::memset(at, ch, n);
        at += n;
    }

  private:
    std::vector<char> block;
    char *at;
    char *end;
};

} // namespace

namespace rapidjson
{
template <> inline void PutReserve(page_stream &s, size_t count)
{
    s.reserve(count);
}
template <> inline void PutUnsafe(page_stream &s, char ch)
{
    s.put_unsafe(ch);
}
template <> inline void PutN(page_stream &s, char ch, size_t n)
{
    s.fill(ch, n);
}
} // namespace rapidjson

namespace
{

// PrettyWriter with two additions: a key that needs no escaping (every key of
// the document) goes into the stream in one copy, and an object can be opened
// as one value, its members and its end written by the caller into the stream
// (board_writer's flat objects). The writer's own prefix (comma, newline,
// indent) still precedes both.
class page_writer : public rapidjson::PrettyWriter<page_stream>
{
  public:
    explicit page_writer(page_stream &out) : PrettyWriter(out)
    {
        SetIndent(' ', 1);
    }
    void plain_key(const piece &quoted)
    {
        PrettyPrefix(rapidjson::kStringType);
        os_->append(quoted);
    }
    void raw(const char *json, size_t size, rapidjson::Type type)
    {
        PrettyPrefix(type);
        os_->append(json, size);
    }
    void raw(const piece &json, rapidjson::Type type)
    {
        PrettyPrefix(type);
        os_->append(json);
    }
    // Opens an object as one value of the current level, with '{' written.
    void open_raw_object()
    {
        PrettyPrefix(rapidjson::kObjectType);
        os_->Put('{');
    }
    // Counts one more value of the array open, one after its first, whose prefix
    // and text the caller writes itself. Returns false, counting nothing, when the
    // level open is no array or the value would be its first.
    bool next_in_array()
    {
        if (level_stack_.GetSize() == 0)
            return false;
        Level *const level = level_stack_.template Top<Level>();
        if (!level->inArray || level->valueCount == 0)
            return false;
        level->valueCount++;
        return true;
    }
    // The number of open arrays and objects.
    size_t depth() const
    {
        return level_stack_.GetSize() / sizeof(Level);
    }
};

// The texts that PrettyWriter writes around the members of an object whose
// members open at indent depth: before a member's value (its key after the
// opening brace, or after the value before it) and after the last value. Taken
// from the writer itself, with placeholder values.
struct flat_layout {
    piece first[n_keys];
    piece next[n_keys];
    piece close;
};

flat_layout layout_at(size_t depth)
{
    flat_layout layout;
    for (int k = 0; k < n_keys; ++k) {
        rapidjson::StringBuffer text;
        rapidjson::PrettyWriter<rapidjson::StringBuffer> w(text);
        w.SetIndent(' ', 1);
        for (size_t level = 1; level < depth; ++level)
            w.StartArray();
        w.StartObject();
        const size_t opened = text.GetSize();
        w.Key(key_names[k]);
        w.RawValue("0", 1, rapidjson::kNumberType);
        const size_t first_end = text.GetSize() - 1;
        w.Key(key_names[k]);
        w.RawValue("0", 1, rapidjson::kNumberType);
        const size_t next_end = text.GetSize() - 1;
        w.EndObject();
        const std::string all(text.GetString(), text.GetSize());
        layout.first[k] = piece_of(all.substr(opened, first_end - opened));
        layout.next[k] = piece_of(all.substr(first_end + 1, next_end - first_end - 1));
        if (k == 0)
            layout.close = piece_of(all.substr(next_end + 1));
    }
    return layout;
}

// Writes what the walk produces, as nlohmann's dump(1, ' ') writes it. The
// members of a flat object (a row's score, a problem cell: millions of them on a
// large board) are written from the layout PrettyWriter gives such an object at
// its depth, taken once, with the values between: a key reserves the room of
// itself and of any scalar after it, so the value goes in unchecked. Everything
// else goes through PrettyWriter value by value.
class board_writer
{
  public:
    explicit board_writer(page_writer &w, page_stream &out) : w(w), out(out)
    {
        for (int k = 0; k < n_keys; ++k)
            quoted_keys[k] = piece_of(json_string(key_names[k], std::strlen(key_names[k])));
    }
    void begin_object()
    {
        w.StartObject();
    }
    void end_object()
    {
        w.EndObject();
    }
    void begin_array()
    {
        w.StartArray();
    }
    void end_array()
    {
        w.EndArray();
    }
    template <class Row> void each_row(const contest *, const board_parts &b, Row row)
    {
        for (int i = 0; i < b.n_users; ++i)
            row(i);
    }
    // An untouched cell is written the first time and its text from the opening
    // brace on kept (the whole cell fits the room reserved, so it is still in the
    // block); a later one is that text after the writer's prefix, which between two
    // values of an array is a comma, a line feed and the indent of its depth. Most
    // cells of a large board are untouched.
    template <class Write> void cell(int j, bool untouched, Write write)
    {
        if (!untouched || json_board_writes_every_cell) {
            write();
            return;
        }
        if (untouched_cells.size() <= static_cast<size_t>(j))
            untouched_cells.resize(static_cast<size_t>(j) + 1);
        kept_cell &kept = untouched_cells[static_cast<size_t>(j)];
        if (!kept.text.empty() && kept.depth == w.depth()) {
            if (w.next_in_array()) {
                out.append(kept.after_comma.data(), kept.after_comma.size());
            } else {
                w.raw("", 0, rapidjson::kObjectType); // the prefix alone
                out.append(kept.text.data(), kept.text.size());
            }
            return;
        }
        out.reserve(cell_room);
        const char *const start = out.room();
        const size_t depth = w.depth();
        write();
        const char *const end = out.room();
        // the room reserved keeps the cell in the block: nothing was flushed
        if (end < start || end - start >= static_cast<long>(cell_room))
            return;
        const char *const brace =
            static_cast<const char *>(std::memchr(start, '{', static_cast<size_t>(end - start)));
        if (!brace)
            return;
        kept.text.assign(brace, end);
        kept.after_comma = ",\n" + std::string(depth, ' ') + kept.text;
        kept.depth = depth;
    }
    __attribute__((always_inline)) void begin_flat()
    {
        flat = layout_for(w.depth() + 1);
        members = 0;
        w.open_raw_object();
    }
    __attribute__((always_inline)) void end_flat()
    {
        if (members > 0)
            out.append(flat->close);
        else
            out.Put('}');
        flat = nullptr;
    }
    __attribute__((always_inline)) void key(json_key k)
    {
        if (!flat) {
            w.plain_key(quoted_keys[k]);
            return;
        }
        const piece &p = members++ == 0 ? flat->first[k] : flat->next[k];
        if (p.short_enough()) {
            out.reserve(piece::padded + scalar_room);
            out.put_unsafe(p);
        } else {
            out.append(p);
            out.reserve(scalar_room);
        }
    }
    __attribute__((always_inline)) void null()
    {
        if (flat)
            out.put_unsafe(null_text);
        else
            w.Null();
    }
    __attribute__((always_inline)) void boolean(bool value)
    {
        if (flat)
            out.put_unsafe(value ? true_text : false_text);
        else
            w.Bool(value);
    }
    __attribute__((always_inline)) void integer(int value)
    {
        if (!flat) {
            w.Int(value);
            return;
        }
        char *at = out.room();
        out.advance(static_cast<size_t>(rapidjson::internal::i32toa(value, at) - at));
    }
    __attribute__((always_inline)) void number(double value)
    {
        if (flat) {
            char *at = out.room();
            out.advance(
                static_cast<size_t>(nlohmann::detail::to_chars(at, at + scalar_room, value) - at));
            return;
        }
        char digits[scalar_room];
        const char *end = nlohmann::detail::to_chars(digits, digits + sizeof digits, value);
        w.raw(digits, static_cast<size_t>(end - digits), rapidjson::kNumberType);
    }
    void text(const std::string &value)
    {
        if (!flat && plain_ascii(value.data(), value.size())) {
            w.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
            return;
        }
        const std::string json = json_string(value.data(), value.size());
        if (flat)
            out.append(json.data(), json.size());
        else
            w.raw(json.data(), json.size(), rapidjson::kStringType);
    }
    __attribute__((always_inline)) void text(const shown_text &value)
    {
        if (flat)
            out.append(value.json);
        else
            w.raw(value.json, rapidjson::kStringType);
    }

  private:
    // The room of any number, bool or null: nlohmann's number formatter asks for
    // 64 bytes.
    static constexpr size_t scalar_room = 64;
    // The room of a whole untouched cell: its prefix, five keys and their values.
    static constexpr size_t cell_room = 1024;

    const flat_layout *layout_for(size_t depth)
    {
        if (layouts.size() <= depth)
            layouts.resize(depth + 1);
        if (!layouts[depth])
            layouts[depth].reset(new flat_layout(layout_at(depth)));
        return layouts[depth].get();
    }

    page_writer &w;
    page_stream &out;
    piece quoted_keys[n_keys];
    const piece null_text = piece_of("null");
    const piece true_text = piece_of("true");
    const piece false_text = piece_of("false");
    std::vector<std::unique_ptr<flat_layout>> layouts; // by depth
    struct kept_cell {
        std::string text;        // from its opening brace on; "" not yet
        std::string after_comma; // the prefix between two values of the array, then text
        size_t depth = 0;        // of the array it was written in
    };
    std::vector<kept_cell> untouched_cells; // by problem index
    const flat_layout *flat = nullptr;      // of the flat object open
    int members = 0;                        // written in it
};

void print_board(const contest *c, const contest_clock *k, const board_parts &b,
                 const std::string &event_id)
{
    page_stream out;
    page_writer w(out);
    board_writer s(w, out);
    s.begin_object();
    s.key(k_event_id);
    s.text(event_id);
    s.key(k_time);
    moment(s, true, k->now);
    s.key(k_contest_time);
    s.text(relative_time(k->started ? k->elapsed : 0));
    walk_board(c, k, b, s);
    s.end_object(); // the end of the document flushes the stream
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

} // namespace

int print_json_board(const contest *c, const contest_clock *k, const char *event_id)
{
    if (!c || !k || !event_id || !scoring_name(c->contest_type))
        return -1;
    print_board(c, k, parts_of(c), event_id);
    return 0;
}

int json_board_event_id(const contest *c, const contest_clock *k, char *out)
{
    if (!c || !k || !out || !scoring_name(c->contest_type))
        return -1;
    board_digest digest;
    walk_board(c, k, parts_of(c), digest);
    const std::string hex = digest.hex();
    std::memcpy(out, hex.c_str(), 17);
    return 0;
}

int print_json_board_hashed(const contest *c, const contest_clock *k)
{
    if (!c || !k || !scoring_name(c->contest_type))
        return -1;
    const board_parts b = parts_of(c);
    board_digest digest;
    walk_board(c, k, b, digest);
    print_board(c, k, b, digest.hex());
    return 0;
}
