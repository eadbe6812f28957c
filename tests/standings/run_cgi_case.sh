#!/bin/bash
# run_cgi_case.sh PROGRAM CASEDIR
#
# Runs the standings program once as a web server runs a CGI program, without a
# server: a clean environment, a site configuration and an ejudge tree in a
# scratch directory, the answer (HTTP header lines and body) on standard output.
# The case directory holds:
#   tree            the name of an ejudge tree under tests/standings/trees/, copied
#                   to <scratch>/ejudge (absent: no tree)
#   files/          files laid over the copied tree (absent: none)
#   site.xml        the site configuration (absent: tests/standings/site.xml);
#                   @ROOT@ stands for the scratch directory
#   env             NAME=VALUE lines added to the environment: QUERY_STRING,
#                   PATH_INFO, CONTENT_LENGTH, TZ, QOR_LIB_CONFIG ... (@ROOT@ as above)
#   stdin           the request body (absent: empty)
#   expected.stdout the answer byte for byte
#   same_as         the name of another case whose expected.stdout this case's answer
#                   must equal byte for byte (then no expected.stdout of its own): a
#                   request that must not tell the two inputs apart, such as a page
#                   whose only change is a run the freeze hides
#   expected.stderr the error stream (absent: must be empty)
# (the scratch directory's path is written @ROOT@ in both)
#   expected.exit   the exit status (absent: 0)
# The environment always has SCRIPT_NAME=/cgi-bin/standings, SERVER_NAME,
# REMOTE_ADDR, QOR_LIB_CONFIG=<scratch>/site.xml and TZ=MSK-3 (a zone three hours
# east of UTC without daylight saving) unless env sets them otherwise. Every file of
# the tree gets the modification time 2024-06-10 06:13:20 UTC (1718000000), so
# that the scoreboard's event_id is the same on every run. UPDATE_GOLDEN=1
# rewrites the expected.* files from what the program did; KEEP=1 keeps the
# scratch directory.
set -u
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
prog=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
case_dir=$(cd "$2" && pwd)
here=$(cd "$(dirname "$0")" && pwd)

. "$here/../cli/golden_lib.sh"
golden_scratch

if [ -f "$case_dir/tree" ]; then
    cp -R "$here/trees/$(cat "$case_dir/tree")" "$scratch/ejudge" || exit 1
fi
if [ -d "$case_dir/files" ]; then
    mkdir -p "$scratch/ejudge"
    cp -R "$case_dir/files/." "$scratch/ejudge/" || exit 1
fi
[ -d "$scratch/ejudge" ] && find "$scratch/ejudge" -exec touch -h -d @1718000000 {} +
site=$here/site.xml
[ -f "$case_dir/site.xml" ] && site=$case_dir/site.xml
sed "s|@ROOT@|$scratch|g" "$site" >"$scratch/site.xml"

vars=(PATH=/usr/bin:/bin SCRIPT_NAME=/cgi-bin/standings SERVER_NAME=standings.test
    REMOTE_ADDR=127.0.0.1 "QOR_LIB_CONFIG=$scratch/site.xml" TZ=MSK-3)
for v in ASAN_OPTIONS UBSAN_OPTIONS LSAN_OPTIONS; do
    [ -n "${!v:-}" ] && vars+=("$v=${!v}")
done
if [ -f "$case_dir/env" ]; then
    while IFS= read -r line || [ -n "$line" ]; do
        [ -n "$line" ] && vars+=("${line//@ROOT@/$scratch}")
    done <"$case_dir/env"
fi
input=/dev/null
[ -f "$case_dir/stdin" ] && input=$case_dir/stdin

(cd "$scratch" && exec env -i "${vars[@]}" "$prog" <"$input" >"$scratch/.stdout" 2>"$scratch/.stderr")
status=$?
# Messages that name files name them under @ROOT@, as the inputs do.
for stream in stdout stderr; do
    sed "s|$scratch|@ROOT@|g" "$scratch/.$stream" >"$scratch/.$stream.root" &&
        mv "$scratch/.$stream.root" "$scratch/.$stream"
done

expected=$case_dir/expected.stdout
[ -f "$case_dir/same_as" ] && expected=$(dirname "$case_dir")/$(cat "$case_dir/same_as")/expected.stdout

if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    if [ -f "$case_dir/same_as" ]; then
        golden_update_run "$case_dir" "$status" -
    else
        golden_update_run "$case_dir" "$status" always
    fi
    exit 0
fi

golden_check_run "$case_dir" "$status" "" "$expected"
exit $fail
