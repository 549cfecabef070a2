#!/usr/bin/env bash
# What a trace costs: --trace --state --steps S against --state --steps S
# on the same 1000 benchmark numbers, lines to /dev/null, in alternating
# runs on one CPU, for each S. A trace computes the steps once and prints a
# line after each, so its ratio is the steps plus S + 1 lines against the
# steps plus one line, and must not grow with S.
#   STEPS="30 300" bench/trace.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build/release}
runs=${2:-5}
steps_list=${STEPS:-30 300}
exe=$build/zorvindle
make_input=$build/bench/zorvindle_make_input
for tool in "$exe" "$make_input"; do
  [ -x "$tool" ] || { echo "missing $tool: build the release preset first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_input" >"$work/all"
head -n 1000 "$work/all" >"$work/numbers"
pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)

# Seconds of one run of the program with these arguments.
wall() {
  local start end
  start=$(date +%s.%N)
  "${pin[@]}" "$exe" "$@" <"$work/numbers" >/dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.4f\n", e - s}'
}

median() { sort -n "$1" | sed -n "$(((runs + 1) / 2))p"; }

echo "| mode | steps | --state (s) | --trace --state (s) | ratio | lines | per line (ns) |"
echo "|---|---|---|---|---|---|---|"
for mode in lattice kuramoto; do
  flags=()
  [ "$mode" = lattice ] || flags=(--kuramoto)
  for steps in $steps_list; do
    : >"$work/state"
    : >"$work/trace"
    for ((r = 0; r < runs; r++)); do
      wall "${flags[@]}" --state --steps "$steps" >>"$work/state"
      wall "${flags[@]}" --trace --state --steps "$steps" >>"$work/trace"
    done
    lines=$((1000 * (steps + 1)))
    awk -v m="$mode" -v s="$steps" -v a="$(median "$work/state")" -v b="$(median "$work/trace")" -v l="$lines" \
      'BEGIN {printf "| %s | %s | %.4f | %.4f | %.3f | %d | %.0f |\n", m, s, a, b, b / a, l, (b - a) * 1e9 / (l - 1000)}'
  done
done
