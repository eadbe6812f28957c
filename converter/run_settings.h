// run_settings.h - the nine option settings of one logbridge run.
//
// run_settings.cpp defines them as 0; main.cpp fills them from the command line
// before any phase runs; the phases only read them. A flag option (use_logins, remove_empty,
// output_testsys, ejudge_import) is 1 when given. An option with an argument holds the position
// of that argument in argv (always 2 or more), so a phase reads the text as
// argv[setting]. 0 always means that the option was not given.
#pragma once

namespace bridge
{

extern int is_nametable;      // -n, --nametable: name table read and rewritten
extern int generate_langfile; // -M, --mlr-table: language table written at the end
extern int use_logins;        // -l, --use-logins: runlog user names are logins
extern int add_langinfo;      // -m, --mlr-languages: language data read after the log
extern int is_startat;        // -s, --startat: start time of the elapsed time
extern int remove_empty;      // -e, --remove-empty: runlog lists only contestants with runs
extern int output_testsys;    // -t, --output-testsys: testsys event log instead of the runlog
extern int login_format;      // -r, --login-format: contestant numbers from the login
extern int ejudge_import;     // -j, --ejudge-import: a runlog that ejudge itself imports

} // namespace bridge
