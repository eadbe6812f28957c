#!/bin/sh
# install_deps_unprivileged.sh INSTALL_DEPS
#
# scripts/install-deps.sh run by an ordinary user on a machine without sudo,
# where packages are missing: it names the command to run as root (apt-get
# update, then apt-get install of the missing packages) on the error stream,
# stops with status 1, and runs no apt-get. The machine is a PATH of stand-ins:
# dpkg-query says no package is installed, apt-get records that it was called,
# and there is no sudo. As root, the script runs as the user nobody.
set -u
script=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
bin=$scratch/bin
mkdir "$bin"
for tool in sh grep id; do
    ln -s "$(command -v "$tool")" "$bin/$tool"
done
printf '#!/bin/sh\nexit 1\n' >"$bin/dpkg-query"
printf '#!/bin/sh\necho "$*" >>"%s/apt-get.called"\nexit 0\n' "$scratch" >"$bin/apt-get"
chmod 755 "$bin/dpkg-query" "$bin/apt-get"
as_user=""
[ "$(id -u)" -ne 0 ] || as_user="setpriv --reuid=nobody --regid=nogroup --clear-groups"
failures=0
check() { # condition-status, what
    if [ "$1" -eq 0 ]; then echo "ok    $2"; else echo "FAIL  $2"; failures=$((failures + 1)); fi
}
for what in demo test; do
    # shellcheck disable=SC2086
    $as_user env -i PATH="$bin" sh "$script" "$what" >"$scratch/out" 2>"$scratch/err"
    status=$?
    check "$([ "$status" -eq 1 ]; echo $?)" "$what: status 1 (got $status)"
    grep -q '^missing packages; as root, run:$' "$scratch/err"
    check $? "$what: says that packages are missing and that root runs the command"
    grep -q '^  apt-get update && apt-get install --no-install-recommends cmake make g++ ' \
        "$scratch/err"
    check $? "$what: names apt-get update and apt-get install of the missing packages"
    if [ "$what" = demo ]; then
        ! grep -q lintian "$scratch/err"
    else
        grep -q ' lintian' "$scratch/err"
    fi
    check $? "$what: the packages of $what (lintian for the tests only)"
    [ ! -e "$scratch/apt-get.called" ]
    check $? "$what: runs no apt-get"
done
[ "$failures" -eq 0 ] || { cat "$scratch/out" "$scratch/err"; echo "$failures check(s) failed"; exit 1; }
echo "all checks passed"
