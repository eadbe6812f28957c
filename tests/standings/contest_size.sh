#!/bin/sh
# contest_size.sh STANDINGS - the standings program on contests of real size and
# past its capacity, run as a web server runs a CGI program.
#
# Generates ejudge trees in a scratch directory at test time:
#   - contest 1: 100000 runs by 1000 contestants with site-wide ids, 26 problems, 60
#     languages; the last run of the runlog is the only run of its contestant, and
#     a contestant with id 1000000 has an accepted run in the 60th language. The
#     page must count both, show every contestant and write nothing on stderr.
#   - contests 2 to 5: one kind of entry past the capacity each (runs, users,
#     languages in the runlog, problems in serve.cfg). The answer must be status
#     500 with "Contest too large: ..." and nothing of a table.
#   - contest 6: contests 7 and 8 merged, 60000 runs each, which fit one by one but
#     not together: status 500 naming contest 8 and nothing of a table.
#   - contest 9: contest 1 scored as TSC (its problems with full scores), whose
#     elimination events take no room from the runs: the whole table, as for
#     contest 1.
# Exit status 0 when every check passes, 1 otherwise.
set -u
program=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/contest_size.XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/checks.sh"

cat >"$work/site.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<site>
<ejudge path="$work" contests="$work/judges" data="$work/data"/>
<default contest_id="1"/>
<contest id="1" scoring="cpr"/>
<contest id="2" scoring="cpr"/>
<contest id="3" scoring="cpr"/>
<contest id="4" scoring="cpr"/>
<contest id="5" scoring="cpr"/>
<contest id="6" scoring="icpc" merge="7,8"/>
<contest id="9" scoring="tsc"/>
</site>
XML

# make_contest N USERS PROBLEMS CFG_PROBLEMS LANGS RUNS: contest N whose runlog
# declares USERS users (ids 30001, 30008, ...) and then the contestants "Last
# Runner" (id 7) and "Far Away" (id 1000000), PROBLEMS problems, LANGS languages
# and RUNS runs in time order; serve.cfg names CFG_PROBLEMS problems. Run 1000 is
# Far Away's accepted run in the last language; the last run is Last Runner's
# only one, accepted.
make_contest() {
    dir=$work/judges/$1
    mkdir -p "$work/data/contests" "$dir/conf" "$dir/var/status/dir"
    printf '<contest id="%d">\n  <name>Size %d</name>\n  <root_dir>%d</root_dir>\n</contest>\n' \
        "$1" "$1" "$1" >"$work/data/contests/00000$1.xml"
    awk -v users="$2" -v problems="$3" -v cfg_problems="$4" -v langs="$5" -v runs="$6" \
        -v cfg="$dir/conf/serve.cfg" -v full="${FULL_SCORE:-}" 'BEGIN {
        # no freeze: the page shows every run of the contest, over at 16:00
        print "contest_time = 300\nboard_fog_time = 0\n" > cfg
        for (p = 1; p <= cfg_problems; p++)
            printf "[problem]\nshort_name = \"P%d\"\nlong_name = \"Problem %d\"\n%s\n", p, p,
                   full ? "full_score = " full "\n" : "" > cfg
        print "<runlog contest_id=\"9\" start_time=\"2026/03/01 10:00:00\" " \
              "current_time=\"2026/03/01 16:00:00\" stop_time=\"2026/03/01 15:00:00\" " \
              "duration=\"18000\">"
        print "<name>Size</name>\n<users>"
        for (u = 1; u <= users; u++)
            printf "<user id=\"%d\" name=\"Team %d\"/>\n", 30000 + 7 * u - 6, u
        print "<user id=\"7\" name=\"Last Runner\"/>"
        print "<user id=\"1000000\" name=\"Far Away\"/>\n</users>\n<languages>"
        for (l = 1; l <= langs; l++)
            printf "<language id=\"%d\" short_name=\"l%d\" long_name=\"L%d\"/>\n", 100 + l, l, l
        print "</languages>\n<problems>"
        for (p = 1; p <= problems; p++)
            printf "<problem id=\"%d\" short_name=\"P%d\" long_name=\"Problem %d\"/>\n", p, p, p
        print "</problems>\n<runs>"
        for (r = 0; r < runs; r++) {
            t = int(r * 17000 / runs)
            if (r == 1000)
                printf "<run run_id=\"%d\" time=\"%d\" status=\"OK\" user_id=\"1000000\" " \
                       "prob_id=\"2\" lang_id=\"%d\" score=\"1\" test=\"0\"/>\n", r, t, 100 + langs
            else if (r == runs - 1)
                printf "<run run_id=\"%d\" time=\"17500\" status=\"OK\" user_id=\"7\" " \
                       "prob_id=\"1\" lang_id=\"101\" score=\"1\" test=\"0\"/>\n", r
            else
                printf "<run run_id=\"%d\" time=\"%d\" status=\"%s\" user_id=\"%d\" " \
                       "prob_id=\"%d\" lang_id=\"%d\" score=\"0\" test=\"1\"/>\n", r, t,
                       r % 3 ? "WA" : "OK", 30001 + 7 * (r % users), 1 + r % problems,
                       101 + r % langs
        }
        print "</runs>\n</runlog>"
    }' >"$dir/var/status/dir/external.xml"
}

# request N: runs the program for contest N; its answer in $work/out, its error
# stream in $work/err.
request() {
    env -i PATH="$PATH" QOR_LIB_CONFIG="$work/site.xml" GATEWAY_INTERFACE=CGI/1.1 \
        REQUEST_METHOD=GET SCRIPT_NAME=/cgi-bin/standings QUERY_STRING="contest=$1" \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        "$program" >"$work/out" 2>"$work/err"
}

# The row of a team: its <tr> line.
row_of() { grep -F "<td class=\"stnd\">$1</td>" "$work/out"; }

make_contest 1 1000 26 26 60 100000
request 1
check "100000 runs: exit status 0" $?
check "100000 runs: nothing on the error stream" "$([ -s "$work/err" ] && echo 1 || echo 0)"
check "100000 runs: no error status" "$(grep -q '^Status:' "$work/out" && echo 1 || echo 0)"
rows=$(grep -c '^<tr class="stand01"><td' "$work/out")
check "100000 runs: one row per contestant, 1002 (got $rows)" "$([ "$rows" -eq 1002 ] && echo 0 || echo 1)"
teams=$(grep -o '<td class="stnd">Team [0-9]*</td>' "$work/out" | sort -u | wc -l)
check "100000 runs: each of the 1000 teams has its row (got $teams)" \
    "$([ "$teams" -eq 1000 ] && echo 0 || echo 1)"
check "100000 runs: the last run of the runlog counts" \
    "$(row_of "Last Runner" | grep -q 'color="008800"' && echo 0 || echo 1)"
check "100000 runs: the run of user 1000000 in the 60th language counts" \
    "$(row_of "Far Away" | grep -q 'color="008800"' && echo 0 || echo 1)"
rm -rf "$work/judges/1"

FULL_SCORE=100 make_contest 9 1000 26 26 60 100000
request 9
check "TSC, 100000 runs: exit status 0" $?
check "TSC, 100000 runs: nothing on the error stream" "$([ -s "$work/err" ] && echo 1 || echo 0)"
check "TSC, 100000 runs: no error status" "$(grep -q '^Status:' "$work/out" && echo 1 || echo 0)"
teams=$(grep -o '<td class="stnd">Team [0-9]*</td>' "$work/out" | sort -u | wc -l)
check "TSC, 100000 runs: each of the 1000 teams has its row (got $teams)" \
    "$([ "$teams" -eq 1000 ] && echo 0 || echo 1)"
check "TSC, 100000 runs: the last run's contestant has its row" \
    "$(row_of "Last Runner" >/dev/null && echo 0 || echo 1)"
rm -rf "$work/judges/9"

# contest, users, problems in the runlog, problems in serve.cfg, languages, runs, message
while read -r n users problems cfg langs runs message; do
    make_contest "$n" "$users" "$problems" "$cfg" "$langs" "$runs"
    request "$n"
    status=$?
    check "contest $n: exit status 1 (got $status)" "$([ "$status" -eq 1 ] && echo 0 || echo 1)"
    check "contest $n: HTTP status 500" \
        "$(head -n 1 "$work/out" | grep -qx 'Status: 500 Internal Server Error' && echo 0 || echo 1)"
    check "contest $n: says $message" "$(grep -qF "QOR_Lib ERROR: $message" "$work/out" && echo 0 || echo 1)"
    check "contest $n: nothing of a table" "$(grep -qi '<table\|<tr' "$work/out" && echo 1 || echo 0)"
    rm -rf "$work/judges/$n"
done <<CASES
2 100 5 5 2 100001 Contest too large: 100001 runs, at most 100000
3 9999 5 5 2 10 Contest too large: 10001 users, at most 10000
4 10 5 5 101 10 Contest too large: 101 languages, at most 100
5 10 5 201 2 10 Contest too large: 201 problems, at most 200
CASES

make_contest 7 100 5 5 2 60000
make_contest 8 100 5 5 2 60000
request 6
status=$?
check "merged contest 6: exit status 1 (got $status)" "$([ "$status" -eq 1 ] && echo 0 || echo 1)"
check "merged contest 6: HTTP status 500" \
    "$(head -n 1 "$work/out" | grep -qx 'Status: 500 Internal Server Error' && echo 0 || echo 1)"
check "merged contest 6: names contest 8" \
    "$(grep -qF 'QOR_Lib ERROR: Merged contest too large at contest 8!' "$work/out" && echo 0 || echo 1)"
check "merged contest 6: nothing of a table" "$(grep -qi '<table\|<tr' "$work/out" && echo 1 || echo 0)"

[ "$failures" -eq 0 ] && echo "all checks passed" && exit 0
echo "$failures check(s) failed"
exit 1
