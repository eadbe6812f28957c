// core/internal/file_ptr.h - a stream that closes itself.
//
// file_ptr owns a FILE * from fopen() and closes it when it goes out of scope,
// so every return path of a reader or writer gives its stream back. A null
// file_ptr closes nothing. A writer that must know whether its last bytes
// reached the file still calls fclose(f.release()) itself and looks at the result.
// Used inside this tree only (not installed); uses nothing but the C and C++
// libraries.
#pragma once

#include <cstdio>
#include <memory>

struct file_closer {
    void operator()(FILE *f) const
    {
        if (f)
            std::fclose(f);
    }
};
using file_ptr = std::unique_ptr<FILE, file_closer>;
