// contest/scoring_system.h - the scoring systems of the library, one row each.
//
// A scoring system is its row here: the name the site configuration gives it, its
// contest type code (contest.h), the flags word and the operations it installs in
// a contest (set_contest_type, web/contest_type.h, adds the table that shows it),
// how its comparator ranks users, the rules it adds to the statistics and scoring
// passes (contest/standings_pass.h) and the kind of row its JSON scoreboard gives.
// Adding a scoring system means one row, its scoring functions, its table printer
// in web/contest_type.cpp and its tests.
#pragma once

#include "contest/contest.h"

// How a system's comparator orders users, so that the sort and the places compare
// keys taken once from the entries instead of calling it (same answers).
enum {
    rank_by_call = 0,       // call the comparator
    rank_score_penalty = 1, // more total_score first, then less penalty (cmp_users_acm)
    rank_real = 2,          // the real totals, with the Score_EPS tolerance (cmp_users_dscore)
    rank_icpc = 3           // solved, then less penalty, then the earlier last_solved
};

// The row a system's JSON scoreboard gives a team (web/json_board.h).
enum {
    board_solved = 0, // num_solved, total_time and time; per problem solved
    board_score = 1,  // an integer score; per problem its score
    board_real = 2    // a real score; per problem its real score
};

struct scoring_system {
    const char *name; // as the site configuration writes it (any letter case there)
    int type;         // CONTEST_ code
    int flags;        // the contest's flags word under it (assigned, not combined)
    int (*cmp_users)(const void *a, const void *b);
    int rank;                                       // rank_ code of cmp_users
    int (*set_score)(contest *c, int submit_index); // null: the slot keeps what it holds
    int (*problem_score)(problem *p);               // null: the slot keeps what it holds
    // The last step of installing it, once the slots and flags are set; null: none.
    // Returns 0, or -1 when the contest cannot be scored so.
    int (*install)(contest *c);
    // Places its system events before the passes (the standings program calls it
    // after the clock is applied); null: none.
    int (*place_events)(contest *c);
    // Whether a submission of this status counts at all; null: every status does.
    bool (*judged)(int status);
    // Called at the end of the scoring pass; null: nothing.
    int (*after_scores)(contest *c);
    int eliminations; // 1: TSC eliminations in the statistics pass (tsc_rules.h)
    int board_row;    // board_ code
    int ties_by_name; // 1: users of one rank are sorted by their decoded names, in
                      // byte order (the places stay shared)
};

// The rows, acm, score, cpr, tsc and icpc.
extern const scoring_system scoring_systems[];
extern const int n_scoring_systems;

// The system of this name, compared without letter case; null for another name.
const scoring_system *scoring_system_named(const char *name);

// The system of a contest type code; null for a code that is no system's.
const scoring_system *scoring_system_of(int type);

// The board_ code of the rows of a contest type's system; board_score for a type that
// is no system's.
int board_row_of(int type);

// Whether contest c is ranked by solved problems (its system's rows are board_solved):
// the pass-fail boards that medals and ranks go by.
bool ranks_by_solved(const contest *c);
