# gen_ejudge.awk - writes an ejudge tree for the standings program under DIR:
# the contest description DIR/data/contests/000001.xml, the configuration
# DIR/judges/1/conf/serve.cfg and the runlog DIR/judges/1/var/status/dir/external.xml
# of a finished five-hour contest 1 with USERS contestants, PROBLEMS problems (no
# checkers of their own), LANGS languages and RUNS runs in time order, about a
# third of them accepted. User ids are spread over a site-wide range, as ejudge
# numbers its users.
#
#   awk -v dir=tree -v users=300 -v problems=10 -v runs=3000 -f bench/gen_ejudge.awk
BEGIN {
    if (!users) users = 300
    if (!problems) problems = 10
    if (!langs) langs = 5
    if (!runs) runs = 3000
    srand(20261220)
    data = dir "/data/contests/000001.xml"
    cfg = dir "/judges/1/conf/serve.cfg"
    runlog = dir "/judges/1/var/status/dir/external.xml"

    print "<?xml version=\"1.0\" encoding=\"utf-8\" ?>" > data
    print "<contest id=\"1\">" > data
    print "  <name>Benchmark Cup</name>" > data
    print "  <root_dir>1</root_dir>" > data
    print "</contest>" > data

    print "contest_time = 300\n" > cfg
    print "[problem]\nabstract\ntime_limit = 2\nmax_vm_size = 256M\n" > cfg
    for (p = 1; p <= problems; p++) {
        printf "[problem]\nshort_name = \"%s\"\nlong_name = \"Problem %d\"\n\n", label(p), p > cfg
    }

    print "<?xml version=\"1.0\" encoding=\"utf-8\" ?>" > runlog
    print "<runlog contest_id=\"1\" start_time=\"2026/03/01 10:00:00\" " \
          "current_time=\"2026/03/01 16:00:00\" stop_time=\"2026/03/01 15:00:00\" " \
          "duration=\"18000\">" > runlog
    print "<name>Benchmark Cup</name>" > runlog
    print "<users>" > runlog
    for (u = 1; u <= users; u++)
        printf "  <user id=\"%d\" name=\"Team %d of University %d\"/>\n", uid(u), u, u % 97 + 1 > runlog
    print "</users>\n<languages>" > runlog
    for (l = 1; l <= langs; l++)
        printf "  <language id=\"%d\" short_name=\"lang%d\" long_name=\"Language %d\"/>\n", l, l, l > runlog
    print "</languages>\n<problems>" > runlog
    for (p = 1; p <= problems; p++)
        printf "  <problem id=\"%d\" short_name=\"%s\" long_name=\"Problem %d\"/>\n", p, label(p), p > runlog
    print "</problems>\n<runs>" > runlog
    split("OK WA TL RT PE ML CE", verdicts, " ")
    for (r = 0; r < runs; r++) {
        t = int(r * 18000 / runs)
        v = verdicts[rand() < 0.35 ? 1 : 2 + int(rand() * 6)]
        printf "<run run_id=\"%d\" time=\"%d\" status=\"%s\" user_id=\"%d\" prob_id=\"%d\" " \
               "lang_id=\"%d\" score=\"%d\" test=\"%d\"/>\n", r, t, v, uid(1 + int(rand() * users)),
               1 + int(rand() * problems), 1 + int(rand() * langs), v == "OK", 1 + int(rand() * 20) > runlog
    }
    print "</runs>\n</runlog>" > runlog
}

function uid(u) { return 30000 + 7 * u }
function label(p) { return p <= 26 ? substr("ABCDEFGHIJKLMNOPQRSTUVWXYZ", p, 1) : "P" p }
