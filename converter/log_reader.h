// log_reader.h - the contest log read into the converter's tables.
//
// The log is XML written one element per line. read_contest_log() reads every line
// as parse_xml_tag() scans it and offers it to seven element handlers (duration,
// contestType, contestName, language, user, problem, submit), which append to the
// process-wide tables below and set the run-wide values. Submissions of hidden and
// virtual contestants, submissions outside the contest time and rejected TC
// submissions of a tcm contest are dropped without a trace. Afterwards
// sort_kept_submissions() orders the kept submissions by time; the writers and the
// side files then only read the tables.
//
// Every table has a fixed capacity and a count, starts empty and only grows. A log
// that would overflow one is refused, like any other bad log, before anything is
// written. Single-threaded: the tables and the scanner's line record are unguarded.
#pragma once

#include <cstddef>
#include <cstdio>

namespace bridge
{

enum {
    USERS_CAP = 10000,    // users
    LANGS_CAP = 100,      // langs
    PROBLEMS_CAP = 150,   // problems
    SUBMITS_CAP = 100000, // base (kept submissions)
    NAMES_CAP = 10000     // loaded (name table entries)
};

// Participation of a contestant.
enum { PART_ORDINARY = 0, PART_HIDDEN = 1, PART_VIRTUAL = 2 };

struct user_rec {
    int log_id;            // the log's id, only used to match submissions
    int number;            // the contestant's identifier in every output
    char login[100];       // loginName
    char screen_name[200]; // displayedName
    int participation;     // PART_ORDINARY, PART_HIDDEN or PART_VIRTUAL
    int n_kept;            // kept submissions of this contestant
};

struct lang_rec {
    int id;              // 1-based position in the log
    char long_name[100]; // longName
    char short_name[20]; // id attribute; submissions name their language by it
    char src_sfx[100];   // ".xz" until the language data replaces it
    int type;            // 0 until the language data replaces it
};

struct problem_rec {
    int id;              // 1-based position in the log
    char title[100];     // submissions name their problem by it
    char long_name[200]; // longName
};

struct submit_rec {
    int time;        // whole seconds since the contest start
    int user;        // contestant number (not the log id)
    int problem;     // 0-based position in problems
    int test;        // test number, 0 when none
    char status[12]; // verdict text
    int tc_mark;     // 1: accepted TC submission of a tcm contest, else 0
    int lang;        // 0-based position in langs; n_langs when not declared before it
    int msec;        // milliseconds past time, 0 to 999
    double score;
};
// 100000 of them are held, so the fields leave no gap for alignment.
static_assert(sizeof(submit_rec) == 48, "submit_rec without padding");

// One line of the name table: a login and its number, or a line that names none,
// which the table keeps as it stood (kept_line) and writes back unchanged.
struct name_entry {
    int number;            // 0 on a kept line
    const char *login;     // the whole login, any length; null on a kept line
    const char *kept_line; // the line as it stood, without its line feed; null on an entry
};

extern user_rec users[USERS_CAP];
extern int n_users;
extern lang_rec langs[LANGS_CAP];
extern int n_langs;
extern problem_rec problems[PROBLEMS_CAP];
extern int n_problems;
extern submit_rec base[SUBMITS_CAP];
extern int n_submits;
extern name_entry loaded[NAMES_CAP];
extern int n_loaded_users;

extern char contest_name[1000];  // empty until a contestName element is read
extern long long contest_length; // milliseconds; five hours until a duration element
extern int is_tcm;               // 1 after a contestType element holding "tcm" (any case)

// Appends an entry to the name table and its login index, with a copy of the whole
// login that lives for the run.
// Returns 0; -1 when the table already holds NAMES_CAP lines, -2 when there is no
// memory for the copy (nothing added either way).
int add_name_entry(int number, const char *login);

// Appends a line of the name table that names no login, kept as it stood (len
// bytes, without its line feed): it counts in the table's size, matches no login
// and is written back unchanged.
// Returns 0; -1 when the table already holds NAMES_CAP lines, -2 when there is no
// memory for the copy (nothing added either way).
int add_kept_line(const char *line, size_t len);

// Reads the contest log from in, line by line to its end. login_pattern is the
// --login-format pattern (already accepted by check_login_format()) or null.
// A physical line longer than 9999 bytes is taken in pieces of 9999 bytes, each
// piece as a line of its own.
// Returns 0 when the whole log was read; 1 for a bad log, after its one-line message
// on the error stream (a submission of an undeclared contestant, a kept submission
// of an undeclared problem, a table that would overflow); -1 when reading in failed
// (no message). The tables hold what was read so far in every case.
int read_contest_log(FILE *in, const char *login_pattern);

// Orders the kept submissions by time, ascending. Submissions with equal times keep
// the order in which the log gave them.
void sort_kept_submissions();

// Orders the kept submissions of each second by their milliseconds, after
// sort_kept_submissions(); submissions of the same millisecond keep their order.
void order_by_milliseconds();

// Returns the position of the first language whose short name is short_name, or -1.
int find_language(const char *short_name);

} // namespace bridge
