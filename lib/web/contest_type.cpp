// contest_type.cpp - choosing the scoring system of a contest.
//
// The scoring systems are the rows of contest/scoring_system.h; this module adds
// the table printers of the web pages that show each of them.
#include "web/contest_type.h"

#include "contest/contest.h"
#include "contest/scoring_system.h"
#include "web/acm_table.h"
#include "web/cpr_table.h"
#include "web/tsc_table.h"

namespace
{

// The standings table of a contest type.
struct table_printer {
    int type;
    int (*print_header)(contest *c);
    int (*print_user)(contest *c, int user_index);
    int (*close_printout)();
};

const table_printer printers[] = {
    {CONTEST_ACM, acm_print_header, acm_print_user, acm_close_printout},
    {CONTEST_ACM_SCORE, acm_print_header, acm_print_user, acm_close_printout},
    {CONTEST_CPR, cpr_print_header, cpr_print_user, cpr_close_printout},
    {CONTEST_TSC, tsc_print_header, tsc_print_user, tsc_close_printout},
    {CONTEST_ICPC, acm_print_header, acm_print_user, acm_close_printout},
};

} // namespace

int set_contest_type(contest *c, int type)
{
    c->contest_type = type;
    const scoring_system *const system = scoring_system_of(type);
    if (!system)
        return 0;
    c->cmp_users = system->cmp_users;
    if (system->set_score)
        c->set_score = system->set_score;
    if (system->problem_score)
        c->problem_score = system->problem_score;
    for (const table_printer &p : printers) {
        if (p.type != type)
            continue;
        c->print_header = p.print_header;
        c->print_user = p.print_user;
        c->close_printout = p.close_printout;
    }
    c->flags = system->flags;
    if (system->install && system->install(c) < 0)
        return -1;
    return 0;
}
