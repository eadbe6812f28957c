// web/event_feed.h - the Contest API's event feed of a contest: its objects as
// NDJSON notifications, every object from the beginning, then what changed.
//
// A notification is one line, {"type": T, "id": ID, "data": D, "token": K}: T the
// endpoint of the object ("contest" for the contest itself), ID its id (null for
// the contest and the state), D the object as the endpoint answers it
// (web/contest_api.h), null when the object went away.
//
// The feed first sends the objects in this order: the contest, the judgement
// types, languages, problems, groups, organizations, teams, the state, then the
// submissions in time order, each followed by its judgement, then the awards. Once the contest's
// end_of_updates is set, the state goes last, so that it ends the feed.
//
// A token names where a client stands in the objects the feed shows, never the
// files they came from: the digest of every object shown (type, id and text, in
// feed order) and a position, "<16 hex digits>-<count>", the count of the objects
// of that order the client has (every object before it). A change of a run the
// answer does not show (one in the freeze, in a public feed) changes no object, so
// it sends nothing and changes no token. A changed object's notification carries
// the digest of the objects after the change and its own position among them; a
// deletion carries that digest and position 0.
#pragma once

#include <string>
#include <vector>

struct contest;
struct contest_api_view;
struct contest_clock;

// One object of the feed.
struct feed_object {
    std::string type; // "contest", "judgement-types", ... "state", "submissions", ...
    std::string id;   // its id; "" for the contest and the state
    std::string data; // its JSON text on one line; "" for a deletion
};

// The objects of contest c (computed and ranked: the passes, sort_users and
// set_places have run) at the moments of k as `view` shows them (contest_api_objects
// of web/contest_api.h: null is the public view without medals), in the order the
// feed sends them first (see above), into *objects (replaced). Returns 0; -1 when
// c, k or objects is null.
int event_feed_objects(const contest *c, const contest_clock *k, const contest_api_view *view,
                       std::vector<feed_object> *objects);

// The digest of a list of objects as tokens carry it: 16 lower-case hex digits of
// the 64-bit FNV-1a hash of each object's type, id and data, each followed by a
// zero byte, in the list's order.
std::string event_feed_digest(const std::vector<feed_object> &objects);

// The notification of object o with `token`, a newline at its end.
std::string event_feed_line(const feed_object &o, const std::string &token);

// Whether o is a state whose end_of_updates is set: the last notification of a feed.
bool event_feed_ends(const feed_object &o);

// What one client's feed has shown.
class event_feed
{
  public:
    // The notifications that begin the feed at `objects` (event_feed_objects):
    // those after since_token when it is a token of these objects (every object
    // when its count is 0, none when it is the count of objects), else every object
    // from the beginning (a null token, one of other objects, one that is no
    // token).
    std::string begin(const std::vector<feed_object> &objects, const char *since_token);

    // The notifications that bring a client that saw the last objects to
    // `objects`: a deletion for each object (type and id) that went away, first,
    // then every new or changed object in feed order. "" when nothing changed.
    std::string update(const std::vector<feed_object> &objects);

    // Whether the last state shown has its end_of_updates set: the feed is over.
    bool ended() const;

    // The token of a client that has seen everything shown so far.
    std::string token() const;

  private:
    std::vector<feed_object> shown_;
    std::string digest_;
};
