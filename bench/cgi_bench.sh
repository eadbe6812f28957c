#!/bin/sh
# cgi_bench.sh [ROUNDS] - times whole CGI requests of the standings program.
#
# Builds the release preset, generates two ejudge trees in a temporary directory
# (bench/gen_ejudge.awk; nothing is kept) and times, ROUNDS times each (default 7),
# interleaved, a batch of requests of the program beside its floor:
#   300 contestants, 10 problems, 3000 runs: the program against static_page, a
#     minimal C CGI that answers the same page pre-rendered (target: within 3x),
#     batches of 20 requests;
#   1000 contestants, 26 problems, 100000 runs: the program against wc -l on its
#     runlog (target: within 10x), batches of 3.
# It prints the median time of one request of each, their ratio, the program's
# peak resident memory (GNU time; targets 16 MiB and 64 MiB) and the size of the
# page plain and gzip-compressed. Installs GNU time when it is missing.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
rounds=${1:-7}

if [ ! -x /usr/bin/time ]; then
    echo "installing: time"
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo=sudo
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends time
fi

jobs=$(nproc 2>/dev/null || echo 2)
cmake --preset release >/dev/null
cmake --build --preset release -j "$jobs" --target standings static_page >/dev/null
program=$top/build/release/standings/standings
floor=$top/build/release/bench/static_page

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now_ns() { date +%s%N; }

# batch N COMMAND...: the wall time in seconds of one run of COMMAND, averaged
# over N runs in a row (output discarded).
batch() {
    n=$1
    shift
    t0=$(now_ns)
    i=0
    while [ "$i" -lt "$n" ]; do
        "$@" >/dev/null 2>&1 || true
        i=$((i + 1))
    done
    t1=$(now_ns)
    awk -v d="$((t1 - t0))" -v n="$n" 'BEGIN { printf "%.6f\n", d / n / 1e9 }'
}

median() { sort -n "$1" | awk '{ t[NR] = $1 } END { printf "%.4f", t[int((NR + 1) / 2)] }'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f", a / b; else print "-" }'; }
within() { awk -v a="$1" -v b="$2" 'BEGIN { print (a <= b) ? "met" : "MISSED" }'; }

# tree NAME USERS PROBLEMS RUNS: an ejudge tree and its site configuration.
tree() {
    d=$work/$1
    mkdir -p "$d/data/contests" "$d/judges/1/conf" "$d/judges/1/var/status/dir"
    awk -v dir="$d" -v users="$2" -v problems="$3" -v runs="$4" -f "$top/bench/gen_ejudge.awk"
    cat >"$d/site.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<site>
<ejudge path="$d" contests="$d/judges" data="$d/data"/>
<default contest_id="1"/>
<css path="/standings.css"/>
<contest id="1" scoring="cpr"/>
</site>
XML
}

# bench NAME BATCH MEMORY_MIB RATIO_TARGET FLOOR_NAME FLOOR...: times the program
# on tree NAME against FLOOR.
bench() {
    name=$1 n=$2 mem_target=$3 target=$4 floor_name=$5
    shift 5
    export QOR_LIB_CONFIG="$work/$name/site.xml" SCRIPT_NAME=/cgi-bin/standings
    : >"$work/t.program"
    : >"$work/t.floor"
    r=0
    while [ "$r" -lt "$rounds" ]; do
        batch "$n" "$program" >>"$work/t.program"
        batch "$n" "$@" >>"$work/t.floor"
        r=$((r + 1))
    done
    tp=$(median "$work/t.program")
    tf=$(median "$work/t.floor")
    kb=$(/usr/bin/time -f "%M" "$program" 2>&1 >/dev/null | tail -n 1)
    plain=$("$program" | wc -c)
    packed=$(HTTP_ACCEPT_ENCODING=gzip "$program" | wc -c)

    echo "$name: $(wc -l <"$work/$name/judges/1/var/status/dir/external.xml") runlog lines;" \
        "page $plain bytes, $packed gzip-compressed"
    printf '  %-28s %8s s\n' "standings request" "$tp"
    printf '  %-28s %8s s\n' "$floor_name" "$tf"
    echo "  ratio $(ratio "$tp" "$tf") (target $target x): $(within "$(ratio "$tp" "$tf")" "$target")"
    echo "  peak memory $((kb / 1024)) MiB, $kb KiB (target $mem_target MiB):" \
        "$(within "$kb" $((mem_target * 1024)))"

    unset QOR_LIB_CONFIG SCRIPT_NAME
}

tree small 300 10 3000
tree large 1000 26 100000
QOR_LIB_CONFIG="$work/small/site.xml" SCRIPT_NAME=/cgi-bin/standings "$program" >"$work/page.html"

echo "$rounds rounds, interleaved; median wall time of one request"
bench small 20 16 3 "static_page (same page)" "$floor" "$work/page.html"
bench large 3 64 10 "wc -l runlog" wc -l "$work/large/judges/1/var/status/dir/external.xml"
