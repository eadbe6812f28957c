#!/bin/sh
# Fails when a source file calls one of the unbounded string functions.
top=${1:-.}
hits=$(grep -rnE '\b(strcpy|strcat|strncpy|sprintf|vsprintf|gets|wcscpy|stpcpy)[[:space:]]*\(' \
    "$top/lib" "$top/converter" "$top/filter" "$top/standings" 2>/dev/null)
if [ -n "$hits" ]; then
    echo "unbounded copy or formatted write:"
    echo "$hits"
    exit 1
fi
exit 0
