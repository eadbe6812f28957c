// contest/awards.cpp - the awards of a contest ranked by solved problems.
//
// Everything is read from the placed user table: the sort put the teams in rank
// order and set_places gave each its shared rank, so an award that goes by rank
// takes the teams whose place_from qualifies, in table order, and the first to
// solve a problem is the team whose cell the statistics pass marked pf_first (the
// first accepted run that counted, so a run in the freeze of a public board is none).
// The awards are gathered in scratch lists first and go to the caller's arrays only
// when all of them fit, so a caller never sees half a list.
#include "contest/awards.h"

#include "contest/contest.h"
#include "contest/scoring_system.h"
#include "core/internal/field_copy.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

int in_use(int count, int capacity)
{
    if (count < 0)
        return 0;
    return count < capacity ? count : capacity;
}

bool eligible(const user &u)
{
    return award_eligible(&u) == 1;
}

int64_t count_of(int n)
{
    return n > 0 ? n : 0;
}

int saturated(int64_t n)
{
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

// A name id usable inside an award id: not empty, and short enough.
bool usable_id(const char *id)
{
    return id && id[0] && std::strlen(id) <= AWARD_NAME_ID_LENGTH;
}

// The awards as they are gathered: each award's team ids lie in `teams` from its
// first_team on.
struct gathered {
    std::vector<award> awards;
    std::vector<int> teams;

    // Starts an award; its teams follow through add_team.
    void start(const std::string &id, const std::string &citation)
    {
        award a{};
        copy_field(a.id, id.c_str());
        copy_field(a.citation, citation.c_str());
        a.first_team = static_cast<int>(teams.size());
        awards.push_back(a);
    }
    void add_team(int id)
    {
        teams.push_back(id);
        awards.back().n_teams++;
    }
    // Drops the award just started when no team got it.
    void finish()
    {
        if (awards.back().n_teams == 0)
            awards.pop_back();
    }
};

const char *const medal_citations[] = {nullptr, "Gold medal winner", "Silver medal winner",
                                       "Bronze medal winner"};

void gather_medals(const contest *c, const medal_counts *m, int n_users, gathered &out)
{
    if (!m)
        return;
    for (int medal = medal_gold; medal <= medal_bronze; medal++) {
        out.start(medal_award_id(medal), medal_citations[medal]);
        for (int i = 0; i < n_users; i++)
            if (award_medal(c, &c->user_table[i], m) == medal)
                out.add_team(c->user_table[i].id);
        out.finish();
    }
}

void gather_first_to_solve(const contest *c, const char *const *problem_ids, int n_users,
                           gathered &out)
{
    const int n_problems = in_use(c->problem_count, MAX_PROBLEMS);
    for (int j = 0; j < n_problems; j++) {
        const std::string id = problem_ids[j];
        out.start("first-to-solve-" + id, "First to solve problem " + id);
        for (int i = 0; i < n_users; i++) {
            const user &u = c->user_table[i];
            const int flags = u.pflags[j];
            if (eligible(u) && (flags & pf_solved) && (flags & pf_first) && u.score[j] > 0)
                out.add_team(u.id);
        }
        out.finish();
    }
}

void gather_group_winner(const contest *c, const award_group &g, int n_users, gathered &out)
{
    // the best rank among the group's teams, then its teams of that rank in table order
    std::vector<char> member(static_cast<size_t>(n_users), 0);
    int best = INT_MAX;
    for (int k = 0; k < g.n_teams; k++) {
        const user *const u = c->user_by_id[g.team_ids[k]];
        if (!u)
            continue;
        const long i = u - c->user_table;
        if (i < 0 || i >= n_users || !eligible(*u))
            continue;
        member[static_cast<size_t>(i)] = 1;
        best = u->place_from < best ? u->place_from : best;
    }
    const std::string name = g.name ? g.name : g.id;
    out.start(std::string("group-winner-") + g.id, "Winner(s) of group " + name);
    for (int i = 0; i < n_users; i++)
        if (member[static_cast<size_t>(i)] && c->user_table[i].place_from == best)
            out.add_team(c->user_table[i].id);
    out.finish();
}

bool arguments_usable(const contest *c, const char *const *problem_ids, const award_group *groups,
                      int n_groups, const award_list *out)
{
    if ((!out->awards && out->max_awards > 0) || (!out->team_ids && out->max_team_ids > 0))
        return false;
    const int n_problems = in_use(c->problem_count, MAX_PROBLEMS);
    if (n_problems > 0 && !problem_ids)
        return false;
    for (int j = 0; j < n_problems; j++)
        if (!usable_id(problem_ids[j]))
            return false;
    if (n_groups > 0 && !groups)
        return false;
    for (int k = 0; k < n_groups; k++)
        if (!usable_id(groups[k].id) || (!groups[k].team_ids && groups[k].n_teams > 0))
            return false;
    return true;
}

} // namespace

int award_eligible(const user *u)
{
    return u && u->total_score > 0 && u->place_from >= 1 ? 1 : 0;
}

int award_medal(const contest *c, const user *u, const medal_counts *m)
{
    if (!c || !u || !m || !ranks_by_solved(c) || !eligible(*u))
        return medal_none;
    const int64_t rank = u->place_from;
    const int64_t gold = count_of(m->gold);
    const int64_t silver = gold + count_of(m->silver);
    const int64_t bronze = silver + count_of(m->bronze);
    if (rank <= gold)
        return medal_gold;
    if (rank <= silver)
        return medal_silver;
    if (rank <= bronze)
        return medal_bronze;
    return medal_none;
}

const char *medal_award_id(int medal)
{
    switch (medal) {
    case medal_gold:
        return "gold-medal";
    case medal_silver:
        return "silver-medal";
    case medal_bronze:
        return "bronze-medal";
    default:
        return nullptr;
    }
}

int award_room(const contest *c, const award_group *groups, int n_groups, int *max_awards,
               int *max_team_ids)
{
    if (!c || !max_awards || !max_team_ids || (n_groups > 0 && !groups))
        return -1;
    const int64_t n_problems = in_use(c->problem_count, MAX_PROBLEMS);
    const int64_t n_users = in_use(c->user_count, MAX_USERS);
    int64_t members = 0;
    for (int k = 0; k < n_groups; k++)
        members += count_of(groups[k].n_teams);
    *max_awards = saturated(4 + n_problems + count_of(n_groups));
    *max_team_ids = saturated(2 * n_users + n_problems + members);
    return 0;
}

int compute_awards(const contest *c, const medal_counts *m, const char *const *problem_ids,
                   const award_group *groups, int n_groups, award_list *out)
{
    if (!out)
        return AWARDS_REFUSED;
    out->n_awards = 0;
    out->n_team_ids = 0;
    if (!c || !arguments_usable(c, problem_ids, groups, n_groups, out))
        return AWARDS_REFUSED;
    if (!ranks_by_solved(c))
        return 0;

    const int n_users = in_use(c->user_count, MAX_USERS);
    gathered all;
    all.start("winner", "Contest winner");
    for (int i = 0; i < n_users; i++)
        if (eligible(c->user_table[i]) && c->user_table[i].place_from == 1)
            all.add_team(c->user_table[i].id);
    all.finish();
    gather_medals(c, m, n_users, all);
    gather_first_to_solve(c, problem_ids, n_users, all);
    for (int k = 0; k < n_groups; k++)
        gather_group_winner(c, groups[k], n_users, all);

    if (all.awards.size() > static_cast<size_t>(count_of(out->max_awards)) ||
        all.teams.size() > static_cast<size_t>(count_of(out->max_team_ids)))
        return AWARDS_NO_ROOM;
    if (!all.awards.empty())
        std::memcpy(out->awards, all.awards.data(), all.awards.size() * sizeof(award));
    if (!all.teams.empty())
        std::memcpy(out->team_ids, all.teams.data(), all.teams.size() * sizeof(int));
    out->n_awards = static_cast<int>(all.awards.size());
    out->n_team_ids = static_cast<int>(all.teams.size());
    return out->n_awards;
}

int award_group_winners(const contest *c, const award_group *g, int *ids, int max_ids)
{
    if (!c || !g || !g->id || (!g->team_ids && g->n_teams > 0) || (!ids && max_ids > 0))
        return AWARDS_REFUSED;
    gathered won;
    gather_group_winner(c, *g, in_use(c->user_count, MAX_USERS), won);
    if (won.teams.size() > static_cast<size_t>(count_of(max_ids)))
        return AWARDS_NO_ROOM;
    std::copy(won.teams.begin(), won.teams.end(), ids);
    return static_cast<int>(won.teams.size());
}
