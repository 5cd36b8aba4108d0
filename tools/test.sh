#!/usr/bin/env bash
# Installs, builds and runs every test. QUENDREL_SANITIZE_TOO=1 also runs the whole suite in the
# address/undefined-behaviour sanitizer build; QUENDREL_FUZZ_SECONDS=N also runs each fuzz target N seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc)

# The formatting is checked before the builds: it takes seconds where they take minutes. A tracked file
# deleted in a working copy is no longer a source.
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    sources=()
    while IFS= read -r -d '' file; do
        if [ -f "$file" ]; then sources+=("$file"); fi
    done < <(git ls-files -z '*.cpp' '*.h')
    if ! clang-format --dry-run --Werror "${sources[@]}"; then
        echo "The files above differ from .clang-format: run clang-format -i on them." >&2
        exit 1
    fi
else
    echo "Not a git checkout: the formatting is not checked."
fi

# clang reads a precompiled header lazily where g++ loads all of it into every file: with clang each
# build costs about half the CPU time. The code builds with either.
export CXX="${CXX:-clang++}"
# tools/run.sh builds the program alone in the same folder: the tests, benchmarks and picture-making tools
# are turned back on.
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDREL_BUILD_TESTS=ON -DQUENDREL_BUILD_BENCH=ON \
    -DQUENDREL_BUILD_TOOLS=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"
passed=$(ctest --test-dir build -N | awk '/Total Tests:/ {print $3}')

if [ "${QUENDREL_SANITIZE_TOO:-0}" = 1 ]; then
    cmake -S . -B build-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQUENDREL_SANITIZE=ON
    cmake --build build-sanitize -j"$jobs"
    # The sanitizer options (leaks included, with tools/lsan.supp) come with each test from CTest.
    ctest --test-dir build-sanitize --output-on-failure -j"$jobs"
    passed=$((passed + $(ctest --test-dir build-sanitize -N | awk '/Total Tests:/ {print $3}')))
fi

if [ "${QUENDREL_FUZZ_SECONDS:-0}" -gt 0 ]; then
    # The JPEG decoder is fuzzed inside an instrumented libjpeg-turbo, built from Debian's source of the
    # installed version; where Debian's archive cannot be reached, the system's copy decodes without guiding
    # the fuzzers.
    if jpeg_prefix=$(bash tools/build-fuzz-libjpeg.sh build-fuzz/libjpeg-turbo); then
        jpeg_options=(-UJPEG_LIBRARY -DJPEG_INCLUDE_DIR="$jpeg_prefix/include"
                      -DJPEG_LIBRARY_RELEASE="$jpeg_prefix/lib/libjpeg.a")
    else
        echo "warning: no instrumented libjpeg-turbo; fuzz_jpeg and fuzz_picture see no coverage inside it" >&2
        jpeg_options=(-UJPEG_LIBRARY -UJPEG_INCLUDE_DIR -UJPEG_LIBRARY_RELEASE)
    fi
    CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUENDREL_FUZZ=ON \
        -DQUENDREL_BUILD_TESTS=OFF -DQUENDREL_BUILD_TOOLS=OFF "${jpeg_options[@]}"
    # Only the fuzz programs and the libraries of their parsers.
    cmake --build build-fuzz -j"$jobs" --target fuzz_ini fuzz_jpeg fuzz_mpo fuzz_page_setup fuzz_picture fuzz_whole_picture fuzz_gif_lzw
    for target in build-fuzz/fuzz/fuzz_*; do
        [ -f "$target" ] && [ -x "$target" ] || continue
        name=$(basename "$target")
        corpus="build-fuzz/corpus-$name"
        mkdir -p "$corpus"
        seeds=()
        [ -d "fuzz/seeds/$name" ] && seeds+=("fuzz/seeds/$name")
        # The camera files live outside the repository; without them the target starts from its own seeds.
        if [ "$name" = fuzz_mpo ]; then
            if [ -d ../shared/testdata/mpo ]; then
                seeds+=("../shared/testdata/mpo")
            else
                echo "note: no folder ../shared/testdata/mpo (the camera test data): $name starts from its own seeds"
            fi
        fi
        # Whole files of every format: the JPEG and MPO seeds too, but no camera file, whose size would
        # make every input as long.
        [ "$name" = fuzz_picture ] && seeds+=("fuzz/seeds/fuzz_jpeg" "fuzz/seeds/fuzz_mpo")
        # The GIF decoder reads its data 16 KB of sub-blocks at a time: inputs of a few times that reach
        # its refills.
        options=()
        [ "$name" = fuzz_gif_lzw ] && options+=(-max_len=65536)
        echo "== $name for ${QUENDREL_FUZZ_SECONDS} s"
        # The targets decode only pictures whose declared size is within their own small budget, so a
        # reader that allocates more than its picture declares, or a parser that grows without end, meets
        # these limits: a small file that takes a gigabyte is a finding. An input that fails is kept in the
        # build folder, named after its target, rather than among the sources.
        "$target" -max_total_time="$QUENDREL_FUZZ_SECONDS" -timeout=10 -rss_limit_mb=1024 -malloc_limit_mb=1024 \
            "${options[@]}" -artifact_prefix="build-fuzz/$name-" "$corpus" "${seeds[@]}"
    done
fi

# Every step above stops the script on a failure, so reaching here means every test program passed.
echo "tests: $passed passed, 0 failed"
