// core/internal/number_scan.h - decimal numbers read from text, and clamping to the int range.
//
// The one decimal reader of the library, scan_signed(), and the ways callers take
// numbers through it:
// scan_decimal() never refuses a long number, it saturates it so that
// clamp_to_int() of the result is exact (runlog values, serve.cfg limits);
// scan_int_in_range() reads like "%d" and refuses a number outside the int range
// (site configuration, URL lists, user registry, TSC problem names);
// scan_int_clamped() reads like strtol() and clamps to the int range (contest
// state, template variables).
// Used inside this tree only: not installed.
#pragma once

#include <climits>
#include <cstddef>

// Returns v clamped to the int range: INT_MAX above it, INT_MIN below it, else v.
inline int clamp_to_int(long long v)
{
    return v > INT_MAX ? INT_MAX : v < INT_MIN ? INT_MIN : static_cast<int>(v);
}

// Reads text[0, n) as a number when it is 1 to max_digits decimal digits and
// nothing else, the way the logs and runlogs write their numbers: true with
// *value set, else false with *value untouched. A reader whose general reader
// gives the same value for such digits (clamp_to_int of scan_decimal does up to 9
// digits) takes a number this way first and goes to the general reader for
// anything else.
inline bool plain_digits(const char *text, size_t n, size_t max_digits, long long *value)
{
    if (n == 0 || n > max_digits)
        return false;
    long long v = 0;
    for (size_t k = 0; k < n; ++k) {
        const unsigned d = static_cast<unsigned char>(text[k]) - unsigned{'0'};
        if (d > 9)
            return false;
        v = v * 10 + d;
    }
    *value = v;
    return true;
}

// The value of a hexadecimal digit ('0' to '9', 'a' to 'f', 'A' to 'F'), or -1
// for any other byte.
inline int hex_digit_value(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Returns the position of the first byte at or after text[pos] that is not a
// blank, a blank being any byte from 1 to ' ' (the terminating zero stops it).
size_t skip_blanks(const char *text, size_t pos);

// Reads a decimal number exactly at text[*pos], nothing skipped: an optional '+' or
// '-', then one or more digits. Once the magnitude has reached 10^12, further
// digits leave it as it is, so a long number stays far outside the int range and
// clamp_to_int() of it is exact.
// Returns true with *value set and *pos just past the last digit; false, with
// *pos and *value untouched, when no digit follows the sign.
bool scan_signed(const char *text, size_t *pos, long long *value);

// Reads a decimal number at text[*pos]: blanks (as skip_blanks), an optional '+'
// or '-', then one or more digits. Once the magnitude has reached 10^12, further
// digits leave it as it is, so a long number stays far outside the int range and
// clamp_to_int() of it is exact.
// Returns true with *value set and *pos just past the last digit; false, with
// *pos and *value untouched, when no digit follows the blanks and the sign.
bool scan_decimal(const char *text, size_t *pos, long long *value);

// Reads a decimal int at *text as "%d" does: white space (isspace), an optional
// '+' or '-' directly followed by a digit, then the digits.
// Returns 1 with *value set and *text just past the last digit; 0, with *text and
// *value untouched, when no number stands there or it lies outside the int range.
int scan_int_in_range(const char **text, int *value);

// Reads a decimal int at *text as strtol() does: white space (isspace), an optional
// '+' or '-' directly followed by a digit, then the digits; a number outside the
// int range is clamped to it (INT_MAX or INT_MIN).
// Returns 1 with *value set and *text just past the last digit; 0, with *text and
// *value untouched, when no number stands there.
int scan_int_clamped(const char **text, int *value);
