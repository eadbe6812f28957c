// runlog_writer.h - the contest written as an ejudge runlog document.
//
// The runlog is the converter's default output: one element per line, attribute
// values in double quotes written as they stand (nothing escaped), text bytes
// copied without recoding under a koi8-r declaration. It lists the contestants,
// the languages (and one extra language, "ufl", for runs whose language the log
// did not declare), the problems (in a tcm contest each problem but the last is
// followed by its TC twin) and the kept submissions in sorted order as runs.
//
// With --ejudge-import the runlog is one that ejudge's own import accepts: each
// score is a whole number (the nearest one), each run's nsec carries the
// milliseconds of its submission (the caller has ordered the runs of each second
// by them), a run that would repeat the one before it in time, nsec, contestant,
// problem and language gets an nsec one higher, and the root carries the start
// time when one was given, and in a tcm contest the last problem too is followed
// by its TC twin when an accepted TC submission is on it. The caller refuses
// verdicts ejudge does not know first.
#pragma once

#include <cstdio>

namespace bridge
{

// Writes the runlog of the converter's tables to out. use_logins chooses logins
// over screen names as user names; remove_empty leaves out contestants without a
// kept submission; ejudge_import writes the runlog for ejudge's import, with
// start_time (from format_start_time(); null or empty for none) on its root.
// Returns 0, or -1 when out reports a write error (out is not flushed here: the
// caller flushes it and checks again).
int write_runlog(FILE *out, const char *start_time);

// Counts the kept submissions whose verdict ejudge's import refuses: all but its
// final verdicts OK CE RT TL PE WA CF PT AC IG DQ PD ML SE SY SV WT PR SM RJ SK, in
// any letter case. *first is set to the first such verdict in run order (or to
// null when there is none).
int count_unknown_verdicts(const char **first);

// Counts the kept submissions whose score the runlog for ejudge's import changes:
// a score with a fraction, or one beyond the int range.
int count_rounded_scores();

} // namespace bridge
