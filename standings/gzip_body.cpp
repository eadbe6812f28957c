// gzip_body.cpp - the gzip stream of a whole answer body.
#include "gzip_body.h"

#include <zlib.h>

std::string gzip_body(const std::string &body, int level, int mem_level)
{
    z_stream z{};
    // 15 window bits + 16: a gzip header (no name, no time) and trailer
    if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, mem_level, Z_DEFAULT_STRATEGY) != Z_OK)
        return "";
    std::string out(deflateBound(&z, body.size()), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(body.data()));
    z.avail_in = static_cast<uInt>(body.size());
    z.next_out = reinterpret_cast<Bytef *>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    const int done = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return done == Z_STREAM_END ? out : "";
}
