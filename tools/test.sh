#!/usr/bin/env bash
# Installs, builds and runs every test. QUENDREL_SANITIZE_TOO=1 also runs the whole suite in the
# address/undefined-behaviour sanitizer build; QUENDREL_FUZZ_SECONDS=N also runs each fuzz target N seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDREL_BUILD_BENCH=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
passed=$(ctest --test-dir build -N | awk '/Total Tests:/ {print $3}')

if [ "${QUENDREL_SANITIZE_TOO:-0}" = 1 ]; then
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENDREL_SANITIZE=ON
    cmake --build build-sanitize -j"$jobs"
    ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
        ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
    passed=$((passed + $(ctest --test-dir build-sanitize -N | awk '/Total Tests:/ {print $3}')))
fi

if [ "${QUENDREL_FUZZ_SECONDS:-0}" -gt 0 ]; then
    CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUENDREL_FUZZ=ON \
        -DQUENDREL_BUILD_TESTS=OFF
    cmake --build build-fuzz -j"$jobs"
    for target in build-fuzz/fuzz/fuzz_*; do
        [ -f "$target" ] && [ -x "$target" ] || continue
        name=$(basename "$target")
        corpus="build-fuzz/corpus-$name"
        mkdir -p "$corpus"
        seeds=()
        [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
        [ "$name" = fuzz_mpo ] && seeds+=("../shared/testdata/mpo")
        echo "== $name for ${QUENDREL_FUZZ_SECONDS} s"
        "$target" -max_total_time="$QUENDREL_FUZZ_SECONDS" -timeout=10 -rss_limit_mb=4096 "$corpus" "${seeds[@]}"
    done
fi

# Every step above stops the script on a failure, so reaching here means every test program passed.
echo "tests: $passed passed, 0 failed"
