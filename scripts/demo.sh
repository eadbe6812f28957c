#!/bin/sh
# demo.sh - builds logbridge and converts the sample contest log, printing the
# runlog. Installs what the machine lacks first.
set -eu
cd "$(dirname "$0")/.."
sh scripts/install-deps.sh demo
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc 2>/dev/null || echo 2)" --target logbridge >/dev/null
exec build/release/converter/logbridge -n build/release/names.txt examples/contest.xml
