#!/usr/bin/env python3
"""name_table_round_trip.py LOGBRIDGE

Logins of every awkward shape keep their numbers across runs. A log declares
them all (leading blanks, form feeds, trailing blanks, '=' where the table's own
syntax has it, a byte order mark, bytes above 127, a login of 999 bytes, pairs that
share their first 99 bytes, the empty login). The table starts with a byte
order mark, a comment line and a CR LF entry; the first run gives each new login
a number of its own and writes the table, and every later run must leave the
table byte for byte as it was and give every contestant the same number. A second log
with the same logins and new ones then keeps the old numbers and adds the new
logins once.
"""
import os
import re
import subprocess
import sys
import tempfile
from pathlib import Path

LOGINS = [
    b" lead", b"  two blanks", b"\flead", b"\vvt", b"lead", b"trail ",
    b"=", b"=x", b"'single'", b"#not a comment", b"12 not a number", b"-3",
    b"a\fb", b"", b" ", b"\xef\xbb\xbfbom inside", b"koi8 \xe1\xce\xce\xc1",
    b"x" * 999, b"y" * 99 + b"_first", b"y" * 99 + b"_second", b" " + b"z" * 200,
]


def fail(msg):
    print(f"--- {msg}")
    sys.exit(1)


def write_log(name, logins):
    lines = [b'<user id="%d" loginName="%s" displayedName="K%d"/>' % (i, login, i)
             for i, login in enumerate(logins, 1)]
    Path(name).write_bytes(b"<contestLog>\n" + b"\n".join(lines) + b"\n</contestLog>\n")


def numbers(prog, log):
    """The contestants' numbers in declaration order, from the runlog."""
    done = subprocess.run([prog, "-n", "names.txt", log], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)
    if done.returncode != 0 or done.stderr:
        fail(f"{log}: status {done.returncode}, {done.stderr!r}")
    users = re.findall(rb'<user id="(-?\d+)" name="K(\d+)"/>', done.stdout)
    return [int(number) for number, _ in sorted(users, key=lambda u: int(u[1]))]


def main():
    prog = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as scratch:
        os.chdir(scratch)
        start = b"\xef\xbb\xbf# the jury keeps 5\n5 judge\r\n\n"
        Path("names.txt").write_bytes(start)
        write_log("log.xml", [b"judge"] + LOGINS)
        first = numbers(prog, "log.xml")
        if len(first) != 1 + len(LOGINS) or len(set(first)) != len(first) or first[0] != 5:
            fail(f"first run: numbers {first}")
        table = Path("names.txt").read_bytes()
        if not table.startswith(b"\xef\xbb\xbf# the jury keeps 5\n5 judge\n"):
            fail(f"first run: the table begins {table[:40]!r}")
        for run in range(2, 4):
            again = numbers(prog, "log.xml")
            if again != first:
                fail(f"run {run}: numbers {again}, first {first}")
            if Path("names.txt").read_bytes() != table:
                fail(f"run {run}: the table changed")

        more = [b" newcomer", b"newcomer", b"y" * 99 + b"_third"]
        write_log("more.xml", more + [b"judge"] + LOGINS)
        later = numbers(prog, "more.xml")
        if later[len(more):] != first or len(set(later)) != len(later):
            fail(f"with new logins: numbers {later}, first {first}")
        grown = Path("names.txt").read_bytes()
        if not grown.startswith(table) or grown.count(b"\n") != table.count(b"\n") + len(more):
            fail("with new logins: the table did not grow by their lines alone")
        if numbers(prog, "more.xml") != later or Path("names.txt").read_bytes() != grown:
            fail("the grown table changed on the next run")
        os.chdir("/")


main()
