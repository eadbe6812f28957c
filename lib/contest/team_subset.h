// contest/team_subset.h - a board of some of a contest's teams, ranked among themselves.
//
// A filtered board (one group, one organization, one country, each organization's best
// team) and the public board without its hidden teams are the contest record with only
// the chosen teams left in its user table. What holds for every function here:
//   - the teams kept stay in the order of the user table, so a sorted table stays
//     sorted and the ranking among the teams kept is the full board's ranking with the
//     others taken out;
//   - a team not kept leaves the table (user_count) and user_by_id: it is no user of the
//     contest any more (contest_check_user gives 0), so the passes, the tables and the
//     awards pass over it and its runs;
//   - the entries that leave stay behind the kept ones with their per-problem slots, and
//     the record takes no new user (contest_add_user) until init_contest resets it.
// Keeping teams before the passes leaves the others' runs out of everything the passes
// compute (the problems' counts, the first to solve, the values of CPR problems): that is
// how the public board leaves out hidden teams. Keeping them after the passes, on a sorted
// and placed table, is a filtered board: rank_teams_among_themselves.
#pragma once

struct contest;
struct user;
struct medal_counts;

// Keeps the user entries of c whose id is one of the n_ids ids (an id that is no user of
// c, or is listed twice, counts once or not at all), in table order, and drops the others
// as above; user_by_id then finds the kept entries only.
// Returns the number of entries kept (0 included); -1 when c is null, n_ids is negative, or
// ids is null while n_ids is above 0 (nothing changes).
int keep_teams(contest *c, const int *ids, int n_ids);

// On a sorted and placed contest (sort_users and set_places have run,
// contest/standings_pass.h): keeps the teams of ids as keep_teams does, then places them
// among themselves with set_places: places start at 1, and teams the comparator finds
// equal share a place as on the full board. When full_places is not null, full_places[i]
// becomes the place_from that kept entry i had on the full board, for the medals of the
// full board (medal_at_place) and the full board's rank beside the filtered one.
// Returns the number of entries kept; -1 when c is null or has no comparator, n_ids is
// negative, ids is null while n_ids is above 0, or full_places is not null and room is
// below the number of teams kept (nothing changes).
int rank_teams_among_themselves(contest *c, const int *ids, int n_ids, int *full_places, int room);

// The medal user entry u of c gets under counts m when its shared rank is `place`
// (award_medal, contest/awards.h, with place for u's place_from): on a filtered board,
// the medal of u's full-board place from rank_teams_among_themselves.
// Returns medal_none, medal_gold, medal_silver or medal_bronze; medal_none when c, u or m is
// null, place is below 1, c's system does not rank by solved problems, or u has no solved
// problem.
int medal_at_place(const contest *c, const user *u, int place, const medal_counts *m);
