// package.h - `standings --package`: a contest's package on disk, the files the
// tools that archive or reveal a contest read in place of the Contest API.
//
//   standings --package DIR N [--jury]
//   standings --package DIR --runlog FILE [--scoring NAME] [--gold N] [--silver N]
//             [--bronze N] [--jury]
//
// The first form reads the site configuration as a request does and packs contest
// N of the site (a merged one too) with its medal counts; the second packs a bare
// runlog, such as logbridge writes, without a site configuration or an ejudge
// tree: its scoring system is NAME (a name the site configuration takes, icpc when
// not given), its medal counts those given (0, no medal of the kind, when not
// given) and its contest id the runlog header's contest_id (1 when the header has
// none). Either packs the public board, the freeze kept as the public pages keep
// it; --jury packs the jury's, every run counted.
//
// DIR receives, each file the bytes the program answers under <script>/api for the
// same endpoint:
//   api.json                the API information
//   contest.json            the contest
//   <endpoint>.json         state, judgement-types, languages, problems, groups,
//                           organizations, teams, submissions, judgements
//   scoreboard.json         the scoreboard
//   awards.json             the awards
//   event-feed.ndjson       the event feed as a client that asks for it from the
//                           beginning gets it (stream=false: every object, ended there)
//   results.tsv             the results (contests ranked by solved problems only):
//                           a line "results\t1", then one line per team in the
//                           scoreboard's order: team id, rank, medal ("Gold Medal",
//                           "Silver Medal", "Bronze Medal", "Ranked" for a team with a
//                           solved problem and no medal, "Honorable" for one without),
//                           solved problems, penalty minutes and the minute of the
//                           last accepted run (0 for none), and when the contest has
//                           groups, the names of the groups the team wins separated by
//                           ", " (empty for none), tab-separated
// The files are written into a new directory beside DIR, which then takes DIR's
// place in one step: DIR holds the whole package or, when anything fails, stays as
// it was.
//
// The command is taken only from a shell: a program run by a web server (the
// environment has GATEWAY_INTERFACE or REQUEST_METHOD) is always the CGI program,
// whatever its arguments.
//
// Exit status: 0 the package was written; 1 it was not (a contest or runlog that
// cannot be read, a DIR that cannot be written), after an "ERROR: " line on the
// error stream; 2 bad arguments, after an "ERROR: " line and the usage line.
#pragma once

struct contest;
struct contest_clock;

// What the package takes from the standings program, so that a contest is packed
// as a request shows it.
struct package_loader {
    // Loads and computes contest `number` of the site with scoring system `scoring`
    // (the jury's view when jury) into c, *k its clock. Returns 0, or the exit
    // status of a failure it reported.
    int (*load_site)(int number, int scoring, bool jury, contest *c, contest_clock *k);
    // Computes c, loaded from its runlog, with scoring system `scoring` at the
    // moments of its clock (the jury's when jury), *k the clock. Returns 0, or the
    // exit status of a failure it reported.
    int (*compute)(int scoring, bool jury, contest *c, contest_clock *k);
};

// Whether the arguments ask for the package command: argv[1] is "--package" and
// the process was not started by a web server.
bool is_package_command(int argc, char **argv);

// Runs the package command of the arguments. Returns its exit status.
int package_main(int argc, char **argv, const package_loader &load);
