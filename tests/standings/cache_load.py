#!/usr/bin/env python3
"""cache_load.py - the standings program behind Varnish, under the crowd of a
contest's last hour.

Lays out a contest of 1000 contestants and 99900 runs (bench/gen_ejudge.awk, one
contestant of the 1000 added for the test's own runs), serves the program with
lighttpd through a wrapper that logs each start of the program, and puts Varnish
with the shipped standings/varnish-standings.vcl in front, both on 127.0.0.1 on
ports found free. Then, for LOAD_SECONDS, while a run is appended to the runlog
every second (written beside it and renamed over it, as ejudge does):
  - each second ab sends 500 requests for the HTML page and 500 for the JSON
    scoreboard (gzip, keep-alive) through Varnish at concurrency 128 each: 20000
    requests at concurrency 256 over 20 seconds,
  - a sampler asks for the JSON scoreboard through Varnish every quarter of a
    second and reads how many of the test's runs it shows,
and afterwards ab sends 10000 requests at concurrency 256 at once for the page
through Varnish, and as many for a static object of the same bytes (the gzip page
as a plain file) through the same Varnish. It checks:
  - no request failed and every answer was 200,
  - no sampled answer was older than M + 1 seconds (it shows every run appended
    M + 1 seconds before it, and its Age is at most M + 1),
  - the program started at most once per format per M seconds (the starts the
    wrapper logged), the cache revalidating with If-None-Match,
  - and, before the load, 1000 simultaneous requests for the scoreboard not yet in
    the cache made one start of the program (request coalescing),
and prints the load figures of both.

usage: cache_load.py --program FILE --source-dir DIR
Exit status: 0 passed, 1 failed, 77 skipped (lighttpd, varnishd or ab is not
installed). KEEP_E2E_DIR=1 keeps the scratch directory.
"""

import argparse
import atexit
import gzip
import json
import os
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from standings_e2e import (Daemon, Server, check, failures, find_tool, free_port,  # noqa: E402
                           lighttpd_conf, read, skip, write)

MAX_AGE = 10          # the site configuration's cache max_age (its default)
LOAD_SECONDS = 20
CONCURRENCY = 128     # for each of the two formats
PER_SECOND = 500      # requests of each format each second
BURST = 10000         # requests of the burst after the load
LOAD_TEAM = 999999    # the user id of the test's own runs


def make_contest(source_dir, ejudge):
    for d in ("data/contests", "judges/1/conf", "judges/1/var/status/dir"):
        os.makedirs(os.path.join(ejudge, d))
    subprocess.run(["awk", "-v", "dir=" + ejudge, "-v", "users=999", "-v", "problems=26",
                    "-v", "runs=99900", "-f", os.path.join(source_dir, "bench/gen_ejudge.awk")],
                   check=True)
    runlog = os.path.join(ejudge, "judges/1/var/status/dir/external.xml")
    text = read(runlog)
    # results final: the freeze after the end has lifted
    text = text.replace('current_time="2026/03/01 16:00:00"', 'current_time="2026/03/01 18:00:00"')
    text = text.replace("</users>", '  <user id="%d" name="Load Team"/>\n</users>' % LOAD_TEAM)
    head, tail = text.split("</runs>")
    return runlog, head, "</runs>" + tail


class Appender(threading.Thread):
    """Appends one run of the load team every second, by rename."""

    def __init__(self, runlog, head, tail):
        super().__init__(daemon=True)
        self.runlog, self.head, self.tail = runlog, head, tail
        self.appended = []  # (moment, runs appended so far)
        self.stop = threading.Event()

    def write(self, n):
        runs = "".join('<run run_id="%d" time="%d" status="WA" user_id="%d" prob_id="1" '
                       'lang_id="1" score="0" test="1"/>\n' % (200000 + i, 17000 + i, LOAD_TEAM)
                       for i in range(n))
        with open(self.runlog + ".new", "w", encoding="utf-8") as f:
            f.write(self.head + runs + self.tail)
        os.rename(self.runlog + ".new", self.runlog)
        self.appended.append((time.time(), n))

    def run(self):
        n = 0
        while not self.stop.wait(1.0):
            n += 1
            self.write(n)


def shown_runs(board):
    for row in board["rows"]:
        if row["team_id"] == str(LOAD_TEAM):
            return next(p["num_judged"] for p in row["problems"] if p["problem_id"] == "A")
    return None


class Sampler(threading.Thread):
    """Asks for the JSON scoreboard through the cache every quarter of a second."""

    def __init__(self, url):
        super().__init__(daemon=True)
        self.url = url
        self.samples = []  # (moment asked, runs shown, Age)
        self.errors = []
        self.stop = threading.Event()

    def run(self):
        while not self.stop.wait(0.25):
            asked = time.time()
            try:
                req = urllib.request.Request(self.url, headers={"Accept-Encoding": "gzip"})
                with urllib.request.urlopen(req, timeout=10) as r:
                    body = r.read()
                    if r.headers.get("Content-Encoding") == "gzip":
                        body = gzip.decompress(body)
                    self.samples.append((asked, shown_runs(json.loads(body)),
                                         int(r.headers.get("Age", "0"))))
            except Exception as e:  # noqa: BLE001 - every failure is a finding
                self.errors.append(repr(e))


def ab(ab_path, url, concurrency, requests, out):
    with open(out, "a") as log:
        return subprocess.Popen([ab_path, "-q", "-k", "-n", str(requests), "-c",
                                 str(concurrency), "-H", "Accept-Encoding: gzip", url],
                                stdout=log, stderr=subprocess.STDOUT)


def ab_figures(path):
    """The figures of the ab runs logged one after another in path: the requests
    and transferred bytes summed, failures and other answers summed (a length that
    differs from the first answer's is no failure: the page changes), the rate,
    the mean and the 99th percentile the worst of the runs."""
    f = {"runs": 0, "complete": 0, "broken": 0, "non2xx": 0, "rate": None, "mean_ms": 0.0,
         "p99_ms": 0, "bytes": 0.0}
    for text in read(path).split("This is ApacheBench")[1:]:
        def number(label):
            m = re.search(r"^%s:\s+([\d.]+)" % re.escape(label), text, re.M)
            return float(m.group(1)) if m else 0.0
        m = re.search(r"\(Connect: (\d+), Receive: (\d+), Length: \d+, Exceptions: (\d+)\)",
                      text)
        non2xx = re.search(r"^Non-2xx responses:\s+(\d+)", text, re.M)
        p99 = re.search(r"^\s*99%\s+(\d+)", text, re.M)
        f["runs"] += 1
        f["complete"] += int(number("Complete requests"))
        f["broken"] += sum(int(x) for x in m.groups()) if m else int(number("Failed requests"))
        f["non2xx"] += int(non2xx.group(1)) if non2xx else 0
        rate = number("Requests per second")
        f["rate"] = rate if f["rate"] is None else min(f["rate"], rate)
        f["mean_ms"] = max(f["mean_ms"], number("Time per request"))
        f["p99_ms"] = max(f["p99_ms"], int(p99.group(1)) if p99 else 0)
        f["bytes"] += number("Total transferred")
    return f


class Varnish(Daemon):
    """varnishd in the foreground with the VCL file vcl, its state in workdir."""

    def __init__(self, varnishd, workdir, vcl, port, log):
        args = [varnishd, "-F", "-a", "127.0.0.1:%d" % port, "-f", vcl, "-n", workdir,
                "-s", "malloc,256m", "-T", "none", "-p", "thread_pool_min=50"]
        if os.geteuid() == 0:
            args += ["-j", "none"]
        super().__init__(args, log)


def start_lighttpd(lighttpd, scratch, docroot, shipped, fake_root):
    conf = os.path.join(scratch, "lighttpd.conf")
    server = Server(lighttpd, conf, os.path.join(scratch, "lighttpd.out"))
    atexit.register(server.stop)
    for _ in range(3):
        port = free_port()
        write(conf, lighttpd_conf(scratch, port, docroot, shipped, fake_root, {}) +
              'mimetype.assign += (".json" => "application/json")\n')
        server.start()
        if server.up(port, 15):
            return port
        server.stop()
    print(read(os.path.join(scratch, "lighttpd-error.log")))
    return None


def start_varnish(varnishd, scratch, source_dir, backend_port):
    vcl = os.path.join(scratch, "standings.vcl")
    write(vcl, read(os.path.join(source_dir, "standings/varnish-standings.vcl"))
          .replace('.port = "8080";', '.port = "%d";' % backend_port))
    for attempt in range(3):
        port = free_port()
        v = Varnish(varnishd, os.path.join(scratch, "varnish%d" % attempt), vcl, port,
                    os.path.join(scratch, "varnish.out"))
        atexit.register(v.stop)
        v.start()
        if v.up(port, 20):
            return port
        v.stop()
    print(read(os.path.join(scratch, "varnish.out")))
    return None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--source-dir", required=True)
    args = ap.parse_args()
    source_dir = os.path.abspath(args.source_dir)
    lighttpd = find_tool("lighttpd", "/usr/sbin/lighttpd")
    varnishd = find_tool("varnishd", "/usr/sbin/varnishd")
    ab_path = find_tool("ab", "/usr/bin/ab")
    for tool, name in ((lighttpd, "lighttpd"), (varnishd, "varnishd"), (ab_path, "ab")):
        if not tool:
            skip(name + " is not installed")
    began = time.time()
    # 1000 clients at once, and Varnish's threads: more descriptors than a shell's
    # usual 1024
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    want = 8192 if hard == resource.RLIM_INFINITY else min(hard, 8192)
    if soft != resource.RLIM_INFINITY and soft < want:
        resource.setrlimit(resource.RLIMIT_NOFILE, (want, hard))

    scratch = tempfile.mkdtemp(prefix="standings-cache-")
    os.chmod(scratch, 0o755)
    if os.environ.get("KEEP_E2E_DIR") != "1":
        atexit.register(shutil.rmtree, scratch, True)
    for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
        signal.signal(sig, lambda *_: sys.exit(1))
    ejudge = os.path.join(scratch, "ejudge")
    runlog, head, tail = make_contest(source_dir, ejudge)
    appender = Appender(runlog, head, tail)
    appender.write(0)

    fake_root = os.path.join(scratch, "root")
    for d in ("usr/lib/cgi-bin", "usr/share/qor", "etc/qor"):
        os.makedirs(os.path.join(fake_root, d))
    os.makedirs(os.path.join(scratch, "cache"))
    write(os.path.join(fake_root, "etc/qor/config.xml"), f"""<?xml version="1.0" encoding="utf-8"?>
<site>
<ejudge path="{ejudge}" contests="{ejudge}/judges" data="{ejudge}/data"/>
<default contest_id="1"/>
<css path="/standings.css"/>
<cache dir="{scratch}/cache"/>
<contest id="1" scoring="acm"/>
</site>
""")
    starts = os.path.join(scratch, "starts.log")
    wrapper = os.path.join(fake_root, "usr/lib/cgi-bin/standings")
    write(wrapper, '#!/bin/sh\necho "$PATH_INFO $QUERY_STRING|$HTTP_IF_NONE_MATCH" >>"%s"\nexec "%s"\n'
          % (starts, os.path.abspath(args.program)))
    os.chmod(wrapper, 0o755)
    shutil.copy(os.path.join(source_dir, "standings/standings.css"),
                os.path.join(fake_root, "usr/share/qor"))
    docroot = os.path.join(scratch, "www")
    os.makedirs(docroot)
    shipped = os.path.join(source_dir, "standings/lighttpd-standings.conf")

    backend = start_lighttpd(lighttpd, scratch, docroot, shipped, fake_root)
    if not check(backend is not None, "lighttpd serves the program on 127.0.0.1"):
        return 1
    port = start_varnish(varnishd, scratch, source_dir, backend)
    if not check(port is not None, "Varnish in front of it on 127.0.0.1"):
        return 1
    base = "http://127.0.0.1:%d" % port
    html_url = base + "/cgi-bin/standings/1"
    json_url = base + "/cgi-bin/standings/1?format=json"
    with urllib.request.urlopen(urllib.request.Request(
            html_url, headers={"Accept-Encoding": "gzip"}), timeout=30) as r:
        page = r.read()
        check(r.status == 200, "the page through Varnish: 200")
    write(os.path.join(scratch, "starts.log"), "")  # the load's starts only
    # a static object of the same bytes, for the figures beside it
    check(page[:2] == b"\x1f\x8b", "the page through Varnish: gzip")
    with open(os.path.join(docroot, "static.bin"), "wb") as f:
        f.write(page)

    # a thousand simultaneous misses of a cold object: one run of the program
    ab(ab_path, json_url, 1000, 1000, os.path.join(scratch, "ab-cold.out")).wait(timeout=60)
    cold = ab_figures(os.path.join(scratch, "ab-cold.out"))
    cold_starts = len([line for line in read(starts).splitlines() if line])
    check(cold["complete"] == 1000 and cold["broken"] == 0 and cold["non2xx"] == 0,
          "1000 simultaneous requests of the cold scoreboard all answered 200")
    check(cold_starts == 1, "they made one run of the program (%d)" % cold_starts)
    write(starts, "")

    sampler = Sampler(json_url)
    appender.start()
    sampler.start()
    load_began = time.time()
    for second in range(LOAD_SECONDS):
        loads = [ab(ab_path, html_url, CONCURRENCY, PER_SECOND,
                    os.path.join(scratch, "ab-html.out")),
                 ab(ab_path, json_url, CONCURRENCY, PER_SECOND,
                    os.path.join(scratch, "ab-json.out"))]
        for p in loads:
            p.wait(timeout=30)
        time.sleep(max(0.0, load_began + second + 1 - time.time()))
    load_seconds = time.time() - load_began
    sampler.stop.set()
    appender.stop.set()
    sampler.join()
    appender.join()
    for name, url in (("burst", html_url), ("static", base + "/static.bin")):
        ab(ab_path, url, 2 * CONCURRENCY, BURST, os.path.join(scratch, "ab-%s.out" % name)
           ).wait(timeout=60)

    figures = {name: ab_figures(os.path.join(scratch, "ab-%s.out" % name))
               for name in ("html", "json", "burst", "static")}
    for name, f in figures.items():
        expected = LOAD_SECONDS * PER_SECOND if name in ("html", "json") else BURST
        check(f["complete"] == expected,
              "%s: ab completed %d requests of %d" % (name, f["complete"], expected))
        check(f["broken"] == 0 and f["non2xx"] == 0,
              "%s: no request failed (%d), every answer 200 (%d others)"
              % (name, f["broken"], f["non2xx"]))
    check(not sampler.errors, "the sampler's requests all answered (%s)" % sampler.errors[:3])
    stale = []
    for asked, shown, age in sampler.samples:
        due = max([n for moment, n in appender.appended if moment <= asked - MAX_AGE - 1] + [0])
        if shown is None or shown < due or age > MAX_AGE + 1:
            stale.append((round(asked - load_began, 2), shown, due, age))
    check(len(sampler.samples) > 4 * LOAD_SECONDS // 2,
          "%d answers sampled" % len(sampler.samples))
    check(not stale, "no sampled answer older than %d seconds %s" % (MAX_AGE + 1, stale[:5]))
    last = sampler.samples[-1][1] if sampler.samples else None
    check(last is not None and last > 0, "the runs appended show through the cache (%s)" % last)

    lines = [line for line in read(starts).splitlines() if line]
    allowed = int(load_seconds // MAX_AGE) + 2
    for name, query in (("HTML", "/1 "), ("JSON", "/1 format=json")):
        n = sum(1 for line in lines if line.split("|")[0] == query)
        check(n <= allowed, "%s: the program started %d times in %.0f s (at most %d)"
              % (name, n, load_seconds, allowed))
    check(any(line.split("|")[1] for line in lines),
          "the cache revalidates with If-None-Match (%d of %d starts)"
          % (sum(1 for line in lines if line.split("|")[1]), len(lines)))

    for name, f in figures.items():
        print("%-6s %6d requests in %d ab runs, at least %8.1f per second, mean at most "
              "%7.2f ms, 99%% within %d ms, %.0f MB"
              % (name, f["complete"], f["runs"], f["rate"] or 0, f["mean_ms"], f["p99_ms"],
                 f["bytes"] / 1e6))
    print("program starts: %d in %.1f s; test wall time %.1f s"
          % (len(lines), load_seconds, time.time() - began))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
