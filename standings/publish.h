// publish.h - the standings as static files: standings --publish DIR [--watch].
//
// Every contest of the site configuration that the program would show is written
// under DIR as the CGI program answers its public requests:
//   DIR/N/index.html        the answer to <script>/N
//   DIR/N/scoreboard.json   the answer to <script>/N?format=json
// each with a ready gzip file beside it (index.html.gz, scoreboard.json.gz), for a
// web server that serves precompressed files. Each answer is made by the CGI code
// itself, in a child process with the environment of a GET request (SCRIPT_NAME as
// the environment gives it, else /cgi-bin/standings, which the pages' links point
// at), so a file holds exactly the body the CGI program answers. A file is
// replaced by rename, so that a reader never sees half of one, and only when its
// bytes change. A contest whose answer is a failure keeps the files it had; the
// failure is reported on the error stream. The jury's view is never published.
//
// With --watch the program keeps running after the first round and publishes a
// contest again once one of its files changes (inotify wakes it at once; a stat of
// each file every quarter of a second is the fallback where inotify is not to be
// had) or the contest clock reaches a moment its pages show (the next shown clock
// step, the freeze, the end, the thaw), a contest that failed again a second after
// it failed, and every contest again when the site configuration changes. It ends
// on SIGTERM or SIGINT with status 0.
#pragma once

// The largest contest number the program takes: ejudge names contests with six
// digits.
constexpr int max_contest_number = 999999;

// Runs standings with the arguments argc, argv (argv[1] is "--publish");
// answer() answers the request of the environment as the CGI program does and
// returns its exit status. Returns the exit status of the command: 0 when every
// contest was published, 1 when one failed or DIR cannot be written, 2 for a
// usage error.
int publish_main(int argc, char **argv, int (*answer)());
