#!/usr/bin/env bash
# Checks a built LV2 bundle as hosts see it: lilv lists it under its URI with its name and a
# latency port, it declares the expected number of parameters, and sord_validate accepts its
# Turtle against the LV2 schemas of lv2-dev without a single error.
#
# usage: check-lv2-bundle.sh <bundle dir> <plug-in URI> <plug-in name> <number of parameters>
set -euo pipefail
bundle=$1
uri=$2
name=$3
expected=$4

mapfile -t schemas < <(dpkg-query -L lv2-dev 2> /dev/null | grep '\.ttl$' || true)
[ "${#schemas[@]}" -gt 0 ] || { echo "FAIL: no LV2 schemas (package lv2-dev)"; exit 1; }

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

report=$(sord_validate "${schemas[@]}" "$bundle"/*.ttl 2>&1) || true
if ! grep -q '^Found 0 errors' <<< "$report"; then
    echo "FAIL: sord_validate:"; echo "$report"; fail=1
fi

[ $fail = 0 ] && echo "ok: $uri ($name, $params parameters, Turtle valid)"
exit $fail
