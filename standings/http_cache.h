// http_cache.h - the validators and the keeping time of the standings program's
// public answers, and the 304 answer that spares a cache the whole work.
//
// A public answer (the table, the JSON scoreboard, an API answer) carries
//   ETag: "<16 hex digits>[-gz]"     of what the answer shows: the scoreboard's
//                                    event_id (or the API answer's text), what the
//                                    table shows of the site configuration (the
//                                    stylesheet, the medal counts, the refresh) and of
//                                    the registration data, the query and its
//                                    filters, the script's name and the contest clock
//                                    as the page shows it; "-gz" for the gzip encoding
//   Last-Modified: <HTTP date>       the latest moment the answer shows: its latest
//                                    run, the contest clock's shown moment, the
//                                    start, freeze, end and thaw passed
//   Cache-Control: public, max-age=M, s-maxage=M, stale-while-revalidate=S
// (M and S from the site configuration's `cache` element: M 0 gives "public,
// no-cache", S 0 leaves out stale-while-revalidate). None of them follows the
// runlog's bytes, size or time: a run the freeze hides changes no header.
// If-None-Match with the answer's tag (or "*"), or If-Modified-Since not before its
// Last-Modified when no tag is sent, answers "304 Not Modified" with no body.
//
// With the configuration's cache dir set, the tag of every public table and
// scoreboard is kept in <dir>/<contest>.<query> (html or json, then a digest of the
// filters when there are any): the stat identities
// and first lines of the files the answer was read from (a missing one as absent),
// the configuration's digest, the script's name, the tag, Last-Modified and the
// moment until which the contest clock leaves the answer as it is. A conditional
// request whose entry still holds is answered 304 after a stat of each file and a
// read of its first line, before any run is read. An entry is replaced by rename;
// a missing, foreign or broken one only costs the full answer. An answer one of whose
// files changed as it began keeps no entry: it may have read them before or after the
// change, and the entry's marks would then stand for bytes it never saw.
//
// Process-wide: one request per process.
#pragma once

#include <string>

struct contest;
struct contest_clock;
struct registration;

// The query of the answer being made: the contest number and the kind of answer
// ("html", "json", or the API path's text), for a public answer, and whether it
// goes out gzip-compressed. Call once per request, after the site configuration
// was read; nothing else of this module does anything before it.
void cache_begin(int number, const std::string &query, bool gzip);

// Answers "304 Not Modified" from the cache dir's entry when the request is
// conditional and the entry still describes the files and the clock. Returns true
// when it answered (the request is done), false when the answer must be computed.
bool cache_answer_early();

// Notes the files contest c was loaded from (its description, serve.cfg and
// runlog) for the cache entry.
void cache_note_files(const contest *c, int number);

// Notes the filters of the query (their text in any fixed form; "" for none): the
// tag and the cache dir's entry follow them. Call before cache_answer_early.
void cache_note_filters(const std::string &filters);

// Notes the registration folder of the contest (site/registration.h; "" for none),
// before it is read: the cache dir's entry holds the marks of its files.
void cache_note_registration(const std::string &folder);

// Notes the registration data r as read (null: none): a table's tag follows what it
// gives the teams (names, organizations, countries, groups, hidden flags).
void cache_note_teams(const registration *r);

// Notes a clock of the answer: until when it shows the same (the next moment the
// contest passes, the next shown clock step), unless its now came from the
// runlog's header (then only the files can change it).
void cache_note_clock(const contest_clock &k, bool now_from_header);

// The clock as an answer shows it: while the contest runs, elapsed down to a
// multiple of the configuration's clock resolution and now with it; else now down
// to a multiple of the resolution. The moments stay.
contest_clock cache_shown_clock(const contest_clock &k);

// The Last-Modified moment of public answers on contest c at clock k (c computed;
// sorted for the page or not, its runs stay as the passes placed them).
long long cache_last_modified(const contest *c, const contest_clock &k);

// Ends the header of a public answer whose content digest is `content` (the
// event_id, or a digest of the API answer's text) and whose shown clock is `clock`
// (its text in any form), last modified at `modified` (-1: none). Prints ETag,
// Last-Modified and Cache-Control, keeps the entry in the cache dir, and answers
// 304 when the request's validators match. Returns true when it answered 304 (no
// body may follow), false when the body follows. Before cache_begin (an answer that
// is not public) it prints nothing and returns false.
bool cache_public_answer(const std::string &content, const std::string &clock, long long modified);

// The ETag of the answer as cache_public_answer sent it, with its quotes; "" before.
std::string cache_sent_tag();

// A 64-bit digest of text as 16 hexadecimal digits: FNV-1a's steps from the basis
// 1469598103934665603 (not FNV's own offset basis; the tags sent and kept follow it).
std::string cache_digest(const std::string &text);

// What the answer was read from and how long it holds, for a publisher that answers
// requests one after another: the paths of the files noted, and the moment until
// which the clock leaves the answer as it is (LLONG_MAX: only the files can change
// it).
std::string cache_report();

// Prints "Vary: Accept-Encoding" once, while the header is open: every answer
// can be compressed.
void cache_print_vary();

// Whether the answer has a body: false once a 304 went out.
bool cache_answer_has_body();
