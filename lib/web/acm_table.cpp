// acm_table.cpp - the HTML standings table of the ACM-style contests.
//
// The passes leave everything a cell needs in the user's per-problem slots: the
// counted runs (attempts; without flag_after_solved the chain ends at the first
// accepted run, so attempts - 1 runs were rejected before it), the time of the
// scoring run, the solved and first-solver bits, and the runs held back by the
// freeze (pending).
#include "web/acm_table.h"

#include "contest/contest.h"
#include "web/html_page.h"
#include "web/page_printf_private.h"
#include "web/web_tables_private.h"

#include <cstdio>
#include <string>

namespace
{

void append_time(std::string &out, int t)
{
    page_format(out, "<br><font size=1>%02d:%02d</font>", t / 3600, t / 60 % 60);
}

void append_cell(std::string &out, const contest *c, const user &u, int i)
{
    const int flags = u.pflags[i];
    const bool solved = (flags & pf_solved) != 0;
    const bool points = c->contest_type == CONTEST_ACM_SCORE;
    if (solved || (points && u.score[i] != 0)) {
        page_format(out, "<td class=\"%s\"><center><font color=\"008800\">",
                    (flags & pf_first) ? "opener" : "stnd");
        if (points)
            page_format(out, solved ? "<b>%d</b>" : "%d", u.score[i]);
        else if (u.attempts[i] > 1)
            page_format(out, "+%d", u.attempts[i] - 1);
        else
            out.append("+");
        out.append("</font>");
        append_time(out, u.time[i]);
        out.append("</center></td>");
        return;
    }
    if (u.pending[i] > 0) {
        page_format(out, "<td class=\"frost\" title=\" %d pending\"><center>", u.pending[i]);
        if (u.attempts[i] > 0)
            page_format(out, "<font color=\"AA0000\">-%d</font> ", u.attempts[i]);
        append_pending_mark(out, u.pending[i]);
        out.append("</center></td>");
        return;
    }
    if (u.attempts[i] == 0) {
        append_empty_cell(out, "stnd");
        return;
    }
    page_format(out, "<td class=\"stnd\"><center><font color=\"AA0000\">-%d</font>", u.attempts[i]);
    append_time(out, u.time[i]);
    out.append("</center></td>");
}

} // namespace

int acm_print_header(contest *c)
{
    print_table_caption(c);
    print_times(c);
    print_table_start();
    const int n_problems = shown_problems(c);
    for (int i = 0; i < n_problems; ++i) {
        print_problem_heading(c->problem_table[i]);
        std::fputs("</th>", stdout);
    }
    page_printf("<th class=\"stnd\">%s</th><th class=\"stnd\">Penalty</th>\n",
                c->contest_type == CONTEST_ACM_SCORE ? "Score" : "Solved");
    std::puts("</tr>");
    return 0;
}

int acm_print_user(contest *c, int user_index)
{
    if (user_index < 0 || user_index >= c->user_count || user_index >= MAX_USERS)
        return -1;
    const user &u = c->user_table[user_index];
    std::string &row = start_row();
    row.append("<tr class=\"stnd\"><td class=\"stnd\">");
    append_place(row, u, "");
    append_name_cell(row, u);
    const int n_problems = shown_problems(c);
    for (int i = 0; i < n_problems; ++i)
        append_cell(row, c, u, i);
    page_format(row, "<td class=\"stnd\"><b>%d</b></td>", u.total_score);
    if (c->contest_type == CONTEST_ICPC)
        page_format(row, "<td class=\"stnd\">%d</td></tr>\n", u.penalty / 60);
    else
        page_format(row, "<td class=\"stnd\">%d'%02d\"</td></tr>\n", u.penalty / 60,
                    u.penalty % 60);
    write_row(row);
    return 0;
}

int acm_close_printout()
{
    std::puts("</table>");
    return 0;
}
