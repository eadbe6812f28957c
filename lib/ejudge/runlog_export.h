// ejudge/runlog_export.h - writing a contest back out as a runlog.
#pragma once

#include <cstdio>

struct contest;

// Writes c to out as a runlog document, one element per line, no indentation,
// nothing escaped:
//   <?xml version="1.0" encoding="koi8-r" ?>
//   <runlog contest_id="<contest_id>" duration="<duration>">
//   <name>...</name>                       (also when the name is empty)
//   <users> <user id name/>... </users>
//   <problems> <problem id short_name long_name/>... </problems>
//   <languages> <language id short_name long_name/>... </languages>
//   <runs> <run run_id time status user_id prob_id lang_id score="-1"
//          score_adj="0" test nsec="332249000"/>... </runs>
//   </runlog>
// Every submission with a status below 100 becomes a run, in table order, numbered
// 1, 2, 3 ... among the runs written; its status is print_verdict's text
// (contest/contest.h; codes above 10 give "HZ"). System events (100 and above) are left out.
// A contest_id of 0 is replaced by 666 in c before writing. The stream is not
// opened, flushed or closed; nothing is written when c or out is null. Returns 0.
int contest_export_ejudge(contest *c, FILE *out);
