// xml/text_norm_private.h - byte classes and the counted name = value reader shared
// by the scanner and the normalisers.
#pragma once

#include <cstddef>

namespace xml_bytes
{

// A blank is a byte from 1 to 32; bytes of 128 and above are ordinary characters.
inline bool is_blank(char c)
{
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= 32;
}

// Spaces, tabs and carriage returns: the bytes the normalisers treat as spaces.
// Line feeds and other control bytes inside a text are ordinary characters.
inline bool is_space_like(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

// Length of text[0, n) once its trailing blanks are cut.
inline size_t trimmed_len(const char *text, size_t n)
{
    while (n > 0 && is_blank(text[n - 1]))
        --n;
    return n;
}

} // namespace xml_bytes

// str_val() (unquote false) or qstr_val() (unquote true) on text[0, text_len), which
// need not be zero-terminated, with a name of name_len bytes and a separator of
// sep_len bytes. Same results, qor_err and copy rule as those two; the scanner uses
// it for every attribute token without measuring the token again.
int read_value_n(const char *text, size_t text_len, const char *name, size_t name_len,
                 const char *sep, size_t sep_len, bool unquote, char *dst, int len);
