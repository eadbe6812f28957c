// http_out.cpp - the HTTP header line of a page and the library's error report.
#include "core/http_out.h"

#include <cstdio>

// Prints the CGI header once while qor_html_started stays set, and sends error text to the page
// under CGI or to stderr otherwise.
int in_cgi = 0;
int qor_html_started = 0;

int start_html_output()
{
    return start_http_output("text/html");
}

int start_http_output(const char *content_type)
{
    if (!in_cgi)
        return -1;
    // The first content type wins: a later call with another type prints nothing and returns 1.
    if (qor_html_started)
        return 1;
    std::printf("Content-type: %s\n\n", content_type ? content_type : "text/html");
    qor_html_started = 1;
    return 0;
}

int html_out_error(const char *message)
{
    const char *const text = message ? message : "";
    if (in_cgi) {
        // The result is ignored because 1 only means the header is already out.
        start_html_output();
        std::printf("<html><body>\n");
        std::printf("QOR_Lib ERROR: %s\n", text);
        std::printf("</body></html>\n");
    } else {
        std::fprintf(stderr, "ERROR: %s\n", text);
    }
    // A null argument flushes all open output streams, not just the one written here.
    std::fflush(nullptr);
    return 0;
}
