// event_feed.cpp - the event feed's objects, their order, tokens and changes.
#include "web/event_feed.h"

#include "core/internal/number_scan.h"
#include "web/contest_api.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace
{

using json = nlohmann::ordered_json;

// How the objects of an endpoint go into the feed.
enum feed_kind {
    feed_single,     // one object without an id (the contest, the state)
    feed_collection, // its objects in the collection's order
    feed_runs,       // in time order, interleaved with the other feed_runs endpoints:
                     // each object of the first such endpoint is followed by the
                     // objects of the later ones with its id (a submission by its
                     // judgement)
};

struct feed_endpoint {
    const char *type;     // the notification's type
    const char *endpoint; // contest_api_objects' endpoint
    feed_kind kind;
};

// The endpoints the feed sends, in the order it first sends them.
const feed_endpoint feed_endpoints[] = {
    {"contest", "", feed_single},
    {"judgement-types", "judgement-types", feed_collection},
    {"languages", "languages", feed_collection},
    {"problems", "problems", feed_collection},
    {"groups", "groups", feed_collection},
    {"organizations", "organizations", feed_collection},
    {"teams", "teams", feed_collection},
    {"state", "state", feed_single},
    {"submissions", "submissions", feed_runs},
    {"judgements", "judgements", feed_runs},
    {"awards", "awards", feed_collection},
};

// Appends the objects of every feed_runs endpoint, interleaved (see feed_runs).
void append_runs(const contest *c, const contest_clock *k, const contest_api_view *view,
                 std::vector<feed_object> *objects)
{
    std::vector<std::pair<const char *, std::vector<contest_api_object>>> lists;
    for (const feed_endpoint &e : feed_endpoints)
        if (e.kind == feed_runs) {
            lists.emplace_back(e.type, std::vector<contest_api_object>());
            contest_api_objects(c, k, view, e.endpoint, &lists.back().second);
        }
    if (lists.empty())
        return;
    // the objects of the later endpoints by id, each taken once
    std::vector<std::map<std::string, size_t>> by_id(lists.size());
    std::vector<std::vector<bool>> taken(lists.size());
    for (size_t l = 1; l < lists.size(); ++l) {
        taken[l].assign(lists[l].second.size(), false);
        for (size_t i = 0; i < lists[l].second.size(); ++i)
            by_id[l].emplace(lists[l].second[i].id, i);
    }
    for (const contest_api_object &o : lists[0].second) {
        objects->push_back({lists[0].first, o.id, o.text});
        for (size_t l = 1; l < lists.size(); ++l) {
            const auto found = by_id[l].find(o.id);
            if (found == by_id[l].end() || taken[l][found->second])
                continue;
            taken[l][found->second] = true;
            objects->push_back({lists[l].first, o.id, lists[l].second[found->second].text});
        }
    }
    for (size_t l = 1; l < lists.size(); ++l)
        for (size_t i = 0; i < lists[l].second.size(); ++i)
            if (!taken[l][i])
                objects->push_back(
                    {lists[l].first, lists[l].second[i].id, lists[l].second[i].text});
}

std::string token_of(const std::string &digest, size_t position)
{
    return digest + "-" + std::to_string(position);
}

// The position a token gives among objects of `digest`; -1 when it is no token of
// them or its count lies past `count`.
long long position_of(const char *token, const std::string &digest, size_t count)
{
    if (!token)
        return -1;
    const std::string text(token);
    if (text.size() < digest.size() + 2 || text.compare(0, digest.size(), digest) != 0 ||
        text[digest.size()] != '-')
        return -1;
    const std::string number = text.substr(digest.size() + 1);
    long long value = 0;
    if (!plain_digits(number.data(), number.size(), 18, &value))
        return -1;
    if (number.size() > 1 && number[0] == '0')
        return -1; // positions are written without leading zeros
    return static_cast<unsigned long long>(value) <= count ? value : -1;
}

} // namespace

int event_feed_objects(const contest *c, const contest_clock *k, const contest_api_view *view,
                       std::vector<feed_object> *objects)
{
    if (!c || !k || !objects)
        return -1;
    objects->clear();
    bool runs_added = false;
    for (const feed_endpoint &e : feed_endpoints) {
        if (e.kind == feed_runs) {
            if (!runs_added)
                append_runs(c, k, view, objects);
            runs_added = true;
            continue;
        }
        std::vector<contest_api_object> listed;
        contest_api_objects(c, k, view, e.endpoint, &listed);
        for (const contest_api_object &o : listed)
            objects->push_back({e.type, e.kind == feed_single ? "" : o.id, o.text});
    }
    // the state that ends the updates is the feed's last notification
    for (size_t i = 0; i < objects->size(); ++i)
        if (event_feed_ends((*objects)[i])) {
            feed_object last = std::move((*objects)[i]);
            objects->erase(objects->begin() + static_cast<std::ptrdiff_t>(i));
            objects->push_back(std::move(last));
            break;
        }
    return 0;
}

std::string event_feed_digest(const std::vector<feed_object> &objects)
{
    std::uint64_t hash = 14695981039346656037ULL;
    const auto take = [&hash](const std::string &text) {
        for (const char ch : text) {
            hash ^= static_cast<unsigned char>(ch);
            hash *= 1099511628211ULL;
        }
        hash *= 1099511628211ULL; // the zero byte after it
    };
    for (const feed_object &o : objects) {
        take(o.type);
        take(o.id);
        take(o.data);
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::string event_feed_line(const feed_object &o, const std::string &token)
{
    std::string line = "{\"type\":" + json(o.type).dump() + ",\"id\":";
    line += o.id.empty() ? "null" : json(o.id).dump(-1, ' ', false, json::error_handler_t::replace);
    line += ",\"data\":";
    line += o.data.empty() ? "null" : o.data;
    line += ",\"token\":" + json(token).dump() + "}\n";
    return line;
}

bool event_feed_ends(const feed_object &o)
{
    if (o.type != "state" || o.data.empty())
        return false;
    const json state = json::parse(o.data, nullptr, false);
    return state.is_object() && state.contains("end_of_updates") &&
           !state["end_of_updates"].is_null();
}

std::string event_feed::begin(const std::vector<feed_object> &objects, const char *since_token)
{
    shown_ = objects;
    digest_ = event_feed_digest(objects);
    const long long after = position_of(since_token, digest_, objects.size());
    std::string lines;
    for (size_t i = after > 0 ? static_cast<size_t>(after) : 0; i < objects.size(); ++i)
        lines += event_feed_line(objects[i], token_of(digest_, i + 1));
    return lines;
}

std::string event_feed::update(const std::vector<feed_object> &objects)
{
    // the usual reading changes nothing the feed shows (a run in the freeze, a
    // runlog only touched): nothing to send, the digest and the objects stay
    const auto same = [](const feed_object &a, const feed_object &b) {
        return a.type == b.type && a.id == b.id && a.data == b.data;
    };
    if (objects.size() == shown_.size() &&
        std::equal(objects.begin(), objects.end(), shown_.begin(), same))
        return "";
    std::map<std::pair<std::string, std::string>, const std::string *> before;
    for (const feed_object &o : shown_)
        before.emplace(std::make_pair(o.type, o.id), &o.data);
    std::map<std::pair<std::string, std::string>, bool> now;
    for (const feed_object &o : objects)
        now.emplace(std::make_pair(o.type, o.id), true);
    const std::string digest = event_feed_digest(objects);
    std::string lines;
    for (const feed_object &o : shown_)
        if (!now.count(std::make_pair(o.type, o.id)))
            lines += event_feed_line({o.type, o.id, ""}, token_of(digest, 0));
    for (size_t i = 0; i < objects.size(); ++i) {
        const auto old = before.find(std::make_pair(objects[i].type, objects[i].id));
        if (old == before.end() || *old->second != objects[i].data)
            lines += event_feed_line(objects[i], token_of(digest, i + 1));
    }
    shown_ = objects;
    digest_ = digest;
    return lines;
}

bool event_feed::ended() const
{
    for (const feed_object &o : shown_)
        if (event_feed_ends(o))
            return true;
    return false;
}

std::string event_feed::token() const
{
    return token_of(digest_, shown_.size());
}
