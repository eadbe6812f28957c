#!/bin/sh
# demo_stdout.sh LOGBRIDGE SOURCE_DIR
#
# Runs scripts/demo.sh in a scratch copy of the tree on a machine that lacks
# every package, with stand-ins for apt-get, dpkg-query, id and cmake that
# chatter on standard output, and LOGBRIDGE as the release build's logbridge.
# The demo's standard output must be the runlog alone, byte for byte what
# logbridge prints, and the demo must build runlist as well as logbridge.
set -u
logbridge=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
src=$(cd "$2" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

tree=$scratch/tree
mkdir -p "$tree/scripts" "$tree/examples" "$tree/build/release/converter" "$scratch/bin"
cp "$src/scripts/demo.sh" "$src/scripts/install-deps.sh" "$tree/scripts/"
cp "$src/examples/contest.xml" "$tree/examples/"
ln -s "$logbridge" "$tree/build/release/converter/logbridge"
for tool in apt-get cmake; do
    cat >"$scratch/bin/$tool" <<SHIM
#!/bin/sh
echo "$tool \$*" >>"$scratch/calls"
echo "Get:1 http://deb.debian.org/debian bookworm InRelease [151 kB]"
SHIM
done
printf '#!/bin/sh\nexit 1\n' >"$scratch/bin/dpkg-query"
printf '#!/bin/sh\necho 0\n' >"$scratch/bin/id"
chmod +x "$scratch/bin"/*

PATH="$scratch/bin:$PATH" sh "$tree/scripts/demo.sh" >"$scratch/stdout" 2>"$scratch/stderr"
status=$?
mkdir "$scratch/plain"
(cd "$tree" && "$logbridge" -n "$scratch/plain/names.txt" examples/contest.xml) >"$scratch/expected"

failures=0
if [ "$status" -ne 0 ]; then
    cat "$scratch/stderr"
    echo "FAIL  the demo ends with status 0 (got $status)"
    failures=1
fi
if ! diff "$scratch/expected" "$scratch/stdout" >"$scratch/diff"; then
    head -n 20 "$scratch/diff"
    echo "FAIL  the demo's standard output is the runlog alone"
    failures=1
fi
grep -q 'apt-get .*install' "$scratch/calls" ||
    { echo "FAIL  the demo installs the missing packages"; failures=1; }
grep -Eq '^cmake --build .*--target( [a-z]+)* runlist' "$scratch/calls" ||
    { echo "FAIL  the demo builds runlist"; failures=1; }
[ "$failures" -eq 0 ] && echo "demo prints the runlog alone"
exit "$failures"
