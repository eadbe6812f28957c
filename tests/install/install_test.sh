#!/bin/sh
# install_test.sh BUILD_DIR SOURCE_DIR CXX CXX_FLAGS LINKER_FLAGS
#
# Installs the build tree into a scratch prefix and checks what a user of the
# installation gets:
#   - the programs, the CGI program, its data files, the man pages, the library,
#     the CMake package and the pkg-config file, at their places;
#   - the public headers, exactly those of lib/, each of which compiles alone
#     with the pkg-config flags;
#   - examples/consumer built against the prefix with find_package(qor) and with
#     pkg-config, run on examples/ejudge;
#   - the man pages, rendered by groff with warnings as errors;
#   - the Debian packages qor and libqor-dev: their names, their dependencies,
#     the same files between them, stripped programs, compressed man pages,
#     copyright files and changelogs, no error from lintian, and dpkg -i into
#     a fresh root (refused there until the dependencies are installed), after
#     which the installed programs pass a pipeline case and the paths of the
#     shipped lighttpd configuration exist.
# The consumer is compiled with the build tree's CXX_FLAGS and LINKER_FLAGS, so
# that a sanitizer build links its sanitizer runtimes. KEEP_INSTALL_DIR=1 keeps
# the scratch directory. CMAKE and CPACK name the tools (default: from PATH).
set -u
cmake=${CMAKE:-cmake}
cpack=${CPACK:-cpack}
build=$(cd "$1" && pwd)
src=$(cd "$2" && pwd)
cxx=$3
cxx_flags=$4
linker_flags=$5

scratch=$(mktemp -d)
[ "${KEEP_INSTALL_DIR:-0}" = 1 ] || trap 'rm -rf "$scratch"' EXIT
failures=0
fail() {
    echo "FAIL  $*"
    failures=$((failures + 1))
}
ok() {
    echo "ok    $*"
}
die() {
    fail "$*"
    exit 1
}

prefix=$scratch/prefix
"$cmake" --install "$build" --prefix "$prefix" >"$scratch/install.log" 2>&1 ||
    { cat "$scratch/install.log"; die "cmake --install"; }
pc_file=$(find "$prefix" -name qor_lib.pc | head -n 1)
libdir=$(sed -n 's/^libdir=\${prefix}\///p' "${pc_file:-/dev/null}")
[ -n "$libdir" ] || die "qor_lib.pc installed with its libdir"

# Files at their places.
for f in bin/logbridge bin/runlist lib/cgi-bin/standings \
    share/qor/standings.css share/qor/site-config.example.xml \
    share/qor/lighttpd-standings.conf share/qor/varnish-standings.vcl \
    share/man/man1/logbridge.1 share/man/man1/runlist.1 share/man/man8/standings.8 \
    "$libdir/libqor_lib.a" "$libdir/pkgconfig/qor_lib.pc" \
    "$libdir/cmake/qor/qorConfig.cmake" "$libdir/cmake/qor/qorConfigVersion.cmake" \
    "$libdir/cmake/qor/qorTargets.cmake"; do
    [ -f "$prefix/$f" ] || fail "installed $f"
done
for f in bin/logbridge bin/runlist lib/cgi-bin/standings; do
    [ -x "$prefix/$f" ] || fail "$f is executable"
done
ok "installed files checked"

# The public headers, exactly: every header of lib/ but the private ones and those
# of the internal/ folders, which the tree alone uses; and none of them says it is
# meant for the tree alone.
(cd "$src/lib" && find . -name '*.h' ! -name '*_private.h' ! -path '*/internal/*' | sort) \
    >"$scratch/headers.src"
(cd "$prefix/include/qor" && find . -type f | sort) >"$scratch/headers.installed"
if diff "$scratch/headers.src" "$scratch/headers.installed" >"$scratch/headers.diff"; then
    ok "public headers installed, private and internal ones not"
else
    cat "$scratch/headers.diff"
    fail "installed headers differ from the public headers of lib/"
fi
if grep -ilE 'internal to this|inside this tree only|not installed' -r "$prefix/include/qor" \
    >"$scratch/headers.internal"; then
    cat "$scratch/headers.internal"
    fail "no installed header says it is internal"
else
    ok "no installed header says it is internal"
fi

export PKG_CONFIG_PATH="$prefix/$libdir/pkgconfig"
pc_flags=$(pkg-config --cflags --libs qor_lib) || die "pkg-config --cflags --libs qor_lib"
pc_cflags=$(pkg-config --cflags qor_lib)

# Each installed header compiles on its own, as <qor/module/name.h>.
sed 's|^\./||' "$scratch/headers.installed" >"$scratch/headers.list"
# shellcheck disable=SC2016
if xargs -P "$(nproc 2>/dev/null || echo 2)" -I{} sh -c \
    'printf "#include <qor/%s>\n" "$1" |
         $0 -std=c++17 -Wall -Wextra -Werror -fsyntax-only $2 -x c++ - ||
         { echo "header $1 does not compile alone"; exit 255; }' \
    "$cxx" {} "$pc_cflags" <"$scratch/headers.list"; then
    ok "$(wc -l <"$scratch/headers.list") headers compile alone"
else
    fail "installed headers compile alone"
fi

# The consumer, both ways, on the example ejudge tree.
expected=$src/tests/install/places.expected
run_places() { # what, program
    if (cd "$src" && "$2" examples/ejudge/site-config.xml) >"$scratch/places.out" 2>&1 &&
        diff "$expected" "$scratch/places.out"; then
        ok "$1: places of examples/ejudge"
    else
        cat "$scratch/places.out"
        fail "$1: places of examples/ejudge"
    fi
}
if "$cmake" -S "$src/examples/consumer" -B "$scratch/consumer" -DCMAKE_PREFIX_PATH="$prefix" \
    -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_CXX_FLAGS="$cxx_flags" \
    -DCMAKE_EXE_LINKER_FLAGS="$linker_flags" >"$scratch/consumer.log" 2>&1 &&
    "$cmake" --build "$scratch/consumer" >>"$scratch/consumer.log" 2>&1; then
    run_places "find_package(qor)" "$scratch/consumer/places"
else
    cat "$scratch/consumer.log"
    fail "consumer built with find_package(qor)"
fi
# shellcheck disable=SC2086
if $cxx -std=c++17 $cxx_flags -o "$scratch/places_pc" "$src/examples/consumer/places.cpp" \
    $pc_flags $linker_flags; then
    run_places "pkg-config" "$scratch/places_pc"
else
    fail "consumer built with pkg-config"
fi

# The installed man pages render without a warning.
for page in "$prefix"/share/man/man*/*; do
    if groff -man -ww -z "$page" >"$scratch/groff.out" 2>&1 && [ ! -s "$scratch/groff.out" ]; then
        ok "groff renders $(basename "$page") without a warning"
    else
        cat "$scratch/groff.out"
        fail "groff renders $(basename "$page") without a warning"
    fi
done

# The Debian packages: qor (the programs, the CGI program, its data files, the
# man pages) and libqor-dev (the library, its headers, the CMake package and
# the pkg-config file), together the files cmake --install installs, the man
# pages compressed, and each with its copyright file and changelog.
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/deb" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; die "cpack -G DEB"; }
deb=$(ls "$scratch"/deb/qor_*.deb 2>/dev/null | head -n 1)
dev_deb=$(ls "$scratch"/deb/libqor-dev_*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] && [ -n "$dev_deb" ] || die "cpack made qor_*.deb and libqor-dev_*.deb"
[ "$(ls "$scratch"/deb/*.deb | wc -l)" -eq 2 ] || fail "cpack made two packages: $(ls "$scratch"/deb)"
[ "$(dpkg-deb -f "$deb" Package)" = qor ] || fail "package name is qor"
[ "$(dpkg-deb -f "$dev_deb" Package)" = libqor-dev ] || fail "package name is libqor-dev"
depends=$(dpkg-deb -f "$deb" Depends)
echo "$depends" | grep -Eq '(^|, )zlib1g( |,|$)' || fail "package depends on zlib1g: $depends"
ok "package qor, depends on: $depends"
dev_depends=$(dpkg-deb -f "$dev_deb" Depends)
echo "$dev_depends" | grep -Eq '(^|, )zlib1g-dev( |,|$)' ||
    fail "libqor-dev depends on zlib1g-dev: $dev_depends"
ok "package libqor-dev, depends on: $dev_depends"
deb_files() { # deb, list
    dpkg-deb -c "$1" >"$scratch/deb.list" || fail "dpkg-deb -c lists $(basename "$1")"
    awk '$1 !~ /^d/ { sub(/^\.\/usr\//, "", $6); print $6 }' "$scratch/deb.list" | sort >"$2"
}
deb_files "$deb" "$scratch/qor.files"
deb_files "$dev_deb" "$scratch/dev.files"
for p in qor libqor-dev; do
    echo "share/doc/$p/changelog.gz"
    echo "share/doc/$p/copyright"
done >"$scratch/doc.files"
(cd "$prefix" && find . -type f | sed 's|^\./||; s|^share/man/man[0-9]/.*|&.gz|') |
    cat - "$scratch/doc.files" | sort >"$scratch/prefix.files"
sort "$scratch/qor.files" "$scratch/dev.files" | diff "$scratch/prefix.files" - &&
    ok "the two packages hold the installed files under /usr, the man pages compressed" ||
    fail "the two packages hold the files that cmake --install installs"
if grep -Eqv '^(bin/|lib/cgi-bin/|share/qor/|share/man/|share/doc/qor/)' "$scratch/qor.files"; then
    fail "qor holds the programs and their files only: $(cat "$scratch/qor.files")"
fi
if grep -Eqv '^(include/qor/|lib/|share/doc/libqor-dev/)' "$scratch/dev.files" ||
    grep -q '^lib/cgi-bin/' "$scratch/dev.files"; then
    fail "libqor-dev holds the library and its files only: $(cat "$scratch/dev.files")"
fi
# What Debian's tools check on their own: stripped programs, the copyright file
# and the changelog, the control fields; lintian's errors fail the test, its
# warnings are shown.
mkdir -p "$scratch/unpacked"
dpkg-deb -x "$deb" "$scratch/unpacked"
dpkg-deb -x "$dev_deb" "$scratch/unpacked"
for f in usr/bin/logbridge usr/bin/runlist usr/lib/cgi-bin/standings; do
    file -b "$scratch/unpacked/$f" | grep -q ', stripped' || fail "$f is stripped in the package"
done
# The copyright file gives LICENSE's terms word for word, as Debian lays out a
# licence's text (one leading space, "." for an empty line).
sed -n '/^Permission/,$p' "$src/LICENSE" | grep -v '^$' >"$scratch/license.terms"
for p in qor libqor-dev; do
    sed -n '/^License: Expat$/,$p' "$scratch/unpacked/usr/share/doc/$p/copyright" 2>/dev/null |
        sed -n 's/^ //p' | grep -vx '\.' >"$scratch/copyright.terms"
    [ -s "$scratch/license.terms" ] && cmp -s "$scratch/license.terms" "$scratch/copyright.terms" ||
        fail "the copyright file of $p gives the terms of LICENSE"
done
zcat "$scratch/unpacked/usr/share/doc/qor/changelog.gz" | head -n 1 |
    grep -q "^qor ($(dpkg-deb -f "$deb" Version))" ||
    fail "the changelog's first entry is the package's version"
if command -v lintian >/dev/null 2>&1; then
    lintian --tag-display-limit 0 "$deb" "$dev_deb" >"$scratch/lintian.out" 2>"$scratch/lintian.err"
    lintian_status=$?
    cat "$scratch/lintian.out"
    if grep -q '^E: ' "$scratch/lintian.out"; then
        fail "lintian finds no error in the packages"
    elif [ "$lintian_status" -ne 0 ]; then
        cat "$scratch/lintian.err"
        fail "lintian runs"
    else
        ok "lintian: no error in qor or libqor-dev"
    fi
else
    fail "lintian is installed (scripts/install-deps.sh test installs it)"
fi

# dpkg -i into fresh roots: one with no packages, which must refuse them for
# their dependencies, and one that has this machine's entries for them. dpkg
# looks for ldconfig and its other helpers in the system's sbin folders, which an
# ordinary user's PATH lacks on Debian.
export PATH="$PATH:/usr/local/sbin:/usr/sbin:/sbin"
as_root=""
[ "$(id -u)" -eq 0 ] || as_root=fakeroot
fresh_root() {
    mkdir -p "$1/var/lib/dpkg/info" "$1/var/lib/dpkg/updates" "$1/var/lib/dpkg/triggers" \
        "$1/var/log"
    : >"$1/var/lib/dpkg/status"
    : >"$1/var/lib/dpkg/available"
}
fresh_root "$scratch/bare"
if $as_root dpkg --root="$scratch/bare" --force-not-root -i "$deb" "$dev_deb" \
    >"$scratch/dpkg.log" 2>&1; then
    fail "dpkg -i refuses the packages where zlib1g and zlib1g-dev are missing"
elif grep -q "depends on zlib1g " "$scratch/dpkg.log" &&
    grep -q "depends on zlib1g-dev" "$scratch/dpkg.log"; then
    ok "dpkg -i refuses the packages where zlib1g and zlib1g-dev are missing"
else
    cat "$scratch/dpkg.log"
    fail "dpkg -i refuses the packages for their dependencies"
fi
root=$scratch/root
fresh_root "$root"
for p in $(echo "$depends, $dev_depends" | tr ',|' '\n\n' | sed 's/(.*)//; s/[[:space:]]//g' |
    sort -u); do
    dpkg-query -s "$p" >>"$root/var/lib/dpkg/status" 2>/dev/null ||
        fail "dependency $p is installed on this machine"
    echo >>"$root/var/lib/dpkg/status"
    : >"$root/var/lib/dpkg/info/$(dpkg-query -W -f='${binary:Package}' "$p").list"
done
if $as_root dpkg --root="$root" --force-not-root -i "$deb" "$dev_deb" >"$scratch/dpkg.log" 2>&1; then
    ok "dpkg -i installs both packages into a fresh root"
else
    cat "$scratch/dpkg.log"
    fail "dpkg -i installs both packages into a fresh root"
fi
for p in qor libqor-dev; do
    dpkg --root="$root" -s "$p" 2>/dev/null | grep -q '^Status: install ok installed' ||
        fail "dpkg lists $p as installed in the fresh root"
done
if bash "$src/tests/pipeline/run_pipe_case.sh" "$root/usr/bin/logbridge" \
    "$root/usr/bin/runlist" "$src/tests/pipeline/cases/contest_through_both" \
    >"$scratch/pipe.log" 2>&1; then
    ok "installed logbridge | runlist passes a pipeline case"
else
    cat "$scratch/pipe.log"
    fail "installed logbridge | runlist passes a pipeline case"
fi
targets=$(sed -n 's/#.*//; s/.*=> *"\(\/[^"]*\)".*/\1/p' "$root/usr/share/qor/lighttpd-standings.conf")
for t in $targets; do
    case $t in
    /etc/*) ;; # written by the site
    *) [ -e "$root$t" ] || fail "lighttpd-standings.conf names $t, which the package installs" ;;
    esac
done
[ -x "$root/usr/lib/cgi-bin/standings" ] || fail "the package installs /usr/lib/cgi-bin/standings"
ok "lighttpd-standings.conf names installed paths: $(echo $targets)"

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed"
    exit 1
fi
echo "all checks passed"
