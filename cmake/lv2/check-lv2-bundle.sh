#!/usr/bin/env bash
# Checks a built LV2 bundle as hosts see it: lilv lists it under its URI with its name and a
# latency port, it declares the expected number of parameters as input control ports (and
# none as a patch property), and sord_validate and lv2_validate accept its Turtle against the
# LV2 schemas of lv2-dev without a single error. Hosts must also file it as a dynamics
# plug-in, find no address that points back at the Turtle file, see switches and choices as
# discrete values whose scale points lie in the port's own range, and list no preset without
# a name.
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

# The parameters' ports are the ones whose value the plug-in may set through Ardour's
# automation extension (shared/host/Lv2ParameterPorts.h).
triples=$(for f in "$bundle"/*.ttl; do sordi "$f" "file://$f" 2> /dev/null; done)
params=$(grep -c '<http://lv2plug.in/ns/lv2core#portProperty> <http://ardour.org/lv2/automate#automationController> \.' <<< "$triples" || true)
[ "$params" = "$expected" ] || { echo "FAIL: $params parameter ports, expected $expected"; fail=1; }
if grep -q -e '<http://lv2plug.in/ns/ext/patch#writable>' -e '<http://lv2plug.in/ns/lv2core#Parameter> \.' <<< "$triples"; then
    echo "FAIL: a parameter is still a patch property"; fail=1
fi

report=$(sord_validate "${schemas[@]}" "$bundle"/*.ttl 2>&1) || true
if ! grep -q '^Found 0 errors' <<< "$report"; then
    echo "FAIL: sord_validate:"; echo "$report"; fail=1
fi

if command -v lv2_validate > /dev/null; then
    report=$(lv2_validate "$bundle"/*.ttl 2>&1) || true
    grep -q '^Found 0 errors' <<< "$report" || { echo "FAIL: lv2_validate:"; echo "$report"; fail=1; }
fi

lv2=http://lv2plug.in/ns/lv2core#
grep -qF "<$uri> <http://www.w3.org/1999/02/22-rdf-syntax-ns#type> <${lv2}DynamicsPlugin> ." <<< "$triples" \
    || { echo "FAIL: not typed lv2:DynamicsPlugin"; fail=1; }
# An empty IRI resolves to the file it is written in.
if grep -E '<http://xmlns.com/foaf/0.1/(homepage|mbox)> <file:' <<< "$triples"; then
    echo "FAIL: a maker's address resolves to a Turtle file"; fail=1
fi
if grep -E '^<[^>]*:preset[0-9]+> <http://www.w3.org/2000/01/rdf-schema#label> ""' <<< "$triples"; then
    echo "FAIL: a preset without a name"; fail=1
fi

# Per port: properties, minimum, maximum and scale point values (blank nodes).
problems=$(awk -v lv2="$lv2" '
    function literal(o) { sub(/^"/, "", o); sub(/".*$/, "", o); return o + 0 }
    $2 == "<" lv2 "scalePoint>" { point[$3] = $1; points[$1]++ }
    $2 == "<http://www.w3.org/1999/02/22-rdf-syntax-ns#value>" { value[$1] = literal($3) }
    $2 == "<" lv2 "minimum>" { lo[$1] = literal($3) }
    $2 == "<" lv2 "maximum>" { hi[$1] = literal($3) }
    $2 == "<" lv2 "portProperty>" && ($3 == "<" lv2 "integer>" || $3 == "<" lv2 "toggled>") { discrete[$1] = 1 }
    END {
        for (p in points)
            if (!(p in discrete)) print p " has scale points but is neither lv2:integer nor lv2:toggled"
        for (b in point) {
            p = point[b]; v = value[b]
            if (v < lo[p] || v > hi[p]) print p " scale point " v " outside " lo[p] ".." hi[p]
            if (v != int(v)) print p " scale point " v " between steps"
        }
    }' <<< "$triples")
[ -z "$problems" ] || { echo "FAIL: discrete parameters:"; echo "$problems"; fail=1; }

[ $fail = 0 ] && echo "ok: $uri ($name, $params parameter ports, Turtle valid)"
exit $fail
