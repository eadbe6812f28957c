// support/test_files.h - fixture paths, scratch directories, whole files, captured
// output and the environment, for the unit tests.
//
// Every helper is inline, so a test program needs no extra source: a unit test
// includes "support/test_files.h" and calls qor_test::write_file() and the rest.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace qor_test
{

// The directory of the test's fixture files: "$QOR_TEST_DATA/data", or "./data"
// when QOR_TEST_DATA is unset.
inline std::string data_dir()
{
    const char *const dir = std::getenv("QOR_TEST_DATA");
    return std::string(dir ? dir : ".") + "/data";
}

// Makes a new, empty directory "/tmp/<prefix>.XXXXXX" (mkdtemp fills in the X's).
// Returns its path, or "" when it cannot be made.
inline std::string make_temp_dir(const char *prefix)
{
    std::string path = std::string("/tmp/") + prefix + ".XXXXXX";
    if (!mkdtemp(&path[0]))
        return "";
    return path;
}

// Removes dir and everything below it. Does nothing for "" or a path that is gone.
inline void remove_tree(const std::string &dir)
{
    if (dir.empty())
        return;
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// A scratch directory for as long as the object lives: the constructor makes it as
// make_temp_dir(prefix) does, the destructor removes it with all it holds.
class temp_dir
{
  public:
    explicit temp_dir(const char *prefix) : path_(make_temp_dir(prefix)) {}
    ~temp_dir()
    {
        remove_tree(path_);
    }
    temp_dir(const temp_dir &) = delete;
    temp_dir &operator=(const temp_dir &) = delete;

    // The directory's path, or "" when it could not be made.
    const std::string &path() const
    {
        return path_;
    }

  private:
    const std::string path_;
};

// Writes bytes (zero bytes included) to path, replacing what it held; the
// directory must exist. Returns true when the file was written, false when it
// could not be opened or written.
inline bool write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    out.close();
    return !out.fail();
}

// The whole content of path, byte for byte; "" when it cannot be opened.
inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// What is left in stream f, from where it stands to its end; f is then at its end.
inline std::string rest_of(FILE *f)
{
    std::string rest;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        rest.append(buf, n);
    return rest;
}

// What fn() prints on standard output. Captures do not nest: fn must not capture.
template <class Fn> std::string stdout_of(Fn &&fn)
{
    testing::internal::CaptureStdout();
    fn();
    return testing::internal::GetCapturedStdout();
}

// What fn() prints on standard error. Captures do not nest: fn must not capture.
template <class Fn> std::string stderr_of(Fn &&fn)
{
    testing::internal::CaptureStderr();
    fn();
    return testing::internal::GetCapturedStderr();
}

// Sets environment variable `name` for as long as the object lives: set() gives it
// a value, and the destructor gives back the value it had before, or unsets it when
// it had none. A caller that reads the variable through a cache (TZ and tzset())
// refreshes the cache itself.
class scoped_env
{
  public:
    explicit scoped_env(const char *name)
        : name_(name), had_value_(std::getenv(name) != nullptr),
          old_value_(had_value_ ? std::getenv(name) : "")
    {
    }
    ~scoped_env()
    {
        if (had_value_)
            setenv(name_.c_str(), old_value_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    scoped_env(const scoped_env &) = delete;
    scoped_env &operator=(const scoped_env &) = delete;

    // Gives the variable this value. Returns 0, or -1 when the environment refuses it.
    int set(const char *value) const
    {
        return setenv(name_.c_str(), value, 1);
    }

  private:
    const std::string name_;
    const bool had_value_;
    const std::string old_value_;
};

// A text of n_picks draws, for tests that feed a reader arbitrary bytes. Each draw
// steps the linear congruential sequence seed = seed * 1103515245 + 12345 and takes
// (seed >> 16) % (N + 1): a number below N appends that piece (a piece that is
// "\0" appends one zero byte), N appends the byte seed >> 8. The same pieces, count
// and seed always give the same text.
template <size_t N>
std::string random_text(const char *const (&pieces)[N], int n_picks, unsigned seed)
{
    std::string text;
    for (int i = 0; i < n_picks; i++) {
        seed = seed * 1103515245u + 12345u;
        const unsigned pick = (seed >> 16) % (N + 1);
        if (pick == N)
            text += static_cast<char>(seed >> 8);
        else
            text.append(pieces[pick], std::strlen(pieces[pick]) + (pieces[pick][0] == '\0'));
    }
    return text;
}

} // namespace qor_test
