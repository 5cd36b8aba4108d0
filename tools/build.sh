#!/usr/bin/env bash
# Configures and builds Quendrel in ./build (extra CMake options may be passed as arguments).
set -euo pipefail
cd "$(dirname "$0")/.."
# clang reads a precompiled header lazily where g++ loads all of it into every file: with clang the
# whole build costs about half the CPU time. The code builds with either.
export CXX="${CXX:-clang++}"
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
cmake --build build -j"$(nproc)"
