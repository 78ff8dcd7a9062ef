#!/usr/bin/env bash
# A host we did not write shows a plug-in's own editor: jalv.gtk3 runs an LV2 bundle on a
# private JACK server (dummy driver) under Xvfb. The editor's window must have the size given
# (800 x 600 unless said otherwise); a
# click at (x, y) in it must reach the plug-in as a change of one parameter, which the plug-in
# reports to the host as the value of that parameter's control port, in a "finalize" message
# of Ardour's automation extension (jalv -d prints it). The screenshot of the display after
# the click is kept at the path given.
#
# usage: jalv_editor_click.sh <.lv2 bundle> <display number> <x> <y> <parameter symbol>
#                             <expected value as jalv prints it, e.g. 1.0> <screenshot.png> [<width>x<height>]
# exit 77 (skipped) when Xvfb, jalv.gtk3, JACK, xdotool or ImageMagick's import is missing.
#
# The plug-in opens the product's shared-memory objects: run it through
# tools/e2e/in_private_shm.sh, or hold the lock that the end-to-end tests share.
set -euo pipefail

[ $# -eq 7 ] || [ $# -eq 8 ] || { sed -n '2,14p' "$0"; exit 2; }
bundle=$(realpath "$1")
display=$2
click_x=$3
click_y=$4
parameter=$5
expected=$6
screenshot=$(realpath -m "$7")
size=${8:-800x600}
want_width=${size%x*}
want_height=${size#*x}

for tool in Xvfb jalv.gtk3 jackd jack_wait lv2ls lv2info xdotool import; do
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

xdotool mousemove --window "$window" "$click_x" "$click_y" click 1
changed=false
for _ in $(seq 1 100); do
    if [ "$(reported "$port" "$expected")" -gt 0 ]; then
        changed=true
        break
    fi
    sleep 0.1
done

mkdir -p "$(dirname "$screenshot")"
import -window root "$screenshot"
kill -0 "$jalv_pid" || { echo "FAIL: jalv.gtk3 died"; exit 1; }
$changed || { echo "FAIL: the click at ($click_x, $click_y) did not set $parameter to $expected"; exit 1; }
echo "the click at ($click_x, $click_y) set $parameter to $expected; screenshot: $screenshot"
