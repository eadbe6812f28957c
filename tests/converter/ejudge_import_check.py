#!/usr/bin/env python3
"""ejudge_import_check.py RUNLOG [MLR_TABLE]

Reads a runlog as ejudge's import reads it and prints the first thing the import
would refuse ("RUNLOG: run 7: ..."), exit status 1; silent with status 0 when it
would take it all. The import parses the document as XML and then checks:
  - every integer attribute as a plain int, read like sscanf("%d %n") with nothing
    after it (leading and trailing blanks allowed, no fraction): the root's
    contest_id and duration, the ids of users, languages and problems, and a run's
    run_id, time, user_id, prob_id, lang_id, score, score_adj, test and nsec;
  - ranges: duration, time and test not negative, nsec from 0 to 999999999, ids
    greater than 0 and not repeated in their list;
  - the root's start_time, when present, as "YYYY/MM/DD hh:mm:ss";
  - runs in run-id order, with times that never go back (seconds, then nsec);
  - no run repeating the one before it in time, nsec, user, problem and language;
  - only final verdicts: OK CE RT TL PE WA CF PT AC IG DQ PD ML SE SY SV WT PR SM
    RJ SK, in any letter case;
  - users, problems and languages that the contest's configuration knows: those
    the runlog lists, and, when an MLR table (ejudge [language] sections) is given,
    languages with an "id = N" there.
Used as a module, check(text, mlr_text) returns the first refusal or None.
"""
import re
import sys
import xml.etree.ElementTree as ET

VERDICTS = set("OK CE RT TL PE WA CF PT AC IG DQ PD ML SE SY SV WT PR SM RJ SK".split())
PLAIN_INT = re.compile(r"[ \t\n\r\f\v]*[+-]?[0-9]+[ \t\n\r\f\v]*\Z")
DATE_TIME = re.compile(r"(\d{4})/(\d{2})/(\d{2}) (\d{2}):(\d{2}):(\d{2})\Z")
INT_MIN, INT_MAX = -2**31, 2**31 - 1


class Refused(Exception):
    pass


def plain_int(elem, name, low=INT_MIN, high=INT_MAX):
    text = elem.get(name)
    if text is None:
        raise Refused(f"{elem.tag} has no {name}")
    if not PLAIN_INT.match(text):
        raise Refused(f"{elem.tag} {name}=\"{text}\" is not a plain integer")
    value = int(text)
    if not INT_MIN <= value <= INT_MAX or not low <= value <= high:
        raise Refused(f"{elem.tag} {name}={value} is out of range")
    return value


def listed_ids(root, container, item):
    ids = set()
    for box in root.findall(container):
        for elem in box.findall(item):
            value = plain_int(elem, "id", low=1)
            if value in ids:
                raise Refused(f"{item} id {value} listed twice")
            ids.add(value)
    return ids


def check_runs(root, users, problems, langs):
    last = None
    for n, run in enumerate(root.iter("run"), 1):
        try:
            run_id = plain_int(run, "run_id")
            time = plain_int(run, "time", low=0)
            nsec = plain_int(run, "nsec", low=0, high=999999999)
            user = plain_int(run, "user_id")
            prob = plain_int(run, "prob_id")
            lang = plain_int(run, "lang_id")
            plain_int(run, "score")
            plain_int(run, "score_adj")
            plain_int(run, "test", low=0)
            status = run.get("status", "")
            if status.upper() not in VERDICTS:
                raise Refused(f"verdict \"{status}\" is not a final verdict")
            if user not in users:
                raise Refused(f"user {user} is not listed")
            if prob not in problems:
                raise Refused(f"problem {prob} is not listed")
            if lang not in langs:
                raise Refused(f"language {lang} is unknown")
            key = (time, nsec, user, prob, lang)
            if last is not None:
                if run_id <= last[0]:
                    raise Refused(f"run_id {run_id} after {last[0]}")
                if (time, nsec) < last[1][:2]:
                    raise Refused(f"time {time}.{nsec:09d} goes back")
                if key == last[1]:
                    raise Refused("repeats the run before it")
            last = (run_id, key)
        except Refused as e:
            raise Refused(f"run {n}: {e}") from None


def check(text, mlr_text=None):
    try:
        root = ET.fromstring(text)
    except ET.ParseError as e:
        return f"not XML: {e}"
    try:
        if root.tag != "runlog":
            raise Refused(f"root element {root.tag}")
        plain_int(root, "contest_id")
        plain_int(root, "duration", low=0)
        start = root.get("start_time")
        if start is not None:
            m = DATE_TIME.match(start)
            if not m or not (1 <= int(m[2]) <= 12 and 1 <= int(m[3]) <= 31 and int(m[4]) < 24
                             and int(m[5]) < 60 and int(m[6]) < 61):
                raise Refused(f"start_time \"{start}\"")
        users = listed_ids(root, "users", "user")
        problems = listed_ids(root, "problems", "problem")
        langs = listed_ids(root, "languages", "language")
        if mlr_text is not None:
            langs &= {int(i) for i in re.findall(r"^id = (\d+)$", mlr_text, re.M)}
        check_runs(root, users, problems, langs)
    except Refused as e:
        return str(e)
    return None


def main():
    with open(sys.argv[1], "rb") as f:
        text = f.read()
    mlr_text = None
    if len(sys.argv) > 2:
        with open(sys.argv[2], encoding="latin-1") as f:
            mlr_text = f.read()
    refusal = check(text, mlr_text)
    if refusal:
        print(f"{sys.argv[1]}: {refusal}")
        sys.exit(1)


if __name__ == "__main__":
    main()
