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

here=$(cd "$(dirname "$0")" && pwd)
send_vst3=$(realpath "$1")
receiver_vst3=$(realpath "$2")
send_lv2=$(realpath "$3")
receiver_lv2=$(realpath "$4")
scene=$5
records=$6
first_edition=0
if [ $# -ge 10 ] && [ -e "$7" ] && [ -e "$8" ] && [ -e "$9" ] && [ -e "${10}" ]; then
    first_edition=1
    send1_vst3=$(realpath "$7")
    receiver1_vst3=$(realpath "$8")
    send1_lv2=$(realpath "$9")
    receiver1_lv2=$(realpath "${10}")
fi
scanner=/usr/lib/ardour7/ardour-vst3-scanner

for tool in ardour7-lua "$scanner"; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool not installed (Debian package ardour)"; exit 77; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Ardour's own settings, caches and export preset under a HOME of this run's own.
export HOME=$work/home
mkdir -p "$HOME/.config/ardour7/export" "$work/vst3" "$work/lv2"
cp "$here/quorrin-export.preset" "$HOME/.config/ardour7/export/"
cat > "$HOME/.config/ardour7/config" << CONFIG
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="plugin-path-vst3" value="$work/vst3"/>
  </Config>
</Ardour>
CONFIG
ln -s "$send_vst3" "$receiver_vst3" "$work/vst3/"
ln -s "$send_lv2" "$receiver_lv2" "$work/lv2/"
if [ $first_edition = 1 ]; then
    ln -s "$send1_vst3" "$receiver1_vst3" "$work/vst3/"
    ln -s "$send1_lv2" "$receiver1_lv2" "$work/lv2/"
fi
# The bundles under test, and the LV2 specifications (plug-in classes) of the system.
export LV2_PATH=$work/lv2:/usr/lib/lv2

# The scanner crashes now and then with our four bundles (1 of 40 runs measured): up to three tries.
for attempt in 1 2 3; do
    LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -q "$work"/vst3/*.vst3 > "$work/scan.log" 2>&1 && break
    [ $attempt != 3 ] || { echo "FAIL: Ardour's VST3 scanner"; cat "$work/scan.log"; exit 1; }
    echo "  Ardour's VST3 scanner stopped without finishing; again"
done
[ "$(find "$HOME/.cache/ardour7" -name '*.v3i' | wc -l)" = "$(find "$work/vst3" -name '*.vst3' | wc -l)" ] \
    || { echo "FAIL: Ardour's VST3 scanner indexed no bundle"; cat "$work/scan.log"; exit 1; }

# One ardour7-lua run: mode session format lookahead exports export-folder, the plug-ins named
# by $send_id and $receiver_id, at the buffer size $buffer; with an export, its figures are
# left in $figures. Ardour 7.3's
# Lua exporter now and then corrupts its own heap, also with none of our plug-ins loaded
# (measured under load: 8 of 12 runs of two exports each crashed, 4 of 12 of one export), so
# every run exports at most once; and now and then it writes garbage into any of the four
# tracks, the dry copies included, which no plug-in touches. A run that crashes or whose export
# is damaged is run again from the session as it was before, up to eight times; a run that
# never finishes leaves the test undecided (skipped), since the crash is Ardour's; an export
# damaged every time fails the test. A run counts once it has saved (where it saves) and
# written its export.
ardour() {
    local attempt status=0 run_mode=$1 run_exports=$5
    finished() {
        grep -qx done "$work/ardour.log" \
            || { { [ "$run_mode" = open ] || grep -qx saved "$work/ardour.log"; } \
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
        QUORRIN_MODE=$1 QUORRIN_SESSION=$2 QUORRIN_FORMAT=$3 QUORRIN_LOOKAHEAD=$4 QUORRIN_EXPORTS=$5 QUORRIN_EXPORT=$6 \
            QUORRIN_BUFFER=$buffer \
            QUORRIN_SEND=$send_id QUORRIN_RECEIVER=$receiver_id \
            timeout 300 ardour7-lua "$here/session.lua" > "$work/ardour.log" 2>&1 || true
        if finished; then
            [ "$5" != 0 ] || break
            status=0
            figures=$("$scene" measure "$6/1/export.wav" 2> "$work/measure.log") || status=$?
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
        ardour create "$session" $format $choice 0 ""
        "$scene" scene "$work/voice.wav" "$work/music.wav"
        for name in voice music; do
            source=$(find "$session/interchange" -name "quorrin-$name.wav")
            [ -n "$source" ] || { echo "FAIL: no source quorrin-$name.wav"; exit 1; }
            cp "$work/$name.wav" "$source"
        done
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
