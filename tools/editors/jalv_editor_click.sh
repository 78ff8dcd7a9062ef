#!/usr/bin/env bash
# A host we did not write shows a plug-in's own editor: jalv.gtk3 runs an LV2 bundle on a
# private JACK server (dummy driver) under Xvfb. The editor's window must have the size given
# (800 x 600 unless said otherwise); a
# click at (x, y) in it must reach the plug-in as a change of one parameter, which JUCE's LV2
# wrapper reports to the host as a patch:Set message (jalv -d prints those). With a text to
# type, the click opens a value box and the text typed into it, then Return, must make that
# change. The screenshot of the display after the change is kept at the path given.
#
# usage: jalv_editor_click.sh [--look <x> <y> <w> <h> <colour shown> <colour not shown> <after s>]
#                             [--partner]
#                             <.lv2 bundle> <display number> <x> <y> <parameter symbol>
#                             <expected value as jalv prints it, e.g. 1.0> <screenshot.png>
#                             [<width>x<height> [<text to type after the click>]]
# With --look, the area (x, y, w, h) of the editor must, the given seconds after the change,
# show the first colour (e.g. "#ffb52e") and not the second; the screenshot is taken then.
# With --partner, a second instance of the plug-in, in a jalv.gtk3 process of its own on the
# same JACK server and the same /dev/shm, gets the same change in its own editor (placed
# beside the first) after the first; the look is then checked on both editors.
# exit 77 (skipped) when Xvfb, jalv.gtk3, JACK, xdotool or ImageMagick is missing.
#
# The plug-in opens the product's shared-memory objects: run it through
# tools/e2e/in_private_shm.sh, or hold the lock that the end-to-end tests share.
set -euo pipefail

usage() { sed -n '2,23p' "$0"; exit 2; }
look=()
partner=false
while [ $# -gt 0 ]; do
    case "$1" in
        --look)
            [ $# -ge 8 ] || usage
            look=("${@:2:7}")
            shift 8
            ;;
        --partner)
            partner=true
            shift
            ;;
        *) break ;;
    esac
done
[ $# -ge 7 ] && [ $# -le 9 ] || usage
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

for tool in Xvfb jalv.gtk3 jackd jack_wait lv2ls xdotool import convert; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool not installed"; exit 77; }
done

source "$(dirname "$(realpath "$0")")/../e2e/jack_common.sh"
export HOME="$work/home"
mkdir -p "$HOME"
export DISPLAY=":$display"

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

# Two editors side by side with a partner.
screen=1024x768
$partner && screen=$((2 * want_width + 64))x768
[ ! -e "/tmp/.X$display-lock" ] || { echo "FAIL: display :$display is in use"; exit 1; }
Xvfb "$DISPLAY" -screen 0 "${screen}x24" -nolisten tcp > "$work/xvfb.log" 2>&1 &
pids+=($!)
wait_for 100 xdotool getdisplaygeometry || { echo "FAIL: Xvfb did not start"; exit 1; }

start_jack 48000 1024

uri=$(uri_in "$bundle")
[ -n "$uri" ] || { echo "FAIL: lv2ls finds no plug-in in $bundle"; exit 1; }
name=$(sed -n 's/.*doap:name "\(.*\)".*/\1/p' "$bundle"/*.ttl | head -n 1)
[ -n "$name" ] || { echo "FAIL: no doap:name in $bundle"; exit 1; }

# The parameter's URI as the wrapper writes it.
property="<$uri:$parameter>"
reported() { # log: how often the change was reported in it
    grep -A1 -F "patch:property $property" "$1" | grep -c -F "patch:value \"$expected\"" || true
}

# Starts jalv.gtk3 with the plug-in's editor at (x, 0); sets `window` to the editor's own
# window and `frame` to the GTK window jalv frames it with. jalv prints line by line what
# the plug-in and its editor say to each other (-d) into the log.
client_base() { echo $(($1 & ~0x1fffff)); }
# GTK may still place a window it has just shown: the move is made until it holds.
move_to() { # x
    xdotool windowmove "$frame" "$1" 0 &&
        eval "$(xdotool getwindowgeometry --shell "$window")" && [ "$X" -eq "$1" ]
}
start_editor() { # JACK client name, log, x
    LV2_PATH=$(dirname "$bundle") stdbuf -oL -eL jalv.gtk3 -d --jack-name="$1" "$uri" > "$2" 2>&1 &
    pids+=($!)
    # JUCE talks to the X server over a connection of its own, so its windows carry another
    # client's id base than the GTK windows jalv frames them with.
    window=""
    frame=""
    for _ in $(seq 1 300); do
        frame=$(xdotool search --all --maxdepth 1 --onlyvisible --pid "${pids[-1]}" --name . 2> /dev/null |
            head -n 1 || true)
        if [ -n "$frame" ]; then
            for candidate in $(xdotool search --onlyvisible --pid "${pids[-1]}" 2> /dev/null || true); do
                [ "$(client_base "$candidate")" -ne "$(client_base "$frame")" ] && window=$candidate
            done
        fi
        [ -n "$window" ] && break
        kill -0 "${pids[-1]}" 2> /dev/null || { echo "FAIL: jalv.gtk3 ended before showing the editor"; exit 1; }
        sleep 0.1
    done
    [ -n "$window" ] || { echo "FAIL: jalv.gtk3 shows no editor of \"$name\""; exit 1; }
    [ "$3" -eq 0 ] || wait_for 50 move_to "$3" || { echo "FAIL: the editor did not move to x = $3"; exit 1; }

    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "editor window $window at ($X, $Y): ${WIDTH} x ${HEIGHT}"
    [ "$WIDTH" -eq "$want_width" ] && [ "$HEIGHT" -eq "$want_height" ] ||
        { echo "FAIL: editor is ${WIDTH} x ${HEIGHT}, not ${want_width} x ${want_height}"; exit 1; }
    # No change of the parameter may be reported before the click.
    [ "$(reported "$2")" -eq 0 ] || { echo "FAIL: $parameter was $expected before the click"; exit 1; }
}

# The click (and the typing) in an editor window; sets `changed` once the log reports the change.
action="the click at ($click_x, $click_y)"
[ -z "$typed" ] || action="typing \"$typed\" at ($click_x, $click_y)"
change() { # window, log
    xdotool mousemove --window "$1" "$click_x" "$click_y" click 1
    if [ -n "$typed" ]; then
        # The box opens its text editor on the click; keys go to the window under the pointer.
        sleep 0.5
        xdotool type --delay 50 "$typed"
        xdotool key Return
    fi
    changed=false
    for _ in $(seq 1 100); do
        if [ "$(reported "$2")" -gt 0 ]; then
            changed=true
            break
        fi
        sleep 0.1
    done
}

# Pixels of the look's area close to a colour, in an editor window's own picture.
near() { # picture, colour
    convert "$1" -crop "${look[2]}x${look[3]}+${look[0]}+${look[1]}" +repage -alpha off \
        -fuzz 12% -fill white -opaque "$2" -fill black +opaque white -format '%[fx:round(mean*w*h)]' info:
}
check_look() { # window, which editor
    import -window "$1" "$work/editor.png"
    local shown not_shown
    shown=$(near "$work/editor.png" "${look[4]}")
    not_shown=$(near "$work/editor.png" "${look[5]}")
    echo "$2: area ${look[2]}x${look[3]} at (${look[0]}, ${look[1]}): $shown pixels near ${look[4]}, $not_shown near ${look[5]}"
    [ "$shown" -ge 10 ] && [ "$not_shown" -le 2 ] ||
        { echo "FAIL: $2 does not show ${look[4]} without ${look[5]} ${look[6]} s after the change"; exit 1; }
}

start_editor qeditor "$work/jalv.log" 0
first_window=$window
first_pid=${pids[-1]}
change "$first_window" "$work/jalv.log"
$changed || { import -window root "$screenshot"; echo "FAIL: $action did not set $parameter to $expected"; exit 1; }
echo "$action set $parameter to $expected"

if $partner; then
    start_editor qpartner "$work/jalv-partner.log" $((want_width + 32))
    partner_window=$window
    change "$partner_window" "$work/jalv-partner.log"
    $changed || { echo "FAIL: in the partner's editor, $action did not set $parameter to $expected"; exit 1; }
    echo "and in the partner's editor"
fi

[ ${#look[@]} -gt 0 ] && sleep "${look[6]}"
mkdir -p "$(dirname "$screenshot")"
import -window root "$screenshot"
kill -0 "$first_pid" || { echo "FAIL: jalv.gtk3 died"; exit 1; }
! $partner || kill -0 "${pids[-1]}" || { echo "FAIL: the partner's jalv.gtk3 died"; exit 1; }
echo "screenshot: $screenshot"
[ ${#look[@]} -gt 0 ] || exit 0

check_look "$first_window" "the editor"
! $partner || check_look "$partner_window" "the partner's editor"
