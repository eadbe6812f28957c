// number_text.h - decimal numbers read from log attributes and side-file lines.
//
// Every number of the contest log, the name table, the language data and the start
// time is read here, never with atoi() or a scanf conversion, so that an input of
// any length or size has a defined result: a value beyond the range of the result
// type is clamped to the nearest end of that range.
#pragma once

namespace bridge
{

// Reads a decimal integer from the start of text, as "%d" reads it: leading
// blanks skipped, an optional sign, then digits.
// Returns 1 with the value in *value (clamped to the int range) and, when end is
// not null, the first byte after the digits in *end; returns 0 when no digit
// follows, with *value set to 0 and *end to text.
int read_int(const char *text, int *value, const char **end);

// As read_int, for a 64-bit value (clamped to the long long range).
int read_int64(const char *text, long long *value, const char **end);

// Returns the decimal integer at the start of text, or 0 when there is none.
int int_or_zero(const char *text);

// Returns the 64-bit decimal integer at the start of text, or 0 when there is none.
long long int64_or_zero(const char *text);

// Returns the number at the start of text as strtod() reads it (clamped to the
// largest finite double beyond it), or 0.0 when text does not begin with a finite
// number ("abc", "nan", "inf" all give 0.0).
double score_or_zero(const char *text);

} // namespace bridge
