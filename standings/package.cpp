// package.cpp - `standings --package`: the contest package written into a new
// directory beside the one asked for, then put in its place.
#include "package.h"
#include "publish.h"
#include "registration_view.h"

#include "contest/awards.h"
#include "contest/contest.h"
#include "contest/contest_clock.h"
#include "contest/scoring_system.h"
#include "contest/standings_pass.h"
#include "core/http_out.h"
#include "core/internal/file_ptr.h"
#include "core/internal/number_scan.h"
#include "ejudge/ej_runlog.h"
#include "ejudge/serve_cfg.h"
#include "site/registration.h"
#include "site/site_config.h"
#include "web/contest_api.h"
#include "web/event_feed.h"
#include "web/json_board.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

const char usage[] = "Usage: standings --package DIR N [--jury]\n"
                     "       standings --package DIR --runlog FILE [--scoring NAME] [--gold N] "
                     "[--silver N] [--bronze N] [--jury]\n";

const int runlog_contest_id = 1; // a bare runlog's contest when its header has none

// The failures of the command.
enum { failed = 1, bad_arguments = 2 };

int fail(const std::string &message)
{
    html_out_error(message.c_str());
    return failed;
}

int refuse(const std::string &message)
{
    html_out_error(message.c_str());
    std::fputs(usage, stderr);
    return bad_arguments;
}

struct contest_deleter {
    void operator()(contest *c) const
    {
        free_contest(c);
    }
};
using contest_ptr = std::unique_ptr<contest, contest_deleter>;

// What the arguments ask for.
struct package_args {
    std::string dir;
    int number = 0;               // the site's contest; 0 with a runlog
    const char *runlog = nullptr; // the bare runlog
    int scoring = CONTEST_ICPC;
    medal_counts medals{};
    bool runlog_options = false; // --scoring or a medal count was given
    bool jury = false;
};

// A whole number of 1 to `digits` decimal digits and nothing else, at most max.
// Returns false for any other text.
bool read_count(const char *text, size_t digits, long long max, long long *value)
{
    long long v = 0;
    if (!plain_digits(text, std::strlen(text), digits, &v) || v > max)
        return false;
    *value = v;
    return true;
}

// Reads argv into *a. Returns 0, or the exit status of arguments it refused.
int read_args(int argc, char **argv, package_args *a)
{
    if (argc < 3 || !*argv[2])
        return refuse("No package directory given!");
    a->dir = argv[2];
    bool numbered = false;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool valued = arg == "--runlog" || arg == "--scoring" || arg == "--gold" ||
                            arg == "--silver" || arg == "--bronze";
        if (valued && i + 1 >= argc)
            return refuse("Option " + arg + " needs a value!");
        if (arg == "--jury") {
            a->jury = true;
        } else if (arg == "--runlog") {
            a->runlog = argv[++i];
        } else if (arg == "--scoring") {
            const scoring_system *const system = scoring_system_named(argv[++i]);
            if (!system)
                return refuse(std::string("Unknown scoring system: ") + argv[i]);
            a->scoring = system->type;
            a->runlog_options = true;
        } else if (valued) {
            long long count = 0;
            if (!read_count(argv[++i], 9, 999999999, &count))
                return refuse("Bad medal count: " + arg + " " + argv[i]);
            int *const slot = arg == "--gold"     ? &a->medals.gold
                              : arg == "--silver" ? &a->medals.silver
                                                  : &a->medals.bronze;
            *slot = static_cast<int>(count);
            a->runlog_options = true;
        } else if (arg.size() > 1 && arg[0] == '-') {
            return refuse("Unknown option: " + arg);
        } else {
            long long number = 0;
            if (numbered || !read_count(arg.c_str(), 6, max_contest_number, &number) || number == 0)
                return refuse("Bad contest number: " + arg);
            a->number = static_cast<int>(number);
            numbered = true;
        }
    }
    if (numbered && a->runlog)
        return refuse("Give a contest number or --runlog, not both!");
    if (!numbered && !a->runlog)
        return refuse("No contest given!");
    if (numbered && a->runlog_options)
        return refuse("--scoring and the medal counts go with --runlog only!");
    return 0;
}

// The package's files, written into a new directory beside the package directory
// (mkdtemp's, ".<name>.XXXXXX"), which commit() puts in the package directory's
// place. A writer that was not committed removes its directory.
class package_writer
{
  public:
    explicit package_writer(std::string dir) : dir_(std::move(dir)) {}
    ~package_writer()
    {
        if (!fresh_.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(fresh_, ignored);
        }
    }
    package_writer(const package_writer &) = delete;
    package_writer &operator=(const package_writer &) = delete;

    // Makes the new directory. Returns 0, or the exit status of a failure it
    // reported.
    int begin()
    {
        while (dir_.size() > 1 && dir_.back() == '/')
            dir_.pop_back();
        const size_t slash = dir_.rfind('/');
        const std::string parent = slash == std::string::npos ? "." : dir_.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? dir_ : dir_.substr(slash + 1);
        if (name.empty() || name == "." || name == "..")
            return fail("Bad package directory: " + dir_);
        struct stat st {
        };
        if (::lstat(dir_.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            return fail(dir_ + " is not a directory!");
        parent_ = parent;
        std::string pattern = parent + "." + name + ".XXXXXX";
        if (!::mkdtemp(&pattern[0]))
            return fail("Cannot make a directory beside " + dir_ + ": " + std::strerror(errno));
        fresh_ = pattern;
        // mkdtemp's directory is the owner's only; the package is as open as any
        // directory the user makes
        const mode_t mask = ::umask(0);
        ::umask(mask);
        if (::chmod(fresh_.c_str(), 0777 & ~mask) != 0)
            return fail("Cannot make a directory beside " + dir_ + ": " + std::strerror(errno));
        return 0;
    }

    // Writes file `name` of the package with body. Returns 0, or the exit status of
    // a failure it reported.
    int put(const char *name, const std::string &body)
    {
        const std::string path = fresh_ + "/" + name;
        const file_ptr f(std::fopen(path.c_str(), "wb"));
        if (!f)
            return cannot_write(name);
        if (std::fwrite(body.data(), 1, body.size(), f.get()) != body.size() ||
            std::fflush(f.get()) != 0)
            return cannot_write(name);
        return 0;
    }

    // Writes file `name` of the package with what print writes on standard output;
    // print returns 0 when it printed the whole text. Returns 0, or the exit status
    // of a failure it reported.
    int put_printed(const char *name, const std::function<int()> &print)
    {
        const std::string path = fresh_ + "/" + name;
        std::fflush(stdout);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0)
            return cannot_write(name);
        const int saved = ::dup(STDOUT_FILENO);
        if (saved < 0 || ::dup2(fd, STDOUT_FILENO) < 0) {
            const int error = errno;
            if (saved >= 0)
                ::close(saved);
            ::close(fd);
            errno = error;
            return cannot_write(name);
        }
        errno = 0;
        const int printed = print();
        int error = 0;
        if (std::fflush(stdout) != 0 || std::ferror(stdout))
            error = errno ? errno : EIO;
        std::clearerr(stdout);
        ::dup2(saved, STDOUT_FILENO);
        ::close(saved);
        if (::close(fd) != 0 && error == 0)
            error = errno;
        if (printed != 0 && error == 0)
            error = EIO; // the printer refused the contest
        if (error == 0)
            return 0;
        errno = error;
        return cannot_write(name);
    }

    // Puts the new directory in the package directory's place: swapped with it in
    // one step, the old one then removed, or renamed to the name when it is free.
    // Returns 0, or the exit status of a failure it reported (the package directory
    // as it was).
    int commit()
    {
        if (::rename(fresh_.c_str(), dir_.c_str()) == 0) {
            fresh_.clear();
            return 0;
        }
        if (errno != EEXIST && errno != ENOTEMPTY)
            return cannot_place();
        if (::renameat2(AT_FDCWD, fresh_.c_str(), AT_FDCWD, dir_.c_str(), RENAME_EXCHANGE) == 0)
            return 0; // fresh_ names the old package now, removed with the writer
        if (errno != EINVAL && errno != ENOSYS)
            return cannot_place();
        // a file system that cannot swap: the old directory goes aside first
        std::string aside = parent_ + ".old.XXXXXX";
        if (!::mkdtemp(&aside[0]))
            return cannot_place();
        if (::rename(dir_.c_str(), aside.c_str()) != 0) {
            const int error = errno;
            ::rmdir(aside.c_str());
            errno = error;
            return cannot_place();
        }
        if (::rename(fresh_.c_str(), dir_.c_str()) != 0) {
            const int error = errno;
            ::rename(aside.c_str(), dir_.c_str());
            errno = error;
            return cannot_place();
        }
        fresh_ = aside;
        return 0;
    }

  private:
    int cannot_write(const char *name) const
    {
        return fail(std::string("Cannot write ") + name + " of the package " + dir_ + ": " +
                    std::strerror(errno));
    }
    int cannot_place() const
    {
        return fail("Cannot put the package in place of " + dir_ + ": " + std::strerror(errno));
    }

    std::string dir_;
    std::string parent_; // dir_'s parent directory, "/" at its end
    std::string fresh_;  // the directory the files go to; "" once it took dir_'s place
};

// The names of the groups each team wins, for the results' last column: separated by
// ", ", tabs and line ends made spaces.
std::string groups_won(const std::vector<page_group_win> &wins, int user_id)
{
    std::string names;
    for (const page_group_win &w : wins) {
        if (w.user_id != user_id)
            continue;
        if (!names.empty())
            names += ", ";
        for (const char *p = w.group_name; *p; ++p)
            names += *p == '\t' || *p == '\n' || *p == '\r' ? ' ' : *p;
    }
    return names;
}

// The results of a contest ranked by solved problems, one line per team in the
// order of the user table (the scoreboard's): team id, rank, medal, solved
// problems, penalty minutes and the minute of the last accepted run, reckoned as
// the scoreboard reckons them (web/json_board.h); when the contest has groups, the
// names of the groups the team wins ("" for none) after them.
std::string results_text(const contest *c, const medal_counts &m, bool jury)
{
    const registration *const r = contest_registration();
    const bool grouped = r && r->n_groups > 0;
    const std::vector<page_group_win> wins =
        grouped ? contest_group_wins(c, jury) : std::vector<page_group_win>();
    static const char *const medal_names[] = {nullptr, "Gold Medal", "Silver Medal",
                                              "Bronze Medal"};
    std::string text = "results\t1\n";
    const int n_users = c->user_count < 0 ? 0 : std::min<int>(c->user_count, MAX_USERS);
    const int n_problems = c->problem_count < 0 ? 0 : std::min<int>(c->problem_count, MAX_PROBLEMS);
    for (int i = 0; i < n_users; ++i) {
        const user &u = c->user_table[i];
        const int medal = award_medal(c, &u, &m);
        const char *const award = medal != medal_none ? medal_names[medal]
                                  : u.total_score > 0 ? "Ranked"
                                                      : "Honorable";
        int last = 0;
        for (int j = 0; j < n_problems; ++j)
            if ((u.pflags[j] & pf_solved) && u.score[j] > 0 && u.time[j] / 60 > last)
                last = u.time[j] / 60;
        text += std::to_string(u.id) + "\t" + std::to_string(u.place_from) + "\t" + award + "\t" +
                std::to_string(u.total_score) + "\t" + std::to_string(u.penalty / 60) + "\t" +
                std::to_string(last) + (grouped ? "\t" + groups_won(wins, u.id) : "") + "\n";
    }
    return text;
}

// The endpoints of a contest answered by contest_api_answer, each a file of its
// own.
const char *const endpoint_files[][2] = {
    {"", "contest.json"},
    {"state", "state.json"},
    {"judgement-types", "judgement-types.json"},
    {"languages", "languages.json"},
    {"problems", "problems.json"},
    {"groups", "groups.json"},
    {"organizations", "organizations.json"},
    {"teams", "teams.json"},
    {"submissions", "submissions.json"},
    {"judgements", "judgements.json"},
};

// Writes every file of the package of c (computed, sorted and placed) at the
// moments of k. A file more is one call more. Returns 0, or the exit status of a
// failure it reported.
int write_files(package_writer &w, const contest *c, const contest_clock &k, const medal_counts &m,
                bool jury)
{
    // the public package's answers are the public API's, whatever --jury packs
    const contest_api_view view{0, &m, contest_registration()};
    int status = w.put("api.json", contest_api_information());
    for (const auto &e : endpoint_files) {
        std::string body;
        if (status == 0 && contest_api_view_answer(c, &k, &view, e[0], nullptr, &body) != 0)
            return fail(std::string("Cannot answer ") + e[1] + "!");
        if (status == 0)
            status = w.put(e[1], body);
    }
    if (status == 0)
        status = w.put_printed("scoreboard.json", [&] { return print_json_board_hashed(c, &k); });
    std::string awards;
    if (status == 0 && contest_api_view_answer(c, &k, &view, "awards", nullptr, &awards) != 0)
        return fail("Cannot compute the awards!");
    if (status == 0)
        status = w.put("awards.json", awards);
    // the feed as a client that asks for it from the beginning gets it, ended there
    std::vector<feed_object> objects;
    event_feed feed;
    if (status == 0 && event_feed_objects(c, &k, &view, &objects) == 0)
        status = w.put("event-feed.ndjson", feed.begin(objects, nullptr));
    if (status == 0 && ranks_by_solved(c))
        status = w.put("results.tsv", results_text(c, m, jury));
    return status;
}

// Reads the bare runlog at path into c and computes it. Returns 0, or the exit
// status of a failure reported.
int load_runlog(const package_args &a, const package_loader &load, contest *c, contest_clock *k)
{
    errno = 0;
    const int read = qor_read_ej_ext(c, a.runlog);
    if (read == EJ_RUNLOG_UNREADABLE)
        return fail(std::string("Cannot read the runlog ") + a.runlog +
                    (errno ? std::string(": ") + std::strerror(errno) : std::string("!")));
    if (read == EJ_RUNLOG_NOT_WHOLE)
        return fail(std::string(a.runlog) + " is no whole runlog!");
    if (read == EJ_RUNLOG_TOO_LARGE && ej_too_large.what)
        return fail("Contest too large: " + std::to_string(ej_too_large.count) + " " +
                    ej_too_large.what + ", at most " + std::to_string(ej_too_large.limit));
    if (read != EJ_RUNLOG_READ)
        return fail(std::string("Cannot read the runlog ") + a.runlog + "!");
    if (c->contest_id <= 0)
        c->contest_id = runlog_contest_id;
    return load.compute(a.scoring, a.jury, c, k);
}

// Reads the site configuration and loads its contest a.number into c, *m its
// medal counts. Returns 0, or the exit status of a failure reported.
int load_site(const package_args &a, const package_loader &load, contest *c, contest_clock *k,
              medal_counts *m)
{
    if (!file_ptr(std::fopen(qor_config_file(), "r")))
        return fail("Cannot find config!");
    parse_xml_config();
    // the package needs no checkers, as the page does not
    ej_identify_checkers = 0;
    const int scoring = seek_contest_id(a.number);
    if (scoring == SCORING_UNKNOWN)
        return fail("Unknown scoring system");
    if (scoring < 0)
        return fail("Unknown contest!");
    seek_contest_medals(a.number, m);
    return load.load_site(a.number, scoring, a.jury, c, k);
}

} // namespace

bool is_package_command(int argc, char **argv)
{
    return argc > 1 && argv && argv[1] && std::strcmp(argv[1], "--package") == 0 &&
           !std::getenv("GATEWAY_INTERFACE") && !std::getenv("REQUEST_METHOD");
}

int package_main(int argc, char **argv, const package_loader &load)
{
    package_args a;
    const int refused = read_args(argc, argv, &a);
    if (refused != 0)
        return refused;
    // a file size limit makes a write fail, and the package stays as it was
    std::signal(SIGXFSZ, SIG_IGN);
    const contest_ptr c(new_contest());
    if (!c)
        return fail("Out of memory!");
    contest_clock k{};
    medal_counts m = a.medals;
    const int loaded =
        a.runlog ? load_runlog(a, load, c.get(), &k) : load_site(a, load, c.get(), &k, &m);
    if (loaded != 0)
        return loaded;
    sort_users(c.get());
    set_places(c.get());
    package_writer w(a.dir);
    int status = w.begin();
    if (status == 0)
        status = write_files(w, c.get(), k, m, a.jury);
    if (status == 0)
        status = w.commit();
    return status;
}
