#n
# The runlog at capacity is 110262 lines; what is compared is its fingerprint: the
# head, where each section ends, every 5000th line, the last line and the count.
1,4p
/^<\/users>/{
=
p
}
/^<runs>/=
/^<\/runs>/=
0~5000p
$p
$=
