// ejudge/contest_load.h - loading an ejudge contest into a contest record.
//
// A contest is described by three of ejudge's files:
//   <ejudge_data>/contests/%06d.xml                 its description (name,
//                                                   directory, statements address,
//                                                   user-list contest)
//   <ejudge_contests_path>/<root_dir>/conf/serve.cfg          problems and timing
//   <ejudge_contests_path>/<root_dir>/var/status/dir/external.xml   its runlog
// An absolute root_dir stands for the contest's directory by itself; a
// description without root_dir means ejudge's default, the contest number in six
// digits. ej_read_problemset() is the one-call loader of a standings page.
// Uses the scanner's process-wide line record: single-threaded.
#pragma once

struct contest;

// Reads the contest description of contest `number` into c. Kind-4 elements (start
// tag, text and end tag on one line) fill root_dir, problems_url and name (any
// element called name), each at most 999 characters, and user_contest (read as a
// number; unchanged when the text is not one); the last occurrence wins and other
// lines are ignored. contest_id becomes `number` once the file yields a line. When root_dir is
// still empty after the read it becomes the number in six digits ("000005").
// Returns 0 when the description was read; -1 when it cannot be opened, after
// "Cannot open %s\n" with its path on stderr, or when c is null (no message).
int read_contest_state(contest *c, int number);

// read_contest_state, then read_ejudge_conf (ejudge/serve_cfg.h).
// Returns 1 when both were read; -1 when the description cannot be opened; -2 when
// serve.cfg cannot be read. A null c gives -1.
int ej_fill_configs(int number, contest *c);

// Loads contest `text` (a decimal contest number; a text that does not begin with
// one counts as 0) into c: description, serve.cfg, then the runlog of the contest's
// directory. When the description or serve.cfg cannot be read, the runlog is taken
// from <ejudge_contests_path>/<text>/var/status/dir/external.xml instead, where
// <text> is the text itself when it is all digits, else the number read from it (so
// a request value cannot lead the path elsewhere). c must come from new_contest.
// A null text counts as "". The runlog's path is kept in c->runlog_path once the
// runlog was read.
// Returns the EJ_RUNLOG_ results of ejudge/ej_runlog.h: EJ_RUNLOG_READ (0) when the
// runlog was read; EJ_RUNLOG_UNREADABLE (-1) when it cannot be opened or c is null;
// EJ_RUNLOG_NOT_WHOLE (-3) when the file in its place is no whole runlog (cut
// short, empty, a directory, a file of another kind: a reading at the wrong moment
// or a broken file); EJ_RUNLOG_TOO_LARGE (-2) when serve.cfg or the whole runlog
// holds more problems, users, languages, runs or virtual starts than a contest
// record can (ej_too_large says what). After -3 and -2 c holds only part of the
// contest and must not be shown.
int ej_read_problemset(const char *text, contest *c);
