// support/contest_build.h - contest records built by hand for the unit tests of the
// contest layer and those above it: problems, icpc teams given by their totals, the
// passes as the standings program runs them, and the places as text.
//
// Every helper is inline; a test that includes it links the contest module.
#pragma once

#include "contest/contest.h"
#include "contest/contest_merge.h"
#include "contest/scoring.h"
#include "contest/standings_pass.h"
#include "core/internal/field_copy.h"

#include <gtest/gtest.h>

#include <string>

namespace qor_test
{

// Gives c the icpc rules: its type, integer scores, ranking and scoring.
inline void make_icpc(contest *c)
{
    c->contest_type = CONTEST_ICPC;
    c->flags = flag_int_scores;
    c->cmp_users = cmp_users_icpc;
    c->set_score = set_score_icpc;
}

// Adds problem `id` named short_name to c, indexed by its id; returns it for the
// caller's further fields.
inline problem &add_problem(contest *c, int id, const char *short_name)
{
    problem &p = c->problem_table[c->problem_count];
    init_problem(&p);
    p.id = id;
    copy_field(p.short_name, short_name);
    c->problem_by_id[id] = c->problem_count++;
    return p;
}

// Adds team `id` (named "t<id>") with the icpc totals a table shows: solved problems,
// penalty minutes and the minute of its last accepted run (none without a solved
// problem).
inline void add_icpc_totals(contest *c, int id, int solved, int penalty_minutes, int last)
{
    ASSERT_EQ(0, contest_add_user(c, id, ("t" + std::to_string(id)).c_str()));
    user &u = c->user_table[c->user_count - 1];
    u.total_score = solved;
    u.penalty = penalty_minutes * 60;
    u.last_solved = solved > 0 ? last : -1;
}

// Sorts and places the teams of c as they stand.
inline void place_teams(contest *c)
{
    ASSERT_EQ(0, sort_users(c));
    set_places(c);
}

// The passes over the runs added, as the standings program runs them, then the places.
inline void run_passes(contest *c)
{
    sort_submits_by_time(c);
    calculate_problem_stats(c);
    set_scores(c);
    place_teams(c);
}

// The table as text: "id:from-to" for each entry, in table order.
inline std::string places_text(const contest *c)
{
    std::string text;
    for (int i = 0; i < c->user_count; i++) {
        const user &u = c->user_table[i];
        text += (i ? " " : "") + std::to_string(u.id) + ":" + std::to_string(u.place_from) + "-" +
                std::to_string(u.place_to);
    }
    return text;
}

} // namespace qor_test
