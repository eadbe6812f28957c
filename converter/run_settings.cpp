// run_settings.cpp - the option settings of one logbridge run, 0 until main()
// fills them from the command line (the converter's fuzz target runs with them
// all 0).
#include "run_settings.h"

namespace bridge
{

int is_nametable = 0;
int generate_langfile = 0;
int use_logins = 0;
int add_langinfo = 0;
int is_startat = 0;
int remove_empty = 0;
int output_testsys = 0;
int login_format = 0;
int ejudge_import = 0;

} // namespace bridge
