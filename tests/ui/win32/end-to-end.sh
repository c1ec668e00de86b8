#!/usr/bin/env bash
# varnoke.exe end to end under Wine, by real mouse and keys on a private
# Xvfb display (xdotool): pick a table through the Open dialog (its path
# typed over the file name box, then Enter), mark a field X Coord and another
# Y Coord, name the output the same way through the Save dialog, press OK,
# close "Complete", and read the set back; then, by keys alone, a typed table
# that replaces that set; then the tables people have, each read as found:
# a German Excel export with empty and quoted cells, a semicolon CSV with
# decimal commas, a comma CSV with quoted commas and a pipe table. (The file
# dialogs' choices: end-to-end-choices.sh.)
#   end-to-end.sh VARNOKE.EXE UI_WINDOW_PROBE.EXE WORK-DIR
set -euo pipefail
# shellcheck source=end-to-end-lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/end-to-end-lib.sh"
e2e_begin "$@"

printf 'NAME\tEAST\tNORTH\tDEPTH\nOld Mill\t3.5\t51.25\t12.5\nQuarry\t2.75\t50.5\t40.25\n' \
  >"$data/wells.txt"
convert "$data/wells.txt" "$data/wells.shp" 1 2 EAST
finish ""
for extension in shp shx dbf LOG; do
  [ -f "$data/wells.$extension" ] || fail "no wells.$extension"
done
info=$(read_set "$data/wells.shp")
grep -q "Feature Count: 2" <<<"$info" || fail "not 2 points: $info"
grep -q "POINT (3.5 51.25)" <<<"$info" || fail "the first point is not 3.5 51.25: $info"
echo "end-to-end: converted through the dialog"

# Once more by keys alone, over the set just made: a path typed into the TXT
# File box and Enter load its table (Enter presses no OK there); Enter in the
# SHP File box presses OK; the refusal names the set in the way, and "Replace
# the existing set?" is answered Yes (its default is No).
printf 'NAME\tEAST\tNORTH\nA\t1\t2\nB\t3\t4\nC\t5\t6\n' >"$data/more.txt"
start_program
click 43 11 141 13 # the TXT File box
xdotool type --delay 20 "$(windows_path "$data/more.txt")"
poll 5 shows_text "Varnoke (Point Type)" "#1000" "$(windows_path "$data/more.txt")" ||
  fail "the TXT File box does not show the path typed"
xdotool key Return
wait_fields EAST
mark_x_and_y 1 2
click 43 121 141 13 # the SHP File box
xdotool type --delay 20 "$(windows_path "$data/wells.shp")"
poll 5 shows_text "Varnoke (Point Type)" "#1009" "$(windows_path "$data/wells.shp")" ||
  fail "the SHP File box does not show the path typed"
xdotool key Return
answer_box "Shp file is already exist." Return
answer_box "Replace the existing set?" y
finish ""
info=$(read_set "$data/wells.shp")
grep -q "Feature Count: 3" <<<"$info" || fail "the set was not replaced: $info"
grep -q "POINT (1 2)" <<<"$info" || fail "the first point is not 1 2: $info"
echo "end-to-end: a typed table replaced the set through the dialog"

# The everyday tables, each picked and converted with nothing chosen: the
# notes after "Complete" say how each was read. NAME, EAST and NORTH are the
# first three fields of each.
#   everyday NAME CONTENTS NOTE FIRST-NAME [LINE]
# LINE: one more line that ogrinfo shows of the set.
everyday() {
  printf '%s' "$2" >"$data/$1.txt"
  convert "$data/$1.txt" "$data/$1.shp" 1 2 EAST
  finish "$3"
  info=$(read_set "$data/$1.shp")
  grep -q "Feature Count: 2" <<<"$info" || fail "$1: not 2 points: $info"
  grep -q "POINT (3.5 51.25)" <<<"$info" || fail "$1: the first point is not 3.5 51.25: $info"
  grep -qF "NAME (String) = $4" <<<"$info" || fail "$1: the first NAME is not \"$4\": $info"
  grep -qF "${5:-}" <<<"$info" || fail "$1: no \"${5:-}\" in: $info"
  echo "end-to-end: converted $1 through the dialog, read as found"
}
# Excel's "Text (Tab delimited)" on a German Windows: CRLF, decimal commas,
# a cell with quotes quoted, and empty cells (two TABs in a row, one at the
# end of a line).
everyday excel $'NAME\tEAST\tNORTH\tNOTE\tDEPTH\r\n"Brunnen ""Alte Post"""\t3,5\t51,25\t\t12,5\r\nQuarry\t2,75\t50,5\tdry\t\r\n' \
  "The table was read as cells separated by TABs, every TAB a separator, with quoted cells." \
  'Brunnen "Alte Post"' "DEPTH (String) = 12,5"
everyday semicolon $'NAME;EAST;NORTH;NOTE\nMühle;3,5;51,25;\nQuarry;2,75;50,5;dry\n' \
  "The table was read as cells separated by semicolons, with quoted cells." "Mühle"
everyday comma $'NAME,EAST,NORTH,NOTE\n"Mill, old",3.5,51.25,x\nQuarry,2.75,50.5,"a, b"\n' \
  "The table was read as cells separated by commas, with quoted cells." "Mill, old"
everyday pipe $'NAME|EAST|NORTH|NOTE\nMill|3.5|51.25|x\nQuarry|2.75|50.5|y\n' \
  "The table was read as cells separated by pipes, with quoted cells." "Mill"
