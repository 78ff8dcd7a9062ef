#!/usr/bin/env bash
# Builds the plug-ins, installs them into the user's plug-in folders, and renders the demo
# scene through the installed bundles with the headless test host: a voice-over with two
# speech bursts on a Send II, a music bed on a Receiver II. Writes out/voice.wav,
# out/music.wav and out/ducked-music.wav and prints how far the music was lowered over time.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build -j "$(nproc)"

install_bundles() {
    local format=$1 dest=$2
    mkdir -p "$dest"
    find build -path "*_artefacts/*/${format}/*.${format,,}" -maxdepth 6 -type d -prune 2>/dev/null | while read -r bundle; do
        rm -rf "$dest/$(basename "$bundle")"
        cp -r "$bundle" "$dest/"
        echo "installed $dest/$(basename "$bundle")"
    done
}
install_bundles VST3 "$HOME/.vst3"
install_bundles LV2 "$HOME/.lv2"

# The installed copy of a target's VST3 bundle.
installed_vst3() {
    local built
    built=$(find build -path "*/$1_artefacts/*/VST3/*.vst3" -maxdepth 6 -type d -prune 2>/dev/null | head -n 1)
    [ -n "$built" ] || { echo "no VST3 bundle of $1 was built" >&2; return 1; }
    echo "$HOME/.vst3/$(basename "$built")"
}
send=$(installed_vst3 QuorrinSend_II)
receiver=$(installed_vst3 QuorrinReceiver_II)

echo
echo "Demo: the voice ducks the music through the installed bundles"
build/tools/testhost/quorrin-testhost demo --send "$send" --receiver "$receiver" --out out
