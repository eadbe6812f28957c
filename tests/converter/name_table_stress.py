#!/usr/bin/env python3
"""name_table_stress.py LOGBRIDGE [RUNS]

Kills logbridge at random moments while it rewrites a name table of 9000 entries,
near the table's capacity: RUNS times (default 200) with SIGKILL alone, then RUNS
times under a file-size limit that cuts the write of the new table, with SIGKILL on
top. After every run the table must be byte for byte the old one or the new one,
and nothing may be left beside it but its lock file, with one exception that no
call of the system can rule out: a kill that falls between naming the finished new
table and renaming it over the old one leaves it as names.txt.new, which must then
be the whole new table (the old one still in place), and which the next run
removes. A run under the limit that was not killed must end with status 1 and its
message, never by a signal.

The random moments are drawn from a seed printed on failure; QOR_SEED=<n> replays
them.
"""
import os
import random
import resource
import signal
import subprocess
import sys
import tempfile
import time
from pathlib import Path

TABLE_ENTRIES = 9000
NEW_LOGINS = 50


def fail(msg, seed):
    print(f"--- {msg} (QOR_SEED={seed})")
    sys.exit(1)


def main():
    prog = os.path.abspath(sys.argv[1])
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 200
    seed = int(os.environ.get("QOR_SEED", time.time_ns() % 1000000))
    rng = random.Random(seed)
    scratch = tempfile.TemporaryDirectory()
    os.chdir(scratch.name)

    old = "".join(f"{i + 1} contestant_login_{i:05d}\n" for i in range(TABLE_ENTRIES))
    users = [f'<user id="{i}" loginName="contestant_login_{i * 97:05d}" displayedName="K{i}"/>'
             for i in range(1, 40)]
    users += [f'<user id="{100 + i}" loginName="newcomer_{i}" displayedName="N{i}"/>'
              for i in range(NEW_LOGINS)]
    Path("log.xml").write_text("<contestLog>\n" + "\n".join(users) + "\n</contestLog>\n")
    new = old + "".join(f"{800 + TABLE_ENTRIES + i} newcomer_{i}\n" for i in range(NEW_LOGINS))
    expected_files = {"log.xml", "names.txt", "names.txt.lock"}
    cmd = [prog, "-n", "names.txt", "log.xml"]

    # The length of an undisturbed run sets the range of the random moments.
    lengths = []
    for _ in range(5):
        Path("names.txt").write_text(old)
        start = time.monotonic()
        done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        lengths.append(time.monotonic() - start)
        if done.returncode != 0 or Path("names.txt").read_text() != new:
            fail(f"undisturbed run: status {done.returncode}, {done.stderr!r}", seed)
    span = sorted(lengths)[2] * 1.2

    def one_run(size_limit):
        Path("names.txt").write_text(old)

        def limit():
            if size_limit:
                resource.setrlimit(resource.RLIMIT_FSIZE, (size_limit, size_limit))

        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                preexec_fn=limit)
        time.sleep(rng.uniform(0, span))
        proc.kill()
        err = proc.communicate()[1]
        table = Path("names.txt").read_text()
        if table != old and table != new:
            fail(f"table neither old nor new: {len(table.splitlines())} lines", seed)
        left = set(os.listdir(".")) - expected_files
        if left == {"names.txt.new"}:
            if Path("names.txt.new").read_text() != new or table != old:
                fail("names.txt.new left, not the whole new table in front of the old one", seed)
        elif left:
            fail(f"left beside the table: {sorted(left)}", seed)
        if size_limit and proc.returncode != -signal.SIGKILL:
            want = b"Cannot write names.txt --- exiting!\n"
            if proc.returncode != 1 or err != want or table != old:
                fail(f"limit {size_limit}: status {proc.returncode}, {err!r}", seed)

    for _ in range(runs):
        one_run(0)
    for _ in range(runs):
        one_run(rng.randint(1, len(new) - 1))
    Path("names.txt").write_text(old)
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    left = set(os.listdir(".")) - expected_files
    if done.returncode != 0 or Path("names.txt").read_text() != new or left:
        fail(f"last run: status {done.returncode}, left {sorted(left)}", seed)
    os.chdir("/")
    scratch.cleanup()


main()
