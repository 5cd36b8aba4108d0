#!/usr/bin/env bash
# Two PNG files to a red/cyan PNG file: our BM_PairToPng against the vips command-line tools on the same
# two files (the red band of the left picture and the green and blue bands of the right one, each taken
# out with `vips extract_band`, then joined by `vips bandjoin` into a PNG file), timed back to back, in
# turns, so that both see the same machine.
#
#   bench/png_vs_vips.sh [build folder] [rounds]
#
# The build folder (default build-bench) needs png_bench, built with -DQUENDREL_BUILD_BENCH=ON. The pair
# is QUENDREL_BENCH_LEFT_PNG / QUENDREL_BENCH_RIGHT_PNG when both are set, otherwise two 6000 x 4000
# files that png_bench makes in a temporary folder. Needs `vips` (Debian: libvips-tools) and awk; installs
# nothing itself.
set -euo pipefail

build=${1:-build-bench}
rounds=${2:-5}
bench="$build/bench/png_bench"
if [ ! -x "$bench" ]; then
    echo "No $bench: build it with -DQUENDREL_BUILD_BENCH=ON first." >&2
    exit 1
fi
if ! command -v vips >/dev/null; then
    echo "No vips on the PATH: install the vips command-line tools (Debian: apt-get install libvips-tools)." >&2
    exit 1
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -n "${QUENDREL_BENCH_LEFT_PNG:-}" ] && [ -n "${QUENDREL_BENCH_RIGHT_PNG:-}" ]; then
    left=$QUENDREL_BENCH_LEFT_PNG
    right=$QUENDREL_BENCH_RIGHT_PNG
else
    # png_bench makes a named file that does not exist yet, and keeps it.
    left=$work/left.png
    right=$work/right.png
fi
export QUENDREL_BENCH_LEFT_PNG=$left QUENDREL_BENCH_RIGHT_PNG=$right

now() { date +%s.%N; }

# Seconds a pair for our job: png_bench's mean over its own runs of at least a second.
ours() {
    "$bench" --benchmark_filter='^BM_PairToPng/' --benchmark_format=csv 2>/dev/null |
        awk -F, '/^"BM_PairToPng/ { print $3 / 1000; exit }'
}

# Seconds for the vips tools, one run.
theirs() {
    local start
    start=$(now)
    vips extract_band "$left" "$work/red.v" 0
    vips extract_band "$right" "$work/green_blue.v" 1 --n 2
    vips bandjoin "$work/red.v $work/green_blue.v" "$work/anaglyph.png"
    awk -v start="$start" -v end="$(now)" 'BEGIN { print end - start }'
}

ours >/dev/null # makes the pair when it is ours to make, and warms both up
theirs >/dev/null
ratios=()
printf '%-6s %10s %10s %8s\n' round ours_s vips_s ratio
for ((round = 1; round <= rounds; ++round)); do
    if ((round % 2)); then
        a=$(ours)
        b=$(theirs)
    else
        b=$(theirs)
        a=$(ours)
    fi
    ratio=$(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.3f", a / b }')
    ratios+=("$ratio")
    printf '%-6s %10.3f %10.3f %8s\n' "$round" "$a" "$b" "$ratio"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
echo "cores: $(nproc)  median ratio ours / vips: $median  (target: at most 0.5)"
