#!/usr/bin/env python3
"""name_table_turns.py LOGBRIDGE together|wait|give-up

Runs that share a name table take turns:
  together  two runs with disjoint new logins, started at once, ten times over:
            both succeed, every login of both ends up in the table with a number of
            its own, and each run's runlog gives its contestants the numbers that
            the table keeps;
  wait      a run started while the table's lock is held waits for it, then
            succeeds;
  give-up   a run whose table stays locked stops after 30 seconds with status 1 and
            its message, having written nothing; the table is as it was.
The lock is held here as another run holds it: flock() on names.txt.lock.
"""
import fcntl
import os
import re
import subprocess
import sys
import tempfile
import time
from pathlib import Path

OLD = "".join(f"{i} old_{i}\n" for i in range(1, 101))


def fail(msg):
    print(f"--- {msg}")
    sys.exit(1)


def write_log(name, logins):
    users = [f'<user id="{i}" loginName="{login}" displayedName="x"/>'
             for i, login in enumerate(logins, 1)]
    Path(name).write_text("<contestLog>\n" + "\n".join(users) + "\n</contestLog>\n")


def start(prog, log):
    return subprocess.Popen([prog, "-l", "-n", "names.txt", log], stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE)


def together(prog):
    logins = {log: [f"old_{k}" for k in range(1, 101, 9)] + [f"{log[0]}_new_{k}" for k in range(60)]
              for log in ("a.xml", "b.xml")}
    for log, names in logins.items():
        write_log(log, names)
    for attempt in range(10):
        Path("names.txt").write_text(OLD)
        procs = {log: start(prog, log) for log in logins}
        outs = {log: p.communicate() for log, p in procs.items()}
        for log, p in procs.items():
            if p.returncode != 0 or outs[log][1]:
                fail(f"try {attempt}, {log}: status {p.returncode}, {outs[log][1]!r}")
        table = Path("names.txt").read_text()
        if not table.startswith(OLD):
            fail(f"try {attempt}: the old entries changed")
        numbers = {}
        for line in table.splitlines():
            number, login = line.split(" ", 1)
            if login in numbers:
                fail(f"try {attempt}: {login} twice in the table")
            numbers[login] = number
        if len(set(numbers.values())) != len(numbers):
            fail(f"try {attempt}: a number given twice")
        for log, names in logins.items():
            missing = [n for n in names if n not in numbers]
            if missing:
                fail(f"try {attempt}: logins of {log} lost: {missing[:3]}")
            users = re.findall(r'<user id="(\d+)" name="([^"]*)"/>', outs[log][0].decode())
            if any(numbers[login] != number for number, login in users) or len(users) != len(names):
                fail(f"try {attempt}: the runlog of {log} disagrees with the table")


def hold_lock():
    lock = open("names.txt.lock", "a")
    fcntl.flock(lock, fcntl.LOCK_EX)
    return lock


def wait(prog):
    Path("names.txt").write_text(OLD)
    write_log("a.xml", ["newcomer"])
    lock = hold_lock()
    began = time.monotonic()
    proc = start(prog, "a.xml")
    time.sleep(1)
    if proc.poll() is not None:
        fail(f"did not wait for the lock: status {proc.returncode}")
    lock.close()
    out, err = proc.communicate()
    took = time.monotonic() - began
    if proc.returncode != 0 or err or took < 1:
        fail(f"after the wait: status {proc.returncode}, {err!r}, {took:.2f} s")
    if Path("names.txt").read_text() != OLD + "900 newcomer\n":
        fail("the table after the wait")


def give_up(prog):
    Path("names.txt").write_text(OLD)
    write_log("a.xml", ["newcomer"])
    lock = hold_lock()
    began = time.monotonic()
    proc = start(prog, "a.xml")
    out, err = proc.communicate()
    took = time.monotonic() - began
    lock.close()
    want = b"Name table names.txt is still in use by another run after 30 seconds --- exiting!\n"
    if proc.returncode != 1 or err != want or out or not 30 <= took < 40:
        fail(f"status {proc.returncode}, {err!r}, {len(out)} bytes out, {took:.2f} s")
    if Path("names.txt").read_text() != OLD or set(os.listdir(".")) != {"a.xml", "names.txt",
                                                                  "names.txt.lock"}:
        fail("the table or its directory changed")


def main():
    prog = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as scratch:
        os.chdir(scratch)
        {"together": together, "wait": wait, "give-up": give_up}[sys.argv[2]](prog)
        os.chdir("/")


main()
