// standings.cpp - the CGI program that shows a contest's standings or one of its
// submissions.
//
// One request, one page:
//   standings[/N][?contest=N]      the standings table of contest N
//   standings/N?submit=K           submission K (an index into the contest's
//                                  submission table) with its source
// The contest is the "contest" parameter, else the number in the path after the
// script name, else the site's default contest. The site configuration names
// the contests the site serves and the scoring system of each; no other contest
// is shown. Links and forms of the page point at "<script>/N", so that the
// viewer opened from a table shows a submission of the same contest.
//
//   standings/N?format=json        the standings as a JSON scoreboard
//   standings/N?view=jury[&...]    the jury's view of any of these: every run
//                                  counts, the freeze included, and every source
//                                  opens at any time
// The contest is shown with the table of its scoring system (acm, score, cpr,
// tsc, icpc); a contest listed with a scoring name the program does not know is
// not shown at all. When the site configuration gives the contest medal counts, an
// acm or icpc table marks the rows of the medal winners (contest/awards.h).
//
// "Now" is the runlog header's current_time, else the server's clock; the freeze
// and the end of the contest follow from it (contest/contest_clock.h). Runs
// in the freeze count for nobody until the freeze lifts, in every table and in
// the JSON. A TSC contest gets its elimination events on the time line before the
// passes run, at the moments its table header counts down to. Sources are shown
// only once the contest is over and its freeze has lifted; before, every submit
// request gets the same refusal, whatever its number.
//
// The jury's view is served only to a judge of the contest: the web server
// authenticates and passes the login as REMOTE_USER, and the contest's description
// must list it as a cap (site/coach_list.h). Without a login the answer is 401,
// with another login 403. Jury answers carry "Cache-Control: private, no-store"
// and a notice that the page is not public; public answers never depend on who
// asks.
//
// A contest with registration data (registration_view.h) shows its teams'
// organizations, countries and group winners; its hidden teams are left out of
// every public answer; the table, the JSON and the API's scoreboard take the filters
// group (group_id), organization (organization_id), country and
// best_per_organization.
//
// A contest with a merge list in the site configuration is a combined one: the
// listed contests are loaded and the later ones merged into the first, whose name,
// times and banner the combined contest has; each member's runs count as its own
// clock counts them (its freeze hides them while it is frozen), and sources open
// once every member's results are final. A judge of the first contest is a judge
// of the combined one. A user of several of them shows once, and the merge's
// warning about such a user is written once per id.
//
// Under <script>/api the contests answer as the ICPC Contest API (version 2023-06,
// web/contest_api.h) does, read-only and public:
//   api                              the API information
//   api/contests                     every contest the site serves that loads
//   api/contests/N                   contest N
//   api/contests/N/E[/ID]            its endpoint E (state, judgement-types,
//                                    languages, problems, groups, organizations,
//                                    teams, submissions, judgements, scoreboard,
//                                    awards), or the object ID of a collection
//   api/contests/N/event-feed        its event feed (event_stream.h): NDJSON, open
//                                    until the contest is finalized
// with the freeze kept as the public pages keep it; the awards go by the contest's
// medal counts, on the public board. Only GET is answered (any other
// method gets 405); a failure is a JSON object of its code and message.
//
// Under <script>/jury/api the same paths answer as the jury's view does: every run
// counts, the freeze included, for a judge of the contest only (the web server
// asks for the login; 401 without one, 403 for a login that is no judge), and every
// answer, a refusal too, carries "Cache-Control: private, no-store". There
//   jury/api                         the API information, to any login
//   jury/api/contests                the contests whose judge the login is
//   jury/api/contests/N/submissions/ID/files
//                                    the zip archive of the run's source
// and each submission's files name that archive.
//
// From a shell, `standings --package DIR N` (or `--runlog FILE`) writes the
// contest package of a contest into DIR, each file the bytes of the API's answer
// (standings/package.h).
//
// Every failure ends with an error page and exit status 1; a failure found
// before the page begins also sets the HTTP status of the answer.
//
// Every answer says "Vary: Accept-Encoding". When the request's
// HTTP_ACCEPT_ENCODING allows gzip, everything the page writes on standard output
// is collected in a memory file and, at exit, sent with its CGI header lines as
// they are plus "Content-Encoding: gzip", and the body compressed; a 304 answer
// and the event feed, which goes out as it is made, are sent as they are.
//
// Public answers carry the validators and the keeping time of http_cache.h, and a
// conditional request may be answered 304 before the contest is read; jury answers
// and every failure say "Cache-Control: private, no-store".
#include "event_stream.h"

#include "contest/awards.h"
#include "contest/contest.h"
#include "contest/contest_clock.h"
#include "contest/contest_merge.h"
#include "contest/scoring_system.h"
#include "contest/standings_pass.h"
#include "core/internal/file_ptr.h"
#include "core/tracked_mem.h"
#include "ejudge/contest_load.h"
#include "ejudge/ej_runlog.h"
#include "ejudge/serve_cfg.h"
#include "file_io.h"
#include "gzip_body.h"
#include "http_cache.h"
#include "page_refresh.h"
#include "publish.h"
#include "site/coach_list.h"
#include "site/site_config.h"
#include "web/cgi_params.h"
#include "web/contest_api.h"
#include "web/contest_type.h"
#include "web/html_page.h"
#include "web/json_board.h"
#include "web/page_request.h"
#include "web/submit_view.h"
#include "xml/name_decode.h"

#include "package.h"
#include "registration_view.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace
{

const int max_merged = 100; // contests of one merge list

const char jury_notice[] =
    "<p class=\"jury\"><b>Jury's view</b>: every run counts, the freeze included. "
    "This page is not public.</p>";

struct contest_deleter {
    void operator()(contest *c) const
    {
        free_contest(c);
    }
};
using contest_ptr = std::unique_ptr<contest, contest_deleter>;

// Whether an Accept-Encoding value allows gzip: a "gzip" (or "x-gzip") coding, or
// "*" when gzip is not named, whose q value is not 0.
bool accepts_gzip(const char *header)
{
    if (!header)
        return false;
    bool named = false;
    bool allowed = false;
    bool star = false;
    const std::string text(header);
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find(',', pos);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(pos, end - pos);
        pos = end + 1;
        std::string coding;
        size_t i = 0;
        while (i < item.size() && (item[i] == ' ' || item[i] == '\t'))
            i++;
        while (i < item.size() && item[i] != ';' && item[i] != ' ' && item[i] != '\t')
            coding += static_cast<char>(std::tolower(static_cast<unsigned char>(item[i++])));
        bool zero = false;
        const size_t q = item.find("q=", i);
        if (q != std::string::npos) {
            const char *v = item.c_str() + q + 2;
            zero = std::strtod(v, nullptr) <= 0.0;
        }
        if (coding == "gzip" || coding == "x-gzip") {
            named = true;
            allowed = allowed || !zero;
        } else if (coding == "*") {
            star = !zero;
        }
    }
    return named ? allowed : star;
}

// The memory file that collects the page, and the real standard output.
int page_fd = -1;
int client_fd = -1;

// At exit: the collected page goes to the client, its body compressed.
void send_page()
{
    if (page_fd < 0)
        return;
    std::fflush(stdout);
    ::lseek(page_fd, 0, SEEK_SET);
    const std::string page = read_all(page_fd);
    ::dup2(client_fd, STDOUT_FILENO);
    ::close(page_fd);
    page_fd = -1;
    // CGI header lines end at the first empty line
    const size_t end = page.find("\n\n");
    const std::string body = end == std::string::npos ? "" : page.substr(end + 2);
    // level 3 packs a table about as well as the default level in less than half its time
    const std::string packed = end == std::string::npos ? "" : gzip_body(body, 3, 8);
    if (end == std::string::npos || (packed.empty() && !body.empty()) || !cache_answer_has_body()) {
        write_all(STDOUT_FILENO, page.data(), page.size());
        return;
    }
    const std::string head = page.substr(0, end + 1) + "Content-Encoding: gzip\n\n";
    write_all(STDOUT_FILENO, head.data(), head.size());
    write_all(STDOUT_FILENO, packed.data(), packed.size());
}

// Starts collecting standard output for send_page. Returns false (and output
// goes out as it is) when no memory file can be made.
bool collect_page()
{
    std::fflush(stdout);
    const int fd = ::memfd_create("standings-page", MFD_CLOEXEC);
    if (fd < 0)
        return false;
    const int saved = ::dup(STDOUT_FILENO);
    if (saved < 0 || ::dup2(fd, STDOUT_FILENO) < 0) {
        if (saved >= 0)
            ::close(saved);
        ::close(fd);
        return false;
    }
    page_fd = fd;
    client_fd = saved;
    std::atexit(send_page);
    return true;
}

// Prints the HTTP status line of a failed request (when no header went out yet)
// and the error page. Returns the exit status of a failed request.
// An API request answers its failures as JSON objects; a quiet one (a contest of
// the API's list that does not load) answers nothing.
struct api_path {
    bool active = false;  // the path lies under /api
    bool jury = false;    // under /jury/api
    bool files = false;   // jury/api/contests/N/submissions/ID/files
    bool quiet = false;   // failures print nothing
    bool list = false;    // api/contests
    std::string contest;  // the contest's id ("" for the API information)
    std::string endpoint; // "" for the contest itself
    std::string id;       // the object's id; "" for the collection
    bool has_id = false;
    bool too_deep = false; // more segments than any endpoint has
};
api_path api;

// The runlogs the last prepared contest was read from, for the event feed to watch.
std::vector<std::string> runlogs_read;

// Whether a Cache-Control line went out.
bool cache_control_sent = false;

// Marks the answer as one no cache keeps: once, while the header is open.
void keep_private()
{
    if (in_cgi && !qor_html_started && !cache_control_sent) {
        std::printf("Cache-Control: private, no-store\n");
        cache_control_sent = true;
    }
    cache_print_vary();
}

int fail(const char *http_status, const char *message)
{
    if (api.quiet)
        return 1;
    if (in_cgi && !qor_html_started)
        std::printf("Status: %s\n", http_status);
    keep_private(); // a failure is kept by no cache
    if (api.active) {
        start_http_output("application/json");
        std::fputs(contest_api_error(std::atoi(http_status), message).c_str(), stdout);
        return 1;
    }
    html_out_error(message);
    return 1;
}

// A request number: 1 to 9 decimal digits and nothing else, at most max.
// Returns the number, or -1 when the text is not one.
int parse_number(const char *text, int max)
{
    if (!text || !*text)
        return -1;
    long value = 0;
    int digits = 0;
    for (const char *p = text; *p; ++p) {
        if (*p < '0' || *p > '9' || ++digits > 9)
            return -1;
        value = value * 10 + (*p - '0');
    }
    return value <= max ? static_cast<int>(value) : -1;
}

// The contest number of the request: 0 when the request names none, -1 when
// it names one badly; for an API request, -2 when its id is no contest number.
int requested_contest()
{
    if (api.active) {
        const int n = parse_number(api.contest.c_str(), max_contest_number);
        return n > 0 ? n : -2;
    }
    char value[32] = "";
    if (getcgikey(value, params, n_params, "contest") == 0) {
        const int n = parse_number(value, max_contest_number);
        return n > 0 ? n : -1;
    }
    const char *path_info = std::getenv("PATH_INFO");
    if (path_info && *path_info) {
        const int n = path_info[0] == '/' ? parse_number(path_info + 1, max_contest_number) : -1;
        return n > 0 ? n : -1;
    }
    return 0;
}

// Sources are private until the results are final: the contest is over and its
// freeze has lifted. The jury sees them at any time.
int show_submit(contest *c, const contest_clock &k, bool jury, const page_request &page)
{
    // the refusal comes before the number is looked at, so that it tells nothing
    // of the runs that exist
    if (!k.final_results && !jury)
        return fail("403 Forbidden", "Sources are shown once the contest is over!");
    char value[32] = "";
    getcgikey(value, params, n_params, "submit");
    const int index = parse_number(value, MAX_SUBMITS - 1);
    if (index < 0)
        return fail("400 Bad Request", "Bad submit number!");
    if (!submit_index_valid(c, index))
        return fail("404 Not Found", "No such submission!");
    if (!submit_source_readable(c, index))
        return fail("404 Not Found", "No submission source!");
    return print_submit_page(c, index, &page) == 0 ? 0 : 1;
}

// Which of two values the request's parameter `key` has: 0 when it is absent or
// `usual`, 1 when it is `other`, -1 for any other value.
int requested_choice(const char *key, const char *usual, const char *other)
{
    char value[16] = "";
    if (getcgikey(value, params, n_params, key) != 0)
        return 0;
    if (std::string(value) == other)
        return 1;
    if (std::string(value) == usual)
        return 0;
    return -1;
}

// The output the request asks for: 0 the HTML page, 1 the JSON scoreboard, -1 a
// format the program does not know.
int requested_format()
{
    return requested_choice("format", "html", "json");
}

// The view the request asks for: 0 the public one, 1 the jury's, -1 a view the
// program does not know.
int requested_view()
{
    return requested_choice("view", "public", "jury");
}

// The login of a jury request, or null after the refusal of a request without one
// (its exit status in *refused).
const char *jury_login(int *refused)
{
    const char *login = std::getenv("REMOTE_USER");
    if (login && *login)
        return login;
    *refused = fail("401 Unauthorized", "The jury's view needs a login!");
    return nullptr;
}

// Lets a judge of contest `judged` in: REMOTE_USER set and listed as a cap of the
// contest, and makes *page the jury's. Every answer to a jury request, a refusal
// too, is kept by no cache. Returns 0 when let in; else the exit status of the
// refused request.
int admit_jury(int judged, page_request *page)
{
    keep_private();
    int refused = 0;
    const char *login = jury_login(&refused);
    if (!login)
        return refused;
    if (is_coach(judged, login) != 1)
        return fail("403 Forbidden", "This login is not a judge of the contest!");
    page->notice = jury_notice;
    page->view = "jury";
    return 0;
}

// Loads ejudge contest `number` into c. Returns 0, or the exit status of a
// contest that cannot be read.
int load_contest(contest *c, int number)
{
    char number_text[16];
    std::snprintf(number_text, sizeof number_text, "%d", number);
    const int loaded = ej_read_problemset(number_text, c);
    // ejudge renames a new runlog over the old one: a file that is no whole runlog
    // was read at the wrong moment, or is broken, and never shows as standings
    if (loaded == EJ_RUNLOG_NOT_WHOLE)
        return fail("503 Service Unavailable",
                    "The results are being updated, try again in a moment!");
    if (loaded == EJ_RUNLOG_TOO_LARGE && ej_too_large.what) {
        char message[128];
        std::snprintf(message, sizeof message, "Contest too large: %lld %s, at most %d",
                      ej_too_large.count, ej_too_large.what, ej_too_large.limit);
        return fail("500 Internal Server Error", message);
    }
    if (loaded < 0)
        return fail("500 Internal Server Error", "Cannot read the contest!");
    runlogs_read.push_back(c->runlog_path);
    cache_note_files(c, number);
    return 0;
}

// What makes a line of the merge's error stream the same as another: the user id
// of an "already added" warning (the name may differ from contest to contest), else
// the whole line.
std::string warning_key(const std::string &line)
{
    static const std::string tail = ") was already added!\n";
    if (line.size() < tail.size() || line.compare(line.size() - tail.size(), tail.size(), tail))
        return line;
    const size_t end = line.size() - tail.size();
    const size_t at = line.rfind("(id ", end);
    if (at == std::string::npos)
        return line;
    return "id " + line.substr(at + 4, end - (at + 4));
}

// Runs qor_join_contests with the error stream caught, and writes on to the real
// one only the lines not written before: a user id present in several contests
// is warned about once. Returns what the merge returns.
int join_warning_once(contest *source, contest *target, std::set<std::string> &written)
{
    std::fflush(stderr);
    FILE *caught = std::tmpfile();
    const int saved = caught ? ::dup(STDERR_FILENO) : -1;
    if (saved < 0 || ::dup2(::fileno(caught), STDERR_FILENO) < 0) {
        if (saved >= 0)
            ::close(saved);
        if (caught)
            std::fclose(caught);
        return qor_join_contests(source, target);
    }
    const int joined = qor_join_contests(source, target);
    std::fflush(stderr);
    ::dup2(saved, STDERR_FILENO);
    ::close(saved);
    std::rewind(caught);
    std::string line;
    for (int ch; (ch = std::fgetc(caught)) != EOF;) {
        line += static_cast<char>(ch);
        if (ch != '\n')
            continue;
        if (written.insert(warning_key(line)).second)
            std::fputs(line.c_str(), stderr);
        line.clear();
    }
    if (!line.empty() && written.insert(warning_key(line)).second)
        std::fputs(line.c_str(), stderr);
    std::fclose(caught);
    return joined;
}

// The clock of loaded contest c at this request; the jury sees through the freeze.
contest_clock clock_of(const contest *c, bool jury)
{
    contest_clock k{};
    contest_read_clock(c, static_cast<long long>(std::time(nullptr)), &k);
    if (jury)
        k.freeze.in_force = 0;
    cache_note_clock(k, c->current_time != 0);
    return k;
}

// A member of a merge list as loaded, for its group of the combined contest.
member_teams member_of(const contest *c, int number)
{
    member_teams m;
    m.contest_id = number;
    // the runlog's name is armoured HTML; a group's name is plain text
    std::string name(std::strlen(c->name) + 1, '\0');
    name.resize(unarmour_html(&name[0], name.size(), c->name));
    m.name = name;
    for (int i = 0; i < c->user_count && i < MAX_USERS; ++i)
        m.user_ids.push_back(c->user_table[i].id);
    return m;
}

// Loads the contests of a merge list into c: the first as it is, every later one
// merged into it, and sets *k to the combined clock. Each member's runs keep the
// holds of the member's own clock, so a member's freeze hides its runs whatever the
// others' clocks say (contest_fold_clock says how the clocks combine). Returns 0, or
// the exit status of a failed request.
int load_merged(contest *c, const int *ids, int count, bool jury, contest_clock *k,
                std::vector<member_teams> *members)
{
    const int first = load_contest(c, ids[0]);
    if (first != 0)
        return first;
    members->push_back(member_of(c, ids[0]));
    *k = clock_of(c, jury);
    contest_hold_runs(c, k);
    std::set<std::string> written;
    for (int i = 1; i < count; ++i) {
        const contest_ptr other(new_contest());
        if (!other)
            return fail("500 Internal Server Error", "Out of memory!");
        const int loaded = load_contest(other.get(), ids[i]);
        if (loaded != 0)
            return loaded;
        members->push_back(member_of(other.get(), ids[i]));
        const contest_clock own = clock_of(other.get(), jury);
        contest_hold_runs(other.get(), &own);
        contest_fold_clock(k, &own);
        const int joined = join_warning_once(other.get(), c, written);
        char message[160];
        if (joined == -1) {
            std::snprintf(message, sizeof message,
                          "The problems of contest %d do not match those of contest %d!", ids[i],
                          ids[0]);
            return fail("500 Internal Server Error", message);
        }
        if (joined < 0) {
            std::snprintf(message, sizeof message, "Merged contest too large at contest %d!",
                          ids[i]);
            return fail("500 Internal Server Error", message);
        }
    }
    k->runs_held = 1;
    return 0;
}

// The JSON scoreboard at the clock as it is shown, of the teams board's filters keep;
// its event_id follows what the scoreboard shows, so a run hidden by the freeze
// cannot change it, and its ETag follows the event_id and the shown clock. Returns
// 0, or the exit status of a failed request.
int print_board_answer(contest *c, const contest_clock &k, team_board &board, bool jury)
{
    // the jury's answer carries no validators
    const long long modified = jury ? -1 : cache_last_modified(c, k);
    sort_users(c);
    set_places(c);
    filter_refusal refused;
    if (!board.narrow(c, jury, false, &refused))
        return fail(refused.status, refused.message);
    const contest_clock shown = cache_shown_clock(k);
    char event_id[17];
    if (json_board_event_id(c, &shown, event_id) != 0)
        return 1;
    if (!jury &&
        cache_public_answer(
            event_id, std::to_string(shown.now) + " " + std::to_string(shown.elapsed), modified))
        return 0;
    start_http_output("application/json");
    return print_json_board(c, &shown, event_id) == 0 ? 0 : 1;
}

int show_json(contest *c, const contest_clock &k, team_board &board, bool jury)
{
    return print_board_answer(c, k, board, jury);
}

int show_standings(contest *c, const contest_clock &k, team_board &board, bool jury,
                   const page_request &page)
{
    if (!c->print_header || !c->print_user || !c->close_printout)
        return fail("500 Internal Server Error", "No standings table for this contest type!");
    const long long modified = cache_last_modified(c, k);
    sort_users(c);
    set_places(c);
    filter_refusal refused;
    if (!board.narrow(c, jury, true, &refused))
        return fail(refused.status, refused.message);
    // the table shows the clock at its resolution; the runs counted stay those of now
    const contest_clock shown = cache_shown_clock(k);
    c->elapsed = shown.elapsed;
    char event_id[17];
    // the page shows when its standings last changed, so its tag follows that too
    if (!jury && json_board_event_id(c, &k, event_id) == 0 &&
        cache_public_answer(
            event_id, std::to_string(shown.elapsed) + " " + std::to_string(modified), modified))
        return 0;
    // the page says when its standings last changed; the public one refreshes itself
    page_request shown_page = page;
    board.fill(&shown_page);
    page_frame frame = page.frame ? *page.frame : page_frame{};
    frame.updated = modified;
    std::string refresh;
    if (!jury) {
        refresh = page_refresh_markup(cache_refresh, cache_sent_tag());
        frame.head = refresh.empty() ? nullptr : refresh.c_str();
    }
    shown_page.frame = &frame;
    print_standings_page(c, &shown_page);
    return 0;
}

// An API answer of text `body`: its ETag follows the text. Returns 0.
int print_api_text(const std::string &body, long long modified)
{
    if (cache_public_answer(cache_digest(body), "", modified))
        return 0;
    start_http_output("application/json");
    std::fputs(body.c_str(), stdout);
    return 0;
}

// Splits the PATH_INFO of an API request into *a. Returns false (a untouched) when
// the path does not lie under /api.
bool read_api_path(const char *path_info, api_path *a)
{
    // the jury's API: the same paths under /jury
    const bool jury = path_info && std::strncmp(path_info, "/jury/api", 9) == 0 &&
                      (path_info[9] == '\0' || path_info[9] == '/');
    if (jury)
        path_info += 5;
    if (!path_info || std::strncmp(path_info, "/api", 4) != 0 ||
        (path_info[4] != '\0' && path_info[4] != '/'))
        return false;
    std::vector<std::string> parts;
    std::string part;
    for (const char *p = path_info + 4;; ++p) {
        if (*p == '/' || *p == '\0') {
            if (!part.empty())
                parts.push_back(part);
            part.clear();
            if (*p == '\0')
                break;
        } else {
            part += *p;
        }
    }
    a->active = true;
    a->jury = jury;
    if (parts.empty())
        return true;
    // a submission's files are the jury's only
    a->files = jury && parts.size() == 5 && parts[2] == "submissions" && parts[4] == "files";
    a->too_deep = parts[0] != "contests" || (parts.size() > 4 && !a->files);
    a->list = parts.size() == 1;
    if (parts.size() >= 2)
        a->contest = parts[1];
    if (parts.size() >= 3)
        a->endpoint = parts[2];
    if (parts.size() >= 4) {
        a->id = parts[3];
        a->has_id = true;
    }
    return true;
}

// The merge list of contest `number` into merged[max_merged]: its members, or the
// contest alone. Returns the count of members when the list has any, 0 when the
// contest has none, -1 for a bad list.
int merge_list(int number, int *merged)
{
    const int listed = seek_contest_merge(number, merged, max_merged);
    if (listed == 0)
        merged[0] = number;
    return listed;
}

// Installs scoring system `scoring` on loaded contest c, applies `clock` and runs
// the passes. Returns 0, or the exit status of a failed request.
int compute_contest(int scoring, contest *c, const contest_clock *clock)
{
    if (set_contest_type(c, scoring) < 0)
        return fail("500 Internal Server Error", "A problem of this contest has no full score!");
    contest_apply_clock(c, clock);
    const scoring_system *const system = scoring_system_of(scoring);
    if (system && system->place_events)
        system->place_events(c);
    sort_submits_by_time(c);
    calculate_problem_stats(c);
    set_scores(c);
    return 0;
}

// Loads contest `number` into c, the contests of its merge list (listed of merged,
// see merge_list) when it has one, applies its clock and runs the passes; *clock
// becomes its clock. Returns 0, or the exit status of a failed request.
int prepare_contest(int number, int scoring, bool jury, const int *merged, int listed, contest *c,
                    contest_clock *clock)
{
    runlogs_read.clear();
    std::vector<member_teams> members;
    if (listed > 0) {
        const int loaded = load_merged(c, merged, listed, jury, clock, &members);
        if (loaded != 0)
            return loaded;
        c->contest_id = number; // the combined contest answers under its own number
    } else {
        const int loaded = load_contest(c, number);
        if (loaded != 0)
            return loaded;
        *clock = clock_of(c, jury);
    }
    // the registration before the passes: the public board's runs leave the hidden
    // teams out. A table shows what it holds, so its tag follows its files.
    char folder[registration_folder_size];
    if (seek_contest_registration(number, folder, sizeof folder) == 1)
        cache_note_registration(folder);
    std::string refused;
    if (apply_registration(number, members, jury, c, &refused) != 0)
        return fail("500 Internal Server Error", refused.c_str());
    cache_note_teams(contest_registration());
    return compute_contest(scoring, c, clock);
}

// The API's list of contests: every contest the site configuration serves whose
// files load, in the configuration's order; one that does not load is left out. The
// jury's lists those whose judge the login is (a merged contest's judges are its
// first member's), as the jury sees them.
int show_api_contests()
{
    const char *login = nullptr;
    if (api.jury) {
        int refused = 0;
        if (!(login = jury_login(&refused)))
            return refused;
    }
    contest_api_list list;
    api.quiet = true;
    for (int i = 0; i < n_contests; ++i) {
        const int number = cnf_contests[i].id;
        const int scoring = seek_contest_id(number);
        if (number <= 0 || number > max_contest_number || scoring < 0 || scoring == SCORING_UNKNOWN)
            continue;
        const contest_ptr c(new_contest());
        if (!c)
            break;
        contest_clock clock{};
        int merged[max_merged];
        const int listed = merge_list(number, merged);
        if (listed >= 0 && (!login || is_coach(merged[0], login) == 1) &&
            prepare_contest(number, scoring, api.jury, merged, listed, c.get(), &clock) == 0)
            list.add(c.get(), &clock);
    }
    api.quiet = false;
    return print_api_text(list.text(), -1);
}

// The zip archive of a submission's source, for the jury.
int show_api_files(contest *c, const contest_clock &k)
{
    std::string zip;
    const int packed = contest_api_submission_files(c, &k, api.id.c_str(), &zip);
    if (packed == 404)
        return fail("404 Not Found", "No such object!");
    if (packed == -2)
        return fail("404 Not Found", "No submission source!");
    if (packed != 0)
        return fail("500 Internal Server Error", "Cannot pack the source!");
    start_http_output("application/zip");
    std::fwrite(zip.data(), 1, zip.size(), stdout);
    return 0;
}

// The answer to an API request on one contest: its awards by medal counts m;
// `reload` prepares it again for the event feed.
int show_api(contest *c, const contest_clock &k, const medal_counts &m, team_board &board,
             const feed_reload &reload)
{
    if (api.endpoint == "scoreboard") {
        if (api.has_id)
            return fail("404 Not Found", "No such object!");
        return print_board_answer(c, k, board, api.jury);
    }
    sort_users(c);
    set_places(c);
    if (api.files)
        return show_api_files(c, k);
    const contest_api_view view{api.jury ? 1 : 0, &m, contest_registration()};
    if (api.endpoint == "event-feed" && !api.has_id)
        return stream_event_feed(c, k, view, runlogs_read, reload);
    const long long modified = cache_last_modified(c, k);
    std::string body;
    const char *const id = api.has_id ? api.id.c_str() : nullptr;
    if (api.endpoint == "awards") {
        const int found = contest_api_view_answer(c, &k, &view, "awards", id, &body);
        if (found < 0)
            return fail("500 Internal Server Error", "Cannot compute the awards!");
        if (found != 0)
            return fail("404 Not Found", "No such object!");
        return print_api_text(body, modified);
    }
    const int answered = contest_api_view_answer(c, &k, &view, api.endpoint.c_str(), id, &body);
    if (answered != 0)
        return fail("404 Not Found", "No such object!");
    return print_api_text(body, modified);
}

int run()
{
    if (qor_cgi_init() < 0)
        return fail("400 Bad Request", "Bad request!");
    if (api.jury)
        keep_private();
    if (api.active) {
        const char *const method = std::getenv("REQUEST_METHOD");
        if (method && *method && std::strcmp(method, "GET") != 0) {
            std::printf("Allow: GET\n");
            return fail("405 Method Not Allowed", "The API is read-only: only GET is answered!");
        }
        if (api.too_deep)
            return fail("404 Not Found", "No such endpoint!");
        int refused = 0;
        if (!api.list && api.contest.empty() && api.jury && !jury_login(&refused))
            return refused;
        if (!api.list && api.contest.empty()) {
            if (!api.jury)
                cache_begin(0, "api", page_fd >= 0);
            return print_api_text(contest_api_information(), -1);
        }
    }
    if (!file_ptr(std::fopen(qor_config_file(), "r")))
        return fail("500 Internal Server Error", "Cannot find config!");
    parse_xml_config();
    // the page needs no checkers: reading them would only fill the server's log
    ej_identify_checkers = 0;
    if (api.list) {
        if (!api.jury)
            cache_begin(0, "api/contests", page_fd >= 0);
        return show_api_contests();
    }

    int number = requested_contest();
    if (number == -2)
        return fail("404 Not Found", "Unknown contest!");
    if (number < 0)
        return fail("400 Bad Request", "Bad contest number!");
    if (number == 0)
        number = default_contest_id;
    if (number <= 0 || number > max_contest_number)
        return fail("404 Not Found", "No contest given!");
    const int scoring = seek_contest_id(number);
    if (scoring == SCORING_UNKNOWN)
        return fail("500 Internal Server Error", "Unknown scoring system");
    if (scoring < 0)
        return fail("404 Not Found", "Unknown contest!");
    const int format = api.active ? 0 : requested_format();
    if (format < 0)
        return fail("400 Bad Request", "Unknown format!");
    const int view = requested_view();
    if (view < 0)
        return fail("400 Bad Request", "Unknown view!");
    int merged[max_merged];
    const int listed = merge_list(number, merged);
    if (listed < 0)
        return fail("500 Internal Server Error", "Bad merge list!");
    const bool jury = view == 1 || api.jury;
    page_request page{};
    // the table marks the medal winners of the contest's own entry, a merged one's too
    medal_counts medals{};
    seek_contest_medals(number, &medals);
    page.medals = &medals;
    if (jury) {
        const int refused = admit_jury(merged[0], &page);
        if (refused != 0)
            return refused;
    }
    char probe[2];
    const bool submit = getcgikey(probe, params, n_params, "submit") == 0;
    // a filter's value that is bad in itself is refused before the contest is read
    team_board board;
    filter_refusal refused;
    const bool api_board = api.active && api.endpoint == "scoreboard" && !api.has_id;
    if ((!api.active || api_board) && !board.read(api.active, &refused))
        return fail(refused.status, refused.message);
    if (!jury && (api.active || !submit)) {
        // a public answer: its validators are kept per contest, query and filters
        cache_begin(number,
                    // the API's scoreboard is the JSON scoreboard
                    api.active && (api.endpoint != "scoreboard" || api.has_id)
                        ? "api/" + api.endpoint + (api.has_id ? "/" + api.id : "")
                        : (format == 1 || api.active ? "json" : "html"),
                    page_fd >= 0);
        cache_note_filters(board.text());
        if (!api.active && cache_answer_early())
            return 0;
    }

    const contest_ptr c(new_contest());
    if (!c)
        return fail("500 Internal Server Error", "Out of memory!");
    contest_clock clock{};
    const int prepared = prepare_contest(number, scoring, jury, merged, listed, c.get(), &clock);
    if (prepared != 0)
        return prepared;
    if (api.active)
        return show_api(
            c.get(), clock, medals, board, [&](contest *fresh, contest_clock *fresh_clock) {
                api.quiet = true; // the feed is under way: a failure only waits for the next look
                const int again =
                    prepare_contest(number, scoring, jury, merged, listed, fresh, fresh_clock);
                api.quiet = false;
                if (again == 0) {
                    sort_users(fresh);
                    set_places(fresh);
                }
                return again;
            });

    // links and forms point at the contest's own page, so that a submission opened
    // from a table is one of the same contest
    const std::string own_path =
        std::string(qor_ownname ? qor_ownname : "") + "/" + std::to_string(number);
    page.link_target = own_path.c_str();
    // the pages are HTML5 documents titled with the contest's name, showing the moment
    // they describe; the source page links back to the table of the same view
    const std::string table_link = own_path + (jury ? "?view=jury" : "");
    page_frame frame;
    frame.title = c->name;
    frame.updated = clock.now;
    frame.table_link = table_link.c_str();
    page.frame = &frame;

    if (submit) {
        cache_print_vary();
        return show_submit(c.get(), clock, jury, page);
    }
    if (format == 1)
        return show_json(c.get(), clock, board, jury);
    return show_standings(c.get(), clock, board, jury, page);
}

// The package command loads a site's contest as a request does, and computes a
// contest read from a bare runlog as a request computes one (standings/package.h).
int package_load_site(int number, int scoring, bool jury, contest *c, contest_clock *k)
{
    int merged[max_merged];
    const int listed = merge_list(number, merged);
    if (listed < 0)
        return fail("500 Internal Server Error", "Bad merge list!");
    return prepare_contest(number, scoring, jury, merged, listed, c, k);
}

int package_compute(int scoring, bool jury, contest *c, contest_clock *k)
{
    *k = clock_of(c, jury);
    return compute_contest(scoring, c, k);
}

} // namespace

int main(int argc, char **argv)
{
    if (is_package_command(argc, argv))
        qor_exit(package_main(argc, argv, package_loader{package_load_site, package_compute}));
    // from a shell: the standings as static files (publish.h)
    if (argc > 1 && std::strcmp(argv[1], "--publish") == 0)
        qor_exit(publish_main(argc, argv, run));
    // A page is written in large pieces, not in thousands of small ones. The
    // buffer is given: without one the C library takes the size the output file
    // suggests, 4 KiB for a pipe, and writes a 280 KB page in 70 pieces. 16 KiB
    // writes it in 18; a larger buffer saves few writes and costs a fresh page of
    // memory for every 4 KiB on every request.
    static char page_buffer[1 << 14];
    std::setvbuf(stdout, page_buffer, _IOFBF, sizeof page_buffer);
    read_api_path(std::getenv("PATH_INFO"), &api);
    if (accepts_gzip(std::getenv("HTTP_ACCEPT_ENCODING")) && api.endpoint != "event-feed")
        collect_page();
    qor_exit(run());
}
