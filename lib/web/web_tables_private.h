// web/web_tables_private.h - helpers shared by the standings tables and the
// submission viewer of lib/web.
#pragma once

#include "contest/contest.h"
#include "web/page_printf_private.h"
#include "web/web_private.h"
#include "xml/name_decode.h"

#include <cstdio>
#include <cstring>
#include <string>

// The characters of contest data that the pages write as character references:
// '<', '>' and '"' (as "&lt;", "&gt;" and "&quot;"), so that a team name, a problem
// name or a title can never open a tag or end an attribute. '&' stays as it
// stands: ejudge's files carry character references such as "&amp;" that are
// meant to show as written.
inline constexpr char markup_escaped[] = "<>\"";

// Appends text to out with the characters of markup_escaped written as their
// references. A null text appends nothing.
inline void append_markup_text(page_text &out, const char *text)
{
    append_escaped(out, text, markup_escaped);
}

// Prints on standard output what append_markup_text appends. A null text prints
// nothing.
inline void print_markup_text(const char *text)
{
    print_escaped(text, markup_escaped);
}

// Prints a name of problem p, stored as it is (its short_name or long_name). A name
// from serve.cfg (cfg_names) is a C string: the text its escapes stand for is
// printed, plain text with '&', '<', '>' and '"' as character references. A name
// from the runlog is printed as print_markup_text prints it.
inline void print_problem_name(const problem &p, const char *stored)
{
    if (!p.cfg_names) {
        print_markup_text(stored);
        return;
    }
    std::string text(std::strlen(stored) + 1, '\0');
    text.resize(unescape_c(&text[0], text.size(), stored));
    print_escaped(text.c_str(), "&<>\"");
}

// Returns how many entries of the problem table a standings table shows: the
// problem count, but 0 when it is negative and MAX_PROBLEMS at the most.
inline int shown_problems(const contest *c)
{
    if (c->problem_count < 0)
        return 0;
    return c->problem_count < MAX_PROBLEMS ? c->problem_count : MAX_PROBLEMS;
}

// Prints the caption of a standings table, "<center><h3>NAME</h3></center>" and a
// newline, NAME as print_markup_text writes it; nothing when the contest has no name.
inline void print_table_caption(const contest *c)
{
    if (c->name[0]) {
        std::fputs("<center><h3>", stdout);
        print_markup_text(c->name);
        std::fputs("</h3></center>\n", stdout);
    }
}

// Prints the table's start tag and the start of its heading row, which ends with the
// Place and Team name headings.
inline void print_table_start()
{
    std::puts("<table class=\"standings\">");
    std::fputs("<tr>\n<th class=\"stnd\">Place</th>\n<th class=\"stnd\">Team name</th>", stdout);
}

// Prints the start of a problem's column heading, "<th class="stnd" title="LONG">SHORT",
// the names as print_problem_name writes them; the caller adds the rest and "</th>".
inline void print_problem_heading(const problem &p)
{
    std::fputs("<th class=\"stnd\" title=\"", stdout);
    print_problem_name(p, p.long_name);
    std::fputs("\">", stdout);
    print_problem_name(p, p.short_name);
}

// Returns the text of the table row being built, emptied. A row printer builds its
// whole row in it and hands it to write_row(); the text keeps its storage from
// row to row, so that a page allocates for its longest row only.
inline page_text &start_row()
{
    static page_text row;
    row.clear();
    return row;
}

// Writes a built row on standard output in one write.
inline void write_row(const page_text &row)
{
    std::fwrite(row.data(), 1, row.size(), stdout);
}

// The classes of a problem cell: the plain "stnd", "opener" for the first solver,
// "frost" (the class name) for runs held back by the freeze and "banned" for a user out of the
// TSC contest or out of attempts. Each cell start below is one literal per class.
enum class cell_class { stnd, opener, frozen, banned };

// Appends the start of a problem cell and its centring: "<td class="CLASS"><center>".
inline void append_cell_start(page_text &out, cell_class c)
{
    switch (c) {
    case cell_class::stnd:
        return append_literal(out, "<td class=\"stnd\"><center>");
    case cell_class::opener:
        return append_literal(out, "<td class=\"opener\"><center>");
    case cell_class::frozen:
        return append_literal(out, "<td class=\"frost\"><center>");
    case cell_class::banned:
        return append_literal(out, "<td class=\"banned\"><center>");
    }
}

// Appends the start of a problem cell with a title, "<td class="CLASS" title="; the
// caller appends the title and ends the tag.
inline void append_titled_cell_start(page_text &out, cell_class c)
{
    switch (c) {
    case cell_class::stnd:
        return append_literal(out, "<td class=\"stnd\" title=\"");
    case cell_class::opener:
        return append_literal(out, "<td class=\"opener\" title=\"");
    case cell_class::frozen:
        return append_literal(out, "<td class=\"frost\" title=\"");
    case cell_class::banned:
        return append_literal(out, "<td class=\"banned\" title=\"");
    }
}

// Appends an empty problem cell: "<td></td>", or "<td class="CLASS"></td>" for a
// class other than the plain "stnd" (which sets nothing a cell of the table does
// not already have); the table's collapsed borders draw it without a filler.
inline void append_empty_cell(page_text &out, cell_class c)
{
    switch (c) {
    case cell_class::stnd:
        return append_literal(out, "<td></td>");
    case cell_class::opener:
        return append_literal(out, "<td class=\"opener\"></td>");
    case cell_class::frozen:
        return append_literal(out, "<td class=\"frost\"></td>");
    case cell_class::banned:
        return append_literal(out, "<td class=\"banned\"></td>");
    }
}

// Appends a row's place: "<center>P</center>", or "<center>FROM-TO</center>" for a
// shared place; the TSC table puts a full stop after it (suffix ".").
inline void append_place(page_text &out, const user &u, const char *suffix)
{
    append_literal(out, "<center>");
    page_put_int(out, u.place_from);
    if (u.place_from != u.place_to) {
        out.push_back('-');
        page_put_int(out, u.place_to);
    }
    out.append(suffix);
    append_literal(out, "</center>");
}

// Appends what the request in force tells of team u beside its name (page_request's
// teams and group_wins): " <span class="team-org" title="FORMAL">ORG</span>",
// " <span class="team-country">CCC</span>", " <span class="team-hidden">hidden</span>"
// and for each group it wins " <span class="group-winner">Winner of NAME</span>", each
// when it applies, the registration's texts with '&', '<', '>' and '"' as references.
// Nothing without registration data or group wins.
void append_team_marks(page_text &out, const user &u);

// The medal of user entry u of c under the request in force: by the place its
// medal_places gives, else by its own (award_medal).
int page_medal_of(const contest *c, const user &u);

// Ends a row's place cell and appends its name cell:
// "</td><td class="stnd">NAME</td>", NAME as append_markup_text writes it, followed by
// the team's marks (append_team_marks).
inline void append_name_cell(page_text &out, const user &u)
{
    append_literal(out, "</td><td class=\"stnd\">");
    append_markup_text(out, u.name);
    append_team_marks(out, u);
    append_literal(out, "</td>");
}

// Appends the mark of a cell's runs held back by the freeze: "?N" in the pending
// colour. The cell carries the class "frost".
inline void append_pending_mark(page_text &out, int n)
{
    append_literal(out, "<font color=\"0055AA\">?");
    page_put_int(out, n);
    append_literal(out, "</font>");
}

// Appends a cell's points, "N", or "<b>N</b>" in bold for a solved problem.
inline void append_points(page_text &out, int points, bool bold)
{
    if (bold)
        append_literal(out, "<b>");
    page_put_int(out, points);
    if (bold)
        append_literal(out, "</b>");
}

// Appends the mark of n rejected runs: "-N" in the rejection colour.
inline void append_rejected_mark(page_text &out, int n)
{
    append_literal(out, "<font color=\"AA0000\">-");
    page_put_int(out, n);
    append_literal(out, "</font>");
}

// Appends the hours and minutes of t seconds, "HH:MM", each at least two digits.
inline void append_hours_minutes(page_text &out, int t)
{
    if (t >= 0 && t < 100 * 3600) {
        // two digits each, at once
        char *const to = out.extend(5);
        page_put_detail::put_pair(to, static_cast<unsigned>(t / 3600));
        to[2] = ':';
        page_put_detail::put_pair(to + 3, static_cast<unsigned>(t / 60 % 60));
        return;
    }
    page_put_int02(out, t / 3600);
    out.push_back(':');
    page_put_int02(out, t / 60 % 60);
}

// Appends a cell's time in hours and minutes under its result:
// "<br><font size=1>HH:MM</font>".
inline void append_cell_time(page_text &out, int t)
{
    append_literal(out, "<br><font size=1>");
    append_hours_minutes(out, t);
    append_literal(out, "</font>");
}

// Appends a cell's time to the second under its result:
// "<br><font size=1>HH:MM:SS</font>", each at least two digits.
inline void append_cell_time_seconds(page_text &out, int t)
{
    append_literal(out, "<br><font size=1>");
    append_hours_minutes(out, t);
    out.push_back(':');
    page_put_int02(out, t % 60);
    append_literal(out, "</font>");
}

// The contest whose standings page print_standings_page is printing with a frame: its
// table ends with the summary row. Null otherwise (a table printed on its own, or a
// page without a frame).
const contest *summary_contest();

// What the summary row says of one problem. Only the counted runs make it, as they
// make the cells: runs held back by the freeze count for nothing, so that a run the
// public may not see cannot change it.
struct problem_summary {
    int tried;  // teams with a counted run on it
    int solved; // teams that solved it
    int first;  // the earliest time of a solution among them; -1 none
};

// The summary of problem index i over the users of c.
inline problem_summary summarize_problem(const contest *c, int i)
{
    problem_summary s{0, 0, -1};
    for (int k = 0; k < c->user_count && k < MAX_USERS; ++k) {
        const user &u = c->user_table[k];
        if (u.attempts[i] <= 0)
            continue;
        s.tried++;
        if (!(u.pflags[i] & pf_solved))
            continue;
        s.solved++;
        if (s.first < 0 || u.time[i] < s.first)
            s.first = u.time[i];
    }
    return s;
}

// Prints the summary row of the table of summary_contest(), when there is one: a
// <tfoot> row of class "summary" with an empty place cell, the label cell, and for
// each problem "SOLVED / TRIED" with the first solution's time under it as the cells
// show times (hours and minutes, or to the second when `seconds`), then `trailing`
// empty cells under the table's totals.
inline void print_summary_row(int trailing, bool seconds)
{
    const contest *const c = summary_contest();
    if (!c)
        return;
    page_text &row = start_row();
    append_literal(row, "<tfoot><tr class=\"summary\"><td class=\"stnd\"></td>"
                        "<td class=\"stnd\">Solved / tried<br><font size=1>First solved"
                        "</font></td>");
    const int n_problems = shown_problems(c);
    for (int i = 0; i < n_problems; ++i) {
        const problem_summary s = summarize_problem(c, i);
        append_literal(row, "<td class=\"stnd\"><center>");
        page_put_int(row, s.solved);
        append_literal(row, " / ");
        page_put_int(row, s.tried);
        if (s.first >= 0 && seconds)
            append_cell_time_seconds(row, s.first);
        else if (s.first >= 0)
            append_cell_time(row, s.first);
        append_literal(row, "</center></td>");
    }
    for (int i = 0; i < trailing; ++i)
        append_literal(row, "<td class=\"stnd\"></td>");
    append_literal(row, "</tr></tfoot>\n");
    write_row(row);
}
