#!/usr/bin/env bash
# Instructions a number under callgrind of the engine's observables, in one
# run: the numbers 1 ... 2048 at 300 steps on one job, each plan's batch
# against its baseline measured here too. The exponent (a twin run beside
# the run) at most 2.1 times the summary in both modes; the oscillators'
# phases and order parameter at most 1.03 times their state. Exits 1 when a
# ratio is over its limit.
#   bench/observables.sh [build-dir]
set -euo pipefail
build=${1:-build/release}
run=$build/bench/zorvindle_observe_run
command -v valgrind >/dev/null || { echo "valgrind: install the Debian package valgrind" >&2; exit 1; }
[ -x "$run" ] || { echo "$run: build the benchmarks first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
numbers=2048
steps=300

# count MODE OBSERVABLES: instructions a number of the whole batch.
count() {
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$run" "$1" "$2" "$steps" "$numbers" \
    >/dev/null 2>"$work/log"
  sed -n 's/.*refs: *\([0-9,]*\).*/\1/p' "$work/log" | tr -d , | awk -v n="$numbers" '{printf "%.0f", $1 / n}'
}

failed=0
# check NAME MEASURED BASELINE LIMIT
check() {
  local verdict
  verdict=$(awk -v a="$2" -v b="$3" -v l="$4" 'BEGIN {r = a / b; printf "%.4f %s", r, (r <= l ? "ok" : "OVER")}')
  echo "$1: $2 / $3 = ${verdict% *} (limit $4) ${verdict#* }"
  [ "${verdict#* }" = ok ] || failed=1
}

for mode in lattice oscillators; do
  summary=$(count "$mode" summary)
  lyapunov=$(count "$mode" lyapunov)
  echo "$mode at $steps steps: summary $summary a number, lyapunov $lyapunov"
  check "$mode lyapunov / summary" "$lyapunov" "$summary" 2.1
done
state=$(count oscillators state)
for observable in order phases; do
  measured=$(count oscillators "$observable")
  check "oscillators $observable / state" "$measured" "$state" 1.03
done
exit "$failed"
