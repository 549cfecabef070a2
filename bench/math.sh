#!/usr/bin/env bash
# --math portable against the default in one run on one CPU: the CPU time
# of the program (--jobs 1, pinned to one core when taskset is there) over
# the same numbers, the two alternating for ROUNDS rounds, the median of
# each; the oscillators at 30 and 300 steps, the lattice's summary and its
# exponent. Prints each ratio with its aim (0.35 for the oscillators, 0.40
# for the lattice) and the instruction set the portable functions took.
#   bench/math.sh [build-dir] [rounds]
set -euo pipefail
build=${1:-build/release}
rounds=${2:-5}
exe=$build/zorvindle
[ -x "$exe" ] || { echo "$exe: build the program first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
pin=()
command -v taskset >/dev/null && pin=(taskset -c 0)

# numbers COUNT: the numbers 1 ... COUNT spread over the 64 bits.
numbers() { awk -v n="$1" 'BEGIN { for (k = 1; k <= n; k++) printf "%.0f\n", k * 2654435761 }'; }

# seconds OPTION...: the user CPU time of one run over $work/in.
seconds() {
  /usr/bin/time -f %U -o "$work/time" "${pin[@]}" "$exe" --all --jobs 1 "$@" <"$work/in" >/dev/null
  cat "$work/time"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }

failed=0
# compare NAME COUNT AIM OPTION...
compare() {
  local name=$1 count=$2 aim=$3
  shift 3
  numbers "$count" >"$work/in"
  : >"$work/libm"
  : >"$work/portable"
  for ((round = 0; round < rounds; round++)); do
    seconds "$@" --math libm >>"$work/libm"
    seconds "$@" --math portable >>"$work/portable"
  done
  local libm portable
  libm=$(median <"$work/libm")
  portable=$(median <"$work/portable")
  awk -v n="$name" -v a="$portable" -v b="$libm" -v aim="$aim" -v c="$count" 'BEGIN {
    r = a / b
    printf "%-32s %8d numbers: libm %7.3f s, portable %7.3f s, ratio %.3f (aim %.2f) %s\n",
      n, c, b, a, r, aim, (r <= aim ? "ok" : "OVER")
    exit (r <= aim ? 0 : 1)
  }' || failed=1
}

path=${ZORVINDLE_SIMD:-the best the CPU has}
echo "portable path: $path; $rounds rounds each"
compare "oscillators, 30 steps" 100000 0.35 --kuramoto
compare "oscillators, 300 steps" 10000 0.35 --kuramoto --steps 300
compare "lattice summary, 30 steps" 200000 0.40
compare "lattice exponent, 300 steps" 10000 0.40 --lyapunov --steps 300
exit "$failed"
