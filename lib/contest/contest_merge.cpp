// contest/contest_merge.cpp - merging contests, system events and the time sort.
//
// A merge first matches the problems by short name, then checks that the target's
// tables can take every user, language and submission it would add, and only then
// adds them, so a merge that cannot be completed adds nothing.
#include "contest/contest_merge.h"

#include "core/field_copy.h"
#include "core/number_scan.h"
#include "core/text_buf.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{

int in_use(int count, int capacity)
{
    if (count < 0)
        return 0;
    return count < capacity ? count : capacity;
}

// Index in `target` of the first problem whose short name is exactly `name`, or -1.
int find_short_name(const contest *target, const char *name)
{
    const int n = in_use(target->problem_count, MAX_PROBLEMS);
    for (int i = 0; i < n; i++) {
        const problem &p = target->problem_table[i];
        if (std::strncmp(p.short_name, name, sizeof p.short_name) == 0)
            return i;
    }
    return -1;
}

// The problem id that a source submission on prob_id lands on in the target.
int joined_problem(const contest *source, int prob_id)
{
    if (prob_id < 0 || prob_id >= MAX_PROBLEM_ID)
        return -1;
    const int p = source->problem_by_id[prob_id];
    if (p < 0 || p >= in_use(source->problem_count, MAX_PROBLEMS))
        return -1;
    return source->problem_table[p].join_id;
}

// Whether the target's tables have room for what the merge adds: the source users
// and languages whose ids are valid and not yet present (each id once), and the
// ordinary submissions.
bool target_has_room(const contest *source, const contest *target)
{
    // Ids the target has, or that an earlier source user takes; one scan of each
    // table instead of a duplicate check per user.
    std::vector<bool> user_taken(MAX_USER_ID, false);
    for (int i = 0; i < in_use(target->user_count, MAX_USERS); i++) {
        const int id = target->user_table[i].id;
        if (id >= 0 && id < MAX_USER_ID)
            user_taken[id] = true;
    }
    int new_users = 0;
    for (int i = 0; i < in_use(source->user_count, MAX_USERS); i++) {
        const int id = source->user_table[i].id;
        if (id < 0 || id >= MAX_USER_ID || user_taken[id])
            continue;
        user_taken[id] = true;
        new_users++;
    }

    std::vector<bool> language_seen(MAX_LANGUAGE_ID, false);
    int new_languages = 0;
    for (int i = 0; i < in_use(source->language_count, MAX_LANGUAGES); i++) {
        const int id = source->language_table[i].id;
        if (id < 0 || id >= MAX_LANGUAGE_ID || language_seen[id])
            continue;
        language_seen[id] = true;
        bool present = false;
        for (int j = 0; j < in_use(target->language_count, MAX_LANGUAGES); j++)
            present = present || target->language_table[j].id == id;
        if (!present)
            new_languages++;
    }

    int new_submits = 0;
    for (int k = 0; k < in_use(source->submit_count, MAX_SUBMITS); k++)
        if (source->submit_table[k].status < ST_TSC_ELIMINATION)
            new_submits++;

    return in_use(target->user_count, MAX_USERS) + new_users <= MAX_USERS &&
           in_use(target->language_count, MAX_LANGUAGES) + new_languages <= MAX_LANGUAGES &&
           in_use(target->submit_count, MAX_SUBMITS) + new_submits <= MAX_SUBMITS;
}

bool earlier(const submit &a, const submit &b)
{
    return a.time < b.time;
}

} // namespace

int qor_join_contests(contest *source, contest *target)
{
    if (!source || !target || source->problem_count != target->problem_count)
        return -1;
    const int n_problems = in_use(source->problem_count, MAX_PROBLEMS);
    for (int i = 0; i < n_problems; i++) {
        problem &p = source->problem_table[i];
        const int match = find_short_name(target, p.short_name);
        if (match < 0)
            return -1;
        p.join_id = target->problem_table[match].id;
    }
    if (!target_has_room(source, target))
        return -2;

    // Counts are taken first: the source may be the target itself.
    const int n_users = in_use(source->user_count, MAX_USERS);
    const int n_languages = in_use(source->language_count, MAX_LANGUAGES);
    const int n_submits = in_use(source->submit_count, MAX_SUBMITS);

    for (int i = 0; i < n_users; i++) {
        const user &u = source->user_table[i];
        if (contest_add_user(target, u.id, u.name) == 1) {
            char message[sizeof u.name + 64];
            std::snprintf(message, sizeof message, "User %s (id %d) was already added!", u.name,
                          u.id);
            qor_warn(message);
        }
    }
    for (int i = 0; i < n_languages; i++) {
        const language &l = source->language_table[i];
        contest_add_language(target, l.id, l.long_name, l.short_name, l.note1, l.note2);
    }
    for (int k = 0; k < n_submits; k++) {
        const submit &s = source->submit_table[k];
        if (s.status >= ST_TSC_ELIMINATION)
            continue;
        add_submit_body(target, s.user_id, joined_problem(source, s.prob_id), s.lang_id, s.status,
                        s.test, s.time, s.score, s.source_path);
    }
    sort_submits_by_time(target);
    return 0;
}

int add_submit_body(contest *c, int user_id, int prob_id, int lang_id, int status, int test,
                    int time, int score, const char *source_path)
{
    if (c->submit_count < 0 || c->submit_count >= MAX_SUBMITS)
        return -1;
    submit &s = c->submit_table[c->submit_count];
    init_submit(&s);
    s.run_id = -1;
    s.user_id = user_id;
    s.prob_id = prob_id;
    s.lang_id = lang_id;
    s.status = status;
    s.test = test;
    s.time = time;
    s.score = score;
    copy_field(s.source_path, source_path ? source_path : "");
    c->submit_count++;
    return 0;
}

int add_system_event(contest *c, int status, int time)
{
    return add_submit_body(c, -1, -1, -1, status, -1, time, -1, "");
}

int sort_submits_by_time(contest *c)
{
    const int n = in_use(c->submit_count, MAX_SUBMITS);
    std::stable_sort(c->submit_table, c->submit_table + n, earlier);
    return 0;
}

int cmp_submit_time(const void *a, const void *b)
{
    const int64_t d = static_cast<int64_t>(static_cast<const submit *>(a)->time) -
                      static_cast<const submit *>(b)->time;
    return clamp_to_int(d);
}
