#!/usr/bin/env python3
"""ejudge_import_runs.py LOGBRIDGE SOURCE_DIR

Checks with ejudge_import_check.py that logbridge --ejudge-import writes runlogs
that ejudge's import takes whole, with the MLR table as the configuration's
languages: for examples/contest.xml, for a log at full capacity from
bench/gen_log.awk, and for a full log crowded into three contestants, two
problems and one language, where many runs share a millisecond and repeat the
run before them (so the raised nsec is used). The checker itself must refuse the
default runlog and each of a table of damaged runlogs, so that a checker that
lets everything through fails here too.
"""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ejudge_import_check import check  # noqa: E402


def fail(msg):
    print(f"--- {msg}")
    sys.exit(1)


def convert(prog, log, *options):
    done = subprocess.run([prog, *options, "-M", "mlr.cfg", log], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    if done.returncode != 0 or done.stderr:
        fail(f"{log} {options}: status {done.returncode}, {done.stderr!r}")
    with open("mlr.cfg", encoding="latin-1") as f:
        return done.stdout, f.read()


def generate(source, name, *settings):
    with open(name, "wb") as out:
        subprocess.run(["awk", *settings, "-f", os.path.join(source, "bench", "gen_log.awk")],
                       stdout=out, check=True)


def main():
    prog, source = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    scratch = tempfile.TemporaryDirectory()
    os.chdir(scratch.name)
    generate(source, "full.xml")
    generate(source, "crowded.xml", "-v", "users=3", "-v", "problems=2", "-v", "langs=1")
    example = os.path.join(source, "examples", "contest.xml")

    for log in (example, "full.xml", "crowded.xml"):
        runlog, mlr = convert(prog, log, "-j")
        refusal = check(runlog, mlr)
        if refusal:
            fail(f"{log}: {refusal}")
    raised = sum(1 for line in runlog.splitlines()
                 if b"<run " in line and not line.endswith(b'000000"/>'))
    if raised < 100:
        fail(f"the crowded log raised only {raised} nsec values")

    runlog, mlr = convert(prog, example, "-j")
    lines = runlog.decode("latin-1").splitlines(keepends=True)
    runs = [i for i, line in enumerate(lines) if line.startswith("<run ")]

    def damaged(i, old, new):
        copy = list(lines)
        assert old in copy[i], (old, copy[i])
        copy[i] = copy[i].replace(old, new, 1)
        return "".join(copy).encode("latin-1")

    first, second = runs[0], runs[1]
    cases = {
        "default runlog": (convert(prog, example)[0], mlr),
        "fractional score": (damaged(first, 'score="0"', 'score="0.5"'), mlr),
        "score with text after it": (damaged(first, 'score="0"', 'score="0x"'), mlr),
        "unknown verdict": (damaged(first, 'status="OK"', 'status="JE"'), mlr),
        "undeclared user": (damaged(first, 'user_id="800"', 'user_id="7"'), mlr),
        "undeclared problem": (damaged(first, 'prob_id="1"', 'prob_id="99"'), mlr),
        "language not in the MLR table": (damaged(first, 'lang_id="2"', 'lang_id="5"'),
                                          mlr.replace("id = 5\n", "id = 55\n")),
        "nsec out of range": (damaged(first, 'nsec="4000000"', 'nsec="1000000000"'), mlr),
        "time going back": (damaged(second, 'time="540"', 'time="311"'), mlr),
        "run ids out of order": (damaged(second, 'run_id="2"', 'run_id="1"'), mlr),
        "repeated run": ("".join(lines[:second] + [lines[first]] + lines[second:])
                         .replace('run_id="1"', 'run_id="0"', 1).encode("latin-1"), mlr),
        "bad start_time": (damaged(1, 'duration="18000"', 'duration="18000" start_time="x"'),
                           mlr),
    }
    for name, (text, mlr_text) in cases.items():
        if check(text, mlr_text) is None:
            fail(f"the checker took a runlog with a {name}")
    os.chdir("/")
    scratch.cleanup()


main()
