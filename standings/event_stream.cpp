// event_stream.cpp - the event feed's open answer: the objects, then their changes
// as the runlog and the clock bring them.
#include "event_stream.h"

#include "contest/contest.h"
#include "contest/contest_clock.h"
#include "core/http_out.h"
#include "core/internal/number_scan.h"
#include "web/cgi_params.h"
#include "web/contest_api.h"
#include "web/event_feed.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace
{

const long long default_poll_ms = 1000;        // the runlog is looked at once a second
const long long default_keepalive_ms = 120000; // the API's keep-alive interval
const long long longest_interval_ms = 86400000;

// The interval of environment variable `name` in milliseconds, else `usual`.
long long interval_of(const char *name, long long usual)
{
    const char *const text = std::getenv(name);
    if (!text || !*text)
        return usual;
    const char *at = text;
    int value = 0;
    if (scan_int_in_range(&at, &value) != 1 || *at != '\0' || value < 1 ||
        value > longest_interval_ms)
        return usual;
    return value;
}

long long now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// What tells that a file changed: its inode, size and modification time (or that
// it is missing).
struct file_mark {
    bool present = false;
    ino_t inode = 0;
    off_t size = 0;
    long long mtime_ns = 0;

    bool operator!=(const file_mark &o) const
    {
        return present != o.present || inode != o.inode || size != o.size || mtime_ns != o.mtime_ns;
    }
};

std::vector<file_mark> marks_of(const std::vector<std::string> &files)
{
    std::vector<file_mark> marks(files.size());
    for (size_t i = 0; i < files.size(); ++i) {
        struct stat st {
        };
        if (::stat(files[i].c_str(), &st) != 0)
            continue;
        marks[i].present = true;
        marks[i].inode = st.st_ino;
        marks[i].size = st.st_size;
        marks[i].mtime_ns =
            static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
    }
    return marks;
}

// The first moment of the contest after the clock's now: when the server's clock
// reaches it, the state (and with the freeze, the judgements) change. -1 for none.
long long next_moment(const contest_clock &k)
{
    const long long moments[] = {k.start, k.freeze.begins, k.end, k.freeze.lifts, k.final_at};
    long long next = -1;
    for (const long long m : moments)
        if (m > k.now && (next < 0 || m < next))
            next = m;
    return next;
}

// An inotify descriptor watching the folders of the files (ejudge writes a new
// runlog beside the old one and renames it over it); -1 when none can be made.
int watch_folders(const std::vector<std::string> &files)
{
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd < 0)
        return -1;
    std::set<std::string> folders;
    for (const std::string &f : files) {
        const size_t slash = f.rfind('/');
        folders.insert(slash == std::string::npos ? "." : slash == 0 ? "/" : f.substr(0, slash));
    }
    int watched = 0;
    for (const std::string &folder : folders)
        if (::inotify_add_watch(fd, folder.c_str(),
                                IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_CREATE |
                                    IN_DELETE | IN_MODIFY | IN_ATTRIB) >= 0)
            ++watched;
    if (watched == 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Reads every notice waiting on fd. Returns whether there was one.
bool drain(int fd)
{
    bool any = false;
    alignas(struct inotify_event) char notices[4096];
    for (ssize_t n; (n = ::read(fd, notices, sizeof notices)) > 0;)
        any = true;
    return any;
}

// Writes the notifications one line at a time, each flushed. Returns false once the
// client is gone.
bool send(const std::string &lines)
{
    size_t at = 0;
    while (at < lines.size()) {
        size_t end = lines.find('\n', at);
        end = end == std::string::npos ? lines.size() : end + 1;
        if (std::fwrite(lines.data() + at, 1, end - at, stdout) != end - at ||
            std::fflush(stdout) != 0)
            return false;
        at = end;
    }
    return true;
}

struct contest_deleter {
    void operator()(contest *c) const
    {
        free_contest(c);
    }
};

} // namespace

int stream_event_feed(const contest *c, const contest_clock &k, const contest_api_view &view,
                      const std::vector<std::string> &runlogs, const feed_reload &reload)
{
    // a client that goes away ends the answer at the next write, not the process
    std::signal(SIGPIPE, SIG_IGN);
    char token[64] = "";
    const bool resumed = getcgikey(token, params, n_params, "since_token") == 0;
    char stream[16] = "";
    const bool follow =
        getcgikey(stream, params, n_params, "stream") != 0 || std::string(stream) != "false";

    start_http_output("application/x-ndjson");
    std::vector<feed_object> objects;
    event_feed_objects(c, &k, &view, &objects);
    event_feed feed;
    if (!send(feed.begin(objects, resumed ? token : nullptr)) || std::fflush(stdout) != 0)
        return 0;
    if (!follow || feed.ended())
        return 0;

    const long long poll_ms = interval_of("QOR_FEED_POLL_MS", default_poll_ms);
    const long long keepalive_ms = interval_of("QOR_FEED_KEEPALIVE_MS", default_keepalive_ms);
    const std::vector<std::string> files = runlogs;
    const int notices = watch_folders(files);
    std::vector<file_mark> marks = marks_of(files);
    // the server's clock moves the contest only when the runlog gives no current_time
    const bool server_clock = c->current_time == 0;
    long long moment = next_moment(k);
    long long last_sent = now_ms();
    bool stale = false; // a change was seen that the objects do not show yet

    for (;;) {
        const long long since_sent = now_ms() - last_sent;
        long long wait = poll_ms;
        if (keepalive_ms - since_sent < wait)
            wait = keepalive_ms - since_sent > 0 ? keepalive_ms - since_sent : 0;
        if (notices >= 0) {
            struct pollfd p {
                notices, POLLIN, 0
            };
            if (::poll(&p, 1, static_cast<int>(wait)) > 0 && drain(notices))
                stale = true;
        } else {
            ::usleep(static_cast<useconds_t>(wait * 1000));
        }
        const std::vector<file_mark> seen = marks_of(files);
        for (size_t i = 0; i < seen.size(); ++i)
            stale = stale || seen[i] != marks[i];
        marks = seen;
        if (server_clock && moment >= 0 && static_cast<long long>(std::time(nullptr)) >= moment)
            stale = true;

        if (stale) {
            const std::unique_ptr<contest, contest_deleter> fresh(new_contest());
            contest_clock clock{};
            // a runlog being written reads as no whole one: it is read again at the
            // next look
            if (fresh && reload(fresh.get(), &clock) == 0) {
                stale = false;
                moment = next_moment(clock);
                event_feed_objects(fresh.get(), &clock, &view, &objects);
                const std::string lines = feed.update(objects);
                if (!lines.empty()) {
                    if (!send(lines))
                        break;
                    last_sent = now_ms();
                }
                if (feed.ended())
                    break;
            }
        }
        if (now_ms() - last_sent >= keepalive_ms) {
            if (!send("\n"))
                break;
            last_sent = now_ms();
        }
    }
    if (notices >= 0)
        ::close(notices);
    return 0;
}
