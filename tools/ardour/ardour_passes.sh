#!/usr/bin/env bash
# Send II and Receiver II in Ardour 7, headless (ardour7-lua on its "None (Dummy)" backend, as
# in ardour_lookahead.sh), exported twice in one Ardour process with an edit between the two
# passes over the timeline: what the first pass published must not duck the music of the second.
#   - The voice's second word muted (its own region): the second export shows no duck there
#     (the music within 0.5 dB of its dry copy from 250 ms before the word to 250 ms after it),
#     while the first word still ducks 15 +- 0.5 dB. LV2 at a 256-sample buffer with lookahead
#     OFF and 200 ms, VST3 at Ardour's 1024 with 200 ms.
#   - The Receiver's lookahead changed from 1000 to 200 ms while stopped (LV2, 256 samples;
#     the Send adopts it by itself, Ardour's latencies follow): the second export ducks each word
#     200 ms earlier than the export with lookahead OFF above, within one block, and gives the
#     music back after each word's end as that export does (within one block and one 64-sample
#     measuring window), not held down for the old lookahead.
# Both exports of every run lie in line with their dry copies to the sample, and the first
# export ducks both words 15 +- 0.5 dB. Each run's figures are printed.
#
# usage: ardour_passes.sh <Send II .vst3> <Receiver II .vst3> <Send II .lv2> <Receiver II .lv2>
#                         <quorrin-ardour-scene>
# exit 77 (skipped) when Ardour 7 is not installed, or when it crashed in every run of a case.
set -euo pipefail

scene=$5
. "$(dirname "$0")/ardour_common.sh"
ardour_setup "$1" "$2" "$3" "$4"

buffer=1024
ardour_scene_session "$work/scene"

results=$work/results
: > "$results"
# Rows: format, buffer size, lookahead choice of the first export (0 OFF, 3 200 ms, 5 1000 ms),
# the edit before the second. The row with lookahead OFF comes before the lookahead change,
# which is held against it.
rows="LV2 256 0 mute
LV2 256 3 mute
VST3 1024 3 mute
LV2 256 5 lookahead 3"
# ardour7-lua must not read the rows: they come in on descriptor 3.
while read -r format buffer choice edit <&3; do
    if [ "$format" = LV2 ]; then
        send_id=urn:quorrindsp:QuorrinSend_II receiver_id=urn:quorrindsp:QuorrinReceiver_II
    else
        send_id=SEND+QuorrinPLUS receiver_id=RECEIVE+QuorrinPLUS
    fi
    label=$format-$buffer-$choice-${edit// /-}
    cp -a "$work/scene" "$work/$label"
    ardour_env=(QUORRIN_EDIT="$edit")
    ardour passes "$work/$label" "$format" "$choice" 2 "$work/out-$label"
    [ "$block" = "$buffer" ] || { echo "FAIL: Ardour ran $block-sample blocks, not $buffer"; exit 1; }
    n=0
    while read -r line; do
        n=$((n + 1))
        echo "$format $buffer $choice ${edit// /-} $n $line" | tee -a "$results"
    done <<< "$figures"
done 3<<< "$rows"

awk '
    function field(name,    i) { for (i = 6; i <= NF; ++i) if (index($i, name "=") == 1) return substr($i, length(name) + 2) + 0 }
    function ducked(depth, what) {
        if (depth > -14.5 || depth < -15.5) { printf "FAIL: %s: ducked %.2f dB, not 15 +- 0.5\n", what, -depth; bad = 1 }
    }
    {
        format = $1; buffer = $2; choice = $3; edit = $4; run = $5
        label = format " at " buffer " samples, lookahead " (choice == 0 ? "OFF" : choice == 3 ? "200 ms" : "1000 ms") \
            ", " (edit == "mute" ? "second word muted" : "lookahead changed to 200 ms") ", export " run
        if (field("voice_lag") != 0 || field("music_lag") != 0) {
            printf "FAIL: %s: voice %d, music %d samples off their dry copies\n", label, field("voice_lag"), field("music_lag")
            bad = 1
        }
        block_ms = buffer * 1000.0 / 48000
        window_ms = 64 * 1000.0 / 48000
        if (run == 1) {
            ducked(field("word1_depth_db"), label " first word")
            ducked(field("word2_depth_db"), label " second word")
            if (format == "LV2" && buffer == 256 && choice == 0)
                for (w = 1; w <= 2; ++w) { off_onset[w] = field("word" w "_onset_ms"); off_release[w] = field("word" w "_release_ms") }
            next
        }
        if (edit == "mute") {
            ducked(field("word1_depth_db"), label " first word")
            if (field("word2_least_db") < -0.5) {
                printf "FAIL: %s: the music ducked %.2f dB where the muted word was\n", label, -field("word2_least_db")
                bad = 1
            }
            next
        }
        for (w = 1; w <= 2; ++w) {
            ducked(field("word" w "_depth_db"), label " word " w)
            earlier = off_onset[w] - field("word" w "_onset_ms")
            if (earlier < 200 - block_ms || earlier > 200 + block_ms) {
                printf "FAIL: %s: word %d is ducked %.1f ms earlier than with lookahead OFF, not 200 +- %.1f\n", label, w, earlier, block_ms
                bad = 1
            }
            later = field("word" w "_release_ms") - off_release[w]
            if (later < -(block_ms + window_ms) || later > block_ms + window_ms) {
                printf "FAIL: %s: after word %d the music is back %.1f ms later than with lookahead OFF, not 0 +- %.1f\n", label, w, later, block_ms + window_ms
                bad = 1
            }
        }
    }
    END { exit bad }' "$results" || exit 1

echo "ok: a second export in one Ardour process ducks only under the voice it plays now, LV2 and VST3"
