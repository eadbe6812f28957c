// web/page_request.h - what one request decides for the pages printed for it.
//
// A program that answers requests decides for each one whose view its page is (a
// notice under the page head, the view its links keep), where the links and forms
// of the page point and the medal counts its table marks. It hands these to the page
// printers below as a page_request. The process-wide qor_page_notice, qor_view and
// qor_ownname stay for the callers that set them: each of those fields left null
// falls back to its global.
//
// Single-threaded: a request is in force while its printer runs.
#pragma once

struct contest;
struct medal_counts;

struct page_request {
    const char *notice;      // markup right after <body>; null: qor_page_notice
    const char *link_target; // target of the page's links and forms; null: qor_ownname
    const char *view;        // the view the links and forms keep; null: qor_view
    // The contest's medal counts (contest/awards.h): the ACM-style tables mark the
    // rows of the medal winners (web/acm_table.h); null: no medals.
    const medal_counts *medals;
};

// Prints the standings page of c, computed, sorted and placed: the page head
// (print_html_header), the table through c's three printing slots, and the end of
// the page, for request r (null: every field null).
// Returns 0; -1 when c is null or lacks a printing slot (nothing printed).
int print_standings_page(contest *c, const page_request *r);

// Prints submission `index` of c as print_submit (web/submit_view.h) does, for
// request r (null: every field null). Returns what print_submit returns.
int print_submit_page(contest *c, int index, const page_request *r);
