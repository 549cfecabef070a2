#!/usr/bin/env bash
# Whole-program figures: median wall time, time per number-step and peak
# resident memory of the built program in each mode, and how much of the
# wall time the model computations take (from the microbenchmarks).
#   bench/whole_program.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build/release}
runs=${2:-5}
steps_list=${STEPS:-30 300}
exe=$build/zorvindle
bench=$build/bench/zorvindle_bench
for tool in "$exe" "$bench" "$build/bench/zorvindle_make_input"; do
  [ -x "$tool" ] || { echo "missing $tool: build the release preset first" >&2; exit 1; }
done
# Only /usr/bin/time is needed here, not the rest of the bench group.
[ -x /usr/bin/time ] || "$(dirname "$0")/../tools/install-deps.sh" bench

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/zorvindle_make_input" >"$work/spread.txt"
seq 1 65536 >"$work/count.txt"
echo 12345 >"$work/one.txt"

# median wall nanoseconds and peak RSS (KiB) of: exe ARGS < input
measure() {
  local input=$1
  shift
  local walls=() TIMEFORMAT=%3R
  for ((r = 0; r < runs; r++)); do
    local seconds
    seconds=$({ time "$exe" "$@" <"$input" >/dev/null; } 2>&1)
    walls+=("$(awk -v s="$seconds" 'BEGIN {printf "%.0f", s * 1e9}')")
  done
  /usr/bin/time -f %M -o "$work/rss" "$exe" "$@" <"$input" >/dev/null
  local median
  median=$(printf '%s\n' "${walls[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
  echo "$median $(cat "$work/rss")"
}

# per-number model time in ns, from the microbenchmarks of this build
per_number() {
  "$bench" --benchmark_filter="$1" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true \
    --benchmark_format=csv 2>/dev/null | awk -F, '/_median/ {print $3}'
}
lattice_ns=$(per_number 'BM_LatticeNumber30Steps$')
oscillator_ns=$(per_number 'BM_OscillatorNumber30Steps$')
circle_ns=$(per_number 'BM_CircleNumber$')

echo "| input | mode | steps | median wall (s) | per number-step (ns) | peak RSS (KiB) | model share |"
echo "|---|---|---|---|---|---|---|"
for input in spread count; do
  for mode in lattice kuramoto m0; do
    for steps in $steps_list; do
      [ "$mode" = m0 ] && [ "$steps" = 300 ] && continue
      flags=(--steps "$steps")
      [ "$mode" = lattice ] || flags+=("--$mode")
      read -r wall rss < <(measure "$work/$input.txt" "${flags[@]}")
      share=""
      if [ "$steps" = 30 ] && [ "$input" = spread ]; then
        case $mode in
          lattice) model=$lattice_ns ;;
          kuramoto) model=$oscillator_ns ;;
          m0) model=$circle_ns ;;
        esac
        share=$(awk -v m="$model" -v w="$wall" 'BEGIN {printf "%.1f%%", 100 * m * 65536 / w}')
      fi
      awk -v i="$input" -v mo="$mode" -v s="$steps" -v w="$wall" -v r="$rss" -v sh="$share" \
        'BEGIN {d = (mo == "m0") ? 65536 : 65536 * s; printf "| %s | %s | %s | %.3f | %.1f | %s | %s |\n", i, mo, s, w / 1e9, w / d, r, sh}'
    done
  done
done

# The fixed cost of a run, and peak memory, which does not grow with the input.
read -r wall_one rss_one < <(measure "$work/one.txt" --m0)
head -c 1073741824 /dev/zero | tr '\0' '7' >"$work/token.txt"
read -r wall_token rss_token < <(runs=1 measure "$work/token.txt" --m0)
echo
echo "one number: $(awk -v w="$wall_one" 'BEGIN {printf "%.4f", w / 1e9}') s (start-up and exit)"
echo "peak RSS (KiB): 1 number $rss_one; 65536 numbers: see above; one 1 GiB token $rss_token" \
  "(read in $(awk -v w="$wall_token" 'BEGIN {printf "%.2f", w / 1e9}') s)"
