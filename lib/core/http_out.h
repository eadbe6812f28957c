// core/http_out.h - the HTTP header line of a page and the library's error report.
//
// Whether the process serves a web request (in_cgi, set by qor_cgi_init() in
// web/cgi_params.h) decides where output goes: a web request gets the HTTP header
// line, printed once per process, and its errors as a small page on standard
// output; a console program gets its errors on the error stream. The report sits
// here so that every layer may use it (the site configuration reader does, before
// any page exists); the page head and the rest of the framing are in
// web/html_page.h.
//
// Process-wide and unguarded: single-threaded use only.
#pragma once

extern int in_cgi;           // 1 once qor_cgi_init() ran (also when it failed), else 0
extern int qor_html_started; // 1 once the HTTP header line was printed; never reset

// Prints "Content-type: text/html" and the empty line that ends the HTTP
// header, once per process.
// Returns -1 when not serving a web request (in_cgi 0; nothing printed); 1 when
// the header was printed before (nothing printed); 0 when it printed it now.
int start_html_output();

// As start_html_output, for an answer of another type: "Content-type: <type>"
// (a null type counts as "text/html").
int start_http_output(const char *content_type);

// Reports an error for a web user. Serving a web request: the HTTP header when
// not printed yet, then "<html><body>", "QOR_Lib ERROR: <message>" and
// "</body></html>" on standard output, appended to any page already begun.
// On the console: "ERROR: <message>" on the error stream. Flushes all output
// streams. The message is printed as it stands, so callers pass the library's
// own texts, never request values.
// Returns 0.
int html_out_error(const char *message);
