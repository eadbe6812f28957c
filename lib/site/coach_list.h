// site/coach_list.h - the coaches and judges of a contest.
//
// ejudge lists the users who hold capabilities in a contest as `cap` elements of
// the contest description <ejudge_data>/contests/%06d.xml, written as ejudge does:
//
//   <cap login="coach1">
//     FULL_SET
//   </cap>
//
// Only such a start tag (its content on later lines) counts; a self-closing cap or
// one with its content on the same line does not. Logins compare exactly.
// Uses the scanner's process-wide line record: single-threaded.
#pragma once

enum { MAX_COACHES = 1000 };

struct coach_entry {
    int id;          // set to 0
    char login[100]; // at most 99 characters
    int state;       // set to 0
};

// A table a caller can hand to get_coach_list; zero at start, filled by nobody else.
extern coach_entry coach_list[MAX_COACHES];

// Returns 1 when contest `contest_id` lists a cap with exactly this login
// (case-sensitive); 0 when it lists none (a null login included); -1 when the
// description cannot be opened.
int is_coach(int contest_id, const char *login);

// Fills list with the cap logins of contest `contest_id` in file order (a login
// listed twice gives two entries, a cap without login none), at most `capacity`
// entries: further caps are neither stored nor counted. id and state are set to 0.
// Returns the number of entries filled (0..capacity; 0 when list is null or
// capacity is not positive); -1 when the description cannot be opened.
int get_coach_list(int contest_id, coach_entry *list, int capacity);

// The same for a table of MAX_COACHES entries, such as coach_list.
inline int get_coach_list(int contest_id, coach_entry (&list)[MAX_COACHES])
{
    return get_coach_list(contest_id, list, MAX_COACHES);
}
