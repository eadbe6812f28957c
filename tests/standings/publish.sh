#!/bin/sh
# publish.sh STANDINGS SOURCE_DIR - standings --publish DIR [--watch]:
#   - every contest of the site configuration as N/index.html and
#     N/scoreboard.json, each the body the CGI program answers byte for byte, each
#     with a .gz beside it that unpacks to it; no jury's page;
#   - a contest that fails keeps its files and is reported, exit status 1;
#   - a second round with nothing changed replaces no file;
#   - --watch publishes a contest again after a run is appended to its runlog, and
#     after a shown clock step, tries a contest that fails again once a second, not
#     on every tick, and ends on SIGTERM with status 0;
#   - the usage errors.
# Exit status 0 when every check passes, 1 otherwise.
set -u
program=$1
source_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/publish.XXXXXX")
watcher=""
trap '[ -n "$watcher" ] && kill "$watcher" 2>/dev/null; rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/checks.sh"

cp -R "$source_dir/tests/standings/trees/site" "$work/ejudge"
find "$work/ejudge" -exec touch -h -d @1718000000 {} +
cat >"$work/site.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<site>
<ejudge path="$work/ejudge" contests="$work/ejudge/judges" data="$work/ejudge/data"/>
<default contest_id="21"/>
<css path="/standings.css"/>
<cache clock="2"/>
<contest id="11" scoring="acm"/>
<contest id="13" scoring="cpr"/>
<contest id="14" scoring="tsc"/>
<contest id="22" scoring="icpc"/>
<contest id="27" scoring="kirov"/>
<contest id="30" scoring="icpc" merge="31, 32, 33"/>
</site>
XML
mkdir "$work/out"

run() { # run ARGS...: the program from a shell, its streams in $work/run.*
    env -i PATH="$PATH" QOR_LIB_CONFIG="$work/site.xml" TZ=MSK-3 \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        "$program" "$@" >"$work/run.out" 2>"$work/run.err"
}
# cgi_body N QUERY: the body of the CGI program's answer to N?QUERY
cgi_body() {
    env -i PATH="$PATH" QOR_LIB_CONFIG="$work/site.xml" TZ=MSK-3 GATEWAY_INTERFACE=CGI/1.1 \
        REQUEST_METHOD=GET SCRIPT_NAME=/cgi-bin/standings QUERY_STRING="contest=$1$2" \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        "$program" 2>/dev/null | sed '1,/^$/d'
}
same_as_cgi() { # same_as_cgi N: both files of contest N are the CGI's bodies
    cgi_body "$1" "" >"$work/cgi.html" && cgi_body "$1" "&format=json" >"$work/cgi.json" &&
        cmp -s "$work/cgi.html" "$work/out/$1/index.html" &&
        cmp -s "$work/cgi.json" "$work/out/$1/scoreboard.json"
}

run --publish "$work/out"
status=$?
check "a round: exit status 0 (got $status)" "$(yes_if test "$status" -eq 0)"
for n in 11 13 14 22 30; do
    check "contest $n: both files, the CGI's bodies byte for byte" "$(yes_if same_as_cgi $n)"
    for f in index.html scoreboard.json; do
        gzip -dc <"$work/out/$n/$f.gz" >"$work/unpacked" 2>/dev/null
        check "contest $n: $f.gz unpacks to $f" "$(yes_if cmp -s "$work/unpacked" "$work/out/$n/$f")"
    done
done
check "the contest of an unknown scoring system is not published" "$(yes_if test ! -e "$work/out/27")"
check "no page of the jury's" "$(yes_if sh -c "! grep -rq \"Jury's view\" '$work/out'")"
check "nothing but the files and their folders" \
    "$(yes_if test "$(find "$work/out" -type f | wc -l)" -eq 20)"

inode() { ls -i "$1" | cut -d' ' -f1; }
before=$(inode "$work/out/11/index.html")
run --publish "$work/out/"
check "a second round, nothing changed: the file stays ($before)" \
    "$(yes_if test "$(inode "$work/out/11/index.html")" = "$before")"

# a runlog cut short, as if read while ejudge writes it: the files stay
runlog=$work/ejudge/judges/13/var/status/dir/external.xml
cp "$runlog" "$work/runlog.whole"
head -n 5 "$work/runlog.whole" >"$runlog"
before=$(inode "$work/out/13/index.html")
run --publish "$work/out"
status=$?
check "a contest that fails: exit status 1 (got $status)" "$(yes_if test "$status" -eq 1)"
check "a contest that fails: reported" \
    "$(yes_if grep -q '^standings: contest 13, index.html: 503 Service Unavailable$' "$work/run.err")"
check "a contest that fails: its files stay" \
    "$(yes_if test "$(inode "$work/out/13/index.html")" = "$before")"
cp "$work/runlog.whole" "$runlog"

# --watch: a run appended, then a shown clock step
env -i PATH="$PATH" QOR_LIB_CONFIG="$work/site.xml" TZ=MSK-3 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$program" --publish "$work/out" --watch 2>"$work/watch.err" &
watcher=$!
sleep 1
# wait_for FILE INODE: up to 3 seconds for FILE to be replaced
wait_for() {
    i=0
    while [ "$i" -lt 30 ] && [ "$(inode "$1")" = "$2" ]; do
        sleep 0.1
        i=$((i + 1))
    done
    test "$(inode "$1")" != "$2"
}
runlog=$work/ejudge/judges/11/var/status/dir/external.xml
before=$(inode "$work/out/11/index.html")
sed 's|^<\/runs>|<run run_id="900" time="60" status="OK" user_id="20" prob_id="1" lang_id="2" score="1" test="0"/>\n</runs>|' \
    "$runlog" >"$runlog.new" && mv "$runlog.new" "$runlog"
check "--watch: a run appended, the page published again" \
    "$(yes_if wait_for "$work/out/11/index.html" "$before")"
check "--watch: the new page is the CGI's" "$(yes_if same_as_cgi 11)"
# contest 22 on the server's clock: its scoreboard's time moves by steps of 2 s
runlog=$work/ejudge/judges/22/var/status/dir/external.xml
sed 's| current_time="[^"]*"||' "$runlog" >"$runlog.new" && mv "$runlog.new" "$runlog"
sleep 1
before=$(inode "$work/out/22/scoreboard.json")
check "--watch: a shown clock step, the scoreboard published again" \
    "$(yes_if wait_for "$work/out/22/scoreboard.json" "$before")"
kill -TERM "$watcher"
wait "$watcher"
status=$?
watcher=""
check "--watch: SIGTERM ends it with status 0 (got $status)" "$(yes_if test "$status" -eq 0)"
check "--watch: no failure on the error stream" "$(yes_if sh -c "! grep -q '^standings:' '$work/watch.err'")"

# --watch, a contest whose folder cannot be written (a file in its place): tried again
# a second after each failure, not on every tick, and published once it can be
# written, though none of its files changed
rm -rf "$work/out/13"
: >"$work/out/13"
env -i PATH="$PATH" QOR_LIB_CONFIG="$work/site.xml" TZ=MSK-3 \
    ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
    "$program" --publish "$work/out" --watch 2>"$work/watch2.err" &
watcher=$!
tries() { grep -c "^standings: cannot write $work/out/13/index.html$" "$work/watch2.err"; }
i=0
while [ "$i" -lt 30 ] && [ "$(tries)" -lt 1 ]; do
    sleep 0.1
    i=$((i + 1))
done
check "--watch: a folder that cannot be written, reported" "$(yes_if test "$(tries)" -ge 1)"
from=$(date +%s%N)
before=$(tries)
sleep 2
after=$(tries)
to=$(date +%s%N)
# in W whole seconds at most W + 1 tries begin, and one more was under way
most=$(((to - from) / 1000000000 + 2))
check "--watch: a contest that fails, tried at most once a second ($((after - before)) tries, at most $most)" \
    "$(yes_if test "$((after - before))" -le "$most")"
rm "$work/out/13"
i=0
while [ "$i" -lt 50 ] && [ ! -e "$work/out/13/index.html" ]; do
    sleep 0.1
    i=$((i + 1))
done
check "--watch: the folder can be written again, the contest published, the CGI's bodies" \
    "$(yes_if same_as_cgi 13)"
kill -TERM "$watcher"
wait "$watcher"
status=$?
watcher=""
check "--watch: SIGTERM ends it with status 0 (got $status)" "$(yes_if test "$status" -eq 0)"

for args in "--publish" "--publish $work/out --watch --watch" "--publish $work/out --jury"; do
    # shellcheck disable=SC2086
    run $args
    status=$?
    check "'$args': usage, exit status 2 (got $status)" \
        "$(yes_if test "$status" -eq 2 -a "$(cat "$work/run.err")" = "usage: standings --publish DIR [--watch]")"
done
run --publish "$work/nowhere"
check "a DIR that is no directory: exit status 1" \
    "$(yes_if grep -q "^standings: $work/nowhere is no directory$" "$work/run.err")"

[ "$failures" -eq 0 ] && exit 0
echo "$failures check(s) failed"
exit 1
