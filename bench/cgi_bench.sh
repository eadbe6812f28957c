#!/bin/sh
# cgi_bench.sh [ROUNDS] - times whole CGI requests of the standings program.
#
# Builds the release preset, generates three ejudge trees in a temporary directory
# (bench/gen_ejudge.awk; nothing is kept) and times, ROUNDS times each (default 9,
# the count the README quotes),
# interleaved, a batch of requests of the program beside its floor:
#   300 contestants, 10 problems, 3000 runs: the program against static_page, a
#     minimal C CGI that answers the same page pre-rendered (target: within 3x),
#     batches of 20 requests;
#   1000 contestants, 26 problems, 100000 runs: the program against wc -l on its
#     runlog (target: within 10x), batches of 3;
#   the same contest asked with If-None-Match and the page's tag, answered 304 from
#     the cache dir's entry, against static_page answering the same 304 (target:
#     within 1.5x), batches of 20.
# It prints the median time of one request of each, their ratio, the program's
# peak resident memory (GNU time; targets 16 MiB and 64 MiB) and the size of the
# page plain and gzip-compressed.
#
# Then it times requests of the program against each other, the same way:
#   the JSON scoreboard against the HTML table of the same contest (target: within
#     1.5x the time and 1.2x the peak memory), on the 1000 x 26 x 100000 contest
#     under cpr and on a contest of 10000 contestants, 200 problems (each with
#     full_score = 100) and 100000 runs under acm and cpr;
#   the same 10000 x 200 contest under tsc against acm, the HTML table and the
#     JSON scoreboard (target: within 1.5x the time).
# Installs GNU time when it is missing.
set -eu
cd "$(dirname "$0")/.."
top=$(pwd)
rounds=${1:-9}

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

# site NAME SCORING: a site configuration for tree NAME under another scoring
# system, $work/NAME/site-SCORING.xml.
site() {
    sed "s/scoring=\"cpr\"/scoring=\"$2\"/" "$work/$1/site.xml" >"$work/$1/site-$2.xml"
}

# full_scores NAME: every problem of tree NAME gets full_score = 100, which tsc
# needs.
full_scores() {
    cfg=$work/$1/judges/1/conf/serve.cfg
    sed 's/^long_name = .*/&\nfull_score = 100/' "$cfg" >"$cfg.new"
    mv "$cfg.new" "$cfg"
}

# request SITE QUERY: one request of the program with that site configuration
# and query string, its answer discarded.
request() {
    QOR_LIB_CONFIG=$1 QUERY_STRING=$2 SCRIPT_NAME=/cgi-bin/standings "$program"
}

# peak_kib SITE QUERY: the peak resident memory of one request, in KiB.
peak_kib() {
    QOR_LIB_CONFIG=$1 QUERY_STRING=$2 SCRIPT_NAME=/cgi-bin/standings \
        /usr/bin/time -f "%M" "$program" 2>&1 >/dev/null | tail -n 1
}

# versus TITLE BATCH TARGET MEMORY_TARGET NAME_A SITE_A QUERY_A NAME_B SITE_B
# QUERY_B: times request A against request B, interleaved, and compares their
# medians (target: A within TARGET times B) and, unless MEMORY_TARGET is "-",
# their peak memory (A within MEMORY_TARGET times B).
versus() {
    title=$1 n=$2 target=$3 mem_target=$4 name_a=$5 site_a=$6 query_a=$7 name_b=$8 site_b=$9
    shift 9
    query_b=$1
    : >"$work/t.a"
    : >"$work/t.b"
    r=0
    while [ "$r" -lt "$rounds" ]; do
        batch "$n" request "$site_a" "$query_a" >>"$work/t.a"
        batch "$n" request "$site_b" "$query_b" >>"$work/t.b"
        r=$((r + 1))
    done
    ta=$(median "$work/t.a")
    tb=$(median "$work/t.b")
    ka=$(peak_kib "$site_a" "$query_a")
    kb=$(peak_kib "$site_b" "$query_b")
    pa=$(request "$site_a" "$query_a" | wc -c)
    pb=$(request "$site_b" "$query_b" | wc -c)

    echo "$title:"
    printf '  %-28s %8s s, %7s KiB, page %s bytes\n' "$name_a" "$ta" "$ka" "$pa"
    printf '  %-28s %8s s, %7s KiB, page %s bytes\n' "$name_b" "$tb" "$kb" "$pb"
    echo "  ratio $(ratio "$ta" "$tb") (target $target x): $(within "$(ratio "$ta" "$tb")" "$target")"
    if [ "$mem_target" != - ]; then
        mr=$(awk -v a="$ka" -v b="$kb" 'BEGIN { printf "%.2f", a / b }')
        echo "  peak memory ratio $mr (target $mem_target x): $(within "$mr" "$mem_target")"
    fi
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
tree huge 10000 200 100000
full_scores huge
site huge acm
site huge tsc
QOR_LIB_CONFIG="$work/small/site.xml" SCRIPT_NAME=/cgi-bin/standings "$program" >"$work/page.html"

echo "$rounds rounds, interleaved; median wall time of one request"
bench small 20 16 3 "static_page (same page)" "$floor" "$work/page.html"
bench large 3 64 10 "wc -l runlog" wc -l "$work/large/judges/1/var/status/dir/external.xml"

# The 304 answer of the large contest, from the entry of the cache dir that an
# answer before it left, against the floor answering the same 304 pre-rendered
# (target: within 1.5x), batches of 20.
mkdir "$work/cache"
sed "s|<css path=\"/standings.css\"/>|&\n<cache dir=\"$work/cache\"/>|" "$work/large/site.xml" \
    >"$work/large/site-cache.xml"
export QOR_LIB_CONFIG="$work/large/site-cache.xml" SCRIPT_NAME=/cgi-bin/standings
"$program" >"$work/large.page"
tag=$(sed -n '/^$/q; s/^ETag: "\(.*\)"$/\1/p' "$work/large.page")
export HTTP_IF_NONE_MATCH="\"$tag\""
"$program" >"$work/not_modified.answer"
: >"$work/t.program"
: >"$work/t.floor"
r=0
while [ "$r" -lt "$rounds" ]; do
    batch 20 "$program" >>"$work/t.program"
    batch 20 "$floor" "$work/not_modified.answer" >>"$work/t.floor"
    r=$((r + 1))
done
tp=$(median "$work/t.program")
tf=$(median "$work/t.floor")
echo "large, If-None-Match with the page's tag: $(head -n 1 "$work/not_modified.answer")"
printf '  %-28s %8s s\n' "standings request" "$tp"
printf '  %-28s %8s s\n' "static_page (same answer)" "$tf"
echo "  ratio $(ratio "$tp" "$tf") (target 1.5 x): $(within "$(ratio "$tp" "$tf")" 1.5)"
unset QOR_LIB_CONFIG SCRIPT_NAME HTTP_IF_NONE_MATCH

large=$work/large/site.xml
huge=$work/huge/site.xml
versus "JSON against HTML, 1000 x 26 x 100000, cpr" 3 1.5 1.2 \
    "JSON scoreboard" "$large" format=json "HTML table" "$large" format=html
versus "JSON against HTML, 10000 x 200 x 100000, acm" 1 1.5 1.2 \
    "JSON scoreboard" "$work/huge/site-acm.xml" format=json \
    "HTML table" "$work/huge/site-acm.xml" format=html
versus "JSON against HTML, 10000 x 200 x 100000, cpr" 1 1.5 1.2 \
    "JSON scoreboard" "$huge" format=json "HTML table" "$huge" format=html
versus "tsc against acm, 10000 x 200 x 100000, HTML" 1 1.5 - \
    "tsc HTML table" "$work/huge/site-tsc.xml" format=html \
    "acm HTML table" "$work/huge/site-acm.xml" format=html
versus "tsc against acm, 10000 x 200 x 100000, JSON" 1 1.5 - \
    "tsc JSON scoreboard" "$work/huge/site-tsc.xml" format=json \
    "acm JSON scoreboard" "$work/huge/site-acm.xml" format=json
