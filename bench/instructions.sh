#!/usr/bin/env bash
# Instructions a number under callgrind, which counts the same for the same
# binary and input whatever else the machine does: zorvindle --m0 --all on
# 1 ... 100000 from standard input, the whole run and the scanner of
# standard input alone; with a second program, the same for it.
#   bench/instructions.sh [build-dir] [other-zorvindle]
set -euo pipefail
build=${1:-build/release}
command -v valgrind >/dev/null || { echo "valgrind: install the Debian package valgrind" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seq 1 100000 >"$work/numbers.txt"
for exe in "$build/zorvindle" ${2:+"$2"}; do
  valgrind --tool=callgrind --callgrind-out-file="$work/out" "$exe" --m0 --all <"$work/numbers.txt" \
    >/dev/null 2>"$work/log"
  total=$(sed -n 's/.*refs: *\([0-9,]*\).*/\1/p' "$work/log" | tr -d ,)
  scanner=$(callgrind_annotate "$work/out" | awk '/scan_until_full|scan_byte|store_token/ {gsub(",", "", $1); s += $1} END {print s + 0}')
  awk -v e="$exe" -v t="$total" -v s="$scanner" \
    'BEGIN {printf "%s: %.0f instructions a number, %.0f of them in the scanner\n", e, t / 100000, s / 100000}'
done
