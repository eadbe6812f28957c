// web/page_printf_private.h - printf for the pages of lib/web, without its cost.
//
// A standings page formats tens of thousands of small numbers. page_printf()
// prints exactly what std::printf() prints for the same format and arguments, but
// does the conversions the tables use itself: %d, %i and %u (also with l or ll)
// with a "0" or "-" flag and a width, %s and %c without a width or precision, %%,
// and %f or %lf with a precision of 0 to 4 and nothing else. At the first other
// conversion, and at a real number that is not finite or is 10^13 or more in
// magnitude, or a null %s text, the rest of the format goes to vsnprintf() as it
// stands with the arguments left. So every format and argument give what printf()
// gives.
#pragma once

#include <cstdarg>
#include <string>

// Prints on standard output what std::printf(format, ...) prints. Returns the
// number of bytes printed, or -1 when standard output fails (what was printed
// before stays printed).
int page_printf(const char *format, ...) __attribute__((format(printf, 1, 2)));

// Appends to out what std::printf(format, ...) would print. Returns the number of
// bytes appended.
int page_format(std::string &out, const char *format, ...) __attribute__((format(printf, 2, 3)));
