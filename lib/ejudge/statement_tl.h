// ejudge/statement_tl.h - a problem's time limit taken from its LaTeX statement.
//
// A statement opens each problem with a header
//   \begin{problem}{title}{input file}{output file}{time limit}{memory limit}
// that may be spread over several lines. Blanks, tabs and carriage returns are
// removed before the header is read, so a time limit written "2 seconds" reads 2
// and "1.5 seconds" reads 1.
#pragma once

// Reads the statement at path and returns the whole number that starts the
// time-limit argument of the first header that gives one: the fourth argument after
// "{problem}", arguments being counted at brace depth 0 (so {\textsl{none}} is one
// argument). A header's arguments are counted from its own first line on, across
// line ends, until its argument list ends (a closed argument that no "{" follows)
// or a new header begins; a header whose time-limit argument does not begin with a
// number from 0 to 2147483647 yields nothing and the search goes on.
// Returns the number (a limit of "0.5 seconds" gives 0); -1 when the file cannot be
// opened or no header yields one.
int readtl(const char *path);

// As readtl, the limit in milliseconds: the number with its fraction after '.' or
// ',' (three digits count, further ones are cut), in seconds ("0.5 seconds" gives
// 500, "2 seconds" 2000) unless "ms", "milli", "мс" or "милли" (UTF-8, KOI8-R or
// CP1251) follows it, which makes it milliseconds as it stands ("500 ms" gives 500).
// A header whose limit exceeds 2147483647 milliseconds yields nothing.
// Returns the limit; -1 when the file cannot be opened or no header yields one.
int readtl_ms(const char *path);
