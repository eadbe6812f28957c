// source_zip_test.cpp - the one-file zip archive of a submitted source, opened again
// with libzip.
#include "web/source_zip.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <ctime>
#include <string>

namespace
{

// What an archive holds, read back with libzip.
struct opened {
    // Stays false unless the first entry was opened and read in full, so a damaged archive can't
    // pass for one that holds an empty file.
    bool ok = false;
    zip_int64_t entries = -1;
    std::string name;
    std::string content;
    time_t mtime = 0;
    zip_uint16_t method = 0;
};

// Opens the bytes as an archive in memory and copies out the first entry; a failure returns the
// defaults, with ok false.
opened open_archive(const std::string &bytes)
{
    opened o;
    zip_error_t error;
    zip_error_init(&error);
    // The 0 leaves the buffer with the caller: libzip reads straight from bytes, which must
    // outlive the archive handle.
    zip_source_t *const src = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
    // ZIP_CHECKCONS adds libzip's stricter consistency checks, so an archive with disagreeing
    // headers fails to open.
    zip_t *const z = src ? zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &error) : nullptr;
    zip_error_fini(&error);
    if (!z) {
        // zip_open_from_source() takes over the source only when it succeeds; after a failure it
        // is still ours to free.
        if (src)
            zip_source_free(src);
        return o;
    }
    o.entries = zip_get_num_entries(z, 0);
    zip_stat_t st;
    zip_stat_init(&st);
    if (o.entries >= 1 && zip_stat_index(z, 0, 0, &st) == 0) {
        o.name = st.name;
        o.mtime = st.mtime;
        o.method = st.comp_method;
        zip_file_t *const f = zip_fopen_index(z, 0, 0);
        if (f) {
            std::string text(static_cast<size_t>(st.size), '\0');
            o.ok = zip_fread(f, &text[0], st.size) == static_cast<zip_int64_t>(st.size) ||
                   st.size == 0;
            o.content = text;
            zip_fclose(f);
        }
    }
    zip_close(z);
    return o;
}

TEST(SourceZip, ArchiveHoldsTheOneFileAsGiven)
{
    struct zip_case {
        const char *what;
        const char *name;
        std::string content;
    };
    std::string every_byte;
    for (int b = 0; b < 256; ++b)
        every_byte += static_cast<char>(b);
    const zip_case cases[] = {
        {"a source", "source.cpp", "int main() { return 0; }\n"},
        {"an empty source", "source.txt", ""},
        {"every byte value", "source.py", every_byte + every_byte},
        {"a source larger than one deflate window", "source.java",
         std::string(200000, 'x') + "tail"},
    };
    // The DOS time of a zip entry counts seconds in steps of two, so an odd value would not come
    // back equal.
    const long long at = 1709276400; // 2024-03-01 10:00:00 +03:00, even seconds
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        std::string zip;
        ASSERT_EQ(0, source_zip(t.name, t.content, at, &zip));
        // The signature of a zip local file header, which must stand at the very start.
        EXPECT_EQ(0, zip.compare(0, 4, "PK\x03\x04"));
        const opened o = open_archive(zip);
        ASSERT_TRUE(o.ok);
        EXPECT_EQ(1, o.entries);
        EXPECT_EQ(t.name, o.name);
        EXPECT_EQ(t.content, o.content);
        EXPECT_EQ(at, static_cast<long long>(o.mtime));
        EXPECT_EQ(ZIP_CM_DEFLATE, o.method);
    }
}

TEST(SourceZip, RefusesWhatNamesNoFile)
{
    // A value source_zip() would not produce, to show that a refusal leaves the output alone.
    std::string zip = "untouched";
    EXPECT_EQ(-1, source_zip(nullptr, "x", 0, &zip));
    EXPECT_EQ(-1, source_zip("", "x", 0, &zip));
    EXPECT_EQ("untouched", zip);
    EXPECT_EQ(-1, source_zip("source.c", "x", 0, nullptr));
}

} // namespace
