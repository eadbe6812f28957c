#!/usr/bin/env python3
"""check_scoreboards.py - the JSON answers of the standings golden cases.

usage: check_scoreboards.py CASES_DIR

Every case whose expected answer is served as application/json is parsed with
Python's json module and checked against the rules of the ICPC Contest API
(2023-06) scoreboard: the required fields, the time, relative time and
identifier formats, the two kinds of score and the problem time that appears
exactly when a problem is solved or scored. The ICPC contest of the cases
(contest 21 after its freeze, 22 while frozen) is then compared field by field
with its standings worked out by hand. Exit status 0 when everything holds.
"""

import json
import os
import re
import sys

TIME = re.compile(r"^[12][0-9]{3}-[01][0-9]-[0-3][0-9]T[0-2][0-9]:[0-6][0-9]:[0-6][0-9]"
                  r"(\.[0-9]{3})?([+-][0-1][0-9](:[0-5][0-9])?|Z)$")
RELTIME = re.compile(r"^-?([1-9][0-9]*)?[0-9]:[0-5][0-9]:[0-5][0-9](\.[0-9]{3})?$")
ID = re.compile(r"^[A-Za-z0-9_]([A-Za-z0-9_.-]{0,34}[A-Za-z0-9_-]|)$")

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def is_int(v):
    return isinstance(v, int) and not isinstance(v, bool)


def is_number(v):
    return isinstance(v, (int, float)) and not isinstance(v, bool)


def time_or_null(v):
    return v is None or (isinstance(v, str) and TIME.match(v) is not None)


def body_of(answer):
    """The JSON body of a CGI answer, or None when it is not served as JSON."""
    head, sep, body = answer.partition("\n\n")
    if not sep or "Content-type: application/json" not in head.split("\n"):
        return None
    return body


def check_board(name, b):
    at = name + ": "
    check(isinstance(b, dict), at + "a JSON object")
    check(isinstance(b.get("event_id"), str) and b["event_id"] != "", at + "event_id a string")
    check("time" in b and b["time"] is not None and time_or_null(b["time"]), at + "time")
    check(isinstance(b.get("contest_time"), str) and RELTIME.match(b["contest_time"]),
          at + "contest_time")
    check(isinstance(b.get("duration"), str) and RELTIME.match(b["duration"]), at + "duration")
    state = b.get("state")
    if check(isinstance(state, dict), at + "state"):
        for key in ("started", "ended", "finalized", "end_of_updates"):
            check(key in state and time_or_null(state[key]), at + "state." + key)
        for key in ("frozen", "thawed"):
            check(time_or_null(state.get(key)), at + "state." + key)
        check(state["ended"] is None or state["started"] is not None,
              at + "ended only once started")
        check(state.get("thawed") is None or state.get("frozen") is not None,
              at + "thawed only once frozen")
    problem_ids = [p.get("id") for p in b.get("problems", [])]
    for pid in problem_ids:
        check(isinstance(pid, str) and ID.match(pid), at + "problem id %r" % pid)
    check(len(set(map(str, problem_ids))) == len(problem_ids), at + "problem ids unique")
    rows = b.get("rows")
    if not check(isinstance(rows, list), at + "rows a list"):
        return
    last_rank = 0
    for i, row in enumerate(rows):
        r = "%srow %d: " % (at, i)
        rank = row.get("rank")
        check(is_int(rank) and rank >= 1, r + "rank >= 1")
        check(is_int(rank) and rank >= last_rank, r + "rows in rank order")
        last_rank = rank if is_int(rank) else last_rank
        check(isinstance(row.get("team_id"), str) and ID.match(row["team_id"]), r + "team_id")
        score = row.get("score")
        if check(isinstance(score, dict), r + "score"):
            by_solved = "num_solved" in score
            if by_solved:
                check(is_int(score["num_solved"]) and score["num_solved"] >= 0,
                      r + "num_solved")
                check(is_number(score.get("total_time")), r + "total_time")
                check("score" not in score, r + "one kind of score")
            else:
                check(is_number(score.get("score")), r + "score.score")
                check("total_time" not in score, r + "one kind of score")
            check("time" not in score or (is_int(score["time"]) and score["time"] >= 0),
                  r + "score.time")
        problems = row.get("problems")
        if not check(isinstance(problems, list), r + "problems a list"):
            continue
        check([p.get("problem_id") for p in problems] == problem_ids,
              r + "every problem of the contest, in its order")
        for p in problems:
            q = r + "problem %s: " % p.get("problem_id")
            check(isinstance(p.get("problem_id"), str) and ID.match(p["problem_id"]), q + "id")
            for key in ("num_judged", "num_pending"):
                check(is_int(p.get(key)) and p[key] >= 0, q + key)
            has_solved, has_score = "solved" in p, "score" in p
            check(has_solved != has_score, q + "either solved or score")
            if has_solved:
                check(isinstance(p["solved"], bool), q + "solved a boolean")
                shown = p["solved"] is True
            else:
                check(is_number(p["score"]) and p["score"] >= 0, q + "score >= 0")
                shown = is_number(p["score"]) and p["score"] > 0
            check(("time" in p) == shown, q + "time exactly when solved or scored")
            check("time" not in p or (is_int(p["time"]) and p["time"] >= 0), q + "time")


# Contest 21 by hand. Penalty: minutes to the accepted run plus 20 per counted
# run before it, 10 on B (its acm_run_penalty); the compile error counts.
#   Ann  A: WA 0:10, OK 0:30 -> 30 + 20 = 50; B: WA 0:50, OK 1:10 -> 70 + 10 = 80
#   Bit  A: CE 0:20, OK 0:40 -> 40 + 20 = 60; C: OK 1:10 -> 70; B: WA 4:20 (frozen)
#   Cid  B: OK 0:10 -> 10; C: WA 0:50, OK 5:16 (after the end, never counts);
#        A: OK 4:10 (frozen) -> 250
#   Dan  nothing
# After the freeze: Ann and Bit 2 solved, 130 each, share places 1-2; Cid 2
# solved, 260, place 3; Dan place 4. While frozen, Cid has B only (10) and the
# two frozen runs are pending.
def p(pid, judged, pending, solved, time=None, first=False):
    cell = {"problem_id": pid, "num_judged": judged, "num_pending": pending, "solved": solved}
    if time is not None:
        cell["time"] = time
    cell["first_to_solve"] = first
    return cell


def row(rank, place, team_id, name, solved, total, time, problems):
    score = {"num_solved": solved, "total_time": total}
    if time is not None:
        score["time"] = time
    return {"rank": rank, "place": place, "team_id": team_id, "team_name": name,
            "score": score, "problems": problems}


BIT = 'Team "Bit" & Co'
AFTER_THAW = [
    row(1, "1-2", "17", "Ann", 2, 130, 70,
        [p("A", 2, 0, True, 30, True), p("B", 2, 0, True, 70), p("C", 0, 0, False)]),
    row(1, "1-2", "18", BIT, 2, 130, 70,
        [p("A", 2, 0, True, 40), p("B", 1, 0, False), p("C", 1, 0, True, 70, True)]),
    row(3, "3", "19", "Cid", 2, 260, 250,
        [p("A", 1, 0, True, 250), p("B", 1, 0, True, 10, True), p("C", 1, 0, False)]),
    row(4, "4", "20", "Dan", 0, 0, None,
        [p("A", 0, 0, False), p("B", 0, 0, False), p("C", 0, 0, False)]),
]
FROZEN = [
    AFTER_THAW[0],
    row(1, "1-2", "18", BIT, 2, 130, 70,
        [p("A", 2, 0, True, 40), p("B", 0, 1, False), p("C", 1, 0, True, 70, True)]),
    row(3, "3", "19", "Cid", 1, 10, 10,
        [p("A", 0, 1, False), p("B", 1, 0, True, 10, True), p("C", 1, 0, False)]),
    AFTER_THAW[3],
]
PROBLEMS = [{"id": "A", "name": "Apples"}, {"id": "B", "name": "Queue & Stack"},
            {"id": "C", "name": 'Guess the "Secret" Number'}]
HAND = {
    "icpc_json_after_thaw": {
        "time": "2024-03-01T15:45:00.000+03:00", "contest_time": "5:00:00.000",
        "state": {"started": "2024-03-01T10:00:00.000+03:00",
                  "ended": "2024-03-01T15:00:00.000+03:00",
                  "frozen": "2024-03-01T14:00:00.000+03:00",
                  "thawed": "2024-03-01T15:30:00.000+03:00",
                  "finalized": "2024-03-01T15:30:00.000+03:00",
                  "end_of_updates": "2024-03-01T15:30:00.000+03:00"},
        "contest_id": 21, "rows": AFTER_THAW},
    "icpc_json_running_frozen": {
        "time": "2024-03-01T14:30:00.000+03:00", "contest_time": "4:30:00.000",
        "state": {"started": "2024-03-01T10:00:00.000+03:00", "ended": None,
                  "frozen": "2024-03-01T14:00:00.000+03:00", "thawed": None,
                  "finalized": None, "end_of_updates": None},
        "contest_id": 22, "rows": FROZEN},
}


def check_hand(name, b):
    want = HAND[name]
    at = name + " (by hand): "
    check(re.match(r"^[0-9a-f]{16}$", b.get("event_id", "")),
          at + "event_id a hash of what the scoreboard shows")
    for key in ("time", "contest_time", "contest_id"):
        check(b.get(key) == want[key], at + "%s %r, expected %r" % (key, b.get(key), want[key]))
    for key, value in want["state"].items():
        got = b.get("state", {}).get(key)
        check(got == value, at + "state.%s %r, expected %r" % (key, got, value))
    check(b.get("name") == "Autumn Cup & Co", at + "name decoded")
    check(b.get("scoring") == "icpc", at + "scoring")
    check(b.get("duration") == "5:00:00.000", at + "duration")
    check(b.get("problems") == PROBLEMS, at + "problems, names decoded")
    rows = b.get("rows", [])
    check(len(rows) == len(want["rows"]), at + "%d rows" % len(want["rows"]))
    for i, (got, expected) in enumerate(zip(rows, want["rows"])):
        for key in expected:
            check(got.get(key) == expected[key],
                  at + "row %d %s: %r, expected %r" % (i, key, got.get(key), expected[key]))


# The properties every object of a Contest API endpoint must have, by the last
# named segment of its path.
API_REQUIRED = {
    "api": ["version", "version_url"],
    "contests": ["id", "name", "duration", "scoreboard_type"],
    "judgement-types": ["id", "name", "solved"],
    "languages": ["id", "name", "entry_point_required", "extensions"],
    "problems": ["id", "label", "name", "ordinal", "test_data_count"],
    "teams": ["id", "name", "label"],
    "state": ["started", "ended", "finalized", "end_of_updates"],
    "submissions": ["id", "language_id", "problem_id", "team_id", "time", "contest_time",
                    "files"],
    "judgements": ["id", "submission_id", "start_time", "start_contest_time"],
    "groups": ["id"],
    "organizations": ["id"],
    "awards": ["id", "citation", "team_ids"],
    "error": ["code", "message"],
}


def check_api(name, path, document):
    """An API answer that is no scoreboard: every object has its required properties."""
    parts = [p for p in path.split("/") if p]
    endpoint = "api"
    for i, p in enumerate(parts):
        if p in API_REQUIRED:
            endpoint = p
    if len(parts) == 3:
        endpoint = "contests"
    if isinstance(document, dict) and "code" in document and "message" in document:
        endpoint = "error"
    objects = document if isinstance(document, list) else [document]
    for o in objects:
        for key in API_REQUIRED[endpoint]:
            check(isinstance(o, dict) and key in o, "%s: %s has %s" % (name, endpoint, key))
        if isinstance(o, dict) and "id" in o and endpoint != "error":
            check(isinstance(o["id"], str) and ID.match(o["id"]) is not None,
                  "%s: %s id %r an identifier" % (name, endpoint, o.get("id")))
        if endpoint == "submissions" and isinstance(o, dict):
            check_files(name, parts, o)

        if isinstance(o, dict) and endpoint == "awards":
            teams = o.get("team_ids")
            check(isinstance(teams, list) and all(isinstance(t, str) for t in teams),
                  "%s: award %r team_ids a list of ids" % (name, o.get("id")))

def check_files(name, parts, submission):
    """A submission's files: at most one zip archive, its reference relative to the
    API's base and naming the submission's own files."""
    files = submission.get("files")
    at = "%s: submission %r" % (name, submission.get("id"))
    check(isinstance(files, list) and len(files) <= 1, at + " has at most one archive")
    for f in files if isinstance(files, list) else []:
        for key in ("href", "filename", "mime"):
            check(isinstance(f, dict) and isinstance(f.get(key), str), at + " file has " + key)
        if not isinstance(f, dict):
            continue
        check(f.get("mime") == "application/zip", at + " file is a zip archive")
        href = "contests/%s/submissions/%s/files" % (parts[2], submission.get("id"))
        check(f.get("href") == href, at + " file href %r, expected %r" % (f.get("href"), href))


def api_path(case_dir):
    """The PATH_INFO of an API case, or None for any other case."""
    env = os.path.join(case_dir, "env")
    if not os.path.isfile(env):
        return None
    with open(env, encoding="utf-8") as f:
        for line in f:
            # the jury's API answers the same paths under /jury
            path = line.strip()[len("PATH_INFO="):]
            if path.startswith("/jury/api"):
                path = path[len("/jury"):]
            if path.startswith("/api") and not path.endswith("/scoreboard"):
                return path
    return None


def main():
    cases = sys.argv[1]
    boards = 0
    for name in sorted(os.listdir(cases)):
        path = os.path.join(cases, name, "expected.stdout")
        if not os.path.isfile(path):
            continue
        with open(path, encoding="utf-8") as f:
            body = body_of(f.read())
        if body is None:
            check(name not in HAND, name + ": served as JSON")
            continue
        try:
            board = json.loads(body)
        except ValueError as e:
            check(False, "%s: parses as JSON (%s)" % (name, e))
            continue
        if isinstance(board, dict) and set(board) == {"code", "message"}:
            # a refusal, of a scoreboard's filter among others: the error object
            check(is_int(board["code"]) and board["code"] >= 400 and
                  isinstance(board["message"], str) and board["message"],
                  name + ": an error object of its code and message")
            continue
        path_info = api_path(os.path.join(cases, name))
        if path_info is not None:
            check_api(name, path_info, board)
            continue
        boards += 1
        check_board(name, board)
        if name in HAND:
            check_hand(name, board)
    check(boards > 0, "some case answers with JSON")
    for f in failures:
        print("FAIL  " + f)
    print("%d JSON answers checked, %d failures" % (boards, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
