// runlog_writer.cpp - the runlog document, line by line from the tables.
//
// In a tcm contest problem i (1-based) appears under id 2i - 1 and its TC twin
// under 2i, so a run's prob_id is 2i - 1 for an ordinary submission and 2i for an
// accepted TC one. The last problem gets no twin, except in a runlog for ejudge's
// import when an accepted TC submission is on it: the import refuses a run whose
// problem the runlog does not list.
//
// A runlog of a large contest is almost all run lines, so they, and the user
// lines, are assembled by hand in a buffer and written a block at a time, which
// is several times faster than fprintf with ten conversions. The text is the
// same as that of
// "<run run_id=\"%d\" ... score=\"%lf\" ...>": integers in plain decimal, and the
// score, when it is a whole number of moderate size, as its digits followed by
// ".000000"; any other score goes through snprintf("%lf") itself.
#include "runlog_writer.h"

#include "log_reader.h"
#include "run_settings.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <strings.h>

namespace bridge
{

namespace
{

// Output lines under construction. The longest run line is far below max_line:
// ten integers of at most 11 characters, a status of 11, a score of at most 317
// ("%lf" of -DBL_MAX) and under 150 bytes of fixed text; a user line holds a
// name of at most 199 characters. Lines gather in the buffer and go out a block
// at a time.
constexpr size_t max_line = 1024;
struct line_buf {
    char text[1 << 16];
    size_t len = 0;

    void add(const char *s, size_t n)
    {
        std::memcpy(text + len, s, n);
        len += n;
    }
    template <size_t N> void add(const char (&lit)[N])
    {
        add(lit, N - 1);
    }
    void add_text(const char *s)
    {
        add(s, std::strlen(s));
    }
    // A text held in a field of N bytes, terminated inside it: the whole field is
    // copied, which the room of max_line allows, and the end moves past its text.
    template <size_t N> void add_field(const char (&field)[N])
    {
        std::memcpy(text + len, field, N);
        len += strnlen(field, N);
    }
    void add_int(long long v)
    {
        if (v >= 0 && v <= UINT32_MAX) {
            add_small(static_cast<uint32_t>(v));
            return;
        }
        char digits[24];
        size_t n = 0;
        // Built from the negative side, whose range is the larger one.
        long long rest = v < 0 ? v : -v;
        do {
            digits[n++] = static_cast<char>('0' - rest % 10);
            rest /= 10;
        } while (rest != 0);
        if (v < 0)
            text[len++] = '-';
        while (n > 0)
            text[len++] = digits[--n];
    }
    // Writes the digits of v in place from the last one back, two at a time.
    void add_small(uint32_t v)
    {
        static const char pairs[] = "00010203040506070809101112131415161718192021222324"
                                    "25262728293031323334353637383940414243444546474849"
                                    "50515253545556575859606162636465666768697071727374"
                                    "75767778798081828384858687888990919293949596979899";
        // The number of digits: from the bit length, an estimate that is at most
        // one short, then corrected against the power of ten.
        static const uint32_t powers[] = {1,      10,      100,      1000,      10000,
                                          100000, 1000000, 10000000, 100000000, 1000000000};
        const unsigned bits = 32 - static_cast<unsigned>(__builtin_clz(v | 1));
        size_t n = bits * 1233 >> 12;
        n += (v | 1) >= powers[n];
        char *p = text + len + n;
        len += n;
        while (v >= 100) {
            const uint32_t pair = v % 100 * 2;
            v /= 100;
            *--p = pairs[pair + 1];
            *--p = pairs[pair];
        }
        if (v >= 10) {
            *--p = pairs[v * 2 + 1];
            *--p = pairs[v * 2];
        } else {
            *--p = static_cast<char>('0' + v);
        }
    }
    void add_score(double score)
    {
        if (std::fabs(score) < 1e15 && score == std::floor(score) &&
            !(score == 0 && std::signbit(score))) {
            add_int(static_cast<long long>(score));
            add(".000000");
            return;
        }
        const int n = std::snprintf(text + len, sizeof text - len, "%lf", score);
        if (n > 0)
            len += static_cast<size_t>(n) < sizeof text - len ? static_cast<size_t>(n)
                                                              : sizeof text - len - 1;
    }
};

// The score as ejudge's import reads it, a plain int: the nearest whole number,
// halves away from zero, clamped to the int range.
long long whole_score(double score)
{
    if (score >= INT_MAX)
        return INT_MAX;
    if (score <= INT_MIN)
        return INT_MIN;
    return std::llround(score);
}

// ejudge's import refuses two runs in a row that agree in time, nsec, contestant,
// problem and language, and runs whose time goes back. Each run's nsec starts as
// the milliseconds of its submission; a run that would repeat the one before it
// gets that one's nsec plus one, and the runs after it in the same second keep at
// least that nsec, so the times never go back. The raised nsec stays below the
// next millisecond's, since a second holds fewer runs than a millisecond has
// nanoseconds.
static_assert(SUBMITS_CAP < 1000000, "raised nsec stays inside its millisecond");
struct import_time {
    int time = -1;
    long long nsec = 0;
    int user = 0;
    int problem = 0;
    int lang = 0;

    long long next(const submit_rec &s, int prob_id)
    {
        long long n = static_cast<long long>(s.msec) * 1000000;
        if (s.time == time) {
            if (n < nsec)
                n = nsec;
            if (n == nsec && s.user == user && prob_id == problem && s.lang == lang)
                n = nsec + 1;
        }
        time = s.time;
        nsec = n;
        user = s.user;
        problem = prob_id;
        lang = s.lang;
        return n;
    }
};

const char *const import_verdicts[] = {"OK", "CE", "RT", "TL", "PE", "WA", "CF",
                                       "PT", "AC", "IG", "DQ", "PD", "ML", "SE",
                                       "SY", "SV", "WT", "PR", "SM", "RJ", "SK"};

bool ejudge_knows(const char *verdict)
{
    for (const char *known : import_verdicts) {
        if (strcasecmp(verdict, known) == 0)
            return true;
    }
    return false;
}

// Whether a kept accepted TC submission is on the last problem, whose twin the
// runlog then lists for ejudge's import.
bool tc_on_last_problem()
{
    for (int i = 0; i < n_submits; ++i) {
        if (base[i].tc_mark == 1 && base[i].problem == n_problems - 1)
            return true;
    }
    return false;
}

int runlog_problem_id(int problem, int tc_mark)
{
    const int id = problems[problem].id;
    if (!is_tcm)
        return id;
    return tc_mark == 1 ? 2 * id : 2 * id - 1;
}

} // namespace

int count_unknown_verdicts(const char **first)
{
    *first = nullptr;
    int n = 0;
    for (int i = 0; i < n_submits; ++i) {
        if (ejudge_knows(base[i].status))
            continue;
        if (n++ == 0)
            *first = base[i].status;
    }
    return n;
}

int count_rounded_scores()
{
    int n = 0;
    for (int i = 0; i < n_submits; ++i)
        n += static_cast<double>(whole_score(base[i].score)) != base[i].score;
    return n;
}

int write_runlog(FILE *out, const char *start_time)
{
    std::fputs("<?xml version=\"1.0\" encoding=\"koi8-r\" ?>\n", out);
    if (ejudge_import && start_time && start_time[0])
        std::fprintf(out, "<runlog contest_id=\"666\" duration=\"%lld\" start_time=\"%s\">\n",
                     contest_length / 1000, start_time);
    else
        std::fprintf(out, "<runlog contest_id=\"666\" duration=\"%lld\">\n", contest_length / 1000);
    if (contest_name[0])
        std::fprintf(out, "<name>%s</name>\n", contest_name);

    // The user lines are assembled as the run lines are, with the text of
    // "  <user id=\"%d\" name=\"%s\"/>\n".
    static line_buf line;
    line.len = 0;
    std::fputs("<users>\n", out);
    for (int i = 0; i < n_users; ++i) {
        const user_rec &u = users[i];
        if (remove_empty && u.n_kept == 0)
            continue;
        line.add("  <user id=\"");
        line.add_int(u.number);
        line.add("\" name=\"");
        line.add_text(use_logins ? u.login : u.screen_name);
        line.add("\"/>\n");
        if (line.len > sizeof line.text - max_line) {
            std::fwrite(line.text, 1, line.len, out);
            line.len = 0;
        }
    }
    std::fwrite(line.text, 1, line.len, out);
    line.len = 0;
    std::fputs("</users>\n", out);

    std::fputs("<languages>\n", out);
    for (int i = 0; i < n_langs; ++i) {
        const lang_rec &l = langs[i];
        std::fprintf(out, "  <language id=\"%d\" short_name=\"%s\" long_name=\"%s\"/>\n", l.id,
                     l.short_name, l.long_name);
    }
    std::fprintf(out,
                 "  <language id=\"%d\" short_name=\"ufl\" long_name=\"Unknown Fu...nny "
                 "Language\"/>\n",
                 n_langs + 1);
    std::fputs("</languages>\n", out);

    std::fputs("<problems>\n", out);
    const bool last_twin = is_tcm && ejudge_import && tc_on_last_problem();
    for (int i = 0; i < n_problems; ++i) {
        const problem_rec &p = problems[i];
        if (!is_tcm) {
            std::fprintf(out, "  <problem id=\"%d\" short_name=\"%s\" long_name=\"%s\"/>\n", p.id,
                         p.title, p.long_name);
            continue;
        }
        std::fprintf(out, "  <problem id=\"%d\" short_name=\"%s\" long_name=\"%s\"/>\n",
                     2 * p.id - 1, p.title, p.long_name);
        if (i + 1 < n_problems || last_twin)
            std::fprintf(out, "  <problem id=\"%d\" short_name=\"TC_%s\" long_name=\"%s\"/>\n",
                         2 * p.id, p.title, p.long_name);
    }
    std::fputs("</problems>\n", out);

    std::fputs("<runs>\n", out);
    import_time last;
    for (int i = 0; i < n_submits; ++i) {
        const submit_rec &s = base[i];
        const int prob_id = runlog_problem_id(s.problem, s.tc_mark);
        line.add("<run run_id=\"");
        line.add_int(i + 1);
        line.add("\" time=\"");
        line.add_int(s.time);
        line.add("\" status=\"");
        line.add_field(s.status);
        line.add("\" user_id=\"");
        line.add_int(s.user);
        line.add("\" prob_id=\"");
        line.add_int(prob_id);
        line.add("\" lang_id=\"");
        line.add_int(s.lang + 1);
        line.add("\" score=\"");
        if (ejudge_import)
            line.add_int(whole_score(s.score));
        else
            line.add_score(s.score);
        line.add("\" score_adj=\"0\" test=\"");
        line.add_int(s.test);
        if (ejudge_import) {
            line.add("\" nsec=\"");
            line.add_int(last.next(s, prob_id));
            line.add("\"/>\n");
        } else {
            line.add("\" nsec=\"0\"/>\n");
        }
        if (line.len > sizeof line.text - max_line || i + 1 == n_submits) {
            std::fwrite(line.text, 1, line.len, out);
            line.len = 0;
        }
    }
    std::fputs("</runs>\n", out);
    std::fputs("</runlog>\n", out);
    return std::ferror(out) ? -1 : 0;
}

} // namespace bridge
