// runlog_writer.cpp - the runlog document, line by line from the tables.
//
// In a tcm contest problem i (1-based) appears under id 2i - 1 and its TC twin
// under 2i, so a run's prob_id is 2i - 1 for an ordinary submission and 2i for an
// accepted TC one. The last problem gets no twin.
//
// A runlog of a large contest is almost all run lines, so they are assembled by
// hand in a line buffer and written with one fwrite each, which is several times
// faster than fprintf with ten conversions. The text is the same as that of
// "<run run_id=\"%d\" ... score=\"%lf\" ...>": integers in plain decimal, and the
// score, when it is a whole number of moderate size, as its digits followed by
// ".000000"; any other score goes through snprintf("%lf") itself.
#include "runlog_writer.h"

#include "log_reader.h"
#include "run_settings.h"

#include <cmath>
#include <cstring>

namespace bridge
{

namespace
{

// One output line under construction. The longest run line is far below its size:
// ten integers of at most 11 characters, a status of 11, a score of at most 317
// ("%lf" of -DBL_MAX) and under 150 bytes of fixed text.
struct line_buf {
    char text[1024];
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
    void add_int(long long v)
    {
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

int runlog_problem_id(int problem, int tc_mark)
{
    const int id = problems[problem].id;
    if (!is_tcm)
        return id;
    return tc_mark == 1 ? 2 * id : 2 * id - 1;
}

} // namespace

int write_runlog(FILE *out)
{
    std::fputs("<?xml version=\"1.0\" encoding=\"koi8-r\" ?>\n", out);
    std::fprintf(out, "<runlog contest_id=\"666\" duration=\"%lld\">\n", contest_length / 1000);
    if (contest_name[0])
        std::fprintf(out, "<name>%s</name>\n", contest_name);

    std::fputs("<users>\n", out);
    for (int i = 0; i < n_users; ++i) {
        const user_rec &u = users[i];
        if (remove_empty && u.n_kept == 0)
            continue;
        std::fprintf(out, "  <user id=\"%d\" name=\"%s\"/>\n", u.number,
                     use_logins ? u.login : u.screen_name);
    }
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
    for (int i = 0; i < n_problems; ++i) {
        const problem_rec &p = problems[i];
        if (!is_tcm) {
            std::fprintf(out, "  <problem id=\"%d\" short_name=\"%s\" long_name=\"%s\"/>\n", p.id,
                         p.title, p.long_name);
            continue;
        }
        std::fprintf(out, "  <problem id=\"%d\" short_name=\"%s\" long_name=\"%s\"/>\n",
                     2 * p.id - 1, p.title, p.long_name);
        if (i + 1 < n_problems)
            std::fprintf(out, "  <problem id=\"%d\" short_name=\"TC_%s\" long_name=\"%s\"/>\n",
                         2 * p.id, p.title, p.long_name);
    }
    std::fputs("</problems>\n", out);

    std::fputs("<runs>\n", out);
    for (int i = 0; i < n_submits; ++i) {
        const submit_rec &s = base[i];
        line_buf line;
        line.add("<run run_id=\"");
        line.add_int(i + 1);
        line.add("\" time=\"");
        line.add_int(s.time);
        line.add("\" status=\"");
        line.add_text(s.status);
        line.add("\" user_id=\"");
        line.add_int(s.user);
        line.add("\" prob_id=\"");
        line.add_int(runlog_problem_id(s.problem, s.tc_mark));
        line.add("\" lang_id=\"");
        line.add_int(s.lang + 1);
        line.add("\" score=\"");
        line.add_score(s.score);
        line.add("\" score_adj=\"0\" test=\"");
        line.add_int(s.test);
        line.add("\" nsec=\"0\"/>\n");
        std::fwrite(line.text, 1, line.len, out);
    }
    std::fputs("</runs>\n", out);
    std::fputs("</runlog>\n", out);
    return std::ferror(out) ? -1 : 0;
}

} // namespace bridge
