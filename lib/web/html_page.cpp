// html_page.cpp - page framing and the contest-time banner.
#include "web/html_page.h"

#include "contest/contest.h"
#include "site/site_config.h"
#include "web/cgi_params.h"
#include "web/page_request.h"
#include "web/web_private.h"

#include <cstdio>
#include <ctime>

// Writes the opening of a page and the contest-time banner to standard output. One static pointer
// holds the request in force, and the accessors prefer its notice, link target and view, falling
// back to process-wide values when there is no request or it leaves that text null.
// print_page_head writes the framed head when the request has a frame and otherwise hands over to
// print_html_header; both end in print_body_start, which adds the notice.
const char *qor_page_notice = nullptr;

namespace
{

// Null when no request is in force. The pointer is only borrowed, so the request must outlive its
// time here.
const page_request *in_force = nullptr;

// The banner's hh:mm:ss: t / 3600, (t / 60) mod 60, t mod 60.
struct hms {
    int h, m, s;
};

// Hours do not wrap at a day: 90061 seconds gives 25, 1, 1.
hms split_time(const int t)
{
    return {t / 3600, (t / 60) % 60, t % 60};
}

// A contest without a duration is over only once it is stopped.
bool running_without_duration(const contest *c)
{
    return c->duration <= 0 && c->start_time != 0 && c->stop_time == 0;
}

} // namespace

const char *page_notice()
{
    // Only a null notice falls back. An empty one is returned as it is, so a request can suppress
    // the process-wide notice.
    return in_force && in_force->notice ? in_force->notice : qor_page_notice;
}

const char *page_link_target()
{
    return in_force && in_force->link_target ? in_force->link_target : qor_ownname;
}

const char *page_view()
{
    return in_force && in_force->view ? in_force->view : qor_view;
}

const medal_counts *page_medals()
{
    return in_force ? in_force->medals : nullptr;
}

const page_request *page_request_in_force()
{
    return in_force;
}

// Returns the request that was in force so that the caller can put it back afterwards, which lets
// requests nest; null leaves none in force.
const page_request *put_page_request_in_force(const page_request *r)
{
    const page_request *const before = in_force;
    in_force = r;
    return before;
}

const page_frame *page_frame_in_force()
{
    return in_force ? in_force->frame : nullptr;
}

namespace
{

// What the frame's texts escape: those of the tables' names ('&' stays).
const char frame_escaped[] = "<>\"";

// Prints the open body of a page and the notice of the request in force.
void print_body_start()
{
    std::printf("</head>\n<body>\n");
    const char *const notice = page_notice();
    if (notice && *notice)
        std::printf("%s\n", notice);
}

} // namespace

void print_page_head(const char *title_prefix)
{
    const page_frame *const frame = page_frame_in_force();
    if (!frame) {
        print_html_header();
        return;
    }
    start_html_output();
    std::fputs("<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
               "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
               "<title>",
               stdout);
    // The prefix runs straight into the title, so it must bring its own separator.
    if (title_prefix)
        print_escaped(title_prefix, frame_escaped);
    if (frame->title && *frame->title)
        print_escaped(frame->title, frame_escaped);
    else
        std::fputs("Standings", stdout);
    std::fputs("</title>\n<link rel=\"stylesheet\" href=\"", stdout);
    print_escaped(css_path, frame_escaped);
    std::fputs("\">\n", stdout);
    if (frame->head && *frame->head)
        std::printf("%s\n", frame->head);
    print_body_start();
}

void print_updated_line(long long updated)
{
    const std::time_t t = static_cast<std::time_t>(updated);
    std::tm local{};
    std::tm utc{};
    char shown[64] = "";
    char machine[32] = "";
    // Both conversions come before any output, so a time that cannot be converted prints no line
    // at all.
    if (!localtime_r(&t, &local) || !gmtime_r(&t, &utc))
        return;
    std::strftime(shown, sizeof shown, "%Y-%m-%d %H:%M:%S %Z", &local);
    std::strftime(machine, sizeof machine, "%Y-%m-%dT%H:%M:%SZ", &utc);
    std::printf("<p class=\"updated\">Last updated: <time datetime=\"%s\">%s</time></p>\n", machine,
                shown);
}

int print_html_header()
{
    start_html_output();
    std::printf("<html>\n");
    std::printf("<head>\n<META http-equiv=\"Content-Type\" content=\"text/html; "
                "charset=utf-8\">\n<meta HTTP-EQUIV=\"Pragma\" CONTENT=\"no-cache\">\n");
    std::printf("<meta HTTP-EQUIV=\"Expires\" CONTENT=\"0\">\n");
    std::printf("<META http-equiv=\"Cache-Control\" content=\" no-store, no-cache, "
                "must-revalidate, pre-check=0, post-check=0, max-age=0\"><link "
                "rel=\"stylesheet\" type=\"text/css\" href=\"%s\">\n",
                css_path);
    print_body_start();
    return 0;
}

void print_times(contest *c)
{
    if (!c)
        return;
    const hms e = split_time(c->elapsed);
    const hms d = split_time(c->duration);
    std::printf("<p>\n");
    // Tested first, so a frozen contest never reaches the last branch and does not get
    // flag_finished, even with its duration used up.
    if (c->flags & flag_frozen) {
        std::printf("<center>Running, frozen: <b>%02d:%02d:%02d</b> of "
                    "<b>%02d:%02d:%02d</b></center>\n",
                    e.h, e.m, e.s, d.h, d.m, d.s);
    } else if (c->elapsed < c->duration || running_without_duration(c)) {
        std::printf("<center>Running: <b>%02d:%02d:%02d</b> of <b>%02d:%02d:%02d</b></center>\n",
                    e.h, e.m, e.s, d.h, d.m, d.s);
    } else if (c->start_time == 0) {
        std::printf("<center>Not Started!</center>\n");
    } else {
        // Shows the duration, not the elapsed time: 18000 seconds reads 05:00:00 however late the
        // page is printed.
        std::printf("<center>Finished after <b>%02d:%02d:%02d</b></center>\n", d.h, d.m, d.s);
        // Printing changes the contest here: code that runs later on the same record sees the
        // flag, and print_times never clears it.
        c->flags |= flag_finished;
    }
    std::printf("</p>\n");
}
