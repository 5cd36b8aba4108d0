#!/usr/bin/env bash
# Configures and builds Quendrel in ./build (extra CMake options may be passed as arguments).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build -j"$(nproc)"
