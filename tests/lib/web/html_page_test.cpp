/*
 * Checks the frame of an HTML page and the banner with the contest time by comparing captured
 * standard output with the complete expected text. What is printed depends on globals: whether the
 * program runs under CGI, whether a page has begun, and the stylesheet path. The fixture therefore
 * resets all three before each test, and a test then sets those it needs. The banner tests also
 * look at the contest afterwards, because print_times records the finish in its flags.
 */
#include "web/html_page.h"

#include "contest/contest.h"
#include "core/internal/field_copy.h"
#include "site/site_config.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace
{

const char http_header[] = "Content-type: text/html\n\n";

// The link tag follows the last META tag without a line break, and an empty path still leaves an
// empty href; both are part of the expected text.
std::string page_head(const std::string &css)
{
    return "<html>\n"
           "<head>\n"
           "<META http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n"
           "<meta HTTP-EQUIV=\"Pragma\" CONTENT=\"no-cache\">\n"
           "<meta HTTP-EQUIV=\"Expires\" CONTENT=\"0\">\n"
           "<META http-equiv=\"Cache-Control\" content=\" no-store, no-cache, must-revalidate, "
           "pre-check=0, post-check=0, max-age=0\"><link rel=\"stylesheet\" type=\"text/css\" "
           "href=\"" +
           css +
           "\">\n"
           "</head>\n"
           "<body>\n";
}

class HtmlPage : public testing::Test
{
  protected:
    void SetUp() override
    {
        in_cgi = 0;
        qor_html_started = 0;
        css_path[0] = '\0';
    }
};

TEST_F(HtmlPage, HeaderTwiceUnderCgiPrintsHeadTwice)
{
    in_cgi = 1;
    copy_field(css_path, "/qor/main.css");
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, print_html_header());
    EXPECT_EQ(0, print_html_header());
    const std::string head = page_head("/qor/main.css");
    // The head is repeated, but the Content-type line may come only once: a second one would land
    // in the page body as text.
    EXPECT_EQ(http_header + head + head, testing::internal::GetCapturedStdout());
}

TEST_F(HtmlPage, HeaderOnConsoleHasNoHttpLineAndEmptyStylesheet)
{
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, print_html_header());
    EXPECT_EQ(page_head(""), testing::internal::GetCapturedStdout());
}

TEST_F(HtmlPage, ErrorAfterPageBegunIsAppended)
{
    in_cgi = 1;
    testing::internal::CaptureStdout();
    print_html_header();
    html_out_error("No submission source!");
    // The page has begun, so the error adds its own html block without another Content-type line.
    EXPECT_EQ(http_header + page_head("") +
                  "<html><body>\nQOR_Lib ERROR: No submission source!\n</body></html>\n",
              testing::internal::GetCapturedStdout());
}

TEST_F(HtmlPage, TimeBanners)
{
    struct times_case {
        int duration;
        int elapsed;
        int start_time;
        int flags;
        const char *banner;
        bool finished;
        // Defaults to 0, so that only the row about a stopped contest has to give it.
        int stop_time = 0;
    };
    // A frozen contest runs on past its duration: 20000 s shows as 05:33:20 and is not finished.
    // Unfrozen, 30000 s is finished and shows the duration, not the elapsed time. A start time of
    // 0 means not started, even when elapsed equals duration.
    const times_case cases[] = {
        {18000, 3725, 1, 0, "<center>Running: <b>01:02:05</b> of <b>05:00:00</b></center>\n",
         false},
        {18000, 20000, 1, flag_frozen,
         "<center>Running, frozen: <b>05:33:20</b> of <b>05:00:00</b></center>\n", false},
        {18000, 100, 1, flag_frozen,
         "<center>Running, frozen: <b>00:01:40</b> of <b>05:00:00</b></center>\n", false},
        {18000, 18000, 1, 0, "<center>Finished after <b>05:00:00</b></center>\n", true},
        {18000, 30000, 1, 0, "<center>Finished after <b>05:00:00</b></center>\n", true},
        {18000, 18000, 0, 0, "<center>Not Started!</center>\n", false},
        {360000, 360000, 1, 0, "<center>Finished after <b>100:00:00</b></center>\n", true},
        {0, 0, 0, 0, "<center>Not Started!</center>\n", false},
        // without a duration: running until it is stopped
        {0, 7200, 1, 0, "<center>Running: <b>02:00:00</b> of <b>00:00:00</b></center>\n", false},
        {0, 7200, 1, 0, "<center>Finished after <b>00:00:00</b></center>\n", true, 5},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.banner);
        auto con = std::make_unique<contest>();
        con->duration = c.duration;
        con->elapsed = c.elapsed;
        con->start_time = c.start_time;
        con->stop_time = c.stop_time;
        // flag_acm has no part in the banner. It is there to show that print_times adds
        // flag_finished and leaves the other bits alone.
        con->flags = c.flags | flag_acm;
        testing::internal::CaptureStdout();
        print_times(con.get());
        EXPECT_EQ(std::string("<p>\n") + c.banner + "</p>\n",
                  testing::internal::GetCapturedStdout());
        EXPECT_EQ(c.finished, (con->flags & flag_finished) != 0);
        EXPECT_EQ(c.flags | flag_acm, con->flags & ~flag_finished);
    }
}

TEST_F(HtmlPage, TimesOfNullContestPrintNothing)
{
    testing::internal::CaptureStdout();
    print_times(nullptr);
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
}

} // namespace
