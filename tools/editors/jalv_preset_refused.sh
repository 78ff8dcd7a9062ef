#!/usr/bin/env bash
# Names that cannot be saved whole, typed into the save dialog in a host we did not write:
# jalv.gtk3 shows the plug-in's editor on a private JACK server (dummy driver) under Xvfb. For
# each name ("mix/vocal", only spaces, "Default") the preset box's "Save Preset..." opens the
# dialog, the name is typed, then Return (a second Return where the dialog is still open: JUCE's
# own dialog takes the first one for "mix/" as a folder to open). The editor must then answer
# with its "Preset Not Saved" message and write nothing: the presets folder under Documents
# stays empty (no "vocal.preset", no folder "mix"). Its OK closes it and the editor goes on.
# Screenshots of each message are kept as <prefix>-<n>.png.
#
# usage: jalv_preset_refused.sh <.lv2 bundle> <display number> <preset box centre x> <y>
#                               <presets folder under Documents> <screenshot prefix>
# exit 77 (skipped) when Xvfb, jalv.gtk3, JACK, xdotool or ImageMagick's import is missing.
# Run it through tools/e2e/in_private_shm.sh: the plug-in opens the product's shared objects.
set -euo pipefail

[ $# -eq 6 ] || { sed -n '2,14p' "$0"; exit 2; }
bundle=$(realpath "$1")
display=$2
box_x=$3
box_y=$4
folder=$5
prefix=$(realpath -m "$6")

source "$(dirname "$0")/jalv_editor_common.sh"
open_editor_test "$bundle" "$display" "$prefix"
presets="$HOME/Documents/$folder"

message() { xdotool search --onlyvisible --name '^Preset Not Saved$' 2> /dev/null | head -n 1; }
message_open() { [ -n "$(message)" ]; }

n=0
for name in "mix/vocal" "   " "Default"; do
    n=$((n + 1))
    open_save_dialog "$prefix-$n.png"
    xdotool type --delay 10 "$name"
    xdotool key Return
    sleep 1
    ! save_dialog_open || xdotool key Return
    if ! wait_for 100 nudging message_open; then
        import -window root "$prefix-$n.png"
        echo "FAIL: \"$name\": no \"Preset Not Saved\" message; the presets folder holds:"
        find "$presets" -mindepth 1
        exit 1
    fi
    import -window root "$prefix-$n.png"
    if [ "$(find "$presets" -mindepth 1 | wc -l)" -ne 0 ]; then
        echo "FAIL: \"$name\" wrote:"
        find "$presets" -mindepth 1
        exit 1
    fi
    # OK (the message's only button, with the keyboard focus) closes it.
    xdotool windowactivate --sync "$(message)" 2> /dev/null || true
    xdotool key Return
    wait_for 50 nudging eval '! message_open' || { echo "FAIL: \"$name\": the message does not close"; exit 1; }
    kill -0 "$jalv_pid" || { echo "FAIL: jalv.gtk3 died"; exit 1; }
    echo "\"$name\" answered, nothing written"
done
echo "ok: screenshots $prefix-1.png to $prefix-$n.png"
