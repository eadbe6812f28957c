// side_files.cpp - reading and writing the converter's three side files.
//
// Language data lines are read with fgets() into 1000-byte buffers, so a longer
// line arrives in pieces and each piece counts as a line; name table lines are
// read whole, since a login is kept whole. The "%d %[^\n]" and "%[^;];%d;%[^;\n]"
// line formats are matched here by hand rather than with sscanf(): the numbers are
// read with the clamped readers of number_text.h and the language data's texts are
// cut to their fields, so no line can overflow a field or a number.
//
// The name table is the one file whose loss would hurt (it carries the numbers of
// every earlier contest), so it is replaced by rename (replace_file.h), and runs
// that share it take turns: each holds a lock from loading the table to renaming
// the new one into place, so no run's new logins are lost to another's rewrite.
#include "side_files.h"

#include "log_reader.h"
#include "number_text.h"
#include "replace_file.h"
#include "run_settings.h"

#include "core/internal/field_copy.h"
#include "core/internal/file_ptr.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <string>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bridge
{

namespace
{

// The new files of the two written side files, made when the run starts.
replacement name_table_out;
replacement mlr_table_out;

// The descriptor whose flock() is this run's hold on the name table; -1 when none.
int name_table_lock = -1;

// A UTF-8 byte order mark, which an editor may put at the start of the table. It
// is no part of the first line, and the table is written back with it.
const char byte_order_mark[] = "\xEF\xBB\xBF";
const size_t byte_order_mark_len = sizeof byte_order_mark - 1;
bool name_table_marked = false;

bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// One name-table line (without its line feed) as "%d %[^\n]" reads it, a carriage
// return at its end not being part of the login: sets *number and the login's
// start and length. A login that this form would not give back as it is
// (write_name_table()) stands in double quotes right after the number,
// "<number>=\"<login>\"": the login is then every byte between the first quote
// and the last one of the line.
// Returns false when the line does not begin with a number.
bool scan_name_line(const std::string &line, int *number, const char **login, size_t *len)
{
    const char *const text = line.c_str();
    const char *p = text;
    if (!read_int(text, number, &p))
        return false;
    size_t n = line.size() - static_cast<size_t>(p - text);
    if (n > 0 && p[n - 1] == '\r')
        --n;
    if (n >= 3 && p[0] == '=' && p[1] == '"' && p[n - 1] == '"') {
        *login = p + 2;
        *len = n - 3;
        return true;
    }
    while (n > 0 && is_space(*p)) {
        ++p;
        --n;
    }
    *login = p;
    *len = n;
    return true;
}

// Whether "%d %s" gives login back as it is: not when it begins with a blank,
// which the reader skips, or ends with a carriage return, which the reader takes
// for a part of the line end. (No login holds a line feed: a contest log gives
// each on one line.)
bool reads_back_plain(const char *login)
{
    const size_t n = std::strlen(login);
    return n == 0 || (!is_space(login[0]) && login[n - 1] != '\r');
}

// Reads the next line of in, whole, into line, without its line feed.
// Returns false at the end of the file (or when reading fails) with nothing read.
bool read_line(FILE *in, std::string *line)
{
    line->clear();
    int c;
    while ((c = getc_unlocked(in)) != EOF) {
        if (c == '\n')
            return true;
        line->push_back(static_cast<char>(c));
    }
    return !line->empty();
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

// A line of blanks only (an empty line, a lone carriage return).
bool is_blank_line(const std::string &line)
{
    for (const char c : line) {
        if (!is_space(c))
            return false;
    }
    return true;
}

// Takes this run's hold on the name table at target: an exclusive flock() on
// "<target>.lock", a file beside the table that is made when missing and never
// removed. The table itself is not locked, because the rename puts a new file in
// its place: a run waiting for a lock on the old file would get it on a file that
// is no longer the table. A lock dies with the run that holds it, so a killed
// run's lock file holds nobody up. Another run's hold is waited for, polling,
// for up to NAME_TABLE_WAIT_SECONDS.
// Returns 0; -3 when the lock file cannot be made or locked (errno); -4 when
// another run still holds the table at the end of the wait.
int lock_name_table(const std::string &target)
{
    const std::string lock_path = target + ".lock";
    const int fd =
        ::open(lock_path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd < 0)
        return -3;
    timespec start;
    clock_gettime(CLOCK_MONOTONIC, &start);
    while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            const int err = errno;
            close(fd);
            errno = err;
            return -3;
        }
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        const long long waited_ms =
            (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
        if (waited_ms >= NAME_TABLE_WAIT_SECONDS * 1000LL) {
            close(fd);
            return -4;
        }
        const timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    name_table_lock = fd;
    return 0;
}

// Reads the name table file at path into loaded. A file that is not there leaves
// the table empty. Returns 0, -1 when it cannot be opened or read, -2 when it
// holds more entries than the table's capacity.
int load_entries(const char *path)
{
    file_ptr in(std::fopen(path, "r"));
    if (!in)
        return errno == ENOENT ? 0 : -1;
    std::string line;
    bool first = true;
    while (read_line(in.get(), &line)) {
        if (first && line.compare(0, byte_order_mark_len, byte_order_mark) == 0) {
            line.erase(0, byte_order_mark_len);
            name_table_marked = true;
        }
        first = false;
        if (is_blank_line(line))
            continue;
        int number = 0;
        const char *login = nullptr;
        size_t len = 0;
        const int added = scan_name_line(line, &number, &login, &len)
                              ? add_name_entry(number, std::string(login, len).c_str())
                              : add_kept_line(line.data(), line.size());
        if (added == -1)
            return -2;
        if (added != 0) {
            errno = ENOMEM;
            return -1;
        }
    }
    return std::ferror(in.get()) ? -1 : 0;
}

// Maps a result of replacement::open() to the results of the open functions.
int opened(int result)
{
    return result == 0 ? 0 : result == -1 ? -3 : -5;
}

} // namespace

int open_name_table(const char *path)
{
    std::string target;
    if (resolve_target(path, &target) != 0)
        return -1;
    // A regular table, or one not there yet, is replaced by rename and locked; a
    // device or FIFO is written in place and shared with nobody.
    struct stat st;
    bool replaced = true;
    if (stat(target.c_str(), &st) == 0)
        replaced = S_ISREG(st.st_mode);
    else if (errno != ENOENT && errno != ENOTDIR && errno != ENAMETOOLONG)
        return -1;
    if (replaced) {
        const int locked = lock_name_table(target);
        if (locked != 0)
            return locked;
    }
    const int loaded_ok = load_entries(target.c_str());
    if (loaded_ok != 0)
        return loaded_ok;
    return opened(name_table_out.open(target, replaced));
}

int open_mlr_table(const char *path)
{
    std::string target;
    if (resolve_target(path, &target) != 0)
        return -3;
    return opened(mlr_table_out.open(target, false));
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

int write_mlr_table()
{
    FILE *const out = mlr_table_out.out();
    for (int i = 0; i < n_langs; ++i) {
        const lang_rec &l = langs[i];
        std::fprintf(out,
                     "[language]\n"
                     "id = %d\n"
                     "short_name = \"%s\"\n"
                     "long_name = \"%s\"\n"
                     "src_sfx = \"%s\"\n"
                     "type = %d\n\n",
                     l.id, l.short_name, l.long_name, l.src_sfx, l.type);
    }
    // A configuration built for ejudge's import must know the extra language of
    // the runlog too, which runs in undeclared languages carry.
    if (ejudge_import && !output_testsys)
        std::fprintf(out,
                     "[language]\n"
                     "id = %d\n"
                     "short_name = \"ufl\"\n"
                     "long_name = \"Unknown Fu...nny Language\"\n"
                     "src_sfx = \".xz\"\n"
                     "type = 0\n\n",
                     n_langs + 1);
    return mlr_table_out.commit();
}

int write_name_table()
{
    FILE *const out = name_table_out.out();
    if (name_table_marked)
        std::fputs(byte_order_mark, out);
    for (int i = 0; i < n_loaded_users; ++i) {
        const name_entry &e = loaded[i];
        if (e.kept_line)
            std::fprintf(out, "%s\n", e.kept_line);
        else if (reads_back_plain(e.login))
            std::fprintf(out, "%d %s\n", e.number, e.login);
        else
            std::fprintf(out, "%d=\"%s\"\n", e.number, e.login);
    }
    return name_table_out.commit();
}

} // namespace bridge
