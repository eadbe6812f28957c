// web/page_request.cpp - the page printers of one request.
//
// A printer puts its request in force for the pages it prints (page_scope), and
// the page head, the tables and the viewer read the notice, the link target and
// the view from there (web_private.h), each falling back to its global. With a
// frame, the standings page also puts its contest in force for the table's
// summary row (summary_contest, web_tables_private.h).
#include "web/page_request.h"

#include "contest/contest.h"
#include "web/html_page.h"
#include "web/submit_view.h"
#include "web/web_private.h"
#include "web/web_tables_private.h"

#include <cstdio>

namespace
{

const contest *summarized = nullptr;

// Prints the legend of the problems' names under the table: each problem's short
// name and its long name, as the column headings' titles name them; nothing when no
// problem has a long name.
void print_problem_legend(const contest *c)
{
    const int n_problems = shown_problems(c);
    bool any = false;
    for (int i = 0; i < n_problems && !any; ++i)
        any = c->problem_table[i].long_name[0] != '\0';
    if (!any)
        return;
    std::puts("<dl class=\"problems\">");
    for (int i = 0; i < n_problems; ++i) {
        const problem &p = c->problem_table[i];
        if (!p.long_name[0])
            continue;
        std::fputs("<dt>", stdout);
        print_problem_name(p, p.short_name);
        std::fputs("</dt><dd>", stdout);
        print_problem_name(p, p.long_name);
        std::puts("</dd>");
    }
    std::puts("</dl>");
}

// Puts a request in force while it lives; the one before comes back after it.
class page_scope
{
  public:
    explicit page_scope(const page_request *r) : before_(put_page_request_in_force(r)) {}
    ~page_scope()
    {
        put_page_request_in_force(before_);
    }
    page_scope(const page_scope &) = delete;
    page_scope &operator=(const page_scope &) = delete;

  private:
    const page_request *before_;
};

} // namespace

const contest *summary_contest()
{
    return summarized;
}

int print_standings_page(contest *c, const page_request *r)
{
    if (!c || !c->print_header || !c->print_user || !c->close_printout)
        return -1;
    const page_scope scope(r);
    const page_frame *const frame = page_frame_in_force();
    print_page_head(nullptr);
    c->print_header(c);
    for (int i = 0; i < c->user_count; ++i)
        c->print_user(c, i);
    summarized = frame ? c : nullptr;
    c->close_printout();
    summarized = nullptr;
    if (frame) {
        print_problem_legend(c);
        if (frame->updated >= 0)
            print_updated_line(frame->updated);
    }
    std::puts("</body></html>");
    std::fflush(nullptr);
    return 0;
}

int print_submit_page(contest *c, int index, const page_request *r)
{
    const page_scope scope(r);
    return print_submit(c, index);
}
