#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The merge + load time of merge_load_bench's 250 KiB file (BM_MergeAndLoad) next to that
# of a reference build of the program, the two run in turn round after round, so that the
# machine's changing load weighs on both alike. Prints each round's medians (of 5
# repetitions) and, last, the median of the rounds for each.
# Usage: bench/merge_load_against.sh REFERENCE_BENCH [BENCH] [ROUNDS]
#   REFERENCE_BENCH, BENCH: merge_load_bench programs (BENCH: build/bench/merge_load_bench)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
reference=$(realpath "$1")
bench=$(realpath "${2:-$root/build/bench/merge_load_bench}")
rounds=${3:-7}

median_of_run() {
  "$1" --benchmark_filter=BM_MergeAndLoad --benchmark_repetitions=5 \
    --benchmark_report_aggregates_only=true 2>/dev/null |
    awk '/BM_MergeAndLoad_median/ && $3 == "ms" { print $2 }'
}

reference_times=()
times=()
for ((round = 1; round <= rounds; ++round)); do
  reference_times+=("$(median_of_run "$reference")")
  times+=("$(median_of_run "$bench")")
  echo "round $round: reference ${reference_times[-1]} ms, this build ${times[-1]} ms"
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
echo "merge + load, median of $rounds rounds: reference $(median "${reference_times[@]}") ms," \
     "this build $(median "${times[@]}") ms"
