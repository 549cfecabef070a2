#!/usr/bin/env bash
# Threads started for the work there is: the thread creations (clone calls
# that make a thread, counted by strace) of `zorvindle --jobs 8` on one
# number, on three numbers, and on 300 numbers of 2048 steps (a slice
# each); and the helper threads a Python process holds after calls with
# jobs = 1, 2, ..., 8 in turn on 2048 numbers at 10 steps. With a second
# build, the same for it, in the same run.
#   bench/threads.sh [build-dir] [other-build-dir]
set -euo pipefail
command -v strace >/dev/null || "$(dirname "$0")/../tools/install-deps.sh" bench
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seq 1 300 >"$work/300.txt"

# created EXE ARGS... <INPUT: the threads the run creates.
created() {
  strace -f -qq -e trace=clone,clone3 -o "$work/trace" "$@" >/dev/null
  grep -c 'CLONE_THREAD' "$work/trace" || true
}

for build in "${1:-build/release}" ${2:+"$2"}; do
  exe=$build/zorvindle
  one=$(created "$exe" --jobs 8 --m0 5 </dev/null)
  three=$(echo 5 6 7 | created "$exe" --jobs 8)
  many=$(created "$exe" --jobs 8 --steps 2048 <"$work/300.txt")
  echo "$build: --jobs 8 creates $one threads for --m0 5, $three for 5 6 7, $many for 300 numbers of 2048 steps"
  if [ -d "$build/python/zorvindle" ]; then
    helpers=$(PYTHONPATH=$build/python /usr/bin/python3 - <<'PY'
import os
import numpy as np
import zorvindle
numbers = np.arange(1, 2049, dtype=np.uint64)
before = len(os.listdir("/proc/self/task"))
for jobs in range(1, 9):
    zorvindle.lattice(numbers, steps=10, jobs=jobs)
print(len(os.listdir("/proc/self/task")) - before)
PY
)
    echo "$build: Python helper threads after jobs = 1 ... 8: $helpers"
  fi
done
