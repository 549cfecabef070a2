#!/usr/bin/env bash
# The cost of starting the program once, against a minimal dynamically
# linked C program that prints one line: both run in alternating batches of
# 100, ROUNDS times (at least 10, so at least 1000 invocations each), and
# the ratio of the medians is printed. Further executables given after the
# rounds (another build of the program, say) are timed alongside.
#   bench/startup.sh [build-dir] [rounds] [other-zorvindle ...]
set -euo pipefail
build=${1:-build/release}
rounds=${2:-20}
shift $(($# < 2 ? $# : 2))
timer=$build/bench/zorvindle_spawn_timer
for tool in "$build/zorvindle" "$timer"; do
  [ -x "$tool" ] || { echo "missing $tool: build the release preset first" >&2; exit 1; }
done
[ "$rounds" -ge 10 ] || { echo "startup: at least 10 rounds (1000 invocations)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '#include <stdio.h>\nint main(void) { puts("1\\t0.4493492420\\t1.9609003853"); return 0; }\n' >"$work/hello.c"
cc -O2 "$work/hello.c" -o "$work/minimal_c"

commands=("$work/minimal_c" -- "$build/zorvindle" --m0 1)
for other in "$@"; do commands+=(-- "$other" --m0 1); done
"$timer" "$rounds" 100 "${commands[@]}" >"$work/times"
baseline=$(awk 'NR == 1 {print $1}' "$work/times")
echo "per invocation, median of $rounds batches of 100 ($((rounds * 100)) invocations each):"
while read -r micros command; do
  awk -v m="$micros" -v b="$baseline" -v c="$command" \
    'BEGIN {printf "  %8.1f us  %.2f x the minimal C program  %s\n", m, m / b, c}'
done <"$work/times"
