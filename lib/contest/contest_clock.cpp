// contest_clock.cpp - the moments of a contest at the time of a request.
//
// Everything is worked out in 64 bits from the four header times, so no moment
// overflows; only elapsed goes back into the int of the contest record, and it lies
// between 0 and the duration (or the time since the start for a contest without
// duration).
#include "contest/contest_clock.h"

#include "core/internal/number_scan.h"

#include <algorithm>
#include <climits>

namespace
{

bool reached(long long now, long long moment)
{
    return moment >= 0 && now >= moment;
}

int freeze_length(int header_bit, int header_value, int header_bits, int cfg_value, int fallback)
{
    int v = fallback;
    if (header_bits & header_bit)
        v = header_value;
    else if (cfg_value >= 0)
        v = cfg_value;
    return v < 0 ? 0 : v;
}

} // namespace

int contest_read_clock(const contest *c, long long server_now, contest_clock *k)
{
    if (!c || !k)
        return -1;
    *k = contest_clock{};
    k->now = c->current_time != 0 ? c->current_time : server_now;
    k->start = c->start_time != 0 ? c->start_time : -1;
    k->end = -1;
    if (k->start >= 0 && c->stop_time != 0)
        k->end = c->stop_time;
    else if (k->start >= 0 && c->duration > 0)
        k->end = k->start + c->duration;
    contest_freeze &f = k->freeze;
    f.length = freeze_length(hf_fog, c->fog_time, c->header_freeze, c->cfg_freeze_length,
                             DEFAULT_FREEZE_LENGTH);
    f.after_end = freeze_length(hf_unfog, c->unfog_time, c->header_freeze, c->cfg_freeze_after_end,
                                DEFAULT_FREEZE_AFTER_END);
    // the length the freeze is measured on: the duration, else the time a stopped
    // contest ran; -1 while a contest without duration runs
    long long length = c->duration > 0 ? c->duration : -1;
    if (length < 0 && k->start >= 0 && k->end >= 0)
        length = k->end - k->start;
    if (k->start < 0)
        f.length = 0;
    if (length >= 0 && f.length > length)
        f.length = static_cast<int>(length);
    // a contest stopped before its freeze would begin hides nothing
    if (f.length > 0 && length >= 0 && k->start + length - f.length >= k->end)
        f.length = 0;
    f.begins = -1;
    f.lifts = -1;
    if (f.length > 0 && length >= 0) {
        f.begins = k->start + length - f.length;
        f.lifts = k->end + f.after_end;
    } else if (f.length > 0) {
        // no length known: the freeze moves with now and lifts only when a length is
        // known (the contest is stopped or given a duration)
        f.begins = k->now - f.length > k->start ? k->now - f.length : k->start;
    }
    k->final_at = f.length > 0 ? f.lifts : k->end;

    k->started = reached(k->now, k->start);
    k->over = reached(k->now, k->end);
    f.begun = reached(k->now, f.begins);
    f.lifted = reached(k->now, f.lifts);
    f.in_force = f.begun && !f.lifted;
    k->final_results = reached(k->now, k->final_at);

    if (k->start < 0) {
        k->elapsed = c->duration; // the banner shows "Not Started!"
    } else if (k->over && c->duration > 0) {
        k->elapsed = c->duration; // "Finished", also for a contest stopped early
    } else {
        long long moment = k->now;
        if (k->end >= 0 && moment > k->end)
            moment = k->end;
        long long e = moment - k->start;
        if (e < 0)
            e = 0;
        if (c->duration > 0 && e > c->duration)
            e = c->duration;
        k->elapsed = clamp_to_int(e);
    }
    return 0;
}

int contest_apply_clock(contest *c, const contest_clock *k)
{
    if (!c || !k)
        return -1;
    c->elapsed = k->elapsed;
    c->freeze_from = -1;
    if (k->freeze.in_force)
        c->freeze_from = k->runs_held ? k->elapsed : clamp_to_int(k->freeze.begins - k->start);
    return 0;
}

int contest_hold_runs(contest *c, const contest_clock *k)
{
    if (!c || !k)
        return -1;
    const long long held_after = k->freeze.in_force ? k->freeze.begins - k->start : LLONG_MAX;
    const int n = c->submit_count < 0             ? 0
                  : c->submit_count < MAX_SUBMITS ? c->submit_count
                                                  : MAX_SUBMITS;
    for (int i = 0; i < n; i++) {
        submit &s = c->submit_table[i];
        if (s.status >= ST_TSC_ELIMINATION)
            continue;
        s.hold = s.time > k->elapsed ? hold_late : s.time > held_after ? hold_frozen : hold_none;
    }
    return 0;
}

int contest_fold_clock(contest_clock *merged, const contest_clock *member)
{
    if (!merged || !member)
        return -1;
    contest_clock &m = *merged;
    const contest_clock &o = *member;
    contest_freeze &f = m.freeze;
    const contest_freeze &g = o.freeze;
    const bool f_exists = f.begins >= 0;
    m.end = m.end >= 0 && o.end >= 0 ? std::max(m.end, o.end) : -1;
    m.over = m.over && o.over;
    if (g.begins >= 0) {
        f.begins = f_exists ? std::min(f.begins, g.begins) : g.begins;
        // a freeze that does not lift yet (-1) keeps the merged one from lifting
        f.lifts = !f_exists                      ? g.lifts
                  : f.lifts >= 0 && g.lifts >= 0 ? std::max(f.lifts, g.lifts)
                                                 : -1;
        f.lifted = f_exists ? f.lifted && g.lifted : g.lifted;
    }
    f.begun = f.begun || g.begun;
    f.in_force = f.in_force || g.in_force;
    m.final_at = m.final_at >= 0 && o.final_at >= 0 ? std::max(m.final_at, o.final_at) : -1;
    m.final_results = m.final_results && o.final_results;
    m.runs_held = 1;
    return 0;
}

long long run_moment(const contest_clock *k, const submit &s)
{
    return k->start + static_cast<long long>(starttime[s.user_id]) + static_cast<long long>(s.time);
}
