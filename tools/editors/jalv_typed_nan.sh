#!/usr/bin/env bash
# "nan" typed into a value box in jalv.gtk3 (LV2 bundle on a private JACK server with the
# dummy driver, under Xvfb) leaves the parameter as it was: the plug-in tells the host no value
# of that port, and nothing floods the host's channel from the plug-in ("buffer overflow").
# A number typed into the same box afterwards then reaches the host as the port's value, told
# a few times at most, not at every block. A screenshot after "nan" is kept as
# <prefix>-nan.png.
#
# usage: jalv_typed_nan.sh <.lv2 bundle> <display number> <box centre x> <box centre y>
#                          <parameter symbol> <text typed after> <its value as jalv prints it>
#                          <width>x<height> <screenshot prefix>
# exit 77 (skipped) when Xvfb, jalv.gtk3, JACK, xdotool or ImageMagick's import is missing.
# Run it through tools/e2e/in_private_shm.sh: the plug-in opens the product's shared objects.
set -euo pipefail

[ $# -eq 9 ] || { sed -n '2,13p' "$0"; exit 2; }
bundle=$(realpath "$1")
display=$2
box_x=$3
box_y=$4
parameter=$5
typed=$6
expected=$7
size=$8
prefix=$(realpath -m "$9")

source "$(dirname "$0")/jalv_editor_common.sh"
open_editor_test "$bundle" "$display" "$prefix"
[ "${WIDTH}x${HEIGHT}" = "$size" ] || { echo "FAIL: editor is ${WIDTH} x ${HEIGHT}, not $size"; exit 1; }
port=$(port_of "$bundle" "$parameter")
[ -n "$port" ] || { echo "FAIL: $name has no port \"$parameter\""; exit 1; }

# Every value of the port the plug-in told the host, and the host's complaints of a flood.
told() { grep -c -F "<http://ardour.org/lv2/automate#parameter> \"$port\"^^xsd:int" "$work/jalv.log" || true; }
floods() { grep -ci "overflow" "$work/jalv.log" || true; }
type_into_box() { # text
    xdotool mousemove --window "$window" "$box_x" "$box_y" click 1
    sleep 1
    xdotool type --delay 50 -- "$1"
    xdotool key Return
}
changed() { [ "$(reported "$port" "$expected")" -gt 0 ]; }

before=$(told)
type_into_box nan
# Four seconds of blocks (about 190) for a flood to show, the pointer nudged meanwhile: a port
# told at every block fills jalv's channel to its editor within them.
for _ in $(seq 1 40); do
    nudge
    sleep 0.1
done
import -window root "$prefix-nan.png"
[ "$(told)" -eq "$before" ] || { echo "FAIL: after \"nan\" the plug-in told $((told - before)) values of $parameter"; exit 1; }
[ "$(floods)" -eq 0 ] || { echo "FAIL: after \"nan\" jalv reports $(floods) overflows"; exit 1; }
echo "\"nan\" left $parameter alone: no value told, no overflow"

# The box takes a number afterwards; a busy machine may open the box late, so up to three tries.
for try in 1 2 3; do
    type_into_box "$typed"
    wait_for 100 nudging changed && break
    [ "$try" -lt 3 ] || { import -window root "$prefix-after.png"; echo "FAIL: \"$typed\" typed after \"nan\" did not set $parameter to $expected"; exit 1; }
done
sleep 1
count=$(told)
[ $((count - before)) -le 3 ] || { echo "FAIL: $parameter told $((count - before)) times for one typed value"; exit 1; }
[ "$(floods)" -eq 0 ] || { echo "FAIL: jalv reports $(floods) overflows"; exit 1; }
kill -0 "$jalv_pid" || { echo "FAIL: jalv.gtk3 died"; exit 1; }
echo "ok: \"$typed\" then set $parameter to $expected, told $((count - before)) time(s); screenshot: $prefix-nan.png"
