// event_stream.h - the Contest API's event feed as the standings program serves it:
// an answer that stays open while the contest may still change.
#pragma once

#include <functional>
#include <string>
#include <vector>

struct contest;
struct contest_api_view;
struct contest_clock;

// Loads and prepares the contest of the request afresh into c (a new record from
// new_contest) and sets *k to its clock, as the request's first answer was made:
// computed and ranked. Returns 0; anything else when the contest cannot be read at
// this moment (nothing is written on standard output then).
using feed_reload = std::function<int(contest *c, contest_clock *k)>;

// Answers the event feed of contest c (computed and ranked) at the moments of k, as
// `view` shows it (web/contest_api.h): the NDJSON notifications of web/event_feed.h, each written
// and flushed as it is made. The request's since_token parameter resumes after a token of these
// objects; with the parameter stream=false the answer ends after the objects there are now.
// Otherwise, until the contest's end_of_updates is set, the answer stays open: the
// objects are made again with `reload` when one of the files `runlogs` changes
// (inotify on their folders, and a look at each once a poll interval, in case no
// notice comes) and when the server's clock reaches a moment of the contest (its
// start, freeze, end, thaw and final results; a runlog that gives its own
// current_time moves only when it is written), and what changed is sent. A newline
// goes out after a keep-alive interval without a notification. The intervals are
// 1 and 120 seconds; the environment variables QOR_FEED_POLL_MS and
// QOR_FEED_KEEPALIVE_MS, when set to a number of milliseconds from 1 to 86400000,
// give others (for tests). Returns 0, also when the client went away.
int stream_event_feed(const contest *c, const contest_clock &k, const contest_api_view &view,
                      const std::vector<std::string> &runlogs, const feed_reload &reload);
