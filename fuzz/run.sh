#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, ASan and UBSan) and runs each
# from its seed corpus.
#   fuzz/run.sh [seconds-per-target]   by hand: a new random seed each run,
#                                      for the given time; a finding and the
#                                      new inputs are kept in a folder it names
#   fuzz/run.sh --ci                   CI: a fixed seed and a fixed count of
#                                      inputs, so that one commit gets one verdict
set -euo pipefail
cd "$(dirname "$0")/.."
ci=false
[ "${1:-}" = "--ci" ] && ci=true
seconds=${1:-20}
# The inputs each target runs in CI: about 20 s each here, the targets
# being of very different cost.
declare -A ci_runs=([input_scanner]=1000000 [parse_words]=2000000 [driver_args]=20000 [shard_parts]=6000 [table_reader]=200000)

tools/install-deps.sh fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# The targets, as fuzz/CMakeLists.txt lists them.
read -ra targets < <(sed -n 's/^foreach(target \(.*\))$/\1/p' fuzz/CMakeLists.txt)
for target in "${targets[@]}"; do
  if $ci; then
    limit=(-seed=1 -runs="${ci_runs[$target]:?fuzz: no CI run count for $target}")
    what="${ci_runs[$target]} inputs from seed 1"
  else
    limit=(-max_total_time="$seconds")
    what="${seconds}s"
  fi
  work=$(mktemp -d)
  # New inputs go to a scratch folder; the checked-in seeds stay as they are.
  if ! "build/fuzz/fuzz/${target}_fuzz" "${limit[@]}" -print_final_stats=1 -artifact_prefix="$work/" \
      "$work" "fuzz/corpus/$target" >"$work/log" 2>&1; then
    cat "$work/log" >&2
    echo "fuzz: $target found a failure; the input is in $work" >&2
    exit 1
  fi
  runs=$(awk '/stat::number_of_executed_units/ {print $2}' "$work/log")
  echo "fuzz: $target ran $runs inputs ($what) without a finding"
  rm -rf "$work"
done
