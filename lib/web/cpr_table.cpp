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
#include <string>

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

// Appends the start of a link to the submission viewer:
// <a href="OWNNAME?submit=N">, with "view=V&amp;" before submit when the page
// keeps a view.
void append_viewer_link(std::string &out, int submit_index)
{
    out.append("<a href=\"");
    append_markup_text(out, qor_ownname);
    out.append("?");
    if (qor_view && *qor_view) {
        out.append("view=");
        append_markup_text(out, qor_view);
        out.append("&amp;");
    }
    page_format(out, "submit=%d\">", submit_index);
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
    std::string &row = start_row();
    page_format(row, "<tr class=\"%s\"><td class=\"stnd\">",
                (u.flags & uf_solver) ? "solver" : "stand01");
    append_place(row, u, "");
    append_name_cell(row, u);

    const int n_problems = shown_problems(c);
    for (int i = 0; i < n_problems; ++i) {
        const int t = u.time[i];
        const int hours = t / 3600;
        const int minutes = t / 60 % 60;
        if (u.pflags[i] & pf_solved) {
            page_format(row,
                        "<td class=\"%s\" title=\"%.2f for %d submit(s) * %.2lf * X; X=%.2lf\">"
                        "<center>",
                        (u.pflags[i] & pf_first) ? "opener" : "stnd", attempt_factor(u.attempts[i]),
                        u.attempts[i], time_term(c, t), c->problem_table[i].cpr_score);
            if (finished)
                append_viewer_link(row, u.last_submit[i]);
            page_format(row, "<font color=\"008800\">%.2lf</font><br><font size=1>%02d:%02d</font>",
                        u.dscore[i], hours, minutes);
            row.append(finished ? "</a></center></td>" : "</center></td>");
            continue;
        }
        const char *cell_class = (u.pflags[i] & pf_frozen) ? "frost" : "stnd";
        const int pending = u.pending[i];
        if (u.attempts[i] == 0 && pending > 0) {
            row.append("<td class=\"frost\"><center>");
            append_pending_mark(row, pending);
            row.append("</center></td>");
            continue;
        }
        if (u.attempts[i] == 0) {
            append_empty_cell(row, cell_class);
            continue;
        }
        page_format(row, "<td class=\"%s\"><center>", cell_class);
        if (finished)
            append_viewer_link(row, u.last_submit[i]);
        page_format(row, "<font color=\"AA0000\">-%d</font>", u.attempts[i]);
        if (pending > 0) {
            row.append(" ");
            append_pending_mark(row, pending);
        }
        page_format(row, "<br><font size=1>%02d:%02d</font>", hours, minutes);
        row.append(finished ? "</a></center></td>" : "</center></td>");
    }
    page_format(row, "<td class=\"stnd\"><b>%.2lf</b></td></tr>\n", u.total_dscore);
    write_row(row);
    return 0;
}

int cpr_close_printout()
{
    std::puts("</table>");
    return 0;
}
