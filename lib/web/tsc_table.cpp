// tsc_table.cpp - the HTML standings table of a TSC contest.
//
// The header announces the next elimination. Eliminations come at
// tsc_waiting_time and then every P seconds, P = tsc_elimination_period(), where
// the standings program places them. The next one is the first moment past
// elapsed; every event still to be absorbed (tsc_skip: several users went at once)
// pushes the announced moment one period further. The moment is computed in closed form in
// 64 bits, so no elapsed time makes the header loop or overflow.
#include "web/tsc_table.h"

#include "contest/contest.h"
#include "contest/tsc_rules.h"
#include "web/html_page.h"
#include "web/page_printf_private.h"
#include "web/web_tables_private.h"

#include <cstdio>

namespace
{

// Appends " ?N" after a cell's result when runs of it are held back by the freeze.
void append_pending_after(page_text &out, int pending)
{
    if (pending <= 0)
        return;
    out.push_back(' ');
    append_pending_mark(out, pending);
}

void print_elimination_line(const contest *c)
{
    const long long period = tsc_elimination_period(c);
    if (period == 0) {
        std::puts("<p><center>No eliminations in this contest</center></p>");
        return;
    }
    const long long waiting = tsc_waiting_time;
    const long long elapsed = c->elapsed;
    long long next = waiting;
    if (next <= elapsed)
        next += ((elapsed - waiting) / period + 1) * period;
    const long long seconds = next - elapsed + static_cast<long long>(c->tsc_skip) * period;
    std::printf("<p><center>Next elimination in <b>%lld</b> seconds</center></p>\n", seconds);
}

} // namespace

int tsc_print_header(contest *c)
{
    print_table_caption(c);
    print_times(c);
    if (tsc_is_winner == 1)
        std::puts("<p><center>Contest is over!</center></p>");
    else
        print_elimination_line(c);
    print_table_start();
    const int n_problems = shown_problems(c);
    for (int i = 0; i < n_problems; ++i) {
        const problem &p = c->problem_table[i];
        print_problem_heading(p);
        std::fputs("</th>", stdout);
    }
    std::puts("<th class=\"stnd\">Total</th><th class=\"stnd\">Time</th>");
    std::puts("</tr>");
    return 0;
}

int tsc_print_user(contest *c, int user_index)
{
    if (user_index < 0 || user_index >= c->user_count || user_index >= MAX_USERS)
        return -1;
    const user &u = c->user_table[user_index];
    const bool eliminated = (u.flags & uf_eliminated) != 0;
    const char *row_class = "stnd";
    if (eliminated)
        row_class = "banned";
    if (u.flags & uf_danger)
        row_class = "danger";
    page_text &row = start_row();
    append_literal(row, "<tr class=\"");
    row.append(row_class);
    append_literal(row, "\"><td class=\"stnd\">");
    append_place(row, u, ".");
    append_name_cell(row, u);

    const int n_problems = shown_problems(c);
    for (int i = 0; i < n_problems; ++i) {
        const bool used_up = u.attempts[i] == tsc_max_submits && !eliminated;
        const int pending = u.pending[i];
        if (u.score[i] != 0) {
            const bool solved = (u.pflags[i] & pf_solved) != 0;
            cell_class cls = !solved && used_up ? cell_class::banned : cell_class::stnd;
            if (!solved && pending > 0)
                cls = cell_class::frozen;
            append_titled_cell_start(row, cls);
            row.push_back(' ');
            page_put_int(row, u.attempts[i]);
            append_literal(row, " submit(s)\"><center><font color=\"008800\">");
            append_points(row, u.score[i], solved);
            append_literal(row, "</font>");
            append_pending_after(row, solved ? 0 : pending);
            append_cell_time_seconds(row, u.time[i]);
            append_literal(row, "</center></td>");
        } else {
            const cell_class cls = pending > 0 ? cell_class::frozen
                                   : used_up   ? cell_class::banned
                                               : cell_class::stnd;
            if (u.attempts[i] != 0) {
                append_cell_start(row, cls);
                append_rejected_mark(row, u.attempts[i]);
                append_pending_after(row, pending);
                append_cell_time_seconds(row, u.time[i]);
                append_literal(row, "</center></td>");
            } else if (pending > 0) {
                append_cell_start(row, cell_class::frozen);
                append_pending_mark(row, pending);
                append_literal(row, "</center></td>");
            } else {
                append_empty_cell(row, cls);
            }
        }
    }
    // the score, and the time in minutes and seconds
    append_literal(row, "<td class=\"stnd\"><b>");
    page_put_int(row, u.total_score);
    append_literal(row, "</b></td><td class=\"stnd\"><b>");
    page_put_int02(row, u.penalty / 60);
    row.push_back('\'');
    page_put_int02(row, u.penalty % 60);
    append_literal(row, "\"</b></td></tr>\n");
    write_row(row);
    return 0;
}

int tsc_close_printout()
{
    print_summary_row(2, true);
    std::puts("</table>");
    return 0;
}
