#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, address and undefined-behaviour
# sanitizers) and runs each for a bounded time from a copy of its seed
# corpus. Fails on any finding. Usage: scripts/run-fuzzers.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
repository=$(pwd)
seconds=${1:-60}

cmake --preset fuzz >/dev/null
cmake --build build/fuzz >/dev/null

# The sanitizer keeps freed blocks in a quarantine of 256 MB by default,
# which alone would pass the memory limit that bounds a run; a smaller one
# still catches use after free of the reader's and writer's blocks.
export ASAN_OPTIONS=${ASAN_OPTIONS:-quarantine_size_mb=32}

work=$(mktemp -d "${TMPDIR:-/tmp}/tervix-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
targets=(checker field_reader number_text parallel_check parallel_run whole_run)
for target in "${targets[@]}"; do
  mkdir -p "$work/$target"
  cp fuzz/corpus/"$target"/* "$work/$target/"
  # The status is kept whatever the target ends with: a finding is a
  # non-zero exit, which must not end this script before it is reported.
  (status=0
   cd "$work" || exit 1
   "$repository/build/fuzz/fuzz/fuzz_$target" \
      -max_total_time="$seconds" -rss_limit_mb=256 -timeout=5 \
      -print_final_stats=1 "$work/$target" >"$work/$target.log" 2>&1 ||
     status=$?
   echo "$status" >"$work/$target.status") &
done
wait

failed=0
for target in "${targets[@]}"; do
  status=$(cat "$work/$target.status" 2>/dev/null || echo "no status")
  runs=$(grep -m1 'stat::number_of_executed_units' "$work/$target.log" | awk '{print $2}')
  corpus=$(ls "$work/$target" | wc -l)
  echo "fuzz_$target: exit $status, ${runs:-?} executions, corpus $corpus inputs"
  if [ "$status" != 0 ]; then
    failed=1
    grep -E 'ERROR|SUMMARY|Test unit written' "$work/$target.log" | head -n 20
    for unit in "$work"/crash-* "$work"/leak-* "$work"/timeout-* "$work"/oom-*; do
      [ -e "$unit" ] && { echo "--- $unit"; od -A x -t x1z "$unit" | head -n 20; }
    done
  fi
done
exit "$failed"
