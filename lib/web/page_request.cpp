// web/page_request.cpp - the page printers of one request.
//
// A printer puts its request in force for the pages it prints (page_scope), and
// the page head, the tables and the viewer read the notice, the link target and
// the view from there (web_private.h), each falling back to its global. With a
// frame, the standings page also puts its contest in force for the table's
// summary row (summary_contest, web_tables_private.h). The registration data of the
// request give the marks beside the teams' names and the filter form.
#include "web/page_request.h"

#include "contest/awards.h"
#include "contest/contest.h"
#include "contest/team_subset.h"
#include "site/registration.h"
#include "web/html_page.h"
#include "web/submit_view.h"
#include "web/web_private.h"
#include "web/web_tables_private.h"

#include <cstdio>

namespace
{

const contest *summarized = nullptr;

// The registration's texts are plain: every markup character becomes a reference.
const char plain_escaped[] = "&<>\"";

// Prints one select of the filter form: "All" and the choices, `chosen` selected.
void print_filter_select(const char *label, const char *name, const page_choice *choices, int n,
                         const char *chosen)
{
    std::printf("<label>%s <select name=\"%s\">\n<option value=\"\">All</option>\n", label, name);
    for (int i = 0; i < n; ++i) {
        const page_choice &choice = choices[i];
        std::fputs("<option value=\"", stdout);
        print_escaped(choice.value, plain_escaped);
        std::fputs("\"", stdout);
        if (choice.title && *choice.title) {
            std::fputs(" title=\"", stdout);
            print_escaped(choice.title, plain_escaped);
            std::fputs("\"", stdout);
        }
        if (chosen && std::strcmp(chosen, choice.value) == 0)
            std::fputs(" selected", stdout);
        std::fputs(">", stdout);
        print_escaped(choice.label, plain_escaped);
        std::puts("</option>");
    }
    std::puts("</select></label>");
}

// Prints the filter form: a GET form to the page's own link target that keeps its
// view, with a select for each kind of choice that has any and, when there are
// organizations, the box of the qualification view.
void print_filter_form(const page_filters *f)
{
    std::fputs("<form class=\"filters\" method=\"get\" action=\"", stdout);
    print_markup_text(page_link_target());
    std::puts("\">");
    const char *const view = page_view();
    if (view && *view) {
        std::fputs("<input type=\"hidden\" name=\"view\" value=\"", stdout);
        print_markup_text(view);
        std::puts("\">");
    }
    if (f->n_groups > 0)
        print_filter_select("Group", "group", f->groups, f->n_groups, f->group);
    if (f->n_organizations > 0)
        print_filter_select("Organization", "organization", f->organizations, f->n_organizations,
                            f->organization);
    if (f->n_countries > 0)
        print_filter_select("Country", "country", f->countries, f->n_countries, f->country);
    if (f->n_organizations > 0)
        std::printf("<label><input type=\"checkbox\" name=\"best_per_organization\" "
                    "value=\"1\"%s> One team per organization</label>\n",
                    f->best_per_organization ? " checked" : "");
    std::puts("<button type=\"submit\">Show</button>\n</form>");
}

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

void append_team_marks(page_text &out, const user &u)
{
    const page_request *const r = page_request_in_force();
    if (!r)
        return;
    const reg_team *const t = r->teams ? registration_team(r->teams, u.id) : nullptr;
    if (t && t->organization >= 0 && t->organization < r->teams->n_organizations) {
        const reg_organization &org = r->teams->organizations[t->organization];
        append_literal(out, " <span class=\"team-org\"");
        if (org.formal_name[0]) {
            append_literal(out, " title=\"");
            append_escaped(out, org.formal_name, plain_escaped);
            out.push_back('"');
        }
        out.push_back('>');
        append_escaped(out, org.name, plain_escaped);
        append_literal(out, "</span>");
    }
    if (t && t->country[0]) {
        append_literal(out, " <span class=\"team-country\">");
        append_escaped(out, t->country, plain_escaped);
        append_literal(out, "</span>");
    }
    if (t && t->hidden)
        append_literal(out, " <span class=\"team-hidden\">hidden</span>");
    for (int i = 0; r->group_wins && i < r->n_group_wins; ++i) {
        if (r->group_wins[i].user_id != u.id)
            continue;
        append_literal(out, " <span class=\"group-winner\">Winner of ");
        append_escaped(out, r->group_wins[i].group_name, plain_escaped);
        append_literal(out, "</span>");
    }
}

int page_medal_of(const contest *c, const user &u)
{
    const page_request *const r = page_request_in_force();
    const medal_counts *const m = page_medals();
    const long index = &u - c->user_table;
    if (r && r->medal_places && index >= 0 && index < r->n_medal_places)
        return medal_at_place(c, &u, r->medal_places[index], m);
    return award_medal(c, &u, m);
}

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
        if (r && r->filters &&
            (r->filters->n_groups > 0 || r->filters->n_organizations > 0 ||
             r->filters->n_countries > 0))
            print_filter_form(r->filters);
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
