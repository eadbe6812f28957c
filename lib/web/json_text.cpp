// json_text.cpp - the texts the JSON answers share (web/json_text_private.h).
#include "web/json_text_private.h"

#include "xml/name_decode.h"

#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <string>

// A moment as ISO 8601 in the local time zone with milliseconds. Returns false
// (text untouched) for a negative moment or one the C library cannot show.
bool iso_time(long long moment, std::string &text)
{
    if (moment < 0)
        return false;
    const std::time_t t = static_cast<std::time_t>(moment);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return false;
    char local[64];
    if (std::strftime(local, sizeof local, "%Y-%m-%dT%H:%M:%S", &tm) == 0)
        return false;
    const long offset = tm.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char zone[48];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    text = std::string(local) + ".000" + zone;
    return true;
}

std::string relative_time(long long seconds)
{
    const bool negative = seconds < 0;
    const long long s = negative ? -seconds : seconds;
    char text[48];
    std::snprintf(text, sizeof text, "%s%lld:%02lld:%02lld.000", negative ? "-" : "", s / 3600,
                  s / 60 % 60, s % 60);
    return text;
}

std::string html_text(const char *stored)
{
    std::string text(std::char_traits<char>::length(stored) + 1, '\0');
    text.resize(unarmour_html(&text[0], text.size(), stored));
    return text;
}

namespace
{

std::string c_text(const char *stored)
{
    std::string text(std::char_traits<char>::length(stored) + 1, '\0');
    text.resize(unescape_c(&text[0], text.size(), stored));
    return text;
}

} // namespace

std::string problem_text(const problem &p, const char *stored)
{
    return p.cfg_names ? c_text(stored) : html_text(stored);
}

namespace
{

bool id_char(char ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') ||
           ch == '_';
}

// The short name as an API identifier: [A-Za-z0-9_] first, [A-Za-z0-9_.-] inside,
// no "." last, at most 36 characters; any other character becomes "_". An empty
// short name gives "p" and the ejudge id.
std::string problem_id(const problem &p)
{
    std::string id = problem_text(p, p.short_name);
    if (id.empty())
        id = "p" + std::to_string(p.id);
    if (id.size() > 36)
        id.resize(36);
    for (size_t i = 0; i < id.size(); ++i) {
        const bool inside = i > 0 && i + 1 < id.size();
        const bool last = i > 0 && i + 1 == id.size();
        const char ch = id[i];
        if (id_char(ch) || (inside && (ch == '.' || ch == '-')) || (last && ch == '-'))
            continue;
        id[i] = '_';
    }
    return id;
}

} // namespace

// The problem ids of entries 0 .. n - 1 of the problem table, unique within the
// contest: an id no other problem shares stays problem_id()'s; every problem of an
// id that several share (short names equal, or made equal by the replacement or the
// cut) gets "-" and its ejudge id appended, its id cut first so that the whole
// keeps 36 characters. Should that be taken still (by another problem's id, or
// where ejudge ids repeat), "-2", "-3" ... follows, the first free one.
void unique_problem_ids(const contest *c, int n, std::string *ids)
{
    std::map<std::string, int> sharing;
    for (int j = 0; j < n; ++j) {
        ids[j] = problem_id(c->problem_table[j]);
        sharing[ids[j]]++;
    }
    std::set<std::string> taken;
    for (int j = 0; j < n; ++j)
        if (sharing[ids[j]] == 1)
            taken.insert(ids[j]);
    for (int j = 0; j < n; ++j) {
        if (sharing[ids[j]] == 1)
            continue;
        const std::string suffix = "-" + std::to_string(c->problem_table[j].id);
        std::string id;
        for (int again = 1; id.empty() || taken.count(id) != 0; ++again) {
            const std::string tail = again == 1 ? suffix : suffix + "-" + std::to_string(again);
            id = ids[j].substr(0, 36 - tail.size()) + tail;
        }
        taken.insert(id);
        ids[j] = id;
    }
}
