// contest_api.cpp - the contest's objects as the Contest API gives them.
//
// The documents are small (a submission is a few lines): each is built with
// nlohmann's ordered_json, its keys in the order the API lists them, and written
// as the scoreboard is, dump(1, ' '), bytes that are not UTF-8 as U+FFFD.
#include "web/contest_api.h"

#include "web/json_board.h"
#include "web/json_text_private.h"
#include "web/source_zip.h"
#include "web/submit_view.h"

#include "contest/awards.h"
#include "contest/contest.h"
#include "contest/contest_clock.h"
#include "contest/scoring_system.h"
#include "contest/standings_pass.h"
#include "site/registration.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace
{

using json = nlohmann::ordered_json;

std::string text_of(const json &document)
{
    return document.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
}

json moment(bool shown_yet, long long at)
{
    std::string text;
    if (shown_yet && iso_time(at, text))
        return text;
    return nullptr;
}

// A judgement type of the API and the ejudge verdicts that give it.
struct judgement_type {
    const char *id;
    const char *name;
    int statuses[2]; // ST_ codes; -1 fills
};

const judgement_type judgement_types[] = {
    {"AC", "Accepted", {ST_OK, ST_AC}},
    {"WA", "Wrong Answer", {ST_WA, ST_PT}},
    {"TLE", "Time Limit Exceeded", {ST_TL, -1}},
    {"WTL", "Wallclock Time Limit Exceeded", {ST_WT, -1}},
    {"RTE", "Run-Time Error", {ST_RT, -1}},
    {"MLE", "Memory Limit Exceeded", {ST_ML, -1}},
    {"PE", "Presentation Error", {ST_PE, -1}},
    {"CE", "Compile Error", {ST_CE, -1}},
    {"JE", "Judging Error", {ST_JE, -1}},
    {"RE", "Rejected", {ST_NO, -1}},
};

// The judgement type of a verdict; null for one that gives no judgement.
const judgement_type *type_of(int status)
{
    for (const judgement_type &t : judgement_types)
        for (const int s : t.statuses)
            if (s == status)
                return &t;
    return nullptr;
}

// Whether a run of this verdict adds penalty minutes: in an ICPC contest a run the
// scoring counts (its `judged` rule, compile errors unless they are ignored) and
// does not accept.
bool causes_penalty(const contest *c, const judgement_type &t)
{
    if (c->contest_type != CONTEST_ICPC)
        return false;
    const scoring_system *const system = scoring_system_of(c->contest_type);
    const int status = t.statuses[0];
    if (status == ST_OK || status == ST_AC)
        return false;
    if (status == ST_CE && (c->flags & flag_ignore_ce))
        return false;
    return !system->judged || system->judged(status);
}

json judgement_type_object(const contest *c, const judgement_type &t)
{
    json o;
    o["id"] = t.id;
    o["name"] = t.name;
    if (ranks_by_solved(c))
        o["penalty"] = causes_penalty(c, t);
    o["solved"] = std::strcmp(t.id, "AC") == 0;
    return o;
}

json state_object(const contest_clock *k)
{
    json o;
    o["started"] = moment(k->started, k->start);
    o["frozen"] = moment(k->freeze.begun, k->freeze.begins);
    o["ended"] = moment(k->over, k->end);
    o["thawed"] = moment(k->freeze.lifted, k->freeze.lifts);
    o["finalized"] = moment(k->final_results, k->final_at);
    o["end_of_updates"] = moment(k->final_results, k->final_at);
    return o;
}

// The minutes a rejected run adds in an ICPC contest: the one value every problem
// counts (acm_run_penalty, else 20). The API has one value for the contest: where
// the problems differ, 20 (the scoreboard's penalties stay the problems' own).
int icpc_penalty_minutes(const contest *c)
{
    const int n = shown(c->problem_count, MAX_PROBLEMS);
    int minutes = -1;
    for (int j = 0; j < n; ++j) {
        const problem &p = c->problem_table[j];
        const int per_run = p.has_acm_run_penalty ? p.acm_run_penalty : ICPC_RUN_PENALTY;
        if (minutes >= 0 && per_run != minutes)
            return ICPC_RUN_PENALTY;
        minutes = per_run;
    }
    return minutes >= 0 ? minutes : ICPC_RUN_PENALTY;
}

json contest_object(const contest *c, const contest_clock *k)
{
    json o;
    o["id"] = std::to_string(c->contest_id);
    o["name"] = html_text(c->name);
    o["start_time"] = moment(k->start >= 0, k->start);
    o["duration"] = relative_time(c->duration > 0 ? c->duration : 0);
    o["scoreboard_freeze_duration"] = relative_time(k->freeze.length > 0 ? k->freeze.length : 0);
    o["scoreboard_thaw_time"] = moment(k->freeze.lifts >= 0, k->freeze.lifts);
    o["scoreboard_type"] = ranks_by_solved(c) ? "pass-fail" : "score";
    if (ranks_by_solved(c))
        o["penalty_time"] = c->contest_type == CONTEST_ICPC ? icpc_penalty_minutes(c) : 0;
    return o;
}

json language_object(const language &l)
{
    json o;
    o["id"] = std::to_string(l.id);
    o["name"] = html_text(l.long_name);
    o["entry_point_required"] = false;
    o["extensions"] = json::array({std::string(l.ext)});
    return o;
}

json problem_object(const contest *c, const problem &p, int j, const std::string &id)
{
    json o;
    o["id"] = id;
    o["label"] = problem_text(p, p.short_name);
    o["name"] = problem_text(p, p.long_name);
    o["ordinal"] = j + 1;
    o["time_limit"] = p.time_limit > 0 ? p.time_limit / 1000.0 : 0.0;
    o["test_data_count"] = 0; // ejudge's record does not count the tests
    if (!ranks_by_solved(c))
        o["max_score"] = p.full_score;
    return o;
}

// A team; with registration data its organization (when it has one) and its groups
// (those the view lists).
json team_object(const user &u, const registration *r, bool jury)
{
    json o;
    o["id"] = std::to_string(u.id);
    o["name"] = html_text(u.name);
    o["label"] = std::to_string(u.id);
    if (!r)
        return o;
    const reg_team *const t = registration_team(r, u.id);
    if (t && t->organization >= 0 && t->organization < r->n_organizations)
        o["organization_id"] = r->organizations[t->organization].id;
    json groups = json::array();
    for (int g = 0; t && g < t->n_groups && g < MAX_TEAM_GROUPS; ++g) {
        const int at = t->groups[g];
        if (at >= 0 && at < r->n_groups && (jury || !r->groups[at].hidden))
            groups.push_back(r->groups[at].id);
    }
    o["group_ids"] = groups;
    return o;
}

// The organizations of registration r that a team of c belongs to, in r's order.
std::vector<json> organization_objects(const contest *c, const registration *r)
{
    std::vector<json> objects;
    if (!r)
        return objects;
    std::vector<char> used(static_cast<size_t>(r->n_organizations > 0 ? r->n_organizations : 0));
    for (int i = 0; i < shown(c->user_count, MAX_USERS); ++i) {
        const reg_team *const t = registration_team(r, c->user_table[i].id);
        if (t && t->organization >= 0 && t->organization < r->n_organizations)
            used[static_cast<size_t>(t->organization)] = 1;
    }
    for (int j = 0; j < r->n_organizations; ++j) {
        if (!used[static_cast<size_t>(j)])
            continue;
        const reg_organization &org = r->organizations[j];
        json o;
        o["id"] = org.id;
        o["name"] = org.name;
        o["formal_name"] = org.formal_name[0] ? org.formal_name : org.name;
        if (org.country[0])
            o["country"] = org.country;
        objects.push_back(o);
    }
    return objects;
}

// The groups of registration r the view lists: the public one leaves out the hidden.
std::vector<json> group_objects(const registration *r, bool jury)
{
    std::vector<json> objects;
    for (int g = 0; r && g < r->n_groups; ++g) {
        if (r->groups[g].hidden && !jury)
            continue;
        json o;
        o["id"] = r->groups[g].id;
        o["name"] = r->groups[g].name;
        if (r->groups[g].hidden)
            o["hidden"] = true;
        objects.push_back(o);
    }
    return objects;
}

// A run the public answers show: its submission, and its judgement unless the
// freeze holds it back.
struct shown_run {
    int index;   // into submit_table
    bool judged; // its verdict may be shown
    const judgement_type *type;
};

// The runs of c a public page may show, in table (time) order, placed as the
// statistics pass places them (run_place): a run that never counts is left out, a
// run the freeze holds back is shown without its verdict.
std::vector<shown_run> shown_runs(const contest *c)
{
    std::vector<shown_run> runs;
    const int n = shown(c->submit_count, MAX_SUBMITS);
    bool frozen = false; // a freeze event came before
    for (int k = 0; k < n; ++k) {
        const submit &s = c->submit_table[k];
        const int place = run_place(c, s, frozen);
        if (place == run_uncounted)
            continue;
        if (s.status >= ST_TSC_ELIMINATION) {
            frozen = frozen || s.status == ST_FREEZE;
            continue;
        }
        if (!run_in_table(c, s) || c->language_by_id[s.lang_id] < 0 || s.status < 0 ||
            s.status >= MAX_STATUS)
            continue;
        const judgement_type *const type = place == run_held ? nullptr : type_of(s.status);
        runs.push_back({k, type != nullptr, type});
    }
    return runs;
}

std::string run_id(const contest_clock *k, const submit &s)
{
    if (k->runs_held)
        return std::to_string(s.archive_contest) + "-" + std::to_string(s.archive_run);
    return std::to_string(s.run_id);
}

// The files of a submission: none for the public; for the jury the reference of its
// source's zip archive, relative to the API's base.
json files_of(const contest *c, const std::string &id, bool jury)
{
    if (!jury)
        return json::array();
    json file;
    file["href"] = "contests/" + std::to_string(c->contest_id) + "/submissions/" + id + "/files";
    file["filename"] = "files.zip";
    file["mime"] = "application/zip";
    return json::array({file});
}

json submission_object(const contest_clock *k, const submit &s, const std::string &id,
                       const std::vector<std::string> &problem_ids, const contest *c, bool jury)
{
    json o;
    o["id"] = id;
    o["language_id"] = std::to_string(s.lang_id);
    o["problem_id"] = problem_ids[static_cast<size_t>(c->problem_by_id[s.prob_id])];
    o["team_id"] = std::to_string(s.user_id);
    o["time"] = moment(k->start >= 0, run_moment(k, s));
    o["contest_time"] = relative_time(s.time);
    o["files"] = files_of(c, id, jury);
    return o;
}

json judgement_object(const contest_clock *k, const submit &s, const std::string &id,
                      const judgement_type &type)
{
    json o;
    o["id"] = id;
    o["submission_id"] = id;
    o["judgement_type_id"] = type.id;
    // the runlog keeps no judging times: a judgement starts and ends at its run
    const json at = moment(k->start >= 0, run_moment(k, s));
    const json contest_time = relative_time(s.time);
    o["start_time"] = at;
    o["start_contest_time"] = contest_time;
    o["end_time"] = at;
    o["end_contest_time"] = contest_time;
    return o;
}

// Answers a collection: the whole array, or the one object whose "id" is id.
int collection(const std::vector<json> &objects, const char *id, std::string *body)
{
    if (!id) {
        json all = json::array();
        for (const json &o : objects)
            all.push_back(o);
        *body = text_of(all);
        return 0;
    }
    for (const json &o : objects)
        if (o["id"] == id) {
            *body = text_of(o);
            return 0;
        }
    return 404;
}

// The objects of an endpoint, and whether it answers one object (the contest, its
// state) rather than a collection.
struct endpoint_objects {
    std::vector<json> objects;
    bool single = false;
};

// The objects of endpoint `what` of contest_api_answer (awards excepted) into *out;
// jury: submissions list their files; r: the registration data of the teams,
// organizations and groups. Returns 0, or 404 for no such endpoint.
int objects_of(const contest *c, const contest_clock *k, const std::string &what, bool jury,
               const registration *r, endpoint_objects *out);

// The awards of contest_api_awards into *objects, with the groups of r (null: none) as
// the view (jury or not) lists them. Returns 0, or -1 when they cannot be computed.
int award_objects(const contest *c, const medal_counts *m, const registration *r, bool jury,
                  std::vector<json> *objects);

// The objects of endpoint `what` as contest_api_view_answer answers them: the awards
// by the view's medal counts, the rest as objects_of gives them.
int view_objects(const contest *c, const contest_clock *k, const contest_api_view &view,
                 const std::string &what, endpoint_objects *out)
{
    if (what == "awards")
        return award_objects(c, view.medals, view.teams, view.jury != 0, &out->objects);
    return objects_of(c, k, what, view.jury != 0, view.teams, out);
}

// The text of an answer of these objects: the one object (none may be asked for by
// id), the collection, or its object whose id is id.
int answer_text(const endpoint_objects &found, const char *id, std::string *body)
{
    if (!found.single)
        return collection(found.objects, id, body);
    if (id)
        return 404;
    *body = text_of(found.objects.front());
    return 0;
}

// The answer of contest_api_answer (jury: contest_api_jury_answer).
int answer(const contest *c, const contest_clock *k, const char *endpoint, const char *id,
           std::string *body, bool jury)
{
    if (!c || !k || !body || !endpoint)
        return -1;
    endpoint_objects found;
    const int listed = objects_of(c, k, endpoint, jury, nullptr, &found);
    return listed != 0 ? listed : answer_text(found, id, body);
}

} // namespace

std::string contest_api_information()
{
    json o;
    o["version"] = "2023-06";
    o["version_url"] = "https://ccs-specs.icpc.io/2023-06/contest_api";
    o["provider"] = {{"name", "qor"}, {"version", QOR_VERSION}};
    return text_of(o);
}

std::string contest_api_error(int code, const char *message)
{
    json o;
    o["code"] = code;
    o["message"] = message ? message : "";
    return text_of(o);
}

int contest_api_answer(const contest *c, const contest_clock *k, const char *endpoint,
                       const char *id, std::string *body)
{
    return answer(c, k, endpoint, id, body, false);
}

int contest_api_jury_answer(const contest *c, const contest_clock *k, const char *endpoint,
                            const char *id, std::string *body)
{
    return answer(c, k, endpoint, id, body, true);
}

int contest_api_submission_files(const contest *c, const contest_clock *k, const char *id,
                                 std::string *zip)
{
    if (!c || !k || !id || !zip)
        return -1;
    for (const shown_run &r : shown_runs(c)) {
        const submit &s = c->submit_table[r.index];
        if (run_id(k, s) != id)
            continue;
        std::string source;
        if (read_submit_source(c, r.index, &source) != 0)
            return -2;
        const language &l = c->language_table[c->language_by_id[s.lang_id]];
        const std::string name = std::string("source.") + l.ext;
        return source_zip(name.c_str(), source, run_moment(k, s), zip) == 0 ? 0 : -3;
    }
    return 404;
}

namespace
{

int objects_of(const contest *c, const contest_clock *k, const std::string &what, bool jury,
               const registration *r, endpoint_objects *out)
{
    std::vector<json> &objects = out->objects;
    if (what.empty() || what == "state") {
        out->single = true;
        objects.push_back(what.empty() ? contest_object(c, k) : state_object(k));
        return 0;
    }
    if (what == "judgement-types") {
        for (const judgement_type &t : judgement_types)
            objects.push_back(judgement_type_object(c, t));
    } else if (what == "languages") {
        for (int i = 0; i < shown(c->language_count, MAX_LANGUAGES); ++i)
            objects.push_back(language_object(c->language_table[i]));
    } else if (what == "problems") {
        const int n = shown(c->problem_count, MAX_PROBLEMS);
        std::vector<std::string> ids(static_cast<size_t>(n));
        unique_problem_ids(c, n, ids.data());
        for (int j = 0; j < n; ++j)
            objects.push_back(problem_object(c, c->problem_table[j], j, ids[j]));
    } else if (what == "teams") {
        std::vector<const user *> users;
        for (int i = 0; i < shown(c->user_count, MAX_USERS); ++i)
            users.push_back(&c->user_table[i]);
        // listed by id, whatever their places
        std::sort(users.begin(), users.end(),
                  [](const user *a, const user *b) { return a->id < b->id; });
        for (const user *u : users)
            objects.push_back(team_object(*u, r, jury));
    } else if (what == "submissions") {
        const int n = shown(c->problem_count, MAX_PROBLEMS);
        std::vector<std::string> ids(static_cast<size_t>(n));
        unique_problem_ids(c, n, ids.data());
        for (const shown_run &r : shown_runs(c)) {
            const submit &s = c->submit_table[r.index];
            objects.push_back(submission_object(k, s, run_id(k, s), ids, c, jury));
        }
    } else if (what == "judgements") {
        for (const shown_run &r : shown_runs(c)) {
            const submit &s = c->submit_table[r.index];
            if (r.judged)
                objects.push_back(judgement_object(k, s, run_id(k, s), *r.type));
        }
    } else if (what == "groups") {
        objects = group_objects(r, jury);
    } else if (what == "organizations") {
        objects = organization_objects(c, r);
    } else {
        return 404;
    }
    return 0;
}

// The teams with a solved problem, by shared rank: "rank-<rank>" for each rank in
// order, then, when m gives a medal, "honorable-mention" for those without one.
void append_rank_awards(const contest *c, const medal_counts *m, std::vector<json> *objects)
{
    std::map<int, json> ranks; // the teams of each rank, in table order
    json honorable = json::array();
    for (int i = 0; i < shown(c->user_count, MAX_USERS); ++i) {
        const user &u = c->user_table[i];
        if (!award_eligible(&u))
            continue;
        auto at = ranks.emplace(u.place_from, json::array()).first;
        at->second.push_back(std::to_string(u.id));
        if (award_medal(c, &u, m) == medal_none)
            honorable.push_back(std::to_string(u.id));
    }
    for (const auto &r : ranks) {
        json o;
        o["id"] = "rank-" + std::to_string(r.first);
        o["citation"] = "Rank " + std::to_string(r.first);
        o["team_ids"] = r.second;
        objects->push_back(o);
    }
    const bool medals = m && (m->gold > 0 || m->silver > 0 || m->bronze > 0);
    if (medals && !honorable.empty()) {
        json o;
        o["id"] = "honorable-mention";
        o["citation"] = "Honorable mention";
        o["team_ids"] = honorable;
        objects->push_back(o);
    }
}

int award_objects(const contest *c, const medal_counts *m, const registration *r, bool jury,
                  std::vector<json> *objects)
{
    const int n = shown(c->problem_count, MAX_PROBLEMS);
    std::vector<std::string> ids(static_cast<size_t>(n));
    unique_problem_ids(c, n, ids.data());
    std::vector<const char *> problem_ids;
    for (const std::string &p : ids)
        problem_ids.push_back(p.c_str());
    std::vector<award_group> groups;
    std::vector<int> group_team_ids;
    if (r) {
        int max_groups = 0;
        int max_group_ids = 0;
        if (registration_award_room(r, &max_groups, &max_group_ids) != 0)
            return -1;
        groups.resize(static_cast<size_t>(max_groups));
        group_team_ids.resize(static_cast<size_t>(max_group_ids));
        const int n_groups = registration_award_groups(
            r, c, jury ? 1 : 0, groups.data(), max_groups, group_team_ids.data(), max_group_ids);
        if (n_groups < 0)
            return -1;
        groups.resize(static_cast<size_t>(n_groups));
    }
    const int n_groups = static_cast<int>(groups.size());
    const award_group *const group_list = groups.empty() ? nullptr : groups.data();
    int max_awards = 0;
    int max_team_ids = 0;
    if (award_room(c, group_list, n_groups, &max_awards, &max_team_ids) != 0)
        return -1;
    std::vector<award> awards(static_cast<size_t>(max_awards));
    std::vector<int> team_ids(static_cast<size_t>(max_team_ids));
    award_list list{awards.data(), max_awards, team_ids.data(), max_team_ids, 0, 0};
    if (compute_awards(c, m, problem_ids.data(), group_list, n_groups, &list) < 0)
        return -1;
    for (int i = 0; i < list.n_awards; ++i) {
        const award &a = awards[static_cast<size_t>(i)];
        json o;
        o["id"] = a.id;
        o["citation"] = a.citation;
        json teams = json::array();
        for (int t = a.first_team; t < a.first_team + a.n_teams; ++t)
            teams.push_back(std::to_string(team_ids[static_cast<size_t>(t)]));
        o["team_ids"] = teams;
        objects->push_back(o);
    }
    if (ranks_by_solved(c))
        append_rank_awards(c, m, objects);
    return 0;
}

} // namespace

int contest_api_awards(const contest *c, const medal_counts *m, const char *id, std::string *body)
{
    if (!c || !body)
        return -1;
    std::vector<json> objects;
    if (award_objects(c, m, nullptr, false, &objects) != 0)
        return -1;
    return collection(objects, id, body);
}

int contest_api_view_answer(const contest *c, const contest_clock *k, const contest_api_view *view,
                            const char *endpoint, const char *id, std::string *body)
{
    if (!c || !k || !endpoint || !body)
        return -1;
    const contest_api_view shown_view = view ? *view : contest_api_view{0, nullptr, nullptr};
    endpoint_objects found;
    const int listed = view_objects(c, k, shown_view, endpoint, &found);
    return listed != 0 ? listed : answer_text(found, id, body);
}

void contest_api_list::add(const contest *c, const contest_clock *k)
{
    if (c && k)
        items += contest_object(c, k).dump(-1, ' ', false, json::error_handler_t::replace) + "\n";
}

std::string contest_api_list::text() const
{
    json all = json::array();
    size_t at = 0;
    for (size_t end; (end = items.find('\n', at)) != std::string::npos; at = end + 1)
        all.push_back(json::parse(items.substr(at, end - at)));
    return text_of(all);
}

int contest_api_objects(const contest *c, const contest_clock *k, const contest_api_view *view,
                        const char *endpoint, std::vector<contest_api_object> *objects)
{
    if (!c || !k || !endpoint || !objects)
        return -1;
    objects->clear();
    const contest_api_view shown_view = view ? *view : contest_api_view{0, nullptr, nullptr};
    endpoint_objects found;
    const int listed = view_objects(c, k, shown_view, endpoint, &found);
    if (listed != 0)
        return listed;
    for (const json &o : found.objects)
        objects->push_back({found.single ? "" : o.value("id", ""),
                            o.dump(-1, ' ', false, json::error_handler_t::replace)});
    return 0;
}
