// web/submit_view.h - the page that shows the source of one submission.
//
// The CPR standings link here with the request parameter "submit" once a contest
// is over; the page's own selector sends the same parameter. The number is an
// index into the contest's submission table, set by the statistics pass
// (calculate_problem_stats), which also links each user's counted submissions on
// a problem through prev_submit: run that pass before showing a submission.
// The source is read from ejudge's run archive, plain or gzip-compressed, and
// printed HTML-escaped inside <pre>.
#pragma once

#include <string>

struct contest;

// Returns 1 when index names an ordinary submission of c (inside the submission
// table, status 0 .. 19, its user and problem present in the contest), else 0.
// A number taken from a request is shown only after this check.
int submit_index_valid(const contest *c, int index);

// Prints the whole page for the submission at index on standard output and
// flushes it: the selector of the same user's counted submissions on the same
// problem (newest first, the shown one selected), the heading with run number
// (for a run merged from another contest, its number in that contest's archive),
// team, problem and result, and the source read from its source path
// (ej_source_path of ejudge/ej_runlog.h), or from that path with ".gz" appended
// when the first cannot be opened.
// Every byte of the source is shown: '&', '<' and '>' as character references, a
// zero byte as <span class="nul">\0</span>.
// When the request in force gives a frame (print_submit_page, web/page_request.h),
// the page head is the frame's, titled "Submit N - " and the frame's title, and the
// body opens with the link back to the frame's table and the contest's name
// (<center><h3>NAME</h3></center>, as the tables' caption); else the head is
// print_html_header's.
// Returns 0 when the page was printed; -1 when submit_index_valid() refuses the
// index (the error page "No such submission!" is printed); -2 when neither file
// opens (the error page "No submission source!" is printed). Error pages are
// those of html_out_error, nothing else.
int print_submit(contest *c, int index);

// Returns 1 when index names a submission that submit_index_valid() accepts and
// whose source opens (under its source path or with ".gz" appended), else 0; a
// program checks it before the page begins, to answer "not found" in time.
int submit_source_readable(const contest *c, int index);

// Reads the whole source of the submission at index, found as print_submit finds it
// (its source path, else that path with ".gz" appended; a gzip file is read
// uncompressed), into *bytes.
// Returns 0 with *bytes set; -1 when submit_index_valid() refuses the index or bytes
// is null; -2 when neither file opens or the file cannot be read to its end (*bytes
// untouched on every failure).
int read_submit_source(const contest *c, int index, std::string *bytes);
