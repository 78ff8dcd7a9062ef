#!/usr/bin/env bash
# What a Send II publishes while jalv plays it with the JACK transport rolling: jalv tells a
# plug-in the transport position only when it changes state, so the Send must follow the
# timeline between those updates. The transport is located to a known frame and started;
# the records on the bus (read from the ring itself) must then carry the host's positions:
# known, starting at or after that frame, each one block after the one before (now and then
# more, where the dummy driver lost a block, never less), and no further on than the
# transport can have rolled.
#
# usage: jalv_transport.sh <Send II .lv2 bundle> <quorrin-bus-records>
# exit 77 (skipped) when JACK, jalv or the JACK tools are missing. Run it in a private
# /dev/shm (in_private_shm.sh): it reads the machine-wide bus object.
set -euo pipefail

send_bundle=$(realpath "$1")
records=$2
rate=48000
period=256
start_frame=480000

for tool in jackd jalv jack_transport jack_wait lv2ls; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool not installed"; exit 77; }
done

source "$(dirname "$0")/jack_common.sh"
start_jack $rate $period

send_uri=$(uri_in "$send_bundle")
[ -n "$send_uri" ] || { echo "FAIL: lv2ls finds no plug-in in $send_bundle"; exit 1; }

mkfifo "$work/stdin"
exec 3<> "$work/stdin"
LV2_PATH=$(dirname "$send_bundle") jalv -n qsend -x "$send_uri" <&3 > "$work/jalv-send.log" 2>&1 &
pids+=($!)

# The Send publishes from its first block on: wait for its ring.
publishing() { "$records" > "$work/rings.log" 2> /dev/null && grep -q '^ring ' "$work/rings.log"; }
for _ in $(seq 1 100); do
    publishing && break
    sleep 0.1
done
publishing || { echo "FAIL: the Send publishes nothing"; exit 1; }

started=$(date +%s.%N)
printf 'locate %d\nplay\n' $start_frame | jack_transport > "$work/transport.log" 2>&1 || true

# Enough blocks for the whole ring to have been written since the transport started.
ring_blocks=256
sleep "$(awk -v n=$ring_blocks -v p=$period -v r=$rate 'BEGIN { printf "%.2f", 1.5 * n * p / r + 0.5 }')"
"$records" > "$work/records.log"
elapsed=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
kill -0 "${pids[0]}" || { echo "FAIL: jalv died"; exit 1; }

awk -v start=$start_frame -v rate=$rate -v elapsed="$elapsed" -v period=$period '
    $1 == "record" {
        ++n
        if ($3 == "unknown") { ++unknown; next }
        # Each ring on its own: a Send may publish to several. A step of more than one
        # block is the transport moving on while a block was lost (an xrun of the dummy
        # driver); a step back or a repeat is a fault.
        if ($2 in prev) {
            if ($3 < prev[$2] + prevSamples[$2]) ++back
            else if ($3 > prev[$2] + prevSamples[$2]) ++jumps
        }
        if ($3 + 0 < start) ++early
        if ($3 + 0 > max) max = $3 + 0
        prev[$2] = $3 + 0; prevSamples[$2] = $4 + 0; ++known
    }
    END {
        limit = start + elapsed * rate + 4 * period
        printf "records %d, known positions %d, unknown %d, back or repeated %d, skipped ahead %d, before the start %d, last %d (at most %d)\n",
            n, known, unknown, back, jumps, early, max, limit
        fail = n < 64 || unknown > 0 || back > 0 || jumps > n / 20 || early > 0 || max > limit
        exit fail
    }' "$work/records.log" || { echo "FAIL: the records do not carry the transport position"; exit 1; }
echo "ok: the Send stamps its records with the rolling transport position"
