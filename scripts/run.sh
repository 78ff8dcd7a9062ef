#!/usr/bin/env bash
# Builds the plug-ins and installs them into the user's plug-in folders.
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
