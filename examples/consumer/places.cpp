// places.cpp - prints the places of an ejudge contest through the installed qor_lib.
//
//   places <site configuration> [contest number]
//
// Reads the site configuration, loads the contest (the site's default one when
// no number is given) from ejudge's files with the scoring system the site
// names for it, runs the standings passes and prints one "place<TAB>name" line
// per contestant, best first.
#include <qor/contest/contest.h>
#include <qor/contest/contest_merge.h>
#include <qor/contest/standings_pass.h>
#include <qor/core/tracked_mem.h>
#include <qor/ejudge/contest_load.h>
#include <qor/site/site_config.h>
#include <qor/web/contest_type.h>

#include <cstdio>
#include <cstdlib>

int main(int argc, char **argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "Usage: %s site-config.xml [contest]\n", argv[0]);
        return 2;
    }
    std::snprintf(qor_config_path, sizeof qor_config_path, "%s", argv[1]);
    parse_xml_config(); // ends the process with "Cannot find config!" when it is missing
    const int number = argc > 2 ? std::atoi(argv[2]) : default_contest_id;
    const int scoring = seek_contest_id(number);
    if (scoring < 0) {
        std::fprintf(stderr, "Contest %d is not in %s\n", number, argv[1]);
        return 1;
    }

    contest *const c = new_contest();
    char text[16];
    std::snprintf(text, sizeof text, "%d", number);
    if (!c || ej_read_problemset(text, c) < 0) {
        std::fprintf(stderr, "Cannot read contest %d\n", number);
        qor_exit(1);
    }
    set_contest_type(c, scoring);
    sort_submits_by_time(c);
    calculate_problem_stats(c);
    set_scores(c);
    sort_users(c);
    set_places(c);

    std::printf("%s\n", c->name);
    for (int i = 0; i < c->user_count; ++i) {
        const user &u = c->user_table[i];
        if (u.place_from == u.place_to)
            std::printf("%d\t%s\n", u.place_from, u.name);
        else
            std::printf("%d-%d\t%s\n", u.place_from, u.place_to, u.name);
    }
    free_contest(c);
    qor_exit(0);
}
