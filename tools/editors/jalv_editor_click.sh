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
#                             [--partner] [--junk <text> <value never reported>]
#                             <.lv2 bundle> <display number> <x> <y> <parameter symbol>
#                             <expected value as jalv prints it, e.g. 1.0> <screenshot.png>
#                             [<width>x<height> [<text to type after the click>]]
# With --look, the area (x, y, w, h) of the editor must, the given seconds after the change,
# show the first colour (e.g. "#ffb52e") and not the second; the screenshot is taken then.
# With --partner, a second instance of the plug-in, in a jalv.gtk3 process of its own on the
# same JACK server and the same /dev/shm, gets the same change in its own editor (placed
# beside the first) after the first; the look is then checked on both editors.
# With --junk (and a text to type), that text is typed into the value box first, then Return:
# the parameter must keep its value, so the value given (what the junk would have set) is
# never reported, also not once the real text has been taken after it.
# exit 77 (skipped) when Xvfb, jalv.gtk3, JACK, xdotool or ImageMagick is missing.
#
# The plug-in opens the product's shared-memory objects: run it through
# tools/e2e/in_private_shm.sh, or hold the lock that the end-to-end tests share.
set -euo pipefail

usage() { sed -n '2,27p' "$0"; exit 2; }
look=()
partner=false
junk=()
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
        --junk)
            [ $# -ge 3 ] || usage
            junk=("$2" "$3")
            shift 3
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
[ ${#junk[@]} -eq 0 ] || [ -n "$typed" ] || usage
want_width=${size%x*}
want_height=${size#*x}

for tool in Xvfb jalv.gtk3 jackd jack_wait lv2ls lv2info xdotool import convert; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool not installed"; exit 77; }
done

source "$(dirname "$0")/jalv_editor_common.sh"
export HOME="$work/home"
mkdir -p "$HOME"
# Two editors side by side with a partner.
screen=1024x768
! $partner || screen=$((2 * want_width + 64))x768
start_display "$display" "$screen"
start_jack 48000 1024

# An editor of its own jalv process (JACK client name, log, x); no change of the parameter
# may be reported before the click.
show_editor() {
    open_editor "$bundle" "$1" "$2" "$3"
    [ "$WIDTH" -eq "$want_width" ] && [ "$HEIGHT" -eq "$want_height" ] ||
        { echo "FAIL: editor is ${WIDTH} x ${HEIGHT}, not ${want_width} x ${want_height}"; exit 1; }
    port=$(port_of "$bundle" "$parameter")
    [ -n "$port" ] || { echo "FAIL: $name has no port \"$parameter\""; exit 1; }
    [ "$(reported "$port" "$expected" "$2")" -eq 0 ] || { echo "FAIL: $parameter was $expected before the click"; exit 1; }
}

# Waits up to ten seconds for the host to hear the change (log).
changed_in() { [ "$(reported "$port" "$expected" "$1")" -gt 0 ]; }
heard() { wait_for 100 nudging changed_in "$1"; }

# The click (and the typing) in an editor window; sets `changed` once the log reports it.
action="the click at ($click_x, $click_y)"
[ -z "$typed" ] || action="typing \"$typed\" at ($click_x, $click_y)"
change() { # window, log
    changed=false
    if [ -z "$typed" ]; then
        xdotool mousemove --window "$1" "$click_x" "$click_y" click 1
        ! heard "$2" || changed=true
        return 0
    fi
    # The box opens its text editor on the click; keys go to the window under the pointer. A
    # busy machine may open it only after the keys were sent: typing the same value again is
    # harmless, so up to three tries.
    if [ ${#junk[@]} -gt 0 ]; then
        xdotool mousemove --window "$1" "$click_x" "$click_y" click 1
        sleep 1
        xdotool type --delay 50 "${junk[0]}"
        xdotool key Return
        sleep 1
    fi
    for try in 1 2 3; do
        xdotool mousemove --window "$1" "$click_x" "$click_y" click 1
        sleep "$try"
        xdotool type --delay 50 "$typed"
        xdotool key Return
        if heard "$2"; then
            changed=true
            return 0
        fi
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

mkdir -p "$(dirname "$screenshot")"
show_editor qeditor "$work/jalv.log" 0
first_window=$window
first_pid=$jalv_pid
change "$first_window" "$work/jalv.log"
$changed || { import -window root "$screenshot"; echo "FAIL: $action did not set $parameter to $expected"; exit 1; }
echo "$action set $parameter to $expected"
if [ ${#junk[@]} -gt 0 ]; then
    [ "$(reported "$port" "${junk[1]}")" -eq 0 ] ||
        { import -window root "$screenshot"; echo "FAIL: typing \"${junk[0]}\" set $parameter to ${junk[1]}"; exit 1; }
    echo "typing \"${junk[0]}\" before it left $parameter alone (never ${junk[1]})"
fi

if $partner; then
    show_editor qpartner "$work/jalv-partner.log" $((want_width + 32))
    partner_window=$window
    change "$partner_window" "$work/jalv-partner.log"
    $changed || { echo "FAIL: in the partner's editor, $action did not set $parameter to $expected"; exit 1; }
    echo "and in the partner's editor"
fi

[ ${#look[@]} -eq 0 ] || sleep "${look[6]}"
import -window root "$screenshot"
kill -0 "$first_pid" || { echo "FAIL: jalv.gtk3 died"; exit 1; }
! $partner || kill -0 "$jalv_pid" || { echo "FAIL: the partner's jalv.gtk3 died"; exit 1; }
echo "screenshot: $screenshot"
[ ${#look[@]} -gt 0 ] || exit 0
check_look "$first_window" "the editor"
! $partner || check_look "$partner_window" "the partner's editor"
