// http_out_test.cpp - the HTTP header line and the error report.
#include "core/http_out.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

// The blank line ends the HTTP headers; what follows is the page body.
const char http_header[] = "Content-type: text/html\n\n";

class HttpOut : public testing::Test
{
  protected:
    void SetUp() override
    {
        // Both flags are globals that outlive a test, so each test starts on the console with no
        // header sent.
        in_cgi = 0;
        qor_html_started = 0;
    }
};

TEST_F(HttpOut, HttpHeaderOnlyOnceAndOnlyUnderCgi)
{
    testing::internal::CaptureStdout();
    // Outside CGI the call returns -1 and leaves the started flag alone, so a header can still be
    // sent later.
    EXPECT_EQ(-1, start_html_output());
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ(0, qor_html_started);

    in_cgi = 1;
    testing::internal::CaptureStdout();
    EXPECT_EQ(0, start_html_output());
    // Returns 1 because the header is already out; the captured text must hold it just once.
    EXPECT_EQ(1, start_html_output());
    EXPECT_EQ(http_header, testing::internal::GetCapturedStdout());
    EXPECT_EQ(1, qor_html_started);
}

TEST_F(HttpOut, ErrorPageUnderCgi)
{
    in_cgi = 1;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    // No header was sent before, so the error report has to send it ahead of the page.
    EXPECT_EQ(0, html_out_error("Cannot find config!"));
    EXPECT_EQ(std::string(http_header) +
                  "<html><body>\nQOR_Lib ERROR: Cannot find config!\n</body></html>\n",
              testing::internal::GetCapturedStdout());
    EXPECT_EQ("", testing::internal::GetCapturedStderr());
}

TEST_F(HttpOut, ErrorOnConsoleGoesToErrorStream)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(0, html_out_error("Cannot find config!"));
    EXPECT_EQ("", testing::internal::GetCapturedStdout());
    EXPECT_EQ("ERROR: Cannot find config!\n", testing::internal::GetCapturedStderr());
}

} // namespace
