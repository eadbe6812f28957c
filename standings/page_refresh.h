// page_refresh.h - the public table that refreshes itself in place.
//
// The markup put right after <body> of a public standings page: a line that says
// when the standings last changed, and, when the page refreshes itself, a small
// inline script that every `seconds` asks for the page again with If-None-Match
// (an unchanged page costs a 304 and no redraw) and puts the new page's body in
// place of the old one, and for a browser without scripts a plain meta refresh.
// Nothing is loaded from elsewhere.
#pragma once

#include <string>

// The markup for a page whose ETag is `tag` (as sent, with its quotes) and whose
// standings last changed at `updated` (Unix time, shown in the local time zone as
// "YYYY-MM-DD hh:mm:ss"; -1: unknown, the line is left out), refreshing every
// `seconds` (0 or less: never; then only the line).
std::string page_refresh_markup(int seconds, const std::string &tag, long long updated);
