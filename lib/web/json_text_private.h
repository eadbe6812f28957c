// web/json_text_private.h - what the JSON answers of lib/web share: the entries
// they show, moments, relative times, decoded names and problem ids.
#pragma once

#include "contest/contest.h"

#include <string>

// The entries of a table an answer shows: count, kept between 0 and capacity.
inline int shown(int count, int capacity)
{
    return count < 0 ? 0 : count < capacity ? count : capacity;
}

// A moment as ISO 8601 in the local time zone with milliseconds. Returns false
// (text untouched) for a negative moment or one the C library cannot show.
bool iso_time(long long moment, std::string &text);

// Seconds as h:mm:ss.mmm, "-" first for a negative count.
std::string relative_time(long long seconds);

// A name the runlog stores HTML-armoured, decoded.
std::string html_text(const char *stored);

// A name of problem p as its source stores it: serve.cfg's C escapes undone when
// the names came from there (cfg_names), else the runlog's HTML armouring.
std::string problem_text(const problem &p, const char *stored);

// The problem ids of entries 0 .. n - 1 of the problem table, unique within the
// contest: each problem's short name with every character an API identifier
// refuses replaced by "_" (an empty short name gives "p" and the ejudge id), at most
// 36 characters; every problem of an id that several share gets "-" and its ejudge
// id appended, its id cut first so that the whole keeps 36 characters, and should
// that be taken still, "-2", "-3" ... follows, the first free one.
void unique_problem_ids(const contest *c, int n, std::string *ids);
