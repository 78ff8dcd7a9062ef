#!/usr/bin/env bash
# What a Send II publishes while jalv plays it with the JACK transport rolling: jalv tells a
# plug-in the transport position only when it changes state, so the Send must follow the
# timeline between those updates. The transport is located to a known frame and started.
# A JACK client of ours (quorrin-jack-cycles) runs after jalv in each cycle and logs the
# position JACK handed out for the cycle beside the record the Send published in it: the
# two must be the same in every cycle, also after cycles that a busy machine lost (xruns),
# where the transport moves on without the Send. The records on the bus (read from the ring
# itself) must also be known, each after the one before, and no further on than the transport
# can have rolled.
#
# usage: jalv_transport.sh <Send II .lv2 bundle> <quorrin-bus-records> <quorrin-jack-cycles>
# exit 77 (skipped) when JACK, jalv or the JACK tools are missing. Run it in a private
# /dev/shm (in_private_shm.sh): it reads the machine-wide bus object.
set -euo pipefail

send_bundle=$(realpath "$1")
records=$2
cycles=$3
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

# One pass: the transport located and started, the cycles of the whole ring and more logged
# from its first rolling cycle, then the ring read; both judged. Leaves the transport stopped.
rolling_cycles=512
pass() { # number
    local log="$work/cycles-$1.log"
    "$cycles" qsend $rolling_cycles > "$log" 2> "$work/cycles-errors-$1.log" &
    local cycles_pid=$!
    pids+=($cycles_pid)
    for _ in $(seq 1 100); do
        grep -q '^following ' "$log" && break
        kill -0 $cycles_pid 2> /dev/null || break
        sleep 0.1
    done
    grep -q '^following ' "$log" || { echo "FAIL: the cycle log cannot follow jalv"; exit 1; }

    local started
    started=$(date +%s.%N)
    printf 'locate %d\nplay\n' $start_frame | jack_transport > "$work/transport.log" 2>&1 || true
    wait $cycles_pid || { echo "FAIL: the cycle log ended with an error"; exit 1; }
    "$records" > "$work/records-$1.log"
    elapsed=$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { print b - a }')
    echo stop | jack_transport >> "$work/transport.log" 2>&1 || true
    kill -0 "${pids[0]}" || { echo "FAIL: jalv died"; exit 1; }

    judge_cycles "$log" || { echo "FAIL: the records do not carry the positions JACK gave their cycles"; return 1; }
    judge_ring "$work/records-$1.log" || { echo "FAIL: the records do not carry the transport position"; return 1; }
}

# Cycle by cycle, in every ring the Send writes to. Judged are the cycles with exactly one
# new record in each ring written (the Send ran in the cycle, and the log did not miss one of
# the Send's cycles) that the log read in time. A log that JACK ran late, after the next
# cycle had begun, reads that cycle's position: JACK reports such a cycle as an xrun, and the
# next line may repeat the position. So a cycle is left out when the line after it does not
# move on, or when JACK reported an xrun within two cycles of it (the report comes through
# another thread, a little before or after); the last cycle has no line after it.
judge_cycles() { # log
    awk -v start=$start_frame -v want=$rolling_cycles '
        $1 == "cycle" { line[++n] = $0; frame[n] = $2 + 0; xr[n] = $6 + 0 }
        $1 == "xruns" { xr[n + 1] = xruns = $2 + 0 }
        END {
            for (c = 1; c <= n; ++c) {
                split(line[c], f, " ")
                if (f[2] + 0 < start) ++early
                if (f[4] == 0) { ++without; continue }
                if (f[5] > 1) { ++several; continue }
                if (c == n || frame[c + 1] <= frame[c]) { ++late; continue }
                if (xr[c + 2 <= n + 1 ? c + 2 : n + 1] != xr[c > 2 ? c - 2 : 1]) { ++nearXrun; continue }
                ++judged
                for (i = 7; i in f; ++i) {
                    split(f[i], r, ":")
                    if (r[2] != f[2] || r[3] != f[3])
                        if (++wrong <= 5)
                            printf "cycle at %d of %d frames: ring %d carries %s, %s frames\n", f[2], f[3], r[1], r[2], r[3]
                }
            }
            printf "rolling cycles %d, judged %d, records that differ from the transport %d; cycles without a record of the Send %d, with several %d, read late %d, near an xrun %d, before the start %d; JACK xruns %d\n",
                n, judged, wrong, without, several, late, nearXrun, early, xruns
            exit n < want || judged < want / 4 || wrong > 0 || early > 0
        }' "$1"
}

# The ring: every record known, none before the start, none behind the one before it (a
# repeat is JACK handing out a position twice to a late cycle, a step of more than one block
# a cycle JACK lost; the cycle log holds both against JACK itself), and none further on than
# the transport can have rolled.
judge_ring() { # records
    awk -v start=$start_frame -v rate=$rate -v elapsed="$elapsed" -v period=$period '
        $1 == "record" {
            ++n
            if ($3 == "unknown") { ++unknown; next }
            # Each ring on its own: a Send publishes to several.
            if ($2 in prev) {
                if ($3 < prev[$2]) ++back
                else if ($3 < prev[$2] + prevSamples[$2]) ++repeated
                else if ($3 > prev[$2] + prevSamples[$2]) ++jumps
            }
            if ($3 + 0 < start) ++early
            if ($3 + 0 > max) max = $3 + 0
            prev[$2] = $3 + 0; prevSamples[$2] = $4 + 0; ++known
        }
        END {
            limit = start + elapsed * rate + 4 * period
            printf "records %d, known positions %d, unknown %d, back %d, repeated %d, skipped ahead %d, before the start %d, last %d (at most %d)\n",
                n, known, unknown, back, repeated, jumps, early, max, limit
            exit n < 64 || unknown > 0 || back > 0 || early > 0 || max > limit
        }' "$1"
}
xruns_in() { sed -n 's/^xruns //p' "$work/cycles-$1.log"; }

if ! pass 1; then
    # Judged again only when JACK lost cycles: otherwise the Send had every cycle in time,
    # and the fault is its own.
    lost=$(xruns_in 1)
    [ "${lost:-0}" -gt 0 ] || exit 1
    echo "JACK lost cycles during the pass (xruns: $lost, the machine is busy): playing once more"
    pass 2 || { echo "FAIL: the second pass fails too (xruns: $(xruns_in 2))"; exit 1; }
    echo "ok on the second pass"
fi
echo "ok: the Send stamps its records with the rolling transport position"
