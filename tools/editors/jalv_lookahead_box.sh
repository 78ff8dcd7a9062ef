#!/usr/bin/env bash
# A Receiver's lookahead box in a host that keeps calling blocks while its transport stands:
# jalv.gtk3 runs the LV2 bundle on a private JACK server (dummy driver) under Xvfb.
#   - Transport stopped, blocks running: a click on the box opens its menu; "200 ms*" chosen
#     with the keys reaches the host as the "lookahead" port's value (jalv -d prints the
#     plug-in's message) and as the latency JACK shows for the plug-in's ports (9600 frames).
#   - Transport rolling: a click on the box opens nothing.
#   - Stopped again: the box opens again.
# Screenshots of the open menu and of the box while rolling are kept as <prefix>-menu.png
# and <prefix>-rolling.png.
#
# usage: jalv_lookahead_box.sh <Receiver .lv2 bundle> <display number> <box centre x> <box centre y>
#                              <screenshot prefix>
# exit 77 (skipped) when Xvfb, jalv.gtk3, JACK, xdotool or ImageMagick's import is missing.
# Run it through tools/e2e/in_private_shm.sh: the plug-in opens the product's shared objects.
set -euo pipefail

[ $# -eq 5 ] || { sed -n '2,16p' "$0"; exit 2; }
bundle=$(realpath "$1")
display=$2
box_x=$3
box_y=$4
prefix=$(realpath -m "$5")
rate=48000

source "$(dirname "$0")/jalv_editor_common.sh"
open_editor_test "$bundle" "$display" "$prefix" jack_lsp jack_transport
port=$(port_of "$bundle" lookahead)
[ -n "$port" ] || { echo "FAIL: $name has no lookahead port"; exit 1; }

# The plug-in has heard the transport when jalv has sent it a position with that speed.
heard_speed() { grep -A4 '^## Position ##' "$work/jalv.log" | grep 'time:speed' | tail -n 1 | grep -qF "\"$1\""; }
latency() { jack_lsp -l qeditor:audio_out_1 | sed -n 's/.*playback latency = \[ \([0-9]*\) .*/\1/p'; }
latency_is() { [ "$(latency)" = "$1" ]; }
chosen() { [ "$(reported "$port" "$1")" -gt 0 ]; }

wait_for 100 heard_speed 0.0 || { echo "FAIL: jalv told the plug-in no stopped transport"; exit 1; }
# Blocks run all the while: a box that waited for them to stop would stay shut.
opens_menu || { echo "FAIL: with the transport stopped, a click on the box opens no menu"; exit 1; }
import -window root "$prefix-menu.png"
# The menu opens on the current choice, "OFF"; three items down is "200 ms*".
xdotool key Down Down Down Return
wait_for 50 nudging chosen 3.0 ||
    { echo "FAIL: the choice of 200 ms did not reach the host"; exit 1; }
wait_for 50 latency_is $((rate / 5)) ||
    { echo "FAIL: JACK shows a latency of $(latency) frames, not $((rate / 5))"; exit 1; }
echo "stopped: the menu opened, 200 ms reached the host, JACK shows $(latency) frames of latency"

echo play | jack_transport > /dev/null 2>&1 || true
wait_for 100 heard_speed 1.0 || { echo "FAIL: jalv told the plug-in no rolling transport"; exit 1; }
# The editor shuts the box on its next ticks, and closes a menu that opened before they came:
# no menu may be open two seconds after the click.
sleep 1
xdotool mousemove --window "$window" "$box_x" "$box_y" click 1
for _ in $(seq 1 20); do
    nudge
    sleep 0.1
done
import -window root "$prefix-rolling.png"
[ "$(menus)" -eq 0 ] || { echo "FAIL: with the transport rolling, a click on the box opens its menu"; exit 1; }
echo "rolling: a click opens nothing"

echo stop | jack_transport > /dev/null 2>&1 || true
wait_for 100 heard_speed 0.0 || { echo "FAIL: jalv told the plug-in no stopped transport"; exit 1; }
opens_menu || { echo "FAIL: stopped again, a click on the box opens no menu"; exit 1; }
xdotool key Escape
kill -0 "$jalv_pid" || { echo "FAIL: jalv.gtk3 died"; exit 1; }
echo "ok: stopped again, the menu opens; screenshots: $prefix-menu.png, $prefix-rolling.png"
