#!/usr/bin/env bash
# Instructions a number under callgrind, which counts the same for the same
# binary and input whatever else the machine does: zorvindle --m0 --all on
# 1 ... 100000 from standard input, the whole run and the scanner of
# standard input alone; the circle mode with --format exact; and the
# lattice and the oscillators at 30 steps on 1 ... 2000. With a second
# program, the same for it, and the ratios of the first to the second.
#   bench/instructions.sh [build-dir] [other-zorvindle]
set -euo pipefail
build=${1:-build/release}
command -v valgrind >/dev/null || { echo "valgrind: install the Debian package valgrind" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seq 1 100000 >"$work/numbers.txt"
seq 1 2000 >"$work/few.txt"

# count EXE INPUT NUMBERS ARGS...: instructions a number of the whole run.
count() {
  local exe=$1 input=$2 numbers=$3
  shift 3
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$exe" "$@" <"$input" >/dev/null 2>"$work/log"
  sed -n 's/.*refs: *\([0-9,]*\).*/\1/p' "$work/log" | tr -d , | awk -v n="$numbers" '{printf "%.0f", $1 / n}'
}

declare -A first
for exe in "$build/zorvindle" ${2:+"$2"}; do
  circle=$(count "$exe" "$work/numbers.txt" 100000 --m0 --all)
  scanner=$(callgrind_annotate "$work/out" | awk '/scan_until_full|scan_byte|store_token/ {gsub(",", "", $1); s += $1} END {printf "%.0f", s / 100000}')
  echo "$exe: $circle instructions a number, $scanner of them in the scanner"
  runs=(circle "$circle")
  # The newer program alone has --format.
  if "$exe" --help | grep -q -- --format; then
    exact=$(count "$exe" "$work/numbers.txt" 100000 --m0 --all --format exact)
    echo "$exe: circle --format exact: $exact a number ($(awk -v a="$exact" -v b="$circle" 'BEGIN {printf "%.3f", a / b}') of fixed)"
  fi
  lattice=$(count "$exe" "$work/few.txt" 2000 --steps 30)
  oscillators=$(count "$exe" "$work/few.txt" 2000 --steps 30 --kuramoto)
  echo "$exe: lattice at 30 steps $lattice a number, oscillators $oscillators"
  runs+=(lattice "$lattice" oscillators "$oscillators")
  # The newer program alone has --average and --replicas: each against the
  # same observables without it, and 10 replicas of 200 numbers against
  # 2000 numbers' own runs.
  if "$exe" --help | grep -q -- --average; then
    seq 1 200 >"$work/tenth.txt"
    for asked in "--state" "--kuramoto --order" "--summary" "--kuramoto --summary"; do
      # shellcheck disable=SC2086 # the observables are words of their own
      plain=$(count "$exe" "$work/few.txt" 2000 --steps 30 $asked)
      # shellcheck disable=SC2086
      averaged=$(count "$exe" "$work/few.txt" 2000 --steps 30 $asked --average)
      echo "$exe: $asked --average: $averaged a number against $plain ($(awk -v a="$averaged" -v b="$plain" 'BEGIN {printf "%.3f", a / b}'))"
    done
    for mode in "" "--kuramoto"; do
      # shellcheck disable=SC2086
      own=$(count "$exe" "$work/few.txt" 2000 --steps 30 $mode)
      # shellcheck disable=SC2086
      replicas=$(count "$exe" "$work/tenth.txt" 2000 --steps 30 --replicas 10 $mode)
      echo "$exe: ${mode:-lattice} 10 replicas of 200 numbers: $replicas an item against $own a number ($(awk -v a="$replicas" -v b="$own" 'BEGIN {printf "%.3f", a / b}'))"
    done
  fi
  for ((k = 0; k < ${#runs[@]}; k += 2)); do
    name=${runs[k]}
    if [ -z "${first[$name]:-}" ]; then
      first[$name]=${runs[k + 1]}
    else
      awk -v n="$name" -v a="${first[$name]}" -v b="${runs[k + 1]}" \
        'BEGIN {printf "%s: first / second = %.4f\n", n, a / b}'
    fi
  done
done
