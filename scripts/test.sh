#!/bin/sh
# test.sh - builds the project twice (a normal debug build with warnings as
# errors, and one with AddressSanitizer and UndefinedBehaviorSanitizer) and runs
# the whole suite on each, then builds the fuzz targets with clang and runs each
# for a few seconds from its corpus and on every old crash. Installs what the
# machine lacks first.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh test
jobs=$(nproc 2>/dev/null || echo 2)
for preset in dev asan fuzz; do
    echo "== $preset"
    cmake --preset "$preset" >/dev/null
    cmake --build --preset "$preset" -j "$jobs"
    ctest --preset "$preset" -j "$jobs"
done
