// ejudge/config_export.h - configuration text written from a template and a contest.
//
// A template is plain text read line by line (at most 999 characters per read, a
// longer line is handled as several), each line trimmed first. A line that begins
// with "@" is a directive: "@key:format" writes the key's value through the format
// and a newline, "@@key:format" the same with a blank instead of the newline. Any
// other line is copied with "\n". The directive "@problems" opens the problem
// block: the lines up to one that begins with "@endprob" are written once for every
// problem of the contest, each problem's copy framed by two "\n".
//
// Contest keys (outside the block): duration_m, duration, fog_time, fog_time_m,
// contest_id, user_contest (integers); contestroot, contest_name, statements (texts);
// is_virtual and is_final write "virtual" or "disable_failed_test_view" and the
// separator when the contest has that flag, and nothing otherwise.
// Problem keys (inside the block): ml, mlK, mlB, tl, tlms, jtl, jtlms, rtl (integers;
// jtl, jtlms and rtl write nothing at all when the limit is 0); pname, psname,
// dirname, interactor (texts; interactor only for a problem with an interactor);
// inputfile_ej / inputfile_ts write "use_stdin" / "con" for standard input and the
// file name through the format otherwise, outputfile_ej / outputfile_ts likewise
// with "use_stdout" / "con"; checker writes the standard_checker lines of the
// problem's checker id through the format, without a separator, and nothing for id 0.
// A key that is unknown, or a contest key inside the block or a problem key outside
// it, writes nothing.
//
// Formats: a format is applied only when it holds exactly one conversion that fits
// the key's value, besides any number of "%%": for a text "%s" with an optional "-"
// flag, width and precision; for an integer one of d, i, u, o, x, X with the flags
// "-", "+", " " and "0" ("#" only with o, x and X), width and precision and an
// optional length modifier l or ll ("*" widths and "$" positions are refused).
// Widths and precisions are at most 9999. Integers are printed in full as 64-bit
// values, so "%d" with mlB gives 268435456 for a 256 megabyte limit. A directive
// whose format does not fit, or that has no colon and so no format, writes nothing
// at all, not even its separator; is_virtual, is_final and problems, which use no
// format, act with or without one.
#pragma once

#include "contest/contest.h"

// Writes the configuration for contest c from the template at template_path into
// the file at output_path, created or truncated. The template is read whole before
// the output is created, so the two paths may name the same file.
// Returns 0 when the template was processed; -1 when an argument is null, the
// template cannot be opened or read (nothing is written), or the output cannot be
// created or written in full.
int contest_export_configs(const contest *c, const char *template_path, const char *output_path);
