#!/usr/bin/env bash
# Writes docs/varnoke-dialog-windows.png: the Windows dialog under Wine, with
# the Korean table tools/screenshot/stations-ko.txt loaded, its coordinate
# columns marked and the X column selected; and docs/varnoke-open-dialog-
# windows.png and docs/varnoke-save-dialog-windows.png: its two file
# choosers with their choices, opened in a folder survey under /tmp (or
# $TMPDIR) that holds the example table. Runs the Windows build's
# varnoke-screenshot.exe in a Wine prefix of its own inside the build folder
# (no window manager; "굴림" drawn in Baekmuk Gulim, as on a Korean Windows)
# on a private Xvfb display.
#   tools/screenshot/windows.sh [WINDOWS-BUILD-DIR]    (default: build-windows)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=$(cd "${1:-$root/build-windows}" && pwd)
tool=$build/bin/varnoke-screenshot.exe
output=$root/docs/varnoke-dialog-windows.png
if [ ! -f "$tool" ]; then
  echo "windows.sh: no $tool; build the target varnoke-screenshot first" >&2
  exit 1
fi

. "$root/tools/screenshot/wine-desktop.sh"
wine_desktop "$build/screenshot"

# The table by a relative name, so that no folder of this machine is passed.
cd "$root/tools/screenshot"
wine "$tool" varnoke-dialog-windows.png stations-ko.txt 동경 북위
mkdir -p "$(dirname "$output")"
mv varnoke-dialog-windows.png "$output"
echo "wrote $output"

survey=${TMPDIR:-/tmp}/survey
mkdir -p "$survey"
cp "$root/examples/wells.txt" "$survey/wells.txt"
cd "$survey"
wine "$tool" --choosers varnoke-open-dialog-windows.png varnoke-save-dialog-windows.png
mv varnoke-open-dialog-windows.png varnoke-save-dialog-windows.png "$root/docs/"
echo "wrote $root/docs/varnoke-open-dialog-windows.png and varnoke-save-dialog-windows.png"
