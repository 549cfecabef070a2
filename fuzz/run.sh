#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) and runs each
# for the given number of seconds, starting from its seed corpus.
#   fuzz/run.sh [seconds-per-target]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}

tools/install-deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

for target in input_scanner parse_words driver_args shard_parts; do
  work=$(mktemp -d)
  # New inputs go to a scratch folder; the checked-in seeds stay as they are.
  if ! build/fuzz/fuzz/${target}_fuzz -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$work/" \
      "$work" "fuzz/corpus/$target" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    echo "fuzz: $target found a failure; the input is in $work" >&2
    exit 1
  fi
  runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$work/log")
  echo "fuzz: $target ran $runs inputs in ${seconds}s without a finding"
  rm -rf "$work"
done
