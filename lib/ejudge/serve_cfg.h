// ejudge/serve_cfg.h - reading a contest's serve.cfg.
//
// serve.cfg is ejudge's per-contest configuration, made of key = value lines and
// sections that begin with "[problem]" or "[tester]" and end only at an empty
// line. The reader understands the contest timing keys and, for every concrete
// problem, its names, limits, files, interactor and checker; everything else is
// skipped. The configuration export writes the same fields back out.
#pragma once

struct contest;

// 1 (the default): read_ejudge_conf identifies the contest's own checker of every
// problem without a standard one (which reads the checker files and may write the
// messages of checker_id.h); 0: it does not, and checker_id, checker_file and
// checker_lang of such problems stay 0 and empty. A program that only shows
// standings sets 0.
extern int ej_identify_checkers;

// Largest memory limit stored, in megabytes: a limit times 1024 (kilobytes) still
// fits in an int. Larger limits are stored as this value.
enum { MAX_VM_SIZE_MB = 2097151 };

// Reads "<ejudge_contests_path>/<root_dir>/conf/serve.cfg" (an absolute root_dir
// is used as it stands: "<root_dir>/conf/serve.cfg") into c:
//   - duration and fog_time in seconds from contest_time and board_fog_time
//     (minutes; -1 when the key is absent; a duration of 0 takes the fog time),
//     flag_virtual and flag_no_failed_test_view; cfg_freeze_length and cfg_freeze_after_end
//     from board_fog_time and board_unfog_time (seconds, never negative; -1 when
//     absent), which the runlog does not overwrite; ignore_ce from
//     ignore_compile_errors (the bare key or a value other than 0);
//   - problem_table/problem_count, one entry per concrete [problem] section in
//     file order, at most MAX_PROBLEMS (further sections are not stored, but
//     counted: ej_too_large of ejudge/ej_runlog.h then names "problems"); a last
//     section that the end of the file closes is counted too. Abstract problems
//     give the defaults of memory limit, time limit and input/output files.
//     Memory limits are stored in megabytes ("256M" 256, "1G" 1024, "262144K"
//     256, a bare number above 1000000 is bytes, a smaller bare number stays as it
//     is), at most MAX_VM_SIZE_MB; time limits in milliseconds. A problem without a
//     standard checker gets the contest's own (checkers/check_<name>: the known
//     compiled checker gives id 9, else the last source file found sets
//     checker_file and checker_lang 1 C, 2 C++, 3 Java, 4 Pascal, 5 Delphi, 6 jar),
//     unless ej_identify_checkers is 0.
//     A path that does not fit its field is not stored (the field stays empty).
//     `id = N` gives the problem's ejudge id (cfg_id; 0 when absent) and
//     acm_run_penalty its minutes per rejected run (has_acm_run_penalty; an
//     abstract problem's value reaches the later problems without one); both keys
//     count only when written exactly so. Every stored problem gets cfg_names 1.
//   - config_loaded = 1.
// Writes the messages of checker_id.h for a missing or unknown compiled checker,
// and "OLD config detected!\n" when only an old generic tester gives the memory
// limit (the problems without a limit then take it). Both go to stderr and do not
// stop the reading.
// Returns 1 after a complete read; -1 when c is null, root_dir is empty or the file
// cannot be opened (c is then unchanged).
int read_ejudge_conf(contest *c);
