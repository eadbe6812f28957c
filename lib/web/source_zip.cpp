// source_zip.cpp - a zip archive of one file, built in memory with libzip.
//
// The archive is written into a libzip buffer source that outlives the archive
// handle (zip_source_keep): zip_close writes the whole archive into it, and the
// source is then read back from its start. The file's own bytes come from a second
// buffer source that borrows content's bytes until zip_close has read them.
#include "web/source_zip.h"

#include <zip.h>

#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace
{

struct source_closer {
    void operator()(zip_source_t *s) const
    {
        if (s)
            zip_source_free(s);
    }
};
using source_ptr = std::unique_ptr<zip_source_t, source_closer>;

struct archive_closer {
    void operator()(zip_t *z) const
    {
        if (z)
            zip_discard(z);
    }
};
using archive_ptr = std::unique_ptr<zip_t, archive_closer>;

// The bytes of the buffer source `out`, or false when it cannot be read.
bool read_back(zip_source_t *out, std::string *bytes)
{
    if (zip_source_open(out) < 0)
        return false;
    bool read = zip_source_seek(out, 0, SEEK_END) == 0;
    const zip_int64_t size = read ? zip_source_tell(out) : -1;
    read = size >= 0 && zip_source_seek(out, 0, SEEK_SET) == 0;
    std::string text(read ? static_cast<size_t>(size) : 0, '\0');
    if (read && size > 0)
        read = zip_source_read(out, &text[0], static_cast<zip_uint64_t>(size)) == size;
    zip_source_close(out);
    if (read)
        *bytes = std::move(text);
    return read;
}

} // namespace

int source_zip(const char *name, const std::string &content, long long mtime, std::string *zip)
{
    if (!name || !*name || !zip)
        return -1;
    zip_error_t error;
    zip_error_init(&error);
    const source_ptr out(zip_source_buffer_create(nullptr, 0, 0, &error));
    zip_error_fini(&error);
    if (!out)
        return -2;
    zip_error_init(&error);
    archive_ptr archive(zip_open_from_source(out.get(), ZIP_TRUNCATE, &error));
    zip_error_fini(&error);
    if (!archive)
        return -2;
    // the archive takes out over; kept once more, out lives on after zip_close
    zip_source_keep(out.get());
    zip_source_t *const file = zip_source_buffer(archive.get(), content.data(), content.size(), 0);
    if (!file)
        return -2;
    const zip_int64_t entry = zip_file_add(archive.get(), name, file, ZIP_FL_ENC_UTF_8);
    if (entry < 0) {
        zip_source_free(file);
        return -2;
    }
    if (zip_set_file_compression(archive.get(), static_cast<zip_uint64_t>(entry), ZIP_CM_DEFLATE,
                                 0) < 0 ||
        zip_file_set_mtime(archive.get(), static_cast<zip_uint64_t>(entry),
                           static_cast<time_t>(mtime), 0) < 0)
        return -2;
    if (zip_close(archive.get()) < 0)
        return -2;
    archive.release(); // zip_close freed it
    std::string bytes;
    if (!read_back(out.get(), &bytes))
        return -2;
    *zip = std::move(bytes);
    return 0;
}
