// fuzz_converter.cpp - arbitrary text converted as a contest log, end to end.
//
// logbridge fills its tables once per process, so each input is converted in a
// child process: it reads the input as the contest log, orders the kept
// submissions and writes the runlog and the testsys event log, as logbridge does
// without options, then the runlog for ejudge's import, as with -j. The child
// must end with status 0, or with the status of a bad log or a failed read; a
// sanitizer report or a crash shows as any other end. Both runlogs must stay one
// element per line, each line after its leading blanks being a single "<...>"
// element, since runlist reads them by lines.
#include "fuzz_check.h"
#include "log_reader.h"
#include "run_settings.h"
#include "runlog_writer.h"
#include "testsys_writer.h"

#include <cerrno>
#include <cstdint>
#include <cstring>

#include <sys/wait.h>
#include <unistd.h>

namespace
{

enum { CHILD_OK = 0, CHILD_BAD_LOG = 10, CHILD_READ_FAILED = 11, CHILD_NO_FILE = 12 };

// The conversion in the child; returns its exit status.
int convert(const std::string &log, const std::string &runlog, const std::string &events,
            const std::string &import)
{
    FILE *const in = std::fopen(log.c_str(), "r");
    if (!in)
        return CHILD_NO_FILE;
    const int read = bridge::read_contest_log(in, nullptr);
    std::fclose(in);
    if (read == 1)
        return CHILD_BAD_LOG;
    if (read != 0)
        return CHILD_READ_FAILED;
    bridge::sort_kept_submissions();
    FILE *const out = std::fopen(runlog.c_str(), "w");
    if (!out)
        return CHILD_NO_FILE;
    bridge::write_runlog(out, nullptr);
    if (std::fclose(out) != 0)
        return CHILD_NO_FILE;
    FILE *const ev = std::fopen(events.c_str(), "w");
    if (!ev)
        return CHILD_NO_FILE;
    bridge::write_testsys(ev, 0);
    if (std::fclose(ev) != 0)
        return CHILD_NO_FILE;
    bridge::ejudge_import = 1;
    bridge::order_by_milliseconds();
    FILE *const im = std::fopen(import.c_str(), "w");
    if (!im)
        return CHILD_NO_FILE;
    bridge::write_runlog(im, "2026/12/20 10:00:00");
    return std::fclose(im) == 0 ? CHILD_OK : CHILD_NO_FILE;
}

void check_one_element_per_line(const std::string &text)
{
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t nl = text.find('\n', pos);
        FUZZ_CHECK(nl != std::string::npos); // every line ends with its line feed
        size_t start = pos;
        while (start < nl && text[start] == ' ')
            start++;
        FUZZ_CHECK(nl - start >= 2 && text[start] == '<' && text[nl - 1] == '>');
        pos = nl + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const std::string log = fuzz_scratch_dir() + "/log.xml";
    static const std::string runlog = fuzz_scratch_dir() + "/runlog.xml";
    static const std::string events = fuzz_scratch_dir() + "/events.txt";
    static const std::string import = fuzz_scratch_dir() + "/import.xml";
    fuzz_write_file(log, data, size);
    (void)std::remove(runlog.c_str());
    std::fflush(nullptr);
    const pid_t child = fork();
    FUZZ_CHECK(child >= 0);
    if (child == 0)
        _exit(convert(log, runlog, events, import));
    int status = 0;
    pid_t waited;
    // The fuzzer's timeout alarm may interrupt the wait.
    while ((waited = waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    FUZZ_CHECK(waited == child);
    FUZZ_CHECK(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    FUZZ_CHECK(code == CHILD_OK || code == CHILD_BAD_LOG || code == CHILD_READ_FAILED);
    if (code == CHILD_OK) {
        check_one_element_per_line(fuzz_read_file(runlog));
        check_one_element_per_line(fuzz_read_file(import));
    }
    return 0;
}
