#!/bin/sh
# hidden_verdicts.sh PROGRAM CASES
#
# The public answers of a frozen contest must not tell what the runs in the freeze
# got. A case directory under CASES that holds a file `hidden_runs` names, on one
# line, a runlog of its tree (a path under the tree) and the run_ids of runs in the
# freeze there:
#     judges/70/var/status/dir/external.xml 5 6 8
# The case is answered once for every verdict a runlog can give those runs (each
# run given the same verdict, laid over the tree as the case's files/ are), and
# every answer must be the case's expected.stdout, byte for byte, as
# run_cgi_case.sh compares it. Verdicts the runlog reader does not name (RJ, DQ,
# PD, AC, WT) stand for the many that ejudge writes while a run is being judged
# or after the jury changed it.
set -u
unset UPDATE_GOLDEN KEEP # the answers are checked, never taken as expected
prog=$1
cases=$2
here=$(cd "$(dirname "$0")" && pwd)
verdicts="OK RT TL ML PE WA CF CE PT RJ DQ PD AC WT"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

fail=0
checked=0
for case_dir in "$cases"/*/; do
    case_dir=${case_dir%/}
    [ -f "$case_dir/hidden_runs" ] || continue
    name=$(basename "$case_dir")
    read -r runlog runs <"$case_dir/hidden_runs"
    source_log=$here/trees/$(cat "$case_dir/tree")/$runlog
    if [ ! -f "$source_log" ] || [ -z "$runs" ]; then
        echo "$name: hidden_runs names no runlog of its tree or no runs"
        fail=1
        continue
    fi
    for verdict in $verdicts; do
        copy=$scratch/$name-$verdict
        rm -rf "$copy"
        cp -R "$case_dir" "$copy" || exit 1
        mkdir -p "$copy/files/$(dirname "$runlog")"
        script=
        for run in $runs; do
            script="$script/<run run_id=\"$run\" /s/ status=\"[^\"]*\"/ status=\"$verdict\"/;"
        done
        sed "$script" "$source_log" >"$copy/files/$runlog" || exit 1
        for run in $runs; do
            if ! grep -q "<run run_id=\"$run\" .* status=\"$verdict\"" "$copy/files/$runlog"; then
                echo "$name: no run $run with a status in $runlog"
                fail=1
            fi
        done
        if ! out=$(sh "$here/run_cgi_case.sh" "$prog" "$copy" 2>&1); then
            echo "$name: the answer with the runs $runs given $verdict differs"
            # the start of each difference, and the error stream and exit status whole
            echo "$out" | awk '/^--- (stdout|stderr|exit)/ { n = 0 } n++ < 12 || /^--- .*exit/'
            fail=1
        fi
        checked=$((checked + 1))
    done
done
if [ "$checked" -eq 0 ]; then
    echo "no case under $cases has hidden_runs"
    exit 1
fi
exit $fail
