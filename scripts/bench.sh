#!/usr/bin/env bash
# Builds the audio-path benchmarks in their own Release build and prints one table of the
# figures that matter, each next to its copy baseline from the same run.
#
#   scripts/bench.sh            build, run pinned to one core, print medians of 5 repetitions
#   BENCH_CPU=3 BENCH_REPS=9 scripts/bench.sh
#
# The runs are pinned with taskset; the figures are medians over the repetitions.
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-bench}"
cpu="${BENCH_CPU:-$(($(nproc) - 1))}"
reps="${BENCH_REPS:-5}"
jobs="${BENCH_JOBS:-3}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORRIN_BUILD_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j "$jobs" --target quorrin_bus_bench quorrin_receiver2_bench quorrin_send2_bench >/dev/null

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT

run() {
    local name="$1" exe="$2" filter="$3"
    taskset -c "$cpu" "$exe" --benchmark_filter="$filter" --benchmark_repetitions="$reps" \
        --benchmark_format=json --benchmark_out_format=json --benchmark_out="$out/$name.json" >/dev/null
}

run bus "$(find "$build" -name quorrin_bus_bench -type f -executable | head -1)" 'ColumnRead|Publish'
run receiver "$(find "$build" -name quorrin_receiver2_bench -type f -executable | head -1)" 'Settled|Attack|Baseline'
run send "$(find "$build" -name quorrin_send2_bench -type f -executable | head -1)" 'SendProcessBlock/|Baseline'

python3 "$root/scripts/bench_table.py" "$out" "$cpu" "$reps"
