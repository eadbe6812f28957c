// xml/internal/line_source.h - the lines of a file, for readers that take some in place.
//
// A reader of XML written one element per line (the contest log, ejudge's runlog)
// finds nearly all of its lines in one or two shapes. It reads a line of such a
// shape where it stands and hands every other line to the scanner; line_source
// gives it the lines and states once what the scanner reads from a line as it
// stands. Used inside this tree only (the runlog reader, logbridge): not installed.
// What a reader may rely on:
// - The lines are the pieces that fgets() into a buffer of line_size bytes gives:
//   up to and including a line feed, a longer line in pieces of line_size - 1 bytes.
//   Under whole_lines a longer line comes whole instead, as the scanner reads it
//   (see next()). The text of a line ends at its first zero byte.
// - A line is given in place and zero-terminated, and line_pad bytes after its
//   terminator may be read, so that a literal of up to line_pad bytes can be
//   compared at any position of the line in one block.
// - The scanner's line record (cur_xml_line, qor_err) is kept as if the scanner had
//   read every line, each as scan() reads it: a line that the reader took in place
//   is scanned before the scanner reads the next line and at finish(). Of the
//   record, what xml/xml_scan.h calls valid is kept so; an attribute slot beyond
//   n_attrs may hold what another line left.
// One reader at a time, since the record is process-wide. Internal to this
// repository.
#pragma once

#include "xml/xml_scan.h"

#include <cstddef>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

namespace xml_lines
{

// Byte classes of a line read in place, each a bit of line_bytes.of[byte].
enum : unsigned char {
    blank_byte = 1, // 1 to 32: what trimming cuts at the ends of a line
    space_like = 2, // space, tab, carriage return: what the scanner drops before a tag
    name_byte = 4,  // letters, digits, '_', '-', ':' and '.': an attribute name
    value_byte = 8, // 33 to 255 but '"' and '\\': what a quoted value holds besides spaces
};

struct byte_classes {
    unsigned char of[256] = {};

    constexpr byte_classes()
    {
        for (int b = 1; b <= ' '; ++b)
            of[b] = blank_byte;
        for (const char b : {' ', '\t', '\r'})
            of[static_cast<unsigned char>(b)] |= space_like;
        for (int b = ' ' + 1; b < 256; ++b)
            if (b != '"' && b != '\\')
                of[b] = value_byte;
        for (int b = 0; b < 256; ++b)
            if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
                b == '_' || b == '-' || b == ':' || b == '.')
                of[b] |= name_byte;
    }
    constexpr bool is(char ch, unsigned char byte_class) const
    {
        return (of[static_cast<unsigned char>(ch)] & byte_class) != 0;
    }
};
constexpr byte_classes line_bytes;

class line_source
{
  public:
    // What becomes of a line longer than line_size - 1 bytes.
    enum long_lines { in_pieces, whole_lines };
    // How scan() reads a line: as it was given, or trimmed with norm() first.
    enum scan_rule { as_given, trimmed };
    static constexpr size_t line_pad = 64;

    // Reads in (which the reader opened and keeps) in blocks of block_size bytes, at
    // least line_size; line_size is at least 2. Nothing is read before next().
    line_source(FILE *in, size_t line_size, long_lines longer, scan_rule rule, size_t block_size);
    // Calls finish().
    ~line_source();
    line_source(const line_source &) = delete;
    line_source &operator=(const line_source &) = delete;

    // The next line, zero-terminated, or null at the end of the file. A read error
    // ends the file where it happened (failed() then tells), after the lines read
    // before it. Under whole_lines a line longer than line_size - 1 bytes is given
    // as the scanner reads it, in at most sizeof cur_xml_line.value - 1 bytes:
    // outside double quotes every run of spaces, tabs and carriage returns as one
    // space and every byte that shapes a tag, and of each word outside quotes and
    // each quoted stretch more bytes than the scanner keeps of a name or a value;
    // such a line is never read in place and has no bytes to spare after it.
    // The reader may change bytes of the line while it reads it and puts them back
    // before it calls anything else of the source. The line stays valid until then.
    char *next();
    // The length of the line that next() gave, its line feed included; a zero
    // byte inside it ends its text earlier.
    size_t length() const
    {
        return len_;
    }

    // Reads the line in place when it is the plain shape of a self-closing tag:
    // the bytes that scan() drops before a tag (blanks when trimmed, else spaces,
    // tabs and carriage returns), head (such as "<run"), then attributes, each a
    // space, a name of name bytes (1 to 255 of them), '=' and a value in double
    // quotes of value bytes and single spaces, at most XML_MAX_ATTRS of them, then
    // "/>" and nothing but blanks to the end of the text. For such a line the
    // scanner gives the element named by head, kind XML_SELF_CLOSE, qor_err 0 and
    // the attributes in their order, each value the bytes between its quotes; the
    // reader is given them instead of the scanner:
    //   size_t r.known_name(const char *p, int k, int *slot): the length of a name
    //     that the reader knows at p (the k-th attribute, from 0) followed by '="',
    //     with *slot set, or 0 when the name is to be measured; it may read up to
    //     line_pad bytes at p;
    //   int r.measured_name(const char *name, size_t n, int k): the slot of the
    //     measured name of n bytes;
    //   bool r.value(int slot, const char *value, size_t n): takes the value of n
    //     bytes (a double quote follows it), or refuses the line with false.
    // Returns true when the line was read in place, false when it has another shape,
    // is a longer line given whole, or r refused it; r may then have been given some
    // of its attributes. A line that is not read in place is to be scanned: the
    // record is caught up with the last line that was not.
    template <size_t N, typename reader> bool read_in_place(const char (&head)[N], reader &r);

    // Scans the line that next() gave as the rule says, after the last line read in
    // place if the scanner has not seen it. Returns what parse_xml_tag() returned
    // for the line (0 without one); the line's text may be changed.
    int scan();

    // Scans the last line read in place (or the current line, when it was not
    // scanned) if the scanner has not seen it, so that the record is as if the
    // scanner had read every line. Reading may go on after it.
    void finish();

    // Whether a read error ended the file.
    bool failed() const
    {
        return failed_;
    }

  private:
    void retire_line();
    char *next_slow();
    void take_in_block(size_t n);
    void catch_up();
    void refill();
    void gather_long_line();

    FILE *in_;
    size_t piece_; // line_size - 1
    long_lines longer_;
    scan_rule rule_;
    size_t block_size_;
    // the file's bytes [pos_, end_), then a byte for a terminator and line_pad bytes
    std::unique_ptr<char[]> block_;
    size_t pos_ = 0;
    size_t end_ = 0;
    bool eof_ = false;
    bool failed_ = false;

    char *line_ = nullptr; // the line next() gave, until it is retired
    size_t len_ = 0;
    bool gathered_ = false; // line_ is long_
    bool scanned_ = false;
    bool holding_ = false; // block_[pos_] holds the terminator of line_
    char held_ = '\0';     // the byte it hides

    // the last line not scanned, and a copy of it once its bytes may move
    const char *pending_ = nullptr;
    size_t pending_len_ = 0;
    bool pending_in_block_ = false;
    std::string saved_;
    std::string long_;    // the last line gathered whole
    std::string scratch_; // the pending line as it is scanned
};

// The usual line, whose line feed lies within a piece of the bytes at hand, is
// taken here; next_slow() refills the block, gathers a long line or ends the file.
inline char *line_source::next()
{
    retire_line();
    const size_t left = end_ - pos_;
    char *const start = block_.get() + pos_;
    const void *const feed = std::memchr(start, '\n', left < piece_ ? left : piece_);
    if (!feed)
        return next_slow();
    take_in_block(static_cast<size_t>(static_cast<const char *>(feed) - start) + 1);
    return line_;
}

// Makes the n bytes at pos_ the current line, zero-terminated.
inline void line_source::take_in_block(size_t n)
{
    line_ = block_.get() + pos_;
    len_ = n;
    gathered_ = false;
    scanned_ = false;
    pos_ += n;
    held_ = block_[pos_];
    block_[pos_] = '\0';
    holding_ = true;
}

// Gives the byte under the current line's terminator back and, when the line was
// not scanned, makes it the pending one.
inline void line_source::retire_line()
{
    if (!line_)
        return;
    if (holding_) {
        block_[pos_] = held_;
        holding_ = false;
    }
    if (!scanned_) {
        if (gathered_)
            saved_.assign(line_, len_);
        pending_ = gathered_ ? saved_.data() : line_;
        pending_len_ = len_;
        pending_in_block_ = !gathered_;
    }
    line_ = nullptr;
    len_ = 0;
}

template <size_t N, typename reader>
bool line_source::read_in_place(const char (&head)[N], reader &r)
{
    static_assert(N - 1 <= line_pad, "the head is compared in one block");
    if (!line_ || gathered_)
        return false;
    const char *p = line_;
    const unsigned char lead = rule_ == trimmed ? blank_byte : space_like;
    while (line_bytes.is(*p, lead))
        ++p;
    // no byte of head is a zero byte, so a match ends inside the text
    if (std::memcmp(p, head, N - 1) != 0)
        return false;
    p += N - 1;
    for (int k = 0; *p == ' '; ++k) {
        if (k >= XML_MAX_ATTRS)
            return false;
        ++p;
        int slot = -1;
        size_t n = r.known_name(p, k, &slot);
        if (n == 0) {
            const char *end = p;
            while (line_bytes.is(*end, name_byte))
                ++end;
            n = static_cast<size_t>(end - p);
            if (n == 0 || n >= sizeof cur_xml_line.attrs[0].name || end[0] != '=' || end[1] != '"')
                return false;
            slot = r.measured_name(p, n, k);
        }
        // The scanner takes a quoted value as it stands but for a run of spaces,
        // which it makes one space; a tab or carriage return would become a space.
        const char *const value = p + n + 2;
        const char *q = value;
        for (;;) {
            while (line_bytes.is(*q, value_byte))
                ++q;
            if (q[0] != ' ' || q[1] == ' ')
                break;
            ++q;
        }
        if (*q != '"' || !r.value(slot, value, static_cast<size_t>(q - value)))
            return false;
        p = q + 1;
    }
    if (p[0] != '/' || p[1] != '>')
        return false;
    for (p += 2; line_bytes.is(*p, blank_byte);)
        ++p;
    return *p == '\0';
}

} // namespace xml_lines
