#!/bin/sh
# demo.sh - builds logbridge and runlist and converts the sample contest log,
# printing the runlog. Installs what the machine lacks first; the installer's
# and the build's messages go to the error stream or nowhere, so that standard
# output holds the runlog alone.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh demo >&2
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target logbridge runlist >/dev/null
exec build/release/converter/logbridge -n build/release/names.txt examples/contest.xml
