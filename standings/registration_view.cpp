// registration_view.cpp - the registration data in the standings program's answers.
#include "registration_view.h"

#include "contest/awards.h"
#include "contest/contest.h"
#include "contest/team_subset.h"
#include "site/registration.h"
#include "site/site_config.h"
#include "web/cgi_params.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace
{

// The record of the contest in hand: allocated once, later readings copied into it.
registration *held = nullptr;
// Tells whether held belongs to the contest in hand. The record is kept between readings, so a
// non-null held may still carry an earlier contest's data.
bool in_hand = false;

// The destructor runs at normal process exit, so the record outlives every request and every
// pointer handed out by contest_registration().
struct held_release {
    ~held_release()
    {
        free_registration(held);
    }
} release_at_exit;

// The count is clamped to 0..MAX_USERS because callers use it both as a loop bound over user_table
// and, cast to size_t, as a buffer size. A negative count would otherwise become a huge
// allocation.
int users_in_use(const contest *c)
{
    if (c->user_count < 0)
        return 0;
    return c->user_count < MAX_USERS ? c->user_count : MAX_USERS;
}

// Leaves the hidden teams of r out of c, before the passes.
void leave_out_hidden(contest *c, const registration *r)
{
    // The extra entry keeps the buffer non-empty even for a board without teams, so data() and the
    // room passed on are usable.
    std::vector<int> ids(static_cast<size_t>(users_in_use(c)) + 1);
    const int n = select_teams(r, c, TEAMS_ALL, "", 0, ids.data(), static_cast<int>(ids.size()));
    if (n >= 0 && n < users_in_use(c))
        keep_teams(c, ids.data(), n);
}

// Whether text can be an id of the registration: 1 to 36 characters of
// [A-Za-z0-9_.-].
bool id_shaped(const std::string &text)
{
    // The longest text let through is one character shorter than REG_ID_SIZE.
    if (text.empty() || text.size() >= REG_ID_SIZE)
        return false;
    // The cast is needed because isalnum is undefined for negative char values, which bytes above
    // 127 become where char is signed.
    for (const char ch : text)
        if (!std::isalnum(static_cast<unsigned char>(ch)) && ch != '_' && ch != '.' && ch != '-')
            return false;
    return true;
}

// The registration's team of user entry i of c, when the view shows it.
const reg_team *team_of(const registration *r, const contest *c, int i)
{
    return r ? registration_team(r, c->user_table[i].id) : nullptr;
}

// The winners of r's groups on the board of c, as the awards name them.
std::vector<page_group_win> group_wins(const contest *c, const registration *r, bool jury)
{
    // Works in two steps: it first asks the registration how much room the award groups and their
    // team ids need, then has both buffers filled and looks up the winners group by group. Without
    // a registration or without groups the list is empty.
    std::vector<page_group_win> wins;
    int max_groups = 0;
    int max_ids = 0;
    if (!r || registration_award_room(r, &max_groups, &max_ids) != 0 || max_groups == 0)
        return wins;
    std::vector<award_group> groups(static_cast<size_t>(max_groups));
    std::vector<int> group_ids(static_cast<size_t>(max_ids) + 1);
    const int n_groups = registration_award_groups(r, c, jury ? 1 : 0, groups.data(), max_groups,
                                                   group_ids.data(), max_ids + 1);
    // Room for every team on the board, since one group may have several winners.
    std::vector<int> winners(static_cast<size_t>(users_in_use(c)) + 1);
    for (int g = 0; g < n_groups; ++g) {
        const award_group &group = groups[static_cast<size_t>(g)];
        const int n =
            award_group_winners(c, &group, winners.data(), static_cast<int>(winners.size()));
        // Each winner gets an entry of its own, labelled with the group's name, or with its id
        // when the name is null or empty. A group with two winners adds two entries. A negative n
        // adds none.
        for (int t = 0; t < n; ++t)
            wins.push_back({winners[static_cast<size_t>(t)],
                            group.name && *group.name ? group.name : group.id});
    }
    return wins;
}

} // namespace

// Builds a complete fresh record first and touches held only once nothing can be refused any more,
// so a failed reading leaves the old record's contents alone. The caller must run this after
// loading c and before the scoring passes.
int apply_registration(int number, const std::vector<member_teams> &members, bool jury, contest *c,
                       std::string *message)
{
    // Cleared before anything can fail, so that after an error, or for a contest without data,
    // contest_registration() gives null and not the previous contest's record.
    in_hand = false;
    char folder[registration_folder_size];
    const int named = seek_contest_registration(number, folder, sizeof folder);
    if (named < 0) {
        *message = "The name of the contest's registration folder is too long!";
        return -1;
    }
    registration *fresh = nullptr;
    if (named == 1) {
        char text[512] = "";
        if (read_registration(folder, &fresh, text, sizeof text) != REGISTRATION_READ) {
            *message = text;
            return -1;
        }
    } else if (!members.empty()) {
        // A merged contest without a registration folder still needs a record to hold its members'
        // groups, so it starts from a new one.
        fresh = new_registration();
        if (!fresh) {
            *message = "Out of memory!";
            return -1;
        }
    } else {
        // Neither a folder nor members: held stays allocated for a later reading while in_hand
        // stays false.
        return 0;
    }
    if (!members.empty()) {
        std::vector<member_contest> list;
        // The entries borrow the name and id pointers of members, so the loop must take m by
        // reference; a copy would leave them dangling after each turn.
        for (const member_teams &m : members)
            list.push_back({m.contest_id, m.name.c_str(), m.user_ids.data(),
                            static_cast<int>(m.user_ids.size())});
        if (add_member_groups(fresh, list.data(), static_cast<int>(list.size())) < 0) {
            // Ownership has not passed to held yet, so the fresh record must be freed here.
            free_registration(fresh);
            *message = "The groups of the merged contest's members do not fit its registration!";
            return -1;
        }
    }
    if (!held) {
        // The first reading hands its record over to held. Later ones are copied into it and then
        // freed, which keeps the address that earlier callers hold.
        held = fresh;
    } else {
        // the used entries only: a record is large and mostly empty
        copy_registration(held, fresh);
        free_registration(fresh);
    }
    in_hand = true;
    if (!jury)
        leave_out_hidden(c, held);
    return 0;
}

const registration *contest_registration()
{
    return in_hand ? held : nullptr;
}

std::vector<page_group_win> contest_group_wins(const contest *c, bool jury)
{
    return group_wins(c, contest_registration(), jury);
}

// First step of a board: read, then narrow once the contest is computed, then fill. It checks only
// the form of the values, so it can run before any contest is loaded; whether they name something
// shown is left to narrow.
bool team_board::read(bool api, filter_refusal *refused)
{
    const auto value = [](const char *key) {
        char text[128] = "";
        getcgikey(text, params, n_params, key);
        return std::string(text);
    };
    group_ = value(api ? "group_id" : "group");
    organization_ = value(api ? "organization_id" : "organization");
    country_ = value("country");
    const std::string best = value("best_per_organization");
    if (!group_.empty() && !id_shaped(group_)) {
        *refused = {"400 Bad Request", "Bad group id!"};
        return false;
    }
    if (!organization_.empty() && !id_shaped(organization_)) {
        *refused = {"400 Bad Request", "Bad organization id!"};
        return false;
    }
    if (!country_.empty() && !registration_country_code(country_.c_str())) {
        *refused = {"400 Bad Request", "Bad country code!"};
        return false;
    }
    // An absent value and "0" both mean no such filter; anything but "0" and "1" is refused.
    if (!best.empty() && best != "0" && best != "1") {
        *refused = {"400 Bad Request", "Bad best_per_organization value!"};
        return false;
    }
    best_ = best == "1";
    return true;
}

bool team_board::filtered() const
{
    return !group_.empty() || !organization_.empty() || !country_.empty() || best_;
}

std::string team_board::text() const
{
    // Every field is written, even an empty one, so equal values in different filters stay
    // distinct: group x alone gives "group=x organization= country= best_per_organization=0".
    if (!filtered())
        return "";
    // the values are ids and country codes, which hold no blank
    return "group=" + group_ + " organization=" + organization_ + " country=" + country_ +
           " best_per_organization=" + (best_ ? "1" : "0");
}

bool team_board::narrow(contest *c, bool jury, bool for_page, filter_refusal *refused)
{
    // May be null, in which case all three choice lists stay empty and any group, organization or
    // country filter is refused below.
    const registration *const r = contest_registration();
    // the choices the view offers: the groups it lists, the organizations and countries
    // of the teams on its board
    groups_.clear();
    organizations_.clear();
    countries_.clear();
    std::vector<char> org_used(r && r->n_organizations > 0 ? r->n_organizations : 0);
    std::set<std::string> countries;
    for (int i = 0; i < users_in_use(c); ++i) {
        const reg_team *const t = team_of(r, c, i);
        if (!t)
            continue;
        // The range check skips teams whose organization index points at no entry of the
        // registration.
        if (t->organization >= 0 && t->organization < static_cast<int>(org_used.size()))
            org_used[static_cast<size_t>(t->organization)] = 1;
        if (t->country[0])
            countries.insert(t->country);
    }
    // A hidden group is offered to the jury only, so a public request for one gets the same 404 as
    // a group that does not exist.
    for (int g = 0; r && g < r->n_groups; ++g)
        if (jury || !r->groups[g].hidden)
            groups_.push_back({r->groups[g].id, r->groups[g].name, ""});
    // Without a registration org_used is empty, so r is not dereferenced here. Going by index
    // lists each organization once, in the registration's order.
    for (size_t o = 0; o < org_used.size(); ++o)
        if (org_used[o])
            organizations_.push_back({r->organizations[o].id, r->organizations[o].name,
                                      r->organizations[o].formal_name});
    for (const std::string &code : countries)
        countries_.push_back({code, code, ""});

    const auto offered = [](const std::vector<choice_text> &list, const std::string &v) {
        return std::any_of(list.begin(), list.end(),
                           [&](const choice_text &ch) { return ch.value == v; });
    };
    // The three checks come before any call that changes c, so a refused request leaves the board
    // whole.
    if (!group_.empty() && !offered(groups_, group_)) {
        *refused = {"404 Not Found", "No such group!"};
        return false;
    }
    if (!organization_.empty() && !offered(organizations_, organization_)) {
        *refused = {"404 Not Found", "No such organization!"};
        return false;
    }
    if (!country_.empty() && !offered(countries_, country_)) {
        *refused = {"404 Not Found", "No team of this country!"};
        return false;
    }
    // Must come before the filters: afterwards the table holds only the teams kept, and a group
    // could appear to be won by the best of those.
    if (for_page)
        wins_ = group_wins(c, r, jury);
    // With no filter narrowed_ stays false, and fill passes the page no medal places.
    if (!filtered())
        return true;
    // each filter keeps its teams of those left; the table keeps its order and its
    // places, so the best of each organization is the first of its teams left
    std::vector<int> ids(static_cast<size_t>(users_in_use(c)) + 1);
    const int room = static_cast<int>(ids.size());
    // A negative result counts as no teams, so a failed selection empties the board instead of
    // showing it unfiltered.
    const auto keep = [&](int n) { keep_teams(c, ids.data(), n > 0 ? n : 0); };
    if (!group_.empty())
        keep(select_teams(r, c, TEAMS_OF_GROUP, group_.c_str(), jury ? 1 : 0, ids.data(), room));
    if (!organization_.empty())
        keep(select_teams(r, c, TEAMS_OF_ORGANIZATION, organization_.c_str(), jury ? 1 : 0,
                          ids.data(), room));
    if (!country_.empty())
        keep(
            select_teams(r, c, TEAMS_OF_COUNTRY, country_.c_str(), jury ? 1 : 0, ids.data(), room));
    int n = 0;
    if (best_) {
        n = r ? select_best_per_organization(r, c, jury ? 1 : 0, ids.data(), room) : 0;
        n = n > 0 ? n : 0;
    } else {
        // Without the best-team filter, all teams still in the table are ranked, in table order.
        for (int i = 0; i < users_in_use(c); ++i)
            ids[static_cast<size_t>(n++)] = c->user_table[i].id;
    }
    ids.resize(static_cast<size_t>(n));
    // One spare entry again keeps the buffer non-empty. With 3 teams it starts as 4 zeros, and a
    // result of 3 cuts it to 3 entries.
    medal_places_.assign(ids.size() + 1, 0);
    const int kept =
        rank_teams_among_themselves(c, ids.data(), static_cast<int>(ids.size()),
                                    medal_places_.data(), static_cast<int>(medal_places_.size()));
    medal_places_.resize(kept > 0 ? static_cast<size_t>(kept) : 0);
    narrowed_ = true;
    return true;
}

// Passes out pointers into this object's own strings and vectors, so calling read or narrow again
// would invalidate what the page holds.
void team_board::fill(page_request *page)
{
    const registration *const r = contest_registration();
    page->teams = r;
    if (narrowed_) {
        page->medal_places = medal_places_.data();
        page->n_medal_places = static_cast<int>(medal_places_.size());
    }
    page->group_wins = wins_.data();
    page->n_group_wins = static_cast<int>(wins_.size());
    if (!r)
        return;
    // The choices point at the strings inside from, so ch must be a reference. The data pointer is
    // taken only after the loop because push_back may move the array.
    const auto choices = [](const std::vector<choice_text> &from, std::vector<page_choice> *to) {
        to->clear();
        for (const choice_text &ch : from)
            to->push_back({ch.value.c_str(), ch.label.c_str(), ch.title.c_str()});
        return to->data();
    };
    form_.groups = choices(groups_, &group_choices_);
    form_.n_groups = static_cast<int>(group_choices_.size());
    form_.group = group_.c_str();
    form_.organizations = choices(organizations_, &organization_choices_);
    form_.n_organizations = static_cast<int>(organization_choices_.size());
    form_.organization = organization_.c_str();
    form_.countries = choices(countries_, &country_choices_);
    form_.n_countries = static_cast<int>(country_choices_.size());
    form_.country = country_.c_str();
    form_.best_per_organization = best_ ? 1 : 0;
    page->filters = &form_;
}
