// tsc_table_test.cpp - the HTML standings table of a TSC contest.
#include "web/tsc_table.h"

#include "contest/contest.h"
#include "contest/tsc_rules.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "support/test_files.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// Fills a contest by hand with users, results and places, then compares the printed HTML byte for
// byte. Nothing is ranked or scored here, so a test has to set each place, total and penalty it
// expects to see.
class TscTable : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        c = new_contest();
        ASSERT_NE(nullptr, c);
        // The tsc_ settings are globals that outlive a test, so each test starts by putting them
        // back. With three submissions allowed, a cell at three attempts has none left.
        tsc_waiting_time = 1800;
        tsc_max_submits = 3;
        tsc_is_winner = 0;
        // Five hours, shown as 05:00:00 in the banner.
        c->duration = 18000;
        c->start_time = 1330596000;
    }
    void TearDown() override
    {
        qor_free(c);
    }

    // Problems take slots in the order of the calls; that slot is both the column in the table and
    // the problem argument of set_result().
    void add_problem(const char *short_name, const char *long_name)
    {
        problem &p = c->problem_table[c->problem_count++];
        init_problem(&p);
        copy_field(p.short_name, short_name);
        copy_field(p.long_name, long_name);
    }

    // Adds a user with the next free id, starting from 1, and returns the row itself, so what a
    // test writes through the reference is what gets printed. The place range is taken as given
    // and not checked against other users.
    user &add_user(const char *name, int place_from, int place_to, int flags)
    {
        const int id = c->user_count + 1;
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_EQ(0, contest_add_user(c, id, name));
        user &u = c->user_table[c->user_count - 1];
        u.place_from = place_from;
        u.place_to = place_to;
        // Added to the flags rather than assigned, so those that contest_add_user() may have set
        // are kept.
        u.flags |= flags;
        return u;
    }

    // Fills one cell of a user's row and marks the problem as tried. The user's total_score and
    // penalty are not derived from it, and the flags are assigned, so earlier ones for that
    // problem are lost.
    static void set_result(user &u, int problem, int score, int attempts, int time, bool solved)
    {
        u.score[problem] = score;
        u.attempts[problem] = attempts;
        u.time[problem] = time;
        u.pflags[problem] = pf_tried | (solved ? pf_solved : 0);
    }

    std::string header()
    {
        return qor_test::stdout_of([&] { EXPECT_EQ(0, tsc_print_header(c)); });
    }

    // The line between the time banner and the table.
    std::string elimination_line()
    {
        const std::string out = header();
        // The first closing tag ends the time banner, and 5 is the length of that tag with its
        // line feed. The elimination line ends in the same tag, but find() stops at the earlier
        // one.
        const size_t from = out.find("</p>\n") + 5;
        return out.substr(from, out.find("<table") - from);
    }

    contest *c = nullptr;
};

TEST_F(TscTable, HeaderShowsCaptionBannerCountdownAndProblems)
{
    copy_field(c->name, "Final <2024> & \"friends\"");
    add_problem("A.100", "Apples & \"Pears\"");
    add_problem("B.200", "<b>Bananas</b>");
    // Ten users leave nine eliminations to spread over the 16200 seconds after the waiting time,
    // one each 1801 seconds. After 5000 the next comes at 5402, hence the 402 in the header.
    for (int i = 0; i < 10; ++i)
        add_user("team", 1, 1, 0);
    c->elapsed = 5000;
    // Quotes and angle brackets are written as references, which keeps a quote in a problem name
    // from ending the title attribute early, while a bare ampersand stays as it is.
    EXPECT_EQ("<center><h3>Final &lt;2024&gt; & &quot;friends&quot;</h3></center>\n"
              "<p>\n"
              "<center>Running: <b>01:23:20</b> of <b>05:00:00</b></center>\n"
              "</p>\n"
              "<p><center>Next elimination in <b>402</b> seconds</center></p>\n"
              "<table class=\"standings\">\n"
              "<tr>\n"
              "<th class=\"stnd\">Place</th>\n"
              "<th class=\"stnd\">Team name</th>"
              "<th class=\"stnd\" title=\"Apples & &quot;Pears&quot;\">A.100</th>"
              "<th class=\"stnd\" title=\"&lt;b&gt;Bananas&lt;/b&gt;\">B.200</th>"
              "<th class=\"stnd\">Total</th><th class=\"stnd\">Time</th>\n"
              "</tr>\n",
              header());
}

TEST_F(TscTable, UnnamedContestHasNoCaption)
{
    // Elapsed time equal to the duration already counts as finished. With no problems the header
    // goes straight from the team name to the totals.
    c->elapsed = 18000;
    EXPECT_EQ("<p>\n"
              "<center>Finished after <b>05:00:00</b></center>\n"
              "</p>\n"
              "<p><center>No eliminations in this contest</center></p>\n"
              "<table class=\"standings\">\n"
              "<tr>\n"
              "<th class=\"stnd\">Place</th>\n"
              "<th class=\"stnd\">Team name</th>"
              "<th class=\"stnd\">Total</th><th class=\"stnd\">Time</th>\n"
              "</tr>\n",
              header());
}

// One setting of the contest and the exact line the header must print for it.
struct elimination_case {
    const char *what;
    int users;
    int duration;
    int waiting;
    int elapsed;
    // Events that have already been used up and are passed over: with 2, the countdown of 402
    // grows by twice 1801 to 4004.
    int skip;
    int winner;
    const char *line;
};

TEST_F(TscTable, EliminationLineCountsDownToTheNextEvent)
{
    // At the very second of an event the countdown already aims at the following one: at 5402 the
    // next is 7203, so 1801 remain. The one second case has 0 / 1 + 1 = 1 as its period and a huge
    // elapsed time, so the answer has to stay exact far from the start. With fewer than two users,
    // or a duration below the waiting time, there is no period to count.
    const elimination_case cases[] = {
        // P = 16200 / 9 + 1 = 1801: events at 1800, 3601, 5402, ...
        {"between events", 10, 18000, 1800, 5000, 0, 0,
         "<p><center>Next elimination in <b>402</b> seconds</center></p>\n"},
        {"two events absorbed", 10, 18000, 1800, 5000, 2, 0,
         "<p><center>Next elimination in <b>4004</b> seconds</center></p>\n"},
        {"exactly on an event", 10, 18000, 1800, 5402, 0, 0,
         "<p><center>Next elimination in <b>1801</b> seconds</center></p>\n"},
        {"exactly at the waiting time", 10, 18000, 1800, 1800, 0, 0,
         "<p><center>Next elimination in <b>1801</b> seconds</center></p>\n"},
        {"before the first event", 10, 18000, 1800, 0, 0, 0,
         "<p><center>Next elimination in <b>1800</b> seconds</center></p>\n"},
        {"period of one second, far past the start", 2, 0, 0, 2000000000, 0, 0,
         "<p><center>Next elimination in <b>1</b> seconds</center></p>\n"},
        {"one user", 1, 18000, 1800, 5000, 0, 0,
         "<p><center>No eliminations in this contest</center></p>\n"},
        {"no users", 0, 18000, 1800, 5000, 0, 0,
         "<p><center>No eliminations in this contest</center></p>\n"},
        {"contest shorter than the waiting time", 3, 1000, 1800, 500, 0, 0,
         "<p><center>No eliminations in this contest</center></p>\n"},
        {"winner found", 10, 18000, 1800, 5000, 0, 1, "<p><center>Contest is over!</center></p>\n"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(t.what);
        // Starts the contest over before the users are added; otherwise they would pile up from
        // case to case and change the period. The fields below are set after it so that they are
        // not reset.
        init_contest(c);
        for (int i = 0; i < t.users; ++i)
            add_user("team", 1, 1, 0);
        c->duration = t.duration;
        tsc_waiting_time = t.waiting;
        c->elapsed = t.elapsed;
        c->tsc_skip = t.skip;
        // A winner takes precedence: the same numbers that give 402 in the first case then print
        // that the contest is over.
        tsc_is_winner = t.winner;
        EXPECT_EQ(t.line, elimination_line());
    }
}

TEST_F(TscTable, RowsShowMarksPlacesAndCells)
{
    add_problem("A.100", "Apples");
    add_problem("B.100", "Bananas");
    user &alpha = add_user("Alpha", 1, 1, 0);
    // A solved problem shows its score in bold; the partial 60 below is not bold, and its cell is
    // marked banned since all three submissions are used.
    set_result(alpha, 0, 100, 1, 3725, true);
    set_result(alpha, 1, 60, 3, 3000, false);
    alpha.total_score = 160;
    // Printed as minutes and seconds with no hours: 3725 s is 62'05", while the time in a cell
    // does show hours, as 01:02:05.
    alpha.penalty = 3725;
    // The name already holds a reference; it must not be escaped a second time, though the angle
    // brackets are.
    user &beta = add_user("B&amp;B <team>", 2, 2, uf_danger);
    set_result(beta, 0, 0, 3, 600, false);
    // For an eliminated user the whole row is marked banned, so a cell with no submissions left
    // keeps the plain class. Places 3 and 4 are shared and print as a range.
    user &gamma = add_user("Gamma", 3, 4, uf_eliminated);
    set_result(gamma, 0, 0, 3, 7322, false);
    // With both flags set the row shows danger, yet its cells still follow the rule for eliminated
    // users.
    user &delta = add_user("Delta", 3, 4, uf_eliminated | uf_danger);
    set_result(delta, 0, 30, 3, 60, false);
    delta.total_score = 30;
    delta.penalty = 60;
    // No results at all: untried problems print as bare cells, and the totals still show zeros.
    add_user("Echo", 5, 5, 0);

    struct row_case {
        int index;
        const char *row;
    };
    // The title with the number of submissions appears only on cells with a score; a cell without
    // one shows the attempts as a negative number instead.
    const row_case rows[] = {
        {0, "<tr class=\"stnd\"><td class=\"stnd\"><center>1.</center></td>"
            "<td class=\"stnd\">Alpha</td>"
            "<td class=\"stnd\" title=\" 1 submit(s)\"><center><font color=\"008800\"><b>100</b>"
            "</font><br><font size=1>01:02:05</font></center></td>"
            "<td class=\"banned\" title=\" 3 submit(s)\"><center><font color=\"008800\">60</font>"
            "<br><font size=1>00:50:00</font></center></td>"
            "<td class=\"stnd\"><b>160</b></td><td class=\"stnd\"><b>62'05\"</b></td></tr>\n"},
        {1, "<tr class=\"danger\"><td class=\"stnd\"><center>2.</center></td>"
            "<td class=\"stnd\">B&amp;B &lt;team&gt;</td>"
            "<td class=\"banned\"><center><font color=\"AA0000\">-3</font><br>"
            "<font size=1>00:10:00</font></center></td>"
            "<td></td>"
            "<td class=\"stnd\"><b>0</b></td><td class=\"stnd\"><b>00'00\"</b></td></tr>\n"},
        {2, "<tr class=\"banned\"><td class=\"stnd\"><center>3-4.</center></td>"
            "<td class=\"stnd\">Gamma</td>"
            "<td class=\"stnd\"><center><font color=\"AA0000\">-3</font><br>"
            "<font size=1>02:02:02</font></center></td>"
            "<td></td>"
            "<td class=\"stnd\"><b>0</b></td><td class=\"stnd\"><b>00'00\"</b></td></tr>\n"},
        {3, "<tr class=\"danger\"><td class=\"stnd\"><center>3-4.</center></td>"
            "<td class=\"stnd\">Delta</td>"
            "<td class=\"stnd\" title=\" 3 submit(s)\"><center><font color=\"008800\">30</font>"
            "<br><font size=1>00:01:00</font></center></td>"
            "<td></td>"
            "<td class=\"stnd\"><b>30</b></td><td class=\"stnd\"><b>01'00\"</b></td></tr>\n"},
        {4, "<tr class=\"stnd\"><td class=\"stnd\"><center>5.</center></td>"
            "<td class=\"stnd\">Echo</td>"
            "<td></td><td></td>"
            "<td class=\"stnd\"><b>0</b></td><td class=\"stnd\"><b>00'00\"</b></td></tr>\n"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.index);
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, tsc_print_user(c, r.index));
        EXPECT_EQ(r.row, testing::internal::GetCapturedStdout());
    }
}

TEST_F(TscTable, RunsInTheFreezeShowAsPending)
{
    add_problem("A.100", "Apples");
    add_problem("B.100", "Bananas");
    add_problem("C.100", "Cherries");
    user &u = add_user("Alpha", 1, 1, 0);
    set_result(u, 0, 40, 3, 600, false); // scored, every submission used: frost wins
    u.pending[0] = 1;
    // Tried without a score: the failed attempts and the pending runs stand side by side, -1 and
    // ?2.
    set_result(u, 1, 0, 1, 60, false);
    u.pending[1] = 2;
    // Frozen but not marked as tried, so the cell shows only the pending count, with no attempts
    // and no time.
    u.pflags[2] = pf_frozen;
    u.pending[2] = 1;
    EXPECT_EQ("<tr class=\"stnd\"><td class=\"stnd\"><center>1.</center></td>"
              "<td class=\"stnd\">Alpha</td>"
              "<td class=\"frost\" title=\" 3 submit(s)\"><center><font color=\"008800\">40</font>"
              " <font color=\"0055AA\">?1</font><br><font size=1>00:10:00</font></center></td>"
              "<td class=\"frost\"><center><font color=\"AA0000\">-1</font> "
              "<font color=\"0055AA\">?2</font><br><font size=1>00:01:00</font></center></td>"
              "<td class=\"frost\"><center><font color=\"0055AA\">?1</font></center></td>"
              "<td class=\"stnd\"><b>0</b></td><td class=\"stnd\"><b>00'00\"</b></td></tr>\n",
              qor_test::stdout_of([&] { EXPECT_EQ(0, tsc_print_user(c, 0)); }));
}

TEST_F(TscTable, RowOutsideTheUserTablePrintsNothing)
{
    add_user("Alpha", 1, 1, 0);
    // With one user, index 1 is the first past the end; MAX_USERS lies beyond the last slot the
    // table can have.
    for (const int index : {-1, 1, static_cast<int>(MAX_USERS)}) {
        SCOPED_TRACE(index);
        testing::internal::CaptureStdout();
        EXPECT_EQ(-1, tsc_print_user(c, index));
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
    }
}

TEST_F(TscTable, CloseEndsTheTable)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, tsc_close_printout());
    EXPECT_EQ("</table>\n", testing::internal::GetCapturedStdout());
}

} // namespace
