#!/usr/bin/env bash
# Writes docs/varnoke-dialog-windows.png: the Windows dialog under Wine, with
# the Korean table tools/screenshot/stations-ko.txt loaded, its coordinate
# columns marked and the X column selected. Runs the Windows build's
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

export WINEPREFIX=$build/screenshot/wine
export WINEDEBUG=-all
export WINEDLLOVERRIDES=winemenubuilder.exe=d
export LC_ALL=C.UTF-8 # the registry's Korean name passes through reg's arguments
mkdir -p "$(dirname "$WINEPREFIX")"

# A display of our own: Xvfb takes the first free number and writes it.
rm -f "$build/screenshot/display"
Xvfb -displayfd 5 -screen 0 1024x768x24 -nolisten tcp 5>"$build/screenshot/display" >/dev/null 2>&1 &
xvfb=$!
trap 'wineserver -k >/dev/null 2>&1 || true; kill "$xvfb" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -s "$build/screenshot/display" ] && break
  sleep 0.1
done
export DISPLAY=":$(cat "$build/screenshot/display")"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
fi
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
     /v 굴림 /d 'Baekmuk Gulim' /f >/dev/null 2>&1

# The table by a relative name, so that no folder of this machine is passed.
cd "$root/tools/screenshot"
wine "$tool" varnoke-dialog-windows.png stations-ko.txt 동경 북위
mkdir -p "$(dirname "$output")"
mv varnoke-dialog-windows.png "$output"
echo "wrote $output"
