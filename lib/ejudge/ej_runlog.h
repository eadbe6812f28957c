// ejudge/ej_runlog.h - reading ejudge's runlog (external status file) into a contest.
//
// The runlog is the one-element-per-line XML document that ejudge keeps as
// var/status/dir/external.xml of a contest:
//
//   <runlog contest_id="5" start_time="2012/03/01 10:00:00" duration="18000" ...>
//   <name>Final</name>
//   <user id="12" name="team12"/>
//   <problem id="1" short_name="A" long_name="Apples"/>
//   <language id="2" short_name="g++" long_name="GNU C++"/>
//   <run run_id="0" time="900" status="OK" user_id="12" prob_id="1" lang_id="2"
//        score="1" test="0"/>
//
// The reader takes the header times, the users, problems and languages, and every
// judged run as a submission with its verdict, score, time (relative to the
// participant's own start) and the paths of its archived source and report.
// It uses the scanner's process-wide line record and the process-wide starttime
// table, so it is single-threaded.
#pragma once

#include <cstddef>

struct contest;

// Results of qor_read_ej_ext, and of ej_read_problemset (ejudge/contest_load.h),
// which passes on the runlog's.
enum {
    EJ_RUNLOG_READ = 0,        // the whole runlog was read
    EJ_RUNLOG_UNREADABLE = -1, // it cannot be opened (or an argument is null)
    EJ_RUNLOG_TOO_LARGE = -2,  // it holds more than a contest record can
    EJ_RUNLOG_NOT_WHOLE = -3   // it is no whole runlog: its first element is not the
                               // runlog start tag, or its last one not the end tag
                               // that closes it
};

// What the last qor_read_ej_ext or ej_read_problemset (ejudge/contest_load.h)
// found too large for a contest record: `what` names the kind of entry ("runs",
// "users", "problems", "languages" or "virtual starts"), `count` how many the
// files hold and `limit` the capacity (MAX_SUBMITS, MAX_USERS, MAX_PROBLEMS,
// MAX_LANGUAGES; for virtual starts the ids the process-wide starttime table
// holds, USER_ID_SLOTS / 4 * 3). `what` is null when everything fit. Reset at the
// start of each of the two calls.
struct ej_overflow {
    const char *what;
    long long count;
    int limit;
};
extern ej_overflow ej_too_large;

// Debugging overrides, -1 (off) at start; the library never sets them.
// qor_lib_debug_forced_duration >= 0 replaces the duration read from the header;
// qor_lib_debug_forced_curtime >= 0 puts the standings moment that many seconds
// after the start (current_time = start_time + it; stop_time cleared when it is
// less than the duration).
extern int qor_lib_debug_forced_duration;
extern int qor_lib_debug_forced_curtime;

// Converts an ejudge date-time, "year/month/day hour:minute:second" or
// "year-month-day hour:minute:second", taken as local time (daylight saving as the
// system decides), into Unix time. Missing trailing parts count as the first day
// of the month or 00 (so "2012/03/01" is midnight of that day); a text that holds
// no number at all gives 0. Results outside the int range are clamped to it.
int ej_time_convert(const char *text);

// Reads the runlog file at path into c (a record from new_contest). When c's
// root_dir is empty, c is reset with init_contest first; a contest loaded from its
// configuration keeps its problems and the runlog's problems are attached to them:
// to the problem that serve.cfg gave the runlog problem's id (cfg_id), else to the
// first problem without an id whose long name, its C escapes undone, is the runlog's
// long name with its HTML armouring undone (xml/name_decode.h); a runlog problem
// that matches none is added. Stored names stay as they are.
//   - header: contest_id, start/current/stop time, duration, fog_time and
//     unfog_time (date-time texts counted from the epoch, or plain seconds;
//     header_freeze records which of the two the header gave); the
//     overrides above; a header without duration leaves a contest loaded from its
//     configuration (root_dir set) the duration serve.cfg's contest_time gave it,
//     and when that is 0 (or c has no configuration) takes its
//     lengths one step up (duration = fog_time, fog_time = unfog_time unless that
//     is 7200); elapsed is
//     current_time - start_time while the contest runs, else the duration;
//   - runs: "VS" sets starttime of the user id to the run time, "IG" is passed
//     over, any other status makes a submission (codes of contest/contest.h;
//     unknown texts give 10, "CF" gives 6); a negative score is stored as 0; with
//     passed_mode="yes" a run that failed on a test (RT, TL, ML, PE, WA) stores the
//     failed test, the passed count + 1.
//   - skipped without a message: users, problems and languages with a negative id,
//     a problem id already present, runs with a negative run id, runs whose user,
//     problem or language was not declared before them.
//   - ids are any non-negative int; users, problems, languages and runs past the
//     record's capacity (contest/contest.h), and virtual starts past the starttime
//     table's, are not stored, but the whole file is still read and counted, and
//     the first kind that did not fit is noted in ej_too_large.
//   - each run keeps where its runlog's run archive is (archive_contest, an index
//     into a process-wide list of archives) and its run id (archive_run), from
//     which ej_source_path and ej_report_path build the paths of its archived
//     source and report.
// Missing numeric attributes count as 0.
//   - a whole runlog begins with its `<runlog ...>` start tag and ends with the
//     `</runlog>` line that closes it (a self-closing `<runlog .../>` is whole by
//     itself); declarations and comments (`<?...`, `<!...`) may stand anywhere, and
//     lines that are no tag are passed over. ejudge replaces its runlog by renaming
//     a new file over it, so a runlog cut short, an empty file, a directory and a
//     file of another kind in its place are no runlog to show.
// Returns EJ_RUNLOG_READ (0) when the whole runlog was read; EJ_RUNLOG_UNREADABLE
// (-1) when it cannot be opened or c or path is null (no message, c is unchanged);
// EJ_RUNLOG_NOT_WHOLE (-3) when the file is no whole runlog; EJ_RUNLOG_TOO_LARGE
// (-2) when the whole runlog holds more than the record can (no message;
// ej_too_large says what, for a file that is no whole runlog too). After -3 and -2
// c holds what the file gave, only part of the contest, and must not be shown as
// its standings.
int qor_read_ej_ext(contest *c, const char *path);

// Writes the path of submission k's archived source into dst: at most size - 1
// characters, then a zero byte (nothing when size is 0). The path is the one
// given to add_submit_body, else for a run read from a runlog (or merged from
// one) "<dir>/var/archive/runs/D/D/D/%06d" with its run id, D the run id's base-32
// digits (run id / 32768, / 1024, / 32, each mod 32, written 0-9A-V); else "".
// dir is the contest directory that holds the runlog, for a runlog read as
// "<dir>/var/status/dir/external.xml" (ejudge keeps both there); for a runlog
// elsewhere "<ejudge_contests_path>/<contest>" with the contest number of its
// header.
// Returns the length of the whole path (larger than size - 1 when it was cut);
// -1 when k is not an entry of c's submission table (dst "").
int ej_source_path(const contest *c, int k, char *dst, size_t size);

// As ej_source_path for the run's report, ".../var/archive/xmlreports/D/D/D/%06d";
// "" for a submission not read from a runlog.
int ej_report_path(const contest *c, int k, char *dst, size_t size);
