#!/usr/bin/env bash
# Corrects the Turtle that JUCE 7.0.5's LV2 helper writes into a bundle, so that it
# validates against the LV2 schemas (sord_validate):
#   - the plugin is also typed doap:Project, the domain of doap:maintainer and doap:release
#     (the validator does not follow lv2:Plugin's subclass chain);
#   - the UI lists ui:noUserResize as an optional feature and opts:interface as extension
#     data, not the other way round;
#   - parameters lose lv2:portProperty, which applies to ports only (their scale points stay);
#   - the property that the default preset stores is declared.
# usage: fix-lv2-description.sh <bundle dir> <plugin URI>. Safe to run more than once.
set -euo pipefail
bundle="$1"
uri="$2"
dsp="$bundle/dsp.ttl"
ui="$bundle/ui.ttl"

sed -i -e 's/^\ta lv2:Plugin ;$/\ta lv2:Plugin , doap:Project ;/' \
       -e '/^\tlv2:portProperty /d' "$dsp"

if ! grep -qF "<$uri:Program> a rdf:Property" "$dsp"; then
    printf '\n<%s:Program> a rdf:Property ;\n\trdfs:label "Program" .\n' "$uri" >> "$dsp"
fi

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
