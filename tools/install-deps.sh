#!/usr/bin/env bash
# Installs what Quendrel needs to build, run and test on Debian 12 (run as root).
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
packages=(cmake ninja-build g++ clang clang-format libclang-rt-14-dev qt6-base-dev qt6-image-formats-plugins
          libgl-dev libjpeg62-turbo-dev libpng-dev libgif-dev libtiff-dev zlib1g-dev libdeflate-dev libgtest-dev libbenchmark-dev xvfb
          xauth x11-utils poppler-utils dpkg-dev xdg-utils desktop-file-utils)
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    apt-get update -qq
    apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
