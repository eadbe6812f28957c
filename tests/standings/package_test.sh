#!/bin/bash
# package_test.sh STANDINGS SOURCE_DIR - `standings --package` on the ejudge tree of
# the golden cases:
#   - every file of a contest's package holds the bytes the CGI program answers for
#     the same endpoint, and the package holds those files and nothing else, for
#     contests of each kind (medals in the fog, after the thaw, merged, acm, score);
#   - results.tsv, public and --jury, line by line; the jury's awards are the ones
#     the public gets once the fog has lifted;
#   - a bare runlog packs as the site packs the same contest read from its runlog
#     alone, its contest id 1 when the header gives none;
#   - DIR is replaced whole: a package written over an old one leaves nothing of
#     it, a failing write leaves the old one as it was and nothing beside it;
#   - bad arguments and unreadable inputs: one ERROR line (and the usage line for
#     arguments), the exit status, no directory written;
#   - started by a web server, the program is the CGI program whatever its
#     arguments.
# Exit status 0 when every check passes, 1 otherwise.
set -u
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
source_dir=$(cd "$2" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/package_test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

ok() { echo "ok    $1"; }
fail() {
    echo "FAIL  $1"
    failures=$((failures + 1))
}
# check WHAT COMMAND...: ok when the command succeeds.
check() {
    local what=$1
    shift
    if "$@"; then ok "$what"; else fail "$what"; fi
}

cp -R "$source_dir/tests/standings/trees/site" "$work/ejudge"
find "$work/ejudge" -exec touch -h -d @1718000000 {} +
sed "s|@ROOT@|$work|g" "$source_dir/tests/standings/site.xml" >"$work/site.xml"
cases=$source_dir/tests/standings/cases

vars=(PATH=/usr/bin:/bin "QOR_LIB_CONFIG=$work/site.xml" TZ=MSK-3)
for v in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -n "${!v:-}" ] && vars+=("$v=${!v}")
done

# pack ARGS...: the package command from a shell, in $work; its output in
# $work/out, its error stream in $work/err, its status in $status.
pack() {
    (cd "$work" && exec env -i "${vars[@]}" "$program" --package "$@" >"$work/out" \
        2>"$work/err" </dev/null)
    status=$?
}
# body PATH_INFO [QUERY]: the body of the CGI program's answer to a GET of PATH_INFO.
body() {
    (cd "$work" && exec env -i "${vars[@]}" GATEWAY_INTERFACE=CGI/1.1 REQUEST_METHOD=GET \
        SCRIPT_NAME=/cgi-bin/standings PATH_INFO="$1" QUERY_STRING="${2:-}" "$program" \
        2>/dev/null </dev/null) |
        sed '1,/^$/d'
}
# same_as_api DIR N WHAT: every file of package DIR against the API of contest N.
files_json='api.json contest.json state.json judgement-types.json languages.json problems.json
groups.json organizations.json teams.json submissions.json judgements.json scoreboard.json
awards.json event-feed.ndjson'
same_as_api() {
    local dir=$1 n=$2 what=$3 f path query wrong=""
    for f in $files_json; do
        case $f in
        api.json) path=/api ;;
        contest.json) path=/api/contests/$n ;;
        *) path=/api/contests/$n/${f%.json} ;;
        esac
        query=""
        # the feed as it stands, not waiting for what comes
        [ "$f" = event-feed.ndjson ] && path=/api/contests/$n/event-feed query=stream=false
        body "$path" "$query" >"$work/answer"
        [ -s "$work/answer" ] || wrong="$wrong $f(no answer)"
        cmp -s "$work/answer" "$dir/$f" || wrong="$wrong $f"
    done
    if [ -z "$wrong" ]; then ok "$what: every file is the API's answer"; else fail "$what:$wrong"; fi
}
differ() { ! cmp -s "$1" "$2"; }
listing() { (cd "$1" && ls -A | tr '\n' ' '); }
all_files="api.json awards.json contest.json event-feed.ndjson groups.json judgement-types.json judgements.json \
languages.json organizations.json problems.json results.tsv scoreboard.json state.json \
submissions.json teams.json "

# The site's contests: medals in the fog (78), ICPC after the thaw (21), merged
# (30), acm (11), score (12: no results), with registration data (79).
for n in 78 21 30 11 12 79; do
    pack "p$n" "$n"
    check "contest $n packed (status $status)" [ "$status" -eq 0 ]
    check "contest $n: nothing on standard output" [ ! -s "$work/out" ]
    same_as_api "$work/p$n" "$n" "contest $n"
    expected=$all_files
    [ "$n" = 12 ] && expected=${all_files/results.tsv /}
    check "contest $n: the package's files" [ "$(listing "$work/p$n")" = "$expected" ]
    if [ "$n" = 30 ]; then
        check "the merged contest's warning, once, its only line on the error stream" \
            [ "$(cat "$work/err")" = 'qor_lib warning:: User Bob (id 2) was already added!' ]
    fi
done

# The results of contest 78: gold 1, silver 2, bronze 2; 3 and 4 tie on all three
# keys at rank 3 and both get silver; 7 and 8 have nothing solved. In the fog Fay
# (6) and Gus (7) have their last solves hidden.
printf '%s\n' $'results\t1' \
    $'1\t1\tGold Medal\t2\t45\t35' $'2\t2\tSilver Medal\t2\t60\t25' \
    $'3\t3\tSilver Medal\t2\t80\t50' $'4\t3\tSilver Medal\t2\t80\t50' \
    $'5\t5\tBronze Medal\t1\t60\t60' $'6\t6\tRanked\t1\t100\t100' \
    $'7\t7\tHonorable\t0\t0\t0' $'8\t7\tHonorable\t0\t0\t0' >"$work/public.tsv"
check "contest 78: results.tsv of the public board" cmp -s "$work/public.tsv" "$work/p78/results.tsv"
pack j78 78 --jury
check "contest 78 packed for the jury (status $status)" [ "$status" -eq 0 ]
printf '%s\n' $'results\t1' \
    $'1\t1\tGold Medal\t2\t45\t35' $'2\t2\tSilver Medal\t2\t60\t25' \
    $'3\t3\tSilver Medal\t2\t80\t50' $'4\t3\tSilver Medal\t2\t80\t50' \
    $'6\t5\tBronze Medal\t2\t350\t250' $'5\t6\tRanked\t1\t60\t60' \
    $'7\t7\tRanked\t1\t245\t245' $'8\t8\tHonorable\t0\t0\t0' >"$work/jury.tsv"
check "contest 78: results.tsv of the jury's board" cmp -s "$work/jury.tsv" "$work/j78/results.tsv"
# The public package tells nothing of the runs in the fog: with Gus's and Fay's
# hidden solves (runs 12 and 13) rejected instead, every file is the same, while the
# jury's results change.
runlog78=$work/ejudge/judges/78/var/status/dir/external.xml
cp "$runlog78" "$work/runlog78.kept"
sed -i -e 's|<run run_id="12" time="14700" status="OK"|<run run_id="12" time="14700" status="WA"|' \
    -e 's|<run run_id="13" time="15000" status="OK"|<run run_id="13" time="15000" status="TL"|' "$runlog78"
pack p78_hidden 78
check "contest 78 packed with its hidden runs rejected (status $status)" [ "$status" -eq 0 ]
check "contest 78: a hidden run's verdict changes no file of the public package" \
    diff -r "$work/p78" "$work/p78_hidden"
pack j78_hidden 78 --jury
check "contest 78: the jury's results show the hidden runs rejected" \
    differ "$work/jury.tsv" "$work/j78_hidden/results.tsv"
mv "$work/runlog78.kept" "$runlog78"
# Contest 79 is contest 78 with registration data: its hidden teams Eve (5) and Gus
# (7) are left out of the public results, the groups' winners named in the last
# column; the jury's results have them, Gus's group "observers" too.
printf '%s\n' $'results\t1' \
    $'1\t1\tGold Medal\t2\t45\t35\tstudents' $'2\t2\tSilver Medal\t2\t60\t25\tnorth' \
    $'3\t3\tBronze Medal\t2\t80\t50\t' $'4\t3\tBronze Medal\t2\t80\t50\t' \
    $'6\t5\tRanked\t1\t100\t100\t' $'8\t6\tHonorable\t0\t0\t0\t' >"$work/public79.tsv"
check "contest 79: results.tsv of the public board, the group winners named" \
    cmp -s "$work/public79.tsv" "$work/p79/results.tsv"
pack j79 79 --jury
printf '%s\n' $'results\t1' \
    $'1\t1\tGold Medal\t2\t45\t35\tstudents' $'2\t2\tSilver Medal\t2\t60\t25\tnorth' \
    $'3\t3\tBronze Medal\t2\t80\t50\t' $'4\t3\tBronze Medal\t2\t80\t50\t' \
    $'6\t5\tRanked\t2\t350\t250\t' $'5\t6\tRanked\t1\t60\t60\t' \
    $'7\t7\tRanked\t1\t245\t245\tobservers' $'8\t8\tHonorable\t0\t0\t0\t' >"$work/jury79.tsv"
check "contest 79: results.tsv of the jury's board, its hidden teams and group" \
    cmp -s "$work/jury79.tsv" "$work/j79/results.tsv"
sed '1,/^$/d' "$cases/api_awards_after_thaw/expected.stdout" >"$work/thawed_awards"
check "contest 78: the jury's awards are the public ones after the thaw" \
    cmp -s "$work/thawed_awards" "$work/j78/awards.json"
check "contest 78: the public awards are not" differ "$work/thawed_awards" "$work/p78/awards.json"
check "contest 78: the jury's package has the same files" \
    [ "$(listing "$work/j78")" = "$all_files" ]

# A bare runlog: contest 78 with no serve.cfg and no description is its runlog
# alone, for the site as for --runlog.
mkdir "$work/bare" && cp "$work/ejudge/judges/78/var/status/dir/external.xml" "$work/bare/runlog.xml"
rm "$work/ejudge/judges/78/conf/serve.cfg" "$work/ejudge/data/contests/000078.xml"
pack pbare78 78
pack rbare --runlog bare/runlog.xml --gold 1 --silver 2 --bronze 2
check "runlog packed (status $status)" [ "$status" -eq 0 ]
same_as_api "$work/rbare" 78 "runlog of contest 78"
check "runlog: results.tsv as the site's" cmp -s "$work/pbare78/results.tsv" "$work/rbare/results.tsv"
pack rbare_acm --runlog bare/runlog.xml --scoring ACM
check "runlog as acm: no medals without counts" \
    [ "$(tail -n +2 "$work/rbare_acm/results.tsv" | cut -f3 | sort -u | tr '\n' ' ')" = "Honorable Ranked " ]
check "runlog as acm: an acm scoreboard" grep -q '"scoring": "acm"' "$work/rbare_acm/scoreboard.json"
sed 's/ contest_id="78"//' "$work/bare/runlog.xml" >"$work/bare/no_id.xml"
pack rnoid --runlog bare/no_id.xml
check "runlog without a contest id: contest 1" grep -q '^ "id": "1",$' "$work/rnoid/contest.json"
check "runlog: icpc when no scoring is given" grep -q '"scoring": "icpc"' "$work/rnoid/scoreboard.json"
cp "$source_dir/tests/standings/trees/site/judges/78/conf/serve.cfg" "$work/ejudge/judges/78/conf/"
cp "$source_dir/tests/standings/trees/site/data/contests/000078.xml" "$work/ejudge/data/contests/"

# DIR replaced whole.
mkdir -p "$work/old/sub" && echo old >"$work/old/marker" && echo old >"$work/old/sub/file"
pack old 21
check "a package over an old one: written (status $status)" [ "$status" -eq 0 ]
check "a package over an old one: nothing of the old one left" \
    [ "$(listing "$work/old")" = "$all_files" ]
check "a package over an old one: nothing beside it" \
    [ -z "$(cd "$work" && ls -A | grep '^\.')" ]
mkdir -p "$work/kept/sub" && echo old >"$work/kept/marker" && echo old >"$work/kept/sub/file"
(ulimit -f 2 && pack kept 78 && echo "$status" >"$work/status")
status=$(cat "$work/status")
check "a failing write: status 1" [ "$status" -eq 1 ]
check "a failing write: one ERROR line" \
    [ "$(cat "$work/err")" = "ERROR: Cannot write submissions.json of the package kept: File too large" ]
check "a failing write: the old package as it was" \
    [ "$(listing "$work/kept")" = "marker sub " -a "$(cat "$work/kept/sub/file")" = old ]
check "a failing write: nothing beside it" [ -z "$(cd "$work" && ls -A | grep '^\.')" ]
(ulimit -f 5 && pack kept 78 && echo "$status" >"$work/status")
status=$(cat "$work/status")
check "a failing write of the scoreboard: status 1, one ERROR line" \
    [ "$status" -eq 1 -a "$(cat "$work/err")" = \
        "ERROR: Cannot write scoreboard.json of the package kept: File too large" ]
check "a failing write of the scoreboard: the old package as it was, nothing beside it" \
    [ "$(listing "$work/kept")" = "marker sub " -a -z "$(cd "$work" && ls -A | grep '^\.')" ]
check "a failing write of the scoreboard: nothing on standard output" [ ! -s "$work/out" ]

# Refusals: arguments (status 2 and the usage), inputs and places (status 1).
usage1='Usage: standings --package DIR N [--jury]'
: >"$work/a_file"
printf '<?xml version="1.0" encoding="utf-8" ?>\n<runlog contest_id="5">\n<runs>\n' \
    >"$work/bare/cut.xml"
while IFS='|' read -r args code message; do
    [ -z "$args" ] && continue
    eval "set -- $args"
    pack "$@"
    first=$(head -n 1 "$work/err")
    second=$(sed -n 2p "$work/err")
    good=1
    [ "$status" -eq "$code" ] && [ "$first" = "ERROR: $message" ] || good=0
    if [ "$code" -eq 2 ]; then [ "$second" = "$usage1" ] || good=0; fi
    if [ "$code" -eq 1 ]; then [ "$(wc -l <"$work/err")" -eq 1 ] || good=0; fi
    [ -e "$work/x" ] && good=0
    if [ "$good" = 1 ]; then ok "refused: $args"; else
        fail "refused: $args: status $status, $(cat "$work/err")"
    fi
done <<'TABLE'
''|2|No package directory given!
x|2|No contest given!
x --jury|2|No contest given!
x 78 79|2|Bad contest number: 79
x 0|2|Bad contest number: 0
x 1000000|2|Bad contest number: 1000000
x 7a|2|Bad contest number: 7a
x --runlog|2|Option --runlog needs a value!
x --runlog bare/runlog.xml --gold|2|Option --gold needs a value!
x 78 --runlog bare/runlog.xml|2|Give a contest number or --runlog, not both!
x 78 --gold 2|2|--scoring and the medal counts go with --runlog only!
x 78 --scoring icpc|2|--scoring and the medal counts go with --runlog only!
x --runlog bare/runlog.xml --scoring kirov|2|Unknown scoring system: kirov
x --runlog bare/runlog.xml --silver -1|2|Bad medal count: --silver -1
x --runlog bare/runlog.xml --bronze 1x|2|Bad medal count: --bronze 1x
x --frob|2|Unknown option: --frob
x 99|1|Unknown contest!
x 27|1|Unknown scoring system
x 36|1|Bad merge list!
x --runlog bare/none.xml|1|Cannot read the runlog bare/none.xml: No such file or directory
x --runlog bare/cut.xml|1|bare/cut.xml is no whole runlog!
a_file 21|1|a_file is not a directory!
none/x 21|1|Cannot make a directory beside none/x: No such file or directory
TABLE
check "a refused package leaves a_file as it was" [ -f "$work/a_file" -a ! -s "$work/a_file" ]
(cd "$work" && exec env -i PATH=/usr/bin:/bin "QOR_LIB_CONFIG=$work/none.xml" \
    ${ASAN_OPTIONS:+ASAN_OPTIONS="$ASAN_OPTIONS"} "$program" --package x 21 2>"$work/err")
status=$?
check "no site configuration: status 1, one ERROR line" \
    [ "$status" -eq 1 -a "$(cat "$work/err")" = "ERROR: Cannot find config!" ]

# Started by a web server: the CGI program, whatever its arguments.
(cd "$work" && exec env -i "${vars[@]}" GATEWAY_INTERFACE=CGI/1.1 REQUEST_METHOD=GET \
    PATH_INFO=/api "$program" --package web 21 >"$work/out" 2>/dev/null)
check "a web request with arguments is answered as a request" \
    grep -q '"version": "2023-06"' "$work/out"
check "a web request with arguments writes no package" [ ! -e "$work/web" ]

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "every package check passed"
