#!/usr/bin/env python3
"""ejudge_import_runs.py LOGBRIDGE SOURCE_DIR

Checks with ejudge_import_check.py that logbridge --ejudge-import writes runlogs
that ejudge's import takes whole, with the MLR table as the configuration's
languages: for examples/contest.xml, for a log at full capacity from
bench/gen_log.awk, and for a full log crowded into three contestants, two
problems and one language, where many runs share a millisecond and repeat the
run before them (so the raised nsec is used); and for random tcm logs, whose
accepted TC submissions land on the TC twins of their problems, the last one
among them (its twin is listed exactly when such a submission is on it), half
of them with a random start time. The random logs are drawn from a seed printed on failure; QOR_SEED=<n> replays them.
The checker itself must refuse the default runlog and each of a table of
damaged runlogs, so that a checker that lets everything through fails here too.
"""
import os
import random
import re
import subprocess
import sys
import tempfile
import time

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


def tcm_log(rng, name):
    """A random log of a tcm contest: a few problems, languages and contestants,
    submissions of every tcm kind (accepted and rejected TC ones among them, on the
    last problem too) at random times, some in the same millisecond."""
    n_problems = rng.randint(1, 5)
    n_users = rng.randint(1, 6)
    lines = ["<contestLog>", f"<contestType>{rng.choice(['tcm', 'TCM', 'Tcm'])}</contestType>",
             "<duration>1:00:00</duration>",
             '<language id="cpp" longName="C++"/>', '<language id="py" longName="Python"/>']
    lines += [f'<user id="{u}" loginName="u{u}" displayedName="U{u}"/>'
              for u in range(1, n_users + 1)]
    lines += [f'<problem title="P{p}" longName="Problem {p}"/>' for p in range(1, n_problems + 1)]
    times = [rng.randint(1, 3600000) for _ in range(rng.randint(0, 12))]
    for _ in range(rng.randint(1, 40)):
        when = rng.choice(times) if times and rng.random() < 0.3 else rng.randint(-5, 3600005)
        kind = rng.choice(["", ' tcmSubmissionType="TC" tcmAccepted="true"',
                           ' tcmSubmissionType="tc" tcmAccepted="TRUE"',
                           ' tcmSubmissionType="TC" tcmAccepted="false"',
                           ' tcmSubmissionType="TC"', ' tcmSubmissionType="ordinary"'])
        problem = n_problems if rng.random() < 0.4 else rng.randint(1, n_problems)
        lines.append(f'<submit userId="{rng.randint(1, n_users)}" contestTime="{when}" '
                     f'problemTitle="P{problem}" verdict="{rng.choice(["OK", "WA", "RE", "TL"])}" '
                     f'languageId="{rng.choice(["cpp", "py", "go"])}" '
                     f'testNumber="{rng.randint(0, 9)}" score="{rng.randint(0, 100)}"{kind}/>')
    lines.append("</contestLog>")
    with open(name, "w") as out:
        out.write("\n".join(lines) + "\n")
    return n_problems


def check_tcm_logs(prog, seed):
    rng = random.Random(seed)
    last_twins = 0
    for attempt in range(200):
        n_problems = tcm_log(rng, "tcm.xml")
        # A start in any year that ejudge takes, values out of range carried over.
        start = (f"{rng.randint(0, 32):02d}.{rng.randint(0, 13):02d}.{rng.randint(1971, 9998)},"
                 f"{rng.randint(0, 24):02d}:{rng.randint(0, 60):02d}:{rng.randint(0, 60):02d}")
        runlog, mlr = convert(prog, "tcm.xml", "-j", *(("-s", start) if attempt % 2 else ()))
        refusal = check(runlog, mlr)
        if refusal:
            fail(f"tcm log {attempt} (QOR_SEED={seed}): {refusal}")
        listed = len(re.findall(rb"<problem ", runlog))
        on_last_twin = re.search(rb' prob_id="%d"' % (2 * n_problems), runlog) is not None
        if listed != 2 * n_problems - 1 + on_last_twin:
            fail(f"tcm log {attempt} (QOR_SEED={seed}): {listed} problems listed")
        last_twins += on_last_twin
    if last_twins < 20:
        fail(f"only {last_twins} tcm logs had an accepted TC submission on the last problem "
             f"(QOR_SEED={seed})")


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
    check_tcm_logs(prog, int(os.environ.get("QOR_SEED", time.time_ns() % 1000000)))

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
