// contest_clock.cpp - the moments of a contest at the time of a request.
//
// Everything is worked out in 64 bits from the four header times, so no moment
// overflows; only elapsed goes back into the int of the contest record, and it lies
// between 0 and the duration (or the time since the start for a contest without
// duration).
#include "contest/contest_clock.h"

#include "core/number_scan.h"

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
    k->fog = freeze_length(hf_fog, c->fog_time, c->header_fog, c->cfg_fog_time, DEFAULT_FOG_TIME);
    k->unfog = freeze_length(hf_unfog, c->unfog_time, c->header_fog, c->cfg_unfog_time,
                             DEFAULT_UNFOG_TIME);
    if (k->start < 0 || c->duration <= 0)
        k->fog = 0;
    if (k->fog > c->duration && c->duration > 0)
        k->fog = c->duration;
    // a contest stopped before its freeze would begin hides nothing
    if (k->fog > 0 && k->end >= 0 && k->start + c->duration - k->fog >= k->end)
        k->fog = 0;
    k->frozen_at = -1;
    k->thawed_at = -1;
    if (k->fog > 0) {
        k->frozen_at = k->start + c->duration - k->fog;
        k->thawed_at = k->end + k->unfog;
    }
    k->final_at = k->fog > 0 ? k->thawed_at : k->end;

    k->started = reached(k->now, k->start);
    k->over = reached(k->now, k->end);
    k->fog_begun = reached(k->now, k->frozen_at);
    k->thawed = reached(k->now, k->thawed_at);
    k->in_fog = k->fog_begun && !k->thawed;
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
    c->fog_from = k->in_fog ? c->duration - k->fog : -1;
    return 0;
}
