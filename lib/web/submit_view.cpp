// submit_view.cpp - the page that shows the source of one submission.
//
// The selector lists the user's counted submissions on the problem by walking
// the prev_submit chain that the statistics pass built, from the user's
// last_submit on the problem back to the first. The walk only moves to earlier
// entries of the same user and problem, so a damaged chain ends it instead of
// looping or listing somebody else's run.
//
// The source is read with zlib, which reads plain and gzip'd files alike, in
// pieces of up to 1000 bytes; every byte is printed, '&', '<' and '>' escaped and a
// zero byte shown as a marked "\0".
#include "web/submit_view.h"

#include "contest/contest.h"
#include "ejudge/ej_runlog.h"
#include "web/cgi_params.h"
#include "web/html_page.h"
#include "web/page_request.h"
#include "web/web_private.h"
#include "web/web_tables_private.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace
{

struct gz_closer {
    void operator()(gzFile f) const
    {
        if (f)
            gzclose(f);
    }
};
using gz_ptr = std::unique_ptr<gzFile_s, gz_closer>;

// Verdicts that carry no failing test number.
bool passed_tests(int status)
{
    return status == ST_OK || status == ST_CE || status == ST_AC;
}

gz_ptr open_source(const char *path)
{
    gz_ptr in(gzopen(path, "r"));
    if (!in) {
        const std::string gz_path = std::string(path) + ".gz";
        in.reset(gzopen(gz_path.c_str(), "r"));
    }
    return in;
}

// The archived source of submission index, as ej_source_path names it.
gz_ptr source_of(const contest *c, int index)
{
    std::string path(ej_source_path(c, index, nullptr, 0) + 1, '\0');
    ej_source_path(c, index, &path[0], path.size());
    path.pop_back();
    return open_source(path.c_str());
}

void print_option(const contest *c, int x, int shown)
{
    const submit &s = c->submit_table[x];
    const int t = s.time;
    std::printf("<option %svalue=\"%d\">%s", x == shown ? "selected " : "", x,
                print_verdict(s.status));
    if (!passed_tests(s.status))
        std::printf(" test %d", s.test);
    std::printf(" at %d:%d:%d\n", t / 3600, t / 60 % 60, t % 60);
}

// Lists the counted submissions of user u on problem index p, newest first.
void print_selector(const contest *c, const user &u, int p, const submit &shown_submit, int shown)
{
    if (u.attempts[p] <= 0)
        return;
    int x = u.last_submit[p];
    int later = c->submit_count;
    while (x >= 0 && x < later) {
        const submit &s = c->submit_table[x];
        if (s.user_id != shown_submit.user_id || s.prob_id != shown_submit.prob_id)
            break;
        print_option(c, x, shown);
        later = x;
        x = s.prev_submit;
    }
}

// Prints every byte of the source: '&', '<' and '>' escaped, a zero byte shown as
// a marked "\0", so that nothing after it is hidden.
void print_source(gzFile in)
{
    char piece[1000];
    for (;;) {
        const int n = gzread(in, piece, sizeof piece - 1);
        if (n <= 0)
            break;
        piece[n] = '\0';
        // each zero byte of the piece ends one run of text
        for (int at = 0; at < n; ++at) {
            print_escaped(piece + at, "&<>");
            at += static_cast<int>(std::strlen(piece + at));
            if (at < n)
                std::fputs("<span class=\"nul\">\\0</span>", stdout);
        }
    }
}

// Prints what opens the source page in a frame: the link back to the contest's
// table (when the frame gives one) and the contest's name as the table's caption.
void print_frame_heading(const contest *c, const page_frame &frame)
{
    if (frame.table_link) {
        std::fputs("<p class=\"back\"><a href=\"", stdout);
        print_markup_text(frame.table_link);
        std::puts("\">&larr; Standings</a></p>");
    }
    print_table_caption(c);
}

} // namespace

int submit_index_valid(const contest *c, int index)
{
    if (!c || index < 0 || index >= c->submit_count || index >= MAX_SUBMITS)
        return 0;
    const submit &s = c->submit_table[index];
    if (s.status < 0 || s.status >= MAX_STATUS)
        return 0;
    if (!c->user_by_id[s.user_id])
        return 0;
    const int p = c->problem_by_id[s.prob_id];
    return p >= 0 && p < c->problem_count && p < MAX_PROBLEMS;
}

int print_submit(contest *c, int index)
{
    if (!submit_index_valid(c, index)) {
        html_out_error("No such submission!");
        return -1;
    }
    const submit &s = c->submit_table[index];
    const gz_ptr in = source_of(c, index);
    if (!in) {
        html_out_error("No submission source!");
        return -2;
    }
    // a run merged from another contest keeps only its number in that contest's archive
    const int run_number = s.run_id >= 0 ? s.run_id : s.archive_run;
    const std::string title = "Submit " + std::to_string(run_number) + " - ";
    print_page_head(title.c_str());
    if (const page_frame *const frame = page_frame_in_force())
        print_frame_heading(c, *frame);
    std::puts("<p><center>");

    const user &u = *c->user_by_id[s.user_id];
    const int p = c->problem_by_id[s.prob_id];
    const problem &prob = c->problem_table[p];

    std::fputs("<form method=\"GET\" ENCTYPE=\"application/x-www-form-urlencoded\" action=\"",
               stdout);
    print_markup_text(page_link_target());
    std::fputs("\">\n", stdout);
    const char *const view = page_view();
    if (view && *view) {
        std::fputs("<input type=\"hidden\" name=\"view\" value=\"", stdout);
        print_markup_text(view);
        std::fputs("\">\n", stdout);
    }
    std::puts("<b>Select submit:</b><select name=\"submit\">");
    print_selector(c, u, p, s, index);
    std::puts("</select>\n<input type=\"submit\" name=\"Go!\" value=\"Select\">\n</form>\n"
              "</center>\n</p>");

    std::printf("<p>Submit <b>%d</b> from team <b>", run_number);
    print_markup_text(u.name);
    std::fputs("</b> on problem <b>", stdout);
    print_problem_name(prob, prob.short_name);
    std::fputs("</b> (<b>", stdout);
    print_problem_name(prob, prob.long_name);
    std::printf("</b>). Result <b>%s</b>\n", print_verdict(s.status));
    if (!passed_tests(s.status))
        std::printf(" on test <b>%d</b>\n", s.test);
    std::puts(".</p>");
    std::puts("<hr>");
    std::puts("<pre>");
    print_source(in.get());
    std::puts("</pre></body></html>");
    std::fflush(nullptr);
    return 0;
}

int submit_source_readable(const contest *c, int index)
{
    if (!submit_index_valid(c, index))
        return 0;
    return source_of(c, index) ? 1 : 0;
}

int read_submit_source(const contest *c, int index, std::string *bytes)
{
    if (!bytes || !submit_index_valid(c, index))
        return -1;
    const gz_ptr in = source_of(c, index);
    if (!in)
        return -2;
    std::string text;
    char piece[65536];
    for (int n; (n = gzread(in.get(), piece, sizeof piece)) != 0;) {
        if (n < 0)
            return -2;
        text.append(piece, static_cast<size_t>(n));
    }
    *bytes = std::move(text);
    return 0;
}
