#!/bin/bash
# run_pipe_case.sh LOGBRIDGE RUNLIST CASEDIR
#
# Runs one end-to-end case the way the two programs are used together:
# logbridge converts a contest log and its runlog goes through a pipe into
# runlist. The case directory holds:
#   cmd                 logbridge's arguments, as a shell would split them
#   other files         inputs (the contest log, a name table), copied into a
#                       scratch directory that is logbridge's working directory
#   expected.stdout     runlist's standard output, the run lines (absent: empty)
#   expected.stderr     runlist's error stream, the contestant list or a
#                       message (absent: empty)
#   expected.exit       runlist's exit status (absent: 0)
# logbridge itself must end with status 0 and write nothing on its error
# stream. When a case fails, the runlog that went through the pipe is shown.
# UPDATE_GOLDEN=1 rewrites the expected.* files from what runlist did. KEEP=1
# keeps the scratch directory and prints its path.
set -u
logbridge=$1
runlist=$2
case_dir=$(cd "$3" && pwd)

. "$(dirname "$0")/../cli/golden_lib.sh"
golden_scratch

for f in "$case_dir"/*; do
    [ -e "$f" ] || continue
    case $(basename "$f") in
    expected.* | cmd) ;;
    *) cp -R "$f" "$scratch/" ;;
    esac
done

args=()
if [ -f "$case_dir/cmd" ]; then
    eval "args=($(cat "$case_dir/cmd"))"
fi

(cd "$scratch" &&
    exec -a logbridge "$logbridge" "${args[@]}" </dev/null 2>"$scratch/.logbridge.stderr" |
    tee "$scratch/.runlog" |
        exec -a runlist "$runlist" >"$scratch/.stdout" 2>"$scratch/.stderr"
    statuses=("${PIPESTATUS[@]}")
    echo "${statuses[0]} ${statuses[2]}" >"$scratch/.status")
read -r lb_status status <"$scratch/.status"

if [ "$lb_status" -ne 0 ] || [ -s "$scratch/.logbridge.stderr" ]; then
    echo "--- logbridge ended with status $lb_status, error stream:"
    head -n 20 "$scratch/.logbridge.stderr"
    fail=1
fi

if [ "${UPDATE_GOLDEN:-}" = 1 ] && [ $fail -eq 0 ]; then
    golden_update_run "$case_dir" "$status"
    exit 0
fi

golden_check_run "$case_dir" "$status" "runlist "
if [ $fail -ne 0 ]; then
    echo "--- the runlog logbridge wrote:"
    head -n 60 "$scratch/.runlog"
fi
exit $fail
