#!/usr/bin/env bash
# Renews the side-by-side crops of frames, the system menu, pop-up menus and
# the help window (docs/look-frames.md): runs the program on the headless
# display with a script, then cuts the same parts out of its screenshots and
# out of the real Warp 4 screens among the fixtures.
#
#   tools/look-frames.sh [BUILD_DIR]      (default: build)
# LOOK_FIXTURES names the fixtures folder when it is not ../shared/fixtures.
#
# Needs ImageMagick's convert. Writes docs/screenshots/look-NN-*.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
fixtures=${LOOK_FIXTURES:-../shared/fixtures}/os2
out=docs/screenshots
command -v convert >/dev/null || { echo "look-frames: ImageMagick's convert is needed" >&2; exit 1; }
[ -x "$build/tamrind" ] || { echo "look-frames: $build/tamrind is not built" >&2; exit 1; }
[ -d "$fixtures" ] || { echo "look-frames: the Warp 4 screens are not in $fixtures" >&2; exit 1; }
work=$(mktemp -d)
[ -n "${LOOK_KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

cat >"$work/look.txt" <<SCRIPT
clock 2026-01-01 12:00:00
click 407/1
idle
screenshot $work/main.png
dump $work/main.txt
key Alt+Space
screenshot $work/sysmenu.png
dump $work/sysmenu.txt
key Esc
rightclick 400/32776/402
screenshot $work/popup.png
dump $work/popup.txt
key Esc
key Alt+F10
screenshot $work/max.png
dump $work/max.txt
key Alt+F5
key Alt+F9
screenshot $work/min.png
dump $work/min.txt
key Enter
key F1
screenshot $work/help.png
dump $work/help.txt
menu Services
screenshot $work/helpmenu.png
key Esc
key Esc
key Esc
quit
SCRIPT
PM_PREFIX="$work/prefix" PM_DISPLAY=headless PM_SCREEN=1024x768 PM_SCRIPT="$work/look.txt" "$build/tamrind"

# The screen rectangle of the first window in a dump whose line matches a
# pattern, widened by a margin, as a crop geometry (the dump is in PM's
# coordinates, y up; the screenshots have their top row first).
geom() {
    awk -v pat="$2" -v pad="${3:-0}" -v cy=768 '
        $0 ~ pat && match($0, /\(-?[0-9]+,-?[0-9]+\)-\(-?[0-9]+,-?[0-9]+\)/) {
            r = substr($0, RSTART + 1, RLENGTH - 2); sub(/\)-\(/, ",", r); split(r, v, ",")
            x0 = v[1] - pad; y0 = v[2] - pad; x1 = v[3] + pad; y1 = v[4] + pad
            if (x0 < 0) x0 = 0; if (y0 < 0) y0 = 0
            printf "%dx%d+%d+%d\n", x1 - x0, y1 - y0, x0, cy - y1; exit }' "$1"
}
crop() { convert "$1" -crop "$2" +repage "$out/$3"; }
ref() { convert "$fixtures/$1" -crop "$2" +repage "$out/$3"; }

# 1: the system menu button with the frame's icon, and the title bar.
crop "$work/main.png" "$(geom "$work/main.txt" '"Tamrind" \(' 0 | awk -F'[x+]' '{printf "%dx%d+%d+%d\n", 160, 30, $3, $4}')" look-01-sysmenu-button.png
ref warp4-folder-menu-v1.bmp 160x30+8+40 look-01-sysmenu-button-warp.png
# 2: the system menu, dropped below its button.
crop "$work/sysmenu.png" "$(geom "$work/sysmenu.txt" '^0x[0-9a-f]+ #4 ' 30)" look-02-system-menu.png
ref warp4-drives-v1.bmp 364x169+0+0 look-02-system-menu-warp.png
# 3: the restore glyph of a maximized frame, and the minimized frame.
crop "$work/max.png" "$(geom "$work/max.txt" 'PM_FrameButtons id 32772' 6)" look-03-restore-button.png
crop "$work/min.png" "$(geom "$work/min.txt" '"Tamrind" \(' 12)" look-03-minimized.png
ref warp4-folder-menu-v1.bmp 140x70+45+205 look-03-minimized-warp.png
# 4: a pop-up menu up, its owner's title bar still active.
crop "$work/popup.png" "$(geom "$work/popup.txt" '"Tamrind" \(' 0)" look-04-popup-active.png
ref warp4-folder-menu-v1.bmp 395x339+0+0 look-04-popup-active-warp.png
# 5: the main window's title bar while the help window is active, and the
# help window's title bar and menu bar.
crop "$work/help.png" "$(geom "$work/help.txt" '"Tamrind" \(' 0 | awk -F'[x+]' '{printf "%dx%d+%d+%d\n", 200, 30, $3, $4}')" look-05-inactive-title.png
ref warp4-folder-menu-v1.bmp 200x30+5+38 look-05-inactive-title-warp.png
crop "$work/help.png" "$(geom "$work/help.txt" 'Help" \(' 0 | awk -F'[x+]' '{printf "%dx%d+%d+%d\n", 200, 48, $3, $4}')" look-05-menu-bar.png
ref warp4-drives-v1.bmp 200x48+4+16 look-05-menu-bar-warp.png
# 10: the help window.
crop "$work/help.png" "$(geom "$work/help.txt" 'Help" \(' 0)" look-10-help-window.png
crop "$work/helpmenu.png" "$(geom "$work/help.txt" 'Help" \(' 0 | awk -F'[x+]' '{printf "%dx%d+%d+%d\n", 240, 120, $3, $4}')" look-10-help-menu.png
echo "look-frames: crops written to $out"
