// side_files.h - the name table, the language data and the MLR language table.
//
// The name table (--nametable) gives every contestant login a stable number across
// runs: it is loaded before the log and rewritten after a successful run, one entry
// a line, "<number> <login>". The language data (--mlr-languages) gives a type and
// a source suffix to language short names, one "<shortname>;<type>;<.ext>" a line.
// The MLR table (--mlr-table) writes the log's languages as [language] sections of
// ejudge's contest configuration.
//
// A side file that cannot be opened is passed over without a message. A side file
// that opens but then fails is reported by the caller through the result.
#pragma once

namespace bridge
{

// Loads the name table at path into loaded, one entry per line: each line (up to
// 999 bytes; a longer one is taken in pieces) is read as "%d %[^\n]" would read it,
// and every line makes an entry, one that does not scan with number 0 and an empty
// login. Logins are cut to 99 bytes, numbers clamped to the int range.
// Returns 0 when the table was loaded or could not be opened (it then stays empty);
// -1 when reading failed after the open; -2 when the file holds more lines than the
// name table's capacity. On -1 and -2 the run must stop: the file is left alone.
int load_name_table(const char *path);

// Applies the language data file named by argv[add_langinfo], when add_langinfo is
// set: for each line (up to 999 bytes) holding short name, type and suffix, the
// first language with that short name takes the type and the suffix (cut to 99
// bytes). Lines that do not give all three fields, and lines naming a language the
// log did not declare, change nothing.
// Returns 0 when the data was applied, the option is not set or the file cannot be
// opened; -1 when reading failed after the open.
int read_mlr_data(char *const *argv);

// Writes the MLR language table of langs to path (created or emptied).
// Returns 0 when it was written or could not be opened (nothing written); -1 when
// a write failed.
int write_mlr_table(const char *path);

// Rewrites the name table at path with every entry of loaded in table order,
// "%d %s\n" each. A regular file (or a missing one) is replaced atomically: the
// table is written to a temporary file in the same directory, which is renamed
// over the old one only when it was written completely, so the old table stays
// whole whatever happens. Any other kind of file (a device, a FIFO), a symbolic
// link to a table not yet there, and a table beside which no temporary file can
// be made are written in place. A table that existed but could not be read by
// load_name_table() is not rewritten, so that its entries are not lost.
// Returns 0 when it was written, passed over, or could not be opened; -1 when a
// write failed (no temporary file is left, and a table that was to be replaced
// through one is unchanged).
int write_name_table(const char *path);

} // namespace bridge
