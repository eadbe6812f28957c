// testsys_writer.h - the contest written as a testsys event log, and the elapsed
// time that its header carries.
//
// The event log has a header (@contest, @contlen, @now, @state and, while the
// contest runs, @freeze), then one @p line per problem (with TC twins in a tcm
// contest), one @t line per ordinary contestant and one @s line per kept
// submission in sorted order.
#pragma once

#include <cstddef>
#include <cstdio>

namespace bridge
{

// Checks a --startat text, "DD.MM.YYYY,HH:MM:SS", read as "%d.%d.%d,%d:%d:%d"
// reads it (text after the six numbers is ignored; values out of their usual range
// are carried over by the calendar, so 32.01 is the first of February).
// Returns 0 when the six numbers are there, -1 otherwise.
int check_start_time(const char *text);

// Works out the elapsed time in seconds: with a start text (not empty, accepted by
// check_start_time()) the current time minus that moment read as local time, the
// system deciding on daylight saving (negative before the start); without one the
// time of the last kept submission after the sort, or 0 when none was kept.
// The result is clamped to the int range.
// Returns 0 with the time in *elapsed, or -1 when the start moment is not a time
// the system can represent.
int elapsed_time(const char *start_text, int *elapsed);

// Writes the moment of a start text (not empty, accepted by check_start_time()) as
// ejudge writes a date and time, "YYYY/MM/DD hh:mm:ss", local time, into out
// (at least 20 bytes; the calendar carries values out of their usual range).
// Returns 0, or -1 when the moment is not a time the system can represent or
// falls outside the years 1970 to 9999 (out is then not to be used).
int format_start_time(const char *start_text, char *out, size_t size);

// Writes the testsys event log of the converter's tables to out, with the elapsed
// time from elapsed_time().
// Returns 0, or -1 when out reports a write error (out is not flushed here).
int write_testsys(FILE *out, int elapsed);

} // namespace bridge
