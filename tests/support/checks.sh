# support/checks.sh - the checks of the shell tests, sourced by each:
#   check WHAT STATUS   prints "ok    WHAT" when STATUS is 0, else "FAIL  WHAT" and
#                       counts the failure in $failures
#   yes_if COMMAND...   prints 0 when the command succeeds, 1 otherwise, for check
failures=0

check() { # check WHAT STATUS
    if [ "$2" -eq 0 ]; then
        echo "ok    $1"
    else
        echo "FAIL  $1"
        failures=$((failures + 1))
    fi
}
yes_if() { if "$@"; then echo 0; else echo 1; fi; }
