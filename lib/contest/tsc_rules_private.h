// contest/tsc_rules_private.h - the TSC eliminations of one statistics pass.
#pragma once

#include "contest/contest.h"

#include <cstdint>
#include <set>
#include <vector>

// When true, the statistics pass keeps no tsc_standing and calls tsc_mark_users at
// each elimination event: the plain recount that the standing must agree with.
// false by default; for tests.
extern bool tsc_recount_each_event;

// The users of a TSC contest in the order an elimination takes them, kept up to date
// while the statistics pass walks the submissions, so that an event costs the users
// it eliminates, not a recount of every user: eliminate() does exactly what
// tsc_mark_users(c, uf_eliminated) does on the same scores, the tsc_total and
// tsc_total_time of every user included. Only add() may change the users' scores and
// best times while it is in use, and only uf_eliminated may be added to their flags.
class tsc_standing
{
  public:
    // Takes the users of c as they stand: their totals, who remains and who is in
    // danger.
    explicit tsc_standing(contest *c);

    // User entry user_index's score total grew by score and its total time by
    // best_time (the changes tsc_validate made to one of its problems).
    void add(int user_index, int64_t score, int64_t best_time);

    // An elimination event, as tsc_mark_users(c, uf_eliminated).
    void eliminate();

  private:
    struct key {
        int total;    // the clamped total, lowest first
        int64_t late; // minus the clamped total time: the latest first
        int index;
        bool operator<(const key &o) const
        {
            if (total != o.total)
                return total < o.total;
            if (late != o.late)
                return late < o.late;
            return index < o.index;
        }
    };
    key key_of(int i) const;

    contest *c_;
    std::vector<int64_t> total_;
    std::vector<int64_t> total_time_;
    std::vector<char> written_; // 1 while on dirty_
    std::vector<int> dirty_;    // users whose totals are not yet written
    std::set<key> remaining_;   // users not eliminated
    int n_safe_ = 0;            // remaining users not in danger
    int n_eliminated_ = 0;
};
