#!/usr/bin/env bash
# A host we did not write shows a plug-in's own editor: jalv.gtk3 runs an LV2 bundle on a
# private JACK server (dummy driver) under Xvfb. The editor's window must have the size given
# (800 x 600 unless said otherwise); a
# click at (x, y) in it must reach the plug-in as a change of one parameter, which the plug-in
# reports to the host as the value of that parameter's control port, in a "finalize" message
# of Ardour's automation extension (jalv -d prints it). With a text to type, the click opens a
# value box and the text typed into it, then Return, must make that change. The screenshot of
# the display after the change is kept at the path given.
#
# usage: jalv_editor_click.sh [--look <x> <y> <w> <h> <colour shown> <colour not shown> <after s>]
#                             <.lv2 bundle> <display number> <x> <y> <parameter symbol>
#                             <expected value as jalv prints it, e.g. 1.0> <screenshot.png>
#                             [<width>x<height> [<text to type after the click>]]
# With --look, the area (x, y, w, h) of the editor must, the given seconds after the change,
# show the first colour (e.g. "#ffb52e") and not the second; the screenshot is taken then.
# exit 77 (skipped) when Xvfb, jalv.gtk3, JACK, xdotool or ImageMagick is missing.
#
# The plug-in opens the product's shared-memory objects: run it through
# tools/e2e/in_private_shm.sh, or hold the lock that the end-to-end tests share.
set -euo pipefail

look=()
if [ "${1:-}" = --look ]; then
    [ $# -ge 8 ] || { sed -n '2,20p' "$0"; exit 2; }
    look=("${@:2:7}")
    shift 8
fi
[ $# -ge 7 ] && [ $# -le 9 ] || { sed -n '2,20p' "$0"; exit 2; }
bundle=$(realpath "$1")
display=$2
click_x=$3
click_y=$4
parameter=$5
expected=$6
screenshot=$(realpath -m "$7")
size=${8:-800x600}
typed=${9:-}
want_width=${size%x*}
want_height=${size#*x}

for tool in Xvfb jalv.gtk3 jackd jack_wait lv2ls lv2info xdotool import convert; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool not installed"; exit 77; }
done

source "$(dirname "$0")/jalv_editor_common.sh"
export HOME="$work/home"
mkdir -p "$HOME"
start_display "$display"
start_jack 48000 1024
open_editor "$bundle"
[ "$WIDTH" -eq "$want_width" ] && [ "$HEIGHT" -eq "$want_height" ] ||
    { echo "FAIL: editor is ${WIDTH} x ${HEIGHT}, not ${want_width} x ${want_height}"; exit 1; }

# The parameter's port; no change of it may be reported before the click.
port=$(port_of "$bundle" "$parameter")
[ -n "$port" ] || { echo "FAIL: $name has no port \"$parameter\""; exit 1; }
[ "$(reported "$port" "$expected")" -eq 0 ] || { echo "FAIL: $parameter was $expected before the click"; exit 1; }

# Waits up to ten seconds for the host to hear the change.
heard() {
    for _ in $(seq 1 100); do
        [ "$(reported "$port" "$expected")" -eq 0 ] || return 0
        sleep 0.1
    done
    return 1
}

changed=false
if [ -z "$typed" ]; then
    action="the click at ($click_x, $click_y)"
    xdotool mousemove --window "$window" "$click_x" "$click_y" click 1
    heard && changed=true
else
    # The box opens its text editor on the click; keys go to the window under the pointer. A
    # busy machine may open it only after the keys were sent: typing the same value again is
    # harmless, so up to three tries.
    action="typing \"$typed\" at ($click_x, $click_y)"
    for try in 1 2 3; do
        xdotool mousemove --window "$window" "$click_x" "$click_y" click 1
        sleep $((try))
        xdotool type --delay 50 "$typed"
        xdotool key Return
        if heard; then
            changed=true
            break
        fi
    done
fi

$changed && [ ${#look[@]} -gt 0 ] && sleep "${look[6]}"
mkdir -p "$(dirname "$screenshot")"
import -window root "$screenshot"
kill -0 "$jalv_pid" || { echo "FAIL: jalv.gtk3 died"; exit 1; }
$changed || { echo "FAIL: $action did not set $parameter to $expected"; exit 1; }
echo "$action set $parameter to $expected; screenshot: $screenshot"
[ ${#look[@]} -gt 0 ] || exit 0

# Pixels of the area close to a colour, in the editor window's own picture.
import -window "$window" "$work/editor.png"
near() { # colour
    convert "$work/editor.png" -crop "${look[2]}x${look[3]}+${look[0]}+${look[1]}" +repage -alpha off \
        -fuzz 12% -fill white -opaque "$1" -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:
}
shown=$(near "${look[4]}")
not_shown=$(near "${look[5]}")
echo "area ${look[2]}x${look[3]} at (${look[0]}, ${look[1]}): $shown pixels near ${look[4]}, $not_shown near ${look[5]}"
[ "$shown" -ge 10 ] && [ "$not_shown" -le 2 ] ||
    { echo "FAIL: the area does not show ${look[4]} without ${look[5]} ${look[6]} s after the change"; exit 1; }
