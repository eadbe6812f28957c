#!/usr/bin/env python3
"""side_files_unprivileged.py LOGBRIDGE

Side files as an operator without privileges meets them, which a suite running as
root cannot see directly: as root the checks run as the user nobody (setpriv), as
anyone else as that user. Skipped (status 77) when that is not possible.
  refusals  a name table in a directory the operator may not write, an MLR table
            there, and a name table the operator may not read: each stops the run
            with its message before anything is written, the table as it was;
  named     without /proc, where an unprivileged run cannot give its unnamed new
            file a name, the new table is a named file from the start: a run ended
            by SIGTERM, SIGINT or SIGHUP at a random moment leaves the table old or
            new and removes that file; an undisturbed run keeps the table's mode.
            Needs root for a mount namespace (unshare) with an empty /proc.
"""
import os
import random
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time

NOBODY = 65534
LOG = ('<contestLog>\n<user id="1" loginName="alice" displayedName="A"/>\n'
       '<user id="2" loginName="newcomer" displayedName="N"/>\n</contestLog>\n')
OLD = "".join(f"{i} login_{i}\n" for i in range(1, 3001)) + "7000 alice\n"
NEW = OLD + "3801 newcomer\n"


def fail(msg):
    print(f"--- {msg}")
    sys.exit(1)


def write_file(name, text, mode=0o644):
    with open(name, "w") as f:
        f.write(text)
    os.chmod(name, mode)


def read_file(name):
    with open(name) as f:
        return f.read()


def as_nobody(cmd, hide_proc=False):
    """The command line that runs cmd as the unprivileged operator."""
    if os.geteuid() != 0:
        return cmd
    run = ["setpriv", f"--reuid={NOBODY}", f"--regid={NOBODY}", "--clear-groups", *cmd]
    if hide_proc:
        run = ["unshare", "-m", "sh", "-c", 'mount -t tmpfs none /proc && exec "$@"', "sh", *run]
    return run


def expect(prog, args, status, err, hide_proc=False):
    done = subprocess.run(as_nobody([prog, *args], hide_proc), stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    if done.returncode != status or done.stdout or done.stderr != err.encode():
        fail(f"{args}: status {done.returncode}, {len(done.stdout)} bytes out, {done.stderr!r}")


def refusals(prog):
    os.mkdir("locked")
    write_file("locked/names.txt", OLD)
    write_file("log.xml", LOG)
    os.chmod("locked", 0o555)
    expect(prog, ["-n", "locked/names.txt", "log.xml"], 1,
           "Cannot make a new file beside locked/names.txt: Permission denied --- exiting!\n")
    expect(prog, ["-M", "locked/langs.cfg", "log.xml"], 1,
           "Cannot make a new file beside locked/langs.cfg: Permission denied --- exiting!\n")
    write_file("names.txt", OLD, 0o200)
    expect(prog, ["-n", "names.txt", "log.xml"], 239, "Cannot read names.txt --- exiting!\n")
    os.chmod("names.txt", 0o600)  # readable again, for the test's own look at it
    if read_file("locked/names.txt") != OLD or read_file("names.txt") != OLD:
        fail("a refused table changed")
    if os.listdir("locked") != ["names.txt"]:
        fail(f"beside the refused table: {os.listdir('locked')}")


def named(prog):
    write_file("log.xml", LOG)
    cmd = as_nobody([prog, "-n", "names.txt", "log.xml"], hide_proc=True)
    expected = {"log.xml", "names.txt", "names.txt.lock"}

    write_file("names.txt", OLD, 0o664)
    start = time.monotonic()
    done = subprocess.run(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    span = (time.monotonic() - start) * 1.2
    if done.returncode != 0 or read_file("names.txt") != NEW:
        fail(f"undisturbed run: status {done.returncode}, {done.stderr!r}")
    if stat.S_IMODE(os.stat("names.txt").st_mode) != 0o664:
        fail(f"mode {oct(os.stat('names.txt').st_mode)} after the run")

    rng = random.Random(time.time_ns())
    ended = 0
    for attempt in range(150):
        write_file("names.txt", OLD)
        sig = (signal.SIGTERM, signal.SIGINT, signal.SIGHUP)[attempt % 3]
        proc = subprocess.Popen(cmd, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                start_new_session=True)
        time.sleep(rng.uniform(0, span))
        # The whole group: setpriv execs the program, unshare waits for its child.
        try:
            os.killpg(proc.pid, sig)
        except ProcessLookupError:
            pass
        proc.wait()
        ended += proc.returncode != 0
        table = read_file("names.txt")
        left = set(os.listdir(".")) - expected
        if table not in (OLD, NEW) or left:
            fail(f"after {signal.Signals(sig).name}: table of {len(table.splitlines())} lines, "
                 f"left {sorted(left)}")
    if ended == 0:
        fail("no run was ended by a signal")


def possible(prog, hide_proc):
    """Whether the program runs as nobody (without /proc): a sanitized build, which
    reads its settings from /proc, does not."""
    try:
        done = subprocess.run(as_nobody([prog], hide_proc), stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    except FileNotFoundError:
        return False
    return done.returncode == 0 and done.stderr.startswith(b"Usage: ")


def main():
    prog = os.path.abspath(sys.argv[1])
    if os.geteuid() == 0 and not possible(prog, False):
        print("--- cannot run as nobody here")
        sys.exit(77)
    scratch = tempfile.mkdtemp()
    try:
        for check, hide_proc in ((refusals, False), (named, True)):
            if hide_proc and (os.geteuid() != 0 or not possible(prog, True)):
                print(f"--- {check.__name__}: cannot run without /proc here, not run")
                continue
            here = os.path.join(scratch, check.__name__)
            os.mkdir(here)
            os.chmod(here, 0o777)
            os.chdir(here)
            check(prog)
    finally:
        os.chdir("/")
        for top, dirs, _ in os.walk(scratch):
            for d in dirs:
                os.chmod(os.path.join(top, d), 0o755)
        shutil.rmtree(scratch)


main()
