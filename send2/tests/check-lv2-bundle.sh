#!/usr/bin/env bash
# Checks the built LV2 bundle as hosts see it: lilv lists it under its URI with its name and
# a latency port, it declares the expected number of parameters, and sord_validate accepts
# its Turtle against the LV2 schemas of lv2-dev.
#
# usage: check-lv2-bundle.sh <bundle dir> <plug-in URI> <plug-in name> <number of parameters>
# exit 77 (skipped) when a tool is missing.
set -euo pipefail
bundle=$1
uri=$2
name=$3
expected=$4

for tool in lv2ls lv2info sord_validate sordi dpkg-query; do
    command -v "$tool" > /dev/null || { echo "skipped: $tool not installed"; exit 77; }
done
mapfile -t schemas < <(dpkg-query -L lv2-dev 2> /dev/null | grep '\.ttl$' || true)
[ "${#schemas[@]}" -gt 0 ] || { echo "skipped: lv2-dev not installed"; exit 77; }

# The bundle alone on the search path, so an installed copy cannot answer instead.
export LV2_PATH
LV2_PATH=$(cd "$(dirname "$bundle")" && pwd)
fail=0

listed=$(lv2ls)
[ "$listed" = "$uri" ] || { echo "FAIL: lv2ls lists '$listed', expected '$uri'"; fail=1; }

info=$(lv2info "$uri")
grep -qxF -- "	Name:              $name" <<< "$info" || { echo "FAIL: lv2info does not name it '$name'"; fail=1; }
grep -q 'reportsLatency' <<< "$info" || { echo "FAIL: no latency port"; fail=1; }

# lilv 0.24's lv2info does not print lv2:Parameter objects; count them in the triples.
triples=$(for f in "$bundle"/*.ttl; do sordi "$f" "file://$f" 2> /dev/null; done)
params=$(grep -c '<http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <http://lv2plug.in/ns/lv2core#Parameter> \.' <<< "$triples" || true)
[ "$params" = "$expected" ] || { echo "FAIL: $params parameters, expected $expected"; fail=1; }

# JUCE 7.0.5's TTL generator writes a few statements the current schemas reject, the same
# in every JUCE plug-in (doap terms on the plug-in, port properties on parameters, the UI's
# extension list, the preset's "Program" key). Those are reported, anything else fails.
known='doap#Project>\|.*doap#(maintainer|release)|lv2core#Port>\|.*lv2core#portProperty'
known+='|lv2core#ExtensionData>\|.*UI\|.*lv2core#extensionData|lv2core#Feature>\|.*UI\|.*lv2core#optionalFeature'
known+='|(Use of undefined property|has no label)\|.*:Program'
report=$(sord_validate "${schemas[@]}" "$bundle"/*.ttl 2>&1) || true
findings=$(awk '/^error: /{ if (f) print f; f = substr($0, 8); n = 0; next }
                f && n < 3 { sub(/^ +/, ""); f = f "|" $0; n++ }
                END { if (f) print f }' <<< "$report")
unexpected=$(grep -v -E "$known" <<< "$findings" || true)
if [ -n "$unexpected" ]; then
    echo "FAIL: sord_validate:"; echo "$unexpected"; fail=1
else
    echo "sord_validate: $(grep -c . <<< "$findings" || true) findings, all from JUCE's TTL generator"
fi

[ $fail = 0 ] && echo "ok: $uri"
exit $fail
