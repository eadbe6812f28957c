// web/web_private.h - HTML escaping shared by the pages of lib/web, and what the
// request in force asks of them.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>

// Appends text to out (a std::string or a page_text) with every character that
// `escaped` lists written as its character reference: '&' as "&amp;", '<' as
// "&lt;", '>' as "&gt;" and '"' as "&quot;". Any other character, listed or not, is
// appended as it stands. A null text appends nothing.
template <typename Text> void append_escaped(Text &out, const char *text, const char *escaped)
{
    if (!text)
        return;
    for (const char *p = text; *p; ++p) {
        // the characters up to the next listed one go in as they stand, at once
        const size_t plain = std::strcspn(p, escaped);
        if (plain > 0) {
            out.append(p, plain);
            p += plain;
            if (!*p)
                break;
        }
        switch (*p) {
        case '&':
            out.append("&amp;", 5);
            break;
        case '<':
            out.append("&lt;", 4);
            break;
        case '>':
            out.append("&gt;", 4);
            break;
        case '"':
            out.append("&quot;", 6);
            break;
        default:
            out.push_back(*p);
            break;
        }
    }
}

// Prints on standard output, in one write, what append_escaped appends for text
// and escaped. A null text prints nothing.
inline void print_escaped(const char *text, const char *escaped)
{
    std::string out;
    append_escaped(out, text, escaped);
    if (!out.empty())
        std::fwrite(out.data(), 1, out.size(), stdout);
}

struct page_request;

// The notice, the link target and the view of the page being printed: those of the
// request a printer of web/page_request.h put in force, else the globals
// qor_page_notice, qor_ownname and qor_view.
const char *page_notice();
const char *page_link_target();
const char *page_view();

struct medal_counts;

// The medal counts of the request in force; null when there is none or it gives none.
const medal_counts *page_medals();

// The request in force; null when there is none.
const page_request *page_request_in_force();

// Puts r in force for the pages printed from now on (null: none). Returns the
// request it replaces.
const page_request *put_page_request_in_force(const page_request *r);

struct page_frame;

// The frame of the request in force; null when there is none or it gives none.
const page_frame *page_frame_in_force();

// Prints the head of a page for the request in force and opens its body: without a
// frame what print_html_header prints; with one the HTTP header (start_html_output),
// the HTML5 head (doctype, charset, viewport, the title: title_prefix, when not null,
// before the frame's title, the stylesheet css_path, the frame's head markup), <body>
// and the notice. Texts are escaped as the tables escape names.
void print_page_head(const char *title_prefix);

// Prints the frame's "Last updated" line for the moment `updated` (Unix time):
// <p class="updated">Last updated: <time datetime="UTC">LOCAL ZONE</time></p>.
void print_updated_line(long long updated);
