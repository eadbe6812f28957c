// fuzz_standings_page.cpp - the whole standings page from an arbitrary runlog.
//
// The input is written as a contest's runlog and read with qor_read_ej_ext(); then,
// for every scoring system, the contest goes through what the standings program
// does with it: the type switch, the clock, the TSC elimination events, the
// statistics and scoring passes, the ranking, the page head and the table
// printers; and the JSON scoreboard, which must be one JSON document.
//
// The tables promise that no name of the contest becomes markup: "<", ">" and the
// double quote of a contest, team, problem or language name are printed as "&lt;",
// "&gt;" and "&quot;" ("&" stays as it is). Each table is therefore printed twice,
// from the names as read and, after the passes, from the same names with those
// three bytes replaced by the bytes 1, 2 and 3, which no printer treats specially;
// with the references turned into the same bytes, the two pages must be equal byte
// for byte. The scanner ends an attribute value at its quote, so a "`" in a name
// stands for a double quote, and the bytes 1 to 3 of a name are read as ".".
//
// A contest record is one large zeroed block, which the address sanitizer takes a
// tenth of a second to hand out: each scoring system keeps one record for all
// runs, read afresh into each time as a record from new_contest() would be. A run
// must give back every tracked block it took.
#include "contest/contest.h"
#include "contest/contest_clock.h"
#include "contest/contest_merge.h"
#include "contest/standings_pass.h"
#include "contest/tsc_rules.h"
#include "core/tracked_mem.h"
#include "ejudge/ej_runlog.h"
#include "fuzz_check.h"
#include "web/cgi_params.h"
#include "web/contest_type.h"
#include "web/html_page.h"
#include "web/json_board.h"
#include "web/page_request.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

const int scoring_systems[] = {CONTEST_ACM, CONTEST_ACM_SCORE, CONTEST_CPR, CONTEST_TSC,
                               CONTEST_ICPC};

// The standings moment of a runlog without current_time.
const long long server_now = 1709287200; // 2024-03-01 10:00:00 UTC

std::string runlog_path;
int page_fd = -1;
contest *records[sizeof scoring_systems / sizeof scoring_systems[0]];

// Everything f prints on standard output.
template <typename F> std::string printed(F f)
{
    std::fflush(stdout);
    FUZZ_CHECK(ftruncate(page_fd, 0) == 0 && lseek(page_fd, 0, SEEK_SET) == 0);
    const int saved = dup(STDOUT_FILENO);
    FUZZ_CHECK(saved >= 0 && dup2(page_fd, STDOUT_FILENO) >= 0);
    f();
    std::fflush(stdout);
    FUZZ_CHECK(dup2(saved, STDOUT_FILENO) >= 0);
    close(saved);
    std::string text;
    FUZZ_CHECK(lseek(page_fd, 0, SEEK_SET) == 0);
    char piece[65536];
    for (ssize_t n; (n = read(page_fd, piece, sizeof piece)) > 0;)
        text.append(piece, static_cast<size_t>(n));
    return text;
}

// A name as the fuzzer means it (neutral false), or with its markup bytes replaced.
void rewrite_name(char *name, bool neutral)
{
    for (char *p = name; *p; ++p) {
        if (!neutral && *p >= 1 && *p <= 3)
            *p = '.';
        else if (!neutral && *p == '`')
            *p = '"';
        else if (neutral && *p == '<')
            *p = 1;
        else if (neutral && *p == '>')
            *p = 2;
        else if (neutral && *p == '"')
            *p = 3;
    }
}

void rewrite_names(contest *c, bool neutral)
{
    rewrite_name(c->name, neutral);
    for (int i = 0; i < c->user_count && i < MAX_USERS; ++i)
        rewrite_name(c->user_table[i].name, neutral);
    for (int i = 0; i < c->problem_count && i < MAX_PROBLEMS; ++i) {
        rewrite_name(c->problem_table[i].short_name, neutral);
        rewrite_name(c->problem_table[i].long_name, neutral);
    }
    for (int i = 0; i < c->language_count && i < MAX_LANGUAGES; ++i) {
        rewrite_name(c->language_table[i].short_name, neutral);
        rewrite_name(c->language_table[i].long_name, neutral);
    }
}

// The page with the three references written as the bytes 1, 2 and 3.
std::string markup_of(const std::string &page)
{
    static const struct {
        const char *ref;
        char byte;
    } refs[] = {{"&lt;", 1}, {"&gt;", 2}, {"&quot;", 3}};
    std::string out;
    for (size_t i = 0; i < page.size();) {
        bool replaced = false;
        for (const auto &r : refs) {
            const std::string ref(r.ref);
            if (page.compare(i, ref.size(), ref) == 0) {
                out += r.byte;
                i += ref.size();
                replaced = true;
                break;
            }
        }
        if (!replaced)
            out += page[i++];
    }
    return out;
}

// The standings table: page head, header, one row per user, closer; then the page
// in the standings program's frame, titled with the contest's name (its summary row
// and its legend of the problems' names).
std::string table_of(contest *c)
{
    return printed([c] {
        print_html_header();
        c->print_header(c);
        for (int i = 0; i < c->user_count; ++i)
            c->print_user(c, i);
        c->close_printout();
        page_frame frame;
        frame.title = c->name;
        frame.updated = 0;
        page_request framed{};
        framed.frame = &frame;
        FUZZ_CHECK(print_standings_page(c, &framed) == 0);
    });
}

// The contest read afresh into c and shown with scoring system `type`, its tables
// and its scoreboard checked.
void show(contest *c, int type)
{
    // what init_contest() (called by the reader) keeps, as new_contest() leaves it
    c->start_time = c->stop_time = c->current_time = 0;
    c->duration = c->fog_time = c->unfog_time = 0;
    tsc_is_winner = 0;
    // a file that is no whole runlog is never shown, but what it gave is printed
    // all the same: the page must keep every name out of the markup whatever it got
    const int read = qor_read_ej_ext(c, runlog_path.c_str());
    if ((read != EJ_RUNLOG_READ && read != EJ_RUNLOG_NOT_WHOLE) || set_contest_type(c, type) < 0)
        return;
    rewrite_names(c, false);
    contest_clock clock{};
    contest_read_clock(c, server_now, &clock);
    contest_apply_clock(c, &clock);
    if (type == CONTEST_TSC)
        tsc_place_eliminations(c);
    sort_submits_by_time(c);
    calculate_problem_stats(c);
    set_scores(c);
    sort_users(c);
    set_places(c);
    const std::string json =
        printed([c, &clock] { FUZZ_CHECK(print_json_board(c, &clock, "0-0") == 0); });
    FUZZ_CHECK(nlohmann::json::accept(json));
    const std::string as_read = table_of(c);
    rewrite_names(c, true);
    FUZZ_CHECK(markup_of(as_read) == markup_of(table_of(c)));
}

void set_up()
{
    runlog_path = fuzz_scratch_dir() + "/external.xml";
    page_fd = memfd_create("fuzz-standings-page", MFD_CLOEXEC);
    FUZZ_CHECK(page_fd >= 0);
    qor_ownname = "/cgi-bin/standings/1";
    for (contest *&c : records) {
        c = new_contest();
        FUZZ_CHECK(c != nullptr);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (page_fd < 0)
        set_up();
    fuzz_write_file(runlog_path, data, size);
    const int live = fuzz_live_blocks();
    for (size_t i = 0; i < sizeof scoring_systems / sizeof scoring_systems[0]; ++i)
        show(records[i], scoring_systems[i]);
    FUZZ_CHECK(fuzz_live_blocks() == live);
    return 0;
}
