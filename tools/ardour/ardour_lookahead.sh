#!/usr/bin/env bash
# Send II and Receiver II in Ardour 7, headless: ardour7-lua (Ardour's Lua session host) on
# its "None (Dummy)" backend, with the voice on a track with a Send II, the music on a track
# with a Receiver II, and a dry copy of each on tracks of their own. For each format (LV2,
# VST3; VST3 bundles indexed first by Ardour's own scanner) and each Receiver lookahead (OFF,
# 200 ms at Ardour's 1024-sample buffer; 1000 ms at a 64-sample buffer in LV2) a session is
# made and saved with the tracks, the scene written into its two sources, the plug-ins added,
# the lookahead set and the session exported and saved; then it is opened again and exported.
# Both exports (the one made as the plug-ins were set up, and the first after opening the
# saved session) must show:
#   - the music ducked 15 +- 0.5 dB in the middle of the first voice burst, and within 1 dB
#     of that depth to the end of each burst;
#   - processed voice and music in line with their dry copies to the sample (Ardour's
#     latency compensation matches what the plug-ins report);
#   - with a lookahead, the duck starting that much earlier than with lookahead OFF, within
#     one host block.
# The sessions with a 200 ms lookahead are opened and exported once more, in another Ardour
# run (Ardour runs the tracks on several threads, so the Receiver's and the Send's blocks of a
# cycle come in either order): the ducked music of both exports must agree within 0.01 dB in
# every 10 ms.
# And after the plug-ins are added, and again after the session is opened, Ardour's own
# controls (its generic editor and automation lanes) must show the plug-ins' values: the
# defaults, the lookahead set through Ardour, and the instance number (3) each plug-in took
# for itself as it was added.
# The figures of every export are printed, with the latency Ardour has from each plug-in and
# whether the Send's records carry positions from Ardour's LV2 host.
# Nothing is deactivated along the way. Ardour's configuration, caches and the plug-ins'
# shared objects stay in this run's own folder and /dev/shm (run it with in_private_shm.sh).
#
# With the first editions' bundles given too, a first-edition Send on the voice and a
# first-edition Receiver on the music go through the same, with lookahead OFF and 200 ms.
#
# usage: ardour_lookahead.sh <Send II .vst3> <Receiver II .vst3> <Send II .lv2> <Receiver II .lv2>
#                            <quorrin-ardour-scene> <quorrin-bus-records>
#                            [<Send .vst3> <Receiver .vst3> <Send .lv2> <Receiver .lv2>]
# exit 77 (skipped) when Ardour 7 is not installed.
set -euo pipefail

scene=$5
records=$6
bundles=("$1" "$2" "$3" "$4")
first_edition=0
if [ $# -ge 10 ] && [ -e "$7" ] && [ -e "$8" ] && [ -e "$9" ] && [ -e "${10}" ]; then
    first_edition=1
    bundles+=("$7" "$8" "$9" "${10}")
fi

. "$(dirname "$0")/ardour_common.sh"
ardour_setup "${bundles[@]}"

# Ardour's controls after a run (format, edition, lookahead choice, run): LV2 ones in the
# parameters' own units, VST3 ones normalised. The instance numbers are known only in a
# /dev/shm of this run's own.
check_controls() {
    awk -v format="$1" -v edition="$2" -v choice="$3" -v run="$4" -v numbered="${QUORRIN_IN_PRIVATE_SHM:-0}" '
        BEGIN {
            lv2 = format == "LV2"
            if (edition != "II") format = format " first edition"
            want["music", "Attack"] = lv2 ? 70 : 0.255591
            want["music", "Release"] = lv2 ? 400 : 0.423659
            want["music", "Amount"] = lv2 ? 15 : 0.612372
            want["music", "Threshold"] = lv2 ? -35 : 0.235801
            want["music", "Lookahead"] = lv2 ? choice : choice / 5
            want["voice", "Gate"] = lv2 ? -60 : 0
            if (edition == "II") want["music", "Carve Depth"] = lv2 ? 12 : 0.5
            if (numbered) want["music", "Receive "] = want["voice", "Send "] = lv2 ? 2 : 2 / 3
        }
        $1 == "control" { name = $0; sub(/^control [^ ]+ [^ ]+ /, "", name); got[$2, name] = $3 + 0 }
        END {
            for (k in want) {
                split(k, part, SUBSEP)
                if (!(k in got)) { printf "FAIL: %s %s: Ardour has no control \"%s\" on the %s track\n", format, run, part[2], part[1]; bad = 1; continue }
                shown = shown sprintf(" %s=%g", part[2], got[k])
                d = got[k] - want[k]; m = want[k] < 0 ? -want[k] : want[k]
                if (d > 1e-4 * (1 + m) || -d > 1e-4 * (1 + m)) {
                    printf "FAIL: %s %s, lookahead choice %s: Ardour shows %s on the %s track at %g, not %g\n", format, run, choice, part[2], part[1], got[k], want[k]
                    bad = 1
                }
            }
            if (!bad) printf "  %s lookahead choice %s, %s: Ardour controls%s\n", format, choice, run, shown
            exit bad
        }' "$work/ardour.log" || exit 1
}

results=$work/results
: > "$results"
# Rows: edition, format, the plug-ins' LV2 URIs or VST3 names, lookahead choices (0 OFF,
# 3 200 ms, 5 1000 ms), buffer size. A row's label stands for its format, edition and buffer in
# the results.
rows="II LV2 urn:quorrindsp:QuorrinSend_II urn:quorrindsp:QuorrinReceiver_II 0,3 1024
II VST3 SEND+QuorrinPLUS RECEIVE+QuorrinPLUS 0,3 1024
II LV2 urn:quorrindsp:QuorrinSend_II urn:quorrindsp:QuorrinReceiver_II 5 64"
if [ $first_edition = 1 ]; then
    rows="$rows
I LV2 urn:quorrindsp:QuorrinSend urn:quorrindsp:QuorrinReceiver 0,3 1024
I VST3 SEND-Quorrin RECEIVE-Quorrin 0,3 1024"
fi
# ardour7-lua must not read the rows: they come in on descriptor 3.
while read -r edition format send_id receiver_id choices buffer <&3; do
    label=$format
    [ "$edition" = II ] || label=$format-first-edition
    [ "$buffer" = 1024 ] || label=$label-buffer-$buffer
    for choice in ${choices//,/ }; do
        session=$work/$label-$choice
        ardour_scene_session "$session"
        for step in "plugins set-up" "open reopened"; do
            read -r mode what <<< "$step"
            ardour $mode "$session" $format $choice 1 "$work/out-$label-$choice-$what"
            [ "$block" = "$buffer" ] || { echo "FAIL: Ardour ran $block-sample blocks, not $buffer"; exit 1; }
            check_controls $format $edition $choice $mode
            echo "$label $choice $what $block $figures" | tee -a "$results"
        done
        # The same saved session exported by another Ardour process gives the same ducked music.
        if [ "$edition" = II ] && [ "$choice" = 3 ]; then
            ardour open "$session" $format $choice 1 "$work/out-$label-$choice-again"
            difference=$("$scene" compare "$work/out-$label-$choice-reopened/1/export.wav" \
                "$work/out-$label-$choice-again/1/export.wav")
            echo "  $label lookahead 200 ms, the saved session exported twice: $difference"
            awk -v d="${difference#*=}" 'BEGIN { exit !(d <= 0.01) }' \
                || { echo "FAIL: $label: two exports of one saved session differ by ${difference#*=} dB"; exit 1; }
        fi
    done
    # Which position Ardour's LV2 host gives the plug-ins: what the Send's records carry.
    if [ "$label" = LV2 ] && "$records" > "$work/records.log" 2> /dev/null; then
        awk '$1 == "record" { if ($3 == "unknown") ++u; else ++k } END { printf "  Ardour LV2: Send records with a position %d, without %d\n", k, u }' "$work/records.log"
    fi
done 3<<< "$rows"

# lookahead choice -> ms: 0 OFF, 3 200 ms, 5 1000 ms.
awk '
    function field(name,    i) { for (i = 5; i <= NF; ++i) if (index($i, name "=") == 1) return substr($i, length(name) + 2) + 0 }
    {
        format = $1; choice = $2; run = $3; block = $4
        ms = choice == 3 ? 200 : choice == 5 ? 1000 : 0
        lag_v = field("voice_lag"); lag_m = field("music_lag"); depth = field("depth_db"); onset = field("onset_ms"); end_db = field("end_db")
        label = format " lookahead " (ms == 0 ? "OFF" : ms " ms") ", export " run
        if (lag_v != 0 || lag_m != 0) { printf "FAIL: %s: voice %d, music %d samples off their dry copies\n", label, lag_v, lag_m; bad = 1 }
        if (depth > -14.5 || depth < -15.5) { printf "FAIL: %s: ducked %.2f dB, not 15 +- 0.5\n", label, -depth; bad = 1 }
        if (end_db - depth > 1.0) { printf "FAIL: %s: a voice burst ends with the music at %.2f dB, not within 1 dB of %.2f\n", label, end_db, depth; bad = 1 }
        # The Receiver hears only what the Send published in earlier cycles, so its duck starts
        # one block after the voice with lookahead OFF and the lookahead earlier with one.
        if (ms == 0) off[format, run] = onset
        else { want[format, run] = ms; got[format, run] = onset; blocks[format, run] = block }
    }
    END {
        for (k in got) {
            if (!(k in off)) continue # no run with lookahead OFF at this buffer size
            split(k, part, SUBSEP)
            earlier = off[k] - got[k]
            tolerance = blocks[k] * 1000.0 / 48000
            if (earlier < want[k] - tolerance || earlier > want[k] + tolerance) {
                printf "FAIL: %s lookahead %d ms, export %s: the duck starts %.1f ms earlier than with lookahead OFF, not %d +- %.1f\n",
                    part[1], want[k], part[2], earlier, want[k], tolerance
                bad = 1
            }
        }
        exit bad
    }' "$results" || exit 1

echo "ok: Ardour exports duck 15 dB, line up with the dry tracks and lead by the lookahead, LV2 and VST3"
