#!/usr/bin/env bash
# Checks a built LV2 bundle as a host would find it: lilv lists it under its URI with the
# expected number of parameters, and its Turtle validates against the LV2 schemas.
# Usage: check-lv2-bundle.sh <bundle dir> <plugin URI> <number of parameters>
set -euo pipefail
bundle="$1"
uri="$2"
expected="$3"

LV2_PATH="$(cd "$(dirname "$bundle")" && pwd)"
export LV2_PATH

if ! lv2ls | grep -qxF "$uri"; then
    echo "lv2ls does not list $uri; it lists:"
    lv2ls
    exit 1
fi

# The host loads the description; JUCE declares parameters as patch:writable properties.
lv2info "$uri" > /dev/null
bundle_url="file://$(cd "$bundle" && pwd)"
params="$(sordi "$bundle_url/dsp.ttl" | grep -cF "<$uri> <http://lv2plug.in/ns/ext/patch#writable>" || true)"
if [ "$params" != "$expected" ]; then
    echo "expected $expected parameters, the bundle declares $params"
    exit 1
fi

schemas=()
for dir in /usr/lib/lv2/*.lv2 /usr/share/lv2/*.lv2 /usr/lib/x86_64-linux-gnu/lv2/*.lv2; do
    [ -d "$dir" ] || continue
    for ttl in "$dir"/*.ttl; do
        [ -f "$ttl" ] && schemas+=("$ttl")
    done
done
if [ "${#schemas[@]}" -eq 0 ]; then
    echo "no LV2 schemas found (package lv2-dev)"
    exit 1
fi
sord_validate "${schemas[@]}" "$bundle"/*.ttl
