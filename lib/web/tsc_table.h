// web/tsc_table.h - the HTML standings table of a TSC contest (type 5).
//
// set_contest_type() puts these three operations into the contest's
// print_header, print_user and close_printout slots. A page calls the header
// once, the row operation for each user index in standings order (after
// set_places), then the closer. Everything goes to standard output.
//
// Team names, problem names and the contest name are printed with "<", ">" and
// the double quote escaped, so contest data never becomes markup; "&" is left as
// it stands, so that character references in ejudge's files still show.
#pragma once

struct contest;

// Prints the caption (when the contest has a name), the time banner
// (print_times, which may set flag_finished), the line that announces the next
// elimination (or "Contest is over!" once tsc_is_winner is set), the table start
// and the header row: Place, Team name, one cell per problem titled with its long
// name, Total and Time. With fewer than two users, or an elimination period that
// is not positive, the elimination line reads "No eliminations in this contest"
// instead of a count of seconds. Returns 0.
int tsc_print_header(contest *c);

// Prints the row of the user at user_index of c->user_table: row class "stnd",
// "banned" (eliminated) or "danger" (in danger; wins over "banned"), the place
// ("5." or "3-4."), the name, one cell per problem and the totals. The row is
// built in memory and goes out in one write.
// Returns 0; -1 with nothing printed when user_index is not a user of c.
int tsc_print_user(contest *c, int user_index);

// Prints the line "</table>"; on a standings page with a frame the summary row
// first, as acm_close_printout (web/acm_table.h) prints it with the first
// solution's time to the second (hh:mm:ss), under two empty cells of the totals.
// Returns 0.
int tsc_close_printout();
