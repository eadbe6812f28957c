// xml/name_decode.h - undoing the two ways ejudge escapes names.
//
// ejudge writes names into its XML files (the runlog, contest descriptions)
// through its HTML armouring, so "Queue & Stack" is stored as "Queue &amp; Stack",
// and into serve.cfg as C-escaped strings, "Guess the \"Secret\" Number". The
// readers keep names as they are stored; these decoders give the text itself, to
// compare a name from one file with a name from the other or to hand it to a reader
// that wants plain text. Decoded text is never longer than the stored one, so a
// buffer of strlen(src) + 1 bytes always holds it.
#pragma once

#include <cstddef>

// Decodes the references "&amp;", "&quot;", "&lt;", "&gt;", "&apos;" and "&#36;"
// (the dollar sign) of src into dst; any other '&' stands as it is. Stores at most
// size - 1 bytes, then a zero byte (nothing when size is 0); a null src gives "".
// Returns the length of the whole decoded text, so a caller can tell it was cut.
size_t unarmour_html(char *dst, size_t size, const char *src);

// Decodes the escapes of a C string of src into dst: \" \' \\ \? \a \b \f \n \r \t
// \v, up to three octal digits and \x with hexadecimal digits (at most two are
// taken). An escape that would give a zero byte, a backslash before any other
// character and a backslash at the end stand as they are. Stores at most size - 1
// bytes, then a zero byte (nothing when size is 0); a null src gives "".
// Returns the length of the whole decoded text.
size_t unescape_c(char *dst, size_t size, const char *src);
