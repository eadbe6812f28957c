// acm_table.cpp - the HTML standings table of the ACM-style contests.
//
// The passes leave everything a cell needs in the user's per-problem slots: the
// counted runs (attempts; without flag_after_solved the chain ends at the first
// accepted run, so attempts - 1 runs were rejected before it), the time of the
// scoring run, the solved and first-solver bits, and the runs held back by the
// freeze (pending).
#include "web/acm_table.h"

#include "contest/awards.h"
#include "contest/contest.h"
#include "web/html_page.h"
#include "web/page_printf_private.h"
#include "web/web_tables_private.h"

#include <cstdio>

namespace
{

// Appends the start of user u's row: "<tr class="stnd">", or with the class of its
// medal beside, "<tr class="stnd gold-medal">", when the request in force gives
// medal counts (the class is the medal's award id).
void append_row_start(page_text &out, const contest *c, const user &u)
{
    const char *const medal = medal_award_id(page_medal_of(c, u));
    if (!medal) {
        append_literal(out, "<tr class=\"stnd\">");
        return;
    }
    append_literal(out, "<tr class=\"stnd ");
    out.append(medal);
    append_literal(out, "\">");
}

// Appends problem i's cell of user u: the solved mark or the points with the
// time, the rejected runs with the time of the last, the pending runs, or an
// empty cell.
void append_cell(page_text &out, const contest *c, const user &u, int i)
{
    const int flags = u.pflags[i];
    const bool solved = (flags & pf_solved) != 0;
    const bool points = c->contest_type == CONTEST_ACM_SCORE;
    if (solved || (points && u.score[i] != 0)) {
        append_cell_start(out, (flags & pf_first) ? cell_class::opener : cell_class::stnd);
        append_literal(out, "<font color=\"008800\">");
        if (points) {
            append_points(out, u.score[i], solved);
        } else {
            out.push_back('+');
            if (u.attempts[i] > 1)
                page_put_int(out, u.attempts[i] - 1);
        }
        append_literal(out, "</font>");
        append_cell_time(out, u.time[i]);
        append_literal(out, "</center></td>");
        return;
    }
    if (u.pending[i] > 0) {
        append_literal(out, "<td class=\"frost\" title=\" ");
        page_put_int(out, u.pending[i]);
        append_literal(out, " pending\"><center>");
        if (u.attempts[i] > 0) {
            append_rejected_mark(out, u.attempts[i]);
            out.push_back(' ');
        }
        append_pending_mark(out, u.pending[i]);
        append_literal(out, "</center></td>");
        return;
    }
    if (u.attempts[i] == 0) {
        append_empty_cell(out, cell_class::stnd);
        return;
    }
    append_cell_start(out, cell_class::stnd);
    append_rejected_mark(out, u.attempts[i]);
    append_cell_time(out, u.time[i]);
    append_literal(out, "</center></td>");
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
    std::printf("<th class=\"stnd\">%s</th><th class=\"stnd\">Penalty</th>\n",
                c->contest_type == CONTEST_ACM_SCORE ? "Score" : "Solved");
    std::puts("</tr>");
    return 0;
}

int acm_print_user(contest *c, int user_index)
{
    if (user_index < 0 || user_index >= c->user_count || user_index >= MAX_USERS)
        return -1;
    const user &u = c->user_table[user_index];
    page_text &row = start_row();
    append_row_start(row, c, u);
    append_literal(row, "<td class=\"stnd\">");
    append_place(row, u, "");
    append_name_cell(row, u);
    const int n_problems = shown_problems(c);
    for (int i = 0; i < n_problems; ++i)
        append_cell(row, c, u, i);
    // the score, and the penalty: minutes under ICPC rules, M'SS" otherwise
    append_literal(row, "<td class=\"stnd\"><b>");
    page_put_int(row, u.total_score);
    append_literal(row, "</b></td><td class=\"stnd\">");
    page_put_int(row, u.penalty / 60);
    if (c->contest_type != CONTEST_ICPC) {
        row.push_back('\'');
        page_put_int02(row, u.penalty % 60);
        row.push_back('"');
    }
    append_literal(row, "</td></tr>\n");
    write_row(row);
    return 0;
}

int acm_close_printout()
{
    print_summary_row(2, false);
    std::puts("</table>");
    return 0;
}
