# Sourced by the editor tests in jalv.gtk3: a display of its own (Xvfb), a private JACK
# server with the dummy driver (tools/e2e/jack_common.sh: work, pids, cleanup), and the
# plug-in's editor shown by jalv.gtk3, which prints line by line what the plug-in and its
# editor say to each other (-d).
#
# Sets: DISPLAY, uri, name (the plug-in's doap:name), jalv_pid, window (the editor's X
# window), frame (the GTK window around it), X, WIDTH and HEIGHT (its place and size). The
# JACK client is named "qeditor" and its log is $work/jalv.log unless told otherwise.

source "$(dirname "${BASH_SOURCE[0]}")/../e2e/jack_common.sh"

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

# JUCE reads its X events only when new data reaches its connection: an event that Xlib had
# already queued during a round trip of JUCE's own waits for the next one. A user's hand
# moves the pointer and the next one comes; a test waiting for a click's effect moves it one
# pixel and back between its looks (busy machines show such a stuck click now and then).
nudge() {
    xdotool mousemove_relative 1 0
    xdotool mousemove_relative -- -1 0
}
# A command that nudges the pointer when it fails: waited for with wait_for, the pointer
# moves between the looks.
nudging() {
    "$@" && return 0
    nudge
    return 1
}

running() { # pid: alive, not a zombie waiting to be reaped
    local state
    state=$(ps -o stat= -p "$1" 2> /dev/null) && [ "${state:0:1}" != Z ]
}
start_display() { # first display number tried [<width>x<height>, 1024x768 unless given]
    # Another program (another test run, a user's own Xvfb) may hold the number: the next
    # hundreds are tried then, and a server of ours that gave up on a number taken meanwhile
    # does not count, whichever server answered the probe.
    local number=$1 xvfb
    for ((try = 0; try < 20; try++, number += 100)); do
        [ ! -e "/tmp/.X$number-lock" ] || continue
        export DISPLAY=":$number"
        # -noreset: a server that resets when its last client leaves (the probe below) may
        # turn away a client that connects during the reset.
        Xvfb "$DISPLAY" -screen 0 "${2:-1024x768}x24" -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
        xvfb=$!
        if wait_for 100 xdotool getdisplaygeometry && running $xvfb; then
            pids+=($xvfb)
            return 0
        fi
        kill $xvfb 2> /dev/null || true
    done
    echo "FAIL: Xvfb did not start on a display of its own"
    exit 1
}

# The editor's own window. JUCE talks to the X server over a connection of its own, so its
# windows carry another client's id base than the GTK windows jalv frames them with.
client_base() { echo $(($1 & ~0x1fffff)); }
gtk_frame() { # the top-level GTK window of jalv (--all: of this process, and named)
    xdotool search --all --maxdepth 1 --onlyvisible --pid "$jalv_pid" --name . 2> /dev/null | head -n 1 || true
}
juce_windows() { # the visible windows of JUCE's connection (the editor, any open menu)
    local gtk_window candidate
    gtk_window=$(gtk_frame)
    [ -n "$gtk_window" ] || return 0
    for candidate in $(xdotool search --onlyvisible --pid "$jalv_pid" 2> /dev/null || true); do
        [ "$(client_base "$candidate")" -eq "$(client_base "$gtk_window")" ] || echo "$candidate"
    done
}

# GTK may still place a window it has just shown: the move is made until it holds.
move_editor_to() { # x
    xdotool windowmove "$frame" "$1" 0 && eval "$(xdotool getwindowgeometry --shell "$window")" && [ "$X" -eq "$1" ]
}

open_editor() { # bundle [JACK client name [log [x]]]
    local bundle=$1 client=${2:-qeditor} log=${3:-$work/jalv.log} x=${4:-0}
    uri=$(uri_in "$bundle")
    [ -n "$uri" ] || { echo "FAIL: lv2ls finds no plug-in in $bundle"; exit 1; }
    name=$(sed -n 's/.*doap:name "\(.*\)".*/\1/p' "$bundle"/*.ttl | head -n 1)
    [ -n "$name" ] || { echo "FAIL: no doap:name in $bundle"; exit 1; }

    LV2_PATH=$(dirname "$bundle") stdbuf -oL -eL jalv.gtk3 -d --jack-name="$client" "$uri" > "$log" 2>&1 &
    jalv_pid=$!
    pids+=($jalv_pid)

    window=""
    for _ in $(seq 1 300); do
        window=$(juce_windows | tail -n 1)
        [ -n "$window" ] && break
        kill -0 "$jalv_pid" 2> /dev/null || { echo "FAIL: jalv.gtk3 ended before showing the editor"; exit 1; }
        sleep 0.1
    done
    [ -n "$window" ] || { echo "FAIL: jalv.gtk3 shows no editor of \"$name\""; exit 1; }
    frame=$(gtk_frame)
    [ "$x" -eq 0 ] || wait_for 50 move_editor_to "$x" || { echo "FAIL: the editor did not move to x = $x"; exit 1; }
    eval "$(xdotool getwindowgeometry --shell "$window")"
    echo "editor window $window at ($X, $Y): ${WIDTH} x ${HEIGHT}"
}

# What most editor tests start with: the tools they need (skipped, exit 77, where one is
# missing), a HOME of the run's own and the folder of the screenshots, a display, a JACK server
# at 48 kHz and the plug-in's editor.
open_editor_test() { # bundle, display number, screenshot prefix [, further tools needed...]
    local tool
    for tool in Xvfb jalv.gtk3 jackd jack_wait lv2ls lv2info xdotool import "${@:4}"; do
        command -v "$tool" > /dev/null || { echo "skipped: $tool not installed"; exit 77; }
    done
    export HOME="$work/home"
    mkdir -p "$HOME" "$(dirname "$3")"
    start_display "$2"
    start_jack 48000 1024
    open_editor "$1"
}

# The index of the plug-in's port with the given symbol. awk reads lv2info's output to its end:
# leaving early would end lv2info by SIGPIPE, and the pipeline would fail (pipefail).
port_of() { # bundle, symbol
    LV2_PATH=$(dirname "$1") lv2info "$uri" | awk -v symbol="$2" '
        $1 == "Port" { index_ = $2 + 0 } $1 == "Symbol:" && $2 == symbol && !found { print index_; found = 1 }'
}

# How often the plug-in told the host that a port took a value (as jalv prints the value,
# e.g. 1.0): the "finalize" message of Ardour's automation extension that carries it, in the
# log of the jalv process (the first one's unless told).
reported() { # port, value [log]
    local automate="http://ardour.org/lv2/automate"
    grep -A1 -F "<$automate#parameter> \"$1\"^^xsd:int" "${3:-$work/jalv.log}" |
        grep -c -F "<$automate#value> \"$2\"" || true
}

# How many of JUCE's windows besides the editor are open (a menu is one).
menus() { juce_windows | grep -cvx "$window" || true; }
menu_open() { [ "$(menus)" -eq 1 ]; }
# A click on the box at box_x, box_y opens its menu. The box shows it asynchronously, late on a
# busy machine: the box is clicked again only when no menu came within three seconds.
opens_menu() {
    for _ in 1 2 3; do
        xdotool mousemove --window "$window" "$box_x" "$box_y" click 1
        wait_for 30 nudging menu_open && return 0
    done
    return 1
}

# The preset box's save dialog, opened from the box at box_x, box_y: a click opens its menu,
# and with nothing selected the first Down lands on "Default", the next skips the separator.
save_dialog() { xdotool search --onlyvisible --name '^Save Preset$' 2> /dev/null | head -n 1; }
save_dialog_open() { [ -n "$(save_dialog)" ]; }
open_save_dialog() { # screenshot to keep when it fails
    opens_menu || { echo "FAIL: a click on the preset box opens no menu"; exit 1; }
    xdotool key Down Down Return
    wait_for 100 nudging save_dialog_open || { import -window root "$1"; echo "FAIL: no save dialog"; exit 1; }
    sleep 1
    # JUCE's own dialog (where no zenity or kdialog is installed) gives its "file:" box no
    # focus: a click on it, in the middle of the dialog's width and 64 pixels above its
    # bottom, does.
    eval "$(xdotool getwindowgeometry --shell "$(save_dialog)" | sed 's/^/DIALOG_/')"
    xdotool mousemove --window "$(save_dialog)" $((DIALOG_WIDTH / 2)) $((DIALOG_HEIGHT - 64)) click 1
    sleep 0.5
}
