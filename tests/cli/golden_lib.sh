# golden_lib.sh - what the golden-case runners share: the scratch directory, the
# comparison of what one run left with what its case expects, and UPDATE_GOLDEN.
# Sourced by the runners (bash). The run leaves its standard output and error
# stream in $scratch/.stdout and $scratch/.stderr; `fail` becomes 1 at the first
# difference.

fail=0

# golden_scratch: makes the scratch directory $scratch, removed at exit unless
# KEEP=1, which keeps it and prints its path.
golden_scratch() {
    scratch=$(mktemp -d)
    if [ "${KEEP:-0}" = 1 ]; then
        trap 'echo "--- scratch kept: $scratch"' EXIT
    else
        trap 'rm -rf "$scratch"' EXIT
    fi
}

# golden_compare EXPECTED ACTUAL LABEL: shows the difference and sets fail=1 when
# the two files differ.
golden_compare() {
    if ! cmp -s "$1" "$2"; then
        echo "--- $3 differs (expected, then actual):"
        diff -u "$1" "$2" | head -n 80
        fail=1
    fi
}

# golden_expected CASE_DIR NAME: the path of the case's expected.NAME, or of an
# empty file when the case has none.
golden_expected() {
    if [ -f "$1/expected.$2" ]; then
        echo "$1/expected.$2"
    else
        : >"$scratch/.empty"
        echo "$scratch/.empty"
    fi
}

# golden_check_run CASE_DIR STATUS WHO [STDOUT]: compares the run's standard
# output with STDOUT (default: the case's expected.stdout, or nothing; "-" skips
# it), its error stream with expected.stderr (or nothing) and STATUS with
# expected.exit (or 0). WHO starts every label ("" or "runlist ").
golden_check_run() {
    local dir=$1 status=$2 who=$3 out=${4:-} want=0
    [ -n "$out" ] || out=$(golden_expected "$dir" stdout)
    [ "$out" = - ] || golden_compare "$out" "$scratch/.stdout" "${who}stdout"
    golden_compare "$(golden_expected "$dir" stderr)" "$scratch/.stderr" "${who}stderr"
    [ -f "$dir/expected.exit" ] && want=$(cat "$dir/expected.exit")
    if [ "$status" -ne "$want" ]; then
        echo "--- ${who}exit status $status, expected $want"
        fail=1
    fi
}

# golden_update_run CASE_DIR STATUS [STDOUT]: writes what the run left as the
# case's expectations: expected.stderr when the error stream is not empty,
# expected.exit when STATUS is not 0 (the files are removed otherwise), and
# expected.stdout when standard output is not empty; STDOUT "always" writes it even
# empty, "-" leaves it alone.
golden_update_run() {
    local dir=$1 status=$2 mode=${3:-}
    if [ "$mode" != - ]; then
        if [ -s "$scratch/.stdout" ] || [ "$mode" = always ]; then
            cp "$scratch/.stdout" "$dir/expected.stdout"
        else
            rm -f "$dir/expected.stdout"
        fi
    fi
    if [ -s "$scratch/.stderr" ]; then
        cp "$scratch/.stderr" "$dir/expected.stderr"
    else
        rm -f "$dir/expected.stderr"
    fi
    if [ "$status" -ne 0 ]; then
        echo "$status" >"$dir/expected.exit"
    else
        rm -f "$dir/expected.exit"
    fi
}
