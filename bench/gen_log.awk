# gen_log.awk - writes a contest log at the converter's full capacity on standard
# output: 100 languages, 10000 contestants (a few hidden and virtual ones among
# them), 150 problems and 100000 submissions, all inside a five-hour contest, all
# by ordinary contestants (so every one is kept) and given roughly in time order,
# as a judge writes them.
#
#   awk -f bench/gen_log.awk > log.xml
#   awk -v users=500 -v submits=4000 -f bench/gen_log.awk > small.xml
BEGIN {
    if (!langs) langs = 100
    if (!users) users = 10000
    if (!problems) problems = 150
    if (!submits) submits = 100000
    srand(20240611)
    split("OK WA TL RE PE ML CE", verdicts, " ")
    print "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
    print "<contestLog>"
    print "  <settings>"
    print "    <contestName>Capacity Benchmark Contest</contestName>"
    print "    <duration>5:00:00</duration>"
    print "    <contestType>ACM</contestType>"
    print "  </settings>"
    print "  <languages>"
    for (i = 1; i <= langs; i++)
        printf "    <language id=\"lang%d\" longName=\"Language number %d (compiler %d.%d)\"/>\n", i, i, i % 13, i % 7
    print "  </languages>"
    print "  <users>"
    for (i = 1; i <= users; i++) {
        part = "REGULAR"
        if (i % 997 == 0) part = "HIDDEN"
        else if (i % 1009 == 0) part = "VIRTUAL_PRACTICE"
        printf "    <user id=\"%d\" loginName=\"team%05d\" displayedName=\"Team %d of University %d\" participationType=\"%s\"/>\n", 1000 + i, i, i, i % 431, part
    }
    print "  </users>"
    print "  <problems>"
    for (i = 1; i <= problems; i++)
        printf "    <problem title=\"P%03d\" longName=\"Problem %d: a statement title of usual length\"/>\n", i, i
    print "  </problems>"
    print "  <events>"
    for (i = 1; i <= submits; i++) {
        t = int(i * 17999000 / submits) + int(rand() * 1000) + 1
        v = verdicts[1 + int(rand() * 7)]
        test = v == "OK" || v == "CE" ? 0 : 1 + int(rand() * 40)
        u = 1 + int(rand() * users)
        while (u % 997 == 0 || u % 1009 == 0)
            u = u % users + 1
        printf "    <submit contestTime=\"%d\" languageId=\"lang%d\" problemTitle=\"P%03d\" testNumber=\"%d\" userId=\"%d\" verdict=\"%s\" score=\"%d\"/>\n", t, 1 + int(rand() * langs), 1 + int(rand() * problems), test, 1000 + u, v, int(rand() * 100)
    }
    print "  </events>"
    print "</contestLog>"
}
