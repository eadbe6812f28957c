// standings_bench.cpp - times the standings of a contest at full capacity.
//
// Builds a contest with 10000 users, 200 problems, 100 languages and 100000
// submissions in time order, then, for each scoring system, times
// calculate_problem_stats + set_scores + sort_users + set_places over several runs
// (the passes accumulate, so every run refills the contest first; the fill is not
// timed) and prints the median in milliseconds.
#include "contest/contest.h"
#include "contest/contest_merge.h"
#include "contest/scoring.h"
#include "contest/standings_pass.h"
#include "core/tracked_mem.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{

// An odd count leaves one middle element after sorting: with 15 runs, index 7 has seven timings on
// either side.
constexpr int n_runs = 15;
constexpr int duration = 18000;

// The per-system settings that fill() copies into the contest, so that the same passes run under
// different rules.
struct scoring_system {
    const char *name;
    int type;
    int flags;
    int (*cmp)(const void *, const void *);
    int (*set_score)(contest *, int);
    int (*problem_score)(problem *);
};

const scoring_system systems[] = {
    {"acm", CONTEST_ACM, flag_acm | flag_penalty | flag_int_scores, cmp_users_acm, set_score_acm,
     an_empty_function1},
    {"cpr", CONTEST_CPR, flag_real_scores, cmp_users_dscore, set_score_cpr, cpr_problem_score},
};

// Rebuilds the contest from scratch. The generator restarts from the same seed on each call, so
// within one build every run and both scoring systems get the same users and submissions, and only
// the scoring differs.
void fill(contest *c, const scoring_system &sys)
{
    init_contest(c);
    c->duration = duration;
    c->elapsed = duration;
    c->contest_type = sys.type;
    c->flags = sys.flags;
    c->cmp_users = sys.cmp;
    c->set_score = sys.set_score;
    c->problem_score = sys.problem_score;

    std::mt19937 rng(239);
    for (int i = 0; i < MAX_PROBLEMS; i++) {
        problem &p = c->problem_table[i];
        init_problem(&p);
        // Ids are spaced by 7 (100, 107, 114 and so on), so an id differs from its table index.
        // The submissions below must use the same formula to name a problem that exists.
        p.id = 100 + i * 7;
        std::snprintf(p.short_name, sizeof p.short_name, "P%d", i % 1000);
        c->problem_by_id[p.id] = i;
        c->problem_count++;
    }
    for (int i = 0; i < MAX_LANGUAGES; i++)
        contest_add_language(c, i + 1, "language", "gcc", "", "");
    // user ids spread over a site-wide range, as ejudge numbers them
    std::vector<int> ids(5 * MAX_USERS);
    // Shuffling distinct ids and keeping the first MAX_USERS gives a scattered set without
    // duplicates, added in no numeric order.
    for (int i = 0; i < 5 * MAX_USERS; i++)
        ids[i] = 1000 + i;
    std::shuffle(ids.begin(), ids.end(), rng);
    ids.resize(MAX_USERS);
    for (const int id : ids)
        contest_add_user(c, id, "contestant");

    std::vector<int> times(MAX_SUBMITS);
    // Times fall in 0 to duration - 1, so none lies past the end of the contest.
    for (int &t : times)
        t = static_cast<int>(rng() % duration);
    std::sort(times.begin(), times.end());
    // Three of the eight entries are ST_OK, so about 37.5% of submissions are accepted.
    const int statuses[] = {ST_OK, ST_WA, ST_TL, ST_OK, ST_RT, ST_CE, ST_OK, ST_PT};
    for (const int t : times) {
        // Each draw is its own statement, which fixes the order in which the generator is
        // consumed; as call arguments the order would be unspecified.
        const int user_id = ids[rng() % ids.size()];
        const int prob_id = 100 + static_cast<int>(rng() % MAX_PROBLEMS) * 7;
        const int lang_id = 1 + static_cast<int>(rng() % MAX_LANGUAGES);
        const int status = statuses[rng() % (sizeof statuses / sizeof statuses[0])];
        add_submit_body(c, user_id, prob_id, lang_id, status, 1, t, 0, "");
    }
}

// Expects a freshly filled contest. The clock is read right around the four passes, so neither
// filling nor printing is counted.
double time_standings(contest *c)
{
    const auto start = std::chrono::steady_clock::now();
    calculate_problem_stats(c);
    set_scores(c);
    sort_users(c);
    set_places(c);
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::milli>(stop - start).count();
}

} // namespace

int main()
{
    // One contest is allocated and reused for all runs.
    contest *const c = new_contest();
    if (!c) {
        std::fprintf(stderr, "standings_bench: no memory for a contest\n");
        return 1;
    }
    for (const auto &sys : systems) {
        std::vector<double> ms;
        for (int run = 0; run < n_runs; run++) {
            fill(c, sys);
            ms.push_back(time_standings(c));
        }
        std::sort(ms.begin(), ms.end());
        std::printf("%s: %d users, %d problems, %d submissions: median %.3f ms over %d runs\n",
                    sys.name, c->user_count, c->problem_count, c->submit_count, ms[ms.size() / 2],
                    n_runs);
    }
    qor_free(c);
    return 0;
}
