// main.cpp - logbridge: the option table and the run driver.
//
// One run is one pass: scan the options, load the name table, read the contest log
// into the tables, apply the language data, sort the kept submissions, work out the
// elapsed time, write the runlog or the testsys log on standard output, then the
// MLR table and the name table. Every check that can fail the run happens before
// anything is written on standard output (the two written side files are opened,
// and their new files made, at the start), and the side files are put in place
// only after standard output has been flushed without error, so a failed run
// leaves nothing behind but its message: no output, and the name table as it was.
//
// Exit statuses: 0 success or usage shown; 1 a bad contest log, a bad option
// argument or a write that failed; 239 no contest log given, or one that cannot be
// opened or read.
#include "log_reader.h"
#include "login_pattern.h"
#include "run_settings.h"
#include "runlog_writer.h"
#include "side_files.h"
#include "testsys_writer.h"

#include "core/internal/field_copy.h"
#include "core/internal/file_ptr.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>

namespace
{

using namespace bridge;

enum { TAKES_ARGUMENT = 0x1 };

struct option_key {
    char short_key[4];
    char long_key[100];
    int flags;
    int *setting;
    char description[100];
};

// The order is the order of lookup and of the usage listing.
const option_key keys[] = {
    {"-n", "--nametable", TAKES_ARGUMENT, &is_nametable,
     "Names table (updated): file in format {<uid> <login>}"},
    {"-M", "--mlr-table", TAKES_ARGUMENT, &generate_langfile,
     "MLR table: path to write generated MLR table"},
    {"-l", "--use-logins", 0, &use_logins, "Use logins instead of screennames"},
    {"-m", "--mlr-languages", TAKES_ARGUMENT, &add_langinfo,
     "Language data for MLR: file in format {<shortname>;<type>;<.ext>}"},
    {"-s", "--startat", TAKES_ARGUMENT, &is_startat, "Starting time: format DD.MM.YYYY,HH:MM:SS"},
    {"-e", "--remove-empty", 0, &remove_empty, "Remove hidden and empty users"},
    {"-t", "--output-testsys", 0, &output_testsys, "Output in testsys format"},
    {"-r", "--login-format", TAKES_ARGUMENT, &login_format, "Local users logins: scanf-format"},
    {"-j", "--ejudge-import", 0, &ejudge_import,
     "Runlog that ejudge's import accepts: whole scores, nsec, known verdicts"},
};
const int n_keys = sizeof keys / sizeof keys[0];
static_assert(sizeof keys / sizeof keys[0] == 9, "nine options");

enum { EXIT_FAILED = 1, EXIT_NO_LOG = 239 };

void print_usage(const char *program)
{
    std::fprintf(stderr, "Usage: %s [keys] kiv_xml_file\n", program);
    for (int i = 0; i < n_keys; ++i)
        std::fprintf(stderr, "%s, %s --- %s\n", keys[i].short_key, keys[i].long_key,
                     keys[i].description);
}

const option_key *find_key(const char *arg)
{
    for (int i = 0; i < n_keys; ++i) {
        if (std::strcmp(arg, keys[i].short_key) == 0 || std::strcmp(arg, keys[i].long_key) == 0)
            return &keys[i];
    }
    return nullptr;
}

// Scans argv into the settings. Returns the argv position of the first free
// argument, or 0 when there is none; later free arguments are ignored.
int scan_arguments(int argc, char *const *argv)
{
    const option_key *waiting = nullptr;
    int first_free = 0;
    for (int i = 1; i < argc; ++i) {
        const char *const arg = argv[i];
        if (arg[0] == '-') {
            if (waiting) {
                std::fprintf(stderr,
                             "Key %s demands an argument, but seems to not have it -- ignoring\n",
                             argv[i - 1]);
                waiting = nullptr;
            }
            const option_key *const key = find_key(arg);
            if (!key) {
                std::fprintf(stderr, "Illegal key %s -- ignoring\n", arg);
            } else if (key->flags & TAKES_ARGUMENT) {
                if (i == argc - 1)
                    std::fprintf(stderr,
                                 "Key %s demands an argument, but seems to be last -- ignoring\n",
                                 arg);
                else
                    waiting = key;
            } else {
                *key->setting = 1;
            }
        } else if (waiting) {
            *waiting->setting = i;
            waiting = nullptr;
        } else if (first_free == 0) {
            first_free = i;
        }
    }
    return first_free;
}

// Flushes standard output. Returns 0, or 1 after the message when it failed.
int finish_stdout()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("Cannot write standard output --- exiting!\n", stderr);
        return EXIT_FAILED;
    }
    return 0;
}

// Reports a -s/--startat value that is no starting time the output can carry.
// Returns the exit status.
int bad_start_time(const char *start_text)
{
    std::fprintf(stderr, "Bad starting time %s: format DD.MM.YYYY,HH:MM:SS expected --- exiting!\n",
                 start_text);
    return EXIT_FAILED;
}

// Reports a side file that cannot be used, from the result of open_name_table()
// or open_mlr_table() (errno still set by it). Returns the exit status.
int side_file_refused(const char *path, int result)
{
    const char *const reason = std::strerror(errno);
    switch (result) {
    case -1:
        std::fprintf(stderr, "Cannot read %s --- exiting!\n", path);
        return EXIT_NO_LOG;
    case -2:
        std::fprintf(stderr, "Name table %s has more than %d entries --- exiting!\n", path,
                     NAMES_CAP);
        return EXIT_FAILED;
    case -3:
        std::fprintf(stderr, "Cannot make a new file beside %s: %s --- exiting!\n", path, reason);
        return EXIT_FAILED;
    case -4:
        std::fprintf(stderr,
                     "Name table %s is still in use by another run after %d seconds --- "
                     "exiting!\n",
                     path, NAME_TABLE_WAIT_SECONDS);
        return EXIT_FAILED;
    default:
        std::fprintf(stderr, "Cannot write %s: %s --- exiting!\n", path, reason);
        return EXIT_FAILED;
    }
}

int run(int argc, char **argv)
{
    const int first_free = scan_arguments(argc, argv);

    // The pattern reaches no scanf call; it is matched by login_pattern.cpp once
    // it has been checked here.
    const char *const pattern = login_format ? argv[login_format] : nullptr;
    if (pattern && check_login_format(pattern) != 0) {
        std::fprintf(stderr,
                     "Bad login format %s: literal text and one %%d expected --- exiting!\n",
                     pattern);
        return EXIT_FAILED;
    }

    if (is_nametable) {
        const char *const path = argv[is_nametable];
        const int opened = open_name_table(path);
        if (opened != 0)
            return side_file_refused(path, opened);
    }
    if (generate_langfile) {
        const char *const path = argv[generate_langfile];
        const int opened = open_mlr_table(path);
        if (opened != 0)
            return side_file_refused(path, opened);
    }

    char start_text[100] = "";
    if (is_startat) {
        const char *const arg = argv[is_startat];
        copy_field_n(start_text, arg, std::strcspn(arg, "\n"));
        if (start_text[0] && check_start_time(start_text) != 0) {
            return bad_start_time(start_text);
        }
    }

    if (first_free == 0) {
        std::fputs("No free arguments --- exiting!\n", stderr);
        return EXIT_NO_LOG;
    }
    const char *const log_path = argv[first_free];
    {
        file_ptr in(std::fopen(log_path, "r"));
        if (!in) {
            std::fprintf(stderr, "Cannot open %s --- exiting!\n", log_path);
            return EXIT_NO_LOG;
        }
        static char in_buf[1 << 16];
        std::setvbuf(in.get(), in_buf, _IOFBF, sizeof in_buf);
        const int read = read_contest_log(in.get(), pattern);
        if (read == 1)
            return EXIT_FAILED;
        if (read != 0) {
            std::fprintf(stderr, "Cannot read %s --- exiting!\n", log_path);
            return EXIT_NO_LOG;
        }
    }

    if (read_mlr_data(argv) != 0) {
        std::fprintf(stderr, "Cannot read %s --- exiting!\n", argv[add_langinfo]);
        return EXIT_NO_LOG;
    }
    sort_kept_submissions();
    int elapsed = 0;
    if (elapsed_time(start_text, &elapsed) != 0) {
        return bad_start_time(start_text);
    }

    // --ejudge-import shapes the runlog only; a testsys log is written as ever.
    const bool for_import = ejudge_import && !output_testsys;
    char start_time[64] = "";
    if (for_import) {
        order_by_milliseconds();
        const char *verdict = nullptr;
        const int unknown = count_unknown_verdicts(&verdict);
        if (unknown > 0) {
            std::fprintf(stderr,
                         "Verdict \"%s\" is unknown to ejudge: %d kept submissions have verdicts "
                         "it does not import --- exiting!\n",
                         verdict, unknown);
            return EXIT_FAILED;
        }
        if (start_text[0] && format_start_time(start_text, start_time, sizeof start_time) != 0) {
            return bad_start_time(start_text);
        }
        const int rounded = count_rounded_scores();
        if (rounded > 0)
            std::fprintf(stderr, "Rounded the scores of %d submissions to whole numbers\n",
                         rounded);
    }

    if (output_testsys)
        write_testsys(stdout, elapsed);
    else
        write_runlog(stdout, start_time);
    if (finish_stdout() != 0)
        return EXIT_FAILED;

    if (generate_langfile && write_mlr_table() != 0) {
        std::fprintf(stderr, "Cannot write %s --- exiting!\n", argv[generate_langfile]);
        return EXIT_FAILED;
    }
    if (is_nametable && write_name_table() != 0) {
        std::fprintf(stderr, "Cannot write %s --- exiting!\n", argv[is_nametable]);
        return EXIT_FAILED;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    // Output goes out in large blocks; nothing is written before the whole log has
    // been read, so a failed run leaves standard output empty.
    static char out_buf[1 << 18];
    std::setvbuf(stdout, out_buf, _IOFBF, sizeof out_buf);
    // A file-size limit makes a write fail with EFBIG, reported like a full disk,
    // instead of ending the run with no word and a half-written file.
    std::signal(SIGXFSZ, SIG_IGN);

    if (argc <= 1) {
        print_usage(argc == 1 && argv[0] ? argv[0] : "logbridge");
        return 0;
    }
    return run(argc, argv);
}
