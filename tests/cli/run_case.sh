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
#   expected.<file>.mode
#                       the permission bits of <file> afterwards, in octal as
#                       stat -c %a prints them (such as 640)
#   expected.missing    names of files that must not exist afterwards, one a line
#                       (shell patterns allowed: names.txt.?????? for leftover
#                       temporary files)
#   setup               a shell script run in the scratch directory after the inputs
#                       are copied and before the program runs, for inputs too large
#                       to keep as files (generated at test time)
#   stdout.sed          a sed script applied to standard output before it is
#                       compared, for output that depends on the clock: it rewrites
#                       the varying part into a fixed text that expected.stdout holds
#   stdout.path         a path (such as /dev/full) that standard output is written
#                       to instead of being captured; expected.stdout is not used
#   ulimit.fsize        a size limit in 1 KiB blocks for every file the program
#                       writes (ulimit -f; SIGXFSZ is ignored, so a write beyond the
#                       limit fails with EFBIG as on a full disk)
# The program runs as NAME (default: the file name of PROGRAM), so messages that
# print argv[0] are stable. UPDATE_GOLDEN=1 rewrites the expected.* files from
# what the program did. KEEP=1 keeps the scratch directory and prints its path.
set -u
# The runner needs bash (arrays, exec -a); CTest may start it with sh.
if [ -z "${BASH_VERSION:-}" ]; then exec bash "$0" "$@"; fi
prog=$1
case_dir=$(cd "$2" && pwd) || { echo "--- no case directory $2"; exit 1; }
name=${3:-$(basename "$prog")}

. "$(dirname "$0")/golden_lib.sh"
golden_scratch

for f in "$case_dir"/* "$case_dir"/.[!.]*; do
    [ -e "$f" ] || continue
    base=$(basename "$f")
    case $base in
    expected.* | cmd | stdin | setup | stdout.sed | stdout.path | ulimit.fsize) ;;
    *) cp -R "$f" "$scratch/" ;;
    esac
done

args=()
if [ -f "$case_dir/cmd" ]; then
    eval "args=($(cat "$case_dir/cmd"))"
fi
input=/dev/null
[ -f "$case_dir/stdin" ] && input=$case_dir/stdin

if [ -f "$case_dir/setup" ]; then
    (cd "$scratch" && sh "$case_dir/setup") || { echo "--- setup failed"; exit 1; }
fi
out=$scratch/.stdout
[ -f "$case_dir/stdout.path" ] && out=$(cat "$case_dir/stdout.path")

(cd "$scratch" || exit 1
    if [ -f "$case_dir/ulimit.fsize" ]; then
        trap '' XFSZ
        ulimit -f "$(cat "$case_dir/ulimit.fsize")" || exit 1
    fi
    exec -a "$name" "$prog" "${args[@]}" <"$input" >"$out" 2>"$scratch/.stderr")
status=$?
[ "$out" = "$scratch/.stdout" ] || : >"$scratch/.stdout"
if [ -f "$case_dir/stdout.sed" ]; then
    sed -f "$case_dir/stdout.sed" "$scratch/.stdout" >"$scratch/.stdout.sed" &&
        mv "$scratch/.stdout.sed" "$scratch/.stdout"
fi

# standard output written elsewhere is not the case's to compare
stdout_mode=
[ -f "$case_dir/stdout.path" ] && stdout_mode=-

if [ "${UPDATE_GOLDEN:-}" = 1 ]; then
    golden_update_run "$case_dir" "$status" "$stdout_mode"
    for f in "$case_dir"/expected.*; do
        side=${f##*/expected.}
        case $side in
        stdout | stderr | exit | missing) continue ;;
        *.mode) [ -e "$scratch/${side%.mode}" ] && stat -c %a "$scratch/${side%.mode}" >"$f" ;;
        *) [ -e "$scratch/$side" ] && cp "$scratch/$side" "$f" ;;
        esac
    done
    exit 0
fi

golden_check_run "$case_dir" "$status" "" "$stdout_mode"

for f in "$case_dir"/expected.*; do
    [ -e "$f" ] || continue
    side=${f##*/expected.}
    case $side in stdout | stderr | exit | missing) continue ;; esac
    case $side in *.mode) side=${side%.mode} mode=1 ;; *) mode= ;; esac
    if [ ! -e "$scratch/$side" ]; then
        echo "--- side file $side was not written"
        fail=1
    elif [ -n "$mode" ]; then
        stat -c %a "$scratch/$side" >"$scratch/.mode"
        golden_compare "$f" "$scratch/.mode" "mode of $side"
    else
        golden_compare "$f" "$scratch/$side" "$side"
    fi
done
if [ -f "$case_dir/expected.missing" ]; then
    while IFS= read -r side; do
        [ -n "$side" ] || continue
        if compgen -G "$scratch/$side" >/dev/null; then
            echo "--- $side must not exist"
            fail=1
        fi
    done <"$case_dir/expected.missing"
fi
exit $fail
