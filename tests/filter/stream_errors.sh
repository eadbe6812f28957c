#!/bin/sh
# stream_errors.sh RUNLIST RUNLOG - a read error on standard input (a
# directory) and a write error on standard output (/dev/full) must each give
# their message and status 1, never the contestant list and status 0.
prog=$1
runlog=$2
fail=0
check() { # check LABEL EXPECTED-STATUS EXPECTED-MESSAGE STATUS MESSAGE
    if [ "$4" != "$2" ] || [ "$5" != "$3" ]; then
        echo "--- $1: status $4, message '$5'; expected status $2, message '$3'"
        fail=1
    fi
}
err=$("$prog" </ 2>&1 >/dev/null)
check "directory on standard input" 1 "Cannot read standard input --- exiting!" $? "$err"
if [ -w /dev/full ]; then
    err=$("$prog" <"$runlog" 2>&1 >/dev/full)
    check "/dev/full on standard output" 1 "Cannot write standard output --- exiting!" $? "$err"
fi
exit $fail
