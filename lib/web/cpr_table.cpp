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
#include "web/web_private.h"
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

// Appends the start of a link to the submission viewer:
// <a href="OWNNAME?submit=N">, with "view=V&amp;" before submit when the page
// keeps a view.
void append_viewer_link(page_text &out, int submit_index)
{
    append_literal(out, "<a href=\"");
    append_markup_text(out, page_link_target());
    out.push_back('?');
    const char *const view = page_view();
    if (view && *view) {
        append_literal(out, "view=");
        append_markup_text(out, view);
        append_literal(out, "&amp;");
    }
    append_literal(out, "submit=");
    page_put_int(out, submit_index);
    append_literal(out, "\">");
}

// Ends a problem cell: the link to the submission viewer when the cell has one, the
// centring and the cell.
void append_cell_end(page_text &out, bool linked)
{
    if (linked)
        append_literal(out, "</a></center></td>");
    else
        append_literal(out, "</center></td>");
}

// Appends the title of problem i's solved cell, how its points came about:
// "F for N submit(s) * T * X; X=W", the attempt factor, the time term and the
// worth with two decimals.
void append_points_title(page_text &out, const contest *c, const user &u, int i)
{
    page_put_fixed(out, attempt_factor(u.attempts[i]), 2);
    append_literal(out, " for ");
    page_put_int(out, u.attempts[i]);
    append_literal(out, " submit(s) * ");
    page_put_fixed(out, time_term(c, u.time[i]), 2);
    append_literal(out, " * X; X=");
    page_put_fixed(out, c->problem_table[i].cpr_score, 2);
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
        std::printf("<br><font size=\"1\">%.2lf</font></th>", worth);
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
    page_text &row = start_row();
    if (u.flags & uf_solver)
        append_literal(row, "<tr class=\"solver\"><td class=\"stnd\">");
    else
        append_literal(row, "<tr class=\"stand01\"><td class=\"stnd\">");
    append_place(row, u, "");
    append_name_cell(row, u);

    const int n_problems = shown_problems(c);
    for (int i = 0; i < n_problems; ++i) {
        if (u.pflags[i] & pf_solved) {
            append_titled_cell_start(row, (u.pflags[i] & pf_first) ? cell_class::opener
                                                                   : cell_class::stnd);
            append_points_title(row, c, u, i);
            append_literal(row, "\"><center>");
            if (finished)
                append_viewer_link(row, u.last_submit[i]);
            append_literal(row, "<font color=\"008800\">");
            page_put_fixed(row, u.dscore[i], 2);
            append_literal(row, "</font>");
            append_cell_time(row, u.time[i]);
            append_cell_end(row, finished);
            continue;
        }
        const cell_class cls = (u.pflags[i] & pf_frozen) ? cell_class::frozen : cell_class::stnd;
        const int pending = u.pending[i];
        if (u.attempts[i] == 0 && pending > 0) {
            append_cell_start(row, cell_class::frozen);
            append_pending_mark(row, pending);
            append_literal(row, "</center></td>");
            continue;
        }
        if (u.attempts[i] == 0) {
            append_empty_cell(row, cls);
            continue;
        }
        append_cell_start(row, cls);
        if (finished)
            append_viewer_link(row, u.last_submit[i]);
        append_rejected_mark(row, u.attempts[i]);
        if (pending > 0) {
            row.push_back(' ');
            append_pending_mark(row, pending);
        }
        append_cell_time(row, u.time[i]);
        append_cell_end(row, finished);
    }
    append_literal(row, "<td class=\"stnd\"><b>");
    page_put_fixed(row, u.total_dscore, 2);
    append_literal(row, "</b></td></tr>\n");
    write_row(row);
    return 0;
}

int cpr_close_printout()
{
    print_summary_row(1, false);
    std::puts("</table>");
    return 0;
}
