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

work=$(mktemp -d)
export HOME="$work/home"
mkdir -p "$HOME"
export DISPLAY=":$display"
export JACK_DEFAULT_SERVER="quorrin-editor-$$"
export JACK_NO_START_SERVER=1
pids=() # the processes this script started, stopped in reverse order
stop() { # pid: TERM, wait up to 5 s, then KILL
    kill "$1" 2> /dev/null || return 0
    timeout 5 tail --pid="$1" -f /dev/null 2> /dev/null || kill -9 "$1" 2> /dev/null || true
}
cleanup() {
    local status=$?
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do stop "${pids[i]}"; done
    rm -rf /dev/shm/jack_*"$JACK_DEFAULT_SERVER"* 2> /dev/null || true
    if [ "$status" -ne 0 ]; then
        for log in "$work"/*.log; do echo "--- $(basename "$log")"; tail -n 30 "$log"; done
    fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Waits up to `tries` tenths of a second for a command to succeed.
wait_for() { # tries, command...
    local tries=$1
    shift
    for ((i = 0; i < tries; i++)); do
        "$@" > /dev/null 2>&1 && return 0
        sleep 0.1
    done
    return 1
}

[ ! -e "/tmp/.X$display-lock" ] || { echo "FAIL: display :$display is in use"; exit 1; }
Xvfb "$DISPLAY" -screen 0 1024x768x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 100 xdotool getdisplaygeometry || { echo "FAIL: Xvfb did not start"; exit 1; }

jackd --name "$JACK_DEFAULT_SERVER" --no-realtime -d dummy -r 48000 -p 1024 > "$work/jackd.log" 2>&1 &
pids+=($!)
jack_wait --wait --timeout 15 > /dev/null 2>&1 || { echo "FAIL: JACK server did not start"; exit 1; }

uri=$(LV2_PATH=$(dirname "$bundle") lv2ls | head -n 1)
[ -n "$uri" ] || { echo "FAIL: lv2ls finds no plug-in in $bundle"; exit 1; }
name=$(sed -n 's/.*doap:name "\(.*\)".*/\1/p' "$bundle"/*.ttl | head -n 1)
[ -n "$name" ] || { echo "FAIL: no doap:name in $bundle"; exit 1; }

# jalv prints line by line what the plug-in and its editor say to each other (-d).
LV2_PATH=$(dirname "$bundle") stdbuf -oL -eL jalv.gtk3 -d --jack-name=qeditor "$uri" > "$work/jalv.log" 2>&1 &
pids+=($!)

# The editor's own window. JUCE talks to the X server over a connection of its own, so its
# windows carry another client's id base than the GTK windows jalv frames them with.
client_base() { echo $(($1 & ~0x1fffff)); }
window=""
for _ in $(seq 1 300); do
    gtk_window=$(xdotool search --onlyvisible --pid "${pids[-1]}" --name . 2> /dev/null | head -n 1 || true)
    if [ -n "$gtk_window" ]; then
        for candidate in $(xdotool search --onlyvisible --pid "${pids[-1]}" 2> /dev/null || true); do
            [ "$(client_base "$candidate")" -ne "$(client_base "$gtk_window")" ] && window=$candidate
        done
    fi
    [ -n "$window" ] && break
    kill -0 "${pids[-1]}" 2> /dev/null || { echo "FAIL: jalv.gtk3 ended before showing the editor"; exit 1; }
    sleep 0.1
done
[ -n "$window" ] || { echo "FAIL: jalv.gtk3 shows no editor of \"$name\""; exit 1; }

eval "$(xdotool getwindowgeometry --shell "$window")"
echo "editor window $window: ${WIDTH} x ${HEIGHT}"
[ "$WIDTH" -eq "$want_width" ] && [ "$HEIGHT" -eq "$want_height" ] ||
    { echo "FAIL: editor is ${WIDTH} x ${HEIGHT}, not ${want_width} x ${want_height}"; exit 1; }

# The parameter's port; no change of it may be reported before the click.
port=$(LV2_PATH=$(dirname "$bundle") lv2info "$uri" | awk -v symbol="$parameter" '
    $1 == "Port" { index_ = $2 + 0 } $1 == "Symbol:" && $2 == symbol { print index_; exit }')
[ -n "$port" ] || { echo "FAIL: $name has no port \"$parameter\""; exit 1; }
automate="http://ardour.org/lv2/automate"
reported() {
    grep -A1 -F "<$automate#parameter> \"$port\"^^xsd:int" "$work/jalv.log" |
        grep -c -F "<$automate#value> \"$expected\"" || true
}
[ "$(reported)" -eq 0 ] || { echo "FAIL: $parameter was $expected before the click"; exit 1; }

xdotool mousemove --window "$window" "$click_x" "$click_y" click 1
changed=false
for _ in $(seq 1 100); do
    if [ "$(reported)" -gt 0 ]; then
        changed=true
        break
    fi
    sleep 0.1
done

mkdir -p "$(dirname "$screenshot")"
import -window root "$screenshot"
kill -0 "${pids[-1]}" || { echo "FAIL: jalv.gtk3 died"; exit 1; }
$changed || { echo "FAIL: the click at ($click_x, $click_y) did not set $parameter to $expected"; exit 1; }
echo "the click at ($click_x, $click_y) set $parameter to $expected; screenshot: $screenshot"
