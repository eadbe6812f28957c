#!/bin/sh
# gen_runlog.sh [RUNS [USERS]] - writes on standard output a runlog shaped as
# logbridge writes it, with USERS contestants (default 1000, the most runlist
# keeps) and RUNS runs (default 100000) spread over them, for timing runlist:
#   sh tests/filter/gen_runlog.sh 100000 1000 >big.xml
#   time build/release/filter/runlist <big.xml >/dev/null 2>&1; time wc -l big.xml
runs=${1:-100000}
users=${2:-1000}
exec awk -v runs="$runs" -v users="$users" 'BEGIN {
    print "<?xml version=\"1.0\" encoding=\"koi8-r\" ?>"
    print "<runlog contest_id=\"666\" duration=\"18000\">"
    print "<name>Generated contest</name>"
    print "<users>"
    for (u = 1; u <= users; u++)
        printf "  <user id=\"%d\" name=\"Contestant number %d\"/>\n", 800 + u, u
    print "</users>"
    print "<languages>"
    print "  <language id=\"1\" short_name=\"gcc\" long_name=\"GNU C\"/>"
    print "  <language id=\"2\" short_name=\"ufl\" long_name=\"Unknown Fu...nny Language\"/>"
    print "</languages>"
    print "<problems>"
    for (p = 1; p <= 26; p++)
        printf "  <problem id=\"%d\" short_name=\"%c\" long_name=\"Problem %d\"/>\n", p, 64 + p, p
    print "</problems>"
    print "<runs>"
    split("OK WA RT TL CE PE", verdict, " ")
    for (r = 1; r <= runs; r++)
        printf "<run run_id=\"%d\" time=\"%d\" status=\"%s\" user_id=\"%d\" prob_id=\"%d\" lang_id=\"1\" score=\"%s\" score_adj=\"0\" test=\"%d\" nsec=\"0\"/>\n", r, int(r * 18000 / runs), verdict[r % 6 + 1], 801 + (r * 7919) % users, 1 + r % 26, (r % 6 == 0 ? "1.000000" : "0.000000"), r % 40
    print "</runs>"
    print "</runlog>"
}'
