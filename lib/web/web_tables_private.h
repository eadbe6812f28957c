// web/web_tables_private.h - helpers shared by the standings tables and the
// submission viewer of lib/web.
#pragma once

#include "contest/contest.h"
#include "web/page_printf_private.h"
#include "web/web_private.h"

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
inline void append_markup_text(std::string &out, const char *text)
{
    append_escaped(out, text, markup_escaped);
}

// Prints on standard output what append_markup_text appends. A null text prints
// nothing.
inline void print_markup_text(const char *text)
{
    print_escaped(text, markup_escaped);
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
// the names as print_markup_text writes them; the caller adds the rest and "</th>".
inline void print_problem_heading(const problem &p)
{
    std::fputs("<th class=\"stnd\" title=\"", stdout);
    print_markup_text(p.long_name);
    std::fputs("\">", stdout);
    print_markup_text(p.short_name);
}

// Returns the text of the table row being built, emptied. A row printer builds its
// whole row in it and hands it to write_row(); the string keeps its capacity from
// row to row, so that a page allocates for its longest row only.
inline std::string &start_row()
{
    static std::string row;
    row.clear();
    return row;
}

// Writes a built row on standard output in one write.
inline void write_row(const std::string &row)
{
    std::fwrite(row.data(), 1, row.size(), stdout);
}

// Appends an empty problem cell: "<td></td>", or "<td class="CLASS"></td>" for a
// class other than the plain "stnd" (which sets nothing a cell of the table does
// not already have); the table's collapsed borders draw it without a filler.
inline void append_empty_cell(std::string &out, const char *cell_class)
{
    if (std::strcmp(cell_class, "stnd") == 0)
        out.append("<td></td>");
    else
        page_format(out, "<td class=\"%s\"></td>", cell_class);
}

// Appends a row's place: "<center>P</center>", or "<center>FROM-TO</center>" for a
// shared place; the TSC table puts a full stop after it (suffix ".").
inline void append_place(std::string &out, const user &u, const char *suffix)
{
    if (u.place_from == u.place_to)
        page_format(out, "<center>%d%s</center>", u.place_from, suffix);
    else
        page_format(out, "<center>%d-%d%s</center>", u.place_from, u.place_to, suffix);
}

// Ends a row's place cell and appends its name cell:
// "</td><td class="stnd">NAME</td>", NAME as append_markup_text writes it.
inline void append_name_cell(std::string &out, const user &u)
{
    out.append("</td><td class=\"stnd\">");
    append_markup_text(out, u.name);
    out.append("</td>");
}

// Appends the mark of a cell's runs held back by the freeze: "?N" in the pending
// colour. The cell carries the class "frost".
inline void append_pending_mark(std::string &out, int n)
{
    page_format(out, "<font color=\"0055AA\">?%d</font>", n);
}
