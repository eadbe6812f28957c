// web/page_request.h - what one request decides for the pages printed for it.
//
// A program that answers requests decides for each one whose view its page is (a
// notice under the page head, the view its links keep), where the links and forms
// of the page point and the medal counts its table marks. It hands these to the page
// printers below as a page_request. The process-wide qor_page_notice, qor_view and
// qor_ownname stay for the callers that set them: each of those fields left null
// falls back to its global.
//
// A request may also give its pages a frame (page_frame): then they are HTML5
// documents with a title, a viewport for phones, the contest's name and links, and
// the standings page carries a summary row, the problems' names and the moment it
// shows. Without a frame the pages keep the classic head of print_html_header and
// every byte the printers wrote before.
//
// Single-threaded: a request is in force while its printer runs.
#pragma once

struct contest;
struct medal_counts;
struct registration;

// The frame of a page (see above). Every text is printed as the tables print names:
// '<', '>' and '"' as character references, '&' as it stands.
struct page_frame {
    // The start of the page's <title>: the standings page's title is this text, the
    // source page's "Submission N - " and this text; null or empty: "Standings".
    const char *title = nullptr;
    // Markup added at the end of the head, after the stylesheet (a script, a meta
    // element); null: none.
    const char *head = nullptr;
    // The moment the standings show (Unix time), shown under the table as "Last
    // updated: YYYY-MM-DD hh:mm:ss ZONE" in the server's time zone, in a <time>
    // element with the moment in UTC; negative: no such line.
    long long updated = -1;
    // Where the source page links back to: the standings table of the contest;
    // null: no link.
    const char *table_link = nullptr;
};

// One choice of a select of the filter form: the value the request gives, the label
// shown and its title (null: none).
struct page_choice {
    const char *value;
    const char *label;
    const char *title;
};

// The filter form under a table: its selects (each starting with "All", value "")
// with the choice now made ("" or null: "All"), and the one-team-per-organization box.
struct page_filters {
    const page_choice *groups = nullptr;
    int n_groups = 0;
    const char *group = nullptr;
    const page_choice *organizations = nullptr;
    int n_organizations = 0;
    const char *organization = nullptr;
    const page_choice *countries = nullptr;
    int n_countries = 0;
    const char *country = nullptr;
    int best_per_organization = 0;
};

// A group won by a team, for the mark beside its name.
struct page_group_win {
    int user_id;
    const char *group_name;
};

struct page_request {
    const char *notice;      // markup right after <body>; null: qor_page_notice
    const char *link_target; // target of the page's links and forms; null: qor_ownname
    const char *view;        // the view the links and forms keep; null: qor_view
    // The contest's medal counts (contest/awards.h): the ACM-style tables mark the
    // rows of the medal winners (web/acm_table.h); null: no medals.
    const medal_counts *medals;
    // The page frame; null: the classic page (see above).
    const page_frame *frame = nullptr;
    // The contest's registration data (site/registration.h): every table shows a team's
    // organization (its short name, its formal name as the title) and country code
    // beside its name, and "hidden" beside a hidden team's (only the jury's board has
    // them); null: names alone.
    const registration *teams = nullptr;
    // medal_places[i]: the place the medal of user entry i goes by (on a filtered board
    // the full board's, contest/team_subset.h), n_medal_places entries; null: its own
    // place.
    const int *medal_places = nullptr;
    int n_medal_places = 0;
    // The groups the teams win: each marked beside the winner's name.
    const page_group_win *group_wins = nullptr;
    int n_group_wins = 0;
    // The filter form, printed under a framed table before the legend when it has a
    // choice to offer; null: none.
    const page_filters *filters = nullptr;
};

// Prints the standings page of c, computed, sorted and placed: the page head
// (print_html_header), the table through c's three printing slots, and the end of
// the page, for request r (null: every field null).
// With a frame: the HTML5 head of the frame instead (doctype, charset, viewport, the
// title, the stylesheet, the frame's head markup), the table ending with its summary
// row (web/acm_table.h), the filter form (r->filters), a legend of the problems'
// names, the "Last updated" line, and the same end.
// Returns 0; -1 when c is null or lacks a printing slot (nothing printed).
int print_standings_page(contest *c, const page_request *r);

// Prints submission `index` of c as print_submit (web/submit_view.h) does, for
// request r (null: every field null). With a frame the head is the frame's, and the
// body opens with the contest's name and the link back to its table.
// Returns what print_submit returns.
int print_submit_page(contest *c, int index, const page_request *r);
