#!/usr/bin/env bash
# Validates one built bundle with pluginval (the validator JUCE projects run in CI) at
# strictness level 10, its GUI tests on a virtual X display (Xvfb), either once in the usual
# order ("plain") or five times in shuffled order ("shuffled": --repeat 5 --randomise).
# pluginval's JUCE host finds LV2 bundles under ~/.lv2 only, so the bundle is linked into a
# HOME of this run's own; run it in a private /dev/shm (in_private_shm.sh).
#
# usage: validate.sh <pluginval> <plain|shuffled> <bundle (.vst3 or .lv2)>
# exit 77 (skipped) when pluginval was not built or Xvfb is missing.
set -euo pipefail

pluginval=$1
mode=$2
bundle=$(realpath "$3")

[ -x "$pluginval" ] || { echo "skipped: pluginval not built ($pluginval)"; exit 77; }
command -v Xvfb > /dev/null || { echo "skipped: Xvfb not installed (package xvfb)"; exit 77; }

work=$(mktemp -d)
xvfb=""
trap '[ -z "$xvfb" ] || kill "$xvfb" 2> /dev/null; rm -rf "$work"' EXIT
export HOME=$work/home
mkdir -p "$HOME/.lv2"

case "$bundle" in
    *.lv2)
        ln -s "$bundle" "$HOME/.lv2/"
        target=$(LV2_PATH=$HOME/.lv2 lv2ls | head -n 1)
        [ -n "$target" ] || { echo "FAIL: lv2ls finds no plug-in in $bundle"; exit 1; }
        ;;
    *) target=$bundle ;;
esac

args=(--strictness-level 10)
[ "$mode" = shuffled ] && args+=(--repeat 5 --randomise)

# A display of this run's own, at a number far from the usual ones (a program without DISPLAY
# tries :0). Xvfb takes a number by creating its lock file, which only one server can do;
# the run owns the display once that file names its server and the socket is there.
start_xvfb() {
    local n
    for _ in $(seq 30); do
        n=$((300 + RANDOM % 600))
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp -noreset > "$work/xvfb.log" 2>&1 &
        xvfb=$!
        for _ in $(seq 100); do
            kill -0 "$xvfb" 2> /dev/null || break
            if [ -S "/tmp/.X11-unix/X$n" ] && [ "$(tr -d ' \n' < "/tmp/.X$n-lock" 2> /dev/null)" = "$xvfb" ]; then
                export DISPLAY=":$n"
                return 0
            fi
            sleep 0.1
        done
        kill "$xvfb" 2> /dev/null || true
        xvfb=""
    done
    return 1
}
start_xvfb || { echo "FAIL: Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }

# run <name> <extra pluginval arguments...>: one pluginval run; its log is $work/<name>.log.
run() {
    local name=$1 status=0
    shift
    "$pluginval" "${args[@]}" "$@" --validate "$target" > "$work/$name.log" 2>&1 || status=$?
    if [ $status -ne 0 ]; then
        echo "FAIL: pluginval ($mode, $name) rejects $(basename "$bundle"), exit status $status:"
        grep -e '^!!!' -e 'Random seed' -e 'FAILED' "$work/$name.log" | head -n 40
        exit 1
    fi
}

case "$bundle" in
    *.lv2)
        # JUCE 7.0.5's LV2 host queues every event a plug-in sends, UI or not, in a buffer that
        # only a 60 Hz message-thread timer empties, and re-creates the plug-in at every prepare.
        # pluginval keeps one instance through all its tests, so after its fuzzing each of the
        # allocation test's 15 prepares restores a dozen changed values, and whether the host's
        # buffer grows on the audio thread depends on when its timer fires. The allocation test
        # therefore runs on an instance of its own, after the others.
        alloc="Allocations during process"
        printf '%s\n' "$alloc" > "$work/skip-allocations"
        run all-but-allocations --disabled-tests "$work/skip-allocations"
        sed -n 's|^Starting tests in: pluginval / \(.*\)\.\.\.$|\1|p' "$work/all-but-allocations.log" \
            | grep -v -x -F "$alloc" | sort -u > "$work/skip-others"
        run allocations --disabled-tests "$work/skip-others"
        grep -q "Starting tests in: pluginval / $alloc" "$work/allocations.log" \
            || { echo "FAIL: pluginval did not run \"$alloc\" on $(basename "$bundle")"; exit 1; }
        ;;
    *) run all ;;
esac
echo "ok: pluginval ($mode, strictness 10) passes $(basename "$bundle")"
