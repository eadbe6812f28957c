// replace_file.cpp - side files replaced by rename.
//
// The unnamed new file is linked under its name and renamed over the target straight
// away, with every signal that can be held held, so the only moment at which a name
// of it can be left behind is between those two calls, and only by SIGKILL (or the
// machine stopping). No call of the system gives an unnamed file the place of a
// named one in one step. Under the target's lock that name is "<target>.new", so
// the next run that takes the lock removes what such a kill left.
// Linking by descriptor needs a privilege (linkat with AT_EMPTY_PATH); without it
// the file is linked through /proc/self/fd. Where neither can work, or the file
// system has no unnamed files, the new file is named from the start and a handler
// of the ending signals removes it.
#include "replace_file.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace bridge
{

namespace
{

// Named new files that a signal ending the run must remove. The handler reads only
// these plain arrays, so it stays async-signal-safe.
enum { CLEANUP_SLOTS = 4 };
char cleanup_path[CLEANUP_SLOTS][PATH_MAX];
volatile sig_atomic_t cleanup_used[CLEANUP_SLOTS];

const int ending_signals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGPIPE,   SIGALRM, SIGTERM,
                              SIGUSR1, SIGUSR2, SIGXCPU, SIGVTALRM, SIGPROF};

void remove_new_files(int sig)
{
    for (int i = 0; i < CLEANUP_SLOTS; ++i) {
        if (cleanup_used[i])
            unlink(cleanup_path[i]);
    }
    // The handler was reset to the default action on entry: raised again, the
    // signal ends the run once the handler returns.
    raise(sig);
}

// Installs remove_new_files() for the ending signals, once. A signal that the
// caller of the run set to be ignored stays ignored.
void install_cleanup()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    struct sigaction act;
    std::memset(&act, 0, sizeof act);
    act.sa_handler = remove_new_files;
    sigemptyset(&act.sa_mask);
    for (const int sig : ending_signals)
        sigaddset(&act.sa_mask, sig);
    act.sa_flags = SA_RESETHAND;
    for (const int sig : ending_signals) {
        struct sigaction old;
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN)
            continue;
        sigaction(sig, &act, nullptr);
    }
}

// Holds every signal that can be held for as long as it lives.
class signals_held
{
  public:
    signals_held()
    {
        sigset_t all;
        sigfillset(&all);
        sigprocmask(SIG_BLOCK, &all, &old_);
    }
    ~signals_held()
    {
        sigprocmask(SIG_SETMASK, &old_, nullptr);
    }
    signals_held(const signals_held &) = delete;
    signals_held &operator=(const signals_held &) = delete;

  private:
    sigset_t old_;
};

// The suffixes of a new file's name: a dot and six characters that make it unique,
// or the one name that a caller holding the target's lock uses.
const char temp_suffix[] = ".XXXXXX";
const size_t temp_suffix_len = sizeof temp_suffix - 1;
const char held_suffix[] = ".new";

std::string directory_of(const std::string &path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Whether a name of target with a suffix of suffix_len bytes fits the file system.
bool room_for_suffix(const std::string &target, const std::string &dir, size_t suffix_len)
{
    if (target.size() + suffix_len >= PATH_MAX)
        return false;
    const size_t slash = target.rfind('/');
    const size_t base_len = slash == std::string::npos ? target.size() : target.size() - slash - 1;
    const long name_max = pathconf(dir.c_str(), _PC_NAME_MAX);
    return name_max <= 0 || base_len + suffix_len <= static_cast<size_t>(name_max);
}

// Whether an unnamed file can later be given a name: by descriptor, which needs a
// privilege that root has, or through /proc/self/fd.
bool can_link_unnamed()
{
    return geteuid() == 0 || access("/proc/self/fd", X_OK) == 0;
}

// Gives the unnamed file fd the name path.
int link_unnamed(int fd, const char *path)
{
    if (linkat(fd, "", AT_FDCWD, path, AT_EMPTY_PATH) == 0)
        return 0;
    if (errno != ENOENT && errno != EPERM)
        return -1;
    char proc_path[64];
    std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
    return linkat(AT_FDCWD, proc_path, AT_FDCWD, path, AT_SYMLINK_FOLLOW);
}

// Links the unnamed file fd beside target under a name that is not taken yet and
// stores that name in *name.
int link_fresh_name(int fd, const std::string &target, std::string *name)
{
    static const char digits[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    unsigned long long seed = static_cast<unsigned long long>(now.tv_nsec) ^
                              (static_cast<unsigned long long>(getpid()) << 32);
    for (int attempt = 0; attempt < 100; ++attempt) {
        *name = target;
        name->push_back('.');
        for (size_t i = 1; i < temp_suffix_len; ++i) {
            seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
            name->push_back(digits[(seed >> 33) % (sizeof digits - 1)]);
        }
        if (link_unnamed(fd, name->c_str()) == 0)
            return 0;
        if (errno != EEXIST)
            return -1;
    }
    return -1;
}

// Makes the named new file, "<target>.new" for a caller that holds the target's
// lock, else "<target>.XXXXXX", and enters it for removal by the signal handler.
// Returns the descriptor, or -1 (errno set, no slot used).
int make_named(const std::string &target, bool held, std::string *temp, int *slot)
{
    int free_slot = -1;
    for (int i = 0; i < CLEANUP_SLOTS; ++i) {
        if (!cleanup_used[i]) {
            free_slot = i;
            break;
        }
    }
    if (free_slot < 0 || target.size() + temp_suffix_len >= PATH_MAX) {
        errno = free_slot < 0 ? EMFILE : ENAMETOOLONG;
        return -1;
    }
    install_cleanup();
    *temp = target + (held ? held_suffix : temp_suffix);
    // Held signals: a name is never made without its entry in the cleanup slots.
    signals_held signals;
    const int fd = held ? ::open(temp->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600)
                        : mkostemp(&(*temp)[0], O_CLOEXEC);
    if (fd < 0)
        return -1;
    std::memcpy(cleanup_path[free_slot], temp->c_str(), temp->size() + 1);
    cleanup_used[free_slot] = 1;
    *slot = free_slot;
    return fd;
}

// Syncs the directory after a rename, so that the new name survives a crash of
// the machine. A directory that cannot be synced changes nothing.
void sync_directory(const std::string &dir)
{
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    fsync(fd);
    close(fd);
}

} // namespace

int resolve_target(const char *path, std::string *target)
{
    std::string p = path;
    for (int links = 0; links <= 40; ++links) {
        struct stat st;
        if (lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = p;
            return 0;
        }
        char to[PATH_MAX];
        const ssize_t n = readlink(p.c_str(), to, sizeof to - 1);
        if (n < 0)
            return -1;
        to[n] = '\0';
        if (to[0] == '/' || p.find('/') == std::string::npos)
            p = to;
        else
            p = p.substr(0, p.rfind('/') + 1) + to;
    }
    errno = ELOOP;
    return -1;
}

replacement::~replacement()
{
    discard();
}

void replacement::discard()
{
    if (out_) {
        std::fclose(out_);
        out_ = nullptr;
    }
    if (!temp_.empty()) {
        unlink(temp_.c_str());
        temp_.clear();
    }
    if (slot_ >= 0) {
        cleanup_used[slot_] = 0;
        slot_ = -1;
    }
}

int replacement::open(const std::string &target, bool held)
{
    discard();
    target_ = target;
    in_place_ = false;
    held_ = held;

    struct stat st;
    const bool exists = stat(target.c_str(), &st) == 0;
    if (exists && !S_ISREG(st.st_mode)) {
        const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
        if (fd < 0)
            return -2;
        out_ = fdopen(fd, "w");
        if (!out_) {
            const int err = errno;
            close(fd);
            errno = err;
            return -2;
        }
        in_place_ = true;
        return 0;
    }

    mode_t mode = 0;
    if (exists) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        mode = 0666 & ~mask;
    }

    // Under the target's lock a file left at the one name by a killed run is
    // nobody's: it goes.
    if (held && unlink((target + held_suffix).c_str()) != 0 && errno != ENOENT)
        return -1;

    int fd = -1;
#ifdef O_TMPFILE
    const std::string dir = directory_of(target);
    fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
        return -1;
    const size_t suffix_len = held ? sizeof held_suffix - 1 : temp_suffix_len;
    if (fd >= 0 && !room_for_suffix(target, dir, suffix_len)) {
        close(fd);
        errno = ENAMETOOLONG;
        return -1;
    }
    if (fd >= 0 && !can_link_unnamed()) {
        close(fd);
        fd = -1;
    }
#endif
    if (fd < 0) {
        fd = make_named(target, held, &temp_, &slot_);
        if (fd < 0)
            return -1;
    }
    // Only the owner may give a file away; the new file then keeps ours.
    if (exists && fchown(fd, st.st_uid, st.st_gid) != 0) {
    }
    out_ = fchmod(fd, mode) == 0 ? fdopen(fd, "w") : nullptr;
    if (!out_) {
        const int err = errno;
        close(fd);
        discard();
        errno = err;
        return -1;
    }
    return 0;
}

int replacement::commit()
{
    if (!out_) {
        errno = EBADF;
        return -1;
    }
    if (in_place_) {
        const bool flushed = std::fflush(out_) == 0 && !std::ferror(out_);
        const int err = errno;
        const bool closed = std::fclose(out_) == 0;
        out_ = nullptr;
        if (!flushed)
            errno = err;
        return flushed && closed ? 0 : -1;
    }

    const int fd = fileno(out_);
    int done = std::ferror(out_) || std::fflush(out_) != 0 || fsync(fd) != 0 ? -1 : 0;
    if (done == 0) {
        signals_held signals;
        if (temp_.empty()) {
            std::string name = target_ + held_suffix;
            done = held_ ? link_unnamed(fd, name.c_str()) : link_fresh_name(fd, target_, &name);
            if (done == 0 && std::rename(name.c_str(), target_.c_str()) != 0) {
                const int err = errno;
                unlink(name.c_str());
                errno = err;
                done = -1;
            }
        } else if (std::rename(temp_.c_str(), target_.c_str()) == 0) {
            temp_.clear();
        } else {
            done = -1;
        }
    }
    const int err = errno;
    discard();
    if (done != 0) {
        errno = err;
        return -1;
    }
    sync_directory(directory_of(target_));
    return 0;
}

} // namespace bridge
