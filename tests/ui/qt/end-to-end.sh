#!/usr/bin/env bash
# varnoke, the Qt program, end to end by real mouse and keys on an Xvfb
# display of its own (xdotool), with a home and XDG folders of its own, so
# that the settings Qt's file dialog keeps (~/.config/QtProject.conf) are
# neither read nor written. Each table is a start of the program: its file
# picked through TXT File "...", X and Y marked, the set named through SHP
# File "...", OK, the boxes answered; then the set is read back with
# ogrinfo and from its files.
#   end-to-end.sh VARNOKE WORK-DIR
# The main dialog's buttons are clicked where the template puts them: x·bx/4
# and y·by/8, each rounded on its own, from the window's origin, with the
# base units that make the window the template's 211 × 166. Everything else
# is done by keys: Tab through the focus order, Space on a check box, Home,
# End and Down in the field list, the first letters of an item in a closed
# list, Alt+N for the file dialogs' "File name" box.
set -euo pipefail
for tool in Xvfb xdotool ogrinfo gdalsrsinfo; do
  if ! command -v "$tool" >/dev/null; then
    echo "end-to-end: skipped: $tool is not installed (scripts/install-deps installs it)" >&2
    exit 77
  fi
done
varnoke=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
work=$(mkdir -p "$2" && cd "$2" && pwd)

fail() {
  echo "end-to-end: $*" >&2
  exit 1
}

rm -rf "${work:?}/home" "${work:?}/runtime" "${work:?}/data"
mkdir -p "$work/home/.config" "$work/home/.cache" "$work/home/.local/share" \
  "$work/home/.local/state" "$work/runtime" "$work/data"
chmod 700 "$work/runtime"
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/.config XDG_CACHE_HOME=$HOME/.cache
export XDG_DATA_HOME=$HOME/.local/share XDG_STATE_HOME=$HOME/.local/state
export XDG_RUNTIME_DIR=$work/runtime
# Qt's X11 back end, its own style and no desktop's theme, scaling or
# session bus: the same dialogs wherever the test runs.
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/runtime/no-bus
unset QT_QPA_PLATFORMTHEME QT_STYLE_OVERRIDE QT_SCALE_FACTOR QT_SCREEN_SCALE_FACTORS \
  QT_AUTO_SCREEN_SCALE_FACTOR QT_ENABLE_HIGHDPI_SCALING QT_FONT_DPI QT_IM_MODULE \
  XDG_CURRENT_DESKTOP XDG_SESSION_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION \
  GNOME_DESKTOP_SESSION_ID SESSION_MANAGER XMODIFIERS WAYLAND_DISPLAY XAUTHORITY

# A display number no other server holds, which Xvfb picks and writes once
# it takes connections.
xvfb=
program=
cleanup() {
  if [ -n "$program" ]; then kill "$program" 2>/dev/null || true; fi
  if [ -n "$xvfb" ]; then kill "$xvfb" 2>/dev/null || true; fi
}
trap cleanup EXIT
: >"$work/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 200); do
  grep -q '^[0-9][0-9]*$' "$work/display" && break
  kill -0 "$xvfb" 2>/dev/null || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  sleep 0.1
done
grep -q '^[0-9][0-9]*$' "$work/display" || fail "Xvfb named no display"
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
echo "display $DISPLAY"

# The names of the shown windows, for a failure's message.
windows() {
  local id
  for id in $(xdotool search --onlyvisible --name '.*' 2>/dev/null); do
    printf '"%s" ' "$(xdotool getwindowname "$id" 2>/dev/null)"
  done
}
# The shown window named exactly $1, in $2 seconds at most (default 30);
# it gets the keyboard.
window=
wait_window() {
  local tries=$((${2:-30} * 10))
  window=
  for _ in $(seq "$tries"); do
    window=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1) || true
    [ -n "$window" ] && break
    [ -n "$program" ] && ! kill -0 "$program" 2>/dev/null && fail "the program ended; no \"$1\""
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window \"$1\" among: $(windows)"
  timeout 10 xdotool windowfocus --sync "$window" || fail "\"$1\" did not take the keyboard"
}
# The ids of the shown windows, sorted.
shown() { xdotool search --onlyvisible --name '.*' 2>/dev/null | sort | tr '\n' ' '; }
# Until window $1 is no longer shown, in 30 seconds at most.
wait_closed() {
  for _ in $(seq 300); do
    shown | grep -qw -- "$1" || return 0
    sleep 0.1
  done
  fail "window $1 stayed; shown: $(windows)"
}
# Until the shown windows are $1 again, in 30 seconds at most.
wait_shown() {
  for _ in $(seq 300); do
    [ "$(shown)" = "$1" ] && return 0
    sleep 0.1
  done
  fail "other windows stayed; shown: $(windows)"
}

muldiv() { echo $(((2 * $1 * $2 + $3) / (2 * $3))); }
# The base units whose template size, 211 × 166, the window has.
base_units() {
  local X Y WIDTH HEIGHT units
  eval "$(xdotool getwindowgeometry --shell "$main" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  ox=$X oy=$Y bx='' by=
  for units in $(seq 1 100); do
    [ -z "$bx" ] && [ "$(muldiv 211 "$units" 4)" = "$WIDTH" ] && bx=$units
    [ -z "$by" ] && [ "$(muldiv 166 "$units" 8)" = "$HEIGHT" ] && by=$units
  done
  if [ -z "$bx" ] || [ -z "$by" ]; then
    fail "a window of ${WIDTH}x$HEIGHT is not the template's 211 x 166"
  fi
}
# A click on the centre of the template's rectangle X Y CX CY; with a fifth
# argument, that many pixels from its left edge (a radio button's mark).
click() {
  local x y w h
  x=$(muldiv "$1" "$bx" 4)
  y=$(muldiv "$2" "$by" 8)
  w=$(muldiv "$3" "$bx" 4)
  h=$(muldiv "$4" "$by" 8)
  xdotool mousemove --sync $((ox + x + ${5:-$((w / 2))})) $((oy + y + h / 2)) click 1
}
keys() { xdotool key --delay 30 "$@"; }
tabs() {
  for _ in $(seq "$1"); do keys Tab; done
}

start() {
  "$varnoke" >>"$work/varnoke.log" 2>&1 &
  program=$!
  wait_window 'Varnoke \(Point Type\)' 30
  main=$window
  alone=$(shown)
  base_units
}
# Back to the main dialog once the file dialog has closed with every window
# it showed: the list of names that match what is typed into "File name"
# can outlast the dialog for a moment, and holds the keyboard while it is
# shown.
back_to_main() {
  wait_shown "$alone"
  timeout 10 xdotool windowfocus --sync "$main" || fail "the dialog did not take the keyboard back"
}
# In a closed list with the focus: the item that starts with $1.
pick() {
  keys Home
  xdotool type --delay 0 "$1"
}

# TXT File "...": the Open dialog, its choices (CELLS, CHARSET, DECIMAL,
# each the start of an item; empty: left at "Found from the table"), then
# the table's path typed into "File name" and Enter. In its focus order,
# with "File name" empty (Open greyed), come "Files of type", Cancel, and
# then the rows: Cells, Character set, Decimal mark.
open_table() {
  local path=$1 cells=${2:-} charset=${3:-} decimal=${4:-}
  click 185 10 14 16
  wait_window Open
  if [ -n "$cells$charset$decimal" ]; then
    tabs 3
    [ -n "$cells" ] && pick "$cells"
    keys Tab
    [ -n "$charset" ] && pick "$charset"
    keys Tab
    [ -n "$decimal" ] && pick "$decimal"
    keys alt+n
  fi
  xdotool type --delay 10 "$path"
  keys Return
  back_to_main
}
# The field list's row $1 (0 the first), from the TXT File "..." button:
# the list follows it. End, then Home, select the first row whatever the
# list's current row is.
select_row() {
  keys Tab End Home
  for _ in $(seq "$1"); do keys Down; done
}
# Rows $1 and $2 marked X Coord and Y Coord (after "Export", in the focus
# order), and the focus back on the TXT File "..." button.
mark_xy() {
  select_row "$1"
  keys Tab Tab space shift+Tab shift+Tab shift+Tab
  select_row "$2"
  keys Tab Tab Tab space shift+Tab shift+Tab shift+Tab shift+Tab
}
# SHP File "...": the Save dialog, "Coordinate system" given $2 (empty:
# left empty), the set's path $1 typed into "File name", Enter. In its focus
# order, with "File name" empty (Save greyed): "Files of type", Cancel,
# Coordinate system, Text columns.
save_set() {
  click 185 120 14 16
  wait_window 'Save As'
  if [ -n "${2:-}" ]; then
    tabs 3
    xdotool type --delay 10 "$2"
    keys alt+n
  fi
  xdotool type --delay 10 "$1"
  keys Return
  back_to_main
}
# OK, then every box answered with Enter ("Complete", then the notes, if
# any) until the program ends, in 60 seconds at most.
convert() {
  click 132 142 36 17
  local boxes=0 box
  for _ in $(seq 600); do
    kill -0 "$program" 2>/dev/null || break
    box=$(xdotool search --onlyvisible --name '^varnoke$' 2>/dev/null | head -n 1) || true
    if [ -n "$box" ]; then
      timeout 10 xdotool windowfocus --sync "$box" || fail "a box did not take the keyboard"
      keys Return
      wait_closed "$box"
      boxes=$((boxes + 1))
      continue
    fi
    sleep 0.1
  done
  kill -0 "$program" 2>/dev/null && fail "the dialog did not end after OK; shown: $(windows)"
  wait "$program" || fail "the program ended with status $?"
  program=
  [ "$boxes" -ge 1 ] || fail "no \"Complete\" box"
}

# The attribute $2 of feature $3 (0 the first) in ogrinfo's report $1.
attribute() {
  awk -v name="$2" -v fid="$3" '
    /^OGRFeature\(/ { inside = ($0 ~ "^OGRFeature\\([^)]*\\):" fid "$") }
    inside && index($0, "  " name " (") == 1 { sub(/^[^=]*= ?/, ""); print; exit }' <<<"$1"
}
expect_attribute() {
  local got
  got=$(attribute "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$5: $2 of feature $3 is \"$got\", not \"$4\""
}
report() {
  local base=$1
  for extension in shp shx dbf LOG; do
    [ -f "$base.$extension" ] || fail "no $(basename "$base").$extension"
  done
  ogrinfo -ro -al "$base.shp"
}
expect() {
  grep -qF -- "$2" <<<"$1" || fail "$3: no \"$2\" in: $1"
}

data=$work/data

# 1. An Excel "Text (Tab delimited)" export from a German Excel: decimal
# commas, CRLF, an empty cell, and a cell holding quotes, which Excel
# quotes and doubles.
printf '%s\r\n' $'Name\tRechtswert\tHochwert\tTiefe\tBemerkung' \
  $'"Brunnen ""Alte Post"""\t3500123,5\t5700456,25\t12,5\tgefasst' \
  $'Quelle am Hang\t3500200\t5700500\t\t' \
  $'Pumpwerk\t3500300,75\t5700600,5\t8\tim Keller' >"$data/brunnen.txt"
start
open_table "$data/brunnen.txt"
mark_xy 1 2
save_set "$data/brunnen.shp"
convert
info=$(report "$data/brunnen")
expect "$info" "Feature Count: 3" "the Excel export"
expect "$info" "POINT (3500123.5 5700456.25)" "the Excel export"
expect "$info" "POINT (3500300.75 5700600.5)" "the Excel export"
expect_attribute "$info" Name 0 'Brunnen "Alte Post"' "the Excel export"
expect_attribute "$info" Tiefe 0 '12,5' "the Excel export"
# The empty cells are stored blank, which GDAL reads as null, and the cells
# after them stay in their columns.
expect_attribute "$info" Tiefe 1 '(null)' "the Excel export"
expect_attribute "$info" Bemerkung 1 '(null)' "the Excel export"
expect_attribute "$info" Tiefe 2 '8' "the Excel export"
expect_attribute "$info" Bemerkung 2 'im Keller' "the Excel export"
echo "end-to-end: an Excel export with quoted and empty cells"

# 2.-4. A semicolon CSV with decimal commas, a comma CSV with quoted commas,
# a pipe table: each read as found.
printf 'Name;Ost;Nord\r\nAlte Post;7,25;51,5\r\nMuehle;7,5;51,75\r\n' >"$data/semikolon.csv"
printf 'name,lon,lat,note\n"Smith, J.",-0.125,51.5,"a, b"\nJones,-0.25,51.75,plain\n' \
  >"$data/comma.csv"
printf 'id|x|y|kind\n1|10.5|20.25|well\n2|11|21|spring\n' >"$data/pipe.txt"
for table in semikolon.csv comma.csv pipe.txt; do
  start
  open_table "$data/$table"
  mark_xy 1 2
  save_set "$data/${table%.*}.shp"
  convert
done
info=$(report "$data/semikolon")
expect "$info" "Feature Count: 2" "the semicolon CSV"
expect "$info" "POINT (7.25 51.5)" "the semicolon CSV"
expect_attribute "$info" Name 1 'Muehle' "the semicolon CSV"
info=$(report "$data/comma")
expect "$info" "Feature Count: 2" "the comma CSV"
expect "$info" "POINT (-0.125 51.5)" "the comma CSV"
expect_attribute "$info" name 0 'Smith, J.' "the comma CSV"
expect_attribute "$info" note 0 'a, b' "the comma CSV"
info=$(report "$data/pipe")
expect "$info" "Feature Count: 2" "the pipe table"
expect "$info" "POINT (10.5 20.25)" "the pipe table"
expect_attribute "$info" kind 1 'spring' "the pipe table"
echo "end-to-end: a semicolon CSV, a comma CSV and a pipe table, each as found"

# 5. The file dialogs' choices. A short French table in Windows-1252 whose
# code page cannot be told from it: "Character set: Windows-1252" gives the
# set a .cpg that says so, and the .dbf the table's own bytes.
printf 'NAME\tEAST\tNORTH\r\n\xe9t\xe9\t1\t2\r\n\xe0 c\xf4t\xe9\t2\t3\r\n' >"$data/regions.txt"
start
open_table "$data/regions.txt" "" "Windows-1252"
mark_xy 1 2
save_set "$data/regions.shp"
convert
info=$(report "$data/regions")
[ -f "$data/regions.cpg" ] || fail "Windows-1252: no .cpg"
[ "$(cat "$data/regions.cpg")" = 1252 ] ||
  fail "Windows-1252: the .cpg says \"$(cat "$data/regions.cpg")\", not 1252"
LC_ALL=C grep -q $'\xe0 c\xf4t\xe9' "$data/regions.dbf" ||
  fail "Windows-1252: the .dbf does not hold the table's bytes"
expect_attribute "$info" NAME 0 'été' "Windows-1252"
expect_attribute "$info" NAME 1 'à côté' "Windows-1252"
echo "end-to-end: Character set: Windows-1252"

# A lone "1,250" in a Float column, which reads as 1250 where nothing
# decides: "Decimal mark: Comma" reads it as 1.25. Float is clicked: the
# type's radio buttons take no Tab.
printf 'NAME\tX\tY\tLEVEL\nA\t1\t2\t1,250\n' >"$data/level.txt"
start
open_table "$data/level.txt" "" "" "Comma"
mark_xy 1 2
select_row 3
click 144 104 36 9 5 # Float
save_set "$data/level.shp"
convert
info=$(report "$data/level")
expect "$info" "LEVEL (Real" "Decimal mark: Comma"
level=$(attribute "$info" LEVEL 0)
awk -v v="$level" 'BEGIN { exit !(v == 1.25) }' || fail "Decimal mark: Comma: LEVEL is $level, not 1.25"
echo "end-to-end: Decimal mark: Comma"

# A semicolon table whose header is one name: found, it is a semicolon
# table too; "Cells: Semicolon" names it so.
printf 'NAME;X;Y\nA;1,5;2,5\nB;3;4\n' >"$data/cells.txt"
start
open_table "$data/cells.txt" "Semicolon"
mark_xy 1 2
save_set "$data/cells.shp"
convert
info=$(report "$data/cells")
expect "$info" "Feature Count: 2" "Cells: Semicolon"
expect "$info" "POINT (1.5 2.5)" "Cells: Semicolon"
echo "end-to-end: Cells: Semicolon"

# "Coordinate system: EPSG:5186" writes a .prj that reads as that system.
printf 'NAME\tX\tY\nA\t200000\t500000\n' >"$data/korea.txt"
start
open_table "$data/korea.txt"
mark_xy 1 2
save_set "$data/korea.shp" "EPSG:5186"
convert
report "$data/korea" >/dev/null
[ -f "$data/korea.prj" ] || fail "EPSG:5186: no .prj"
identified=$(gdalsrsinfo -e "$data/korea.prj" 2>&1) || fail "EPSG:5186: $identified"
grep -q '^EPSG:5186$' <<<"$identified" || fail "EPSG:5186: the .prj reads as: $identified"
echo "end-to-end: Coordinate system: EPSG:5186"
