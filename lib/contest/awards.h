// contest/awards.h - the awards of a contest ranked by solved problems: the winner,
// the gold, silver and bronze medals, the first to solve each problem and the
// winners of groups of teams.
//
// The awards are read from a computed, sorted and placed contest (the passes,
// sort_users and set_places have run, contest/standings_pass.h), whatever view it
// was computed with: a board on which the runs in the freeze count for nobody gives
// the public awards, the jury's board the real ones. What holds for every award:
//   - only a team with a solved problem (total_score above 0) and a place
//     (place_from 1 or more) gets one;
//   - awards that go by rank go by the shared rank (place_from): teams that share a
//     rank share the award, across a medal boundary too;
//   - an award's teams are listed in the order of the user table;
//   - an award that no team gets is not listed.
// Only the systems whose rows rank by solved problems (contest/scoring_system.h,
// board_solved: acm and icpc) have awards; any other contest has none.
#pragma once

struct contest;
struct user;

// The medal counts of a contest, as the site configuration gives them: a team gets
// gold when its rank is at most gold, silver when at most gold + silver, bronze
// when at most gold + silver + bronze. A count below 1 gives no medal of its kind
// (its place in the sums counts as 0).
struct medal_counts {
    int gold;
    int silver;
    int bronze;
};

// Medals, as award_medal() gives them.
enum { medal_none = 0, medal_gold = 1, medal_silver = 2, medal_bronze = 3 };

// Whether user entry u can get an award at all: 1 when it has a solved problem and a
// place, 0 otherwise (0 for null).
int award_eligible(const user *u);

// The medal of user entry u of contest c under counts m: medal_gold, medal_silver
// or medal_bronze by u's place_from as medal_counts says; medal_none when any of the
// three is null, c's system does not rank by solved problems, or u has no solved
// problem or no place.
int award_medal(const contest *c, const user *u, const medal_counts *m);

// The award id of a medal: "gold-medal", "silver-medal" or "bronze-medal"; null for
// medal_none or any other code.
const char *medal_award_id(int medal);

enum {
    AWARD_ID_SIZE = 64,        // an award id keeps at most 63 characters
    AWARD_CITATION_SIZE = 256, // a citation at most 255 (a longer one is cut)
    AWARD_NAME_ID_LENGTH = 48  // the longest problem or group id an award id takes
};

// One award: its id, its citation and where its teams' ids lie in the list's
// team_ids (n_teams of them from first_team on, 1 or more).
//   "winner"                      "Contest winner": the teams of rank 1
//   "gold-medal"                  "Gold medal winner"
//   "silver-medal"                "Silver medal winner"
//   "bronze-medal"                "Bronze medal winner"
//   "first-to-solve-<problem id>" "First to solve problem <problem id>": the team
//                                 whose accepted run on the problem was the first
//                                 that counts (its pf_first cell, the one the
//                                 table marks)
//   "group-winner-<group id>"     "Winner(s) of group <group name>": the group's
//                                 teams of the best rank among its teams
struct award {
    char id[AWARD_ID_SIZE];
    char citation[AWARD_CITATION_SIZE];
    int first_team;
    int n_teams;
};

// A group of teams (a site, a region): its id (as the scoreboard names it), its name
// for the citation (null: the id) and the user ids of its teams. An id that is no
// user of the contest is passed over.
struct award_group {
    const char *id;
    const char *name;
    const int *team_ids;
    int n_teams;
};

// The caller's arrays the awards go to, and what was written: n_awards entries of
// awards and n_team_ids user ids of team_ids.
struct award_list {
    award *awards;
    int max_awards;
    int *team_ids;
    int max_team_ids;
    int n_awards;
    int n_team_ids;
};

// The room compute_awards needs for c and the groups at the most: *max_awards
// becomes 4 + the problem count + n_groups, *max_team_ids twice the user count +
// the problem count + the groups' team counts (negative counts as 0, sums that
// pass INT_MAX as INT_MAX). Returns 0; -1 when c, max_awards or max_team_ids is
// null, or groups is null while n_groups is above 0 (nothing written).
int award_room(const contest *c, const award_group *groups, int n_groups, int *max_awards,
               int *max_team_ids);

// The failures of compute_awards.
enum {
    AWARDS_REFUSED = -1, // an argument it cannot take (see there)
    AWARDS_NO_ROOM = -2  // the caller's arrays are too small for the awards
};

// Lists the awards of c into out: "winner", the three medals of counts m (null: no
// medals), "first-to-solve-<id>" for each problem in the order of the problem
// table, with problem_ids[j] the id of problem index j (the JSON scoreboard's
// problem ids), and "group-winner-<id>" for each of the n_groups groups in their
// order (groups may be null when n_groups is 0: no groups).
// Returns the number of awards listed (out->n_awards, 0 when there are none, c's
// system not ranking by solved problems included); AWARDS_REFUSED when c or out is
// null, an array of out is null while its room is above 0, problem_ids (or one of
// its ids) is null while c has problems, groups is null while n_groups is above 0,
// or a problem or group id is empty or longer than AWARD_NAME_ID_LENGTH;
// AWARDS_NO_ROOM when the arrays of out have too little room (award_room gives
// enough). On either failure nothing is listed: out->n_awards and out->n_team_ids
// are 0 (when out is not null).
int compute_awards(const contest *c, const medal_counts *m, const char *const *problem_ids,
                   const award_group *groups, int n_groups, award_list *out);

// The winners of group g on contest c (sorted and placed), as its award
// "group-winner-<id>" lists them: g's teams of the best rank among those with a solved
// problem and a place, in table order. Writes their user ids to ids.
// Returns how many won (0: nobody); AWARDS_REFUSED when c, g or g's id is null, its team ids
// are null while it has teams, or ids is null while max_ids is above 0; AWARDS_NO_ROOM
// when more than max_ids teams won (ids then unspecified).
int award_group_winners(const contest *c, const award_group *g, int *ids, int max_ids);
