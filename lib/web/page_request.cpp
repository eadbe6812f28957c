// web/page_request.cpp - the page printers of one request.
//
// A printer puts its request in force for the pages it prints (page_scope), and
// the page head, the tables and the viewer read the notice, the link target and
// the view from there (web_private.h), each falling back to its global.
#include "web/page_request.h"

#include "contest/contest.h"
#include "web/html_page.h"
#include "web/submit_view.h"
#include "web/web_private.h"

#include <cstdio>

namespace
{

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

int print_standings_page(contest *c, const page_request *r)
{
    if (!c || !c->print_header || !c->print_user || !c->close_printout)
        return -1;
    const page_scope scope(r);
    print_html_header();
    c->print_header(c);
    for (int i = 0; i < c->user_count; ++i)
        c->print_user(c, i);
    c->close_printout();
    std::puts("</body></html>");
    std::fflush(nullptr);
    return 0;
}

int print_submit_page(contest *c, int index, const page_request *r)
{
    const page_scope scope(r);
    return print_submit(c, index);
}
