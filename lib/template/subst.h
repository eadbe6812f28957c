// template/subst.h - expansion of variable references in a text buffer.
//
// References in a text (variables of template/var_store.h):
//   @@           an escaped "@": each pass turns it into one "@"
//   @name        the variable's text; left alone while the variable does not exist
//   @Vname       the same, and removed by a defaults pass while it does not exist
//   @Ename       "name=" and the variable's text; "name=" in a defaults pass
//   @Dname<def>  the variable's text; its default def in a defaults pass while the
//   @Dname:def:  variable does not exist. def is either bracketed, with "<" and ">"
//                balanced inside, or between two colons; the whole reference,
//                default included, is replaced. A D reference without a default
//                has the empty default and covers "@D" and the name only.
// A name is a run of a-z, A-Z, 0-9 and "_", or a bracketed name "<...>" in which
// "<" and ">" are balanced: @<Value> names Value, while @Value is a V reference to
// alue. A variable without text counts as having the empty text.
//
// qor_process_subst() runs passes over the text until one substitutes nothing;
// after such a pass comes one defaults pass (use_defaults = 1), which may start
// the cycle again. A pass goes on right after each value it inserts, so references
// inside a value expand in the next pass, and references built from references
// ("@<row@idx>") expand over the passes. At most 300 passes run per call.
// Process-wide and unguarded: single-threaded use only.
#pragma once

#include <cstdint>

// 1 while a pass applies defaults; 0 at start. The engine sets and clears it. It is
// 0 after every call that ends normally; a call stopped by the pass limit can leave
// it at 1, and a caller may set it to 1 so that the next call begins with a
// defaults pass.
extern int use_defaults;

// The longest text an expansion may make: 16 MiB characters. A value that holds its
// own reference twice (x = "@x@x") doubles the text with every pass; a pass that
// would make the text longer than this, and longer than the text it started from,
// ends the expansion as an endless one.
enum { MAX_SUBST_TEXT = 16 * 1024 * 1024 };

// Expands the references in the text buffer *text (core/text_buf.h) in place; the
// buffer may move. When the passes are stopped by the limit of 300, or because a
// pass would grow the text past MAX_SUBST_TEXT characters, writes "Endless variable
// opening loop detected" (no line end) to the standard error stream and leaves the
// text as the last complete pass left it.
// Returns 1; 0 when text is null or *text is not a tracked text buffer (nothing
// changes), or when no memory is available for the expanded text (the text then
// stays as the last complete pass left it).
int qor_process_subst(char **text);

// Reads the name that starts at text[pos]: a run of name characters, or the text
// strictly between a "<" at pos and the ">" that balances it.
// Returns a new tracked text holding the name (release it with qor_free()); null when
// no name starts there (no name character, an unbalanced "<", pos beyond the end of
// text, a null text, or no memory).
char *qor_get_variable(const char *text, uint32_t pos);

// Reads the default text of a D reference whose opening delimiter is at text[pos]:
// with "<" the text up to the ">" that balances it, with ":" the text up to the next
// ":". Returns a new tracked text holding it without its delimiters (release it with
// qor_free()); null when pos holds neither "<" nor ":", no matching close follows,
// pos lies beyond the end of text, text is null, or no memory is available.
char *qor_get_default(const char *text, uint32_t pos);

// Returns 1 when the text *text begins with "@" (a command line), else 0 (also for a
// null text). The text is not changed.
int qor_process_one_command(char *const *text);

// Expands the text buffer *text with qor_process_subst(); when the expanded text,
// its blank runs collapsed, does not begin with "@", expands it once more. A command
// line ("@setdefault name", "@set ...") is recognised and otherwise left alone: no
// command changes anything. Returns 1.
int qor_parse_old_command(char **text);
