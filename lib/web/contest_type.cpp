// contest_type.cpp - choosing the scoring system of a contest.
//
// One table row per scoring system; the flags word is assigned, because a
// scoring system is defined by the whole set of bits it runs with.
#include "web/contest_type.h"

#include "contest/contest.h"
#include "contest/scoring.h"
#include "contest/tsc_rules.h"
#include "web/acm_table.h"
#include "web/cpr_table.h"
#include "web/tsc_table.h"

namespace
{

void install_acm_table(contest *c)
{
    c->print_header = acm_print_header;
    c->print_user = acm_print_user;
    c->close_printout = acm_close_printout;
}

} // namespace

int set_contest_type(contest *c, int type)
{
    c->contest_type = type;
    switch (type) {
    case CONTEST_ACM:
        c->cmp_users = cmp_users_acm;
        c->set_score = set_score_acm;
        install_acm_table(c);
        c->flags = flag_acm | flag_penalty | flag_int_scores;
        break;
    case CONTEST_ACM_SCORE:
        c->cmp_users = cmp_users_acm;
        install_acm_table(c);
        c->flags = flag_penalty | flag_int_scores;
        break;
    case CONTEST_ICPC:
        c->cmp_users = cmp_users_acm;
        c->set_score = set_score_icpc;
        install_acm_table(c);
        // the penalty is the ICPC one, set after the scoring pass
        c->flags = flag_int_scores | (c->ignore_ce ? flag_ignore_ce : 0);
        break;
    case CONTEST_CPR:
        c->cmp_users = cmp_users_dscore;
        c->set_score = set_score_cpr;
        c->problem_score = cpr_problem_score;
        c->print_header = cpr_print_header;
        c->print_user = cpr_print_user;
        c->close_printout = cpr_close_printout;
        c->flags = flag_real_scores;
        break;
    case CONTEST_TSC:
        c->cmp_users = cmp_users_acm;
        c->print_header = tsc_print_header;
        c->print_user = tsc_print_user;
        c->close_printout = tsc_close_printout;
        c->flags = flag_penalty | flag_int_scores | flag_keep_best;
        if (tsc_init(c) < 0)
            return -1;
        break;
    default:
        break;
    }
    return 0;
}
