#!/bin/sh
# check_layers.sh [TOP] - fails when the folders of TOP/lib include each other in a
# circle.
#
# A folder uses another when one of its files includes "<other>/..." or when one
# of its qor_module() calls names a module of the other in DEPENDS. Every use must
# point down, so the uses of all folders sort into layers; tsort finds the circle
# otherwise. Prints the layers, lowest first, when they sort.
top=${1:-.}
cd "$top/lib" || exit 2
uses=$(
    {
        # includes: "<folder> <folder it includes>"
        grep -rHo '^#include "[a-z_]*/' --include='*.h' --include='*.cpp' . |
            sed -E 's|^\./([a-z_]+)/[^:]*:#include "([a-z_]+)/$|\1 \2|'
        # DEPENDS: modules by folder, then "<folder> <folder of a module it depends on>"
        awk '
            FNR == 1 { folder = FILENAME; sub("^\\./", "", folder); sub("/.*", "", folder) }
            match($0, /qor_module\([a-z_]+/) {
                module = substr($0, RSTART + 11, RLENGTH - 11); home[module] = folder; in_deps = 0
            }
            /^[ \t]*(SOURCES|LIBS)/ { in_deps = 0 }
            /^[ \t]*DEPENDS/ { in_deps = 1; $1 = "" }
            in_deps { for (i = 1; i <= NF; i++) if ($i != "" && $i != ")") need[folder " " $i] = 1 }
            /\)/ { in_deps = 0 }
            END { for (e in need) { split(e, p, " "); print p[1], (p[2] in home ? home[p[2]] : "?" p[2]) } }
        ' ./*/CMakeLists.txt
    } | sort -u
)
if printf '%s\n' "$uses" | grep -q '?'; then
    echo "DEPENDS names a module no folder declares:"
    printf '%s\n' "$uses" | grep '?'
    exit 1
fi
# tsort prints the lower folder of a pair last; a folder's use of itself is no edge
if ! order=$(printf '%s\n' "$uses" | awk '$1 != $2 { print $2, $1 }' | tsort 2>&1); then
    echo "the folders of lib/ use each other in a circle:"
    printf '%s\n' "$order" | grep -v '^[a-z_]*$'
    printf '%s\n' "$uses" | awk '$1 != $2 { print "  " $1 " -> " $2 }'
    exit 1
fi
echo "layers, lowest first:" $order
exit 0
