#!/usr/bin/env bash
# The README's two GNU parallel commands on 131072 numbers in lattice mode:
# from a pipe (--pipe -N 65536, every byte through GNU parallel) and from a
# file of one number a line (--pipe-part --block 128k, GNU parallel reads
# parts of the file itself), each with one job and with two, in alternating
# runs. Prints the median wall time of each, the ratio of two jobs to one,
# and GNU parallel's own cost: the same command with `wc -c` in place of
# the program, two jobs.
#   bench/parallel.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build/release}
runs=${2:-5}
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

# The two forms: FORM JOBS COMMAND...
run_form() {
  local form=$1 jobs=$2
  shift 2
  case $form in
    pipe) tr -s ' \t\n\r,;' '\n' <"$work/numbers" | parallel -j "$jobs" --pipe -N 65536 -k "$@" ;;
    part) parallel -j "$jobs" --pipe-part -a "$work/numbers" --block 128k -k "$@" ;;
  esac
}

# Appends the wall seconds of one run to $work/FORM-JOBS[-NAME].
timed() {  # name form jobs command...
  local name=$1 form=$2 jobs=$3 start end
  shift 3
  start=$(date +%s.%N)
  run_form "$form" "$jobs" "$@" >"$work/out-$form-$jobs$name"
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f\n", e - s}' >>"$work/$form-$jobs$name"
}

for ((r = 0; r < runs; r++)); do
  for form in pipe part; do
    timed "" "$form" 1 "$exe"
    timed "" "$form" 2 "$exe"
    timed -own "$form" 2 wc -c
  done
done
for form in pipe part; do
  cmp -s "$work/out-pipe-1" "$work/out-$form-2" ||
    { echo "parallel: the $form form printed other lines than the pipe form with one job" >&2; exit 1; }
done
median() { sort -n "$1" | sed -n "$(((runs + 1) / 2))p"; }
echo "131072 numbers, lattice mode, median of $runs runs:"
for form in pipe part; do
  awk -v f="$form" -v a="$(median "$work/$form-1")" -v b="$(median "$work/$form-2")" \
    -v o="$(median "$work/$form-2-own")" \
    'BEGIN {printf "  %-4s -j 1: %.3f s  -j 2: %.3f s  (%.2f x)  GNU parallel alone: %.3f s\n", f, a, b, b / a, o}'
done
