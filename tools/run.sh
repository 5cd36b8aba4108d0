#!/usr/bin/env bash
# Installs, builds and starts Quendrel; arguments are passed on (for example an .mpo file to open).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
bash tools/build.sh
exec ./build/quendrel "$@"
