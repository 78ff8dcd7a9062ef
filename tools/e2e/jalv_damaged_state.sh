#!/usr/bin/env bash
# Damaged saved states through a host we did not write: jalv loads each LV2 bundle with a
# state folder (jalv -l) whose state is damaged, and the pair must still duck the music
# under the voice on a private JACK server (jalv_ducking.sh does the playing and the check).
#
# usage: jalv_damaged_state.sh <Send II .lv2 bundle> <Receiver II .lv2 bundle> <quorrin-testhost>
#                              <quorrin_damaged_lv2_state> <quorrin-jack-capture>
# exit 77 (skipped) when JACK, jalv or the JACK tools are missing.
set -euo pipefail

here=$(dirname "$(realpath "$0")")
send_bundle=$(realpath "$1")
receiver_bundle=$(realpath "$2")
testhost=$3
writer=$4
capture=$5

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

uri_in() { LV2_PATH=$(dirname "$1") lv2ls | head -n 1; }
command -v lv2ls > /dev/null || { echo "skipped: lv2ls not installed"; exit 77; }
send_uri=$(uri_in "$send_bundle")
receiver_uri=$(uri_in "$receiver_bundle")

# Send damage, Receiver damage: NaN in every parameter (the Send once went silent and
# NaN on it), both spellings of non-finite values, nesting that overflowed JUCE's parser,
# and byte counts that made JUCE's LV2 client abort on allocating them.
for pair in "NaN count=-1" "count=3000000000 inf" "deep deep" "count=1000000000000 nan"; do
    read -r send_damage receiver_damage <<< "$pair"
    echo "== Send state: $send_damage, Receiver state: $receiver_damage"
    "$writer" "$send_uri" send "$send_damage" "$work/send-$send_damage"
    "$writer" "$receiver_uri" receiver "$receiver_damage" "$work/receiver-$receiver_damage"

    status=0
    QUORRIN_JALV_SEND_STATE="$work/send-$send_damage" \
    QUORRIN_JALV_RECEIVER_STATE="$work/receiver-$receiver_damage" \
    QUORRIN_JALV_SECONDS=${QUORRIN_JALV_SECONDS:-11} \
        "$here/jalv_ducking.sh" "$send_bundle" "$receiver_bundle" "$testhost" "$capture" || status=$?
    [ "$status" -eq 0 ] || exit "$status"
done
