// acm_table_test.cpp - the HTML standings table of the ACM-style contests.
#include "web/acm_table.h"

#include "contest/awards.h"
#include "contest/contest.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "support/test_files.h"
#include "web/page_request.h"
#include "web/web_tables_private.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Builds a small contest of two problems and one team for each test. Tests change its fields
// directly and compare the HTML that the printing functions write to standard output.
class AcmTable : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        c = new_contest();
        ASSERT_NE(nullptr, c);
        // Times are in seconds: 18000 is printed as 05:00:00, and the elapsed 3725 as 01:02:05.
        c->duration = 18000;
        c->elapsed = 3725;
        c->start_time = 1330596000;
        for (const char *name : {"A", "B"}) {
            problem &p = c->problem_table[c->problem_count++];
            init_problem(&p);
            copy_field(p.short_name, name);
            // The first name contains markup characters, so the header test can see them escaped.
            copy_field(p.long_name, name[0] == 'A' ? "Apples & <co>" : "Bananas");
        }
        // The quotes and angle brackets must come out as entities in the row. The first user added
        // takes index 0, which row() prints.
        ASSERT_EQ(0, contest_add_user(c, 5, "Team \"<5>\""));
        u = &c->user_table[0];
        // A shared place, printed as the range "2-3".
        u->place_from = 2;
        u->place_to = 3;
    }
    void TearDown() override
    {
        // The request in force is a process-wide pointer; clearing it keeps one test's request
        // from reaching the next.
        put_page_request_in_force(nullptr);
        qor_free(c);
    }

    // Captures what is printed for the only team. The status is checked inside the captured call,
    // so each use of the helper checks it too.
    std::string row()
    {
        return qor_test::stdout_of([&] { EXPECT_EQ(0, acm_print_user(c, 0)); });
    }

    contest *c = nullptr;
    // Points into the contest's own user table, so it is valid only until TearDown frees the
    // contest.
    user *u = nullptr;
};

// The three types share one header and differ only in the title of the totals column. The whole
// output is compared, so a change in a line break counts as a difference.
TEST_F(AcmTable, HeaderNamesTheTotals)
{
    struct header_case {
        int type;
        const char *totals;
    };
    const header_case cases[] = {
        {CONTEST_ACM, "Solved"}, {CONTEST_ICPC, "Solved"}, {CONTEST_ACM_SCORE, "Score"}};
    for (const auto &t : cases) {
        SCOPED_TRACE(t.type);
        c->contest_type = t.type;
        EXPECT_EQ(std::string("<p>\n"
                              "<center>Running: <b>01:02:05</b> of <b>05:00:00</b></center>\n"
                              "</p>\n"
                              "<table class=\"standings\">\n"
                              "<tr>\n"
                              "<th class=\"stnd\">Place</th>\n"
                              "<th class=\"stnd\">Team name</th>"
                              "<th class=\"stnd\" title=\"Apples & &lt;co&gt;\">A</th>"
                              "<th class=\"stnd\" title=\"Bananas\">B</th>"
                              "<th class=\"stnd\">") +
                      t.totals +
                      "</th><th class=\"stnd\">Penalty</th>\n"
                      "</tr>\n",
                  qor_test::stdout_of([&] { EXPECT_EQ(0, acm_print_header(c)); }));
    }
}

// A problem's names in its column heading: a runlog's names are stored with their
// HTML armour, serve.cfg's as C strings, whose escapes must not show; neither may
// become markup.
TEST_F(AcmTable, ProblemHeadingsShowTheNamesAsTheyRead)
{
    struct heading_case {
        const char *short_name;
        const char *long_name;
        // Says which reading of the names applies: 0 for names with HTML entities, 1 for names
        // with C escapes.
        int cfg_names;
        const char *heading;
    };
    // The flag decides what an ampersand means. With 0, "&amp;" is already an entity and stays;
    // with 1, "&lt;" is plain text, so its ampersand is escaped to "&amp;lt;". Hex and octal
    // escapes are decoded before the escaping: "\x3c" and "\74" both become "<" and then "&lt;".
    // "\0" is left as written, as a decoded null would end the text.
    const heading_case cases[] = {
        {"B", "Queue &amp; Stack", 0, "title=\"Queue &amp; Stack\">B"},
        {"C", "Guess the &quot;Secret&quot; <b>", 0,
         "title=\"Guess the &quot;Secret&quot; &lt;b&gt;\">C"},
        {"C", "Guess the \\\"Secret\\\" Number", 1,
         "title=\"Guess the &quot;Secret&quot; Number\">C"},
        {"B", "Queue & Stack", 1, "title=\"Queue &amp; Stack\">B"},
        {"L", "A &lt; B", 1, "title=\"A &amp;lt; B\">L"},
        {"T", "Tab\\there, \\\\ is one", 1, "title=\"Tab\there, \\ is one\">T"},
        {"\\\"Q\\\"", "\\x3cb\\x3e \\74i\\76", 1, "title=\"&lt;b&gt; &lt;i&gt;\">&quot;Q&quot;"},
        {"Z", "Zero \\0 stays", 1, "title=\"Zero \\0 stays\">Z"},
    };
    for (const auto &h : cases) {
        SCOPED_TRACE(h.long_name);
        problem &p = c->problem_table[0];
        copy_field(p.short_name, h.short_name);
        copy_field(p.long_name, h.long_name);
        p.cfg_names = h.cfg_names;
        // The heading is printed without its closing tag, so the expected text stops right after
        // the short name.
        EXPECT_EQ(std::string("<th class=\"stnd\" ") + h.heading,
                  qor_test::stdout_of([&] { print_problem_heading(p); }));
    }
}

// One problem's cell for the result in the user's slots.
struct cell_case {
    // Only a label for failure messages; it plays no part in the output.
    const char *what;
    int type;
    int pflags;
    int attempts;
    int pending;
    int score;
    // In seconds, but shown as hours and minutes: 7260 becomes 02:01.
    int time;
    const char *cell;
};

// In the ICPC and ACM types a solved cell counts the rejected attempts before the accepted one, so
// 3 attempts give "+2" and a single one a bare "+", while an unsolved cell shows all of them, 4
// giving "-4". The points table shows the score instead, in bold once solved. A cell with pending
// runs shows no time, even when one is set, as in the case with 60.
TEST_F(AcmTable, Cells)
{
    const cell_case cases[] = {
        {"untouched", CONTEST_ICPC, 0, 0, 0, 0, 0, "<td></td>"},
        {"first try", CONTEST_ICPC, pf_tried | pf_solved, 1, 0, 1, 3725,
         "<td class=\"stnd\"><center><font color=\"008800\">+</font><br><font size=1>01:02"
         "</font></center></td>"},
        {"first solver after two rejected", CONTEST_ACM, pf_tried | pf_solved | pf_first, 3, 0, 1,
         600,
         "<td class=\"opener\"><center><font color=\"008800\">+2</font><br><font size=1>00:10"
         "</font></center></td>"},
        {"rejected", CONTEST_ICPC, pf_tried, 4, 0, 0, 7260,
         "<td class=\"stnd\"><center><font color=\"AA0000\">-4</font><br><font size=1>02:01"
         "</font></center></td>"},
        {"pending only", CONTEST_ICPC, pf_frozen, 0, 2, 0, 0,
         "<td class=\"frost\" title=\" 2 pending\"><center><font color=\"0055AA\">?2</font>"
         "</center></td>"},
        {"rejected and pending", CONTEST_ICPC, pf_tried | pf_frozen, 1, 1, 0, 60,
         "<td class=\"frost\" title=\" 1 pending\"><center><font color=\"AA0000\">-1</font> "
         "<font color=\"0055AA\">?1</font></center></td>"},
        {"points, partial", CONTEST_ACM_SCORE, pf_tried | pf_partial, 2, 0, 40, 120,
         "<td class=\"stnd\"><center><font color=\"008800\">40</font><br><font size=1>00:02"
         "</font></center></td>"},
        {"points, solved", CONTEST_ACM_SCORE, pf_tried | pf_solved, 1, 0, 100, 120,
         "<td class=\"stnd\"><center><font color=\"008800\"><b>100</b></font><br><font "
         "size=1>00:02</font></center></td>"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        c->contest_type = t.type;
        // All slots of the first problem are written for every case, because the same user serves
        // them all and old values would carry over.
        u->pflags[0] = t.pflags;
        u->attempts[0] = t.attempts;
        u->pending[0] = t.pending;
        u->score[0] = t.score;
        u->time[0] = t.time;
        const std::string out = row();
        // Position 0 means that the row must begin with this text, not merely contain it.
        EXPECT_EQ(0u, out.find("<tr class=\"stnd\"><td class=\"stnd\"><center>2-3</center></td>"
                               "<td class=\"stnd\">Team &quot;&lt;5&gt;&quot;</td>"))
            << out;
        // The text before and after ties the cell to the first problem's column: it follows the
        // end of the name cell and precedes the empty cell of the untouched second problem.
        EXPECT_NE(std::string::npos, out.find(std::string("</td>") + t.cell + "<td></td><td"))
            << out;
    }
}

// 7825 seconds are 130 minutes and 25 seconds. ICPC prints the whole minutes, "130", and ACM also
// the seconds, "130'25"".
TEST_F(AcmTable, TotalsAndPenalty)
{
    u->total_score = 3;
    u->penalty = 7825; // ICPC: 130 minutes (and 25 seconds nobody sets)
    // Equal ends of the range are printed as the single number "1", not "1-1".
    u->place_from = u->place_to = 1;
    struct totals_case {
        int type;
        const char *end;
    };
    const totals_case cases[] = {
        {CONTEST_ICPC, "<td class=\"stnd\"><b>3</b></td><td class=\"stnd\">130</td></tr>\n"},
        {CONTEST_ACM, "<td class=\"stnd\"><b>3</b></td><td class=\"stnd\">130'25\"</td></tr>\n"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.type);
        c->contest_type = t.type;
        const std::string out = row();
        EXPECT_EQ(0u, out.find("<tr class=\"stnd\"><td class=\"stnd\"><center>1</center></td>"));
        // Finding the text at the size of the row minus its own size means that the row ends with
        // it.
        EXPECT_EQ(out.size() - std::string(t.end).size(), out.rfind(t.end));
    }
    // There is one user, so index 1 is just past the end; it is refused, as is a negative one.
    EXPECT_EQ(-1, acm_print_user(c, 1));
    EXPECT_EQ(-1, acm_print_user(c, -1));
    EXPECT_EQ("</table>\n", qor_test::stdout_of([] { EXPECT_EQ(0, acm_close_printout()); }));
}

// A medal winner's row carries its medal's class beside "stnd" when the request
// gives medal counts; every other row starts as it always has.
TEST_F(AcmTable, MedalRows)
{
    // The counts add up along the places: 1 gold covers place 1, 2 silver cover places 2 and 3,
    // and 3 bronze cover places 4 to 6. Place 7 is the first without a medal.
    const medal_counts counts = {1, 2, 3};
    const medal_counts none = {0, 0, 0};
    struct medal_row_case {
        const char *what;
        int type;
        int place;
        int solved;
        const medal_counts *medals;
        const char *start;
    };
    // Place alone is not enough: a team that solved nothing gets no medal even in place 1, and the
    // points table never marks a row here. Counts of 0 and absent counts both leave the row plain.
    const medal_row_case cases[] = {
        {"gold", CONTEST_ICPC, 1, 3, &counts, "<tr class=\"stnd gold-medal\">"},
        {"silver", CONTEST_ICPC, 3, 3, &counts, "<tr class=\"stnd silver-medal\">"},
        {"bronze", CONTEST_ICPC, 6, 1, &counts, "<tr class=\"stnd bronze-medal\">"},
        {"past bronze", CONTEST_ICPC, 7, 1, &counts, "<tr class=\"stnd\">"},
        {"nothing solved", CONTEST_ICPC, 1, 0, &counts, "<tr class=\"stnd\">"},
        {"ACM gold", CONTEST_ACM, 1, 3, &counts, "<tr class=\"stnd gold-medal\">"},
        {"points table", CONTEST_ACM_SCORE, 1, 300, &counts, "<tr class=\"stnd\">"},
        {"counts of 0", CONTEST_ICPC, 1, 3, &none, "<tr class=\"stnd\">"},
        {"no counts", CONTEST_ICPC, 1, 3, nullptr, "<tr class=\"stnd\">"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        c->contest_type = t.type;
        u->place_from = u->place_to = t.place;
        u->total_score = t.solved;
        const page_request r{nullptr, nullptr, nullptr, t.medals};
        // The address of a local object is handed over, so it has to be withdrawn before the
        // object ends with this round of the loop.
        put_page_request_in_force(&r);
        const std::string out = row();
        put_page_request_in_force(nullptr);
        EXPECT_EQ(0u, out.find(std::string(t.start) + "<td class=\"stnd\"><center>")) << out;
    }
    // without a request in force
    EXPECT_EQ(0u, row().find("<tr class=\"stnd\"><td class=\"stnd\"><center>1</center>"));
}

} // namespace
