#!/usr/bin/env bash
# More than one core, lattice mode at 30 steps, lines to /dev/null, every
# command of a table timed in alternating runs so that the ratios compare
# figures of the same moments:
#  1. 65536 numbers: --jobs 2 against --jobs 1, and (BASELINE=path to
#     another build, say the one before --jobs) plain runs of both, and
#     each mode with one job and two in both.
#  2. 1048576 numbers from one file: --all --jobs 2 against --all --jobs 1
#     and against the GNU parallel recipe for runs of 65536 numbers with -j 2.
#  3. Peak resident memory of --all --jobs 2 on 10^7 circle numbers.
# Every command's lines are compared with those of the first of its table.
#   [BASELINE=other/zorvindle] bench/parallel.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build/release}
runs=${2:-5}
exe=$build/zorvindle
make_input=$build/bench/zorvindle_make_input
for tool in "$exe" "$make_input"; do
  [ -x "$tool" ] || { echo "missing $tool: build the release preset first" >&2; exit 1; }
done
command -v parallel >/dev/null || { echo "parallel: install the Debian package parallel" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time: install the Debian package time" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_input" >"$work/small"
for _ in $(seq 16); do cat "$work/small"; done >"$work/large"

# table NAME INPUT LABEL COMMAND [LABEL COMMAND ...]: each COMMAND is a
# string for sh with $X for the program, reading INPUT; prints the medians
# and each against the first.
table() {
  local name=$1 input=$2
  shift 2
  local labels=() commands=()
  while [ $# -gt 0 ]; do
    labels+=("$1")
    commands+=("$2")
    shift 2
  done
  local k r start end
  for ((r = 0; r < runs; r++)); do
    for k in "${!commands[@]}"; do
      start=$(date +%s.%N)
      X=$exe sh -c "${commands[$k]}" <"$input" >"$work/out-$k"
      end=$(date +%s.%N)
      awk -v s="$start" -v e="$end" 'BEGIN {printf "%.3f\n", e - s}' >>"$work/$name-$k"
      cmp -s "$work/out-0" "$work/out-$k" ||
        { echo "parallel: '${labels[$k]}' printed other lines than '${labels[0]}'" >&2; exit 1; }
    done
  done
  local first
  first=$(sort -n "$work/$name-0" | sed -n "$(((runs + 1) / 2))p")
  echo "$name, median of $runs runs:"
  for k in "${!commands[@]}"; do
    awk -v l="${labels[$k]}" -v m="$(sort -n "$work/$name-$k" | sed -n "$(((runs + 1) / 2))p")" -v f="$first" \
      'BEGIN {printf "  %-40s %8.3f s  %.3f x\n", l, m, m / f}'
  done
}

# The commands expand $X themselves, in sh.
# shellcheck disable=SC2016
one_list=("--jobs 1" '$X --jobs 1' "--jobs 2" '$X --jobs 2' "plain" '$X')
[ -z "${BASELINE:-}" ] || one_list+=("plain, $BASELINE" "$BASELINE")
table "65536 numbers" "$work/small" "${one_list[@]}"

# Each mode with one job and with two against the baseline, in one run.
if [ -n "${BASELINE:-}" ]; then
  for mode in "" --kuramoto --m0; do
    # shellcheck disable=SC2016
    table "65536 numbers ${mode:-lattice}" "$work/small" \
      "--jobs 1" "\$X --jobs 1 $mode" "--jobs 1, baseline" "$BASELINE --jobs 1 $mode" \
      "--jobs 2" "\$X --jobs 2 $mode" "--jobs 2, baseline" "$BASELINE --jobs 2 $mode"
  done
fi

# shellcheck disable=SC2016
table "1048576 numbers" "$work/large" \
  "--all --jobs 1" '$X --all --jobs 1' \
  "--all --jobs 2" '$X --all --jobs 2' \
  "GNU parallel -j 2, runs of 65536" "tr -s ' \t\n\r,;' '\n' | parallel -j 2 --pipe -N 65536 -k \$X"

# yes ends through SIGPIPE when head has its lines, which is no failure.
{ yes 1234567 || true; } | head -n 10000000 | /usr/bin/time -f %M -o "$work/rss" "$exe" --all --jobs 2 --m0 >/dev/null
echo "peak RSS of --all --jobs 2 --m0 on 10^7 numbers: $(cat "$work/rss") KiB"
