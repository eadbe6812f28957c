// core/text_buf.h - growable text buffers, string helpers and the library warning.
//
// A text buffer is a tracked block (core/tracked_mem.h) holding a zero-terminated
// string, owned through one variable: the growing and shrinking operations take the
// address of that variable and store the block's new address there, since resizing
// may move it. After every operation the block is exactly as large as its string
// plus the terminator. Positions and counts are byte indexes from 0; no encoding is
// assumed. The buffer operations refuse a block the registry does not track (a
// literal, a stack array, memory from the system allocator): they change nothing and
// give 0. A buffer can hold at most INT32_MAX - 1 characters; an operation whose
// result would be longer is refused.
//
// Single-threaded, like the registry.
#pragma once

#include <cstdint>
#include <cstdio>

// Appends s to the text in *text.
// *text null: the text counts as empty and *text receives a new text buffer holding
// a copy of s. s may point into the text itself.
// Returns 1 when appended (or created); 0 when refused: text or s null, *text not a
// tracked block, the result too long, or no memory (the text is then unchanged).
int qor_text_join(char **text, const char *s);

// Reads `in` one character at a time up to the first occurrence of `terminator`,
// which is consumed and not part of the result; the stream is left just behind it.
// The search restarts correctly after a partial match (terminator "ab" is found in
// "aab"). An empty (or null) terminator never matches: the rest of the stream is
// returned. At the end of the stream, characters of a terminator cut short belong
// to the result ("abcEN" with terminator "END" gives "abcEN"). Read errors count as
// the end of the stream.
// Returns a new text buffer with what came before the terminator; null when that is
// empty (immediate terminator or empty stream), when `in` is null, when the text
// would be longer than a buffer can hold, or when no memory is available.
char *qor_text_read(const char *terminator, FILE *in);

// Removes `count` characters of the text in *text starting at `pos`; when fewer than
// `count` follow, the text ends at pos. The block shrinks to the new length + 1.
// Returns 1 when cut; 0 when refused: text null, *text not a tracked block, or pos
// not less than the text's length (so an empty text refuses every position). A
// count of 0 cuts nothing and gives 1.
int qor_text_cut(char **text, uint32_t pos, uint32_t count);

// Inserts s before the character at `pos` of the text in *text; pos equal to the
// length appends. s may point into the text itself.
// Returns 1 when inserted; 0 when refused: text or s null, *text not a tracked
// block (null included), pos greater than the text's length, the result too long,
// or no memory (the text is then unchanged).
int qor_text_insert(char **text, uint32_t pos, const char *s);

// Finds the first occurrence of `pattern` in `data` at or after the byte at index
// *offset. Found at index k: *offset becomes k + 1 and the address of the
// occurrence is returned, so successive calls with the same offset variable walk
// every occurrence, overlapping ones included.
// Returns null, with *offset unchanged, when there is no further occurrence, when a
// pointer argument is null, when the pattern is empty, or when *offset is negative
// or beyond the end of data.
const char *qor_text_match_pattern(const char *data, const char *pattern, int32_t *offset);
char *qor_text_match_pattern(char *data, const char *pattern, int32_t *offset);

// Removes the first occurrence of `pattern` from s in place; the characters behind
// it move left. s is unchanged when the pattern does not occur, is empty, or either
// argument is null. s need not be tracked. Returns 0.
int strremove(char *s, const char *pattern);

// Writes "qor_lib warning:: <message>\n" on the standard error stream. The message is
// printed as it stands (it is not a format; % sequences appear literally); a null
// message prints as an empty one. Returns 0.
int qor_warn(const char *message);
