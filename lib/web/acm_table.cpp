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

namespace
{

void print_time(int t)
{
    page_printf("<br><font size=1>%02d:%02d</font>", t / 3600, t / 60 % 60);
}

void print_cell(const contest *c, const user &u, int i)
{
    const int flags = u.pflags[i];
    const bool solved = (flags & pf_solved) != 0;
    const bool points = c->contest_type == CONTEST_ACM_SCORE;
    if (solved || (points && u.score[i] != 0)) {
        page_printf("<td class=\"%s\"><center><font color=\"008800\">",
                    (flags & pf_first) ? "opener" : "stnd");
        if (points)
            page_printf(solved ? "<b>%d</b>" : "%d", u.score[i]);
        else if (u.attempts[i] > 1)
            page_printf("+%d", u.attempts[i] - 1);
        else
            std::fputs("+", stdout);
        std::fputs("</font>", stdout);
        print_time(u.time[i]);
        std::fputs("</center></td>", stdout);
        return;
    }
    if (u.pending[i] > 0) {
        page_printf("<td class=\"frost\" title=\" %d pending\"><center>", u.pending[i]);
        if (u.attempts[i] > 0)
            page_printf("<font color=\"AA0000\">-%d</font> ", u.attempts[i]);
        print_pending_mark(u.pending[i]);
        std::fputs("</center></td>", stdout);
        return;
    }
    if (u.attempts[i] == 0) {
        print_empty_cell("stnd");
        return;
    }
    page_printf("<td class=\"stnd\"><center><font color=\"AA0000\">-%d</font>", u.attempts[i]);
    print_time(u.time[i]);
    std::fputs("</center></td>", stdout);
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
    std::fputs("<tr class=\"stnd\"><td class=\"stnd\">", stdout);
    print_place(u, "");
    print_name_cell(u);
    const int n_problems = shown_problems(c);
    for (int i = 0; i < n_problems; ++i)
        print_cell(c, u, i);
    page_printf("<td class=\"stnd\"><b>%d</b></td>", u.total_score);
    if (c->contest_type == CONTEST_ICPC)
        page_printf("<td class=\"stnd\">%d</td></tr>\n", u.penalty / 60);
    else
        page_printf("<td class=\"stnd\">%d'%02d\"</td></tr>\n", u.penalty / 60, u.penalty % 60);
    return 0;
}

int acm_close_printout()
{
    std::puts("</table>");
    return 0;
}
