#!/usr/bin/env bash
# Installs everything the build, the tests and the demo need on a fresh Debian machine.
set -euo pipefail
cd "$(dirname "$0")/.."

SUDO=""
if [ "$(id -u)" != "0" ]; then SUDO="sudo"; fi

packages=(
    build-essential cmake ninja-build ccache pkg-config git clang-format
    juce-modules-source
    libgtest-dev libgmock-dev libbenchmark-dev
    libfreetype-dev libfontconfig1-dev libcurl4-openssl-dev
    libasound2-dev libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev libxcomposite-dev
    libgl-dev libpng-dev libjpeg-dev zlib1g-dev
    lv2-dev lilv-utils sordi
    jackd2 libjack-jackd2-dev jalv
    ardour xvfb xauth xdotool imagemagick
    # Fonts with Chinese and Japanese characters, emoji and musical signs, which the embedded
    # font lacks: the editors' test of drawing preset names in other scripts draws with them.
    fonts-wqy-microhei fonts-freefont-ttf
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere with npm built in; Debian's own needs both packages.
command -v npm > /dev/null || missing+=(nodejs npm)
if [ "${#missing[@]}" -gt 0 ]; then
    $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# Node packages (the embedded font), pinned in package-lock.json.
if [ -f package.json ]; then
    npm ci --no-audit --no-fund --loglevel=error
fi
