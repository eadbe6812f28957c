// runlog_export.cpp - a contest written back out as a runlog.
//
// One element per line, no indentation and nothing escaped, so that the line
// scanner and the runlog import read the result back. Runs are renumbered 1, 2, 3
// ... in table order; system events have no place in a runlog and are left out.
#include "ejudge/runlog_export.h"

#include "contest/contest.h"

int contest_export_ejudge(contest *c, FILE *out)
{
    if (!c || !out)
        return 0;
    std::fprintf(out, "<?xml version=\"1.0\" encoding=\"koi8-r\" ?>\n");
    if (c->contest_id == 0)
        c->contest_id = 666;
    std::fprintf(out, "<runlog contest_id=\"%d\" duration=\"%d\">\n", c->contest_id, c->duration);
    std::fprintf(out, "<name>%s</name>\n", c->name);

    std::fprintf(out, "<users>\n");
    for (int i = 0; i < c->user_count && i < MAX_USERS; i++) {
        const user &u = c->user_table[i];
        std::fprintf(out, "<user id=\"%d\" name=\"%s\"/>\n", u.id, u.name);
    }
    std::fprintf(out, "</users>\n");

    std::fprintf(out, "<problems>\n");
    for (int i = 0; i < c->problem_count && i < MAX_PROBLEMS; i++) {
        const problem &p = c->problem_table[i];
        std::fprintf(out, "<problem id=\"%d\" short_name=\"%s\" long_name=\"%s\"/>\n", p.id,
                     p.short_name, p.long_name);
    }
    std::fprintf(out, "</problems>\n");

    std::fprintf(out, "<languages>\n");
    for (int i = 0; i < c->language_count && i < MAX_LANGUAGES; i++) {
        const language &l = c->language_table[i];
        std::fprintf(out, "<language id=\"%d\" short_name=\"%s\" long_name=\"%s\"/>\n", l.id,
                     l.short_name, l.long_name);
    }
    std::fprintf(out, "</languages>\n");

    std::fprintf(out, "<runs>\n");
    int n_written = 0;
    for (int i = 0; i < c->submit_count && i < MAX_SUBMITS; i++) {
        const submit &s = c->submit_table[i];
        if (s.status >= ST_TSC_ELIMINATION)
            continue;
        n_written++;
        std::fprintf(out,
                     "<run run_id=\"%d\" time=\"%d\" status=\"%s\" user_id=\"%d\" prob_id=\"%d\" "
                     "lang_id=\"%d\" score=\"%d\" score_adj=\"%d\" test=\"%d\" "
                     "nsec=\"332249000\"/>\n",
                     n_written, s.time, print_verdict(s.status), s.user_id, s.prob_id, s.lang_id,
                     -1, 0, s.test);
    }
    std::fprintf(out, "</runs>\n");
    std::fprintf(out, "</runlog>\n");
    return 0;
}
