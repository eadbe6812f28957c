// source_zip.cpp - a zip archive of one file, built in memory.
//
// zlib deflates the file and gives its CRC-32; the archive around it is the
// smallest the zip format has: the file's local header and data, one central
// directory entry, and the end record. Every value is little-endian; no size or
// offset of a source comes near the 4 GiB that would need the zip64 records, and a
// larger one is refused.
#include "web/source_zip.h"

#include <zlib.h>

#include <climits>
#include <cstdint>
#include <ctime>
#include <string>

namespace
{

void put16(std::string &out, unsigned value)
{
    out += static_cast<char>(value & 0xff);
    out += static_cast<char>((value >> 8) & 0xff);
}

void put32(std::string &out, uint32_t value)
{
    put16(out, value & 0xffff);
    put16(out, value >> 16);
}

// The raw deflate stream (no zlib or gzip frame) of content, or false when zlib
// fails.
bool deflated(const std::string &content, std::string *packed)
{
    z_stream z{};
    // -15 window bits: a raw stream, as a zip entry holds it
    if (deflateInit2(&z, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK)
        return false;
    std::string out(deflateBound(&z, static_cast<uLong>(content.size())), '\0');
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(content.data()));
    z.avail_in = static_cast<uInt>(content.size());
    z.next_out = reinterpret_cast<Bytef *>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    const int done = deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    if (done != Z_STREAM_END)
        return false;
    *packed = std::move(out);
    return true;
}

// The MS-DOS time and date a zip entry keeps: local time to two seconds, from
// 1980 (an earlier moment is kept as 1980-01-01 00:00:00).
void dos_moment(long long mtime, unsigned *time, unsigned *date)
{
    const time_t t = static_cast<time_t>(mtime);
    struct tm local {
    };
    if (mtime < 0 || !::localtime_r(&t, &local) || local.tm_year < 80 || local.tm_year > 207) {
        *time = 0;
        *date = (1 << 5) | 1;
        return;
    }
    *time = static_cast<unsigned>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
    *date = static_cast<unsigned>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                  local.tm_mday);
}

} // namespace

int source_zip(const char *name, const std::string &content, long long mtime, std::string *zip)
{
    if (!name || !*name || !zip)
        return -1;
    const std::string file_name(name);
    std::string packed;
    if (content.size() >= UINT32_MAX || file_name.size() > 0xffff || !deflated(content, &packed) ||
        packed.size() >= UINT32_MAX)
        return -2;
    const uint32_t crc = static_cast<uint32_t>(
        crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef *>(content.data()),
              static_cast<uInt>(content.size())));
    unsigned time = 0;
    unsigned date = 0;
    dos_moment(mtime, &time, &date);
    // bit 11: the name is UTF-8, said where it is not plain ASCII
    unsigned flags = 0;
    for (const char ch : file_name)
        if (static_cast<unsigned char>(ch) >= 0x80)
            flags = 1u << 11;

    // what the local header and the central directory entry both say of the file
    const auto common = [&](std::string &out) {
        put16(out, 20); // version needed to extract: 2.0, deflate
        put16(out, flags);
        put16(out, 8); // deflated
        put16(out, time);
        put16(out, date);
        put32(out, crc);
        put32(out, static_cast<uint32_t>(packed.size()));
        put32(out, static_cast<uint32_t>(content.size()));
        put16(out, static_cast<unsigned>(file_name.size()));
        put16(out, 0); // no extra field
    };
    std::string out;
    out.reserve(packed.size() + 2 * file_name.size() + 100);
    put32(out, 0x04034b50); // local file header
    common(out);
    out += file_name;
    out += packed;

    const uint32_t directory = static_cast<uint32_t>(out.size());
    put32(out, 0x02014b50);    // central directory entry
    put16(out, (3 << 8) | 20); // made by Unix, 2.0: the attributes below are a mode
    common(out);
    put16(out, 0);                                    // no comment
    put16(out, 0);                                    // on the first disk
    put16(out, 0);                                    // binary
    put32(out, static_cast<uint32_t>(0100644) << 16); // a plain file, rw-r--r--
    put32(out, 0);                                    // the local header's offset
    out += file_name;
    const uint32_t directory_size = static_cast<uint32_t>(out.size()) - directory;

    put32(out, 0x06054b50); // end of central directory
    put16(out, 0);          // this disk
    put16(out, 0);          // the directory's disk
    put16(out, 1);          // entries on this disk
    put16(out, 1);          // entries
    put32(out, directory_size);
    put32(out, directory);
    put16(out, 0); // no comment
    *zip = std::move(out);
    return 0;
}
