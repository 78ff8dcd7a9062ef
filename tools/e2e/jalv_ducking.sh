#!/usr/bin/env bash
# A host we did not write: jalv runs the Send II and the Receiver II LV2 bundles as two
# JACK clients (two processes) on a private JACK server with the dummy driver (no audio
# device). jack_metro feeds the Send a voice-like tone, 2 s on and 3 s off, and the
# Receiver a steady tone; quorrin-jack-capture records the Receiver's output next to both
# sources, and the recording must show the music lowered while the voice sounds and
# restored after. The recorder keeps the whole recording in memory, so it cannot drop audio;
# a recording during which JACK lost cycles (xruns: the machine was too busy to run the
# graph in time) that fails the check is recorded once more, and the test says so.
#
# usage: jalv_ducking.sh <Send II .lv2 bundle> <Receiver II .lv2 bundle> <quorrin-testhost>
#                        <quorrin-jack-capture>
# QUORRIN_JALV_SEND_STATE / QUORRIN_JALV_RECEIVER_STATE: a saved-state folder for jalv -l.
# exit 77 (skipped) when JACK, jalv or the JACK tools are missing.
set -euo pipefail

send_bundle=$(realpath "$1")
receiver_bundle=$(realpath "$2")
testhost=$3
capture=$4
record_seconds=${QUORRIN_JALV_SECONDS:-16}

for tool in jackd jalv jack_metro jack_connect jack_lsp jack_wait lv2ls; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool not installed"; exit 77; }
done

source "$(dirname "$0")/jack_common.sh"
start_jack 48000 1024

# Each bundle alone on LV2_PATH, so jalv loads exactly the bundle under test.
send_uri=$(uri_in "$send_bundle")
receiver_uri=$(uri_in "$receiver_bundle")
[ -n "$send_uri" ] && [ -n "$receiver_uri" ] || { echo "FAIL: lv2ls finds no plug-in in the bundles"; exit 1; }

# jalv reads commands on stdin and ends at its end: hold a pipe open for it.
mkfifo "$work/stdin"
exec 3<> "$work/stdin"
LV2_PATH=$(dirname "$send_bundle") jalv -n qsend -x ${QUORRIN_JALV_SEND_STATE:+-l "$QUORRIN_JALV_SEND_STATE"} "$send_uri" <&3 > "$work/jalv-send.log" 2>&1 &
pids+=($!)
LV2_PATH=$(dirname "$receiver_bundle") jalv -n qrecv -x ${QUORRIN_JALV_RECEIVER_STATE:+-l "$QUORRIN_JALV_RECEIVER_STATE"} "$receiver_uri" <&3 > "$work/jalv-receiver.log" 2>&1 &
pids+=($!)

jack_metro -n voice -b 12 -f 330 -D 2000 -a 1 -d 1 -A 0.5 > "$work/voice.log" 2>&1 &
pids+=($!)
jack_metro -n music -b 60 -f 220 -D 999 -a 1 -d 1 -A 0.3 > "$work/music.log" 2>&1 &
pids+=($!)

audio_ports() { # client, input|output
    jack_lsp -p "$1:" 2> /dev/null | awk -v dir="$2" '
        /^[^\t]/ { port = $0 }
        /properties:/ && index($0, dir ",") { print port }'
}
for _ in $(seq 1 150); do
    if [ "$(audio_ports qsend input | wc -l)" -ge 2 ] && [ "$(audio_ports qrecv output | wc -l)" -ge 2 ] \
        && [ -n "$(audio_ports voice output)" ] && [ -n "$(audio_ports music output)" ]; then
        break
    fi
    sleep 0.1
done
mapfile -t send_in < <(audio_ports qsend input | grep -v -i -e control -e '_in$' -e ':in$' | head -n 2)
mapfile -t receiver_in < <(audio_ports qrecv input | grep -v -i -e control -e ':in$' | head -n 2)
mapfile -t receiver_out < <(audio_ports qrecv output | grep -v -i -e control -e ':out$' -e latency | head -n 2)
voice_port=$(audio_ports voice output)
music_port=$(audio_ports music output)
[ "${#send_in[@]}" -eq 2 ] && [ "${#receiver_in[@]}" -eq 2 ] && [ "${#receiver_out[@]}" -ge 1 ] \
    || { echo "FAIL: jalv clients lack audio ports"; jack_lsp -p; exit 1; }

for port in "${send_in[@]}"; do jack_connect "$voice_port" "$port"; done
for port in "${receiver_in[@]}"; do jack_connect "$music_port" "$port"; done

# Prints the recorder's line; ends the test when the recording could not be made.
record() { # attempt
    echo "recording ${record_seconds} s of ${receiver_out[0]}, $music_port and $voice_port"
    local status=0
    "$capture" "$work/recording-$1.wav" "$record_seconds" "${receiver_out[0]}" "$music_port" "$voice_port" \
        > "$work/capture-$1.log" 2>&1 || status=$?
    cat "$work/capture-$1.log"
    [ "$status" -eq 0 ] || { echo "FAIL: the recording could not be made"; exit 1; }
}
judge() { # attempt
    "$testhost" analyze --wav "$work/recording-$1.wav" --output-channel 0 --music-channel 1 --voice-channel 2 \
        --min-duck 10 --max-rest 1 --settle-ms 700 --rest-ms 1800 ${QUORRIN_JALV_VERBOSE:+--verbose}
}
xruns_in() { sed -n 's/.*, xruns \([0-9]*\)$/\1/p' "$work/capture-$1.log"; }

record 1
# Both plug-in processes must still be running: neither crashed along the way.
kill -0 "${pids[0]}" "${pids[1]}" || { echo "FAIL: a jalv process died"; exit 1; }
judge 1 && exit 0
# Only a recording during which JACK lost cycles is taken again: otherwise the plug-ins
# had every cycle in time, and the failure is theirs.
lost=$(xruns_in 1)
[ "${lost:-0}" -gt 0 ] || { echo "FAIL: the music does not duck as it should, and JACK lost no cycle"; exit 1; }
echo "JACK lost cycles while recording (xruns: $lost, the machine is busy): recording once more"
record 2
kill -0 "${pids[0]}" "${pids[1]}" || { echo "FAIL: a jalv process died"; exit 1; }
judge 2 || { echo "FAIL: the second recording fails too (xruns: $(xruns_in 2))"; exit 1; }
echo "ok on the second recording"
