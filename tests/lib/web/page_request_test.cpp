// page_request_test.cpp - a request's notice, view and link target on its pages.
#include "web/page_request.h"

#include "contest/contest.h"
#include "core/internal/field_copy.h"
#include "core/tracked_mem.h"
#include "support/test_files.h"
#include "web/acm_table.h"
#include "web/cgi_params.h"
#include "web/cpr_table.h"
#include "web/html_page.h"
#include "web/tsc_table.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace
{

class PageRequest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        c = new_contest();
        ASSERT_NE(nullptr, c);
        c->print_header = cpr_print_header;
        c->print_user = cpr_print_user;
        c->close_printout = cpr_close_printout;
        // a finished contest: its cells link to the viewer
        c->start_time = 1330596000;
        c->duration = c->elapsed = 18000;
        problem &p = c->problem_table[c->problem_count++];
        init_problem(&p);
        ASSERT_EQ(0, contest_add_user(c, 1, "Ann"));
        c->user_table[0].pflags[0] = pf_tried;
        c->user_table[0].attempts[0] = 1;
        c->user_table[0].last_submit[0] = 4; // the cell links to submission 4
        qor_page_notice = "<p>global notice</p>";
        qor_ownname = "/cgi-bin/standings";
        qor_view = nullptr;
    }
    void TearDown() override
    {
        qor_page_notice = nullptr;
        qor_ownname = nullptr;
        qor_free(c);
    }
    std::string page(const page_request *r)
    {
        return qor_test::stdout_of([&] { EXPECT_EQ(0, print_standings_page(c, r)); });
    }
    contest *c = nullptr;
};

TEST_F(PageRequest, FieldsOfTheRequestWinOverTheGlobalsForItsPageOnly)
{
    const page_request jury{"<p>jury notice</p>", "/cgi-bin/standings/7", "jury", nullptr};
    const std::string asked = page(&jury);
    EXPECT_NE(std::string::npos, asked.find("<body>\n<p>jury notice</p>\n"));
    EXPECT_NE(std::string::npos,
              asked.find("href=\"/cgi-bin/standings/7?view=jury&amp;submit=4\""));
    EXPECT_EQ(std::string::npos, asked.find("global notice"));

    // the next page without a request: the globals, untouched
    const std::string plain = page(nullptr);
    EXPECT_NE(std::string::npos, plain.find("<body>\n<p>global notice</p>\n"));
    EXPECT_NE(std::string::npos, plain.find("href=\"/cgi-bin/standings?submit=4\""));
    EXPECT_STREQ("/cgi-bin/standings", qor_ownname);

    // a field left null falls back to its global
    const page_request only_target{nullptr, "/cgi-bin/standings/9", nullptr, nullptr};
    const std::string mixed = page(&only_target);
    EXPECT_NE(std::string::npos, mixed.find("<p>global notice</p>"));
    EXPECT_NE(std::string::npos, mixed.find("href=\"/cgi-bin/standings/9?submit=4\""));
}

TEST_F(PageRequest, AContestWithoutItsPrintersPrintsNothing)
{
    c->print_user = nullptr;
    const std::string out =
        qor_test::stdout_of([&] { EXPECT_EQ(-1, print_standings_page(c, nullptr)); });
    EXPECT_EQ("", out);
    EXPECT_EQ(-1, print_standings_page(nullptr, nullptr));
}

// The page of the frame: the HTML5 head with its title and head markup, the summary
// row before the table's end, the legend, the moment the page shows; and the same
// request without a frame prints the page it printed before, byte for byte.
TEST_F(PageRequest, AFrameMakesTheStandingsPageAnHtml5DocumentAndNothingElseChanges)
{
    // the zone of the shown moment; the next test finds the one it had
    struct zone {
        qor_test::scoped_env tz{"TZ"};
        zone()
        {
            tz.set("MSK-3");
            tzset();
        }
        ~zone()
        {
            unsetenv("TZ");
            tzset();
        }
    } const msk;
    init_problem(&c->problem_table[0]);
    copy_field(c->problem_table[0].short_name, "A");
    copy_field(c->problem_table[0].long_name, "Sums <&> \"more\"");
    const std::string classic = page(nullptr);

    page_frame frame;
    frame.title = "Cup <1> & \"Co\"";
    frame.head = "<script src=\"/refresh.js\"></script>";
    frame.updated = 1709292600; // 2024-03-01 11:30:00 UTC
    page_request framed{};
    framed.frame = &frame;
    const std::string out = page(&framed);
    const std::string head =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta name=\"viewport\" content=\"width=device-width, "
        "initial-scale=1\">\n<title>Cup &lt;1&gt; & &quot;Co&quot;</title>\n"
        "<link rel=\"stylesheet\" href=\"";
    ASSERT_NE(std::string::npos, out.find(head)) << out;
    EXPECT_NE(std::string::npos,
              out.find("\n<script src=\"/refresh.js\"></script>\n</head>\n<body>\n"));
    EXPECT_NE(std::string::npos,
              out.find("<td class=\"stnd\"><center>0 / 1</center></td><td class=\"stnd\"></td>"
                       "</tr></tfoot>\n</table>\n<dl class=\"problems\">\n"
                       "<dt>A</dt><dd>Sums &lt;&&gt; &quot;more&quot;</dd>\n</dl>\n"
                       "<p class=\"updated\">Last updated: <time "
                       "datetime=\"2024-03-01T11:30:00Z\">2024-03-01 14:30:00 MSK</time></p>\n"
                       "</body></html>\n"))
        << out;

    // the table between the head and the summary row is the classic page's
    const size_t from = classic.find("</head>");
    const size_t to = classic.find("</table>");
    ASSERT_NE(std::string::npos, to);
    EXPECT_NE(std::string::npos, out.find(classic.substr(from, to - from) + "<tfoot>"));
    EXPECT_EQ(std::string::npos, out.find("no-cache"));
    // no frame, no title or moment: the defaults
    page_frame bare;
    framed.frame = &bare;
    const std::string untitled = page(&framed);
    EXPECT_NE(std::string::npos, untitled.find("<title>Standings</title>"));
    EXPECT_EQ(std::string::npos, untitled.find("Last updated"));
    EXPECT_EQ(classic, page(nullptr));
}

// The summary row of each table: per problem the teams that solved and that tried,
// the earliest solution's time as the table shows times; runs held by the freeze
// (pending) make nothing, whatever they are.
TEST_F(PageRequest, TheSummaryRowCountsTheCountedRunsOnly)
{
    struct table_case {
        const char *what;
        int (*header)(contest *);
        int (*row)(contest *, int);
        int (*close)();
        const char *trailing; // the cells under the totals
        const char *first;    // problem A's first solution
    };
    const table_case cases[] = {
        {"acm", acm_print_header, acm_print_user, acm_close_printout,
         "<td class=\"stnd\"></td><td class=\"stnd\"></td>", "01:02"},
        {"cpr", cpr_print_header, cpr_print_user, cpr_close_printout, "<td class=\"stnd\"></td>",
         "01:02"},
        {"tsc", tsc_print_header, tsc_print_user, tsc_close_printout,
         "<td class=\"stnd\"></td><td class=\"stnd\"></td>", "01:02:03"},
    };
    problem &b = c->problem_table[c->problem_count++];
    init_problem(&b);
    ASSERT_EQ(0, contest_add_user(c, 2, "Bob"));
    ASSERT_EQ(0, contest_add_user(c, 3, "Cid"));
    ASSERT_EQ(0, contest_add_user(c, 4, "Dan"));
    user *const u = c->user_table;
    // A: Ann tried, Bob solved at 1:02:03 after two runs, Cid solved at 2:00:00, Dan
    // only in the freeze; B: Dan only in the freeze, solved there or not
    u[1].pflags[0] = pf_tried | pf_solved;
    u[1].attempts[0] = 2;
    u[1].time[0] = 3723;
    u[2].pflags[0] = pf_tried | pf_solved;
    u[2].attempts[0] = 1;
    u[2].time[0] = 7200;
    u[3].pflags[0] = u[3].pflags[1] = pf_frozen;
    u[3].pending[0] = u[3].pending[1] = 3;
    page_frame frame;
    page_request framed{};
    framed.frame = &frame;
    for (const table_case &t : cases) {
        c->print_header = t.header;
        c->print_user = t.row;
        c->close_printout = t.close;
        const std::string out = page(&framed);
        const std::string row =
            std::string("<tfoot><tr class=\"summary\"><td class=\"stnd\"></td><td "
                        "class=\"stnd\">Solved / tried<br><font size=1>First solved</font></td>"
                        "<td class=\"stnd\"><center>2 / 3<br><font size=1>") +
            t.first + "</font></center></td><td class=\"stnd\"><center>0 / 0</center></td>" +
            t.trailing + "</tr></tfoot>\n</table>\n";
        EXPECT_NE(std::string::npos, out.find(row)) << t.what << "\n" << out;
        // the table printed on its own ends as it did
        const std::string alone = qor_test::stdout_of([&] { t.close(); });
        EXPECT_EQ("</table>\n", alone) << t.what;
    }
}

} // namespace
