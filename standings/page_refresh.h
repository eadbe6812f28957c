// page_refresh.h - the public table that refreshes itself in place.
//
// The markup put at the end of a public standings page's head when the page
// refreshes itself: a small inline script that every `seconds` asks for the page
// again with If-None-Match (an unchanged page costs a 304 and no redraw) and puts
// the new page's body in place of the old one, and for a browser without scripts a
// plain meta refresh. Nothing is loaded from elsewhere. (When the standings last
// changed is the page frame's "Last updated" line, web/page_request.h.)
#pragma once

#include <string>

// The markup for a page whose ETag is `tag` (as sent, with its quotes), refreshing
// every `seconds`; "" when seconds is 0 or less (never) or the tag is none that the
// script can hold.
std::string page_refresh_markup(int seconds, const std::string &tag);
