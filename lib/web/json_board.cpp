// json_board.cpp - the standings as a JSON scoreboard.
//
// The document is built with nlohmann::ordered_json, so that the keys come out in
// the order a reader of the API expects and every string is escaped as JSON
// wants; the library's error handler replaces bytes that are not UTF-8 instead
// of failing. Nothing is printed before the whole document is built.
#include "web/json_board.h"

#include "contest/contest.h"
#include "contest/contest_clock.h"
#include "xml/name_decode.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

using json = nlohmann::ordered_json;

json iso_time(long long moment)
{
    if (moment < 0)
        return nullptr;
    const std::time_t t = static_cast<std::time_t>(moment);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return nullptr;
    char text[64];
    if (std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &tm) == 0)
        return nullptr;
    const long offset = tm.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char zone[48];
    std::snprintf(zone, sizeof zone, "%c%02ld:%02ld", offset < 0 ? '-' : '+', minutes / 60,
                  minutes % 60);
    return std::string(text) + ".000" + zone;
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

std::string c_text(const char *stored)
{
    std::string text(std::char_traits<char>::length(stored) + 1, '\0');
    text.resize(unescape_c(&text[0], text.size(), stored));
    return text;
}

std::string problem_text(const problem &p, const char *stored)
{
    return p.cfg_names ? c_text(stored) : html_text(stored);
}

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

bool solved_count_scoring(int type)
{
    return type == CONTEST_ACM || type == CONTEST_ICPC;
}

int shown(int count, int capacity)
{
    return count < 0 ? 0 : count < capacity ? count : capacity;
}

json row_of(const contest *c, const user &u, const std::string *ids)
{
    const int n_problems = shown(c->problem_count, MAX_PROBLEMS);
    const bool by_solved = solved_count_scoring(c->contest_type);
    json row;
    row["rank"] = u.place_from;
    row["place"] = u.place_from == u.place_to
                       ? std::to_string(u.place_from)
                       : std::to_string(u.place_from) + "-" + std::to_string(u.place_to);
    row["team_id"] = std::to_string(u.id);
    row["team_name"] = html_text(u.name);
    json problems = json::array();
    int last_solved = -1;
    for (int j = 0; j < n_problems; ++j) {
        json cell;
        cell["problem_id"] = ids[j];
        cell["num_judged"] = u.attempts[j];
        cell["num_pending"] = u.pending[j];
        const int minute = u.time[j] > 0 ? u.time[j] / 60 : 0;
        if (by_solved) {
            const bool solved = (u.pflags[j] & pf_solved) && u.score[j] > 0;
            cell["solved"] = solved;
            if (solved) {
                cell["time"] = minute;
                if (minute > last_solved)
                    last_solved = minute;
            }
            cell["first_to_solve"] = solved && (u.pflags[j] & pf_first) != 0;
        } else if (c->contest_type == CONTEST_CPR) {
            const double points = u.dscore[j] > 0 ? u.dscore[j] : 0.0;
            cell["score"] = points;
            if (points > 0)
                cell["time"] = minute;
        } else {
            const int points = u.score[j] > 0 ? u.score[j] : 0;
            cell["score"] = points;
            if (points > 0)
                cell["time"] = minute;
        }
        problems.push_back(cell);
    }
    json score;
    if (by_solved) {
        score["num_solved"] = u.total_score;
        score["total_time"] = u.penalty / 60;
        if (last_solved >= 0)
            score["time"] = last_solved;
    } else if (c->contest_type == CONTEST_CPR) {
        score["score"] = u.total_dscore;
    } else {
        score["score"] = u.total_score;
    }
    row["score"] = score;
    row["problems"] = problems;
    return row;
}

} // namespace

const char *scoring_name(int contest_type)
{
    switch (contest_type) {
    case CONTEST_ACM:
        return "acm";
    case CONTEST_ACM_SCORE:
        return "score";
    case CONTEST_CPR:
        return "cpr";
    case CONTEST_TSC:
        return "tsc";
    case CONTEST_ICPC:
        return "icpc";
    default:
        return nullptr;
    }
}

namespace
{

// Everything the scoreboard shows but its event_id, time and contest_time: the part
// that changes only when the standings do.
json board_content(const contest *c, const contest_clock *k)
{
    const int n_problems = shown(c->problem_count, MAX_PROBLEMS);
    std::string ids[MAX_PROBLEMS];
    unique_problem_ids(c, n_problems, ids);

    json board;
    json state;
    state["started"] = k->started ? iso_time(k->start) : json(nullptr);
    state["ended"] = k->over ? iso_time(k->end) : json(nullptr);
    state["frozen"] = k->freeze.begun ? iso_time(k->freeze.begins) : json(nullptr);
    state["thawed"] = k->freeze.lifted ? iso_time(k->freeze.lifts) : json(nullptr);
    state["finalized"] = k->final_results ? iso_time(k->final_at) : json(nullptr);
    state["end_of_updates"] = state["finalized"];
    board["state"] = state;
    board["contest_id"] = c->contest_id;
    board["name"] = html_text(c->name);
    board["scoring"] = scoring_name(c->contest_type);
    board["duration"] = relative_time(c->duration > 0 ? c->duration : 0);
    json problems = json::array();
    for (int j = 0; j < n_problems; ++j) {
        const problem &p = c->problem_table[j];
        problems.push_back({{"id", ids[j]}, {"name", problem_text(p, p.long_name)}});
    }
    board["problems"] = problems;
    json rows = json::array();
    const int n_users = shown(c->user_count, MAX_USERS);
    for (int i = 0; i < n_users; ++i)
        rows.push_back(row_of(c, c->user_table[i], ids));
    board["rows"] = rows;
    return board;
}

std::string dumped(const json &document)
{
    return document.dump(1, ' ', false, json::error_handler_t::replace);
}

// 16 hexadecimal digits of the 64-bit FNV-1a hash of text.
std::string hash_text(const std::string &text)
{
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char ch : text) {
        h ^= static_cast<unsigned char>(ch);
        h *= 0x100000001b3ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(h));
    return digits;
}

void print_board(const contest_clock *k, const std::string &event_id, json content)
{
    json board;
    board["event_id"] = event_id;
    board["time"] = iso_time(k->now);
    board["contest_time"] = relative_time(k->started ? k->elapsed : 0);
    for (auto &item : content.items())
        board[item.key()] = std::move(item.value());
    const std::string text = dumped(board);
    std::fputs(text.c_str(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

} // namespace

int print_json_board(const contest *c, const contest_clock *k, const char *event_id)
{
    if (!c || !k || !event_id || !scoring_name(c->contest_type))
        return -1;
    print_board(k, event_id, board_content(c, k));
    return 0;
}

int print_json_board_hashed(const contest *c, const contest_clock *k)
{
    if (!c || !k || !scoring_name(c->contest_type))
        return -1;
    json content = board_content(c, k);
    const std::string event_id = hash_text(dumped(content));
    print_board(k, event_id, std::move(content));
    return 0;
}
