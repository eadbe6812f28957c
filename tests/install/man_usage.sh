#!/bin/sh
# man_usage.sh LOGBRIDGE RUNLIST SOURCE_DIR
#
# Checks that the man pages say what the programs say:
#   - the options listed by the usage of logbridge and of runlist are the
#     options of the OPTIONS section of their man page, in the same order;
#   - every error page the standings program can answer (its own messages and
#     those of the submission viewer) and every message of its package command is
#     listed under DIAGNOSTICS in standings(8);
#   - each page renders without a groff warning.
set -u
logbridge=$1
runlist=$2
src=$(cd "$3" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL  $*"
    failures=$((failures + 1))
}

# A page as plain text, one paragraph a line (no filling, no hyphenation).
render() {
    groff -man -Tascii -P-cbou -rLL=1000n -rHY=0 "$1" 2>/dev/null
}
# The lines of one section of a rendered page.
section() { # page, title
    render "$1" | awk -v title="$2" '/^[A-Z]/ { on = ($0 == title); next } on'
}

for page in converter/logbridge.1 filter/runlist.1 standings/standings.8; do
    if ! groff -man -ww -z "$src/$page" >"$scratch/groff.out" 2>&1 || [ -s "$scratch/groff.out" ]; then
        cat "$scratch/groff.out"
        fail "groff renders $page without a warning"
    fi
done

# Options: "-n, --nametable --- ..." in a usage, "       -n, --nametable file" in a page.
check_options() { # name, program, page
    "$2" 2>&1 >/dev/null </dev/null | sed -n 's/^\(-[[:alnum:]]\), \(--[[:alnum:]-]*\) ---.*/\1 \2/p' \
        >"$scratch/$1.usage"
    section "$src/$3" OPTIONS |
        sed -n 's/^       \(-[[:alnum:]]\), \(--[[:alnum:]-]*\).*/\1 \2/p' >"$scratch/$1.page"
    if ! diff "$scratch/$1.usage" "$scratch/$1.page"; then
        fail "$1: the options of the usage (<) and of $3 (>) differ"
    fi
}
check_options logbridge "$logbridge" converter/logbridge.1
[ -s "$scratch/logbridge.usage" ] || fail "logbridge's usage lists its options"
check_options runlist "$runlist" filter/runlist.1
"$runlist" x 2>&1 >/dev/null </dev/null | grep -q '^Usage: ' || fail "runlist shows a usage"

# Error pages of the standings program.
sed -n 's/.*fail("[^"]*", "\([^"]*\)").*/\1/p' "$src/standings/standings.cpp" >"$scratch/messages"
sed -n 's/.*html_out_error("\([^"]*\)").*/\1/p' "$src/lib/web/submit_view.cpp" \
    "$src/lib/site/site_config.cpp" >>"$scratch/messages"
[ "$(wc -l <"$scratch/messages")" -gt 5 ] || fail "error messages of the standings program found"
# the refusals of the filters and of the registration data, and the messages they are given in
sed -n 's/.*{"[0-9][0-9][0-9] [^"]*", "\([^"]*\)"}.*/\1/p; s/.*\*message = "\([^"]*\)".*/\1/p' \
    "$src/standings/registration_view.cpp" >"$scratch/filter_messages"
[ "$(wc -l <"$scratch/filter_messages")" -gt 8 ] || fail "messages of the filters found"
cat "$scratch/filter_messages" >>"$scratch/messages"
# the package command's messages, up to the first value they name
sed -n 's/.*\(fail\|refuse\)(\(std::string(\)\{0,1\}"\([^"]*\)".*/\3/p' \
    "$src/standings/package.cpp" >"$scratch/package_messages"
[ "$(wc -l <"$scratch/package_messages")" -gt 10 ] || fail "messages of the package command found"
cat "$scratch/package_messages" >>"$scratch/messages"
section "$src/standings/standings.8" DIAGNOSTICS >"$scratch/diagnostics"
while IFS= read -r message; do
    grep -qF -- "$message" "$scratch/diagnostics" ||
        fail "standings(8) lists the error page \"$message\" under DIAGNOSTICS"
done <"$scratch/messages"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "man pages and usages agree"
