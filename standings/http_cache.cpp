// http_cache.cpp - the validators and the keeping time of the standings program's
// public answers, and the 304 answer that spares a cache the whole work.
#include "http_cache.h"

#include "contest/contest.h"
#include "contest/contest_clock.h"
#include "contest/standings_pass.h"
#include "core/http_out.h"
#include "file_io.h"
#include "site/registration.h"
#include "site/site_config.h"
#include "web/cgi_params.h"

#include <cctype>
#include <cinttypes>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

const char entry_magic[] = "qor-standings-cache 1";
const long long never = LLONG_MAX;

// A file an answer was read from, as stat and its first line show it.
struct file_mark {
    std::string path;
    long long dev = 0, ino = 0, size = 0, mtime_s = 0, mtime_ns = 0, ctime_s = 0, ctime_ns = 0;
    std::string head; // digest of the first line
};

struct request_state {
    bool begun = false;
    int number = 0;
    std::string query;
    std::string config;       // digest of the site configuration's bytes (the entry's key)
    std::string shown;        // digest of what of the configuration the answer shows
    std::string filters;      // the query's filters, "" for none
    std::string registration; // digest of the registration's files, for a table
    std::string script;       // digest of the script's name
    bool gzip = false;        // the answer goes out gzip-compressed
    long long begun_ns = 0;   // when the request began, in nanoseconds of the Unix clock
    std::vector<file_mark> files;
    long long until = never; // the clock leaves the answer as it is before this moment
    bool has_body = true;
    bool vary_sent = false;
    std::string sent; // the ETag line's value
};
request_state st;

uint64_t fnv(const std::string &text, uint64_t h = 1469598103934665603ULL)
{
    for (const unsigned char ch : text) {
        h ^= ch;
        h *= 1099511628211ULL;
    }
    return h;
}

std::string hex16(uint64_t v)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

// The digest of the first line of path (at most 4 KiB of it); "" when unreadable.
std::string head_digest(const char *path)
{
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return "";
    char block[4096];
    const ssize_t n = ::read(fd, block, sizeof block);
    ::close(fd);
    if (n < 0)
        return "";
    size_t len = static_cast<size_t>(n);
    const void *nl = std::memchr(block, '\n', len);
    if (nl)
        len = static_cast<size_t>(static_cast<const char *>(nl) - block);
    return hex16(fnv(std::string(block, len)));
}

// Marks the file at path as it is now; a missing file is marked "absent", so that
// one that appears later (a contest description that was not there) tells the
// entry apart too.
void mark_file(const std::string &path, file_mark *m)
{
    struct stat s {
    };
    m->path = path;
    if (::stat(path.c_str(), &s) != 0) {
        m->head = "absent";
        return;
    }
    m->dev = static_cast<long long>(s.st_dev);
    m->ino = static_cast<long long>(s.st_ino);
    m->size = static_cast<long long>(s.st_size);
    m->mtime_s = static_cast<long long>(s.st_mtim.tv_sec);
    m->mtime_ns = static_cast<long long>(s.st_mtim.tv_nsec);
    m->ctime_s = static_cast<long long>(s.st_ctim.tv_sec);
    m->ctime_ns = static_cast<long long>(s.st_ctim.tv_nsec);
    m->head = head_digest(path.c_str());
}

std::string mark_text(const file_mark &m)
{
    return std::to_string(m.dev) + " " + std::to_string(m.ino) + " " + std::to_string(m.size) +
           " " + std::to_string(m.mtime_s) + " " + std::to_string(m.mtime_ns) + " " +
           std::to_string(m.ctime_s) + " " + std::to_string(m.ctime_ns) + " " + m.head;
}

// The entry's file: <dir>/<contest>.<query> with every byte of the query that is
// no letter, digit or '-' written '_', then ".<digest of the filters>" when the query
// has any.
std::string entry_path()
{
    std::string name = std::to_string(st.number) + ".";
    for (const char ch : st.query)
        name += (std::isalnum(static_cast<unsigned char>(ch)) || ch == '-') ? ch : '_';
    if (!st.filters.empty())
        name += "." + hex16(fnv(st.filters));
    return std::string(cache_dir) + "/" + name;
}

bool caching_to_dir()
{
    return st.begun && cache_dir[0] == '/';
}

// An entry as kept: its lines.
struct entry {
    std::string tag;
    long long modified = -1;
    long long until = never;
};

bool read_entry(entry *e)
{
    const std::string text = file_bytes(entry_path());
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t nl = text.find('\n', at);
        if (nl == std::string::npos)
            return false; // cut short
        lines.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    if (lines.size() < 7 || lines[0] != entry_magic || lines[1] != "config " + st.config ||
        lines[2] != "script " + st.script || lines[3].compare(0, 4, "tag ") != 0 ||
        lines[4].compare(0, 9, "modified ") != 0 || lines[5].compare(0, 6, "until ") != 0)
        return false;
    e->tag = lines[3].substr(4);
    e->modified = std::strtoll(lines[4].c_str() + 9, nullptr, 10);
    e->until = std::strtoll(lines[5].c_str() + 6, nullptr, 10);
    if (e->tag.size() != 16)
        return false;
    size_t files = 0;
    for (size_t i = 6; i < lines.size(); ++i) {
        if (lines[i] == "end")
            return files > 0 && i + 1 == lines.size();
        // file <path>\t<mark>
        if (lines[i].compare(0, 5, "file ") != 0)
            return false;
        const size_t tab = lines[i].find('\t');
        if (tab == std::string::npos)
            return false;
        file_mark now;
        mark_file(lines[i].substr(5, tab - 5), &now);
        if (mark_text(now) != lines[i].substr(tab + 1))
            return false;
        ++files;
    }
    return false;
}

void write_entry(const std::string &tag, long long modified)
{
    // only the table and the scoreboard are answered from an entry
    if (!caching_to_dir() || st.files.empty() || (st.query != "html" && st.query != "json"))
        return;
    // a file changed since the request began may have been read before or after its
    // change: its mark (taken after the reading) could then stand for bytes the answer
    // never saw, and the entry would answer 304 for them. Such an answer keeps no entry.
    // The file system stamps a change with a clock that may lag by a tick: allow 50 ms.
    for (const file_mark &m : st.files)
        if (m.head != "absent" && m.ctime_s * 1000000000LL + m.ctime_ns >= st.begun_ns - 50000000LL)
            return;
    std::string text = std::string(entry_magic) + "\nconfig " + st.config + "\nscript " +
                       st.script + "\ntag " + tag + "\nmodified " + std::to_string(modified) +
                       "\nuntil " + std::to_string(st.until) + "\n";
    for (const file_mark &m : st.files) {
        if (m.path.find('\n') != std::string::npos || m.path.find('\t') != std::string::npos)
            return;
        text += "file " + m.path + "\t" + mark_text(m) + "\n";
    }
    text += "end\n";
    replace_by_rename(entry_path(), text);
}

// The opaque tags of an If-None-Match value ("*" as itself); weak ones count
// as their opaque part, as If-None-Match compares them.
bool tag_listed(const char *header, const std::string &tag)
{
    const std::string text(header);
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == ','))
            ++i;
        if (i >= text.size())
            break;
        if (text[i] == '*')
            return true;
        if (text.compare(i, 2, "W/") == 0)
            i += 2;
        if (i >= text.size() || text[i] != '"')
            return false;
        const size_t close = text.find('"', i + 1);
        if (close == std::string::npos)
            return false;
        if (text.compare(i + 1, close - i - 1, tag) == 0)
            return true;
        i = close + 1;
    }
    return false;
}

// An IMF-fixdate ("Sun, 06 Nov 1994 08:49:37 GMT") as Unix time; -1 for any other text.
long long http_date_value(const char *text)
{
    struct tm t {
    };
    const char *end = ::strptime(text, "%a, %d %b %Y %H:%M:%S GMT", &t);
    if (!end || *end)
        return -1;
    return static_cast<long long>(::timegm(&t));
}

std::string http_date(long long moment)
{
    const time_t t = static_cast<time_t>(moment);
    struct tm g {
    };
    ::gmtime_r(&t, &g);
    char text[64];
    std::strftime(text, sizeof text, "%a, %d %b %Y %H:%M:%S GMT", &g);
    return text;
}

// The tag as the answer sends it: with "-gz" for the gzip encoding.
std::string sent_tag(const std::string &tag)
{
    return st.gzip ? tag + "-gz" : tag;
}

// Whether the request's validators match the answer.
bool not_modified(const std::string &tag, long long modified)
{
    const char *const match = std::getenv("HTTP_IF_NONE_MATCH");
    if (match && *match)
        return tag_listed(match, sent_tag(tag));
    const char *const since = std::getenv("HTTP_IF_MODIFIED_SINCE");
    if (!since || !*since || modified < 0)
        return false;
    const long long at = http_date_value(since);
    return at >= 0 && modified <= at;
}

void print_validators(const std::string &tag, long long modified)
{
    cache_print_vary();
    st.sent = "\"" + sent_tag(tag) + "\"";
    std::printf("ETag: %s\n", st.sent.c_str());
    if (modified >= 0)
        std::printf("Last-Modified: %s\n", http_date(modified).c_str());
    const int m = cache_max_age > 0 ? cache_max_age : 0;
    const int s = cache_stale > 0 ? cache_stale : 0;
    if (m == 0)
        std::printf("Cache-Control: public, no-cache\n");
    else if (s == 0)
        std::printf("Cache-Control: public, max-age=%d, s-maxage=%d\n", m, m);
    else
        std::printf("Cache-Control: public, max-age=%d, s-maxage=%d, stale-while-revalidate=%d\n",
                    m, m, s);
}

void answer_304(const std::string &tag, long long modified)
{
    std::printf("Status: 304 Not Modified\n");
    print_validators(tag, modified);
    std::printf("\n");
    qor_html_started = 1;
    st.has_body = false;
}

int resolution()
{
    return cache_clock > 1 ? cache_clock : 1;
}

bool conditional()
{
    const char *const match = std::getenv("HTTP_IF_NONE_MATCH");
    const char *const since = std::getenv("HTTP_IF_MODIFIED_SINCE");
    return (match && *match) || (since && *since);
}

} // namespace

void cache_begin(int number, const std::string &query, bool gzip)
{
    st.begun = true;
    struct timespec now {
    };
    ::clock_gettime(CLOCK_REALTIME, &now);
    st.begun_ns = static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
    st.number = number;
    st.query = query;
    // the entry's key, needed only where entries are kept: the whole configuration,
    // the ejudge paths that say which files an answer is read from included
    if (caching_to_dir())
        st.config = cache_digest(file_bytes(qor_config_file()));
    st.script = cache_digest(qor_ownname ? qor_ownname : "");
    st.gzip = gzip;
}

bool cache_answer_early()
{
    if (!caching_to_dir() || !conditional())
        return false;
    entry e;
    if (!read_entry(&e))
        return false;
    if (e.until != never && static_cast<long long>(std::time(nullptr)) >= e.until)
        return false;
    if (!not_modified(e.tag, e.modified))
        return false;
    answer_304(e.tag, e.modified);
    return true;
}

namespace
{

// Notes the file at path, once however often an answer reads it (an event feed
// reads its contest again and again): marked for the entry where entries are kept,
// else only its path (cache_report).
void note_mark(const std::string &path)
{
    for (const file_mark &m : st.files)
        if (m.path == path)
            return;
    file_mark m;
    if (caching_to_dir())
        mark_file(path, &m);
    else
        m.path = path;
    st.files.push_back(m);
}

} // namespace

void cache_note_files(const contest *c, int number)
{
    if (!st.begun || !c)
        return;
    std::vector<std::string> paths;
    char description[1100];
    std::snprintf(description, sizeof description, "%s/contests/%06d.xml", ejudge_data, number);
    paths.push_back(description);
    const std::string runlog = c->runlog_path;
    static const std::string tail = "/var/status/dir/external.xml";
    if (runlog.size() > tail.size() &&
        runlog.compare(runlog.size() - tail.size(), tail.size(), tail) == 0)
        paths.push_back(runlog.substr(0, runlog.size() - tail.size()) + "/conf/serve.cfg");
    paths.push_back(runlog);
    for (const std::string &p : paths)
        if (!p.empty())
            note_mark(p);
}

void cache_note_filters(const std::string &filters)
{
    st.filters = filters;
}

void cache_note_registration(const std::string &folder)
{
    if (!st.begun || folder.empty())
        return;
    // the files a registration is read from (site/registration.h), each marked even
    // when absent: one that appears changes what is read
    for (const char *name : {"teams.json", "organizations.json", "groups.json", "teams.csv"})
        note_mark(folder + "/" + name);
}

void cache_note_teams(const registration *r)
{
    if (!st.begun || st.query != "html" || !r)
        return;
    // what a public table and its form can show of the record, whichever form the data
    // came in: the groups that are not hidden, and the teams that are not hidden with
    // their organizations, countries and groups
    std::string text;
    const auto field = [&text](const std::string &value) {
        text += value;
        text += '\0';
    };
    for (int i = 0; i < r->n_groups; ++i)
        if (!r->groups[i].hidden)
            field(r->groups[i].id), field(r->groups[i].name);
    for (int i = 0; i < r->n_teams; ++i) {
        const reg_team &t = r->teams[i];
        if (t.hidden)
            continue;
        field("team " + std::to_string(t.user_id)), field(t.name), field(t.country);
        if (t.organization >= 0 && t.organization < r->n_organizations) {
            const reg_organization &o = r->organizations[t.organization];
            field(o.id), field(o.name), field(o.formal_name), field(o.country);
        }
        for (int g = 0; g < t.n_groups && g < MAX_TEAM_GROUPS; ++g)
            if (t.groups[g] >= 0 && t.groups[g] < r->n_groups && !r->groups[t.groups[g]].hidden)
                field(r->groups[t.groups[g]].id);
        field("end");
    }
    st.registration = cache_digest(text);
}

void cache_note_clock(const contest_clock &k, bool now_from_header)
{
    if (!st.begun || now_from_header)
        return;
    long long next = never;
    const long long moments[] = {k.start, k.freeze.begins, k.end, k.freeze.lifts, k.final_at};
    for (const long long m : moments)
        if (m > k.now && m < next)
            next = m;
    const int res = resolution();
    const bool running = k.started && !k.over;
    long long step;
    if (running)
        step = k.start + (k.elapsed - k.elapsed % res) + res;
    else
        step = k.now - k.now % res + res;
    // the table of a contest that does not run shows no clock that moves
    if (running || st.query != "html")
        next = step < next ? step : next;
    if (next < st.until)
        st.until = next;
}

contest_clock cache_shown_clock(const contest_clock &k)
{
    contest_clock shown = k;
    const int res = resolution();
    if (k.started && !k.over) {
        shown.elapsed = k.elapsed - k.elapsed % res;
        shown.now = k.now - (k.elapsed - shown.elapsed);
    } else {
        shown.now = k.now - k.now % res;
    }
    return shown;
}

long long cache_last_modified(const contest *c, const contest_clock &k)
{
    long long latest = -1;
    const long long moments[] = {k.start, k.freeze.begun ? k.freeze.begins : -1,
                                 k.over ? k.end : -1, k.freeze.lifted ? k.freeze.lifts : -1,
                                 k.final_results ? k.final_at : -1};
    for (const long long m : moments)
        if (m > latest && m <= k.now)
            latest = m;
    if (!k.started)
        return latest;
    if (!k.over) {
        const contest_clock shown = cache_shown_clock(k);
        if (shown.now > latest)
            latest = shown.now;
    }
    // the runs the board shows: none of a team left out of it (a hidden one)
    for (int i = 0; c && i < c->submit_count; ++i) {
        const submit &s = c->submit_table[i];
        if (s.status >= 100 || !run_in_table(c, s) || run_place(c, s, false) == run_uncounted)
            continue;
        const long long at = run_moment(&k, s);
        if (at > latest)
            latest = at;
    }
    return latest < k.now ? latest : k.now;
}

bool cache_public_answer(const std::string &content, const std::string &clock, long long modified)
{
    // a request that did not begin as a public one (the jury's) carries no validators
    if (!st.begun)
        return false;
    // the table shows the stylesheet, the medal winners and the page's refresh; the
    // rest of the configuration shows through the scoreboard (the scoring, the
    // merged members, the TSC rules), which every answer's content follows
    if (st.query == "html") {
        medal_counts m{};
        seek_contest_medals(st.number, &m);
        st.shown = cache_digest(std::string(css_path) + "\n" + std::to_string(m.gold) + " " +
                                std::to_string(m.silver) + " " + std::to_string(m.bronze) + " " +
                                std::to_string(cache_refresh));
    }
    const std::string tag = cache_digest(
        content + "\n" + st.shown + "\n" + std::to_string(st.number) + "\n" + st.query + "\n" +
        st.script + "\n" + clock + (st.filters.empty() ? "" : "\nfilters " + st.filters) +
        (st.registration.empty() ? "" : "\nregistration " + st.registration));
    write_entry(tag, modified);
    if (conditional() && not_modified(tag, modified)) {
        answer_304(tag, modified);
        return true;
    }
    print_validators(tag, modified);
    return false;
}

std::string cache_sent_tag()
{
    return st.sent;
}

std::string cache_digest(const std::string &text)
{
    return hex16(fnv(text));
}

std::string cache_report()
{
    std::string text = std::to_string(st.until) + "\n";
    for (const file_mark &m : st.files)
        text += m.path + "\n";
    return text;
}

void cache_print_vary()
{
    if (in_cgi && !qor_html_started && !st.vary_sent)
        std::printf("Vary: Accept-Encoding\n");
    st.vary_sent = true;
}

bool cache_answer_has_body()
{
    return st.has_body;
}
