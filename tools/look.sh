#!/bin/sh
# Renews the side-by-side pictures of docs/look.md: runs Tamrind on the
# headless display in a fresh system prefix, takes its screens in the states
# that the real system's screenshot shows, and crops both to the same parts.
# Needs the built program (build/tamrind, or $TAMRIND) and ImageMagick's convert.
#   tools/look.sh [FIXTURES]     FIXTURES defaults to ../shared/fixtures
# LOOK_KEEP=DIR keeps the whole screens there as well.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
fixtures=${1:-$here/../shared/fixtures}
program=${TAMRIND:-$here/build/tamrind}
out=$here/docs/screenshots
reference=$fixtures/os2/attrib4-v1.bmp
for need in "$program" "$reference"; do
    [ -e "$need" ] || { echo "look.sh: $need is missing" >&2; exit 1; }
done
command -v convert >/dev/null || { echo "look.sh: ImageMagick's convert is missing" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run of the program, its screens written into $work.
cat >"$work/look.pms" <<SCRIPT
clock 1995-06-01 10:00:00
expect-window 407
screenshot $work/first-start.png
click 407/1
rightclick 400/402
key h
key Down
screenshot $work/menu.png
menu "Product information"
expect-window 406
screenshot $work/product-information.png
key Enter
rightclick 400/402
menu Settings
expect-window 401
screenshot $work/settings-first.png
key Alt+O
screenshot $work/settings-options.png
SCRIPT
PM_PREFIX="$work/prefix" PM_DISPLAY=headless PM_SCREEN=1024x768 PM_SCRIPT="$work/look.pms" "$program"

[ -n "${LOOK_KEEP:-}" ] && cp "$work"/*.png "$LOOK_KEEP"/
crop() {  # crop SOURCE GEOMETRY TARGET: a crop shown at twice its size, pels kept sharp
    convert "$1" -crop "$2" +repage -filter point -resize 200% "$out/$3"
}
crop "$work/first-start.png" 380x160+322+304 look-dialog-tamrind.png
crop "$work/product-information.png" 450x110+288+186 look-logo-tamrind.png
crop "$work/settings-options.png" 250x230+222+350 look-controls-tamrind.png
crop "$work/settings-options.png" 110x100+710+180 look-tabs-tamrind.png
crop "$work/menu.png" 300x140+480+330 look-menu-tamrind.png
convert "$reference" "$work/reference.png"
crop "$work/reference.png" 240x120+10+110 look-controls-reference.png
crop "$work/reference.png" 192x120+448+0 look-menu-reference.png
crop "$work/reference.png" 440x50+0+15 look-dialog-reference.png
echo "look.sh: pictures renewed in $out"
