// file_io.h - whole files of the standings program: read, written, replaced.
#pragma once

#include <cstddef>
#include <string>

// The bytes of fd up to its end or the first error, a read a signal interrupts
// retried.
std::string read_all(int fd);

// The bytes of the file at path; "" when it cannot be opened.
std::string file_bytes(const std::string &path);

// Writes the n bytes at data to fd, a write a signal interrupts retried. Returns
// false when a write fails.
bool write_all(int fd, const char *data, size_t n);

// Replaces the file at path by one of text: writes path.new.<pid> (mode 0644) and
// renames it over path, so that a reader never sees half of it. Returns false, the
// new file removed and path as it was, when that fails.
bool replace_by_rename(const std::string &path, const std::string &text);
