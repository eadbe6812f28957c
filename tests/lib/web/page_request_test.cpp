// page_request_test.cpp - a request's notice, view and link target on its pages.
#include "web/page_request.h"

#include "contest/contest.h"
#include "core/tracked_mem.h"
#include "support/test_files.h"
#include "web/cgi_params.h"
#include "web/cpr_table.h"
#include "web/html_page.h"

#include <gtest/gtest.h>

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

} // namespace
