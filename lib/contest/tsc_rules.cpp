// contest/tsc_rules.cpp - the TSC elimination rules.
//
// The worst users are found in one scan of the user table: the lowest total among
// the users still in the contest and, among the users with that total, the latest
// total time. All users equal to the worst in both are marked together, and the
// elimination events that follow are absorbed one per extra user marked, so that an
// elimination of k users at once uses up k events.
#include "contest/tsc_rules.h"

#include "contest/tsc_rules_private.h"

#include "core/internal/field_copy.h"
#include "core/internal/number_scan.h"

#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

int tsc_max_submits = 3;
int tsc_percentage = 25;
int tsc_waiting_time = 1800;
int tsc_is_winner = 0;
bool tsc_recount_each_event = false;

namespace
{

int in_use(int count, int capacity)
{
    if (count < 0)
        return 0;
    return count < capacity ? count : capacity;
}

// The full score a short name "<label>.<number>" gives, or 0 when it gives none.
// Reads like "%[^.].%d": a non-empty label before the first point, then a number
// of the int range (blanks and a sign allowed) of which only a positive one counts;
// whatever follows the digits is ignored.
int full_score_of(const problem &p)
{
    const size_t len = strnlen(p.short_name, sizeof p.short_name);
    const char *const point = static_cast<const char *>(std::memchr(p.short_name, '.', len));
    if (!point || point == p.short_name)
        return 0;
    // The field need not hold a zero byte; the copy ends where the name does.
    char number[sizeof p.short_name];
    copy_field_n(number, point + 1, static_cast<size_t>(p.short_name + len - (point + 1)));
    const char *s = number;
    int value = 0;
    if (!scan_int_in_range(&s, &value) || value < 0)
        return 0;
    return value;
}

// The sums of a user's best scores and of their times over the first n_problems.
struct tsc_sums {
    int64_t total;
    int64_t total_time;
};
tsc_sums sums_of(const user &u, int n_problems)
{
    tsc_sums sums{0, 0};
    for (int j = 0; j < n_problems; j++) {
        sums.total += u.score[j];
        sums.total_time += u.best_time[j];
    }
    return sums;
}

// Counts an elimination event down when earlier eliminations removed several users
// at once. Returns whether the event is absorbed so.
bool absorbed(contest *c)
{
    const int n = c->tsc_pending;
    if (n > INT_MIN)
        c->tsc_pending = n - 1;
    return n > 0;
}

} // namespace

int tsc_init(contest *c)
{
    const int n = in_use(c->problem_count, MAX_PROBLEMS);
    for (int i = 0; i < n; i++) {
        problem &p = c->problem_table[i];
        if (p.full_score != 0)
            continue;
        const int full = full_score_of(p);
        if (full <= 0)
            return -1;
        p.full_score = full;
    }
    return 0;
}

long long tsc_elimination_period(const contest *c)
{
    if (c->user_count < 2)
        return 0;
    const long long period =
        (static_cast<long long>(c->duration) - tsc_waiting_time) / (c->user_count - 1) + 1;
    return period > 0 ? period : 0;
}

int tsc_place_eliminations(contest *c)
{
    if (!c)
        return -1;
    c->tsc_event_count = 0;
    const long long period = tsc_elimination_period(c);
    if (period == 0)
        return 0;
    const int n_users = in_use(c->user_count, MAX_USERS);
    for (int k = 0; k < n_users - 1; ++k) {
        const long long moment = tsc_waiting_time + k * period;
        if (moment > c->duration)
            break;
        c->tsc_event_time[c->tsc_event_count++] = static_cast<int>(moment);
    }
    return 0;
}

int tsc_validate(contest *c, int submit_index)
{
    if (submit_index < 0 || submit_index >= in_use(c->submit_count, MAX_SUBMITS))
        return 0;
    submit &s = c->submit_table[submit_index];
    user *const u = c->user_by_id[s.user_id];
    const int p = c->problem_by_id[s.prob_id];
    if (!u || p < 0 || p >= in_use(c->problem_count, MAX_PROBLEMS))
        return 0;
    if (u->attempts[p] == tsc_max_submits)
        return 0;
    if (u->flags & uf_eliminated)
        return 0;
    const int64_t threshold =
        static_cast<int64_t>(c->problem_table[p].full_score) * tsc_percentage / 100;
    if (s.score < threshold) {
        s.score = 0;
    } else if (u->score[p] < s.score) {
        u->score[p] = s.score;
        u->best_time[p] = s.time;
    }
    return 1;
}

int tsc_mark_users(contest *c, int mark)
{
    if (mark == uf_eliminated) {
        if (absorbed(c))
            return 0;
    } else {
        c->tsc_skip = c->tsc_pending;
    }

    const int n_users = in_use(c->user_count, MAX_USERS);
    const int n_problems = in_use(c->problem_count, MAX_PROBLEMS);
    for (int i = 0; i < n_users; i++) {
        user &u = c->user_table[i];
        const tsc_sums sums = sums_of(u, n_problems);
        u.tsc_total = clamp_to_int(sums.total);
        u.tsc_total_time = clamp_to_int(sums.total_time);
    }

    // The first remaining user starts the search, so any total can be the lowest.
    bool any_left = false;
    int lowest = 0;
    int latest = 0;
    for (int i = 0; i < n_users; i++) {
        const user &u = c->user_table[i];
        if (u.flags & uf_eliminated)
            continue;
        if (!any_left || u.tsc_total < lowest) {
            any_left = true;
            lowest = u.tsc_total;
            latest = u.tsc_total_time;
        } else if (u.tsc_total == lowest && u.tsc_total_time > latest) {
            latest = u.tsc_total_time;
        }
    }

    int n_marked = 0;
    for (int i = 0; i < n_users; i++) {
        user &u = c->user_table[i];
        if (any_left && !(u.flags & uf_eliminated) && u.tsc_total == lowest &&
            u.tsc_total_time == latest) {
            u.flags |= mark;
            n_marked++;
        }
    }
    c->tsc_pending = n_marked - 1;

    bool someone_eliminated = false;
    bool all_in_danger = true;
    for (int i = 0; i < n_users; i++) {
        const user &u = c->user_table[i];
        if (u.flags & uf_eliminated) {
            someone_eliminated = true;
        } else if (!(u.flags & uf_danger)) {
            all_in_danger = false;
            break;
        }
    }
    if (all_in_danger && someone_eliminated)
        tsc_is_winner = 1;
    return 0;
}

tsc_standing::tsc_standing(contest *c) : c_(c)
{
    const int n_users = in_use(c->user_count, MAX_USERS);
    const int n_problems = in_use(c->problem_count, MAX_PROBLEMS);
    total_.resize(static_cast<size_t>(n_users));
    total_time_.resize(static_cast<size_t>(n_users));
    written_.assign(static_cast<size_t>(n_users), 1); // every total is written at the first event
    for (int i = 0; i < n_users; i++) {
        user &u = c->user_table[i];
        const tsc_sums sums = sums_of(u, n_problems);
        total_[i] = sums.total;
        total_time_[i] = sums.total_time;
        dirty_.push_back(i);
        if (u.flags & uf_eliminated) {
            n_eliminated_++;
            continue;
        }
        remaining_.insert(key_of(i));
        if (!(u.flags & uf_danger))
            n_safe_++;
    }
}

tsc_standing::key tsc_standing::key_of(int i) const
{
    // the lowest total first, then the latest total time, as the scan compares them
    return key{clamp_to_int(total_[i]), -static_cast<int64_t>(clamp_to_int(total_time_[i])), i};
}

void tsc_standing::add(int user_index, int64_t score, int64_t best_time)
{
    if (user_index < 0 || static_cast<size_t>(user_index) >= total_.size())
        return;
    if (score == 0 && best_time == 0)
        return;
    const bool remaining = !(c_->user_table[user_index].flags & uf_eliminated);
    if (remaining)
        remaining_.erase(key_of(user_index));
    total_[user_index] += score;
    total_time_[user_index] += best_time;
    if (remaining)
        remaining_.insert(key_of(user_index));
    if (!written_[user_index]) {
        written_[user_index] = 1;
        dirty_.push_back(user_index);
    }
}

void tsc_standing::eliminate()
{
    contest *const c = c_;
    if (absorbed(c))
        return;

    // the totals of the users whose scores moved since the last event, as a full
    // recount would leave them
    for (const int i : dirty_) {
        user &u = c->user_table[i];
        u.tsc_total = clamp_to_int(total_[i]);
        u.tsc_total_time = clamp_to_int(total_time_[i]);
        written_[i] = 0;
    }
    dirty_.clear();

    int n_marked = 0;
    if (!remaining_.empty()) {
        const key worst = *remaining_.begin();
        while (!remaining_.empty()) {
            const key k = *remaining_.begin();
            if (k.total != worst.total || k.late != worst.late)
                break;
            remaining_.erase(remaining_.begin());
            user &u = c->user_table[k.index];
            if (!(u.flags & uf_danger))
                n_safe_--;
            u.flags |= uf_eliminated;
            n_eliminated_++;
            n_marked++;
        }
    }
    c->tsc_pending = n_marked - 1;
    if (n_safe_ == 0 && n_eliminated_ > 0)
        tsc_is_winner = 1;
}
