// contest/team_subset.cpp - keeping some of a contest's teams and ranking them.
//
// The kept entries are moved to the front of the user table in their order and the
// others behind them (a stable partition), so every entry keeps its per-problem column
// and none is lost; user_count then ends the table at the kept ones and user_by_id is
// rebuilt from them alone. Places among the kept teams come from set_places, which
// compares neighbours of the table with the contest's own comparator: the rules of ties
// are those of the full board.
#include "contest/team_subset.h"

#include "contest/awards.h"
#include "contest/contest.h"
#include "contest/standings_pass.h"

#include <cstring>
#include <unordered_set>
#include <vector>

namespace
{

int in_use(int count)
{
    if (count < 0)
        return 0;
    return count < MAX_USERS ? count : MAX_USERS;
}

bool arguments_usable(const contest *c, const int *ids, int n_ids)
{
    return c && n_ids >= 0 && (ids || n_ids == 0);
}

// The table positions of the entries of c whose id is listed, in table order.
std::vector<int> kept_positions(const contest *c, const int *ids, int n_ids)
{
    const std::unordered_set<int> wanted(ids, ids + n_ids);
    std::vector<int> kept;
    const int n = in_use(c->user_count);
    for (int i = 0; i < n; i++)
        if (wanted.count(c->user_table[i].id))
            kept.push_back(i);
    return kept;
}

int keep_positions(contest *c, const std::vector<int> &kept)
{
    const int n = in_use(c->user_count);
    std::vector<char> is_kept(static_cast<size_t>(n), 0);
    for (const int i : kept)
        is_kept[static_cast<size_t>(i)] = 1;
    std::vector<user> moved;
    moved.reserve(static_cast<size_t>(n));
    for (const int i : kept)
        moved.push_back(c->user_table[i]);
    for (int i = 0; i < n; i++)
        if (!is_kept[static_cast<size_t>(i)])
            moved.push_back(c->user_table[i]);
    if (!moved.empty())
        std::memcpy(c->user_table, moved.data(), moved.size() * sizeof(user));
    c->user_count = static_cast<int>(kept.size());
    c->user_by_id.ids.clear();
    for (int i = 0; i < c->user_count; i++)
        c->user_by_id.ids.store(c->user_table[i].id, i);
    return c->user_count;
}

} // namespace

int keep_teams(contest *c, const int *ids, int n_ids)
{
    if (!arguments_usable(c, ids, n_ids))
        return -1;
    return keep_positions(c, kept_positions(c, ids, n_ids));
}

int rank_teams_among_themselves(contest *c, const int *ids, int n_ids, int *full_places, int room)
{
    if (!arguments_usable(c, ids, n_ids) || !c->cmp_users)
        return -1;
    const std::vector<int> kept = kept_positions(c, ids, n_ids);
    if (full_places && room < static_cast<int>(kept.size()))
        return -1;
    if (full_places)
        for (size_t k = 0; k < kept.size(); k++)
            full_places[k] = c->user_table[kept[k]].place_from;
    const int n_kept = keep_positions(c, kept);
    set_places(c);
    return n_kept;
}

int medal_at_place(const contest *c, const user *u, int place, const medal_counts *m)
{
    if (!c || !u || !m || place < 1)
        return medal_none;
    user at = *u;
    at.place_from = place;
    return award_medal(c, &at, m);
}
