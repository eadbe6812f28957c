#!/bin/sh
# input_in_pieces.sh RUNLIST CASE... - each golden case again, its standard
# input now coming through a pipe in pieces of 1, 7, 4109 and 65537 bytes, so
# that reads end at every kind of place in a line and a line is read in more
# than one go. The output, the error stream and the status must be those of
# the case.
prog=$1
shift
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
fail=0
for case_dir in "$@"; do
    want=0
    [ -f "$case_dir/expected.exit" ] && want=$(cat "$case_dir/expected.exit")
    : >"$scratch/empty"
    exp_out=$case_dir/expected.stdout
    [ -f "$exp_out" ] || exp_out=$scratch/empty
    exp_err=$case_dir/expected.stderr
    [ -f "$exp_err" ] || exp_err=$scratch/empty
    for piece in 1 7 4109 65537; do
        dd if="$case_dir/stdin" bs="$piece" status=none |
            "$prog" >"$scratch/out" 2>"$scratch/err"
        status=$?
        label="$(basename "$case_dir") in pieces of $piece bytes"
        if ! cmp -s "$exp_out" "$scratch/out"; then
            echo "--- $label: standard output differs"
            diff "$exp_out" "$scratch/out" | head -n 20
            fail=1
        fi
        if ! cmp -s "$exp_err" "$scratch/err"; then
            echo "--- $label: error stream differs"
            diff "$exp_err" "$scratch/err" | head -n 20
            fail=1
        fi
        if [ "$status" -ne "$want" ]; then
            echo "--- $label: status $status, expected $want"
            fail=1
        fi
    done
done
exit $fail
