// core/field_copy.cpp - bounded copies into fixed-width fields.
#include "core/internal/field_copy.h"

#include <cstring>

size_t copy_field(char *dst, size_t size, const char *src)
{
    return copy_field_n(dst, size, src, src ? std::strlen(src) : 0);
}
