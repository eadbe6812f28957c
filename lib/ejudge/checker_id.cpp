// checker_id.cpp - checker ids: from names, from compiled checker files, to serve.cfg.
//
// A compiled checker carries no name, so it is recognised by its size together
// with a cheap checksum of its bytes. The table of known checkers holds one row:
// ejudge's compiled cmp_file_nospace.
#include "ejudge/checker_id.h"

#include "core/internal/file_ptr.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

int32_t chk_sizes[MAX_KNOWN_CHECKERS] = {10012};
int32_t chk_checksums[MAX_KNOWN_CHECKERS] = {819630};
int32_t chk_types[MAX_KNOWN_CHECKERS] = {CHK_FILE_NOSPACE};
int n_known_checkers = 1;

namespace
{

struct checker_name {
    const char *name;
    int id;
    bool takes_precision; // the serve.cfg text carries checker_env="EPS=..."
};

const checker_name checker_names[] = {
    {"cmp_int", CHK_INT, false},
    {"cmp_int_seq", CHK_INT_SEQ, false},
    {"cmp_long_long", CHK_LONG_LONG, false},
    {"cmp_long_long_seq", CHK_LONG_LONG_SEQ, false},
    {"cmp_unsigned_long_long", CHK_UNSIGNED_LONG_LONG, false},
    {"cmp_unsigned_long_long_seq", CHK_UNSIGNED_LONG_LONG_SEQ, false},
    {"cmp_long_double", CHK_LONG_DOUBLE, true},
    {"cmp_long_double_seq", CHK_LONG_DOUBLE_SEQ, true},
    {"cmp_file_nospace", CHK_FILE_NOSPACE, false},
    {"cmp_bytes", CHK_BYTES, false},
    {"cmp_yesno", CHK_YESNO, false},
    {"cmp_huge_int", CHK_HUGE_INT, false},
    {"cmp_double", CHK_DOUBLE, true},
    {"cmp_double_seq", CHK_DOUBLE_SEQ, true},
    {"cmp_unsigned_int", CHK_UNSIGNED_INT, false},
    {"cmp_unsigned_int_seq", CHK_UNSIGNED_INT_SEQ, false},
};

const checker_name *find_by_id(int id)
{
    if (id == CHK_FILE_NOSPACE_OLD)
        id = CHK_FILE_NOSPACE;
    for (const auto &c : checker_names)
        if (c.id == id)
            return &c;
    return nullptr;
}

} // namespace

int get_chk_id(const char *name)
{
    if (!name)
        return CHK_NONE;
    for (const auto &c : checker_names)
        if (std::strcmp(c.name, name) == 0)
            return c.id;
    return CHK_NONE;
}

int checker_checksum(const unsigned char *data, size_t n)
{
    int sum = 0;
    for (size_t i = 0; i < n; i++) {
        const int v = static_cast<signed char>(data[i]);
        sum = (sum + v * v) % 1000007;
    }
    return sum;
}

int get_checker_type_by_size(const char *path)
{
    file_ptr in(path ? std::fopen(path, "rb") : nullptr);
    struct stat st;
    if (!in || fstat(fileno(in.get()), &st) != 0 || !S_ISREG(st.st_mode)) {
        std::fprintf(stderr, "Checker at %s not found!\n", path ? path : "(null)");
        return -1;
    }
    if (st.st_size > MAX_CHECKER_FILE_SIZE)
        return 0;

    // Read one byte more than the size taken, so that a file that grew meanwhile
    // is still measured by what was read.
    std::vector<unsigned char> data(static_cast<size_t>(st.st_size) + 1);
    const size_t n = std::fread(data.data(), 1, data.size(), in.get());
    if (n > MAX_CHECKER_FILE_SIZE)
        return 0;
    const long size = static_cast<long>(n);
    const int sum = checker_checksum(data.data(), n);

    for (int i = 0; i < n_known_checkers && i < MAX_KNOWN_CHECKERS; i++)
        if (chk_sizes[i] == size && chk_checksums[i] == sum)
            return chk_types[i];
    std::fprintf(stderr, "File %s: Size=%ld, checksum=%d\n", path, size, sum);
    return 0;
}

int write_ej_checker(int id, const char *precision, char *out, size_t size)
{
    if (!out || size == 0)
        return 0;
    out[0] = '\0';
    const checker_name *const c = find_by_id(id);
    if (!c)
        return 0;
    if (c->takes_precision)
        std::snprintf(out, size, "standard_checker=%s\nchecker_env=\"EPS=%s\"\n", c->name,
                      precision ? precision : "");
    else
        std::snprintf(out, size, "standard_checker=%s\n", c->name);
    return 0;
}
