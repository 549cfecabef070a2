#!/usr/bin/env bash
# What reading a table costs: the seed column of a 10^6-line table (a label
# beside it, tab-separated and CSV) with --m0 --all, against the same
# numbers one a line, on one CPU. The runs alternate, their lines go to
# files that are compared, and the ratio of the medians is measured in
# this one run.
#   bench/table.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build/release}
runs=${2:-5}
exe=$build/zorvindle
[ -x "$exe" ] || { echo "missing $exe: build the release preset first" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Seeds of up to 12 digits (awk's %.0f writes them whole), a label and a
# weight beside each.
awk 'BEGIN {
  srand(7)
  for (k = 0; k < 1000000; k++) {
    seed = int(rand() * 1e9) * 1000 + k % 1000
    printf "%.0f\n", seed >"'"$work"'/numbers.txt"
    printf "run %d\t%.0f\t0.%d\n", k, seed, k % 97 >"'"$work"'/table.tsv"
    printf "run %d,%.0f,0.%d\n", k, seed, k % 97 >"'"$work"'/table.csv"
    printf "\"run %d, batch %d\",%.0f,0.%d\n", k, k % 13, seed, k % 97 >"'"$work"'/quoted.csv"
  }
}'
cpu=$(taskset -pc $$ | sed 's/.*: *//; s/[,-].*//')
seconds() {
  local start end
  start=$(date +%s.%N)
  "$@"
  end=$(date +%s.%N)
  awk -v s="$start" -v e="$end" 'BEGIN {printf "%.4f\n", e - s}'
}
plain() { taskset -c "$cpu" "$exe" --m0 --all <"$work/numbers.txt" >"$work/plain"; }
tsv() { taskset -c "$cpu" "$exe" --m0 --all --column 2 <"$work/table.tsv" >"$work/tsv"; }
csv() { taskset -c "$cpu" "$exe" --m0 --all --csv --column 2 <"$work/table.csv" >"$work/csv"; }
# Every line's label in quotes: each line goes through libcsv.
quoted() { taskset -c "$cpu" "$exe" --m0 --all --csv --column 2 <"$work/quoted.csv" >"$work/quoted"; }
median() { sort -n "$1" | sed -n "$(((runs + 1) / 2))p"; }
: >"$work/t-plain"
: >"$work/t-tsv"
: >"$work/t-csv"
: >"$work/t-quoted"
for ((r = 0; r < runs; r++)); do
  seconds plain >>"$work/t-plain"
  seconds tsv >>"$work/t-tsv"
  seconds csv >>"$work/t-csv"
  seconds quoted >>"$work/t-quoted"
done
cmp -s "$work/plain" "$work/tsv" || { echo "table.sh: the TSV column's lines differ from the plain run's" >&2; exit 1; }
cmp -s "$work/plain" "$work/csv" || { echo "table.sh: the CSV column's lines differ from the plain run's" >&2; exit 1; }
cmp -s "$work/plain" "$work/quoted" || { echo "table.sh: the quoted CSV's lines differ from the plain run's" >&2; exit 1; }
p=$(median "$work/t-plain")
t=$(median "$work/t-tsv")
c=$(median "$work/t-csv")
q=$(median "$work/t-quoted")
echo "| 10^6 numbers, --m0 --all, CPU $cpu | seconds | against one a line |"
echo "|---|---|---|"
echo "| one a line | $p | 1.00 |"
awk -v p="$p" -v t="$t" -v c="$c" -v q="$q" 'BEGIN {
  printf "| --column 2 of a TSV table | %s | %.2f |\n", t, t / p
  printf "| --csv --column 2 of a CSV table | %s | %.2f |\n", c, c / p
  printf "| the same, every label in quotes | %s | %.2f |\n", q, q / p
}'
