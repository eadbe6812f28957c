// side_files.h - the name table, the language data and the MLR language table.
//
// The name table (--nametable) gives every contestant login a stable number across
// runs: it is loaded before the log and rewritten after a successful run, one entry
// a line, "<number> <login>". The language data (--mlr-languages) gives a type and
// a source suffix to language short names, one "<shortname>;<type>;<.ext>" a line.
// The MLR table (--mlr-table) writes the log's languages as [language] sections of
// ejudge's contest configuration.
//
// The name table and the MLR table are opened when the run starts, before anything
// is written on standard output, and written at its end; each is replaced by rename
// (replace_file.h), so it is always either the old file or the new one. Runs that
// share a name table take turns. The language data is optional: a file that is not
// there changes nothing.
#pragma once

namespace bridge
{

// How long a run waits for another run that holds the name table.
enum { NAME_TABLE_WAIT_SECONDS = 30 };

// Opens the name table at path (symbolic links followed) for this run: takes the
// run's lock on it, waiting up to NAME_TABLE_WAIT_SECONDS for another run that
// holds it; loads it into loaded, one entry per line: each line, whole, is read
// as "%d %[^\n]" would read it, a trailing carriage return not being part of the
// login, or, as write_name_table() writes a login that this would not give back,
// as "<number>=\"<login>\"", the login being every byte between the first double
// quote and the last. A UTF-8 byte order mark at the start of the file is no
// part of the first line; a line of blanks only is skipped; a line that does not
// begin with a number is kept as it stands, counting in the table's size. Logins
// are kept whole, numbers clamped to the int range. Then makes the new file that
// write_name_table() fills. A table not there yet starts empty.
// Returns 0; -1 when the table exists but cannot be opened or read; -2 when it
// holds more lines than the name table's capacity; -3 when no new file (or lock
// file) can be made beside it, with errno telling why; -4 when another run still
// holds it after the wait; -5 when a table that is not a regular file (a device)
// cannot be opened for writing (errno). On every failure the run must stop before
// it writes anything: the table is left alone.
int open_name_table(const char *path);

// Applies the language data file named by argv[add_langinfo], when add_langinfo is
// set: for each line (up to 999 bytes) holding short name, type and suffix, the
// first language with that short name takes the type and the suffix (cut to 99
// bytes). Lines that do not give all three fields, and lines naming a language the
// log did not declare, change nothing.
// Returns 0 when the data was applied, the option is not set or the file cannot be
// opened; -1 when reading failed after the open.
int read_mlr_data(char *const *argv);

// Opens the MLR table at path (symbolic links followed) for this run: makes the new
// file that write_mlr_table() fills.
// Returns 0; -3 when no new file can be made beside it (errno tells why); -5 when a
// table that is not a regular file cannot be opened for writing (errno).
int open_mlr_table(const char *path);

// Writes the MLR language table of langs to the file opened by open_mlr_table()
// and puts it in place; with --ejudge-import (and no --output-testsys) it ends
// with the runlog's extra language "ufl", id n_langs + 1. Returns 0, or -1 when a write failed (the
// old table then stays as it was).
int write_mlr_table();

// Writes every entry of loaded in table order, "%d %s\n" each, to the file opened
// by open_name_table() and puts it in place (the link stays when the table was
// reached through one). A login that "%d %[^\n]" would not read back as it is
// (one that begins with a blank or ends with a carriage return) is written
// "%d=\"%s\"\n" instead, a form that no table written as "%d %s\n" holds; a kept
// line is written as it stood, and a byte order mark that began the table begins
// it again.
// Returns 0, or -1 when a write failed (the old table then stays as it was, and no
// new file is left).
int write_name_table();

} // namespace bridge
