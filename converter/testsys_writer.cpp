// testsys_writer.cpp - the testsys event log and its elapsed time.
//
// The header's state depends on the elapsed time alone: from five hours (18000 s)
// on the results are final whatever the contest's own length; before that the
// contest is running and the header adds "@freeze 300".
#include "testsys_writer.h"

#include "log_reader.h"
#include "number_text.h"

#include "core/internal/number_scan.h"

#include <cerrno>
#include <climits>
#include <ctime>

namespace bridge
{

namespace
{

struct start_moment {
    int day, month, year, hours, minutes, seconds;
};

// The six numbers of a start text; false when one of them or a separator is
// missing.
bool scan_start_time(const char *text, start_moment *m)
{
    int *const field[6] = {&m->day, &m->month, &m->year, &m->hours, &m->minutes, &m->seconds};
    const char separator[6] = {0, '.', '.', ',', ':', ':'};
    const char *p = text;
    for (int i = 0; i < 6; ++i) {
        if (separator[i]) {
            if (*p != separator[i])
                return false;
            ++p;
        }
        if (!read_int(p, field[i], &p))
            return false;
    }
    return true;
}

// The moment of a start text as seconds since the epoch, read as local time with
// the system deciding on daylight saving. Returns 0, or -1 when the text lacks a
// number or the moment is not a time the system can represent.
int start_seconds(const char *text, std::time_t *start)
{
    start_moment m;
    if (!scan_start_time(text, &m))
        return -1;
    std::tm t{};
    t.tm_mday = m.day;
    t.tm_mon = clamp_to_int(static_cast<long long>(m.month) - 1);
    t.tm_year = clamp_to_int(static_cast<long long>(m.year) - 1900);
    t.tm_hour = m.hours;
    t.tm_min = m.minutes;
    t.tm_sec = m.seconds;
    t.tm_isdst = -1;
    errno = 0;
    *start = std::mktime(&t);
    return *start == static_cast<std::time_t>(-1) && errno != 0 ? -1 : 0;
}

} // namespace

int check_start_time(const char *text)
{
    start_moment m;
    return scan_start_time(text, &m) ? 0 : -1;
}

int elapsed_time(const char *start_text, int *elapsed)
{
    if (!start_text || !start_text[0]) {
        *elapsed = n_submits > 0 ? base[n_submits - 1].time : 0;
        return 0;
    }
    std::time_t start = 0;
    if (start_seconds(start_text, &start) != 0)
        return -1;
    const std::time_t now = std::time(nullptr);
    // Both are 64-bit and within a few hundred billion years of each other, so
    // the difference cannot overflow.
    *elapsed = clamp_to_int(static_cast<long long>(now) - static_cast<long long>(start));
    return 0;
}

int format_start_time(const char *start_text, char *out, size_t size)
{
    std::time_t start = 0;
    std::tm t{};
    if (start_seconds(start_text, &start) != 0 || !localtime_r(&start, &t))
        return -1;
    // ejudge keeps a start as seconds since 1970 and writes its year in four
    // digits; a moment the calendar carries outside those years (00.00.0000 is
    // the 30th of November of the year -1) is no start it could take.
    const long long year = t.tm_year + 1900LL;
    if (year < 1970 || year > 9999 || std::strftime(out, size, "%Y/%m/%d %H:%M:%S", &t) == 0)
        return -1;
    return 0;
}

int write_testsys(FILE *out, int elapsed)
{
    if (contest_name[0])
        std::fprintf(out, "@contest \"%s\"\n", contest_name);
    std::fprintf(out, "@contlen %lld\n", contest_length / 60000);
    std::fprintf(out, "@now %d\n", elapsed);
    if (elapsed > 17999)
        std::fputs("@state RESULTS\n", out);
    else
        std::fputs("@state RUNNING\n@freeze 300\n", out);
    const int n_problem_lines = is_tcm ? (n_problems > 0 ? 2 * n_problems - 1 : 0) : n_problems;
    std::fprintf(out, "@problems %d\n", n_problem_lines);
    std::fprintf(out, "@teams %d\n", n_users);
    std::fprintf(out, "@submissions %d\n", n_submits);

    for (int i = 0; i < n_problems; ++i) {
        const problem_rec &p = problems[i];
        std::fprintf(out, "@p %s,%s,20,0\n", p.title, p.long_name);
        if (is_tcm && i + 1 < n_problems)
            std::fprintf(out, "@p TC_%s,%s,20,0\n", p.title, p.long_name);
    }
    for (int i = 0; i < n_users; ++i) {
        const user_rec &u = users[i];
        if (u.participation == PART_ORDINARY)
            std::fprintf(out, "@t %02d,0,1,\"%s\"\n", u.number, u.screen_name);
    }
    for (int i = 0; i < n_submits; ++i) {
        const submit_rec &s = base[i];
        const char *const title = problems[s.problem].title;
        if (s.tc_mark == 1)
            std::fprintf(out, "@s %02d,TC_%s,1,%d,%s", s.user, title, s.time, s.status);
        else
            std::fprintf(out, "@s %02d,%s,%d,%d,%s", s.user, title, 1, s.time, s.status);
        if (s.test != 0)
            std::fprintf(out, ",%d", s.test);
        std::fputc('\n', out);
    }
    return std::ferror(out) ? -1 : 0;
}

} // namespace bridge
