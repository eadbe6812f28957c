// web/json_board.h - the standings as a JSON scoreboard.
//
// The scoreboard has the shape of the `scoreboard` endpoint of the ICPC Contest
// API (version 2023-06), so that scoreboard, resolver and overlay tools read it as
// they read any contest system's, with fields of our own added:
//
//   {"event_id": "5b0e9c1f0d7a3e44", "time": "2024-03-01T14:30:00.000+03:00",
//    "contest_time": "4:30:00.000",
//    "state": {"started": ..., "ended": null, "frozen": ..., "thawed": null,
//              "finalized": null, "end_of_updates": null},
//    "contest_id": 21, "name": "Autumn Cup", "scoring": "icpc",
//    "duration": "5:00:00.000", "problems": [{"id": "A", "name": "Apples"}],
//    "rows": [{"rank": 1, "place": "1", "team_id": "17", "team_name": "Ann",
//              "score": {"num_solved": 2, "total_time": 100, "time": 50},
//              "problems": [{"problem_id": "A", "num_judged": 2, "num_pending": 0,
//                            "solved": true, "time": 30, "first_to_solve": false}]}]}
//
// Times are ISO 8601 in the local time zone with milliseconds, relative times
// h:mm:ss.mmm. Problem ids are the short names with every character the API's
// identifier pattern refuses replaced by "_", unique within the contest: problems
// that would share an id get "-" and their ejudge problem id appended. Names are
// the decoded text (the runlog's HTML armouring and serve.cfg's C escapes undone);
// bytes that are not UTF-8 become U+FFFD.
#pragma once

struct contest;
struct contest_clock;

// Prints the scoreboard of c, computed and ranked (the passes, sort_users and
// set_places have run), at the moments of k, as one JSON document and a newline on
// standard output, written as it is produced: the memory it takes does not grow
// with the document. For types 0 (acm) and 6 (icpc) a row's score has num_solved,
// total_time (the penalty in minutes) and time (the minute of the last accepted
// run, when there is one) and each problem num_judged, num_pending, solved, time
// (when solved) and first_to_solve; for types 1 (score), 2 (cpr) and 5 (tsc) the
// score has score (the total) and each problem num_judged, num_pending, score (never
// below 0) and time (when the score is above 0).
// Returns 0; -1 when c, k or event_id is null or c's type has no scoreboard
// (nothing printed).
int print_json_board(const contest *c, const contest_clock *k, const char *event_id);

// Prints the scoreboard as print_json_board does, with an event_id made from what
// the scoreboard shows: 16 lower-case hexadecimal digits of a 64-bit digest of
// every key and value of the document but its event_id, time and contest_time. The
// id changes when a row, a problem, a name or the state changes, and only then: a
// run the freeze hides, a rejudge of one, or a new reading of an unchanged runlog
// leave it as it is, wherever the contest record keeps the rows.
// Returns 0; -1 when c or k is null or c's type has no scoreboard (nothing printed).
int print_json_board_hashed(const contest *c, const contest_clock *k);

// Writes into out[17] the event_id print_json_board_hashed gives c at k: 16
// lower-case hexadecimal digits and a zero byte. Prints nothing.
// Returns 0; -1 when c, k or out is null or c's type has no scoreboard (out then
// unchanged).
int json_board_event_id(const contest *c, const contest_clock *k, char *out);

// The scoring name of a contest type as the site configuration writes it: "acm",
// "score", "cpr", "tsc" or "icpc"; null for any other type.
const char *scoring_name(int contest_type);
