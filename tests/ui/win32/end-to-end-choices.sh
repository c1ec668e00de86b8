#!/usr/bin/env bash
# The file dialogs' choices of varnoke.exe end to end under Wine, by real
# mouse and keys on a private Xvfb display (xdotool), each in a start of the
# program of its own: in the Open dialog, a list is clicked open, the item's
# first letter typed, Down or Up pressed to it and Enter; in the Save dialog
# the coordinate system typed into its box. Then the field X Coord and Y
# Coord are marked, OK pressed, and the set read back:
# - a short French table in Windows-1252, which cannot be told from the
#   table, with "Character set: Windows-1252": its .cpg says 1252, its DBF
#   holds the names in that code page, and no note follows "Complete";
# - a lone column of "1,250" with "Decimal mark: Point" (1250, no note) and
#   with "Decimal mark: Comma" (1.25);
# - a semicolon table with "Cells: Semicolon": no note of how it was read;
# - a set with "Coordinate system: EPSG:5186", after a code PROJ does not
#   know is refused in the Save dialog, which stays open: its .prj is
#   EPSG:5186 as GDAL identifies it.
#   end-to-end-choices.sh VARNOKE.EXE UI_WINDOW_PROBE.EXE WORK-DIR
set -euo pipefail
# shellcheck source=end-to-end-lib.sh
. "$(dirname "${BASH_SOURCE[0]}")/end-to-end-lib.sh"
e2e_begin "$@"

# "Région", "été", "à côté" in Windows-1252.
printf 'R\xe9gion\tEAST\tNORTH\r\n\xe9t\xe9\t1\t2\r\n\xe0 c\xf4t\xe9\t2\t3\r\n' >"$data/fr.txt"
open_choices=("Character set=Windows-1252 (Western European)")
convert "$data/fr.txt" "$data/fr.shp" 1 2 EAST
finish ""
[ "$(cat "$data/fr.cpg")" = 1252 ] || fail "fr.cpg says \"$(cat "$data/fr.cpg")\", not 1252"
LC_ALL=C grep -q $'\xe0 c\xf4t\xe9' "$data/fr.dbf" || fail "fr.dbf holds no \"à côté\" in Windows-1252"
info=$(read_set "$data/fr.shp")
grep -qF "Région (String) = été" <<<"$info" || fail "fr: not read as Windows-1252: $info"
echo "end-to-end: a Windows-1252 table converted with \"Character set\" chosen"

printf 'NAME\tEAST\tNORTH\nA\t1,250\t2\nB\t1,250\t3\n' >"$data/lone.txt"
open_choices=("Decimal mark=Point")
convert "$data/lone.txt" "$data/point.shp" 1 2 EAST
finish ""
info=$(read_set "$data/point.shp")
grep -qF "POINT (1250 2" <<<"$info" || fail "\"Decimal mark: Point\": the first point is not 1250 2: $info"
open_choices=("Decimal mark=Comma")
convert "$data/lone.txt" "$data/comma.shp" 1 2 EAST
finish ""
info=$(read_set "$data/comma.shp")
grep -qF "POINT (1.25 2" <<<"$info" || fail "\"Decimal mark: Comma\": the first point is not 1.25 2: $info"
echo "end-to-end: \"1,250\" converted with \"Decimal mark\" chosen"

printf 'NAME;EAST;NORTH\nOld Mill;3,5;51,25\nQuarry;2,75;50,5\n' >"$data/semicolon.txt"
open_choices=("Cells=Semicolon")
convert "$data/semicolon.txt" "$data/semicolon.shp" 1 2 EAST
finish ""
info=$(read_set "$data/semicolon.shp")
grep -q "Feature Count: 2" <<<"$info" || fail "not 2 points from the semicolon table: $info"
grep -q "POINT (3.5 51.25)" <<<"$info" || fail "the semicolon table's first point: $info"
echo "end-to-end: a semicolon table converted with \"Cells\" chosen"

# The coordinate system: a code PROJ does not know first, refused over the
# Save dialog; the dialog stays open, and takes the right one.
printf 'NAME\tEAST\tNORTH\nSeoul\t197000\t552000\nBusan\t388000\t186000\n' >"$data/korea.txt"
open_choices=()
start_program
click_txt_chooser
answer_chooser Open "$(windows_path "$data/korea.txt")"
wait_fields EAST
mark_x_and_y 1 2
click_shp_chooser
type_into Save "Coordinate system" "EPSG:99999"
type_into Save "#0x480" "$(windows_path "$data/korea.shp")"
xdotool key Return
answer_box "Coordinate system: " Return
refusal=$box
grep -qF "EPSG:99999" <<<"$refusal" || fail "the refusal does not name EPSG:99999: $refusal"
answer_chooser Save "$(windows_path "$data/korea.shp")" "Coordinate system=EPSG:5186"
click_ok
finish ""
[ -f "$data/korea.prj" ] || fail "no korea.prj"
info=$(ogrinfo -ro -so -al "$data/korea.shp")
grep -qF 'ID["EPSG",5186]' <<<"$info" || fail "korea.prj is not EPSG:5186: $info"
echo "end-to-end: a set converted with \"Coordinate system: EPSG:5186\" typed, after \"$refusal\""
