#!/usr/bin/env bash
# A long trace shared among jobs: --trace --steps 3000 over 200 numbers at
# 11 couplings (2200 items, 6.6 million lines) at --jobs 4 against
# --jobs 1, lines to /dev/null, on four CPUs (taskset), in alternating runs;
# the median of each and their ratio.
#   bench/trace_jobs.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build/release}
runs=${2:-3}
exe=$build/zorvindle
[ -x "$exe" ] || { echo "missing $exe: build the release preset first" >&2; exit 1; }
pin=()
command -v taskset >/dev/null && pin=(taskset -c 0-3)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seq 1 200 >"$work/numbers"

# Seconds of one run with these jobs.
wall() {
  local start end
  start=$(date +%s.%N)
  "${pin[@]}" "$exe" --trace --coupling 0:0.1:1 --steps 3000 --jobs "$1" <"$work/numbers" >/dev/null
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.4f\n", e - s}'
}

median() { sort -n "$1" | sed -n "$(((runs + 1) / 2))p"; }

for ((run = 0; run < runs; ++run)); do
  wall 1 >>"$work/one"
  wall 4 >>"$work/four"
done
one=$(median "$work/one")
four=$(median "$work/four")
awk -v a="$one" -v b="$four" 'BEGIN {printf "--jobs 1 %.3f s, --jobs 4 %.3f s, --jobs 4 / --jobs 1 = %.3f\n", a, b, b / a}'
