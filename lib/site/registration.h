// site/registration.h - a contest's registration data: the organizations, countries and
// groups of its teams, and the teams a filtered board shows.
//
// ejudge knows a team by its user id and name only. An organiser gives a contest a folder
// (its registration attribute in the site configuration, site/site_config.h) that holds
// one of two forms:
//   - teams.json, with organizations.json and groups.json beside it when its teams name
//     any, in the shapes of the contest package (ICPC Contest API 2023-06): arrays of
//     team, organization and group objects. A team's id is its ejudge user id (an id
//     string, or a JSON number as some exports write it); its display_name, when given,
//     is its name; a group may carry "hidden": true. Other properties are passed over;
//   - one teams.csv as a spreadsheet exports it, starting with the header line
//       user_id,team_name,organization,organization_formal_name,country,groups
//     or that header followed by ",hidden". Fields may be quoted ("" for a quote inside);
//     groups are group ids separated by ';'; an organization is named by its short name,
//     and every row naming it must give it the same formal name and country; hidden is
//     empty, 0 or 1.
// What holds for every registration read:
//   - it is read whole or refused: a caller gets a record only when every file of the
//     folder was read and every entry is usable, else a one-line message naming the file
//     and, when the fault lies in it, the line;
//   - ids (of organizations and groups) are at most 36 characters of [A-Za-z0-9_.-], not
//     starting with '-' or '.' nor ending with '.'; a country is an ISO 3166-1 alpha-3
//     code (three capital letters) or none (""); names are UTF-8 and keep every byte;
//   - a team entry whose id is no ejudge user id (not a number of 0 .. INT_MAX) is checked
//     and then left out; each user id is registered at most once;
//   - a team is hidden when its own flag or one of its groups' is set: hidden teams are
//     left out of public answers and of the public ranking, and shown to the jury.
// A team that the registration lacks has no organization, country or group.
//
// Records are plain and held in one tracked block (core/tracked_mem.h); process-wide
// state is none, so several registrations can be held at once.
#pragma once

#include "contest/awards.h"

struct contest;

enum {
    REG_ID_SIZE = 37,           // an id keeps at most 36 characters
    REG_NAME_SIZE = 256,        // a name at most 255 bytes
    REG_FORMAL_NAME_SIZE = 512, // a formal name at most 511 bytes
    REG_COUNTRY_SIZE = 4,       // three capital letters, or ""
    MAX_REG_TEAMS = 10000,      // teams of one registration
    MAX_REG_ORGANIZATIONS = 10000,
    MAX_REG_GROUPS = 1000,
    MAX_TEAM_GROUPS = 16 // groups of one team
};

// An organization: its id, short name, formal name ("" when none was given) and country.
struct reg_organization {
    char id[REG_ID_SIZE];
    char name[REG_NAME_SIZE];
    char formal_name[REG_FORMAL_NAME_SIZE];
    char country[REG_COUNTRY_SIZE];
};

// A group: its id, name and whether its teams are hidden (1) or not (0).
struct reg_group {
    char id[REG_ID_SIZE];
    char name[REG_NAME_SIZE];
    int hidden;
};

// A team: its ejudge user id, its registered name ("" when none), the index of its
// organization in the registration's table (-1: none), its country (its organization's,
// or in a CSV registration the row's; "" when none), the indexes of its groups in the
// order given and whether it is hidden (1: its own flag or a group's) or not (0).
struct reg_team {
    int user_id;
    char name[REG_NAME_SIZE];
    int organization;
    char country[REG_COUNTRY_SIZE];
    int n_groups;
    int groups[MAX_TEAM_GROUPS];
    int hidden;
};

// The teams in ascending order of user id, the organizations and groups in the order
// their files give them (for a CSV registration, the order of first use).
struct registration {
    int n_teams;
    int n_organizations;
    int n_groups;
    reg_team teams[MAX_REG_TEAMS];
    reg_organization organizations[MAX_REG_ORGANIZATIONS];
    reg_group groups[MAX_REG_GROUPS];
};

// The results of read_registration.
enum {
    REGISTRATION_READ = 0,
    REGISTRATION_REFUSED = -1,    // an argument it cannot take (see there)
    REGISTRATION_UNREADABLE = -2, // a file cannot be read, or the folder holds neither
                                  // form or both
    REGISTRATION_MALFORMED = -3,  // a file is not of its form, or an entry is not usable
    REGISTRATION_TOO_LARGE = -4,  // more teams, organizations or groups than a record holds,
                                  // or a file larger than 16 MiB
    REGISTRATION_NO_MEMORY = -5
};

// A new empty registration (no teams, organizations or groups), for a contest without
// registration data that gets groups of its own (add_member_groups). Returns null when
// no memory is available. Release it with free_registration().
registration *new_registration();

// Releases r. Null: nothing. Returns 0.
int free_registration(registration *r);

// Makes dst a copy of src: the three counts, and the entries of each table below its
// count (at most the table's capacity), whole; dst's entries past them are left as they
// were. Much less than a copy of the record when its tables are far from full.
// Returns 0 (dst == src: nothing to do); -1, with nothing changed, when dst or src is null.
int copy_registration(registration *dst, const registration *src);

// Reads the registration in folder: teams.json (with organizations.json and groups.json
// when present) or teams.csv, as above. On success *out is a new record (release it with
// free_registration) and message is "". On failure *out is null and message holds at most
// message_size - 1 bytes of one line without a newline: "<file>:<line>: <what is wrong>",
// or "<file>: <what is wrong>" when no line is at fault, such as
//   /srv/21/teams.csv:4: country "ru" is not an ISO 3166-1 alpha-3 code
//   /srv/21/teams.json:12: unknown organization "inst9"
//   /srv/21/teams.json: cannot be read
//   /srv/21: holds neither teams.json nor teams.csv
// Returns REGISTRATION_READ; REGISTRATION_REFUSED when folder or out is null (*out, when out
// is not null, is null), or message is null while message_size is above 0;
// REGISTRATION_UNREADABLE, REGISTRATION_MALFORMED, REGISTRATION_TOO_LARGE or
// REGISTRATION_NO_MEMORY as their names say, each with its message.
int read_registration(const char *folder, registration **out, char *message, int message_size);

// The team of this user id; null when r is null or lacks it.
const reg_team *registration_team(const registration *r, int user_id);

// The index of the organization, or of the group, with this id (exact comparison); -1 when
// r or id is null or no entry has it.
int registration_organization(const registration *r, const char *id);
int registration_group(const registration *r, const char *id);

// Whether team t belongs to group index g: 1 or 0 (0 when t is null).
int team_in_group(const reg_team *t, int g);

// Whether text has the shape of an ISO 3166-1 alpha-3 country code: exactly three capital
// letters A-Z, as a registration's countries are checked. 1 or 0 (0 when text is null or
// ""; whether the code is assigned is not checked).
int registration_country_code(const char *text);

// One contest of a merge list, for its automatic group: its ejudge number, its name and
// the user ids of its teams.
struct member_contest {
    int contest_id;
    const char *name;
    const int *user_ids;
    int n_users;
};

// Gives a merged contest one group per member contest: group "contest-<number>" named
// after the member (its name, or "Contest <number>" when the name is null or empty, cut to
// REG_NAME_SIZE - 1 bytes), not hidden, joined by each of the member's users; a user the
// registration lacks becomes a team with no organization, country or name. A user listed
// twice for one member joins once.
// Returns the number of groups added (n_members); -1, with nothing changed, when r is
// null, n_members is negative, members is null while n_members is above 0, a member's
// user_ids is null while its n_users is above 0, a member's user id is negative, a group
// id is taken already (a member listed twice included), or a table or a team's groups
// would pass its capacity.
int add_member_groups(registration *r, const member_contest *members, int n_members);

// Which teams select_teams keeps.
enum {
    TEAMS_ALL = 0,             // every team (value unused)
    TEAMS_OF_GROUP = 1,        // the teams of group id value
    TEAMS_OF_ORGANIZATION = 2, // the teams of organization id value
    TEAMS_OF_COUNTRY = 3       // the teams of country code value
};

// Fills ids with the user ids of the user entries of c that filter keeps, in table order:
// with with_hidden 0 a hidden team is never kept (the public board), with 1 it is kept
// as any other (the jury's). r may be null: no registration, no hidden team and no team
// of any group, organization or country. A value that names nothing keeps no team.
// Returns the number of ids written (0 included); -1 when c is null, filter is no
// TEAMS_ code, value is null for a filter other than TEAMS_ALL, ids is null while room is
// above 0, or room is below the number of teams kept (ids then unspecified).
int select_teams(const registration *r, const contest *c, int filter, const char *value,
                 int with_hidden, int *ids, int room);

// The one-team-per-organization view on a sorted and placed contest (the qualification
// view): fills ids with the user id of the best team of each organization, the first of
// its teams in table order (of teams sharing a rank, the one the table shows first), in
// table order. Teams without an organization are left out, and so are hidden teams when
// with_hidden is 0.
// Returns the number of ids written; -1 when r or c is null, ids is null while room is
// above 0, or room is below the number of organizations with a team on the board.
int select_best_per_organization(const registration *r, const contest *c, int with_hidden, int *ids,
                                 int room);

// The room registration_award_groups needs at the most: *max_groups becomes r's group
// count, *max_team_ids the sum of its teams' group counts. Returns 0; -1 when an argument
// is null (nothing written).
int registration_award_room(const registration *r, int *max_groups, int *max_team_ids);

// The groups of r for compute_awards (contest/awards.h), in r's order: each award_group
// names the group's id and name (pointing into r) and the user ids of its teams that are
// users of c, written into team_ids. With with_hidden 0 a hidden group is left out and
// so are hidden teams. The groups stay valid while r does.
// Returns the number of groups written; -1 when r or c is null, groups is null while room
// is above 0, team_ids is null while team_room is above 0, or the room is too small
// (registration_award_room gives enough).
int registration_award_groups(const registration *r, const contest *c, int with_hidden,
                              award_group *groups, int room, int *team_ids, int team_room);
