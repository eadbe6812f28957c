// replace_file.h - a side file rewritten whole, never half-written.
//
// A regular side file (or one not there yet) is replaced by renaming a complete,
// synced new file over it, never rewritten in place. The new file is made when the
// run starts, so that a directory where none can be made stops the run before
// anything is written on standard output. It is an unnamed file (O_TMPFILE) that
// gets its name beside the target only just before the rename, so a run killed at
// any other moment leaves nothing behind. Where the file system has no unnamed
// files it is a named file beside the target from the start, removed on every way
// out that can be caught: a failed write, the end of the run, and the signals that
// end a process (SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGALRM, SIGTERM, SIGUSR1,
// SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF). The name is "<target>.new" when the
// caller holds a lock on the target, so that a file left there by a killed run is
// removed by the next one; otherwise a unique "<target>.XXXXXX". A side file of any
// other kind (a device, a FIFO) is opened when the run starts and written in place.
//
// Symbolic links are followed to their target, which is replaced; the link stays.
// Single-threaded.
#pragma once

#include <cstdio>
#include <string>
#include <sys/types.h>

namespace bridge
{

// Follows the symbolic links from path to the file they lead to, which need not
// exist yet; a relative link is taken from the link's own directory.
// Returns 0 with *target set (path itself when it is no link); -1 with errno set
// (ELOOP after 40 links, or the error of readlink()).
int resolve_target(const char *path, std::string *target);

class replacement
{
  public:
    replacement() = default;
    replacement(const replacement &) = delete;
    replacement &operator=(const replacement &) = delete;
    // A new file that was not put in place is removed; the target stays as it was.
    ~replacement();

    // Gets ready to replace target (a path from resolve_target()). held tells
    // that the caller holds the target's lock for the whole run, so the new file
    // may use the name "<target>.new" (and a file found there is removed). The new
    // file takes the mode of the old one (and its owner and group where the run
    // may give them), or 0666 less the umask when there was none.
    // Returns 0; -1 when no new file can be made beside a regular or missing
    // target (errno tells why: ENOENT or ENOTDIR for a missing directory,
    // ENAMETOOLONG for a name without room for the suffix, EACCES, EROFS, ENOSPC);
    // -2 when a target of another kind cannot be opened for writing (errno).
    int open(const std::string &target, bool held);

    // The stream that takes the new contents; null until open() succeeded.
    FILE *out() const
    {
        return out_;
    }

    // Puts the new contents in place: flushes and syncs the new file, then renames
    // it over the target (or, in place, flushes the stream).
    // Returns 0; -1 when a write, the sync or the rename failed (errno set), the
    // target then as it was and no new file left.
    int commit();

  private:
    void discard();

    std::string target_;
    std::string temp_; // the name of a named new file; empty for an unnamed one
    FILE *out_ = nullptr;
    int slot_ = -1; // the signal-time cleanup entry of a named new file
    bool in_place_ = false;
    bool held_ = false;
};

} // namespace bridge
