// contest/contest.h - the contest record: one whole programming contest.
//
// A contest lives in one tracked block (core/tracked_mem.h) obtained with
// new_contest() and released with free_contest() (or qor_free(), see there) by
// whoever created it. Its users, problems, languages and submissions are held by
// value in tables sized for the largest contest (the users' per-problem results in
// a table of cells of their own, see problem_slots), but the block is obtained zeroed
// from the system (qor_calloc), which hands out untouched pages for free: a
// request only ever touches the entries it fills. Entries are found by id through
// tables held in the record (id_table below), which take any non-negative int as
// an id, so a lookup during the standings passes costs two probes.
// Loaders (contest_load.h, ej_runlog.h, serve_cfg.h) fill the record, the scoring
// passes (standings_pass.h) compute on it, the pages and exporters print it.
//
// Single-threaded: a contest and the process-wide starttime table are unguarded.
#pragma once

// Capacities of a contest record.
enum {
    MAX_USERS = 10000,       // user_table entries
    MAX_PROBLEMS = 200,      // problem_table entries and per-user problem slots
    MAX_LANGUAGES = 100,     // language_table entries
    MAX_SUBMITS = 100000,    // submissions and system events
    MAX_STATUS = 20,         // per-status counters: status codes 0 .. 19
    USER_ID_SLOTS = 16384,   // slots of user_by_id and of starttime
    PROBLEM_ID_SLOTS = 512,  // slots of problem_by_id
    LANGUAGE_ID_SLOTS = 256, // slots of language_by_id
    GIVEN_PATH_SIZE = 1100   // a given source path keeps at most 1099 characters
};

// A lookup from ids (any int from 0 to INT_MAX) to int values, held by value in the
// record. Sites number their users, problems and languages in runs (ejudge numbers
// users across the installation, so a contest's users lie in a few ranges of the
// whole): the table keeps the ids of a run together, so a contest touches a few
// pages of it whatever its capacity, and an id is found in two steps. A zeroed
// table is empty, so a fresh record needs no set-up. It holds at most SLOTS * 3 / 4
// ids. Its layout is the library's own (storage is its bytes); use it through:
//   find(id, missing): the value stored for id, or `missing` when there is none
//   (a negative id included);
//   store(id, value): stores or replaces the value of id; 0, or -1 when id is
//   negative or the table is full (nothing changes);
//   clear(): forgets every id;
//   count(): the ids stored.
enum { ID_PAGE = 256 };

// The bytes of an id_table of `slots` slots: a directory of 2 * slots / ID_PAGE
// entries, slots / ID_PAGE pages of ID_PAGE slots and a hashed part of `slots`
// slots, 8 bytes each, and three counts.
constexpr unsigned long id_table_bytes(int slots)
{
    return (2ul * (slots / ID_PAGE) + 2ul * slots) * 8 + 3 * sizeof(int);
}

template <int SLOTS> struct id_table {
    static_assert(SLOTS >= ID_PAGE && (SLOTS & (SLOTS - 1)) == 0,
                  "a power of two, at least a page");
    int find(int id, int missing) const;
    int store(int id, int v);
    void clear();
    int count() const;

    alignas(int) unsigned char storage[id_table_bytes(SLOTS)];
};

// problem_by_id and language_by_id: c->problem_by_id[id] reads the index of the
// entry with that id, -1 for an unknown id (any int); c->problem_by_id[id] = index
// binds an id (silently nothing when the table is full; bind() tells).
template <int SLOTS> struct index_by_id {
    id_table<SLOTS> ids;

    struct ref {
        index_by_id *table;
        int id;
        operator int() const
        {
            return table->ids.find(id, -1);
        }
        ref &operator=(int index)
        {
            table->ids.store(id, index);
            return *this;
        }
    };
    int operator[](int id) const
    {
        return ids.find(id, -1);
    }
    ref operator[](int id)
    {
        return ref{this, id};
    }
    // Binds id to index. Returns 0; -1 when id is negative or the table is full.
    int bind(int id, int index)
    {
        return ids.store(id, index);
    }
};

// Status codes of submissions, in the order of the verdict table `verdicts`.
enum {
    ST_OK = 0,                // accepted
    ST_RT = 1,                // run-time error
    ST_TL = 2,                // time limit
    ST_ML = 3,                // memory limit
    ST_PE = 4,                // presentation error
    ST_WA = 5,                // wrong answer
    ST_JE = 6,                // judge error (check failed)
    ST_CE = 7,                // compile error
    ST_PT = 8,                // partial solution
    ST_NO = 9,                // "NO"
    ST_HZ = 10,               // any other verdict
    ST_AC = 11,               // accepted, counted like 0
    ST_WT = 12,               // "WT"
    ST_TSC_ELIMINATION = 100, // system event: TSC elimination
    ST_FREEZE = 101           // system event: standings freeze
};

// Verdict texts indexed by status code: "OK" .. "WT".
extern const char verdicts[13][3];

// The two-letter text of a verdict code: codes 0 to 10 their own, any other
// code (above 10 or negative) "HZ". Points into `verdicts`; never null.
const char *print_verdict(int code);

// Contest types (field contest_type).
enum {
    CONTEST_ACM = 0,       // ACM-style: solved count, then penalty time
    CONTEST_ACM_SCORE = 1, // ACM-style ranking on scores given with the submissions
    CONTEST_CPR = 2,       // CPR: real-valued problem values shared among solvers
    CONTEST_TSC = 5,       // TSC: best scores with eliminations
    CONTEST_ICPC = 6       // ICPC rules: solved count, then minutes plus run penalties
};

// Minutes an ICPC contest adds for each rejected run before the first accepted one
// on a problem, unless the problem's acm_run_penalty says otherwise.
enum { ICPC_RUN_PENALTY = 20 };

// Bits of contest::header_freeze: which freeze lengths the runlog header gave.
enum {
    hf_fog = 0x1,  // fog_time
    hf_unfog = 0x2 // unfog_time
};

// Contest flag bits (field flags).
enum {
    flag_acm = 0x1,
    flag_penalty = 0x2,
    flag_int_scores = 0x4,
    flag_real_scores = 0x8,
    flag_after_solved = 0x40,
    flag_frozen = 0x80,
    flag_ignore_ce = 0x100,
    flag_keep_best = 0x200,
    flag_finished = 0x400,
    flag_virtual = 0x800,
    flag_no_failed_test_view = 0x2000
};

// Per-problem bits of a user (field pflags).
enum { pf_tried = 0x1, pf_solved = 0x2, pf_partial = 0x20, pf_frozen = 0x40, pf_first = 0x80 };

// User bits (field flags); a new user has flags 1.
enum { uf_solver = 0x4, uf_danger = 0x8, uf_eliminated = 0x10 };

// One user's results on one problem: the cells of the per-problem slots of a user
// entry (see problem_slots below).
struct problem_cell {
    double dscore;
    int score;
    int best_time;
    int time;
    int attempts;
    int pflags;
    int last_submit;
    int pending;
};

// A per-problem slot of a user entry: u.score[j] is the entry's score on problem
// index j (0 .. MAX_PROBLEMS - 1), read and written as an array element would be.
// The cells live in the record's problem_cells table, one column per user entry,
// problem by problem, so the slots of the problems a contest has lie together
// whatever the number of users, and those of the problems it lacks are never
// touched. contest_add_user binds an entry to its column; the binding moves with
// the entry when the table is sorted. An entry that was never added has no column
// and its slots must not be used.
template <typename T, T problem_cell::*FIELD> struct problem_slots {
    problem_cell *column; // the entry's cell of problem index 0; null = unbound

    T &operator[](int j)
    {
        return column[static_cast<long>(j) * MAX_USERS].*FIELD;
    }
    // A const entry's slots are read-only, as its arrays were.
    const T &operator[](int j) const
    {
        return column[static_cast<long>(j) * MAX_USERS].*FIELD;
    }
};

struct user {
    int id;
    char name[256];
    problem_slots<int, &problem_cell::score> score;         // integer score per problem index
    problem_slots<int, &problem_cell::best_time> best_time; // TSC: time of the best score
    problem_slots<double, &problem_cell::dscore> dscore;    // real score per problem (CPR)
    problem_slots<int, &problem_cell::time> time; // time of the last counted or scoring submission
    problem_slots<int, &problem_cell::attempts> attempts; // counted submissions
    problem_slots<int, &problem_cell::pflags> pflags;     // pf_ bits
    int total_score;
    double total_dscore;
    int penalty; // seconds
    int flags;   // uf_ bits
    int n_solved;
    int n_counted;
    // submit_table index of the last counted or scoring one
    problem_slots<int, &problem_cell::last_submit> last_submit;
    int place_from;
    int place_to;
    // ICPC: the contest minute of the last accepted run that counts, -1 when none
    // (set_penalties_icpc); it breaks ties of solved problems and penalty
    int last_solved;
    int tsc_total;
    int tsc_total_time;
    problem_slots<int, &problem_cell::pending> pending; // runs in the freeze, counted for nobody
};

struct problem {
    int id;
    char long_name[100];
    char short_name[12];
    int max_vm_size;
    int time_limit;    // milliseconds
    int java_time_adj; // milliseconds
    int real_time_limit;
    char dirname[200];
    char input_file[200];
    char output_file[200];
    char test_pattern[200];
    char answer_pattern[200];
    // Paths built from the contests directory (up to 999 characters) and the
    // contest's directory always fit.
    char checker_file[1100];
    char tests_dir[1100];
    char interactor_cmd[200];
    int checker_id;
    int checker_lang;
    int has_interactor;
    int n_counted;
    int by_status[MAX_STATUS];
    int n_tried;
    int n_solved;
    int by_language[MAX_LANGUAGES];
    double cpr_score;
    int full_score;
    int join_id;
    int cfg_id;              // ejudge id given by serve.cfg (`id = N`); 0 = none
    int acm_run_penalty;     // ICPC minutes per rejected run, when has_acm_run_penalty
    int has_acm_run_penalty; // 1 when serve.cfg gave acm_run_penalty
    int cfg_names;           // 1 when the names came from serve.cfg (C-escaped strings)
    // Counted submissions by language index and status. Last, and by language
    // first, so that the counters of the few languages a contest has lie together,
    // next to the fields it fills.
    int by_language_status[MAX_LANGUAGES][MAX_STATUS];
};

struct language {
    int id;
    char long_name[100];
    char short_name[20]; // at most 10 characters are stored
    char ext[10];
    char note1[300];
    char note2[300];
    int n_counted;
    int by_status[MAX_STATUS];
};

struct submit {
    int run_id; // -1 for entries added by add_submit_body
    int user_id;
    int prob_id;
    int lang_id;
    int status;
    int test;
    int time; // seconds from the user's start
    int score;
    int counted;
    int prev_submit; // same user's previous counted submission on the problem; -1 none
    double dscore;
    // Where the run's files lie; the paths are built on demand (ej_source_path and
    // ej_report_path in ejudge/ej_runlog.h, submit_given_path below).
    int archive_contest; // which ejudge run archive holds the run (ejudge/ej_runlog.h)
    int archive_run;     // the run's number in that archive; -1 = not archived
    int archive_report;  // 1 when the archive also holds the run's report
    int source_at;       // 1 + offset in the contest's path_text of a path given to
                         // add_submit_body; 0 = none
    int hold;            // hold_ code: how the run's own contest holds it back
};

// Codes of submit::hold. A merged contest shows each member's runs as that member's
// own page shows them (contest_hold_runs, contest/contest_clock.h): the statistics
// pass takes a held run as its contest's clock says, whatever the merged clock says.
enum {
    hold_none = 0,   // counts as the contest's own clock says
    hold_frozen = 1, // in its contest's freeze: counts for nobody, pending
    hold_late = 2    // past its contest's standings moment: never counts
};

struct contest;

// user_by_id: c->user_by_id[id] is the user entry with that id (any int), null
// for an unknown id. Filled by contest_add_user, rebuilt by sort_users.
struct user_index {
    id_table<USER_ID_SLOTS> ids; // user id -> user_table index
    struct user *table;          // the record's user_table, set by init_contest

    struct user *operator[](int id) const
    {
        const int i = ids.find(id, -1);
        return i < 0 || !table ? nullptr : table + i;
    }
};

struct contest {
    int contest_id;
    int config_loaded;
    int start_time;
    int stop_time;
    int current_time;
    int duration;
    int fog_time;
    int unfog_time;
    int elapsed;
    int user_contest;
    char name[1000];
    char root_dir[1000];
    char problems_url[1000];
    int last_counted;
    int last_accepted;
    int solver;
    int contest_type;
    int flags;
    int user_count;
    user user_table[MAX_USERS];
    user_index user_by_id;
    int problem_count;
    problem problem_table[MAX_PROBLEMS];
    index_by_id<PROBLEM_ID_SLOTS> problem_by_id;
    int language_count;
    language language_table[MAX_LANGUAGES];
    index_by_id<LANGUAGE_ID_SLOTS> language_by_id;
    int submit_count;
    submit submit_table[MAX_SUBMITS];
    // Source paths given to add_submit_body, zero-terminated one after another in a
    // tracked block of path_text_size bytes (null until the first); free_contest
    // releases it.
    char *path_text;
    int path_text_size;
    int path_text_used;
    int (*cmp_users)(const void *a, const void *b); // user entries, qsort style
    int (*set_score)(contest *c, int submit_index);
    int (*problem_score)(problem *p);
    int (*print_header)(contest *c);
    int (*print_user)(contest *c, int user_index);
    int (*close_printout)();
    int tsc_pending;
    int tsc_skip;
    // TSC elimination moments, seconds from the start in ascending order, placed by
    // tsc_place_eliminations (contest/tsc_rules.h): the statistics pass applies them
    // on the time line beside the submissions, so they take no room in the
    // submission table. There are at most user_count - 1 of them.
    int tsc_event_count;
    int tsc_event_time[MAX_USERS];
    int cfg_freeze_length;    // serve.cfg board_fog_time, seconds; -1 = not given
    int cfg_freeze_after_end; // serve.cfg board_unfog_time, seconds; -1 = not given
    int header_freeze;        // hf_ bits: the freeze lengths the runlog header gave
    int ignore_ce;            // 1 when serve.cfg sets ignore_compile_errors
    // The runlog ej_read_problemset read ("" = none): the contests directory and the
    // contest's directory (up to 999 characters each) and the file's own path fit.
    char runlog_path[2048];
    int freeze_from; // the freeze: runs later than this (seconds from the start) are
                     // held back as ST_FREEZE would hold them; -1 = no freeze
    // The cells of the users' per-problem slots, problem by problem:
    // problem_cells[j * MAX_USERS + i] holds column i's results on problem index j.
    // Columns below problem_columns_used may hold the results of an earlier fill
    // (init_contest keeps them); contest_add_user clears a column it reuses, while a
    // column never used is still zero.
    int problem_columns_used;
    problem_cell problem_cells[MAX_PROBLEMS * MAX_USERS];
};

// The moment (seconds from the contest start) at which each user id started, 0
// for an id never set; non-zero only for virtual participants: starttime[id]
// reads it, starttime[id] = moment sets it (silently nothing when the table is
// full; set() tells). Cleared by init_contest.
struct start_moments {
    id_table<USER_ID_SLOTS> ids;

    struct ref {
        start_moments *table;
        int id;
        operator int() const
        {
            return table->ids.find(id, 0);
        }
        ref &operator=(int moment)
        {
            table->ids.store(id, moment);
            return *this;
        }
    };
    int operator[](int id) const
    {
        return ids.find(id, 0);
    }
    ref operator[](int id)
    {
        return ref{this, id};
    }
    // Sets the moment of id. Returns 0; -1 when id is negative or the table is full.
    int set(int id, int moment)
    {
        return ids.store(id, moment);
    }
};
extern start_moments starttime;

// A new contest record in one zeroed tracked block (about 93 MB of address space,
// of which only the entries filled are ever touched), reset by init_contest.
// Returns null when no memory is available. Release it with free_contest().
contest *new_contest();

// Releases c and the blocks it owns (path_text). qor_free(c) releases the record
// alone; its path_text, if any, then stays tracked until qor_exit(). Null: nothing.
// Returns 0.
int free_contest(contest *c);

// Resets c: contest_id, config_loaded, user_contest, elapsed, the four counts,
// contest_type, flags, solver, tsc_pending, tsc_skip, tsc_event_count, header_freeze and
// ignore_ce to 0; cfg_freeze_length, cfg_freeze_after_end and freeze_from to -1; name, root_dir,
// problems_url and runlog_path to ""; last_counted and last_accepted to -1; cmp_users to empty,
// set_score to an_empty_function2, problem_score to an_empty_function1; empties
// problem_by_id, language_by_id and user_by_id (every id unknown) and the given
// paths (path_text_used 0, the block kept); and clears the process-wide starttime
// table (so resetting one contest also clears the start moments read for
// another). The time fields start_time .. unfog_time, the three printing slots and
// the table entries stay.
// Returns 0.
int init_contest(contest *c);

// init_user: id 0, empty name; nothing else changes.
// init_problem: id 0; long_name, short_name ""; n_counted, n_tried, n_solved and
// every by_status, by_language, by_language_status counter 0; cpr_score 0.0;
// full_score 0; join_id 0; cfg_id, acm_run_penalty, has_acm_run_penalty, cfg_names
// 0. The configuration fields (max_vm_size .. has_interactor) stay.
// init_language: id 0; long_name, short_name, ext, note1, note2 ""; n_counted and
// every by_status counter 0.
// init_submit: run_id, user_id, prob_id, lang_id, status, test, time, score 0;
// dscore 0.0; prev_submit -1; no archived run (archive_contest 0, archive_run -1,
// archive_report 0), no given path (source_at 0) and hold_none. counted stays (the
// statistics pass sets it).
// Each returns 0.
int init_user(user *u);
int init_problem(problem *p);
int init_language(language *l);
int init_submit(submit *s);

// Returns 1 when a user with this id was added (found through user_by_id), else 0.
int contest_check_user(const contest *c, int id);

// Adds user `id` with at most 255 characters of name (null: empty): the next entry
// of user_table gets flags 1, last_solved -1 and every per-problem slot, total, count
// and place 0,
// its per-problem slots are bound to a column of problem_cells of its own, and
// user_by_id[id] refers to it.
// Returns 0 when added; 1 when the id is already present (nothing changes);
// -1 when the id is negative or user_table is full (nothing changes).
int contest_add_user(contest *c, int id, const char *name);

// Adds a language: at most 99 characters of long_name, 10 of short_name, 299 of each
// note (null texts count as empty); ext is derived from the given short name by
// exact comparison: fpc pas, gcc c, g++ cpp, dcc dpr, java java, gfortran for,
// scheme scm, python py, python3 py, perl pl, prolog pro, CS cs, ruby ruby, php php,
// anything else txt. language_by_id[id] becomes its index.
// Returns 0 when added; 1 when the id is already present (nothing changes); -1 when
// the id is negative or language_table is full (nothing changes).
int contest_add_language(contest *c, int id, const char *long_name, const char *short_name,
                         const char *note1, const char *note2);

// Default slot operations of a reset contest: both do nothing and return 0
// (an_empty_function1 is the problem_score default, an_empty_function2 the set_score
// default).
int an_empty_function1(problem *p);
int an_empty_function2(contest *c, int submit_index);

// The source path given to add_submit_body for submission k (at most
// GIVEN_PATH_SIZE - 1 characters), or "" when none was given or k is not an entry of submit_table.
const char *submit_given_path(const contest *c, int k);
