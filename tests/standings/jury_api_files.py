#!/usr/bin/env python3
"""jury_api_files.py --program STANDINGS --trees DIR --site SITE_XML

The zip archives of the jury's Contest API: GET <script>/jury/api/contests/N/
submissions/ID/files answers application/zip, kept by no cache, and the archive holds
one file, source.<extension>, whose bytes are the run's source as ejudge archived it
(plain or gzip-compressed), dated at the run's moment. Each case runs the program
once as a web server runs it, on a copy of the tree with its own sources laid over,
and opens the answer with Python's zipfile.
"""
import argparse
import gzip
import io
import os
import shutil
import subprocess
import sys
import tempfile
import zipfile

RUNS22 = "judges/22/var/archive/runs/0/0/0/"

# name, path, login, files laid over the tree {path: bytes}, gzip'd answer asked,
# the expected entry (name, the tree file whose bytes it holds or the bytes,
# the local time of the run)
CASES = [
    ("plain source in the freeze", "/jury/api/contests/22/submissions/9/files", "chief",
     {RUNS22 + "000009": b"int main() { return 0; } // \x00 \xd0\xaf <&>\r\n"}, False,
     ("source.cpp", b"int main() { return 0; } // \x00 \xd0\xaf <&>\r\n",
      (2024, 3, 1, 14, 10, 0))),
    ("gzip-compressed source", "/jury/api/contests/22/submissions/10/files", "judge2",
     {RUNS22 + "000010.gz": gzip.compress(b"#include <cstdio>\nint main() {}\n")}, False,
     ("source.cpp", b"#include <cstdio>\nint main() {}\n", (2024, 3, 1, 14, 20, 0))),
    ("empty source", "/jury/api/contests/22/submissions/0/files", "chief",
     {RUNS22 + "000000": b""}, False, ("source.cpp", b"", (2024, 3, 1, 10, 10, 0))),
    ("answer sent gzip'd", "/jury/api/contests/22/submissions/9/files", "chief",
     {RUNS22 + "000009": b"x" * 100000}, True,
     ("source.cpp", b"x" * 100000, (2024, 3, 1, 14, 10, 0))),
    # both members of the merged contest have a run 2: each from its own archive
    ("merged, first member", "/jury/api/contests/30/submissions/0-2/files", "north_judge",
     {}, False, ("source.cpp", "judges/31/var/archive/runs/0/0/0/000002", None)),
    ("merged, second member", "/jury/api/contests/30/submissions/1-2/files", "north_judge",
     {}, False, ("source.cpp", "judges/32/var/archive/runs/0/0/0/000002", None)),
]


def run(program, trees, site, path, login, files, gzipped):
    """Runs the program once on a copy of the tree in a new scratch directory.
    Returns the finished process and the scratch directory (the caller removes it)."""
    scratch = tempfile.mkdtemp(prefix="jury_api_files.")
    tree = os.path.join(scratch, "ejudge")
    shutil.copytree(os.path.join(trees, "site"), tree)
    for name, data in files.items():
        target = os.path.join(tree, name)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        with open(target, "wb") as f:
            f.write(data)
    with open(site, encoding="utf-8") as f:
        config = f.read().replace("@ROOT@", scratch)
    with open(os.path.join(scratch, "site.xml"), "w", encoding="utf-8") as f:
        f.write(config)
    env = {"PATH": "/usr/bin:/bin", "SCRIPT_NAME": "/cgi-bin/standings",
           "SERVER_NAME": "standings.test", "REMOTE_ADDR": "127.0.0.1",
           "QOR_LIB_CONFIG": os.path.join(scratch, "site.xml"), "TZ": "MSK-3",
           "PATH_INFO": path, "REQUEST_METHOD": "GET", "REMOTE_USER": login}
    for v in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
        if v in os.environ:
            env[v] = os.environ[v]
    if gzipped:
        env["HTTP_ACCEPT_ENCODING"] = "gzip"
    done = subprocess.run([os.path.abspath(program)], env=env, cwd=scratch, stdin=subprocess.DEVNULL,
                          capture_output=True, check=False)
    return done, scratch


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--program", required=True)
    ap.add_argument("--trees", required=True)
    ap.add_argument("--site", required=True)
    args = ap.parse_args()
    failures = 0
    for name, path, login, files, gzipped, (entry, content, when) in CASES:
        done, scratch = run(args.program, args.trees, args.site, path, login, files, gzipped)
        tree = os.path.join(scratch, "ejudge")
        problems = []
        head, _, body = done.stdout.partition(b"\n\n")
        lines = head.split(b"\n")
        # the merge warns of the users the members share, and nothing else is written
        warnings = [w for w in done.stderr.split(b"\n") if w and b"was already added!" not in w]
        if done.returncode != 0 or warnings:
            problems.append("exit %d, stderr %r" % (done.returncode, done.stderr[:200]))
        if lines[0] != b"Cache-Control: private, no-store":
            problems.append("first header line %r" % lines[0])
        if b"Content-type: application/zip" not in lines:
            problems.append("headers %r" % lines)
        if gzipped:
            if b"Content-Encoding: gzip" not in lines:
                problems.append("not gzip'd: %r" % lines)
            else:
                body = gzip.decompress(body)
        if isinstance(content, str):
            with open(os.path.join(tree, content), "rb") as f:
                content = f.read()
        try:
            with zipfile.ZipFile(io.BytesIO(body)) as z:
                infos = z.infolist()
                if [i.filename for i in infos] != [entry]:
                    problems.append("entries %r" % [i.filename for i in infos])
                elif z.read(entry) != content:
                    problems.append("content %r" % z.read(entry)[:80])
                elif when and infos[0].date_time != when:
                    problems.append("dated %r, not %r" % (infos[0].date_time, when))
                if z.testzip() is not None:
                    problems.append("bad CRC")
        except zipfile.BadZipFile as e:
            problems.append("no zip archive: %s" % e)
        shutil.rmtree(scratch, ignore_errors=True)
        print("%s: %s" % (name, "; ".join(problems) if problems else "ok"))
        failures += bool(problems)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
