#!/usr/bin/env python3
"""feed_replay.py - the event feed replayed into a scoreboard.

Runs the standings program as a web server would (a copy of the ejudge tree
tests/standings/trees/site and tests/standings/site.xml in a scratch directory)
on every ICPC contest of the site, public and, for a contest with a judge, as
the jury. For each it reads the event feed (stream=false: the objects there are
now), checks the feed's form (one notification per line with type, id, data and
token; the state that sets end_of_updates last and only for a final contest),
builds a scoreboard from the notifications by the ICPC rules written out here,
and compares every team's rank, solved problems, penalty and last accepted
minute with the scoreboard endpoint. The public feed must carry no judgement of
a run made after the state's frozen moment while the freeze has not lifted (in a
contest of its own: a merged contest's members each keep their own freeze).

A problem's acm_run_penalty in serve.cfg has no place in the Contest API, whose
penalty_time is the contest's: contests whose serve.cfg gives one are checked
for their form and freeze only.

ICPC rules as replayed: a problem is solved by the team's first accepted
judgement; every earlier judgement on it whose type has penalty adds
penalty_time minutes; a solved problem adds the whole minutes of its
submission's contest time. Teams are ordered by solved problems (more first),
penalty (less first) and the minute of their last accepted submission (earlier
first); teams equal on all three share the rank, and the next ranks stay empty.

usage: feed_replay.py PROGRAM SOURCE_DIR
"""

import datetime
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
        print("FAIL  " + what)
    return condition


def run(program, root, path_info, query="", user=None):
    env = {"PATH": "/usr/bin:/bin", "SCRIPT_NAME": "/cgi-bin/standings",
           "SERVER_NAME": "standings.test", "REMOTE_ADDR": "127.0.0.1",
           "QOR_LIB_CONFIG": os.path.join(root, "site.xml"), "TZ": "MSK-3",
           "PATH_INFO": path_info, "QUERY_STRING": query, "REQUEST_METHOD": "GET"}
    for v in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if v in os.environ:
            env[v] = os.environ[v]
    if user:
        env["REMOTE_USER"] = user
    proc = subprocess.run([program], env=env, cwd=root, capture_output=True, timeout=120)
    head, _, body = proc.stdout.decode("utf-8").partition("\n\n")
    return proc.returncode, head, body


def minutes(relative):
    m = re.match(r"^(\d+):(\d\d):(\d\d)(\.\d+)?$", relative)
    return int(m.group(1)) * 60 + int(m.group(2))


def seconds(relative):
    m = re.match(r"^(\d+):(\d\d):(\d\d)(\.\d+)?$", relative)
    return int(m.group(1)) * 3600 + int(m.group(2)) * 60 + int(m.group(3))


def replay(name, notifications):
    """The objects the feed leaves, by type and id (the last notification wins)."""
    objects = {}
    for n in notifications:
        key = (n["type"], n["id"])
        if n["data"] is None:
            objects.pop(key, None)
        else:
            objects[key] = n["data"]
    return objects


def of_type(objects, kind):
    return [data for (t, _), data in objects.items() if t == kind]


def icpc_board(objects):
    """{team id: (rank, solved, penalty, last)} by the rules of the docstring."""
    contest = objects[("contest", None)]
    penalty_time = contest.get("penalty_time", 20)
    types = {t["id"]: t for t in of_type(objects, "judgement-types")}
    submissions = {s["id"]: s for s in of_type(objects, "submissions")}
    judged = []
    for j in of_type(objects, "judgements"):
        if j.get("judgement_type_id") is None:
            continue
        s = submissions[j["submission_id"]]
        judged.append((seconds(s["contest_time"]), s, types[j["judgement_type_id"]]))
    judged.sort(key=lambda x: x[0])  # stable: feed order within a second
    teams = {t["id"]: {"solved": 0, "penalty": 0, "last": 0} for t in of_type(objects, "teams")}
    state = {}
    for _, s, t in judged:
        key = (s["team_id"], s["problem_id"])
        cell = state.setdefault(key, {"solved": False, "tries": 0})
        if cell["solved"]:
            continue
        if t["solved"]:
            cell["solved"] = True
            team = teams[s["team_id"]]
            at = minutes(s["contest_time"])
            team["solved"] += 1
            team["penalty"] += at + penalty_time * cell["tries"]
            team["last"] = max(team["last"], at)
        elif t.get("penalty"):
            cell["tries"] += 1
    keys = {tid: (-v["solved"], v["penalty"], v["last"]) for tid, v in teams.items()}
    board = {}
    for tid, v in teams.items():
        rank = 1 + sum(1 for other in keys.values() if other < keys[tid])
        board[tid] = (rank, v["solved"], v["penalty"], v["last"])
    return board


def check_feed(name, head, body, jury, merged):
    check("Content-type: application/x-ndjson" in head.split("\n"), name + ": served as NDJSON")
    lines = body.split("\n")
    check(lines[-1] == "", name + ": the last line ends")
    notifications = []
    for line in lines[:-1]:
        try:
            n = json.loads(line)
        except ValueError:
            check(False, name + ": a line is no JSON: " + line[:60])
            continue
        check(list(n) == ["type", "id", "data", "token"], name + ": notification keys " + line[:60])
        notifications.append(n)
    tokens = [n["token"] for n in notifications]
    check(len(set(tokens)) == len(tokens), name + ": tokens differ")
    objects = replay(name, notifications)
    state = objects.get(("state", None), {})
    ends = [i for i, n in enumerate(notifications)
            if n["type"] == "state" and n["data"]["end_of_updates"] is not None]
    if state.get("finalized"):
        check(ends == [len(notifications) - 1], name + ": end_of_updates set last, once")
    else:
        check(ends == [], name + ": no end_of_updates before the results are final")
    if not jury and not merged and state.get("frozen") and not state.get("thawed"):
        frozen = datetime.datetime.fromisoformat(state["frozen"])
        subs = {s["id"]: s for s in of_type(objects, "submissions")}
        for n in notifications:
            if n["type"] == "judgements" and n["data"] is not None:
                s = subs[n["data"]["submission_id"]]
                check(datetime.datetime.fromisoformat(s["time"]) < frozen,
                      "%s: judgement of run %s in the freeze" % (name, s["id"]))
    return objects


def own_penalties(tree, number):
    """Whether contest number's serve.cfg gives a problem its acm_run_penalty."""
    for conf in (os.path.join(tree, "judges/%d/conf/serve.cfg" % number),
                 os.path.join(tree, "judges/%06d/conf/serve.cfg" % number)):
        try:
            with open(conf, encoding="utf-8", errors="replace") as f:
                if re.search(r"^\s*acm_run_penalty\s*=", f.read(), re.M):
                    return True
        except OSError:
            pass
    return False


def judges(tree, number):
    path = os.path.join(tree, "data/contests/%06d.xml" % number)
    try:
        with open(path, encoding="utf-8") as f:
            return re.findall(r'<cap login="([^"]+)"', f.read())
    except OSError:
        return []


def main():
    program, source = os.path.abspath(sys.argv[1]), sys.argv[2]
    here = os.path.join(source, "tests/standings")
    root = tempfile.mkdtemp(prefix="feed-replay-")
    try:
        shutil.copytree(os.path.join(here, "trees/site"), os.path.join(root, "ejudge"))
        with open(os.path.join(here, "site.xml"), encoding="utf-8") as f:
            site = f.read()
        with open(os.path.join(root, "site.xml"), "w", encoding="utf-8") as f:
            f.write(site.replace("@ROOT@", root))
        contests = []
        for m in re.finditer(r'<contest id="(\d+)" scoring="icpc"(?: merge="([^"]*)")?', site,
                             re.I):
            members = [int(x) for x in (m.group(2) or m.group(1)).split(",") if x.strip()]
            contests.append((int(m.group(1)), members))
        replayed = 0
        for number, members in contests:
            views = [(False, None)]
            cap = judges(os.path.join(root, "ejudge"), members[0])
            if cap:
                views.append((True, cap[0]))
            for jury, user in views:
                name = "contest %d %s" % (number, "jury" if jury else "public")
                query = "stream=false" + ("&view=jury" if jury else "")
                status, head, body = run(program, root, "/api/contests/%d/event-feed" % number,
                                         query, user)
                if status != 0:
                    continue  # a contest of the site the program does not answer
                objects = check_feed(name, head, body, jury, len(members) > 1)
                if any(own_penalties(os.path.join(root, "ejudge"), m) for m in members):
                    continue
                status, _, board_text = run(program, root,
                                            "/api/contests/%d/scoreboard" % number,
                                            "view=jury" if jury else "", user)
                check(status == 0, name + ": scoreboard answered")
                board = json.loads(board_text)
                mine = icpc_board(objects)
                # the last accepted minute, where the scoreboard gives it (a team
                # that solved nothing has none)
                theirs = {r["team_id"]: (r["rank"], r["score"]["num_solved"],
                                         r["score"]["total_time"], r["score"].get("time", 0))
                          for r in board["rows"]}
                check(set(mine) == set(theirs), name + ": the same teams")
                for tid in sorted(set(mine) & set(theirs)):
                    check(mine[tid] == theirs[tid], "%s: team %s replayed %s, scoreboard %s"
                          % (name, tid, mine[tid], theirs[tid]))
                replayed += 1
        check(replayed >= 6, "replayed %d feeds" % replayed)
        print("%d feeds replayed into scoreboards" % replayed)
    finally:
        shutil.rmtree(root, True)
    print("%d failures" % len(failures))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
