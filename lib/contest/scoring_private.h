// contest/scoring_private.h - what the scoring pass shares with the score setters.
#pragma once

#include "contest/contest.h"
#include "contest/scoring.h"

// The order of two users by their real totals a and b, as cmp_users_dscore gives it:
// with d = b - a, 1 when d > Score_EPS, -1 when d < -Score_EPS, else 0.
inline int real_total_order(double a, double b)
{
    const double d = b - a;
    if (d > Score_EPS)
        return 1;
    if (d < -Score_EPS)
        return -1;
    return 0;
}

// The CPR score set_score_cpr gives accepted submission s of user u on problem
// index p (both entries of c, the user's counted submissions on p already counted):
//   f * (1 - t / (4.0 * duration)) * cpr_score of the problem,
// computed in that order, t the submission's time and f the attempt factor.
double cpr_accepted_score(const contest *c, const submit &s, const user &u, int p);
