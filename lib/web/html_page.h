// web/html_page.h - page framing and the contest-time banner.
//
// Every page goes through this module: the HTTP header line (printed once per
// process, only while serving a web request, see in_cgi in web/cgi_params.h),
// the common page head with its no-cache tags and the site stylesheet, the error
// report and the banner that opens each standings table. Page output goes to
// standard output, console errors to the error stream.
//
// Process-wide and unguarded: single-threaded use only.
#pragma once

struct contest;

extern int qor_html_started; // 1 once the HTTP header line was printed; never reset

// Stylesheet address written into every page head as it stands (empty by
// default); the site configuration (site/site_config.h) sets it.
extern char css_path[1000];

// Prints "Content-type: text/html" and the empty line that ends the HTTP
// header, once per process.
// Returns -1 when not serving a web request (in_cgi 0; nothing printed); 1 when
// the header was printed before (nothing printed); 0 when it printed it now.
int start_html_output();

// Prints the HTTP header (through start_html_output, whatever it gives), the
// page head with the no-cache tags and the stylesheet link, and opens the body.
// Returns 0.
int print_html_header();

// Reports an error for a web user. Serving a web request: the HTTP header when
// not printed yet, then "<html><body>", "QOR_Lib ERROR: <message>" and
// "</body></html>" on standard output, appended to any page already begun.
// On the console: "ERROR: <message>" on the error stream. Flushes all output
// streams. The message is printed as it stands, so callers pass the library's
// own texts, never request values.
// Returns 0.
int html_out_error(const char *message);

// Prints the time banner of a standings table: "Running, frozen" when the
// contest has flag_frozen, else "Running" while elapsed < duration (and for a
// started contest without duration until it has a stop_time), else
// "Not Started!" when start_time is 0, else "Finished after <duration>", in
// which case flag_finished is set in c->flags. Times are hh:mm:ss with hours
// unbounded. A null contest prints nothing.
void print_times(contest *c);
