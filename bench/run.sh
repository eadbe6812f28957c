#!/bin/sh
# run.sh [REPETITIONS] - times logbridge on a contest log at full capacity.
#
# Builds the release preset, generates a log with 10000 contestants, 100000
# submissions, 150 problems and 100 languages (bench/gen_log.awk) in a temporary
# directory, then runs side by side, in turn in each of REPETITIONS rounds
# (default 21, the count the README quotes), and prints the median wall time of:
#   logbridge -n names.txt log.xml            (runlog output)
#   logbridge -t -n names.txt log.xml         (testsys output)
#   wc -l log.xml                             (reading the file, the floor)
#   xmllint --noout --stream log.xml          (a streaming XML parser)
# with the ratios to wc -l and to xmllint and the median of the per-round ratios
# of the runlog conversion to xmllint, and logbridge's peak resident memory beside
# the size of its fixed tables. Targets: the runlog conversion takes at most half
# the time of xmllint --stream; the peak memory stays within twice the fixed
# tables.
#
# When build/release/filter/runlist exists, runlist is timed on the runlog that
# logbridge writes for a contest of 1000 contestants (runlist's capacity) and
# 100000 submissions the way a user runs it, runlist < runlog.xml, against
# wc -l < runlog.xml, both reading standard input, the two in turn in every
# round; it reports their medians and the median of the rounds' ratios
# (target: runlist at most twice wc -l).
# When build/release/bench/standings_bench exists, it is run and its output shown.
#
# Installs GNU time and xmllint (packages time, libxml2-utils) when they are
# missing.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
reps=${1:-21}

need=""
[ -x /usr/bin/time ] || need="$need time"
command -v xmllint >/dev/null 2>&1 || need="$need libxml2-utils"
if [ -n "$need" ]; then
    echo "installing:$need"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    # shellcheck disable=SC2086
    $sudo apt-get install -y -qq --no-install-recommends $need
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
if ! cmake --build --preset release -j "$jobs" >/dev/null; then
    echo "note: the full release build failed; building logbridge alone"
    cmake --build --preset release -j "$jobs" --target logbridge >/dev/null
fi
bridge=$top/build/release/converter/logbridge
runlist=$top/build/release/filter/runlist
standings=$top/build/release/bench/standings_bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -f "$top/bench/gen_log.awk" >"$work/log.xml"
cd "$work"
"$bridge" -n names.txt log.xml >/dev/null # creates the name table: 10000 entries

now_ns() { date +%s%N; }

# median: the median of the nanosecond counts on standard input, in seconds.
median() { sort -n | awk '{ t[NR] = $1 } END { printf "%.4f\n", t[int((NR + 1) / 2)] / 1e9 }'; }

# time_ns COMMAND...: runs COMMAND once (output discarded) and prints its wall
# time in nanoseconds.
time_ns() {
    t0=$(now_ns)
    "$@" >/dev/null 2>&1 || true
    t1=$(now_ns)
    echo "$((t1 - t0))"
}

# time_stdin_ns FILE COMMAND...: time_ns with FILE on standard input.
time_stdin_ns() {
    file=$1
    shift
    t0=$(now_ns)
    "$@" <"$file" >/dev/null 2>&1 || true
    t1=$(now_ns)
    echo "$((t1 - t0))"
}

# median_ratio: the median of the ratios (times 1000000) on standard input.
median_ratio() { sort -n | awk '{ r[NR] = $1 } END { printf "%.2f", r[int((NR + 1) / 2)] / 1e6 }'; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'; }

# The four commands run in turn in every repetition, so that a change in the
# machine's load falls on all of them alike; each repetition also gives the
# ratio of the runlog conversion to xmllint, whose median is reported as well.
size=$(wc -c <log.xml)
echo "log: $(wc -l <log.xml) lines, $size bytes; $reps repetitions, side by side, median wall time"
: >runlog.t
: >testsys.t
: >wc.t
: >xmllint.t
: >pair.r
i=0
while [ "$i" -lt "$reps" ]; do
    a=$(time_ns "$bridge" -n names.txt log.xml)
    time_ns "$bridge" -t -n names.txt log.xml >>testsys.t
    time_ns wc -l log.xml >>wc.t
    b=$(time_ns xmllint --noout --stream log.xml)
    echo "$a" >>runlog.t
    echo "$b" >>xmllint.t
    awk -v a="$a" -v b="$b" 'BEGIN { printf "%d\n", a * 1000000 / b }' >>pair.r
    i=$((i + 1))
done
t_runlog=$(median <runlog.t)
t_testsys=$(median <testsys.t)
t_wc=$(median <wc.t)
t_xmllint=$(median <xmllint.t)
pair=$(median_ratio <pair.r)
printf '  %-34s %8s s  %6s x wc -l  %6s x xmllint\n' \
    "logbridge (runlog)" "$t_runlog" "$(ratio "$t_runlog" "$t_wc")" "$(ratio "$t_runlog" "$t_xmllint")"
printf '  %-34s %8s s  %6s x wc -l  %6s x xmllint\n' \
    "logbridge -t (testsys)" "$t_testsys" "$(ratio "$t_testsys" "$t_wc")" "$(ratio "$t_testsys" "$t_xmllint")"
printf '  %-34s %8s s\n' "wc -l" "$t_wc"
printf '  %-34s %8s s\n' "xmllint --noout --stream" "$t_xmllint"
echo "  runlog / xmllint, median of the $reps side-by-side ratios: $pair"
verdict=$(awk -v r="$pair" 'BEGIN { print (r <= 0.5) ? "met" : "MISSED" }')
echo "  target runlog <= 0.5 x xmllint --stream: $verdict"

# Peak memory against the five fixed tables, whose sizes the symbol table gives.
peak_kb=$(/usr/bin/time -f "%M" "$bridge" -n names.txt log.xml 2>&1 >/dev/null | tail -n 1)
peak_kb_t=$(/usr/bin/time -f "%M" "$bridge" -t -n names.txt log.xml 2>&1 >/dev/null | tail -n 1)
tables=0
for hex in $(nm -C -S "$bridge" 2>/dev/null |
    awk '$4 ~ /^bridge::(users|langs|problems|base|loaded)$/ { print $2 }'); do
    tables=$((tables + 0x$hex))
done
if [ "$tables" -eq 0 ]; then
    # A stripped binary: the record sizes times the capacities (316, 228, 304, 48
    # and 104 bytes on x86-64).
    tables=$((10000 * 316 + 100 * 228 + 150 * 304 + 100000 * 48 + 10000 * 104))
fi
tables_kb=$((tables / 1024))
echo "  fixed tables (users, langs, problems, base, loaded): $tables_kb KiB; peak RSS: runlog" \
    "$peak_kb KiB ($(ratio "$peak_kb" "$tables_kb") x), testsys $peak_kb_t KiB" \
    "($(ratio "$peak_kb_t" "$tables_kb") x)"
verdict=$(awk -v a="$peak_kb" -v b="$tables_kb" 'BEGIN { print (a <= 2 * b) ? "met" : "MISSED" }')
echo "  target peak RSS <= 2 x fixed tables: $verdict"

if [ -x "$runlist" ]; then
    # runlist holds at most 1000 contestants, so it reads the runlog of a contest
    # with 1000 contestants and the same 100000 submissions.
    awk -v users=1000 -f "$top/bench/gen_log.awk" >log1000.xml
    "$bridge" log1000.xml >runlog1000.xml
    if ! "$runlist" <runlog1000.xml >/dev/null 2>runlist.err; then
        echo "  note: runlist failed on the runlog: $(head -n 1 runlist.err)"
    fi
    echo "runlog of 1000 contestants: $(wc -l <runlog1000.xml) lines, $(wc -c <runlog1000.xml) bytes"
    # Both programs read the runlog on standard input, as in
    # "runlist < runlog.xml", and run in turn in every round.
    : >runlist.t
    : >wc_runlog.t
    : >runlist.r
    i=0
    while [ "$i" -lt "$reps" ]; do
        a=$(time_stdin_ns runlog1000.xml "$runlist")
        b=$(time_stdin_ns runlog1000.xml wc -l)
        echo "$a" >>runlist.t
        echo "$b" >>wc_runlog.t
        awk -v a="$a" -v b="$b" 'BEGIN { printf "%d\n", a * 1000000 / b }' >>runlist.r
        i=$((i + 1))
    done
    t_runlist=$(median <runlist.t)
    t_wc_runlog=$(median <wc_runlog.t)
    pair_runlist=$(median_ratio <runlist.r)
    printf '  %-34s %8s s  %6s x wc -l\n' "runlist < runlog" "$t_runlist" \
        "$(ratio "$t_runlist" "$t_wc_runlog")"
    printf '  %-34s %8s s\n' "wc -l < runlog" "$t_wc_runlog"
    echo "  runlist / wc -l, median of the $reps side-by-side ratios: $pair_runlist"
    verdict=$(awk -v r="$pair_runlist" 'BEGIN { print (r <= 2) ? "met" : "MISSED" }')
    echo "  target runlist <= 2 x wc -l: $verdict"
fi

if [ -x "$standings" ]; then
    echo "standings_bench:"
    "$standings"
fi
