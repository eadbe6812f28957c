// html_page.cpp - page framing and the contest-time banner.
#include "web/html_page.h"

#include "contest/contest.h"
#include "site/site_config.h"
#include "web/cgi_params.h"
#include "web/page_request.h"
#include "web/web_private.h"

#include <cstdio>

const char *qor_page_notice = nullptr;

namespace
{

const page_request *in_force = nullptr;

// The banner's hh:mm:ss: t / 3600, (t / 60) mod 60, t mod 60.
struct hms {
    int h, m, s;
};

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

const page_request *put_page_request_in_force(const page_request *r)
{
    const page_request *const before = in_force;
    in_force = r;
    return before;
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
    std::printf("</head>\n<body>\n");
    const char *const notice = page_notice();
    if (notice && *notice)
        std::printf("%s\n", notice);
    return 0;
}

void print_times(contest *c)
{
    if (!c)
        return;
    const hms e = split_time(c->elapsed);
    const hms d = split_time(c->duration);
    std::printf("<p>\n");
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
        std::printf("<center>Finished after <b>%02d:%02d:%02d</b></center>\n", d.h, d.m, d.s);
        c->flags |= flag_finished;
    }
    std::printf("</p>\n");
}
