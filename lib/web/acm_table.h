// web/acm_table.h - the HTML standings table of the ACM-style contests: type 0
// (solved count, then penalty), type 1 (points, then penalty) and type 6 (ICPC
// rules).
//
// set_contest_type() puts these three operations into the contest's
// print_header, print_user and close_printout slots. A page calls the header
// once, the row operation for each user index in standings order (after
// set_places), then the closer. Everything goes to standard output.
//
// A problem cell shows "+" or "+N" (N rejected runs before the accepted one) with
// the time of the accepted run as hh:mm, "-N" with the time of the last of N
// rejected runs, or nothing when the team has not tried the problem; type 1 shows
// the points of a scored problem instead of "+". The first accepted run on a
// problem has the cell class "opener". Runs in the freeze are shown as "?N" (N
// pending runs) in a cell of class "frost". Names are printed with "<", ">" and
// the double quote escaped, "&" as it stands. When the request in force gives medal
// counts (web/page_request.h), the row of a medal winner (contest/awards.h) has the
// class of its medal beside "stnd": "gold-medal", "silver-medal" or "bronze-medal".
#pragma once

struct contest;

// Prints the caption (when the contest has a name), the time banner
// (print_times), the table start and the header row: Place, Team name, one cell
// per problem titled with its long name, then Solved (Score for type 1) and
// Penalty. Returns 0.
int acm_print_header(contest *c);

// Prints the row of the user at user_index of c->user_table: row class "stnd" (and
// its medal's, see above), the place ("5" or "3-4"), the name, one cell per
// problem, the solved count (the points for type 1) and the penalty: whole minutes
// for type 6, minutes'seconds" for types 0 and 1. The row is built in memory and
// goes out in one write.
// Returns 0; -1 with nothing printed when user_index is not a user of c.
int acm_print_user(contest *c, int user_index);

// Prints the line "</table>"; on a standings page with a frame
// (print_standings_page, web/page_request.h) the summary row first: per problem the
// teams that solved it and that tried it ("S / T") and the time of the first
// solution (hh:mm), from the counted runs only (runs in the freeze count for
// nothing), under empty cells of the totals. Returns 0.
int acm_close_printout();
