#!/usr/bin/env bash
# Corrects the Turtle that JUCE 7.0.5's LV2 helper writes into a bundle, so that it validates
# against the LV2 schemas (sord_validate, lv2_validate) and hosts show it as it is:
#   - the plug-in is a dynamics processor (lv2:DynamicsPlugin), and also doap:Project, the
#     domain of doap:maintainer and doap:release (the validator does not follow
#     lv2:Plugin's subclass chain);
#   - the maker's home page is the site given (the helper writes empty IRIs, which resolve
#     to the Turtle file itself); no mail address is published;
#   - the parameters are input control ports, not patch properties (hosts such as Ardour 7
#     show a property only as the value they last set themselves): one port per parameter
#     after JUCE's own ports, in the same order, with its symbol the parameter's ID, its
#     name, default and range; a two-step 0..1 parameter is lv2:toggled, any other with
#     scale points lv2:integer and lv2:enumeration, its scale points in the parameter's own
#     range instead of normalised; each port is marked as one whose value the plug-in may
#     set through Ardour's automation extension, which the output port carries
#     (shared/host/Lv2ParameterPorts.h);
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

# Parameter blocks run from "plug:<id>" to the line that ends in " ." (scale points included);
# they are held back and written as ports where JUCE's port list ends.
automate=http://ardour.org/lv2/automate
awk -v site="$site" -v automate="$automate" '
    function number(line) { sub(/^\t*[^ \t]+ /, "", line); sub(/[ \t;.]*$/, "", line); return line }
    function param(    i, v, n) {
        if (blockLines == 0) return
        ++nparams
        id[nparams] = blockId; label[nparams] = blockLabel
        def[nparams] = blockDefault; lo[nparams] = blockLo; hi[nparams] = blockHi
        npoints[nparams] = blockPoints
        kind[nparams] = "float"
        if (blockPoints > 0) kind[nparams] = (blockPoints == 2 && blockLo == 0 && blockHi == 1) ? "toggle" : "integer"
        for (i = 1; i <= blockPoints; ++i) {
            n = pointValue[i] + 0
            # Written normalised (0..1) unless a range type says this script wrote them.
            v = blockNormalised ? blockLo + n * (blockHi - blockLo) : n
            pointLabel[nparams, i] = pointLabelIn[i]
            pointAt[nparams, i] = (v < 0) ? int(v - 0.5) : int(v + 0.5)
        }
        blockLines = 0; blockPoints = 0; blockNormalised = 1
    }
    function writePorts(    p, i, props) {
        for (p = 1; p <= nparams; ++p) {
            print "\t] , ["
            print "\t\ta lv2:InputPort , lv2:ControlPort ;"
            print "\t\tlv2:index " (maxIndex + p) " ;"
            print "\t\tlv2:symbol \"" id[p] "\" ;"
            print "\t\tlv2:name " label[p] " ;"
            print "\t\tlv2:default " def[p] " ;"
            print "\t\tlv2:minimum " lo[p] " ;"
            print "\t\tlv2:maximum " hi[p] " ;"
            props = "<" automate "#automationController>"
            if (kind[p] == "toggle") props = "lv2:toggled , " props
            if (kind[p] == "integer") props = "lv2:integer , lv2:enumeration , " props
            print "\t\tlv2:portProperty " props " ;"
            if (npoints[p] > 0) {
                printf "\t\tlv2:scalePoint "
                for (i = 1; i <= npoints[p]; ++i) {
                    printf "%s[\n\t\t\trdfs:label %s ;\n\t\t\trdf:value %d ;\n\t\t]", (i > 1 ? " , " : ""), pointLabel[p, i], pointAt[p, i]
                }
                print " ;"
            }
        }
        nparams = 0
    }
    BEGIN { blockLines = 0; blockPoints = 0; blockNormalised = 1; nparams = 0; maxIndex = -1 }
    /^plug:/ && !inblock && !/_group_[0-9]+$/ {
        inblock = 1; blockId = $0; sub(/^plug:/, "", blockId)
    }
    inblock {
        ++blockLines
        if ($0 ~ /^\trdfs:label /) { blockLabel = $0; sub(/^\trdfs:label /, "", blockLabel); sub(/ ;$/, "", blockLabel) }
        if ($0 ~ /^\tlv2:default /) blockDefault = number($0)
        if ($0 ~ /^\tlv2:minimum /) blockLo = number($0) + 0
        if ($0 ~ /^\tlv2:maximum /) blockHi = number($0) + 0
        if ($0 ~ /^\t\trdfs:label /) { v = $0; sub(/^\t\trdfs:label /, "", v); sub(/ ;$/, "", v); pointLabelIn[++blockPoints] = v }
        if ($0 ~ /^\t\trdf:value /) pointValue[blockPoints] = number($0)
        # A block this script rewrote in an earlier form carries its range type: values as they are.
        if ($0 ~ /^\trdfs:range atom:(Bool|Int) ;$/) blockNormalised = 0
        if ($0 ~ / \.$/) { inblock = 0; param(); skipBlank = 1 }
        next
    }
    skipBlank && /^$/ { skipBlank = 0; next }
    { skipBlank = 0 }
    # The properties lists: the parameters are ports now.
    /^\tpatch:(writable|readable)$/ { inlist = 1; next }
    inlist { if ($0 ~ / ;$/) inlist = 0; next }
    /^\tlv2:port \[$/ { inports = 1 }
    inports && /^\t\tlv2:index [0-9]+ ;$/ { v = number($0) + 0; if (v > maxIndex) maxIndex = v }
    inports && /^\t\ta lv2:OutputPort , atom:AtomPort ;$/ { atomOutput = 1 }
    inports && /^\t\] , \[$/ { atomOutput = 0 }
    inports && atomOutput && /^\t\t\tpatch:Message ;$/ {
        print "\t\t\tpatch:Message ,"; print "\t\t\t<" automate "#automationControl> ;"; next
    }
    inports && /^\t\] ;$/ { writePorts(); print; inports = 0; next }
    /^\ta lv2:Plugin ;$/ || /^\ta lv2:Plugin , doap:Project ;$/ {
        print "\ta lv2:Plugin , lv2:DynamicsPlugin , doap:Project ;"; next
    }
    /^\t\tfoaf:homepage <> ;$/ { if (site != "") print "\t\tfoaf:homepage <" site "> ;"; next }
    /^\t\tfoaf:mbox <> ;$/ { next }
    $0 == "<" automate "#automationController>" { declared = 1 }
    { print }
    # The extension'"'"'s two terms, described so that validators can check their use.
    END {
        if (!declared) {
            print ""
            print "<" automate "#automationController>"
            print "\ta lv2:PortProperty ;"
            print "\trdfs:label \"automation controller\" ."
            print ""
            print "<" automate "#automationControl>"
            print "\ta rdfs:Class ;"
            print "\trdfs:label \"automation control\" ."
        }
    }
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
