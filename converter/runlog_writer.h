// runlog_writer.h - the contest written as an ejudge runlog document.
//
// The runlog is the converter's default output: one element per line, attribute
// values in double quotes written as they stand (nothing escaped), text bytes
// copied without recoding under a koi8-r declaration. It lists the contestants,
// the languages (and one extra language, "ufl", for runs whose language the log
// did not declare), the problems (in a tcm contest each problem but the last is
// followed by its TC twin) and the kept submissions in sorted order as runs.
#pragma once

#include <cstdio>

namespace bridge
{

// Writes the runlog of the converter's tables to out. use_logins chooses logins
// over screen names as user names; remove_empty leaves out contestants without a
// kept submission.
// Returns 0, or -1 when out reports a write error (out is not flushed here: the
// caller flushes it and checks again).
int write_runlog(FILE *out);

} // namespace bridge
