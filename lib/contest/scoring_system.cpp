// contest/scoring_system.cpp - the table of scoring systems.
#include "contest/scoring_system.h"

#include "contest/scoring.h"
#include "contest/tsc_rules.h"

#include <strings.h>

namespace
{

// ICPC rules count a compile error as rejected unless serve.cfg says otherwise.
int install_icpc(contest *c)
{
    if (c->ignore_ce)
        c->flags |= flag_ignore_ce;
    return 0;
}

// TSC problems take their full scores from their short names when serve.cfg gives
// none.
int install_tsc(contest *c)
{
    return tsc_init(c);
}

int place_tsc_eliminations(contest *c)
{
    return tsc_place_eliminations(c);
}

int mark_tsc_danger(contest *c)
{
    return tsc_mark_users(c, uf_danger);
}

// Verdicts an ICPC contest judges a team by: a check failure (JE) and a verdict the
// runlog does not name (HZ, a run still being judged among them) are neither
// accepted nor rejected, so they do not count.
bool icpc_judged(int status)
{
    return status != ST_JE && status != ST_HZ;
}

} // namespace

const scoring_system scoring_systems[] = {
    {"acm", CONTEST_ACM, flag_acm | flag_penalty | flag_int_scores, cmp_users_acm,
     rank_score_penalty, set_score_acm, nullptr, nullptr, nullptr, nullptr, nullptr, 0,
     board_solved, 0},
    {"score", CONTEST_ACM_SCORE, flag_penalty | flag_int_scores, cmp_users_acm, rank_score_penalty,
     nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, board_score, 0},
    {"cpr", CONTEST_CPR, flag_real_scores, cmp_users_dscore, rank_real, set_score_cpr,
     cpr_problem_score, nullptr, nullptr, nullptr, nullptr, 0, board_real, 0},
    {"tsc", CONTEST_TSC, flag_penalty | flag_int_scores | flag_keep_best, cmp_users_acm,
     rank_score_penalty, nullptr, nullptr, install_tsc, place_tsc_eliminations, nullptr,
     mark_tsc_danger, 1, board_score, 0},
    // the penalty is the ICPC one, set after the scoring pass
    {"icpc", CONTEST_ICPC, flag_int_scores, cmp_users_icpc, rank_icpc, set_score_icpc, nullptr,
     install_icpc, nullptr, icpc_judged, set_penalties_icpc, 0, board_solved, 1},
};
const int n_scoring_systems = sizeof scoring_systems / sizeof scoring_systems[0];

const scoring_system *scoring_system_named(const char *name)
{
    if (!name)
        return nullptr;
    for (const scoring_system &s : scoring_systems)
        if (strcasecmp(name, s.name) == 0)
            return &s;
    return nullptr;
}

const scoring_system *scoring_system_of(int type)
{
    for (const scoring_system &s : scoring_systems)
        if (s.type == type)
            return &s;
    return nullptr;
}

int board_row_of(int type)
{
    const scoring_system *const system = scoring_system_of(type);
    return system ? system->board_row : board_score;
}

bool ranks_by_solved(const contest *c)
{
    return c && board_row_of(c->contest_type) == board_solved;
}
