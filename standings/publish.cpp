// publish.cpp - the standings as static files: standings --publish DIR [--watch].
#include "publish.h"

#include "file_io.h"
#include "gzip_body.h"
#include "http_cache.h"

#include "site/site_config.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <map>
#include <poll.h>
#include <set>
#include <string>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

namespace
{

const char usage[] = "usage: standings --publish DIR [--watch]\n";
// a contest that failed is tried again a second after, and no sooner unless its
// files change: a failure may go away without them (a folder that can be written
// again)
const long long retry_ns = 1000000000LL;

volatile std::sig_atomic_t stopping = 0;

void stop(int)
{
    stopping = 1;
}

// The environment of a public GET request for query, in this process.
void request_environment(const std::string &query)
{
    std::vector<std::string> drop;
    for (char **e = environ; *e; ++e) {
        const std::string entry(*e);
        const std::string name = entry.substr(0, entry.find('='));
        if (name.compare(0, 5, "HTTP_") == 0)
            drop.push_back(name);
    }
    for (const char *name : {"REMOTE_USER", "PATH_INFO", "CONTENT_LENGTH", "CONTENT_TYPE"})
        drop.push_back(name);
    for (const std::string &name : drop)
        ::unsetenv(name.c_str());
    ::setenv("GATEWAY_INTERFACE", "CGI/1.1", 1);
    ::setenv("REQUEST_METHOD", "GET", 1);
    ::setenv("QUERY_STRING", query.c_str(), 1);
    ::setenv("SCRIPT_NAME", "/cgi-bin/standings", 0);
}

// One answer of the CGI code: its header lines, its body, and the report of what it
// was read from (cache_report).
struct answer_text {
    bool made = false;  // the child ran and answered 200
    std::string status; // the Status line's value of a failure; "" for 200
    std::string body;
    long long until = LLONG_MAX;
    std::vector<std::string> files;
};

answer_text answer_in_child(int (*answer)(), const std::string &query)
{
    answer_text a;
    int out[2], report[2];
    if (::pipe2(out, O_CLOEXEC) != 0)
        return a;
    if (::pipe2(report, O_CLOEXEC) != 0) {
        ::close(out[0]);
        ::close(out[1]);
        return a;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(out[1], STDOUT_FILENO);
        ::close(out[0]);
        ::close(report[0]);
        request_environment(query);
        const int status = answer();
        std::fflush(stdout);
        ::close(STDOUT_FILENO);
        const std::string r = cache_report();
        write_all(report[1], r.data(), r.size());
        ::_exit(status);
    }
    ::close(out[1]);
    ::close(report[1]);
    if (pid < 0) {
        ::close(out[0]);
        ::close(report[0]);
        return a;
    }
    const std::string text = read_all(out[0]);
    const std::string r = read_all(report[0]);
    ::close(out[0]);
    ::close(report[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    const size_t end = text.find("\n\n");
    const std::string head = end == std::string::npos ? text : text.substr(0, end + 1);
    const size_t s = head.find("Status: ");
    if (s != std::string::npos && (s == 0 || head[s - 1] == '\n'))
        a.status = head.substr(s + 8, head.find('\n', s) - s - 8);
    else if (end == std::string::npos || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        a.status = "no answer";
    a.body = end == std::string::npos ? "" : text.substr(end + 2);
    size_t at = r.find('\n');
    if (at != std::string::npos) {
        a.until = std::strtoll(r.c_str(), nullptr, 10);
        for (size_t from = at + 1; (at = r.find('\n', from)) != std::string::npos; from = at + 1)
            a.files.push_back(r.substr(from, at - from));
    }
    a.made = a.status.empty();
    return a;
}

// Replaces path by a file of text, by rename, unless it holds text already.
// Returns false when it cannot be written.
bool replace_file(const std::string &path, const std::string &text)
{
    struct stat s {
    };
    if (::stat(path.c_str(), &s) == 0 && static_cast<size_t>(s.st_size) == text.size() &&
        file_bytes(path) == text)
        return true;
    return replace_by_rename(path, text);
}

// A file as stat shows it, to tell when it changed.
struct file_mark {
    bool exists = false;
    long long dev = 0, ino = 0, size = 0, mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
    bool operator!=(const file_mark &o) const
    {
        return exists != o.exists || dev != o.dev || ino != o.ino || size != o.size ||
               mtime_s != o.mtime_s || mtime_ns != o.mtime_ns || ctime_s != o.ctime_s ||
               ctime_ns != o.ctime_ns;
    }
};

file_mark mark_of(const std::string &path)
{
    file_mark m;
    struct stat s {
    };
    if (::stat(path.c_str(), &s) != 0)
        return m;
    m.exists = true;
    m.dev = static_cast<long long>(s.st_dev);
    m.ino = static_cast<long long>(s.st_ino);
    m.size = static_cast<long long>(s.st_size);
    m.mtime_s = static_cast<long long>(s.st_mtim.tv_sec);
    m.mtime_ns = static_cast<long long>(s.st_mtim.tv_nsec);
    m.ctime_s = static_cast<long long>(s.st_ctim.tv_sec);
    m.ctime_ns = static_cast<long long>(s.st_ctim.tv_nsec);
    return m;
}

// The moment of a clock, in nanoseconds.
long long clock_ns(clockid_t which)
{
    struct timespec t {
    };
    ::clock_gettime(which, &t);
    return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
}

// A published contest: the files its answers were read from, as they were, the
// moment its pages change by the clock, and the moment (of CLOCK_MONOTONIC) it is
// published again whatever its files and its clock do.
struct published {
    std::vector<std::string> files;
    std::vector<file_mark> marks;
    long long until = LLONG_MAX;
    long long again_ns = LLONG_MAX;
    bool failed = false;
};

// The contests the site configuration serves that the program shows, once each.
std::vector<int> site_contests()
{
    std::vector<int> numbers;
    std::set<int> seen;
    const int n = n_contests < MAX_CNF_CONTESTS ? n_contests : MAX_CNF_CONTESTS;
    for (int i = 0; i < n; ++i) {
        const int number = cnf_contests[i].id;
        const int scoring = seek_contest_id(number);
        if (number <= 0 || number > max_contest_number || scoring < 0 ||
            scoring == SCORING_UNKNOWN || !seen.insert(number).second)
            continue;
        numbers.push_back(number);
    }
    return numbers;
}

// Publishes contest `number` into dir. Returns what it was read from; failed set
// when an answer failed or a file could not be written.
published publish_contest(int (*answer)(), const std::string &dir, int number)
{
    const long long begun = clock_ns(CLOCK_REALTIME);
    published p;
    const std::string folder = dir + "/" + std::to_string(number);
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST) {
        std::fprintf(stderr, "standings: cannot make %s: %s\n", folder.c_str(),
                     std::strerror(errno));
        p.failed = true;
        p.again_ns = clock_ns(CLOCK_MONOTONIC) + retry_ns;
        return p;
    }
    const struct {
        const char *query;
        const char *file;
    } answers[] = {{"", "index.html"}, {"&format=json", "scoreboard.json"}};
    std::set<std::string> files;
    for (const auto &w : answers) {
        const answer_text a =
            answer_in_child(answer, "contest=" + std::to_string(number) + w.query);
        for (const std::string &f : a.files)
            files.insert(f);
        if (a.until < p.until)
            p.until = a.until;
        if (!a.made) {
            std::fprintf(stderr, "standings: contest %d, %s: %s\n", number, w.file,
                         a.status.empty() ? "no answer" : a.status.c_str());
            p.failed = true;
            continue;
        }
        const std::string path = folder + "/" + w.file;
        // packed once and sent many times: as well as zlib can
        const std::string packed = gzip_body(a.body, 9, 9);
        // the packed file first: a reader of the plain one never finds an older
        // packed one beside a newer plain one for long
        if (packed.empty() || !replace_file(path + ".gz", packed) || !replace_file(path, a.body)) {
            std::fprintf(stderr, "standings: cannot write %s\n", path.c_str());
            p.failed = true;
        }
    }
    if (p.failed)
        p.again_ns = clock_ns(CLOCK_MONOTONIC) + retry_ns;
    // a file changed since the round began may have been read before or after its
    // change: its mark (taken after the reading) could then stand for bytes the files
    // published never saw. Such a contest is published again at once. The file system
    // stamps a change with a clock that may lag by a tick: allow 50 ms.
    p.files.assign(files.begin(), files.end());
    for (const std::string &f : p.files) {
        const file_mark m = mark_of(f);
        if (m.exists && m.ctime_s * 1000000000LL + m.ctime_ns >= begun - 50000000LL)
            p.again_ns = 0;
        p.marks.push_back(m);
    }
    return p;
}

// The folder of a path ("." for a bare name).
std::string folder_of(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// config: the site configuration's mark, taken before it was read.
int watch(int (*answer)(), const std::string &dir, std::map<int, published> &contests,
          file_mark config)
{
    std::signal(SIGTERM, stop);
    std::signal(SIGINT, stop);
    const int notify = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    std::set<std::string> watched;
    const auto watch_folders = [&]() {
        if (notify < 0)
            return;
        std::set<std::string> folders{folder_of(qor_config_file())};
        for (const auto &c : contests)
            for (const std::string &f : c.second.files)
                folders.insert(folder_of(f));
        for (const std::string &f : folders)
            if (watched.insert(f).second)
                ::inotify_add_watch(notify, f.c_str(),
                                    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                        IN_DELETE | IN_ATTRIB);
    };
    watch_folders();
    while (!stopping) {
        pollfd p{notify, POLLIN, 0};
        ::poll(&p, notify < 0 ? 0 : 1, 250);
        if (notify >= 0) {
            char events[4096];
            while (::read(notify, events, sizeof events) > 0) {
            }
        }
        if (stopping)
            break;
        const file_mark now_config = mark_of(qor_config_file());
        if (now_config != config) {
            config = now_config;
            parse_xml_config();
            contests.clear();
            for (const int number : site_contests())
                contests[number] = publish_contest(answer, dir, number);
            watch_folders();
            continue;
        }
        const long long now = static_cast<long long>(std::time(nullptr));
        const long long now_ns = clock_ns(CLOCK_MONOTONIC);
        for (auto &c : contests) {
            bool changed = now_ns >= c.second.again_ns || now >= c.second.until;
            for (size_t i = 0; !changed && i < c.second.files.size(); ++i)
                changed = mark_of(c.second.files[i]) != c.second.marks[i];
            if (changed)
                c.second = publish_contest(answer, dir, c.first);
        }
        watch_folders();
    }
    if (notify >= 0)
        ::close(notify);
    return 0;
}

} // namespace

int publish_main(int argc, char **argv, int (*answer)())
{
    std::string dir;
    bool keep_watching = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--publish") == 0 && i + 1 < argc && dir.empty() && argv[i + 1][0])
            dir = argv[++i];
        else if (std::strcmp(argv[i], "--watch") == 0 && !keep_watching)
            keep_watching = true;
        else {
            std::fputs(usage, stderr);
            return 2;
        }
    }
    if (dir.empty()) {
        std::fputs(usage, stderr);
        return 2;
    }
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    struct stat s {
    };
    if (::stat(dir.c_str(), &s) != 0 || !S_ISDIR(s.st_mode)) {
        std::fprintf(stderr, "standings: %s is no directory\n", dir.c_str());
        return 1;
    }
    {
        const int fd = ::open(qor_config_file(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            std::fprintf(stderr, "standings: cannot read the site configuration %s\n",
                         qor_config_file());
            return 1;
        }
        ::close(fd);
    }
    const file_mark config = mark_of(qor_config_file());
    parse_xml_config();
    std::map<int, published> contests;
    bool failed = false;
    for (const int number : site_contests()) {
        contests[number] = publish_contest(answer, dir, number);
        failed = failed || contests[number].failed;
    }
    if (keep_watching)
        return watch(answer, dir, contests, config);
    return failed ? 1 : 0;
}
