#!/bin/sh
# conditional_answers.sh STANDINGS SOURCE_DIR - the standings program's validators
# across requests, with the configuration's cache dir:
#   - a conditional request that the kept entry answers: 304 after reading no more
#     than the first lines of the contest's files, with the headers the full answer
#     has;
#   - a run in the freeze rejudged and rewritten (the runlog gets a new time and a
#     new inode): the same headers, ETag and Last-Modified included, and still 304;
#   - a public run appended: 200 with another tag;
#   - a broken entry, or a changed site configuration: the full answer;
#   - a contest on the server's clock: 304 within a shown clock step, 200 with the
#     new banner after it;
#   - registration data: a filtered table has a tag and an entry of its own; a change
#     of what the public sees of the data changes the table's tag, one of a hidden
#     group or team does not.
# Exit status 0 when every check passes, 1 otherwise.
set -u
program=$1
source_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/conditional_answers.XXXXXX")
trap '[ -n "${KEEP:-}" ] && echo "$work" || rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/checks.sh"

cp -R "$source_dir/tests/standings/trees/site" "$work/ejudge"
runlog=$work/ejudge/judges/22/var/status/dir/external.xml
mkdir "$work/cache"
site() { # site [EXTRA LINE]: the site configuration, with the cache dir
    sed -e "s|@ROOT@|$work|g" \
        -e "s|<css path=\"/standings.css\"/>|<css path=\"/standings.css\"/>\\n<cache dir=\"$work/cache\" clock=\"${clock:-60}\"/>${1:-}|" \
        "$source_dir/tests/standings/site.xml" >"$work/site.xml"
}
site

# request NAME QUERY [IF_NONE_MATCH]: the answer in NAME.out, split into NAME.head
# and NAME.body; with TRACE=1 (and strace there), NAME.reads has the bytes the
# process read from files (the leak check, which does not work under ptrace, off).
request() {
    set -- "$1" "$2" "${3:-}"
    trace="" asan="${ASAN_OPTIONS:-}"
    if [ "${TRACE:-}" = 1 ] && [ -n "$tracer" ]; then
        trace=$tracer asan="${asan:+$asan:}detect_leaks=0"
    fi
    env -i PATH="$PATH" QOR_LIB_CONFIG="$work/site.xml" REQUEST_METHOD=GET TZ=UTC \
        SCRIPT_NAME=/cgi-bin/standings QUERY_STRING="$2" ${3:+HTTP_IF_NONE_MATCH="$3"} \
        ASAN_OPTIONS="$asan" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        $trace "$program" >"$work/$1.out" 2>"$work/$1.err"
    sed '/^$/q' "$work/$1.out" >"$work/$1.head"
    sed '1,/^$/d' "$work/$1.out" >"$work/$1.body"
    if [ -n "$trace" ]; then
        # read(fd<path>, ..., size) = n of the files under the scratch directory
        sed -n "s|^read([0-9]*<$work/[^>]*>,.* = \([0-9]*\)\$|\1|p" "$work/trace" |
            awk '{ n += $1 } END { print n + 0 }' >"$work/$1.reads"
    fi
}
tag_of() { sed -n 's/^ETag: "\(.*\)"$/\1/p' "$work/$1.head"; }
status_of() { sed -n 's/^Status: //p' "$work/$1.head"; }
tracer=""
if command -v strace >/dev/null 2>&1; then
    tracer="strace -y -e trace=read -e signal=none -qq -o $work/trace"
fi

# A runlog of some size: 3000 more runs before the freeze.
awk '/^<\/runs>/ { for (i = 0; i < 3000; i++)
        printf "<run run_id=\"%d\" time=\"%d\" status=\"WA\" user_id=\"20\" prob_id=\"1\" lang_id=\"2\" score=\"0\" test=\"1\"/>\n", 100 + i, 60 + i
    } { print }' "$runlog" >"$runlog.new" && mv "$runlog.new" "$runlog"
size=$(wc -c <"$runlog")
# an answer keeps no entry when one of its files changed as it began (it may have read
# the file before or after the change): give the file system's clock a moment
sleep 0.2

TRACE=1 request full "contest=22"
tag=$(tag_of full)
check "the full answer has a tag" "$(yes_if test -n "$tag")"
check "its entry is kept as 22.html" "$(yes_if test -s "$work/cache/22.html")"
TRACE=1 request kept "contest=22" "\"$tag\""
check "a request with the tag: 304 ($(status_of kept))" \
    "$(yes_if test "$(status_of kept)" = "304 Not Modified")"
check "the 304 has no body" "$(yes_if test ! -s "$work/kept.body")"
if [ -n "$tracer" ]; then
    check "the 304 reads $(cat "$work/kept.reads") bytes of files, not the runlog's $size" \
        "$(yes_if test "$(cat "$work/kept.reads")" -lt 20000)"
    check "the full answer read the runlog ($(cat "$work/full.reads") bytes)" \
        "$(yes_if test "$(cat "$work/full.reads")" -gt "$size")"
fi
mv "$work/cache/22.html" "$work/22.html.kept"
request computed "contest=22" "\"$tag\""
check "the 304 computed without an entry is the one the entry gave" \
    "$(yes_if cmp -s "$work/kept.out" "$work/computed.out")"

# a run in the freeze rejudged, and the file rewritten later
sleep 1
sed 's|<run run_id="10" time="15600" status="WA"|<run run_id="10" time="15600" status="OK"|' \
    "$runlog" >"$runlog.new" && mv "$runlog.new" "$runlog"
request rejudged "contest=22"
check "a hidden rejudge: the same headers, Last-Modified included" \
    "$(yes_if cmp -s "$work/full.head" "$work/rejudged.head")"
check "a hidden rejudge: the same body" "$(yes_if cmp -s "$work/full.body" "$work/rejudged.body")"
request rejudged_kept "contest=22" "\"$tag\""
check "a hidden rejudge: 304" "$(yes_if test "$(status_of rejudged_kept)" = "304 Not Modified")"

# a public run
sed 's|^<\/runs>|<run run_id="5000" time="3600" status="OK" user_id="20" prob_id="1" lang_id="2" score="1" test="0"/>\n</runs>|' \
    "$runlog" >"$runlog.new" && mv "$runlog.new" "$runlog"
sleep 0.2
request appended "contest=22" "\"$tag\""
check "a public run: 200 with another tag" \
    "$(yes_if test -z "$(status_of appended)" -a -n "$(tag_of appended)" -a "$(tag_of appended)" != "$tag")"
check "a public run: the table shows it" "$(yes_if test -s "$work/appended.body")"
tag=$(tag_of appended)

# a broken entry costs only the full answer
printf 'qor-standings-cache 1\nconfig' >"$work/cache/22.html"
request broken "contest=22" "\"$tag\""
check "a broken entry: still 304" "$(yes_if test "$(status_of broken)" = "304 Not Modified")"
request broken_again "contest=22" "\"$tag\""
check "the entry is written anew" "$(yes_if grep -q '^end$' "$work/cache/22.html")"

# the configuration pointed at another ejudge tree, whose contest 22 has one run
# more: its files are not those of the kept entry
cp -R "$work/ejudge" "$work/ejudge2"
runlog2=$work/ejudge2/judges/22/var/status/dir/external.xml
sed 's|^<\/runs>|<run run_id="5001" time="3700" status="OK" user_id="19" prob_id="3" lang_id="2" score="1" test="0"/>\n</runs>|' \
    "$runlog2" >"$runlog2.new" && mv "$runlog2.new" "$runlog2"
request moved_before "contest=22" "\"$tag\""
sed -i "s|$work/ejudge\"|$work/ejudge2\"|; s|$work/ejudge/|$work/ejudge2/|g" "$work/site.xml"
request moved "contest=22" "\"$tag\""
check "another ejudge tree: 200 with another tag" \
    "$(yes_if test "$(status_of moved_before)" = "304 Not Modified" -a -z "$(status_of moved)" -a "$(tag_of moved)" != "$tag")"
sed -i "s|$work/ejudge2\"|$work/ejudge\"|; s|$work/ejudge2/|$work/ejudge/|g" "$work/site.xml"

# a contest description that is not there, then is: the entry knew it was absent
description=$work/ejudge/data/contests/000022.xml
mv "$description" "$work/description.away"
request undescribed "contest=22" "\"$tag\""
mv "$work/description.away" "$description"
request described "contest=22" "\"$(tag_of undescribed)\""
check "a description come back: 200 with the tag of before ($(tag_of described))" \
    "$(yes_if test -n "$(tag_of undescribed)" -a "$(tag_of undescribed)" != "$tag" -a -z "$(status_of described)" -a "$(tag_of described)" = "$tag")"

# registration data: each filter is an answer of its own, the table follows the data
# it shows and not what the public never sees
registration=$work/ejudge/registration/79-json
request reg "contest=79"
request reg_north "contest=79&group=north"
check "a filter: another tag, its own entry" \
    "$(yes_if test -n "$(tag_of reg)" -a -n "$(tag_of reg_north)" -a "$(tag_of reg)" != "$(tag_of reg_north)" -a "$(ls "$work/cache" | grep -c '^79\.html')" -eq 2)"
request reg_north_kept "contest=79&group=north" "\"$(tag_of reg_north)\""
check "a filter with its tag: 304" "$(yes_if test "$(status_of reg_north_kept)" = "304 Not Modified")"
sed -i 's|"name": "observers"|"name": "watchers"|' "$registration/groups.json"
sed -i 's|"Gus"|"Gus Hidden"|' "$registration/teams.json"
sleep 0.2
request reg_hidden_changed "contest=79" "\"$(tag_of reg)\""
check "a hidden group and team renamed: 304" \
    "$(yes_if test "$(status_of reg_hidden_changed)" = "304 Not Modified")"
sed -i 's|Belarusian State University|Belarusian State University of Minsk|' "$registration/organizations.json"
sleep 0.2
request reg_renamed "contest=79" "\"$(tag_of reg)\""
check "an organization renamed: 200 with another tag, the table shows it" \
    "$(yes_if test -z "$(status_of reg_renamed)" -a "$(tag_of reg_renamed)" != "$(tag_of reg)" -a "$(grep -c 'University of Minsk' "$work/reg_renamed.body")" -gt 0)"

# another stylesheet: the table changes
sed -i 's|<css path="/standings.css"/>|<css path="/other.css"/>|' "$work/site.xml"
request restyled "contest=22" "\"$tag\""
check "another stylesheet: 200 with another tag" \
    "$(yes_if test -z "$(status_of restyled)" -a "$(tag_of restyled)" != "$tag")"

# a contest on the server's clock, started an hour ago, shown in steps of 3 seconds
clock=3
site
start=$(($(date +%s) - 3600))
sed -e "s|start_time=\"2024/03/01 10:00:00\" current_time=\"2024/03/01 14:30:00\"|start_time=\"$(date -u -d "@$start" '+%Y/%m/%d %H:%M:%S')\"|" \
    "$runlog" >"$runlog.new" && mv "$runlog.new" "$runlog"
# begin right after a step
while [ $(($(date +%s) % 3)) -ne 0 ]; do sleep 0.1; done
request step1 "contest=22"
tag=$(tag_of step1)
request step1_again "contest=22" "\"$tag\""
check "within a clock step: 304" "$(yes_if test "$(status_of step1_again)" = "304 Not Modified")"
sleep 3
request step2 "contest=22" "\"$tag\""
check "after the step: 200 with another tag" \
    "$(yes_if test -z "$(status_of step2)" -a "$(tag_of step2)" != "$tag")"
check "after the step: the banner moved" \
    "$(yes_if sh -c "! cmp -s '$work/step1.body' '$work/step2.body'")"

[ "$failures" -eq 0 ] && exit 0
echo "$failures check(s) failed"
exit 1
