// web/contest_type.h - choosing the scoring system of a contest.
//
// set_contest_type() is called once, after the contest is filled and before the
// statistics and scoring passes (contest/standings_pass.h). It fills the six
// operation slots of the contest with the operations of one scoring system and
// assigns the contest's flags word. It sits above both the scoring systems
// (lib/contest) and the standings tables (lib/web) that it installs:
//
//   type 0  ACM:        cmp_users_acm, set_score_acm, the ACM standings
//                       printers (web/acm_table.h);                   flags 7
//   type 1  ACM/score:  cmp_users_acm, the ACM standings printers;    flags 6
//   type 2  CPR:        cmp_users_dscore, set_score_cpr, cpr_problem_score,
//                       the CPR standings printers (web/cpr_table.h); flags 8
//   type 5  TSC:        cmp_users_acm, the TSC standings printers
//                       (web/tsc_table.h), then tsc_init();           flags 518
//   type 6  ICPC:       cmp_users_icpc, set_score_icpc, the ACM standings
//                       printers; flags 4 (flag_int_scores), plus
//                       flag_ignore_ce when serve.cfg set ignore_compile_errors
//                       (c->ignore_ce); the scoring pass then sets the ICPC
//                       penalties (set_penalties_icpc, contest/scoring.h)
//
// A slot not named for a type keeps what it held. The flags word is assigned, not
// combined: bits set earlier (flag_virtual, flag_no_failed_test_view from
// serve.cfg) are gone once the type is set.
#pragma once

struct contest;

// Stores type in c->contest_type and, for types 0, 1, 2, 5 and 6, installs the
// operations and the flags listed above; any other type changes nothing else.
// Returns 0; -1 when type 5 is chosen and tsc_init() fails because a problem has
// no full score (the type, the slots and the flags are set all the same).
int set_contest_type(contest *c, int type);
