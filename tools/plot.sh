#!/usr/bin/env bash
# Draws docs/modes.png from the program's own output: the circle mode's
# magnitude against the coordinate, and one summary column of the lattice
# and oscillator modes against the number, over the whole 64-bit range.
#   tools/plot.sh [build-dir]
set -euo pipefail
cd "$(dirname "$0")/.."
exe=${1:-build/release}/zorvindle
[ -x "$exe" ] || { echo "plot: build the program first ($exe is missing)" >&2; exit 1; }
# Only gnuplot is needed here, not the rest of the docs group.
command -v gnuplot >/dev/null || tools/install-deps.sh docs
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Numbers spaced evenly on a log scale from 1 to 2^64 - 1, no repeats.
awk 'BEGIN { for (k = 0; k <= 2240; k++) { n = sprintf("%.0f", 1.02 ^ k); if (n != last) print n; last = n } }' |
  awk '{ print ($0 + 0 > 18446744073709551615) ? "18446744073709551615" : $0 }' >"$work/numbers"
"$exe" --m0 <"$work/numbers" >"$work/circle"
"$exe" <"$work/numbers" >"$work/lattice"
"$exe" --kuramoto <"$work/numbers" >"$work/oscillators"

gnuplot <<GNUPLOT
set terminal pngcairo size 900,660 font "sans,9"
set output "docs/modes.png"
set multiplot layout 3,1 title "zorvindle on numbers from 1 to 2^{64} - 1 (30 steps)"
set key off
set grid
set xlabel "coordinate c"
set ylabel "|1 + e^{i{/Symbol p}c}|"
set title "circle mode (--m0): magnitude against the coordinate"
plot "$work/circle" using 2:3 with points pt 7 ps 0.3 lc rgb "#1f5f9f"
set logscale x 2
set format x "2^{%L}"
set xlabel "number n"
set ylabel "ring lag correlation"
set title "lattice mode (the default): ring_lag_correlation of the final ring" noenhanced
plot "$work/lattice" using 1:4 with points pt 7 ps 0.3 lc rgb "#9f3f1f"
set ylabel "log mean |x|"
set title "oscillator mode (--kuramoto): log_mean_abs of the final cosines" noenhanced
plot "$work/oscillators" using 1:2 with points pt 7 ps 0.3 lc rgb "#2f7f2f"
unset multiplot
GNUPLOT
echo "plot: wrote docs/modes.png"
