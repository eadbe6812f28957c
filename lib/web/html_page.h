// web/html_page.h - page framing and the contest-time banner.
//
// Every page goes through this module: the HTTP header line and the error report
// (core/http_out.h, included here), the common page head with its no-cache tags
// and the site stylesheet (css_path, site/site_config.h), and the banner that
// opens each standings table. Page output goes to standard output.
//
// Process-wide and unguarded: single-threaded use only.
#pragma once

#include "core/http_out.h" // start_html_output, html_out_error, qor_html_started

struct contest;

// A line of markup that print_html_header writes right after <body>, such as a
// notice of whose page it is; null or empty (the default): none.
extern const char *qor_page_notice;

// Prints the HTTP header (through start_html_output, whatever it gives), the
// page head with the no-cache tags and the stylesheet link (css_path as it
// stands), and opens the body (followed by qor_page_notice when set).
// Returns 0.
int print_html_header();

// Prints the time banner of a standings table: "Running, frozen" when the
// contest has flag_frozen, else "Running" while elapsed < duration (and for a
// started contest without duration until it has a stop_time), else
// "Not Started!" when start_time is 0, else "Finished after <duration>", in
// which case flag_finished is set in c->flags. Times are hh:mm:ss with hours
// unbounded. A null contest prints nothing.
void print_times(contest *c);
