// contest/contest_merge.cpp - merging contests, system events and the time sort.
//
// A merge first matches the problems by short name, then checks that the target's
// tables can take every user, language and submission it would add, and only then
// adds them, so a merge that cannot be completed adds nothing.
#include "contest/contest_merge.h"

#include "core/internal/field_copy.h"
#include "core/internal/number_scan.h"
#include "core/text_buf.h"
#include "core/tracked_mem.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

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
    std::unordered_set<int> user_taken;
    int new_users = 0;
    for (int i = 0; i < in_use(source->user_count, MAX_USERS); i++) {
        const int id = source->user_table[i].id;
        if (id < 0 || target->user_by_id[id] || !user_taken.insert(id).second)
            continue;
        new_users++;
    }

    std::unordered_set<int> language_seen;
    int new_languages = 0;
    for (int i = 0; i < in_use(source->language_count, MAX_LANGUAGES); i++) {
        const int id = source->language_table[i].id;
        if (id < 0 || !language_seen.insert(id).second)
            continue;
        if (target->language_by_id[id] < 0)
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

// Appends at most GIVEN_PATH_SIZE - 1 characters of path to the contest's given
// paths. Returns the source_at of the kept text: 0 for an empty path (nothing
// kept), else 1 + its offset; -1 when no memory is left.
int keep_path(contest *c, const char *path)
{
    const size_t len = strnlen(path, GIVEN_PATH_SIZE - 1);
    if (len == 0)
        return 0;
    const int64_t need = static_cast<int64_t>(c->path_text_used) + static_cast<int64_t>(len) + 1;
    if (need > INT32_MAX)
        return -1;
    if (!c->path_text || need > c->path_text_size) {
        int64_t size = c->path_text_size > 0 ? c->path_text_size : 4096;
        while (size < need)
            size *= 2;
        if (size > INT32_MAX)
            size = INT32_MAX;
        void *const grown = qor_realloc(c->path_text, static_cast<int32_t>(size));
        if (!grown)
            return -1;
        c->path_text = static_cast<char *>(grown);
        c->path_text_size = static_cast<int>(size);
    }
    const int at = c->path_text_used;
    copy_field_n(c->path_text + at, len + 1, path, len);
    c->path_text_used = at + static_cast<int>(len) + 1;
    return at + 1;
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
        // a copy: the path may lie in the block that the addition grows
        const std::string path = submit_given_path(source, k);
        const int archive_contest = s.archive_contest;
        const int archive_run = s.archive_run;
        const int hold = s.hold;
        if (add_submit_body(target, s.user_id, joined_problem(source, s.prob_id), s.lang_id,
                            s.status, s.test, s.time, s.score, path.c_str()) != 0)
            continue;
        // the run's archived source comes along; its report does not
        submit &added = target->submit_table[target->submit_count - 1];
        added.archive_contest = archive_contest;
        added.archive_run = archive_run;
        added.hold = hold;
    }
    sort_submits_by_time(target);
    return 0;
}

int add_submit_body(contest *c, int user_id, int prob_id, int lang_id, int status, int test,
                    int time, int score, const char *source_path)
{
    if (c->submit_count < 0 || c->submit_count >= MAX_SUBMITS)
        return -1;
    const int at = keep_path(c, source_path ? source_path : "");
    if (at < 0)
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
    s.source_at = at;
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
    // ejudge writes its runs in time order: then one look suffices
    if (std::is_sorted(c->submit_table, c->submit_table + n, earlier))
        return 0;
    std::stable_sort(c->submit_table, c->submit_table + n, earlier);
    return 0;
}

int cmp_submit_time(const void *a, const void *b)
{
    const int64_t d = static_cast<int64_t>(static_cast<const submit *>(a)->time) -
                      static_cast<const submit *>(b)->time;
    return clamp_to_int(d);
}
