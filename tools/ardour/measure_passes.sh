#!/usr/bin/env bash
# Measures, in Ardour 7 (ardour7-lua, "None (Dummy)" backend, 48 kHz, the plug-ins' default
# settings but the lookahead), what a Receiver does when the timeline is played over again in
# one Ardour process, and prints one table:
#   - mute: the scene exported, the voice's second word muted (its own region), exported
#     again: how deep the music is ducked where the muted word was in the second export (its
#     least gain from 250 ms before the word to 250 ms after it; 0 = no duck), and how far the
#     two exports' music differs (largest difference in 10 ms windows; 0 = the same music);
#   - lookahead: exported with lookahead 1000 ms, the Receiver's lookahead changed to 200 ms
#     while stopped, exported again: when the duck starts before each word (ms from the word's
#     start; a value at the word before's end or the export's start means the music never came
#     back in between) and when the music is back within 0.5 dB after each word's end, against
#     the export with lookahead OFF at the same buffer size (rows "mute ... OFF", export 1); a
#     fresh 200 ms export leads by 200 ms minus a block and releases as OFF does;
#   - loop: played in a loop over 0 to 10 s, the second word muted in pass 1 after it played:
#     the music's median gain in the middle of each word in each pass (Ardour's meters are not
#     used: a level meter written in Lua, quorrin-level.lua, sits after the Receiver and on the
#     dry music);
#   - live (with --live only; up to 4 minutes a row): transport stopped, the dummy backend's sine
#     on both tracks' inputs, the voice's input on for 3 s and off: the duck, and the seconds
#     from the voice's end until the music is back within 0.5 dB (">" when it was not within
#     QUORRIN_LIVE_LIMIT seconds, 240 by default).
# Ardour crashes are run again as in the tests (ardour_common.sh); a case that crashed every
# time shows "not measured".
#
# usage: measure_passes.sh [--live] <bundle folder> [<quorrin-ardour-scene>]
#   <bundle folder>: a folder holding the bundles (QuorrinSend_II.vst3, QuorrinReceiver_II.lv2,
#   ...; the first editions' too, for their row) anywhere below it, a build tree for one;
#   the scene tool defaults to build/tools/ardour/quorrin-ardour-scene of this repository.
# Runs in a /dev/shm of its own.
set -euo pipefail

repo=$(cd "$(dirname "$0")/../.." && pwd)
[ "${QUORRIN_IN_PRIVATE_SHM:-0}" = 1 ] || exec "$repo/tools/e2e/in_private_shm.sh" --required "$0" "$@"

live=0
if [ "${1:-}" = --live ]; then
    live=1
    shift
fi
[ $# -ge 1 ] || { sed -n 's/^# usage: /usage: /p' "$0"; exit 2; }
bundles=$(realpath "$1")
scene=$(realpath "${2:-$repo/build/tools/ardour/quorrin-ardour-scene}")

bundle() { find "$bundles" -name "$1" -type d -not -path '*/CMakeFiles/*' | head -n 1; }
found=()
for name in QuorrinSend_II.vst3 QuorrinReceiver_II.vst3 QuorrinSend_II.lv2 QuorrinReceiver_II.lv2 \
    QuorrinSend.lv2 QuorrinReceiver.lv2; do
    path=$(bundle $name)
    [ -n "$path" ] || { [[ $name == *_II* ]] && { echo "no $name under $bundles"; exit 1; }; continue; }
    found+=("$path")
done

. "$repo/tools/ardour/ardour_common.sh"
ardour_setup "${found[@]}"
mkdir -p "$HOME/.config/ardour7/scripts"
cp "$ardour_dir/quorrin-level.lua" "$HOME/.config/ardour7/scripts/"

buffer=1024
ardour_scene_session "$work/scene"

# One case in a subshell of its own (a crash in every run ends only that case): label, mode,
# edition (II or I), format, buffer, lookahead choice, edit. Leaves <label>.figures and
# <label>.log, or <label>.out telling why not.
measure() {
    local label=$1 mode=$2 edition=$3 format=$4 choice=$6 edit=${7:-}
    (
        buffer=$5
        case $edition-$format in
            II-LV2) send_id=urn:quorrindsp:QuorrinSend_II receiver_id=urn:quorrindsp:QuorrinReceiver_II ;;
            II-VST3) send_id=SEND+QuorrinPLUS receiver_id=RECEIVE+QuorrinPLUS ;;
            I-LV2) send_id=urn:quorrindsp:QuorrinSend receiver_id=urn:quorrindsp:QuorrinReceiver ;;
        esac
        cp -a "$work/scene" "$work/$label"
        if [ "$mode" = loop ]; then
            # A loop range over 0 to 10 s (Ardour's Lua cannot make one).
            sed -i 's|<Locations/>|<Locations><Location id="90001" name="Loop" start="a0" end="a2822400000" flags="IsAutoLoop" locked="0" timestamp="0" cue="0"/></Locations>|' \
                "$work/$label/quorrin.ardour"
        fi
        ardour_env=(QUORRIN_EDIT="$edit" QUORRIN_LIVE_LIMIT="${QUORRIN_LIVE_LIMIT:-240}")
        exports=0
        [ "$mode" != passes ] || exports=2
        ardour "$mode" "$work/$label" "$format" "$choice" $exports "$work/out-$label"
        printf '%s\n' "${figures:-}" > "$work/$label.figures"
        cp "$work/ardour.log" "$work/$label.log"
        if [ $exports = 2 ]; then
            "$scene" compare "$work/out-$label/1/export.wav" "$work/out-$label/2/export.wav" >> "$work/$label.figures"
        fi
    ) > "$work/$label.out" 2>&1 || true
    [ -f "$work/$label.figures" ] || echo "  $label: not measured: $(grep -v -e Segmentation -e Aborted "$work/$label.out" | tail -n 1)" >&2
}

field() { grep -o "\b$2=[^ ]*" "$work/$1.figures" 2> /dev/null | sed -n "${3:-1}s/.*=//p"; }
lookahead_name() { case $1 in 0) echo OFF ;; 3) echo "200 ms" ;; 5) echo "1000 ms" ;; esac; }

rows=()
row() {
    local cell line="|"
    for cell; do line+=" $cell |"; done
    rows+=("$line")
}

echo "measuring (about $((live ? 15 : 4)) minutes)..." >&2
for spec in "II LV2 256 0" "II LV2 256 3" "II LV2 1024 0" "II LV2 1024 3" "II VST3 1024 0" "II VST3 1024 3" \
    "I LV2 1024 0" "I LV2 1024 3"; do
    read -r edition format size choice <<< "$spec"
    [ "$edition" = II ] || [ -n "$(bundle QuorrinReceiver.lv2)" ] || continue
    label=mute-$edition-$format-$size-$choice
    measure "$label" passes "$edition" "$format" "$size" "$choice" mute
    if [ -f "$work/$label.figures" ]; then
        row "mute, $([ "$edition" = II ] && echo "Receiver II" || echo "first edition")" "$format $size" \
            "$(lookahead_name "$choice")" \
            "word 2 ducked $(field "$label" word2_depth_db 1) dB in export 1; least gain there in export 2: $(field "$label" word2_least_db 2) dB; the exports' music differs by $(field "$label" music_difference_db) dB"
    else
        row "mute" "$format $size" "$(lookahead_name "$choice")" "not measured"
    fi
done

for size in 256 1024; do
    label=lookahead-LV2-$size
    measure "$label" passes II LV2 "$size" 5 "lookahead 3"
    off=mute-II-LV2-$size-0
    if [ -f "$work/$label.figures" ]; then
        row "lookahead changed between exports, export 2" "LV2 $size" "1000 → 200 ms" \
            "onset word 1 / 2: $(field "$label" word1_onset_ms 2) / $(field "$label" word2_onset_ms 2) ms (OFF: $(field $off word1_onset_ms 1) / $(field $off word2_onset_ms 1)); back within 0.5 dB after word 1 / 2: $(field "$label" word1_release_ms 2) / $(field "$label" word2_release_ms 2) ms (OFF: $(field $off word1_release_ms 1) / $(field $off word2_release_ms 1)); the exports' music differs by $(field "$label" music_difference_db) dB; latency after the change: $(sed -n 's/^latency //p' "$work/$label.log" | tail -n 1)"
    else
        row "lookahead changed between exports" "LV2 $size" "1000 → 200 ms" "not measured"
    fi
done

label=loop-LV2-1024-3
measure "$label" loop II LV2 1024 3
if [ -f "$work/$label.log" ]; then
    passes=$(awk '$1 == "level" {
            w = $3 >= 1.6 && $3 <= 2.8 ? 1 : $3 >= 5.2 && $3 <= 5.8 ? 2 : 0
            if (w) v[$2, w, ++n[$2, w]] = $4
        }
        function median(p, w,    i, j, t, m) {
            m = n[p, w]; if (!m) return "-"
            for (i = 1; i <= m; ++i) for (j = i + 1; j <= m; ++j) if (v[p, w, j] < v[p, w, i]) { t = v[p, w, i]; v[p, w, i] = v[p, w, j]; v[p, w, j] = t }
            return sprintf("%.1f", v[p, w, int((m + 1) / 2)])
        }
        END { for (p = 1; p <= 3; ++p) printf "%spass %d: word 1 %s dB, word 2 %s dB", (p > 1 ? "; " : ""), p, median(p, 1), median(p, 2) }' \
        "$work/$label.log")
    row "loop 0–10 s, word 2 muted at 7 s of pass 1" "LV2 1024" "200 ms" "$passes"
else
    row "loop 0–10 s" "LV2 1024" "200 ms" "not measured"
fi

if [ $live = 1 ]; then
    for size in 64 256 1024; do
        label=live-VST3-$size
        measure "$label" live II VST3 "$size" 0
        if [ -f "$work/$label.log" ] && grep -q '^live back' "$work/$label.log"; then
            back=$(sed -n 's/^live back //p' "$work/$label.log")
            awk -v b="$back" -v l="${QUORRIN_LIVE_LIMIT:-240}" 'BEGIN { exit !(b > l) }' && back=">$back"
            row "live input, transport stopped" "VST3 $size" "OFF" \
                "ducked $(sed -n 's/^live ducked //p' "$work/$label.log") dB; back within 0.5 dB $back s after the voice's end"
        else
            row "live input, transport stopped" "VST3 $size" "OFF" "not measured"
        fi
    done
fi

echo "| case | format, buffer | lookahead | figures |"
echo "|---|---|---|---|"
printf '%s\n' "${rows[@]}"
