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

struct contest;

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
// configuration keeps its problems and the runlog's problems are attached to them by
// long name.
//   - header: contest_id, start/current/stop time, duration, fog_time and
//     unfog_time (date-time texts counted from the epoch, or plain seconds); the
//     overrides above; a header without duration takes its lengths one step up
//     (duration = fog_time, fog_time = unfog_time unless that is 7200); elapsed is
//     current_time - start_time while the contest runs, else the duration;
//   - runs: "VS" sets starttime of the user id to the run time, "IG" is passed
//     over, any other status makes a submission (codes of contest/contest.h;
//     unknown texts give 10, "CF" gives 6); a negative score is stored as 0; with
//     passed_mode="yes" a run that failed on a test (RT, TL, ML, PE, WA) stores the
//     failed test, the passed count + 1.
//   - refused without a message: users, problems, languages whose id lies outside
//     their id table or that find their table full, a problem id already present,
//     runs with a negative run id, runs whose user, problem or language was not
//     declared before them, runs beyond the submission table.
//   - archive paths: source_path "<ejudge_contests_path>/<contest_id>/var/archive/
//     runs/D/D/D/%06d" and report_path ".../var/archive/xmlreports/D/D/D/%06d",
//     with the run id's base-32 digits (run id / 32768, / 1024, / 32, each mod 32,
//     written 0-9A-V); the fields are wide enough for any settings.
// Missing numeric attributes count as 0.
// Returns 0 when the file was read; -1 when it cannot be opened or c or path is
// null (no message, c is unchanged).
int qor_read_ej_ext(contest *c, const char *path);
