// registration_view.h - the teams as the contest's registration data know them, in the
// answers of the standings program.
//
// A contest of the site configuration with a registration attribute has the registration
// data of its folder (site/registration.h): read whole on every request, or the request
// is refused with the library's one-line message naming the file and line (500), before
// any part of an answer is written. A merged contest gets, besides, one group per member
// contest ("contest-<number>", named after it), registration data or not.
//
// The public answers leave the hidden teams out before the passes run, so their runs
// count for no one there: the tables, the JSON scoreboard, every API endpoint and the
// package know nothing of them. The jury's answers show them (marked "hidden").
//
// A board may be filtered; the HTML page and the JSON scoreboard read
//   group=G  organization=O  country=C  best_per_organization=1
// and the API's scoreboard
//   group_id=G  organization_id=O  country=C  best_per_organization=1
// An empty value is no filter; several filters keep the teams that all of them keep,
// and best_per_organization then keeps the best team of each organization among those
// (the qualification view). The teams kept are ranked among themselves: places start
// at 1 and ties are those of the full board; the medals and first solutions are those
// of the full board (contest/team_subset.h). A filter's value that cannot be an id or
// a country code is refused with 400, one that names no group, organization or country
// the view shows is refused with 404. Everything here goes by the board the public (or
// the jury) sees, so a run the freeze hides changes nothing a filter shows.
//
// A public answer depends on the query: these parameters are part of what identifies it.
#pragma once

#include "web/page_request.h"

#include <string>
#include <vector>

struct contest;
struct registration;

// The room for the name of a contest's registration folder, its zero byte included.
const int registration_folder_size = 4096;

// One contest of a merge list, for its automatic group.
struct member_teams {
    int contest_id = 0;
    std::string name;
    std::vector<int> user_ids;
};

// Reads the registration of site contest `number` (its registration attribute), adds
// the groups of the merge list's members (when members is not empty) and, for the
// public view (jury false), leaves the hidden teams out of loaded contest c.
// Returns 0 (contest_registration() then gives the data, null when the contest has
// none); -1 with *message set when the data cannot be read or used.
int apply_registration(int number, const std::vector<member_teams> &members, bool jury, contest *c,
                       std::string *message);

// The registration data of the last contest apply_registration took; null when it had
// none. The record stays at the same address for the life of the process, so that an
// answer being written (the event feed) keeps it through a new reading.
const registration *contest_registration();

// The winners of the groups of contest_registration() on c (computed, sorted and
// placed as the view, jury or not, shows it), as the awards name them: one entry per
// team and group it wins, in the order of the groups, the names pointing into the
// registration.
std::vector<page_group_win> contest_group_wins(const contest *c, bool jury);

// A refusal of a request's filter: its HTTP status line and message.
struct filter_refusal {
    const char *status = nullptr;
    const char *message = nullptr;
};

// The board of one request: its filters and what its page marks.
class team_board
{
  public:
    // Reads the request's filters (api: the API scoreboard's names). Returns false with
    // *refused set for a value that is bad in itself.
    bool read(bool api, filter_refusal *refused);

    // Whether any filter is asked for.
    bool filtered() const;

    // The filters as one line of text that tells apart every two boards they keep
    // differently; "" when there is none.
    std::string text() const;

    // On c, computed, sorted and placed as the view (jury or not) shows it: notes the
    // form's choices and, for a page (for_page; fill shows them), the groups' winners
    // on the full board, then keeps the teams the filters keep and ranks them among
    // themselves. Returns false with *refused set (nothing changed) for a filter that
    // names nothing the view shows.
    bool narrow(contest *c, bool jury, bool for_page, filter_refusal *refused);

    // Makes page show the registration's marks, the medals of the full board, the
    // group winners and the filter form. The board must outlive the page.
    void fill(page_request *page);

  private:
    struct choice_text {
        std::string value, label, title;
    };
    std::string group_, organization_, country_;
    bool best_ = false;
    bool narrowed_ = false;
    std::vector<int> medal_places_;
    std::vector<page_group_win> wins_;
    std::vector<choice_text> groups_, organizations_, countries_;
    // what fill hands to the page
    std::vector<page_choice> group_choices_, organization_choices_, country_choices_;
    page_filters form_;
};
