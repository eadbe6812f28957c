// side_files.cpp - reading and writing the converter's three side files.
//
// Lines are read with fgets() into 1000-byte buffers, so a longer line arrives in
// pieces and each piece counts as a line. The "%d %[^\n]" and "%[^;];%d;%[^;\n]"
// line formats are matched here by hand rather than with sscanf(): the numbers are
// read with the clamped readers of number_text.h and the texts are cut to their
// fields, so no line can overflow a field or a number.
//
// The name table is the one file whose loss would hurt (it carries the numbers of
// every earlier contest), so it is replaced atomically: written beside the old one
// under a temporary name, flushed to disk, then renamed over it.
#include "side_files.h"

#include "log_reader.h"
#include "number_text.h"
#include "run_settings.h"

#include "core/field_copy.h"
#include "core/file_ptr.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace bridge
{

namespace
{

// Set when the name table exists but could not be opened for reading: rewriting it
// would replace entries that were never seen.
bool name_table_unread = false;

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One name-table line as "%d %[^\n]" reads it.
void scan_name_line(const char *line, int *number, char (&login)[100])
{
    static_assert(sizeof login == sizeof loaded[0].login, "login field width");
    *number = 0;
    login[0] = '\0';
    const char *p = line;
    if (!read_int(line, number, &p))
        return;
    while (is_space(*p))
        ++p;
    copy_field_n(login, p, std::strcspn(p, "\n"));
}

// One language-data line as "%[^;];%d;%[^;\n]" reads it.
// Returns true when all three fields are there.
bool scan_lang_line(const char *line, char (&short_name)[100], int *type, char (&sfx)[100])
{
    const size_t name_len = std::strcspn(line, ";");
    if (name_len == 0 || line[name_len] != ';')
        return false;
    const char *p = line + name_len + 1;
    if (!read_int(p, type, &p) || *p != ';')
        return false;
    ++p;
    const size_t sfx_len = std::strcspn(p, ";\n");
    if (sfx_len == 0)
        return false;
    copy_field_n(short_name, line, name_len);
    copy_field_n(sfx, p, sfx_len);
    return true;
}

bool write_entries(FILE *f)
{
    for (int i = 0; i < n_loaded_users; ++i)
        std::fprintf(f, "%d %s\n", loaded[i].number, loaded[i].login);
    return !std::ferror(f);
}

// Closes f and reports whether everything written to it reached the file.
bool close_written(file_ptr &f)
{
    const bool ok = !std::ferror(f.get());
    return std::fclose(f.release()) == 0 && ok;
}

// Writes the name table in place, for a path that is not a regular file.
int write_in_place(const char *path)
{
    file_ptr out(std::fopen(path, "w"));
    if (!out)
        return 0;
    const bool ok = write_entries(out.get());
    return close_written(out) && ok ? 0 : -1;
}

} // namespace

int load_name_table(const char *path)
{
    file_ptr in(std::fopen(path, "r"));
    if (!in) {
        struct stat st;
        name_table_unread = stat(path, &st) == 0;
        return 0;
    }
    char line[1000];
    while (std::fgets(line, sizeof line, in.get())) {
        int number = 0;
        char login[100];
        scan_name_line(line, &number, login);
        if (add_name_entry(number, login) != 0)
            return -2;
    }
    return std::ferror(in.get()) ? -1 : 0;
}

int read_mlr_data(char *const *argv)
{
    if (!add_langinfo)
        return 0;
    file_ptr in(std::fopen(argv[add_langinfo], "r"));
    if (!in)
        return 0;
    char line[1000];
    while (std::fgets(line, sizeof line, in.get())) {
        char short_name[100];
        int type = 0;
        char sfx[100];
        if (!scan_lang_line(line, short_name, &type, sfx))
            continue;
        const int l = find_language(short_name);
        if (l < 0)
            continue;
        langs[l].type = type;
        copy_field(langs[l].src_sfx, sfx);
    }
    return std::ferror(in.get()) ? -1 : 0;
}

int write_mlr_table(const char *path)
{
    file_ptr out(std::fopen(path, "w"));
    if (!out)
        return 0;
    for (int i = 0; i < n_langs; ++i) {
        const lang_rec &l = langs[i];
        std::fprintf(out.get(),
                     "[language]\n"
                     "id = %d\n"
                     "short_name = \"%s\"\n"
                     "long_name = \"%s\"\n"
                     "src_sfx = \"%s\"\n"
                     "type = %d\n\n",
                     l.id, l.short_name, l.long_name, l.src_sfx, l.type);
    }
    return close_written(out) ? 0 : -1;
}

int write_name_table(const char *path)
{
    if (name_table_unread)
        return 0;

    // Resolve a symbolic link, so that the link stays and its target is replaced.
    std::string target = path;
    mode_t mode = 0;
    struct stat st;
    const bool exists = stat(path, &st) == 0;
    if (exists) {
        if (!S_ISREG(st.st_mode))
            return write_in_place(path);
        char resolved[PATH_MAX];
        if (realpath(path, resolved))
            target = resolved;
        mode = st.st_mode & 07777;
    } else {
        // A symbolic link to a table not yet there: the table is created where
        // the link points, and the link stays.
        struct stat link_st;
        if (lstat(path, &link_st) == 0)
            return write_in_place(path);
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    std::string temp = target + ".XXXXXX";
    const int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        // No file can be made beside the table (a directory we may not write, a
        // name too long for a suffix): the table itself may still be writable.
        return write_in_place(path);
    }
    fchmod(fd, mode);
    if (exists && fchown(fd, st.st_uid, st.st_gid) != 0) {
        // Only the owner may give a file away; the new table then keeps ours.
    }
    file_ptr out(fdopen(fd, "w"));
    if (!out) {
        close(fd);
        unlink(temp.c_str());
        return -1;
    }
    static char buf[1 << 16];
    std::setvbuf(out.get(), buf, _IOFBF, sizeof buf);
    bool ok = write_entries(out.get());
    ok = std::fflush(out.get()) == 0 && ok;
    ok = fsync(fileno(out.get())) == 0 && ok;
    ok = close_written(out) && ok;
    if (!ok || std::rename(temp.c_str(), target.c_str()) != 0) {
        unlink(temp.c_str());
        return -1;
    }
    return 0;
}

} // namespace bridge
