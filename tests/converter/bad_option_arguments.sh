#!/bin/sh
# bad_option_arguments.sh LOGBRIDGE
#
# Option arguments that logbridge must refuse before it opens the contest log: a
# --login-format pattern that is not literal text with exactly one %d, and a
# --startat text without its six numbers. Each row is one run; the log named on
# the command line does not exist, so a run that got as far as opening it would
# say so instead. Every refusal must print exactly its one line, exit with 1,
# write nothing on standard output and leave the name table alone.
set -u
prog=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1
fail=0

# check OPTION ARGUMENT EXPECTED_STDERR
check() {
    printf '12 alice\n' >names.txt
    "$prog" -n names.txt "$1" "$2" missing.xml >out 2>err
    status=$?
    printf '%s\n' "$3" >want
    if [ "$status" -ne 1 ] || [ -s out ] || ! cmp -s want err ||
        [ "$(cat names.txt)" != "12 alice" ]; then
        echo "--- $1 '$2': status $status, stderr:"
        cat err
        echo "--- expected:"
        cat want
        fail=1
    fi
}

for pattern in 'team' '' '%%' '%%d' 'team%d%d' '%d-%d' '%s' '%i' '%u' '%x' '%ld' '%hd' '%*d' \
    '%0d' '%03d' '%1000d' '%-3d' '%n%d' 'team%' '%d%' '%5s' '%[0-9]' '%99[^\n]%d'; do
    check -r "$pattern" "Bad login format $pattern: literal text and one %d expected --- exiting!"
done

for start in '01.01.2020' '1.2.3,4:5' 'now' '01-01-2020,10:00:00' '01.01.2020 10:00:00' \
    '.01.2020,10:00:00'; do
    check -s "$start" "Bad starting time $start: format DD.MM.YYYY,HH:MM:SS expected --- exiting!"
done

# The start text is cut at its first line end and at 99 characters.
check --startat "$(printf 'x\n01.01.2020,10:00:00')" \
    "Bad starting time x: format DD.MM.YYYY,HH:MM:SS expected --- exiting!"
long=$(printf '%0120d' 0)
check -s "$long" \
    "Bad starting time $(printf '%099d' 0): format DD.MM.YYYY,HH:MM:SS expected --- exiting!"

exit $fail
