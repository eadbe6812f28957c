// web/source_zip.h - a zip archive of one file, built in memory: the form in which
// the jury's Contest API hands out a submission's source (web/contest_api.h).
#pragma once

#include <string>

// Builds the zip archive that holds exactly one file, `name` (at the archive's
// root) with the bytes of `content`, deflated, its modification time `mtime` (a
// time_t; a zip stores it as local time, to two seconds), and sets *zip to the
// archive's bytes.
// Returns 0 with *zip set; -1 when name is null or empty, or zip is null; -2 when
// the archive cannot be built (zlib fails, or the file or its name passes what a
// zip without its zip64 records holds: 4 GiB, 65535 bytes). *zip is untouched on
// every failure.
int source_zip(const char *name, const std::string &content, long long mtime, std::string *zip);
