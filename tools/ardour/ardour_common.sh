# shellcheck shell=bash
# What the Ardour tests and the Ardour measurements share, sourced by them (bash).
#
# ardour_setup <bundle>...
#     skips (exit 77) where Ardour 7 is not installed; makes this run's folder $work (removed
#     on exit), with Ardour's own settings, caches and export preset under a HOME of its own,
#     the bundles given linked into this run's plug-in folders and the VST3 ones indexed by
#     Ardour's own scanner.
# ardour_scene_session <session>
#     a new saved session with the voice, music and dry tracks, the scene written into its two
#     sources (the scene tool is $scene).
# ardour <mode> <session> <format> <lookahead choice> <exports> <export folder>
#     one ardour7-lua run of session.lua (modes: see there), the plug-ins named by $send_id and
#     $receiver_id, at the buffer size $buffer, with $ardour_env passed on to it; leaves each
#     export's figures ("quorrin-ardour-scene measure") in $figures, one line each, and the
#     block size Ardour ran in $block. Ardour's crashes and damaged exports are run again.

ardour_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ardour_scanner=/usr/lib/ardour7/ardour-vst3-scanner
ardour_env=()

ardour_setup() {
    local tool attempt bundle
    for tool in ardour7-lua "$ardour_scanner"; do
        command -v "$tool" > /dev/null || { echo "skipped: $tool not installed (Debian package ardour)"; exit 77; }
    done

    work=$(mktemp -d)
    trap 'rm -rf "$work"' EXIT

    # Ardour's own settings, caches and export preset under a HOME of this run's own.
    export HOME=$work/home
    mkdir -p "$HOME/.config/ardour7/export" "$work/vst3" "$work/lv2"
    cp "$ardour_dir/quorrin-export.preset" "$HOME/.config/ardour7/export/"
    cat > "$HOME/.config/ardour7/config" << CONFIG
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="plugin-path-vst3" value="$work/vst3"/>
  </Config>
</Ardour>
CONFIG
    for bundle in "$@"; do
        bundle=$(realpath "$bundle")
        case $bundle in
            *.vst3) ln -s "$bundle" "$work/vst3/" ;;
            *) ln -s "$bundle" "$work/lv2/" ;;
        esac
    done
    # The bundles under test, and the LV2 specifications (plug-in classes) of the system.
    export LV2_PATH=$work/lv2:/usr/lib/lv2

    # The scanner crashes now and then with our four bundles (1 of 40 runs measured): up to three tries.
    for attempt in 1 2 3; do
        LD_LIBRARY_PATH=/usr/lib/ardour7 "$ardour_scanner" -q "$work"/vst3/*.vst3 > "$work/scan.log" 2>&1 && break
        [ $attempt != 3 ] || { echo "FAIL: Ardour's VST3 scanner"; cat "$work/scan.log"; exit 1; }
        echo "  Ardour's VST3 scanner stopped without finishing; again"
    done
    [ "$(find "$HOME/.cache/ardour7" -name '*.v3i' | wc -l)" = "$(find "$work/vst3" -name '*.vst3' | wc -l)" ] \
        || { echo "FAIL: Ardour's VST3 scanner indexed no bundle"; cat "$work/scan.log"; exit 1; }
}

ardour_scene_session() {
    local name source
    ardour create "$1" LV2 0 0 ""
    [ -f "$work/voice.wav" ] || "$scene" scene "$work/voice.wav" "$work/music.wav"
    for name in voice music; do
        source=$(find "$1/interchange" -name "quorrin-$name.wav")
        [ -n "$source" ] || { echo "FAIL: no source quorrin-$name.wav"; exit 1; }
        cp "$work/$name.wav" "$source"
    done
}

# Ardour 7.3's Lua exporter now and then corrupts its own heap, also with none of our plug-ins
# loaded (measured under load: 8 of 12 runs of two exports each crashed, 4 of 12 of one
# export), so a run exports as seldom as it can; and now and then it writes garbage into any of
# the four tracks, the dry copies included, which no plug-in touches. A run that crashes or
# whose export is damaged is run again from the session as it was before, up to eight times; a
# run that never finishes leaves the test undecided (skipped), since the crash is Ardour's; an
# export damaged every time fails the test. A run counts once it has saved (where it saves) and
# written its exports.
ardour() {
    local attempt n line status=0 run_mode=$1 run_exports=$5
    finished() {
        grep -qx done "$work/ardour.log" \
            || { { [ "$run_mode" = open ] || [ "$run_mode" = passes ] || grep -qx saved "$work/ardour.log"; } \
                && grep -qx "exported $run_exports" "$work/ardour.log"; }
    }
    rm -rf "$2.before"
    [ ! -d "$2" ] || cp -a "$2" "$2.before"
    for attempt in 1 2 3 4 5 6 7 8; do
        rm -rf "$6"
        # Each run is a host started afresh: in this run's own /dev/shm, nothing is left of
        # the plug-ins of the run before, which leaves without tearing them down.
        [ "${QUORRIN_IN_PRIVATE_SHM:-0}" != 1 ] || find /dev/shm -mindepth 1 -delete
        # The plug-ins added take the number 3 (choice index 2) from the counters.
        if [ "$1" = plugins ] && [ "${QUORRIN_IN_PRIVATE_SHM:-0}" = 1 ]; then
            printf '\002\000\000\000' | tee /dev/shm/qwtvelmar3_RecAssignment > /dev/shm/qwtvelmar3_BusAssignment
        fi
        if [ "$attempt" -gt 1 ]; then
            rm -rf "$2"
            [ ! -d "$2.before" ] || cp -a "$2.before" "$2"
        fi
        env QUORRIN_MODE="$1" QUORRIN_SESSION="$2" QUORRIN_FORMAT="$3" QUORRIN_LOOKAHEAD="$4" \
            QUORRIN_EXPORTS="$5" QUORRIN_EXPORT="$6" QUORRIN_BUFFER="${buffer:-1024}" \
            QUORRIN_SEND="${send_id:-}" QUORRIN_RECEIVER="${receiver_id:-}" "${ardour_env[@]}" \
            timeout 300 ardour7-lua "$ardour_dir/session.lua" > "$work/ardour.log" 2>&1 || true
        if finished; then
            [ "$5" != 0 ] || break
            status=0
            figures=""
            for n in $(seq 1 "$5"); do
                line=$("$scene" measure "$6/$n/export.wav" 2> "$work/measure.log") || { status=$?; break; }
                figures=$figures${figures:+$'\n'}$line
            done
            [ $status = 3 ] || break
            echo "  $(cat "$work/measure.log") ($1 $3, lookahead choice $4); again"
            continue
        fi
        grep -q '^FAIL' "$work/ardour.log" && break
        echo "  ardour7-lua stopped without finishing ($1 $3, lookahead choice $4); again"
    done
    if ! finished; then
        if grep -q '^FAIL' "$work/ardour.log"; then
            echo "FAIL: ardour7-lua ($1 $3, lookahead choice $4):"
            grep -v -e 'call-slot' -e 'MP3' "$work/ardour.log" | tail -n 20
            exit 1
        fi
        echo "SKIP: ardour7-lua crashed in every one of $attempt runs ($1 $3, lookahead choice $4):"
        grep -v -e 'call-slot' -e 'MP3' "$work/ardour.log" | tail -n 5
        exit 77
    fi
    [ $status = 0 ] || { echo "FAIL: $3 export ($1, lookahead choice $4): $(cat "$work/measure.log")"; exit 1; }
    sed -n "s/^latency/  $3 lookahead choice $4, $1: latency/p" "$work/ardour.log"
    block=$(sed -n 's/^block //p' "$work/ardour.log")
}
