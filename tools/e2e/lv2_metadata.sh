#!/usr/bin/env bash
# The LV2 bundles' metadata as hosts read it: sord_validate, with the LV2 schema files of
# lv2-dev, accepts every TTL file of both bundles; lv2info shows the plug-in names and a
# latency port; every parameter is a control port with its exact name (trailing blanks
# included), and every choice its exact text as a scale point.
#
# usage: lv2_metadata.sh <Send II .lv2 bundle> <Receiver II .lv2 bundle>
# exit 77 (skipped) when the tools are missing.
set -euo pipefail

send_bundle=$(realpath "$1")
receiver_bundle=$(realpath "$2")

for tool in sord_validate lv2info lv2ls dpkg-query; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool not installed"; exit 77; }
done

mapfile -t schemas < <(dpkg-query -L lv2-dev 2> /dev/null | grep '\.ttl$' || true)
[ "${#schemas[@]}" -gt 0 ] || { echo "skipped: lv2-dev not installed"; exit 77; }

fail=0
for bundle in "$send_bundle" "$receiver_bundle"; do
    mapfile -t ttl < <(find "$bundle" -name '*.ttl' | sort)
    [ "${#ttl[@]}" -gt 0 ] || { echo "FAIL: no TTL in $bundle"; fail=1; continue; }
    report=$(sord_validate "${schemas[@]}" "${ttl[@]}" 2>&1) || true
    if grep -q '^Found 0 errors' <<< "$report"; then
        echo "ok: sord_validate accepts $(basename "$bundle") (${#ttl[@]} files)"
    else
        echo "FAIL: sord_validate finds errors in $(basename "$bundle"):"; echo "$report"; fail=1
    fi
done

# Each bundle alone on LV2_PATH: installed copies must not answer.
uri_in() { LV2_PATH=$(dirname "$1") lv2ls | head -n 1; }
info_of() { LV2_PATH=$(dirname "$1") lv2info "$2"; }

# lv2info lists the ports: the parameters' names, and their choices as scale points.
check_names() {
    local bundle=$1 plugin_name=$2; shift 2
    local uri info
    uri=$(uri_in "$bundle")
    [ -n "$uri" ] || { echo "FAIL: lv2ls finds no plug-in in $bundle"; fail=1; return; }
    info=$(info_of "$bundle" "$uri" 2>&1) || { echo "FAIL: lv2info $uri"; echo "$info"; fail=1; return; }
    grep -qxF -- "	Name:              $plugin_name" <<< "$info" \
        && echo "ok: lv2info names $uri \"$plugin_name\"" \
        || { echo "FAIL: lv2info does not name $uri \"$plugin_name\""; fail=1; }
    grep -q 'reportsLatency' <<< "$info" || { echo "FAIL: $uri has no latency port"; fail=1; }

    for name in "$@"; do
        if grep -qxF -- "		Name:        $name" <<< "$info"; then
            echo "ok: $plugin_name has parameter \"$name\""
        elif grep -qE -- "^			[-0-9]+ = \"$name\"$" <<< "$info"; then
            echo "ok: $plugin_name has choice \"$name\""
        else
            echo "FAIL: $plugin_name has no parameter or choice \"$name\""; fail=1
        fi
    done
}

check_names "$receiver_bundle" "RECEIVE+QuorrinPLUS" "Receive " "Sync Parameters" "Attack" "Release" "Amount" \
    "Threshold" "Bypass" "Lookahead" "EQ Carve" "Meter Source" "Carve Frequency" "Carve Depth" "Carve Width" \
    "Recv  1" "Recv  4" "OFF" "1000 ms"
check_names "$send_bundle" "SEND+QuorrinPLUS" "Send " "Gate" "Compressor" "Equalizer" "Compressor First" \
    "Pre-Process" "Send Bypass" "Threshold" "Makeup Gain" "Limit" "Low Shelf Freq" "Low Shelf Gain" "Peak Freq" \
    "Peak Gain" "Peak Bandwidth" "High Shelf Freq" "High Shelf Gain" "Send  1" "Send  4"

exit $fail
