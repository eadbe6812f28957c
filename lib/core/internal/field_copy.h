// core/internal/field_copy.h - the one way text enters a fixed-width field.
//
// Every char[N] field of the library and of the programs is filled through these
// helpers: they cut long input to N - 1 bytes and always terminate the field, so
// no copy can run past a record. Used inside this tree only: not installed.
#pragma once

#include <cstddef>
#include <cstring>

// Stores at most size - 1 bytes of src in dst, then a zero byte (nothing when
// size is 0). A null src stores the empty text.
// Returns strlen(src), so a caller can tell that the value was cut.
size_t copy_field(char *dst, size_t size, const char *src);

// As copy_field, for a token of n bytes that need not be zero-terminated: stores
// at most min(n, size - 1) bytes, then a zero byte. Returns n. Inline, because
// the XML scanner fills several fields with it on every line it reads.
inline size_t copy_field_n(char *dst, size_t size, const char *src, size_t n)
{
    if (size == 0)
        return n;
    const size_t kept = n < size - 1 ? n : size - 1;
    if (kept > 0)
        std::memmove(dst, src, kept);
    dst[kept] = '\0';
    return n;
}

// As copy_field_n, for a source that can be read for 32 bytes from src whatever
// n is: a short text is then moved as one block of 32 bytes, which is cheaper
// than a copy of its exact length. The bytes of dst after the terminator, up to
// dst + 32, may change. The XML scanner copies its names and values with it.
inline size_t copy_field_n_padded(char *dst, size_t size, const char *src, size_t n)
{
    if (n < 32 && size >= 32) {
        std::memcpy(dst, src, 32);
        dst[n] = '\0';
        return n;
    }
    return copy_field_n(dst, size, src, n);
}

// The array form reads the limit from the field itself: copy_field(u.login, value).
template <size_t N> size_t copy_field(char (&dst)[N], const char *src)
{
    return copy_field(dst, N, src);
}

template <size_t N> size_t copy_field_n(char (&dst)[N], const char *src, size_t n)
{
    return copy_field_n(dst, N, src, n);
}
