#!/usr/bin/env python3
"""side_files_new_names.py LOGBRIDGE SHIM

How the new file of a side file gets its descriptor and its name, in situations
that new_file_shim.c (the library SHIM, preloaded) makes:
  - with standard input closed, the new file (or the name table's lock) is given
    descriptor 0, which is a descriptor like any other: with unnamed files, and
    on a file system without them (the shim refuses O_TMPFILE), where the new
    file is named from the start;
  - the random name that an unnamed new file is to get beside the MLR table is
    taken (the shim makes a file there just before the link): the run tries
    another name and leaves the other file alone.
Each run must end with status 0 and no message, write the side files as an
undisturbed run does, and leave nothing else beside them; the shim's log must
show that the situation was made.
"""
import os
import subprocess
import sys
import tempfile
from pathlib import Path

LOG = ('<contestLog>\n<language id="cpp" longName="GNU C++"/>\n'
       '<user id="1" loginName="alice" displayedName="A"/>\n'
       '<user id="2" loginName="newcomer" displayedName="N"/>\n</contestLog>\n')
NAMES = "12 alice\n"

# name: (arguments, closes standard input, shim settings, lines the shim's log must hold)
CASES = {
    "unnamed MLR table on descriptor 0":
        (["-M", "mlr.cfg"], True, {}, ["fchmod 0"]),
    "named MLR table on descriptor 0":
        (["-M", "mlr.cfg"], True, {"SHIM_NO_UNNAMED": "1"}, ["unnamed refused", "fchmod 0"]),
    "named name table and MLR table, the lock on descriptor 0":
        (["-n", "names.txt", "-M", "mlr.cfg"], True, {"SHIM_NO_UNNAMED": "1"},
         ["unnamed refused"]),
    "taken name beside the MLR table":
        (["-M", "mlr.cfg"], False, {"SHIM_TAKE_NAME": "mlr.cfg."}, ["taken mlr.cfg."]),
    "taken name beside the MLR table, with the name table":
        (["-n", "names.txt", "-M", "mlr.cfg"], False, {"SHIM_TAKE_NAME": "mlr.cfg."},
         ["taken mlr.cfg."]),
}


def fail(msg):
    print(f"--- {msg}")
    sys.exit(1)


def run(prog, args, close_stdin, env):
    def closed_stdin():
        if close_stdin:
            os.close(0)

    Path("log.xml").write_text(LOG)
    Path("names.txt").write_text(NAMES)
    return subprocess.run([prog, *args, "log.xml"], stdin=subprocess.DEVNULL,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE, env=env,
                          preexec_fn=closed_stdin)


def main():
    prog, shim = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    with tempfile.TemporaryDirectory() as scratch:
        for name, (args, close_stdin, settings, notes) in CASES.items():
            here = Path(scratch, name.replace(" ", "_").replace(",", ""))
            (here / "plain").mkdir(parents=True)
            (here / "shim").mkdir()

            os.chdir(here / "plain")
            want = run(prog, args, False, dict(os.environ))
            if want.returncode != 0 or want.stderr:
                fail(f"{name}: undisturbed run: status {want.returncode}, {want.stderr!r}")
            want_files = {f.name: f.read_bytes() for f in Path(".").iterdir()}

            os.chdir(here / "shim")
            env = dict(os.environ, LD_PRELOAD=shim, SHIM_LOG=str(here / "shim.log"), **settings)
            # A sanitized build wants its runtime first among the loaded libraries.
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":verify_asan_link_order=0"
            got = run(prog, args, close_stdin, env)
            if got.returncode != 0 or got.stderr or got.stdout != want.stdout:
                fail(f"{name}: status {got.returncode}, {got.stderr!r}")
            shim_log = (here / "shim.log").read_text().splitlines()
            for line in notes:
                if not any(n.startswith(line) for n in shim_log):
                    fail(f"{name}: the shim's log lacks {line!r}: {shim_log}")
            files = {f.name: f.read_bytes() for f in Path(".").iterdir()}
            taken = [n for n in shim_log if n.startswith("taken ")]
            for note in taken:
                if files.pop(note.split(" ", 1)[1], None) != b"taken\n":
                    fail(f"{name}: the file at the taken name changed")
            if files != want_files:
                fail(f"{name}: files {sorted(files)}, not as the undisturbed run left them "
                     f"({sorted(want_files)})")
        os.chdir("/")


main()
