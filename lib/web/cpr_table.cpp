// cpr_table.cpp - the HTML standings table of a CPR contest.
//
// The header shows what each problem is worth: its cpr_score, or, while a solver
// is chosen, what it would be worth after one more solution, so that the solver
// sees what solving it would bring. A solved cell's title spells out how its
// points came about (attempt factor * time term * worth), the same terms as the
// CPR score setter. Once print_times has found the contest finished, every cell
// with attempts links to the submission viewer with the index of the user's last
// counted submission on the problem.
#include "web/cpr_table.h"

#include "contest/contest.h"
#include "web/cgi_params.h"
#include "web/html_page.h"
#include "web/page_printf_private.h"
#include "web/web_tables_private.h"

#include <cmath>
#include <cstdio>

namespace
{

const double worth_scale = 4946.0874432487;
const double worth_offset = 10.0;
const double worth_exponent = -0.6666666666666666;

// The factor of the CPR score setter for n counted submissions; a solved problem
// always has n of at least 1, anything else claims no bonus.
float attempt_factor(int n)
{
    switch (n) {
    case 1:
        return 1.2f;
    case 2:
        return 1.1f;
    case 3:
        return 1.05f;
    default:
        return 1.0f;
    }
}

// The share of the worth kept at time t; a contest without a length has no decay.
double time_term(const contest *c, int t)
{
    if (c->duration <= 0)
        return 1.0;
    return 1 - t / (c->duration * 4.0);
}

// Opens a link to the submission viewer: <a href="OWNNAME?submit=N">, with
// "view=V&amp;" before submit when the page keeps a view.
void print_viewer_link(int submit_index)
{
    std::fputs("<a href=\"", stdout);
    print_markup_text(qor_ownname);
    std::fputs("?", stdout);
    if (qor_view && *qor_view) {
        std::fputs("view=", stdout);
        print_markup_text(qor_view);
        std::fputs("&amp;", stdout);
    }
    page_printf("submit=%d\">", submit_index);
}

} // namespace

int cpr_print_header(contest *c)
{
    print_table_caption(c);
    print_times(c);
    print_table_start();
    const int n_problems = shown_problems(c);
    for (int i = 0; i < n_problems; ++i) {
        const problem &p = c->problem_table[i];
        // One more solution, counted in double so that no count overflows.
        const double worth =
            c->solver == 0
                ? p.cpr_score
                : worth_scale * std::pow(p.n_solved + 1.0 + worth_offset, worth_exponent);
        print_problem_heading(p);
        page_printf("<br><font size=\"1\">%.2lf</font></th>", worth);
    }
    std::puts("<th class=\"stnd\">Total</th>");
    std::puts("</tr>");
    return 0;
}

int cpr_print_user(contest *c, int user_index)
{
    if (user_index < 0 || user_index >= c->user_count || user_index >= MAX_USERS)
        return -1;
    const user &u = c->user_table[user_index];
    const bool finished = (c->flags & flag_finished) != 0;
    page_printf("<tr class=\"%s\"><td class=\"stnd\">",
                (u.flags & uf_solver) ? "solver" : "stand01");
    print_place(u, "");
    print_name_cell(u);

    const int n_problems = shown_problems(c);
    for (int i = 0; i < n_problems; ++i) {
        const int t = u.time[i];
        const int hours = t / 3600;
        const int minutes = t / 60 % 60;
        if (u.pflags[i] & pf_solved) {
            page_printf("<td class=\"%s\" title=\"%.2f for %d submit(s) * %.2lf * X; X=%.2lf\">"
                        "<center>",
                        (u.pflags[i] & pf_first) ? "opener" : "stnd", attempt_factor(u.attempts[i]),
                        u.attempts[i], time_term(c, t), c->problem_table[i].cpr_score);
            if (finished)
                print_viewer_link(u.last_submit[i]);
            page_printf("<font color=\"008800\">%.2lf</font><br><font size=1>%02d:%02d</font>",
                        u.dscore[i], hours, minutes);
            std::fputs(finished ? "</a></center></td>" : "</center></td>", stdout);
            continue;
        }
        const char *cell_class = (u.pflags[i] & pf_frozen) ? "frost" : "stnd";
        const int pending = u.pending[i];
        if (u.attempts[i] == 0 && pending > 0) {
            page_printf("<td class=\"frost\"><center>");
            print_pending_mark(pending);
            std::fputs("</center></td>", stdout);
            continue;
        }
        if (u.attempts[i] == 0) {
            print_empty_cell(cell_class);
            continue;
        }
        page_printf("<td class=\"%s\"><center>", cell_class);
        if (finished)
            print_viewer_link(u.last_submit[i]);
        page_printf("<font color=\"AA0000\">-%d</font>", u.attempts[i]);
        if (pending > 0) {
            std::fputs(" ", stdout);
            print_pending_mark(pending);
        }
        page_printf("<br><font size=1>%02d:%02d</font>", hours, minutes);
        std::fputs(finished ? "</a></center></td>" : "</center></td>", stdout);
    }
    page_printf("<td class=\"stnd\"><b>%.2lf</b></td></tr>\n", u.total_dscore);
    return 0;
}

int cpr_close_printout()
{
    std::puts("</table>");
    return 0;
}
