// run_line.h - how runlist reads one line of a runlog.
//
// Lines and values are found by plain text search, not by an XML parser: each
// value is read the way a scanf pattern such as "id=\"%d" reads it at the first
// occurrence of its attribute name in the line. Two readers give a run line's
// values: read_run_fields() takes a line of any shape, read_converter_run() reads
// a run line exactly as the converter writes it in one walk, and on every line it
// accepts gives what the other would. Uses nothing beyond the C and C++ libraries.
#pragma once

#include <cstddef>

namespace runlist
{

// One line of input as a text: its characters up to the first zero byte. The byte
// at s[len] is always zero, and LITERAL_SLACK bytes after it may be read (whatever
// they hold) by read_converter_run() and kind_of(), so a line handed to those lies
// in a buffer with that much room to spare after its terminator.
struct line_text {
    const char *s;
    size_t len;
};

const size_t LITERAL_SLACK = 16;

// What a run line says: time in seconds, first character of the status ('\0' for
// an empty status), contestant and problem.
struct run_fields {
    int time;
    char verdict;
    int user_id;
    int prob_id;
};

enum line_kind { OTHER_LINE, USER_LINE, RUN_LINE };

// A line that contains "<user " is a user line, else one that contains "<run " is
// a run line; the trailing space keeps the users and runs containers and the
// runlog root out. Looks at the text from `from` on; `run` tells whether "<run "
// was seen before it. Returns the kind of the line.
line_kind kind_of(const line_text &line, const char *from, bool run);

// Reads the id ("id=\"%d") and the name ("name=\"%[^\"]", or up to the end of the
// line, its line feed left out, when the quote is missing) of a user line.
// Returns true with *id, *name and *name_len (the name is not terminated) set;
// false when either cannot be read.
bool read_user_fields(const line_text &line, int *id, const char **name, size_t *name_len);

// Reads a run line of any shape, each value at the first occurrence of its
// attribute name. Returns false when one of them cannot be read (*r may then be
// partly set).
bool read_run_fields(const line_text &line, run_fields *r);

// Reads the start of a run line as the converter writes it, in one walk:
//   <run run_id="7" time="130" status="OK" user_id="12" prob_id="3" ...
// with plain numbers and a status of at most 6 characters other than '<' and
// the line feed. Returns the position after the problem id with *r set, or null
// for any other shape. The line is still a user line when "<user " follows that
// position. The answer depends on no byte after the first line feed or zero
// byte from line.s on (line.len is not used), so the text may go on past the
// end of its line.
const char *read_converter_run(const line_text &line, run_fields *r);

// Reads a run line as the converter writes it where it stands in the input,
// before the line is cut: s is the start of a line in a block of input that ends
// with a zero byte, and LITERAL_SLACK bytes after that zero may be read. When
// read_converter_run() reads the line, no '<' and no zero byte follows the
// problem id before the line feed, and the line through its line feed is at
// most max_len bytes, returns the length of the line through its line feed,
// with *r set as read_converter_run() sets it: the line is a run line, read as
// the cut line would be. Returns 0 for every other line (*r may then be partly
// set), and for every line where the end of the line cannot be looked for 16
// bytes at a time (a processor without SSE2); such a line is cut and read the
// general way.
size_t read_converter_line(const char *s, size_t max_len, run_fields *r);

// The problem letter: the character with code 64 + problem id ('@' for 0, A for
// 1 up to Z for 26, on to '~' for 62, bytes 128 to 255 for 64 to 191, '!' to '?'
// for -31 to -1). Every other id, whose code would be a blank, a control
// character, DEL or no single byte, gives '?', so that a run line always keeps
// its shape.
char problem_letter(int prob_id);

} // namespace runlist
