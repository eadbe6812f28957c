// ejudge/statement_tl.h - a problem's time limit taken from its LaTeX statement.
//
// A statement opens each problem with a header
//   \begin{problem}{title}{input file}{output file}{time limit}{memory limit}
// that may be spread over several lines. Blanks, tabs and carriage returns are
// removed before the header is read, so a time limit written "2 seconds" reads 2
// and "1.5 seconds" reads 1.
#pragma once

// Reads the statement at path and returns the whole number that starts the
// time-limit argument of the first header that gives one: the text right after the
// ninth brace of the header (counting "{" and "}" alike from the one of
// "{problem}"). A header's braces are counted from its own first line on, across
// line ends, until its argument list ends (a closed argument that no "{" follows)
// or a new header begins; a header whose time-limit argument does not begin with a
// number from 0 to 2147483647 yields nothing and the search goes on.
// Returns the number; -1 when the file cannot be opened or no header yields one.
int readtl(const char *path);
