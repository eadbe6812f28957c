// fuzz_check.h - what the fuzz targets share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/tracked_mem.h"

// Ends the run as a crash, naming the broken promise, when cond is false.
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond)) {                                                                             \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #cond);          \
            std::abort();                                                                          \
        }                                                                                          \
    } while (0)

// The input as the lines a reader would get from fgets: each keeps its "\n".
inline std::vector<std::string> fuzz_lines(const unsigned char *data, size_t size)
{
    std::vector<std::string> lines;
    std::string cur;
    for (size_t i = 0; i < size; ++i) {
        cur += static_cast<char>(data[i]);
        if (data[i] == '\n') {
            lines.push_back(cur);
            cur.clear();
        }
    }
    if (!cur.empty())
        lines.push_back(cur);
    return lines;
}

// A buffer of exactly `room` bytes (at least one), filled with 'x', so that the
// address sanitizer sees a write past its end.
inline std::vector<char> fuzz_buffer(int room)
{
    return std::vector<char>(room > 0 ? static_cast<size_t>(room) : 1, 'x');
}

// The number of tracked blocks alive now: a run that ends with more than it began
// with has lost some.
inline int fuzz_live_blocks()
{
    int live = 0;
    for (int32_t i = 0; allocated && i < n_allocated; ++i)
        live += allocated[i] != nullptr;
    return live;
}
