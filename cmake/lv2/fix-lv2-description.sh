#!/usr/bin/env bash
# Corrects the Turtle that JUCE 7.0.5's LV2 helper writes into a bundle, so that it validates
# against the LV2 schemas (sord_validate, lv2_validate) and hosts show it as it is:
#   - the plug-in is a dynamics processor (lv2:DynamicsPlugin), and also doap:Project, the
#     domain of doap:maintainer and doap:release (the validator does not follow
#     lv2:Plugin's subclass chain);
#   - the maker's home page is the site given (the helper writes empty IRIs, which resolve
#     to the Turtle file itself); no mail address is published;
#   - switches and choices stay discrete in a form that validates: lv2:portProperty applies
#     to ports only, so a two-step 0..1 parameter gets the range atom:Bool and any other
#     parameter with scale points atom:Int, and the scale points carry values in the
#     parameter's own range instead of normalised ones;
#   - the UI lists ui:noUserResize as an optional feature and opts:interface as extension
#     data, not the other way round;
#   - the unnamed program preset is not listed (a host would show an empty entry).
# usage: fix-lv2-description.sh <bundle dir> <plugin URI> <maker's site URL>. Safe to run more
# than once.
set -euo pipefail
bundle="$1"
uri="$2"
site="$3"
dsp="$bundle/dsp.ttl"
ui="$bundle/ui.ttl"
manifest="$bundle/manifest.ttl"

# Parameter blocks run from "plug:<id>" to the line that ends in " ." (scale points included).
awk -v site="$site" '
    function flush(    i, line, n, span, value, type) {
        if (nblock == 0) return
        type = ""
        if (points > 0) type = (points == 2 && lo == 0 && hi == 1) ? "atom:Bool" : "atom:Int"
        for (i = 1; i <= nblock; ++i) {
            line = block[i]
            if (type != "" && line ~ /^\trdfs:range atom:Float ;$/) line = "\trdfs:range " type " ;"
            if (type != "" && match(line, /^\t\trdf:value [-0-9.e+]+ ;$/)) {
                # Written normalised (0..1); rescaled to the range and rounded to its step.
                n = line; sub(/^\t\trdf:value /, "", n); sub(/ ;$/, "", n)
                if (!normalised) value = n + 0
                else value = lo + (n + 0) * (hi - lo)
                line = sprintf("\t\trdf:value %d ;", (value < 0) ? int(value - 0.5) : int(value + 0.5))
            }
            if (line ~ /^\tlv2:portProperty /) continue
            print line
        }
        nblock = 0; points = 0; normalised = 1
    }
    BEGIN { nblock = 0; points = 0; normalised = 1 }
    /^plug:/ && !inblock { inblock = 1 }
    inblock {
        block[++nblock] = $0
        if ($0 ~ /^\tlv2:minimum /) { v = $0; sub(/^\tlv2:minimum /, "", v); sub(/[ \t;]*$/, "", v); lo = v + 0 }
        if ($0 ~ /^\tlv2:maximum /) { v = $0; sub(/^\tlv2:maximum /, "", v); sub(/[ \t;]*$/, "", v); hi = v + 0 }
        if ($0 ~ /^\t\trdfs:label /) ++points
        # A block this script already rewrote carries its range type: leave its values.
        if ($0 ~ /^\trdfs:range atom:(Bool|Int) ;$/) normalised = 0
        if ($0 ~ / \.$/) { inblock = 0; flush() }
        next
    }
    /^\ta lv2:Plugin ;$/ || /^\ta lv2:Plugin , doap:Project ;$/ {
        print "\ta lv2:Plugin , lv2:DynamicsPlugin , doap:Project ;"; next
    }
    /^\t\tfoaf:homepage <> ;$/ { if (site != "") print "\t\tfoaf:homepage <" site "> ;"; next }
    /^\t\tfoaf:mbox <> ;$/ { next }
    { print }
' "$dsp" > "$dsp.tmp"
mv "$dsp.tmp" "$dsp"

# The program preset: "<uri:presetN>" block with an empty label, up to the blank line.
awk '
    /^<.*:preset[0-9]+>$/ { held = $0 "\n"; holding = 1; empty = 0; next }
    holding {
        held = held $0 "\n"
        if ($0 ~ /^\trdfs:label "" ;$/) empty = 1
        if ($0 ~ / \.$/) { if (!empty) printf "%s", held; holding = 0 }
        next
    }
    { print }
' "$manifest" > "$manifest.tmp"
mv "$manifest.tmp" "$manifest"

if [ -f "$ui" ]; then
    awk '
        /^\tlv2:extensionData$/ { block = "ext" }
        /^\tlv2:optionalFeature$/ { block = "opt" }
        /^$/ { block = "" }
        block == "ext" && /^\t\tui:noUserResize ,$/ { next }
        block == "opt" && /^\t\topts:interface ,$/ { print "\t\tui:noUserResize ,"; next }
        { print }
    ' "$ui" > "$ui.tmp"
    mv "$ui.tmp" "$ui"
fi
