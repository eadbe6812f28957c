#!/usr/bin/env python3
"""feed_e2e.py - the event feed read through lighttpd while the runlog changes.

Serves the standings program with the shipped standings/lighttpd-standings.conf
as standings_e2e.py does (its wrapper configuration and server), on a copy of
the ICPC contest 22 of the golden cases (running, in its freeze, its runlog
giving current_time), with short poll and keep-alive intervals
(QOR_FEED_POLL_MS, QOR_FEED_KEEPALIVE_MS). It opens the public event feed and
reads it line by line as the runlog is replaced (as ejudge replaces it, by a
rename). lighttpd passes a CGI answer on as it comes only with
server.stream-response-body, which the shipped file sets.
Checks:
  - the first objects come at once, and no judgement of a run in the freeze;
  - a hidden run rejudged sends nothing but keep-alive newlines;
  - a new run before the freeze brings its submission and its judgement;
  - the header's current_time moved past the thaw brings the judgements the
    freeze held, the state with end_of_updates last, and the answer ends.

usage: feed_e2e.py --program FILE --source-dir DIR
Exit status: 0 passed, 1 failed, 77 skipped (lighttpd with mod_cgi is not
installed). KEEP_E2E_DIR=1 keeps the scratch directory.
"""

import argparse
import atexit
import http.client
import json
import os
import shutil
import signal
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import standings_e2e as e2e  # noqa: E402

READ_TIMEOUT = 30  # seconds to wait for a line: a sanitizer build is slow
RUNLOG = "judges/22/var/status/dir/external.xml"


def site_config(ejudge):
    return f"""<?xml version="1.0" encoding="utf-8"?>
<site>
<ejudge path="{ejudge}" contests="{ejudge}/judges" data="{ejudge}/data"/>
<default contest_id="22"/>
<contest id="22" scoring="icpc"/>
</site>
"""


def replace_runlog(path, text):
    """Writes the runlog beside its place and renames it over the old one."""
    with open(path + ".new", "w", encoding="utf-8") as f:
        f.write(text)
    os.rename(path + ".new", path)


class Feed:
    """One open event feed, read a line at a time."""

    def __init__(self, port, path):
        self.conn = http.client.HTTPConnection("127.0.0.1", port, timeout=READ_TIMEOUT)
        self.conn.request("GET", path)
        self.resp = self.conn.getresponse()

    def line(self):
        """The next line (without its newline); None at the end of the answer or
        after READ_TIMEOUT seconds without one."""
        try:
            raw = self.resp.readline()
        except (socket.timeout, OSError):
            return None
        if not raw:
            return None
        return raw.decode("utf-8").rstrip("\n")

    def until(self, done, limit):
        """Lines until done(notifications so far) holds, the answer ends or
        `limit` lines came; returns (notifications, empty lines, ended)."""
        got, empty = [], 0
        for _ in range(limit):
            line = self.line()
            if line is None:
                return got, empty, True
            if line == "":
                empty += 1
            else:
                got.append(json.loads(line))
            if done(got, empty):
                return got, empty, False
        return got, empty, False


def has(got, kind, ident):
    return any(n["type"] == kind and n["id"] == ident for n in got)


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--source-dir", required=True, help="top of the source tree")
    args = ap.parse_args()
    lighttpd = e2e.find_tool("lighttpd", "/usr/sbin/lighttpd")
    if not lighttpd:
        e2e.skip("lighttpd is not installed")

    scratch = tempfile.mkdtemp(prefix="standings-feed-")
    if os.environ.get("KEEP_E2E_DIR") != "1":
        atexit.register(shutil.rmtree, scratch, True)
    ejudge = os.path.join(scratch, "ejudge")
    trees = os.path.join(args.source_dir, "tests/standings/trees/site")
    shutil.copytree(os.path.join(trees, "judges/22"), os.path.join(ejudge, "judges/22"))
    os.makedirs(os.path.join(ejudge, "data/contests"))
    shutil.copy(os.path.join(trees, "data/contests/000022.xml"),
                os.path.join(ejudge, "data/contests"))
    fake_root = os.path.join(scratch, "root")
    for d in ("usr/lib/cgi-bin", "usr/share/qor", "etc/qor"):
        os.makedirs(os.path.join(fake_root, d))
    e2e.write(os.path.join(fake_root, "etc/qor/config.xml"), site_config(ejudge))
    e2e.write(os.path.join(fake_root, "etc/qor/jury.htpasswd"), "")
    os.symlink(os.path.abspath(args.program), os.path.join(fake_root, "usr/lib/cgi-bin/standings"))
    docroot = os.path.join(scratch, "www")
    os.makedirs(docroot)
    shipped = os.path.join(os.path.abspath(args.source_dir), "standings/lighttpd-standings.conf")

    env = {"ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "detect_leaks=1"),
           "UBSAN_OPTIONS": os.environ.get("UBSAN_OPTIONS", "print_stacktrace=1"),
           "QOR_FEED_POLL_MS": "200", "QOR_FEED_KEEPALIVE_MS": "1000"}
    if "LSAN_OPTIONS" in os.environ:
        env["LSAN_OPTIONS"] = os.environ["LSAN_OPTIONS"]
    conf = os.path.join(scratch, "lighttpd.conf")
    server = e2e.Server(lighttpd, conf, os.path.join(scratch, "lighttpd.out"))
    atexit.register(server.stop)
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda *_: sys.exit(1))
    # lighttpd must pass the answer on as the program writes it
    if "server.stream-response-body = 2" not in e2e.read(shipped):
        print("FAIL  the shipped configuration does not stream the program's answers")
        return 1
    port = None
    for _ in range(3):
        candidate = e2e.free_port()
        wrapper = e2e.lighttpd_conf(scratch, candidate, docroot, shipped, fake_root, env)
        e2e.write(conf, wrapper)
        test = subprocess.run([lighttpd, "-tt", "-f", conf], capture_output=True, text=True)
        if test.returncode != 0:
            if "mod_cgi" in test.stdout + test.stderr:
                e2e.skip("lighttpd has no mod_cgi")
            print(test.stdout + test.stderr)
            return 1
        server.start()
        if server.up(candidate, e2e.SERVER_START_TIMEOUT):
            port = candidate
            break
        server.stop()
    if port is None:
        print(e2e.read(os.path.join(scratch, "lighttpd-error.log")))
        print("FAIL  lighttpd did not start")
        return 1

    check = e2e.check
    runlog = os.path.join(ejudge, RUNLOG)
    original = e2e.read(runlog)
    feed = Feed(port, "/cgi-bin/standings/api/contests/22/event-feed")
    check(feed.resp.status == 200, "event feed: HTTP 200")
    check(feed.resp.getheader("Content-Type") == "application/x-ndjson",
          "event feed: served as application/x-ndjson")

    # the first objects end with the awards, the ranks after the first to solve C;
    # the first keep-alive newline comes once they are all sent
    got, _, ended = feed.until(lambda g, e: has(g, "awards", "first-to-solve-C") and e >= 1, 200)
    check(not ended and has(got, "submissions", "10") and has(got, "awards", "winner"),
          "first objects arrive while the feed stays open")
    check(got and got[0]["type"] == "contest", "the contest comes first")
    check(not has(got, "judgements", "9") and not has(got, "judgements", "10"),
          "no judgement of a run in the freeze")

    # a run in the freeze rejudged: nothing the public feed shows changes
    replace_runlog(runlog, original.replace(
        '<run run_id="9" time="15000" status="OK"', '<run run_id="9" time="15000" status="WA"'))
    got, empty, ended = feed.until(lambda g, e: e >= 2 or g, 50)
    check(not ended and got == [] and empty >= 2,
          "a hidden run rejudged sends only keep-alive newlines (got %d notifications)" % len(got))

    # a new run before the freeze
    added = '<run run_id="12" time="3600" status="OK" user_id="20" prob_id="1" lang_id="2" score="1" test="0"/>\n'
    changed = original.replace(
        '<run run_id="9" time="15000" status="OK"', '<run run_id="9" time="15000" status="WA"')
    changed = changed.replace("</runs>", added + "</runs>")
    replace_runlog(runlog, changed)
    got, _, ended = feed.until(lambda g, e: has(g, "judgements", "12"), 50)
    check(has(got, "submissions", "12"), "the new run's submission arrives")
    judged = [n for n in got if n["type"] == "judgements" and n["id"] == "12"]
    check(judged and judged[0]["data"]["judgement_type_id"] == "AC",
          "the new run's judgement arrives")
    check(not ended, "the feed stays open while the contest is frozen")

    # the clock past the thaw: the contest is finalized
    replace_runlog(runlog, changed.replace('current_time="2024/03/01 14:30:00"',
                                           'current_time="2024/03/01 18:00:00"'))
    got, _, ended = feed.until(lambda g, e: False, 100)
    check(ended, "the feed ends once the contest is finalized")
    check(got and got[-1]["type"] == "state" and got[-1]["data"]["end_of_updates"] is not None,
          "the state with end_of_updates comes last")
    nine = [n for n in got if n["type"] == "judgements" and n["id"] == "9"]
    check(nine and nine[0]["data"]["judgement_type_id"] == "WA",
          "the judgement the freeze held arrives after the thaw, as rejudged")
    check(has(got, "judgements", "10"), "every held judgement arrives")
    check(not has(got, "submissions", "11"), "a run after the end stays out")
    feed.conn.close()
    server.stop()

    cgi_errors = e2e.read(os.path.join(scratch, "cgi-stderr.log"))
    for marker in ("AddressSanitizer", "LeakSanitizer", "runtime error:"):
        check(marker not in cgi_errors, "program wrote no " + marker + " report")
    if e2e.failures:
        print("--- program's error stream:\n" + cgi_errors)
        print("%d check(s) failed" % len(e2e.failures))
        return 1
    print("all checks passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
