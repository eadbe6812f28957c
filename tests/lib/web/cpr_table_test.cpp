// cpr_table_test.cpp - the HTML standings table of a CPR contest.
#include "web/cpr_table.h"

#include "contest/contest.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "support/test_files.h"
#include "web/cgi_params.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace
{

// Every test starts from the same running contest with problems A and B and no users. A test that
// prints rows must add its users first, because cpr_print_user refuses an index outside the user
// table.
class CprTable : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        c = new_contest();
        ASSERT_NE(nullptr, c);
        // Cell links are built on this global: with submit number 4 a finished cell points to
        // "/cgi-bin/standings/1?submit=4".
        qor_ownname = "/cgi-bin/standings/1";
        c->duration = 18000;
        // 3725 s is 1 h 2 min 5 s, the 01:02:05 that running_header expects. It is below the
        // duration of 18000 s, which keeps the contest running.
        c->elapsed = 3725;
        c->start_time = 1330596000;
        add_problem("A", "Apples", 1000.0, 1);
        // This worth belongs to a problem solved twice. The header test leans on that: A, solved
        // once, must show the same 943.64 when one more solution is counted in.
        add_problem("B", "Bananas & <co>", 943.6427902001636, 2);
    }
    void TearDown() override
    {
        qor_free(c);
    }

    void add_problem(const char *short_name, const char *long_name, double worth, int n_solved)
    {
        // Raising problem_count claims the entry at once, so call order gives the index: A is
        // problem 0 and B is problem 1 in the per-user arrays. Callers must stay within the size
        // of the table.
        problem &p = c->problem_table[c->problem_count++];
        init_problem(&p);
        copy_field(p.short_name, short_name);
        copy_field(p.long_name, long_name);
        p.cpr_score = worth;
        p.n_solved = n_solved;
    }

    // Ids run 1, 2, 3 in call order, and the row just added is returned for further changes. The
    // check is an EXPECT because a gtest ASSERT can only stand in a function that returns void.
    user &add_user(const char *name, int place_from, int place_to)
    {
        EXPECT_EQ(0, contest_add_user(c, c->user_count + 1, name));
        user &u = c->user_table[c->user_count - 1];
        u.place_from = place_from;
        u.place_to = place_to;
        return u;
    }

    // Fills one problem's cell in the user's parallel arrays. The pending count is not among the
    // values, so a test of pending runs sets u.pending itself.
    static void set_result(user &u, int problem, int pflags, int attempts, int time, double dscore,
                           int last_submit)
    {
        u.pflags[problem] = pflags;
        u.attempts[problem] = attempts;
        u.time[problem] = time;
        u.dscore[problem] = dscore;
        u.last_submit[problem] = last_submit;
    }

    // Four users: the chosen solver, who opened A and tried B during the freeze;
    // a second solver of A after five attempts; two sharing places 3-4.
    void fill_users()
    {
        // The row class "solver" comes from uf_solver on the user; rows without the flag are
        // expected as "stand01".
        user &solver = add_user("Solver <s>", 1, 1);
        solver.flags |= uf_solver;
        // 1140 is 1.20 * 0.95 * 1000: the factor for one attempt, the factor at 3600 s, and the
        // worth of A. pf_first is what makes the cell an "opener".
        set_result(solver, 0, pf_tried | pf_solved | pf_first, 1, 3600, 1140.0, 4);
        // Two attempts without pf_solved show as -2, and 7260 s is 121 minutes, so the time reads
        // 02:01. pf_frozen gives the cell the class "frost".
        set_result(solver, 1, pf_tried | pf_frozen, 2, 7260, 0.0, 9);
        solver.total_dscore = 1140.0;
        user &second = add_user("Second", 2, 2);
        // 875 is 1.00 * 0.875 * 1000. The title prints the middle factor with two decimals, as
        // 0.88, while the score itself stays 875.00.
        set_result(second, 0, pf_tried | pf_solved, 5, 9000, 875.0, 12);
        second.total_dscore = 875.0;
        user &third = add_user("Third", 3, 4);
        set_result(third, 1, pf_tried, 2, 600, 0.0, 2);
        add_user("Fourth", 3, 4);
    }

    std::string row(int index)
    {
        // The return value is checked inside the lambda, so this helper suits only rows that
        // exist. RowOutsideTheUserTablePrintsNothing expects -1 and captures the output by itself.
        return qor_test::stdout_of([&] { EXPECT_EQ(0, cpr_print_user(c, index)); });
    }

    contest *c = nullptr;
};

// The text stops without a newline after "Team name" because the problem columns follow on the
// same line. It has no caption, as the fixture leaves the contest unnamed.
const char running_header[] = "<p>\n"
                              "<center>Running: <b>01:02:05</b> of <b>05:00:00</b></center>\n"
                              "</p>\n"
                              "<table class=\"standings\">\n"
                              "<tr>\n"
                              "<th class=\"stnd\">Place</th>\n"
                              "<th class=\"stnd\">Team name</th>";

TEST_F(CprTable, HeaderShowsEachProblemsWorth)
{
    struct header_case {
        int solver;
        int b_solved; // n_solved of problem B
        const char *worths;
    };
    // Without a solver the stored cpr_score is shown, whatever n_solved says. With one, the count
    // plus one decides: A goes from 1 to 2 and shows 943.64. At INT_MAX that sum does not fit an
    // int, and the worth must come out as 0.00.
    const header_case cases[] = {
        {0, 2,
         "<th class=\"stnd\" title=\"Apples\">A<br><font size=\"1\">1000.00</font></th>"
         "<th class=\"stnd\" title=\"Bananas & &lt;co&gt;\">B<br><font size=\"1\">943.64"
         "</font></th>"},
        // With a solver chosen: the worth after one more solution.
        {3, 2,
         "<th class=\"stnd\" title=\"Apples\">A<br><font size=\"1\">943.64</font></th>"
         "<th class=\"stnd\" title=\"Bananas & &lt;co&gt;\">B<br><font size=\"1\">894.61"
         "</font></th>"},
        // The largest count still has a next solution.
        {3, INT_MAX,
         "<th class=\"stnd\" title=\"Apples\">A<br><font size=\"1\">943.64</font></th>"
         "<th class=\"stnd\" title=\"Bananas & &lt;co&gt;\">B<br><font size=\"1\">0.00"
         "</font></th>"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(testing::Message() << t.solver << " " << t.b_solved);
        c->solver = t.solver;
        // Solver and count are both set on each pass, so no case depends on the one before it.
        c->problem_table[1].n_solved = t.b_solved;
        testing::internal::CaptureStdout();
        EXPECT_EQ(0, cpr_print_header(c));
        EXPECT_EQ(std::string(running_header) + t.worths +
                      "<th class=\"stnd\">Total</th>\n"
                      "</tr>\n",
                  testing::internal::GetCapturedStdout());
    }
}

// Markup characters are escaped, but an entity already in the name, such as &amp;, must not be
// escaped a second time.
TEST_F(CprTable, NamedContestHasEscapedCaption)
{
    copy_field(c->name, "Cup <\"2024\"> &amp; more");
    testing::internal::CaptureStdout();
    cpr_print_header(c);
    const std::string out = testing::internal::GetCapturedStdout();
    // Only the part before the time banner is compared. Were the banner missing, find would give
    // npos, the whole output would be compared, and the check would fail.
    EXPECT_EQ("<center><h3>Cup &lt;&quot;2024&quot;&gt; &amp; more</h3></center>\n<p>\n",
              out.substr(0, out.find("<center>Running")));
}

// One expected row: the index into the user table, whether the contest is finished, and the
// complete text including its newline.
struct row_case {
    int index;
    bool finished;
    const char *row;
};

TEST_F(CprTable, RowsBeforeAndAfterTheFinish)
{
    fill_users();
    // Finishing changes only the cells with attempts: their content is wrapped in a link to
    // last_submit. A problem without a try stays a bare <td></td> either way, and only solved
    // cells carry a title with the factors.
    const row_case cases[] = {
        {0, false,
         "<tr class=\"solver\"><td class=\"stnd\"><center>1</center></td>"
         "<td class=\"stnd\">Solver &lt;s&gt;</td>"
         "<td class=\"opener\" title=\"1.20 for 1 submit(s) * 0.95 * X; X=1000.00\"><center>"
         "<font color=\"008800\">1140.00</font><br><font size=1>01:00</font></center></td>"
         "<td class=\"frost\"><center><font color=\"AA0000\">-2</font><br>"
         "<font size=1>02:01</font></center></td>"
         "<td class=\"stnd\"><b>1140.00</b></td></tr>\n"},
        {0, true,
         "<tr class=\"solver\"><td class=\"stnd\"><center>1</center></td>"
         "<td class=\"stnd\">Solver &lt;s&gt;</td>"
         "<td class=\"opener\" title=\"1.20 for 1 submit(s) * 0.95 * X; X=1000.00\"><center>"
         "<a href=\"/cgi-bin/standings/1?submit=4\"><font color=\"008800\">1140.00</font><br>"
         "<font size=1>01:00</font></a></center></td>"
         "<td class=\"frost\"><center><a href=\"/cgi-bin/standings/1?submit=9\">"
         "<font color=\"AA0000\">-2</font><br><font size=1>02:01</font></a></center></td>"
         "<td class=\"stnd\"><b>1140.00</b></td></tr>\n"},
        {1, false,
         "<tr class=\"stand01\"><td class=\"stnd\"><center>2</center></td>"
         "<td class=\"stnd\">Second</td>"
         "<td class=\"stnd\" title=\"1.00 for 5 submit(s) * 0.88 * X; X=1000.00\"><center>"
         "<font color=\"008800\">875.00</font><br><font size=1>02:30</font></center></td>"
         "<td></td>"
         "<td class=\"stnd\"><b>875.00</b></td></tr>\n"},
        {1, true,
         "<tr class=\"stand01\"><td class=\"stnd\"><center>2</center></td>"
         "<td class=\"stnd\">Second</td>"
         "<td class=\"stnd\" title=\"1.00 for 5 submit(s) * 0.88 * X; X=1000.00\"><center>"
         "<a href=\"/cgi-bin/standings/1?submit=12\"><font color=\"008800\">875.00</font><br>"
         "<font size=1>02:30</font></a></center></td>"
         "<td></td>"
         "<td class=\"stnd\"><b>875.00</b></td></tr>\n"},
        {2, false,
         "<tr class=\"stand01\"><td class=\"stnd\"><center>3-4</center></td>"
         "<td class=\"stnd\">Third</td>"
         "<td></td>"
         "<td class=\"stnd\"><center><font color=\"AA0000\">-2</font><br>"
         "<font size=1>00:10</font></center></td>"
         "<td class=\"stnd\"><b>0.00</b></td></tr>\n"},
        {3, true,
         "<tr class=\"stand01\"><td class=\"stnd\"><center>3-4</center></td>"
         "<td class=\"stnd\">Fourth</td>"
         "<td></td><td></td>"
         "<td class=\"stnd\"><b>0.00</b></td></tr>\n"},
    };
    for (const auto &t : cases) {
        SCOPED_TRACE(testing::Message() << t.index << (t.finished ? " finished" : " running"));
        // The whole flags word is assigned, so the finished flag of one case is gone before the
        // next running one.
        c->flags = t.finished ? flag_finished : 0;
        EXPECT_EQ(t.row, row(t.index));
    }
}

TEST_F(CprTable, FinishedLineTurnsCellsIntoLinks)
{
    fill_users();
    // Elapsed time equal to the duration already counts as finished.
    c->elapsed = c->duration;
    testing::internal::CaptureStdout();
    // Printing the header has a side effect the rows rely on: it sets flag_finished. Hence it must
    // come before row(2), whose cell would otherwise have no link.
    cpr_print_header(c);
    const std::string head = testing::internal::GetCapturedStdout();
    EXPECT_NE(std::string::npos, head.find("<center>Finished after <b>05:00:00</b></center>"));
    EXPECT_NE(0, c->flags & flag_finished);
    EXPECT_NE(std::string::npos, row(2).find("<a href=\"/cgi-bin/standings/1?submit=2\">"));
}

TEST_F(CprTable, AttemptFactorFollowsTheAttemptCount)
{
    user &u = add_user("Team", 1, 1);
    struct factor_case {
        int attempts;
        const char *factor;
    };
    // The bonus shrinks with each attempt and is gone from the fourth on. Counts of 0 and -2,
    // which no solved cell should have, fall to the plain 1.00.
    const factor_case cases[] = {{1, "1.20"}, {2, "1.10"}, {3, "1.05"},
                                 {4, "1.00"}, {0, "1.00"}, {-2, "1.00"}};
    for (const auto &t : cases) {
        SCOPED_TRACE(t.attempts);
        // Time 0 makes the second factor 1.00, so only the attempt factor varies. The score stays
        // 1200.0 throughout, which shows that the title is not worked back from it.
        set_result(u, 0, pf_tried | pf_solved, t.attempts, 0, 1200.0, 0);
        const std::string out = row(0);
        EXPECT_NE(std::string::npos,
                  out.find(std::string("title=\"") + t.factor + " for " +
                           std::to_string(t.attempts) + " submit(s) * 1.00 * X; X=1000.00\""))
            << out;
    }
}

TEST_F(CprTable, RunsInTheFreezeShowAsPending)
{
    user &u = add_user("Alpha", 1, 1);
    // No judged attempts, only pending runs: the cell shows ?2 alone, with neither a count of
    // failures nor a time.
    set_result(u, 0, pf_frozen, 0, 0, 0.0, 0);
    u.pending[0] = 2;
    // With one judged attempt as well, both counts appear side by side, followed by the time of
    // 3600 s as 01:00.
    set_result(u, 1, pf_tried | pf_frozen, 1, 3600, 0.0, 3);
    u.pending[1] = 1;
    const std::string out = row(0);
    EXPECT_NE(std::string::npos,
              out.find("<td class=\"frost\"><center><font color=\"0055AA\">?2</font></center></td>"
                       "<td class=\"frost\"><center><font color=\"AA0000\">-1</font> "
                       "<font color=\"0055AA\">?1</font><br><font size=1>01:00</font>"
                       "</center></td>"))
        << out;
}

TEST_F(CprTable, CellTimesAsHoursAndMinutesOfAnyLength)
{
    // two digits each up to 99:59, and what "%02d:%02d" prints beyond and below
    struct time_case {
        int t;
        const char *shown;
    };
    // Hours are t / 3600 and minutes t % 3600 / 60, both cut toward zero. So -61 gives 0 hours and
    // -1 minutes, "00:-1", and INT_MAX leaves 847 s after 596523 hours, which is 14 minutes.
    const time_case cases[] = {{0, "00:00"},
                               {59, "00:00"},
                               {60, "00:01"},
                               {3599, "00:59"},
                               {3600, "01:00"},
                               {359999, "99:59"},
                               {360000, "100:00"},
                               {1000000, "277:46"},
                               {-1, "00:00"},
                               {-61, "00:-1"},
                               {-3600, "-1:00"},
                               {INT_MAX, "596523:14"},
                               {INT_MIN, "-596523:-14"}};
    user &u = add_user("Team", 1, 1);
    for (const auto &t : cases) {
        SCOPED_TRACE(t.t);
        set_result(u, 0, pf_tried, 1, t.t, 0.0, 0);
        const std::string out = row(0);
        EXPECT_NE(std::string::npos,
                  out.find(std::string("<br><font size=1>") + t.shown + "</font></center></td>"))
            << out;
    }
}

TEST_F(CprTable, RowOutsideTheUserTablePrintsNothing)
{
    add_user("Team", 1, 1);
    // With one user the index 1 is the first one past the end. The cast keeps the list all int,
    // which the loop needs to deduce its type.
    for (const int index : {-1, 1, static_cast<int>(MAX_USERS)}) {
        SCOPED_TRACE(index);
        testing::internal::CaptureStdout();
        EXPECT_EQ(-1, cpr_print_user(c, index));
        EXPECT_EQ("", testing::internal::GetCapturedStdout());
    }
}

// The header leaves the table open and the rows add to it, so this call comes last; it needs no
// contest.
TEST_F(CprTable, CloseEndsTheTable)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, cpr_close_printout());
    EXPECT_EQ("</table>\n", testing::internal::GetCapturedStdout());
}

} // namespace
