#!/usr/bin/env bash
# What --shard costs: N parts of a file run one after another against one
# --all run over the whole file (a part reads only its own bytes, so the
# sum should be one run), and two parts at once on two cores against one
# run. Alternating runs, lines to files that are compared with the one
# run's; medians.
#   PARTS=8 bench/shard.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build/release}
runs=${2:-3}
parts=${PARTS:-8}
exe=$build/zorvindle
make_input=$build/bench/zorvindle_make_input
for tool in "$exe" "$make_input"; do
  [ -x "$tool" ] || { echo "missing $tool: build the release preset first" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_input" >"$work/small"
# The circle mode on 4194304 numbers (reading and writing dominate), the
# lattice at 30 steps on 131072 (the models dominate).
for _ in $(seq 64); do cat "$work/small"; done >"$work/circle.txt"
for _ in $(seq 2); do cat "$work/small"; done >"$work/lattice.txt"

seconds() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.4f\n", e - s}'
}
one_run() { "$exe" --all "$@" <"$input" >"$work/one"; }
parts_in_turn() {
  local k
  for ((k = 0; k < parts; k++)); do "$exe" --shard "$k/$parts" "$@" <"$input"; done >"$work/turns"
}
two_at_once() {
  "$exe" --shard 0/2 "$@" <"$input" >"$work/half0" &
  "$exe" --shard 1/2 "$@" <"$input" >"$work/half1"
  wait
  cat "$work/half0" "$work/half1" >"$work/halves"
}
# One run on the slower of CPUs 0 and 1: two parts at once can be no
# faster than half of it, since each core takes half of the bytes.
slower_cpu() { taskset -c "$1" "$exe" --all "${@:2}" <"$input" >"$work/pinned"; }
median() { sort -n "$1" | sed -n "$(((runs + 1) / 2))p"; }

echo "| input | one --all run | $parts parts in turn | ratio | 2 parts at once | ratio | one run, slower CPU | 2 parts against it |"
echo "|---|---|---|---|---|---|---|---|"
for mode in circle lattice; do
  input=$work/$mode.txt
  flags=()
  [ "$mode" = circle ] && flags=(--m0)
  : >"$work/t-one"
  : >"$work/t-turns"
  : >"$work/t-halves"
  : >"$work/t-cpu0"
  : >"$work/t-cpu1"
  for ((r = 0; r < runs; r++)); do
    seconds one_run "${flags[@]}" >>"$work/t-one"
    seconds parts_in_turn "${flags[@]}" >>"$work/t-turns"
    seconds two_at_once "${flags[@]}" >>"$work/t-halves"
    seconds slower_cpu 0 "${flags[@]}" >>"$work/t-cpu0"
    seconds slower_cpu 1 "${flags[@]}" >>"$work/t-cpu1"
    cmp -s "$work/one" "$work/turns" || { echo "shard: the parts in turn printed other lines" >&2; exit 1; }
    cmp -s "$work/one" "$work/halves" || { echo "shard: the two parts printed other lines" >&2; exit 1; }
  done
  awk -v m="$mode ($(wc -l <"$input") numbers)" -v a="$(median "$work/t-one")" -v b="$(median "$work/t-turns")" \
    -v c="$(median "$work/t-halves")" -v p="$(median "$work/t-cpu0")" -v q="$(median "$work/t-cpu1")" \
    'BEGIN {s = p > q ? p : q; printf "| %s | %.3f s | %.3f s | %.3f | %.3f s | %.3f | %.3f s | %.3f |\n", m, a, b, b / a, c, c / a, s, c / s}'
done
