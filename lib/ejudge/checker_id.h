// ejudge/checker_id.h - checker ids and their conversions.
//
// A problem's checker_id names one of ejudge's standard checkers (1..12, 21..24,
// and 13, written like 9), or is 0 for a checker of the contest's own. The id
// comes from a standard_checker name in serve.cfg (get_chk_id) or from a compiled
// checker recognised by its size and checksum (get_checker_type_by_size), and goes
// back to serve.cfg lines with write_ej_checker.
#pragma once

#include <cstddef>
#include <cstdint>

// Checker ids.
enum {
    CHK_NONE = 0,
    CHK_INT = 1,
    CHK_INT_SEQ = 2,
    CHK_LONG_LONG = 3,
    CHK_LONG_LONG_SEQ = 4,
    CHK_UNSIGNED_LONG_LONG = 5,
    CHK_UNSIGNED_LONG_LONG_SEQ = 6,
    CHK_LONG_DOUBLE = 7,
    CHK_LONG_DOUBLE_SEQ = 8,
    CHK_FILE_NOSPACE = 9,
    CHK_BYTES = 10,
    CHK_YESNO = 11,
    CHK_HUGE_INT = 12,
    CHK_FILE_NOSPACE_OLD = 13, // no name gives it; written like 9
    CHK_DOUBLE = 21,
    CHK_DOUBLE_SEQ = 22,
    CHK_UNSIGNED_INT = 23,
    CHK_UNSIGNED_INT_SEQ = 24
};

// Known compiled checkers: size in bytes, checksum, checker id. Only the first
// n_known_checkers rows are looked at.
enum { MAX_KNOWN_CHECKERS = 10 };
extern int32_t chk_sizes[MAX_KNOWN_CHECKERS];
extern int32_t chk_checksums[MAX_KNOWN_CHECKERS];
extern int32_t chk_types[MAX_KNOWN_CHECKERS];
extern int n_known_checkers; // 1

// Largest compiled checker that is read and compared, in bytes.
enum { MAX_CHECKER_FILE_SIZE = 1000000 };

// Size write_ej_checker needs for any id and a precision value of up to 99
// characters, terminator included.
enum { EJ_CHECKER_TEXT_MIN = 156 };

// Returns the id of the standard checker named exactly (case-sensitive) by name,
// "cmp_int" 1 .. "cmp_unsigned_int_seq" 24; 0 for any other text, null included.
int get_chk_id(const char *name);

// The checksum of a compiled checker: the sum of v * v over its bytes taken as
// signed 8-bit values, reduced modulo 1000007 after each addition (0..1000006).
int checker_checksum(const unsigned char *data, size_t n);

// Recognises the compiled checker at path by its size and checksum.
// Returns the checker id of the first known row that both match; 0 when the file
// is larger than MAX_CHECKER_FILE_SIZE (silently) or matches no row, in which case
// "File %s: Size=%ld, checksum=%d\n" is written to stderr; -1 when it cannot be
// opened or is not a regular file, with "Checker at %s not found!\n" on stderr.
int get_checker_type_by_size(const char *path);

// Writes into out (size bytes) the serve.cfg lines that select checker `id`:
// "standard_checker=<name>\n", for ids 7, 8, 21 and 22 followed by
// "checker_env=\"EPS=<precision>\"\n" (a null precision counts as empty); 13
// gives the cmp_file_nospace line; any other id the empty text. The text is cut to
// size - 1 bytes when out is smaller than it needs (EJ_CHECKER_TEXT_MIN holds any
// text with a precision of up to 99 characters); nothing is written when size is 0.
// Returns 0.
int write_ej_checker(int id, const char *precision, char *out, size_t size);

// The array form reads the size from the buffer itself.
template <size_t N> int write_ej_checker(int id, const char *precision, char (&out)[N])
{
    return write_ej_checker(id, precision, out, N);
}
