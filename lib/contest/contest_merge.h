// contest/contest_merge.h - merging contests and placing system events.
//
// Both add entries to a contest's submission table besides the runlog import; they
// come after the contests are filled and before the standings passes run, since the
// sort moves entries and the passes store submission indexes.
#pragma once

#include "contest/contest.h"

// Merges `source` into `target`, which has the same problems: each source problem is
// matched with the first target problem of exactly the same short name (its join_id
// becomes that problem's id); then the source's users and languages are added
// (user and language ids carried over unchanged; a user already in the target keeps
// the target's entry and raises the warning "User <name> (id <id>) was already
// added!"; a language already there is skipped silently); then every ordinary
// submission (status below 100) is added on the matched problem, with run_id -1
// (one on a problem the source does not have gets prob_id -1), keeping its archived
// source and its hold (contest/contest_clock.h); finally the target's
// submissions are sorted by time. System events, run ids, real scores and report
// paths are not carried over.
// Returns 0 when merged; -1 when the numbers of problems differ or a source problem
// has no match (nothing is added; join_ids of the source problems before it are
// set); -2 when the target's tables cannot hold the merged users, languages or
// submissions (nothing is added; the source's join_ids are set). Null contests: -1.
int qor_join_contests(contest *source, contest *target);

// Appends one submission: the entry at submit_count is reset with init_submit, gets
// run_id -1 and the given values, and keeps at most GIVEN_PATH_SIZE - 1 characters
// of source_path (null gives an empty path) in the contest's path_text, where
// submit_given_path() finds it.
// Returns 0 when added; -1 when the submission table is full or no memory is left
// for the path (nothing changes).
int add_submit_body(contest *c, int user_id, int prob_id, int lang_id, int status, int test,
                    int time, int score, const char *source_path);

// Appends a system event (status ST_FREEZE 101 or ST_TSC_ELIMINATION 100) at `time`
// seconds from the contest start: user, problem and language ids -1, test -1,
// score -1, empty path.
// Returns 0 when added; -1 when the submission table is full.
int add_system_event(contest *c, int status, int time);

// Sorts submit_table entries 0 .. submit_count - 1 by time, ascending, stably:
// entries of equal time keep their table order (so an event placed after the
// submissions of its second stays after them). A table already in time order is
// only looked at, not moved. Returns 0.
int sort_submits_by_time(contest *c);

// qsort-style comparator of two submission entries (const submit *): a's time - b's
// time, clamped to the int range (the sign is always kept).
int cmp_submit_time(const void *a, const void *b);
