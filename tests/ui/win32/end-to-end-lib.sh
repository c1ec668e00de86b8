# shellcheck shell=bash
# Sourced by the end-to-end scripts of varnoke.exe under Wine: they drive
# the program by real mouse and keys (xdotool) on a private Xvfb display, in
# a Wine prefix of their own (tools/screenshot/wine-desktop.sh), and read
# where its windows are and what they show from ui_window_probe.exe.
#   e2e_begin VARNOKE.EXE UI_WINDOW_PROBE.EXE WORK-DIR
# sets that up, with an empty folder $data for the tables and sets, and no
# choices for convert to make (open_choices and save_choices).
#
# The main dialog's controls are clicked where its template puts them:
# x·bx/4 and y·by/8, each rounded on its own, from the client origin and the
# base units the probe reads from Windows. The file dialogs' controls are
# clicked where the probe finds them, by the label beside them (the static
# text "Cells:" that the dialog shows for the added choice "Cells") or by
# their identifier (the file name box, #0x480), once the dialog has kept its
# layout for a moment. Every wait is bounded and polls.

e2e_begin() {
  varnoke=$1
  probe=$2
  work=$(mkdir -p "$3" && cd "$3" && pwd)
  local tool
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
  open_choices=()
  save_choices=()
}

# The probe, its lines without the console's carriage returns.
probe() {
  wine "$probe" "$@" | tr -d '\r'
}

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

# Runs "$@" every tenth of a second until it succeeds, for at most $1
# seconds; answers 1 when it never did.
poll() {
  local seconds=$1 _
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  "$@"
}
# Succeeds where "$@" fails.
not() { ! "$@"; }

# The Windows path of a file of this system.
windows_path() {
  winepath -w "$1" 2>/dev/null
}

# Starts the program and waits for its dialog; reads where it is.
start_program() {
  wine "$varnoke" >/dev/null 2>&1 &
  program=$!
  local probed
  probed=$(probe "Varnoke (Point Type)" 30) || fail "the dialog did not show"
  read -r ox oy bx by row <<<"$probed"
}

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
# Clicks row $1 (0 the first) of the Fields list.
click_row() {
  local lx ly
  lx=$((ox + $(muldiv 43 "$bx" 4) + $(muldiv 78 "$bx" 4) / 2))
  ly=$((oy + $(muldiv 27 "$by" 8) + 2 + $1 * row + row / 2))
  xdotool mousemove "$lx" "$ly" click 1
  sleep 0.5
}
# Waits until the Fields list shows the field $1: the table is loaded.
lists_field() {
  local chosen wanted dropped
  read -r chosen wanted dropped <<<"$(probe --list "Varnoke (Point Type)" "#1002" "$1" 2)"
  [ "$wanted" -ge 0 ]
}
wait_fields() {
  poll 10 lists_field "$1" || fail "the Fields list shows no field \"$1\""
}
# Marks the fields of rows $1 and $2 X Coord and Y Coord.
mark_x_and_y() {
  click_row "$1"
  click 129 46 51 12 # X Coord
  click_row "$2"
  click 129 57 51 12 # Y Coord
}
click_txt_chooser() { click 185 10 14 16; }
click_shp_chooser() { click 185 120 14 16; }
click_ok() { click 132 142 36 17; }

# The file dialog $1's control $2 (a label or #ID), once laid out: sets cx
# and cy to its centre on the screen and kind to its class.
find_control() {
  local found x y w h
  found=$(probe --control "$1" "$2" 20 2>/dev/null) ||
    fail "no control \"$2\" in \"$1\" among: $(windows); in it: $(probe --tree "$1")"
  read -r x y w h kind <<<"$found"
  cx=$((x + w / 2))
  cy=$((y + h / 2))
}

shows_text() { [ "$(probe --text "$1" "$2" 2)" = "$3" ]; }
# The text of control $2 of $1 begins with the letter $3, in either case.
begins_with() {
  local text
  text=$(probe --text "$1" "$2" 2)
  [ "${text:0:1}" = "${3^^}" ] || [ "${text:0:1}" = "${3,,}" ]
}
is_dropped() {
  local chosen wanted dropped
  read -r chosen wanted dropped <<<"$(probe --list "$1" "$2" "$3" 2)"
  [ "$dropped" = "$4" ]
}

# Chooses the item $3 of the list $2 in the file dialog $1 as a user does:
# a click drops the list down, the item's first letter goes to the first
# item that begins with it, Down or Up from there to the item, Enter.
pick() {
  local caption=$1 label=$2 item=$3 chosen wanted dropped
  find_control "$caption" "$label"
  xdotool mousemove "$cx" "$cy" click 1
  poll 5 is_dropped "$caption" "$label" "$item" 1 || fail "the list \"$label\" did not drop down"
  xdotool type "${item:0:1}"
  poll 5 begins_with "$caption" "$label" "${item:0:1}" ||
    fail "\"${item:0:1}\" chose no item of \"$label\" that begins with it"
  read -r chosen wanted dropped <<<"$(probe --list "$caption" "$label" "$item" 2)"
  [ "$wanted" -ge 0 ] || fail "the list \"$label\" has no item \"$item\""
  if [ "$wanted" -gt "$chosen" ]; then
    xdotool key --delay 50 --repeat $((wanted - chosen)) Down
  elif [ "$wanted" -lt "$chosen" ]; then
    xdotool key --delay 50 --repeat $((chosen - wanted)) Up
  fi
  poll 5 shows_text "$caption" "$label" "$item" ||
    fail "\"$label\" shows \"$(probe --text "$caption" "$label" 2)\", not \"$item\""
  xdotool key Return
  poll 5 is_dropped "$caption" "$label" "$item" 0 || fail "the list \"$label\" stayed open"
  shows_text "$caption" "$label" "$item" ||
    fail "\"$label\" shows \"$(probe --text "$caption" "$label" 2)\" when closed, not \"$item\""
}

# Types $3 over the text of the edit box $2 in the file dialog $1.
type_into() {
  find_control "$1" "$2"
  xdotool mousemove "$cx" "$cy" click 1
  xdotool key ctrl+a
  xdotool type --delay 20 "$3"
  poll 5 shows_text "$1" "$2" "$3" ||
    fail "\"$2\" shows \"$(probe --text "$1" "$2" 2)\", not \"$3\""
}

# Answers the file dialog titled $1 with the path $2: first each choice
# LABEL=VALUE after it, an item of a list or the text of an edit box; then
# the path typed over the file name box, and Enter.
answer_chooser() {
  local caption=$1 path=$2 choice
  shift 2
  for choice in "$@"; do
    find_control "$caption" "${choice%%=*}"
    case $kind in
    ComboBox) pick "$caption" "${choice%%=*}" "${choice#*=}" ;;
    *) type_into "$caption" "${choice%%=*}" "${choice#*=}" ;;
    esac
  done
  type_into "$caption" "#0x480" "$path"
  xdotool key Return
  poll 10 not is_shown "$caption" || fail "the file dialog \"$caption\" stayed open: $(windows)"
}
is_shown() { probe --text "$1" "#0x480" 0 >/dev/null 2>&1; }

# Waits for the program's message box, checks that its text holds $1 (a
# fixed string), presses the key $2 and waits until it has gone. Leaves its
# text in $box.
answer_box() {
  local shown handle
  shown=$(probe --message varnoke 20) || fail "no box saying \"$1\" among: $(windows)"
  handle=$(head -n 1 <<<"$shown")
  box=$(tail -n +2 <<<"$shown")
  grep -qF -- "$1" <<<"$box" || fail "the box says \"$box\", not \"$1\""
  xdotool key "$2"
  probe --gone "$handle" 10 || fail "the box \"$box\" did not close"
}

# Waits until the program has ended, after its last box.
wait_ended() {
  poll 10 not kill -0 "$program" 2>/dev/null && return 0
  local shown
  shown=$(probe --message varnoke 0) && fail "$1; a box says: $(tail -n +2 <<<"$shown")"
  fail "$1; windows: $(windows)"
}

# Closes "Complete" and, where $1 is not empty, the notes that follow it,
# which must hold $1; then the program ends.
finish() {
  answer_box "Complete" Return
  if [ -n "$1" ]; then
    answer_box "$1" Return
  fi
  wait_ended "the dialog did not end after Complete"
}

# Converts the table $1 into the set $2 through the dialog and both file
# choosers: picks the table, waits for its field $5 in the Fields list, marks
# the fields of rows $3 and $4 X Coord and Y Coord, names the set and
# presses OK; the Open dialog makes the choices
# of the array open_choices, the Save dialog those of save_choices
# (LABEL=VALUE each).
convert() {
  local table=$1 set=$2
  start_program
  click_txt_chooser
  answer_chooser Open "$(windows_path "$table")" "${open_choices[@]}"
  wait_fields "$5"
  mark_x_and_y "$3" "$4"
  click_shp_chooser
  answer_chooser Save "$(windows_path "$set")" "${save_choices[@]}"
  click_ok
}

# The set $1 as ogrinfo reads it.
read_set() {
  ogrinfo -ro -al "$1"
}
