// web/cpr_table.h - the HTML standings table of a CPR contest (type 2).
//
// set_contest_type() puts these three operations into the contest's
// print_header, print_user and close_printout slots. A page calls the header
// once, the row operation for each user index in standings order (after
// set_places), then the closer. Everything goes to standard output.
//
// Once the contest is finished (flag_finished, set by print_times in the
// header), every cell with attempts links to the submission viewer at
// "<qor_ownname>?submit=<index>". Team names, problem names and the contest name
// are printed with "<", ">" and the double quote escaped; "&" is left as it
// stands, so that character references in ejudge's files still show.
#pragma once

struct contest;

// Prints the caption (when the contest has a name), the time banner
// (print_times, which may set flag_finished), the table start and the header row:
// Place, Team name, one cell per problem with its worth (its cpr_score, or with a
// solver chosen the worth it would have after one more solution) and Total.
// Returns 0.
int cpr_print_header(contest *c);

// Prints the row of the user at user_index of c->user_table: row class "stand01"
// or "solver", the place ("5" or "3-4"), the name, one cell per problem ("opener"
// for the first solver, "frost" for an unsolved problem submitted on during the
// freeze) and the total. A solved cell's title shows the attempt factor (1.00 when
// the attempt count is not positive), the time term and the worth. The row is
// built in memory and goes out in one write.
// Returns 0; -1 with nothing printed when user_index is not a user of c.
int cpr_print_user(contest *c, int user_index);

// Prints the line "</table>"; on a standings page with a frame the summary row
// first, as acm_close_printout (web/acm_table.h) prints it, under one empty cell of
// the total. Returns 0.
int cpr_close_printout();
