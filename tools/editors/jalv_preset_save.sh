#!/usr/bin/env bash
# A preset saved under a name longer than the file system takes, in a host we did not write:
# jalv.gtk3 shows the plug-in's editor on a private JACK server (dummy driver) under Xvfb. A
# click on the preset box opens its menu, "Save Preset..." is chosen with the keys, and a name
# of 240 bytes is typed into the save dialog, then Return. The preset must then be a file in
# the presets folder under Documents, named after the first 234 bytes of the name (what fits
# beside the temporary file the save writes first), and the box must list it. Screenshots of
# the dialog and of the menu afterwards are kept as <prefix>-dialog.png and <prefix>-menu.png.
#
# usage: jalv_preset_save.sh <.lv2 bundle> <display number> <preset box centre x> <y>
#                            <presets folder under Documents> <width>x<height> <screenshot prefix>
# exit 77 (skipped) when Xvfb, jalv.gtk3, JACK, xdotool or ImageMagick's import is missing.
# Run it through tools/e2e/in_private_shm.sh: the plug-in opens the product's shared objects.
set -euo pipefail

[ $# -eq 7 ] || { sed -n '2,14p' "$0"; exit 2; }
bundle=$(realpath "$1")
display=$2
box_x=$3
box_y=$4
folder=$5
size=$6
prefix=$(realpath -m "$7")

source "$(dirname "$0")/jalv_editor_common.sh"
open_editor_test "$bundle" "$display" "$prefix"
presets="$HOME/Documents/$folder"
[ "${WIDTH}x${HEIGHT}" = "$size" ] || { echo "FAIL: editor is ${WIDTH} x ${HEIGHT}, not $size"; exit 1; }

# 240 bytes: "Long preset name 01 " and so on, twelve times.
name=""
for i in $(seq -w 1 12); do name+="Long preset name $i "; done
kept=${name:0:234}
[ ${#name} -eq 240 ] && [ ${#kept} -eq 234 ] || { echo "FAIL: the script's name is ${#name} bytes"; exit 1; }

saved() { [ -f "$presets/$kept.preset" ]; }

open_save_dialog "$prefix-dialog.png"
xdotool type --delay 10 "$name"
import -window root "$prefix-dialog.png"
xdotool key Return
if ! wait_for 100 nudging saved; then
    import -window root "$prefix-menu.png"
    echo "FAIL: no preset file \"$kept.preset\" in $presets; it holds:"
    ls -la "$presets" 2> /dev/null || true
    exit 1
fi
# Nothing else written beside it (no temporary file left, no second file).
[ "$(find "$presets" -mindepth 1 | wc -l)" -eq 1 ] || { echo "FAIL: $presets holds more:"; ls -la "$presets"; exit 1; }
echo "the 240-byte name was saved as its first 234 bytes + .preset"

# The box lists it: its menu, opened again, shows the name's start.
opens_menu || { echo "FAIL: the preset box opens no menu after the save"; exit 1; }
import -window root "$prefix-menu.png"
xdotool key Escape
kill -0 "$jalv_pid" || { echo "FAIL: jalv.gtk3 died"; exit 1; }
echo "ok: screenshots $prefix-dialog.png, $prefix-menu.png"
