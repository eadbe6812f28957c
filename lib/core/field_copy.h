// core/field_copy.h - the one way text enters a fixed-width field.
//
// Every char[N] field of the library and of the programs is filled through these
// helpers: they cut long input to N - 1 bytes and always terminate the field, so
// no copy can run past a record. Internal to this repository.
#pragma once

#include <cstddef>

// Stores at most size - 1 bytes of src in dst, then a zero byte (nothing when
// size is 0). A null src stores the empty text.
// Returns strlen(src), so a caller can tell that the value was cut.
size_t copy_field(char *dst, size_t size, const char *src);

// As copy_field, for a token of n bytes that need not be zero-terminated: stores
// at most min(n, size - 1) bytes, then a zero byte. Returns n.
size_t copy_field_n(char *dst, size_t size, const char *src, size_t n);

// The array form reads the limit from the field itself: copy_field(u.login, value).
template <size_t N> size_t copy_field(char (&dst)[N], const char *src)
{
    return copy_field(dst, N, src);
}

template <size_t N> size_t copy_field_n(char (&dst)[N], const char *src, size_t n)
{
    return copy_field_n(dst, N, src, n);
}
