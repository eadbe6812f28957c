// core/field_copy.cpp - bounded copies into fixed-width fields.
#include "core/field_copy.h"

#include <cstring>

size_t copy_field(char *dst, size_t size, const char *src)
{
    return copy_field_n(dst, size, src, src ? std::strlen(src) : 0);
}

size_t copy_field_n(char *dst, size_t size, const char *src, size_t n)
{
    if (size == 0)
        return n;
    const size_t kept = n < size - 1 ? n : size - 1;
    if (kept > 0)
        std::memmove(dst, src, kept);
    dst[kept] = '\0';
    return n;
}
