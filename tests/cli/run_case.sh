#!/bin/bash
# run_case.sh PROGRAM CASEDIR [NAME]
#
# Runs one golden case of a program the way a user runs it. The case directory
# holds:
#   cmd                 the arguments, as a shell would split them (may be absent)
#   stdin               standard input (absent: /dev/null)
#   other files         inputs, copied into a scratch directory that is the
#                       program's working directory
#   expected.stdout     standard output byte for byte (absent: must be empty)
#   expected.stderr     error stream byte for byte (absent: must be empty)
#   expected.exit       exit status (absent: 0)
#   expected.<file>     <file> in the scratch directory as it must be afterwards
#   expected.missing    names of files that must not exist afterwards, one a line
# The program runs as NAME (default: the file name of PROGRAM), so messages that
# print argv[0] are stable. UPDATE_GOLDEN=1 rewrites the expected.* files from
# what the program did.
set -u
prog=$1
case_dir=$2
name=${3:-$(basename "$prog")}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for f in "$case_dir"/* "$case_dir"/.[!.]*; do
    [ -e "$f" ] || continue
    base=$(basename "$f")
    case $base in
    expected.* | cmd | stdin) ;;
    *) cp -R "$f" "$scratch/" ;;
    esac
done

args=()
if [ -f "$case_dir/cmd" ]; then
    eval "args=($(cat "$case_dir/cmd"))"
fi
input=/dev/null
[ -f "$case_dir/stdin" ] && input=$case_dir/stdin

(cd "$scratch" && exec -a "$name" "$prog" "${args[@]}" <"$input" >"$scratch/.stdout" 2>"$scratch/.stderr")
status=$?

fail=0
compare() { # compare EXPECTED ACTUAL LABEL
    if ! cmp -s "$1" "$2"; then
        echo "--- $3 differs (expected, then actual):"
        diff -u "$1" "$2" | head -n 60
        fail=1
    fi
}

if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    for stream in stdout stderr; do
        if [ -s "$scratch/.$stream" ]; then
            cp "$scratch/.$stream" "$case_dir/expected.$stream"
        else
            rm -f "$case_dir/expected.$stream"
        fi
    done
    if [ "$status" -ne 0 ]; then echo "$status" >"$case_dir/expected.exit"; else rm -f "$case_dir/expected.exit"; fi
    for f in "$case_dir"/expected.*; do
        side=${f##*/expected.}
        case $side in stdout | stderr | exit | missing) continue ;; esac
        [ -e "$scratch/$side" ] && cp "$scratch/$side" "$f"
    done
    exit 0
fi

empty=$scratch/.empty
: >"$empty"
exp_out=$case_dir/expected.stdout
[ -f "$exp_out" ] || exp_out=$empty
compare "$exp_out" "$scratch/.stdout" stdout
exp_err=$case_dir/expected.stderr
[ -f "$exp_err" ] || exp_err=$empty
compare "$exp_err" "$scratch/.stderr" stderr

want=0
[ -f "$case_dir/expected.exit" ] && want=$(cat "$case_dir/expected.exit")
if [ "$status" -ne "$want" ]; then
    echo "--- exit status $status, expected $want"
    fail=1
fi

for f in "$case_dir"/expected.*; do
    [ -e "$f" ] || continue
    side=${f##*/expected.}
    case $side in stdout | stderr | exit | missing) continue ;; esac
    if [ ! -e "$scratch/$side" ]; then
        echo "--- side file $side was not written"
        fail=1
    else
        compare "$f" "$scratch/$side" "$side"
    fi
done
if [ -f "$case_dir/expected.missing" ]; then
    while IFS= read -r side; do
        [ -n "$side" ] || continue
        if [ -e "$scratch/$side" ]; then
            echo "--- $side must not exist"
            fail=1
        fi
    done <"$case_dir/expected.missing"
fi
exit $fail
