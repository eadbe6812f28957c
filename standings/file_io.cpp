// file_io.cpp - whole files of the standings program: read, written, replaced.
#include "file_io.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <unistd.h>

std::string read_all(int fd)
{
    std::string text;
    char piece[65536];
    for (;;) {
        const ssize_t n = ::read(fd, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        // End of file (0) and an error (-1) leave the loop alike, so the caller gets the bytes
        // read so far.
        if (n <= 0)
            break;
        text.append(piece, static_cast<size_t>(n));
    }
    return text;
}

std::string file_bytes(const std::string &path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::string();
    const std::string text = read_all(fd);
    ::close(fd);
    return text;
}

bool write_all(int fd, const char *data, size_t n)
{
    while (n > 0) {
        const ssize_t put = ::write(fd, data, n);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        // A write may take only part: of 10 bytes with 4 put, the next round offers the 6 left.
        data += put;
        n -= static_cast<size_t>(put);
    }
    return true;
}

bool replace_by_rename(const std::string &path, const std::string &text)
{
    // Beside path, so the rename stays within one folder; the pid keeps processes writing the same
    // path apart.
    const std::string temp = path + ".new." + std::to_string(static_cast<long>(::getpid()));
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    const bool written = write_all(fd, text.data(), text.size());
    // close comes first so that fd is released even after a failed write; rename runs only when
    // both succeeded.
    if (::close(fd) != 0 || !written || ::rename(temp.c_str(), path.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    return true;
}
