#!/bin/sh
# lean_answer.sh STANDINGS SOURCE_DIR - what the standings program writes for an
# ordinary request: nothing on the error stream, even for problems without a
# checker of any kind, and the page gzip-compressed exactly when the request's
# HTTP_ACCEPT_ENCODING allows gzip.
# Exit status 0 when every check passes, 1 otherwise.
set -u
program=$1
source_dir=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/lean_answer.XXXXXX")
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/../support/checks.sh"

cp -r "$source_dir/tests/standings/fixture" "$work/ejudge"
# no standard checker and no checker files: identifying one would complain
sed -i '/standard_checker/d' "$work/ejudge/judges/1/conf/serve.cfg" \
    "$work/ejudge/judges/2/conf/serve.cfg"
cat >"$work/site.xml" <<XML
<?xml version="1.0" encoding="utf-8"?>
<site>
<ejudge path="$work/ejudge" contests="$work/ejudge/judges" data="$work/ejudge/data"/>
<scoring type="tsc" tsc_waiting_time="1800" tsc_percentage="25" tsc_max_submits="3"/>
<default contest_id="1"/>
<contest id="1" scoring="cpr"/>
<contest id="2" scoring="tsc"/>
</site>
XML

# request NAME QUERY [ACCEPT_ENCODING]: the answer in $work/NAME.out, split into
# NAME.head (the CGI header lines) and NAME.body, the error stream in NAME.err.
request() {
    env -i PATH="$PATH" QOR_LIB_CONFIG="$work/site.xml" REQUEST_METHOD=GET \
        SCRIPT_NAME=/cgi-bin/standings QUERY_STRING="$2" ${3+HTTP_ACCEPT_ENCODING="$3"} \
        ASAN_OPTIONS="${ASAN_OPTIONS:-}" UBSAN_OPTIONS="${UBSAN_OPTIONS:-}" \
        "$program" >"$work/$1.out" 2>"$work/$1.err"
    python3 - "$work/$1" <<'PY'
import sys
data = open(sys.argv[1] + ".out", "rb").read()
end = data.find(b"\n\n")
open(sys.argv[1] + ".head", "wb").write(data[:end + 1] if end >= 0 else data)
open(sys.argv[1] + ".body", "wb").write(data[end + 2:] if end >= 0 else b"")
PY
}

for contest in 1 2; do
    request plain$contest "contest=$contest"
    check "contest $contest: exit status 0" $?
    check "contest $contest: nothing on the error stream" "$(yes_if test ! -s "$work/plain$contest.err")"
    check "contest $contest: a table" "$(yes_if grep -q '<table class="standings">' "$work/plain$contest.body")"
done
# the gzip answer is another representation: its tag is the plain one's with -gz
grep -v '^ETag' "$work/plain1.head" >"$work/plain1.head.noetag"
plain_tag=$(sed -n 's/^ETag: "\(.*\)"$/\1/p' "$work/plain1.head")
# the page's refresh script names its own tag: the gzip page names the -gz one
sed "s/'\"$plain_tag\"'/'\"$plain_tag-gz\"'/" "$work/plain1.body" >"$work/plain1.body.gz-tag"

# Accept-Encoding, whether the page goes out compressed
while read -r packed accept; do
    request enc "contest=1" "$accept"
    if [ "$packed" = yes ]; then
        check "'$accept': Content-Encoding: gzip" \
            "$(yes_if grep -qx 'Content-Encoding: gzip' "$work/enc.head")"
        check "'$accept': the header lines otherwise as they are" \
            "$(yes_if sh -c "grep -v '^Content-Encoding\|^ETag' '$work/enc.head' | cmp -s - '$work/plain1.head.noetag'")"
        check "'$accept': ETag \"$plain_tag-gz\"" \
            "$(yes_if grep -qx "ETag: \"$plain_tag-gz\"" "$work/enc.head")"
        gzip -dc <"$work/enc.body" >"$work/enc.unpacked" 2>/dev/null
        check "'$accept': the body unpacks to the plain page" \
            "$(yes_if cmp -s "$work/enc.unpacked" "$work/plain1.body.gz-tag")"
    else
        check "'$accept': the page as it is" "$(yes_if cmp -s "$work/enc.out" "$work/plain1.out")"
    fi
done <<CASES
yes gzip
yes gzip, deflate, br
yes deflate, GZIP;q=0.5
yes x-gzip
yes *
no gzip;q=0
no gzip;q=0.000, *
no identity
no deflate, br
CASES

# error pages go out compressed too, with their status
request missing "contest=9" "gzip"
check "unknown contest, gzip: status 404 kept" \
    "$(yes_if grep -qx 'Status: 404 Not Found' "$work/missing.head")"
check "unknown contest, gzip: the error page unpacks" \
    "$(yes_if sh -c "gzip -dc <'$work/missing.body' | grep -q 'QOR_Lib ERROR: Unknown contest!'")"

[ "$failures" -eq 0 ] && echo "all checks passed" && exit 0
echo "$failures check(s) failed"
exit 1
