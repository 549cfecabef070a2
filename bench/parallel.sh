#!/usr/bin/env bash
# The README's parallel command on 131072 numbers in lattice mode, with one
# job and with one job per core (-j 2 here), in alternating runs; prints the
# median wall time of each and their ratio.
#   bench/parallel.sh [build-dir] [runs] [chunk]
set -euo pipefail
build=${1:-build/release}
runs=${2:-3}
chunk=${3:-65536}
exe=$build/zorvindle
make_input=$build/bench/zorvindle_make_input
for tool in "$exe" "$make_input"; do
  [ -x "$tool" ] || { echo "missing $tool: build the release preset first" >&2; exit 1; }
done
command -v parallel >/dev/null || { echo "parallel: install the Debian package parallel" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_input" >"$work/half"
cat "$work/half" "$work/half" >"$work/numbers"

# wall seconds of the command with the given job count
once() {
  local start end
  start=$(date +%s.%N)
  tr -s ' \t\n\r,;' '\n' <"$work/numbers" | parallel -j "$1" --pipe -N "$chunk" -k "$exe" >"$work/out-$1"
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f\n", e - s}'
}
for ((r = 0; r < runs; r++)); do
  once 1 >>"$work/one"
  once 2 >>"$work/two"
done
cmp -s "$work/out-1" "$work/out-2" || { echo "parallel: the two runs printed different lines" >&2; exit 1; }
median() { sort -n "$1" | sed -n "$(((runs + 1) / 2))p"; }
one=$(median "$work/one")
two=$(median "$work/two")
echo "131072 numbers, lattice mode, chunks of $chunk, median of $runs runs:"
awk -v a="$one" -v b="$two" 'BEGIN {printf "  -j 1: %.3f s\n  -j 2: %.3f s (%.2f x the one-job time)\n", a, b, b / a}'
