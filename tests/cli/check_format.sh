#!/bin/sh
# Fails when a C or C++ source of the tree differs from what .clang-format makes
# of it. Test inputs (golden cases, fixture trees, fuzz corpora) are data and
# stay as written.
top=${1:-.}
command -v clang-format >/dev/null 2>&1 || { echo "clang-format not found"; exit 1; }
files=$(find "$top/lib" "$top/converter" "$top/filter" "$top/standings" "$top/tests" \
    "$top/examples" "$top/bench" \
    \( -name data -o -name cases -o -name corpus -o -name crashes -o -name trees \) -prune -o \
    -type f \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print | sort)
[ -n "$files" ] || { echo "no sources found under $top"; exit 1; }
# shellcheck disable=SC2086
clang-format --style=file --dry-run -Werror $files
