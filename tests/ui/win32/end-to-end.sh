#!/usr/bin/env bash
# varnoke.exe end to end under Wine, by real mouse and keys on a private
# Xvfb display (xdotool): pick a table through the file chooser (its path
# typed, then Enter), mark a field X Coord and another Y Coord, choose the
# output the same way, press OK, close "Complete", and read the set back;
# then, by keys alone, a typed table that replaces that set; then a
# semicolon table picked through the choosers and read as found. (What the
# choosers' own choices do is the in-process chooser tests' part: clicks at
# offsets inside Wine's file dialogs miss where its layout differs.)
#   end-to-end.sh VARNOKE.EXE UI_WINDOW_PROBE.EXE WORK-DIR
# The controls are clicked where the template puts them: x·bx/4 and y·by/8,
# each rounded on its own, from the client origin and the base units the
# probe reads from Windows. The Wine prefix is WORK-DIR's own
# (tools/screenshot/wine-desktop.sh).
set -euo pipefail
varnoke=$1
probe=$2
work=$(mkdir -p "$3" && cd "$3" && pwd)
for tool in Xvfb xdotool ogrinfo winepath; do
  if ! command -v "$tool" >/dev/null; then
    echo "end-to-end: skipped: $tool is not installed (scripts/install-deps installs it)" >&2
    exit 77
  fi
done

# shellcheck source=../../../tools/screenshot/wine-desktop.sh
. "$(dirname "${BASH_SOURCE[0]}")/../../../tools/screenshot/wine-desktop.sh"
wine_desktop "$work"

data=$work/data
rm -rf "$data"
mkdir -p "$data"
printf 'NAME\tEAST\tNORTH\tDEPTH\nOld Mill\t3.5\t51.25\t12.5\nQuarry\t2.75\t50.5\t40.25\n' \
  >"$data/wells.txt"
table=$(winepath -w "$data/wells.txt" 2>/dev/null)
output=$(winepath -w "$data/wells.shp" 2>/dev/null)

# The captions of the shown windows, for a failure's message.
windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    printf '"%s" ' "$(xdotool getwindowname "$id")"
  done
}
fail() {
  echo "end-to-end: $*" >&2
  exit 1
}

wine "$varnoke" >/dev/null 2>&1 &
program=$!
probed=$(wine "$probe" "Varnoke (Point Type)" 30 | tr -d '\r') || fail "the dialog did not show"
read -r ox oy bx by row <<<"$probed"
echo "client origin $ox,$oy; base units $bx x $by; list rows $row px"

muldiv() { echo $(((2 * $1 * $2 + $3) / (2 * $3))); }
# The centre of the template's rectangle X Y CX CY on the screen.
centre() {
  local x y w h
  x=$(muldiv "$1" "$bx" 4)
  y=$(muldiv "$2" "$by" 8)
  w=$(muldiv "$3" "$bx" 4)
  h=$(muldiv "$4" "$by" 8)
  echo "$((ox + x + w / 2)) $((oy + y + h / 2))"
}
click() {
  # shellcheck disable=SC2046
  xdotool mousemove $(centre "$@") click 1
  sleep 0.5
}
choose() {
  wine "$probe" "$1" 20 >/dev/null || fail "no file chooser \"$1\" among: $(windows)"
  sleep 0.5
  xdotool type --delay 20 "$2"
  xdotool key Return
  sleep 1
}
click_row() {
  local lx ly
  lx=$((ox + $(muldiv 43 "$bx" 4) + $(muldiv 78 "$bx" 4) / 2))
  ly=$((oy + $(muldiv 27 "$by" 8) + 2 + $1 * row + row / 2))
  xdotool mousemove "$lx" "$ly" click 1
  sleep 0.5
}

click 185 10 14 16 # the TXT File chooser
choose Open "$table"
click_row 1        # EAST
click 129 46 51 12 # X Coord
click_row 2        # NORTH
click 129 57 51 12 # Y Coord
click 185 120 14 16 # the SHP File chooser
choose Save "$output"
click 132 142 36 17 # OK
wine "$probe" varnoke 20 >/dev/null || fail "no \"Complete\" box"
xdotool key Return
for _ in $(seq 100); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "the dialog did not end after Complete"

for extension in shp shx dbf LOG; do
  [ -f "$data/wells.$extension" ] || fail "no wells.$extension"
done
info=$(ogrinfo -ro -al "$data/wells.shp")
grep -q "Feature Count: 2" <<<"$info" || fail "not 2 points: $info"
grep -q "POINT (3.5 51.25)" <<<"$info" || fail "the first point is not 3.5 51.25: $info"
echo "end-to-end: converted through the dialog"

# Once more by keys alone, over the set just made: a path typed into the TXT
# File box and Enter load its table (Enter presses no OK there); Enter in the
# SHP File box presses OK; the refusal names the set in the way, and "Replace
# the existing set?" is answered Yes (its default is No).
printf 'NAME\tEAST\tNORTH\nA\t1\t2\nB\t3\t4\nC\t5\t6\n' >"$data/more.txt"
more=$(winepath -w "$data/more.txt" 2>/dev/null)
wine "$varnoke" >/dev/null 2>&1 &
program=$!
probed=$(wine "$probe" "Varnoke (Point Type)" 30 | tr -d '\r') || fail "the dialog did not show again"
read -r ox oy bx by row <<<"$probed"
click 43 11 141 13 # the TXT File box
xdotool type --delay 20 "$more"
xdotool key Return
sleep 1
click_row 1        # EAST
click 129 46 51 12 # X Coord
click_row 2        # NORTH
click 129 57 51 12 # Y Coord
click 43 121 141 13 # the SHP File box
xdotool type --delay 20 "$output"
xdotool key Return
wine "$probe" varnoke 20 >/dev/null || fail "no \"Shp file is already exist.\" box"
sleep 0.5
xdotool key Return
sleep 1
wine "$probe" varnoke 20 >/dev/null || fail "no \"Replace the existing set?\" box"
sleep 0.5
xdotool key y
sleep 1
wine "$probe" varnoke 20 >/dev/null || fail "no \"Complete\" box after replacing"
sleep 0.5
xdotool key Return
for _ in $(seq 100); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "the dialog did not end after replacing the set"
info=$(ogrinfo -ro -al "$data/wells.shp")
grep -q "Feature Count: 3" <<<"$info" || fail "the set was not replaced: $info"
grep -q "POINT (1 2)" <<<"$info" || fail "the first point is not 1 2: $info"
echo "end-to-end: a typed table replaced the set through the dialog"

# A semicolon table through the file choosers, in a third start of the
# program. The file name box is clicked where Wine's file dialog puts it in
# its first size, from the chooser window's origin.
printf 'NAME;EAST;NORTH\nOld Mill;3,5;51,25\nQuarry;2,75;50,5\n' >"$data/semicolon.txt"
table=$(winepath -w "$data/semicolon.txt" 2>/dev/null)
output=$(winepath -w "$data/semicolon.shp" 2>/dev/null)
click_in() {
  local wid X Y WIDTH HEIGHT SCREEN WINDOW
  wid=$(xdotool search --onlyvisible --name "^$1\$" | head -n 1)
  [ -n "$wid" ] || fail "no window \"$1\" among: $(windows)"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove $((X + $2)) $((Y + $3)) click 1
  sleep 0.5
}
# Answers the file chooser titled $1 with the path $2, typed over its file
# name box.
answer_chooser() {
  wine "$probe" "$1" 20 >/dev/null || fail "no file chooser \"$1\" among: $(windows)"
  # The chooser is laid out, and may move, a moment after it shows.
  sleep 1.5
  click_in "$1" 430 467 # the file name
  xdotool key ctrl+a
  xdotool type --delay 20 "$2"
  xdotool key Return
  sleep 1
}
wine "$varnoke" >/dev/null 2>&1 &
program=$!
wine "$probe" "Varnoke (Point Type)" 30 >/dev/null || fail "the dialog did not show again"
click 185 10 14 16 # the TXT File chooser
# The table's shape is found from it (Cells left at "Found from the table";
# picking another item is the in-process chooser tests' part).
answer_chooser Open "$table"
click_row 1        # EAST
click 129 46 51 12 # X Coord
click_row 2        # NORTH
click 129 57 51 12 # Y Coord
click 185 120 14 16 # the SHP File chooser
answer_chooser Save "$output"
click 132 142 36 17 # OK
wine "$probe" varnoke 20 >/dev/null || fail "no \"Complete\" box for the semicolon table"
xdotool key Return
sleep 1
# The notes: how the table was read.
wine "$probe" varnoke 20 >/dev/null || fail "no notes after the second Complete"
xdotool key Return
for _ in $(seq 100); do
  kill -0 "$program" 2>/dev/null || break
  sleep 0.1
done
kill -0 "$program" 2>/dev/null && fail "the dialog did not end after the second Complete; windows: $(windows)"
info=$(ogrinfo -ro -al "$data/semicolon.shp")
grep -q "Feature Count: 2" <<<"$info" || fail "not 2 points from the semicolon table: $info"
grep -q "POINT (3.5 51.25)" <<<"$info" || fail "the semicolon table's first point: $info"
echo "end-to-end: converted a semicolon table through the choosers, its shape found"
