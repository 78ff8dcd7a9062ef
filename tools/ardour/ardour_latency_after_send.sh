#!/usr/bin/env bash
# Send II and Receiver II in Ardour 7, headless (ardour7-lua on its "None (Dummy)" backend, as
# in ardour_lookahead.sh), with a plug-in of large latency after the Send on the voice track, as
# a limiter or a linear-phase equaliser after it would be: a delay that reports its delay as
# latency (quorrin-delay.lua). Ardour then runs the Send that latency ahead of the Receiver, so
# the Send's records reach the bus that many samples before the Receiver's window reaches them.
# Within a ring lap of the Send's blocks, every word must still duck the music 15 +- 0.5 dB, and
# the voice and the music of the export lie in line with their dry copies to the sample
# (Ardour's latency compensation takes the delay in). Rows: LV2 at a 64-sample buffer 2400
# samples ahead (37.5 blocks, lookahead OFF) and 12288 ahead (192 blocks, 200 ms); 19200 ahead
# (400 ms) in LV2 at 256 (75 blocks, OFF), in VST3 at 256 (200 ms) and at Ardour's 1024 (18.75
# blocks, 200 ms). One export per Ardour run; each row's figures are printed.
#
# usage: ardour_latency_after_send.sh <Send II .vst3> <Receiver II .vst3> <Send II .lv2>
#                                     <Receiver II .lv2> <quorrin-ardour-scene>
# exit 77 (skipped) when Ardour 7 is not installed, or when it crashed in every run of a row.
set -euo pipefail

scene=$5
. "$(dirname "$0")/ardour_common.sh"
ardour_setup "$1" "$2" "$3" "$4"
mkdir -p "$HOME/.config/ardour7/scripts"
cp "$ardour_dir/quorrin-delay.lua" "$HOME/.config/ardour7/scripts/"

buffer=1024
ardour_scene_session "$work/scene"

results=$work/results
: > "$results"
# Rows: format, buffer size, lookahead choice (0 OFF, 3 200 ms), samples of latency after the Send.
rows="LV2 64 0 2400
LV2 64 3 12288
LV2 256 0 19200
VST3 256 3 19200
VST3 1024 3 19200"
# ardour7-lua must not read the rows: they come in on descriptor 3.
while read -r format buffer choice after <&3; do
    if [ "$format" = LV2 ]; then
        send_id=urn:quorrindsp:QuorrinSend_II receiver_id=urn:quorrindsp:QuorrinReceiver_II
    else
        send_id=SEND+QuorrinPLUS receiver_id=RECEIVE+QuorrinPLUS
    fi
    label=$format-$buffer-$choice-$after
    cp -a "$work/scene" "$work/$label"
    ardour_env=(QUORRIN_LATENCY_AFTER_SEND="$after")
    ardour plugins "$work/$label" "$format" "$choice" 1 "$work/out-$label"
    [ "$block" = "$buffer" ] || { echo "FAIL: Ardour ran $block-sample blocks, not $buffer"; exit 1; }
    sed -n 's/^route latency/  route latency/p' "$work/ardour.log"
    echo "$format $buffer $choice $after $figures" | tee -a "$results"
done 3<<< "$rows"

awk '
    {
        label = $1 " at " $2 " samples, lookahead " ($3 == 0 ? "OFF" : "200 ms") ", " $4 " samples after the Send (" $4 / $2 " blocks)"
        words = 0
        delete value
        for (i = 5; i <= NF; ++i) {
            split($i, kv, "=")
            value[kv[1]] = kv[2] + 0
            if (kv[1] ~ /^word[0-9]+_depth_db$/) ++words
        }
        if (value["voice_lag"] != 0 || value["music_lag"] != 0) {
            printf "FAIL: %s: voice %d, music %d samples off their dry copies\n", label, value["voice_lag"], value["music_lag"]
            bad = 1
        }
        if (words < 2) { printf "FAIL: %s: %d words measured, not the two of the scene\n", label, words; bad = 1 }
        for (w = 1; w <= words; ++w) {
            depth = value["word" w "_depth_db"]
            if (depth > -14.5 || depth < -15.5) {
                printf "FAIL: %s: word %d: the music at %.2f dB in its middle, not -15 +- 0.5\n", label, w, depth
                bad = 1
            }
        }
    }
    END { exit bad }' "$results" || exit 1

echo "ok: with a plug-in of large latency after the Send, every word ducks fully and stays in line, LV2 and VST3"
