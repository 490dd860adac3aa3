#!/usr/bin/env bash
# Measures how the window manager's files hang together:
#  1. for each private header of platform/win (a header beside the sources,
#     not in include/), how many files of the repository include it;
#  2. the calls among win's object files, from the symbols each object
#     defines and leaves undefined (nm), and the circles among them: the
#     groups of files that reach each other through calls.
# Usage: tools/win-structure.sh [BUILD_DIR]   (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
objdir="$build/platform/CMakeFiles/pm_win.dir/win"
[ -d "$objdir" ] || { echo "win-structure: no objects in $objdir (build first)" >&2; exit 1; }

echo "== includes of win's private headers (files that include each)"
find platform/win -name '*.h' -not -path 'platform/win/include/*' | sort | while read -r h; do
    rel=${h#platform/win/}
    base=$(basename "$h")
    n=0
    # A file includes the header when a quoted include names it by a path that
    # resolves to it: relative to the including file, or as "win/<rel>" from
    # platform/ (white-box tests and benchmarks).
    while read -r f; do
        dir=$(dirname "$f")
        for inc in $(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$f"); do
            case "$(basename "$inc")" in "$base") ;; *) continue ;; esac
            if [ "$(realpath -m "$dir/$inc")" = "$(realpath -m "$h")" ] ||
                [ "$(realpath -m "platform/$inc")" = "$(realpath -m "$h")" ]; then
                n=$((n + 1))
                break
            fi
        done
    done < <(grep -rl --include='*.cpp' --include='*.h' "$base" platform tests bench tools shell 2>/dev/null || true)
    printf '%4d  %s\n' "$n" "$rel"
done | sort -rn

echo
echo "== calls among win's object files"
# The objects whose source is still there (a build dir keeps those of
# removed files).
objects() {
    find "$objdir" -name '*.cpp.o' | sort | while read -r o; do
        src=platform/win/${o#"$objdir"/}
        [ -f "${src%.o}" ] && echo "$o"
    done
}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
objects | while read -r o; do
    name=${o#"$objdir"/}
    name=${name%.cpp.o}
    nm --defined-only -g "$o" | awk -v n="$name" 'NF >= 3 && $2 ~ /[TDBRVW]/ {print $3, n}'
done | sort -u >"$tmp/defs"
objects | while read -r o; do
    name=${o#"$objdir"/}
    name=${name%.cpp.o}
    nm -u "$o" | awk -v n="$name" '{print n, $NF}'
done | sort -u >"$tmp/uses"
# Each edge "caller callee": the caller leaves a symbol undefined that the
# callee defines. Weak definitions (inline functions, templates) are left
# out, since every user of them has its own copy. So are window procedures
# (named *WndProc): the file that names one registers it as a class's
# procedure, and the message dispatch calls it back; that is no call.
awk 'NR == FNR { if (!($1 in def)) def[$1] = $2; next } ($2 in def) && def[$2] != $1 && $2 !~ /WndProc/ { print $1, def[$2] }' \
    <(objects | while read -r o; do
        name=${o#"$objdir"/}
        name=${name%.cpp.o}
        nm --defined-only -g "$o" | awk -v n="$name" 'NF >= 3 && $2 ~ /[TDBR]/ {print $3, n}'
    done) "$tmp/uses" | sort -u >"$tmp/edges"
echo "$(wc -l <"$tmp/edges") edges among $(objects | wc -l) objects"
# Groups of files that reach each other (strongly connected), by the
# transitive closure of the edges.
awk '
{ n[$1] = 1; n[$2] = 1; r[$1, $2] = 1 }
END {
    for (k in n) for (i in n) if ((i, k) in r) for (j in n) if ((k, j) in r) r[i, j] = 1
    circles = 0
    for (i in n) {
        if (!((i, i) in r) || (i in seen)) continue
        g = i; seen[i] = 1; c = 1
        for (j in n) if (j != i && ((i, j) in r) && ((j, i) in r)) { g = g " " j; seen[j] = 1; c++ }
        printf "circle of %d: %s\n", c, g
        circles++
    }
    printf "%d circle(s)\n", circles
}' "$tmp/edges" | while read -r line; do
    # The members of a circle in alphabetical order, so that runs compare.
    case "$line" in
    circle*) printf '%s %s\n' "${line%%: *}:" "$(tr ' ' '\n' <<<"${line#*: }" | sort | tr '\n' ' ')" ;;
    *) echo "$line" ;;
    esac
done | sort
