// ejudge/checker_fix.h - makes a checker source build with more than one compiler.
//
// qor_fix_cpp_code() copies a C or C++ checker source and edits the copy: it puts
// the standard headers that the source lacks at the top (only "testlib.h" for a
// source that uses testlib, whose own include line is then dropped), adds
// "typedef long long __int64;" for a source that uses __int64 without defining
// it, and replaces the 64-bit printf conversions "%Ld", "%Lu", "%lld", "%llu",
// "%I64d" and "%I64u" inside string literals by the macros INT64 and UNS64, which it
// defines at the top with the right conversion for Windows and for other systems.
// A source that defines a 64-bit conversion in a #define line of its own is left
// with its conversions as they are. The fixer does not parse the language:
// conversions in comments are replaced too, and conversions written with a width or
// flags are left alone.
#pragma once

#include <cstdint>

enum { FIX_CONVERSIONS = 6 };

// One row of the conversion table: a printf conversion and the macro that stands
// for it.
struct fix_conversion {
    char pattern[10];
    char replacement[10];
    int32_t length; // strlen(pattern)
};

// The conversion table, in this order: %Ld, %Lu, %lld, %llu, %I64d, %I64u
// (INT64 for the signed conversions, UNS64 for the unsigned ones).
extern const fix_conversion fix_conversions[FIX_CONVERSIONS];

// Finds the earliest occurrence in text of any pattern of the first n_rows rows of
// table; among patterns starting at the same place the lower row wins. Writes
// "in\n" to the standard error stream first, on every call.
// Returns the address of that occurrence and stores its row index in *row; returns
// null and stores 0 when none occurs (also for a null text or n_rows <= 0). row may
// be null when the index is not wanted.
const char *qor_strsetstr(const char *text, const fix_conversion *table, int n_rows, int *row);

// Writes the fixed copy of the checker source at src_path to out_path (created or
// truncated). The source is read whole before the output is created, so the two
// paths may name the same file. When conversions are replaced, every search of a
// line with qor_strsetstr() writes its "in\n" to the standard error stream.
// Returns 0 after writing the output; -1 when the source cannot be opened or read
// (nothing is written) or the output cannot be created or written in full.
int qor_fix_cpp_code(const char *src_path, const char *out_path);
