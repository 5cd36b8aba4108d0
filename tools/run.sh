#!/usr/bin/env bash
# Installs, builds and starts Quendrel; arguments are passed on (for example an .mpo file to open), and a
# relative path is read from the folder the script is started in.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bash "$root/tools/install-deps.sh"
# Only the program: the tests, benchmarks and picture-making tools are tools/test.sh's, and building them
# first would hold the first window back by minutes.
bash "$root/tools/build.sh" -DQUENDREL_BUILD_TESTS=OFF -DQUENDREL_BUILD_BENCH=OFF -DQUENDREL_BUILD_TOOLS=OFF
exec "$root/build/quendrel" "$@"
