// web/contest_api.h - the contest's objects as the ICPC Contest API (version
// 2023-06) gives them: read-only, public, one JSON document per request.
//
// Ids are strings: a contest's id is its site number, a team's its user id, a
// language's its ejudge id, a problem's the scoreboard's problem id
// (web/json_board.h), a submission's its run id ("<member>-<run id>" in a merged
// contest, the member's run archive counted from 0 in the order of the merge list). Times and
// relative times are written as the scoreboard writes them.
//
// Judgement types come from ejudge's verdicts (contest/contest.h):
//   OK, AC -> AC    WA -> WA    TL -> TLE   WT -> WTL   RT -> RTE   ML -> MLE
//   PE -> PE        CE -> CE    CF -> JE    PT -> WA    NO -> RE
// A type is solved for AC only. In an ICPC contest a type causes penalty as the
// ICPC scoring counts a run: every rejection does, but JE (the run does not count
// at all) and CE in a contest with ignore_compile_errors; in an ACM contest no type
// causes penalty (a rejected run adds no minutes there); score contests give no
// penalty at all. Any other verdict (a run still being judged among them) gives no
// judgement: such a run is a submission without one.
//
// The contest's penalty_time is the minutes a rejected run adds in an ICPC contest:
// the problems' acm_run_penalty when every problem counts the same (20 without
// one), else 20, the API having one value per contest while the scoreboard counts
// each problem's own; 0 in an ACM contest.
//
// Every run a public page may show is a submission; runs later than the standings
// moment (after the end, or past a merged member's own) and runs of a user,
// problem or language the contest does not have are left out. A run in the freeze
// is a submission without a judgement until the freeze lifts, whatever it got:
// the same rules the statistics pass holds it back by (contest/standings_pass.h).
// The runlog keeps no judging times: a judgement starts and ends at the moment of
// its run, and has the run's id. Submissions have no files ("files": []) in the
// public answers; in the jury's, each has the file reference of its source,
//   {"href": "contests/<contest>/submissions/<id>/files", "filename": "files.zip",
//    "mime": "application/zip"}
// relative to the base of the jury's API, whose GET answers the zip archive of the
// source (contest_api_submission_files). The reference is listed for every
// submission: whether its source can be read is found out when it is asked for.
#pragma once

#include <string>
#include <vector>

struct contest;
struct contest_clock;
struct medal_counts;
struct registration;

// The API information object: version "2023-06", its version_url and the provider
// (name "qor" and its version), as a JSON text with a newline.
std::string contest_api_information();

// The JSON error object of an answer with HTTP status `code`: {"code": code,
// "message": message} and a newline.
std::string contest_api_error(int code, const char *message);

// The answer to a request on contest c (computed and ranked: the passes,
// sort_users and set_places have run) at the moments of k. `endpoint` is "" for
// the contest object, else one of "state", "judgement-types", "languages",
// "problems", "groups", "organizations", "teams", "submissions" and "judgements";
// `id` is null for the whole endpoint, else the id of one object of a collection.
// The scoreboard is print_json_board_hashed's (web/json_board.h).
// Returns 0 with *body set to the JSON text and a newline; 404 for an endpoint it
// does not know, an id on one that is no collection or an id the collection lacks
// (*body untouched); -1 when c, k or body is null.
int contest_api_answer(const contest *c, const contest_clock *k, const char *endpoint,
                       const char *id, std::string *body);

// As contest_api_answer, for the jury (c and k as the jury sees the contest, every
// run counted): the submissions carry the file reference of their source. Returns
// what contest_api_answer returns.
int contest_api_jury_answer(const contest *c, const contest_clock *k, const char *endpoint,
                            const char *id, std::string *body);

// The zip archive of the source of submission `id` of c (as contest_api_answer lists
// it at the moments of k), read as the jury's source page reads it
// (read_submit_source of web/submit_view.h). The archive holds one file at its root,
// "source.<extension of the run's language>" (web/source_zip.h), dated at the run's
// moment.
// Returns 0 with *zip set to the archive's bytes; 404 when c lists no submission of
// that id; -2 when its source cannot be read; -3 when the archive cannot be built;
// -1 when c, k, id or zip is null (*zip untouched on every failure).
int contest_api_submission_files(const contest *c, const contest_clock *k, const char *id,
                                 std::string *zip);
// The awards of contest c (computed and ranked as for contest_api_answer) under
// medal counts m (null: no medals), as compute_awards lists them (contest/awards.h):
// objects {"id", "citation", "team_ids"}, the team ids as strings in the order of
// the user table; then "rank-<rank>" ("Rank <rank>") for each shared rank a team
// with a solved problem holds, in the order of the ranks, and, when m gives a medal,
// "honorable-mention" ("Honorable mention") for the teams with a solved problem and
// no medal. No groups (contest_api_view_answer adds them). Awards go by the board c was computed
// with: the public (frozen) board gives the public awards, the jury's the real ones. An award no
// team gets is not listed. `id` is null for the whole collection, else the id of one award. Returns
// 0 with *body set to the JSON text and a newline; 404 when id is no award of the list (*body
// untouched); -1 when c or body is null or the awards cannot be computed.
int contest_api_awards(const contest *c, const medal_counts *m, const char *id, std::string *body);

// The contests collection, gathered one contest at a time, so that no more than
// one contest record is held at once.
struct contest_api_list {
    // Adds the contest object of c (as contest_api_answer gives it) at the moments
    // of k. Null c or k: nothing.
    void add(const contest *c, const contest_clock *k);
    // The JSON array of the objects added, in their order, and a newline.
    std::string text() const;

    std::string items; // the objects added, one JSON text after another
};

// One object of an endpoint: its id ("" for the contest and the state, which are
// no collections) and its JSON text on one line, without a newline.
struct contest_api_object {
    std::string id;
    std::string text;
};

// Whom an answer is for, and what it needs besides the contest.
struct contest_api_view {
    int jury;                   // the jury's: submissions name their source's archive
                                // (contest_api_jury_answer), hidden groups are listed
    const medal_counts *medals; // the medal counts of the awards; null: no medals
    // The contest's registration data (site/registration.h); null: none. With it the
    // teams carry their organization_id and group_ids, the organizations endpoint lists
    // the organizations of the contest's teams ({"id", "name", "formal_name",
    // "country"}, country only when known), the groups endpoint the groups ({"id",
    // "name"}; the public answers leave the hidden ones out, the jury's mark them
    // "hidden": true), and the awards have "group-winner-<id>" for each group listed.
    // The contest's hidden teams are left out of the public answers by the caller,
    // before the passes (contest/team_subset.h).
    const registration *teams = nullptr;
};

// The answer of contest_api_answer (contest_api_jury_answer when view->jury is set)
// for every endpoint of `view` (null: the public one without medals or registration),
// "awards" included (contest_api_awards with view->medals, the groups of view->teams).
// Returns what contest_api_answer returns; -1 also when the awards cannot be computed.
int contest_api_view_answer(const contest *c, const contest_clock *k, const contest_api_view *view,
                            const char *endpoint, const char *id, std::string *body);

// The objects of `endpoint` of contest c at the moments of k, as
// contest_api_answer gives them (the same endpoints, "" for the contest), as
// contest_api_jury_answer gives them when view->jury is set, and for "awards" as
// contest_api_awards gives them with view->medals; a null view is the public one
// without medals. In the order of the collection, into *objects (replaced).
// Returns 0; 404 for an endpoint none of them knows (*objects emptied); -1 when c,
// k, endpoint or objects is null or the awards cannot be computed.
int contest_api_objects(const contest *c, const contest_clock *k, const contest_api_view *view,
                        const char *endpoint, std::vector<contest_api_object> *objects);
