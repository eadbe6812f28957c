// fuzz_check.h - what the fuzz targets share.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <ftw.h>
#include <stdlib.h>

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

// A target that links no library module (runlist's readers) has no tracked memory.
#if __has_include("core/tracked_mem.h")
#include "core/tracked_mem.h"

// The number of tracked blocks alive now: a run that ends with more than it began
// with has lost some.
inline int fuzz_live_blocks()
{
    int live = 0;
    for (int32_t i = 0; allocated && i < n_allocated; ++i)
        live += allocated[i] != nullptr;
    return live;
}
#endif

inline int fuzz_remove_entry(const char *path, const struct stat *, int, struct FTW *)
{
    (void)std::remove(path);
    return 0;
}

// A directory of this fuzzer's own under $TMPDIR (default /tmp), made on the first
// call and removed with what it holds when the fuzzer ends normally; a crashing
// run leaves it behind for a look.
inline const std::string &fuzz_scratch_dir()
{
    static std::string dir;
    if (dir.empty()) {
        const char *const tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/qor_fuzz_XXXXXX";
        FUZZ_CHECK(mkdtemp(&pattern[0]) != nullptr);
        dir = pattern;
        std::atexit([] { (void)nftw(dir.c_str(), fuzz_remove_entry, 16, FTW_DEPTH | FTW_PHYS); });
    }
    return dir;
}

// Writes size bytes of data to the file at path, created or truncated.
inline void fuzz_write_file(const std::string &path, const void *data, size_t size)
{
    FILE *const out = std::fopen(path.c_str(), "wb");
    FUZZ_CHECK(out != nullptr);
    FUZZ_CHECK(std::fwrite(data, 1, size, out) == size);
    FUZZ_CHECK(std::fclose(out) == 0);
}

// The whole file at path; "" when it cannot be read.
inline std::string fuzz_read_file(const std::string &path)
{
    std::string text;
    FILE *const in = std::fopen(path.c_str(), "rb");
    if (!in)
        return text;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, in)) > 0)
        text.append(buf, n);
    std::fclose(in);
    return text;
}
