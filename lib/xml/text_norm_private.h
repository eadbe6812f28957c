// xml/text_norm_private.h - the name = value reader on counted text, for the scanner.
#pragma once

#include <cstddef>

// str_val() (unquote false) or qstr_val() (unquote true) on text[0, text_len), which
// need not be zero-terminated, with a name of name_len bytes and a separator of
// sep_len bytes. Same results, qor_err and copy rule as those two; the scanner uses
// it for every attribute token without measuring the token again.
int read_value_n(const char *text, size_t text_len, const char *name, size_t name_len,
                 const char *sep, size_t sep_len, bool unquote, char *dst, int len);
