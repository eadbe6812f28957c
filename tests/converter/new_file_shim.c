// new_file_shim.c - a preloaded library that puts logbridge's side files in the
// situations a test run cannot otherwise make.
//
// With SHIM_NO_UNNAMED=1 in the environment, open() of an unnamed file (O_TMPFILE)
// fails with EOPNOTSUPP, as on a file system that has none, so the run falls back
// to a named new file. With SHIM_TAKE_NAME=<prefix>, the first linkat() that names
// a path beginning with <prefix> finds that path taken: the shim makes a file of
// its own there (holding "taken\n") before the real call, which then fails with
// EEXIST, as when another program got the name first. Every other call goes
// through unchanged. With SHIM_LOG=<path>, the shim appends to that file a line
// for each refused unnamed file ("unnamed refused"), each taken name ("taken
// <path>") and each fchmod() ("fchmod <descriptor>"), which the converter calls
// on every new file it makes, so a test can tell which descriptor the file got.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

typedef int (*open_call)(const char *, int, ...);
typedef int (*linkat_call)(int, const char *, int, const char *, int);
typedef int (*fchmod_call)(int, mode_t);

static void note(const char *what, const char *detail)
{
    const char *const log = getenv("SHIM_LOG");
    if (!log)
        return;
    char line[4200];
    const int n =
        snprintf(line, sizeof line, "%s%s%s\n", what, detail ? " " : "", detail ? detail : "");
    if (n <= 0 || (size_t)n >= sizeof line)
        return;
    const int errno_before = errno;
    const int fd = openat(AT_FDCWD, log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd >= 0) {
        const ssize_t written = write(fd, line, (size_t)n);
        (void)written;
        close(fd);
    }
    errno = errno_before;
}

static int refused_unnamed(int flags)
{
#ifdef O_TMPFILE
    const char *const no_unnamed = getenv("SHIM_NO_UNNAMED");
    if ((flags & O_TMPFILE) == O_TMPFILE && no_unnamed && strcmp(no_unnamed, "1") == 0) {
        note("unnamed refused", NULL);
        errno = EOPNOTSUPP;
        return 1;
    }
#else
    (void)flags;
#endif
    return 0;
}

static int forward_open(const char *name, const char *path, int flags, mode_t mode)
{
    const open_call real = (open_call)dlsym(RTLD_NEXT, name);
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(path, flags, mode);
}

// The mode argument is there when the flags create a file.
static mode_t mode_of(int flags, va_list args)
{
#ifdef O_TMPFILE
    if ((flags & O_CREAT) || (flags & O_TMPFILE) == O_TMPFILE)
        return (mode_t)va_arg(args, int);
#else
    if (flags & O_CREAT)
        return (mode_t)va_arg(args, int);
#endif
    return 0;
}

int open(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    if (refused_unnamed(flags))
        return -1;
    return forward_open("open", path, flags, mode);
}

int open64(const char *path, int flags, ...)
{
    va_list args;
    va_start(args, flags);
    const mode_t mode = mode_of(flags, args);
    va_end(args);
    if (refused_unnamed(flags))
        return -1;
    return forward_open("open64", path, flags, mode);
}

int linkat(int old_dir, const char *old_path, int new_dir, const char *new_path, int flags)
{
    static int taken;
    const char *const prefix = getenv("SHIM_TAKE_NAME");
    if (!taken && prefix && strncmp(new_path, prefix, strlen(prefix)) == 0) {
        taken = 1;
        const int fd = openat(new_dir, new_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            const ssize_t written = write(fd, "taken\n", 6);
            (void)written;
            close(fd);
            note("taken", new_path);
        }
    }
    const linkat_call real = (linkat_call)dlsym(RTLD_NEXT, "linkat");
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(old_dir, old_path, new_dir, new_path, flags);
}

int fchmod(int fd, mode_t mode)
{
    char number[16];
    snprintf(number, sizeof number, "%d", fd);
    note("fchmod", number);
    const fchmod_call real = (fchmod_call)dlsym(RTLD_NEXT, "fchmod");
    if (!real) {
        errno = ENOSYS;
        return -1;
    }
    return real(fd, mode);
}
