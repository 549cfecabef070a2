#!/usr/bin/env bash
# The Python module against the program on the same 65536 numbers (1 to
# 65536, 30 lattice steps, one job): the median time of the call
# zorvindle.lattice(np.arange(1, 65537)) in one interpreter, and the median
# wall time of the program writing its lines to /dev/null, in the same run.
# Both run on one CPU (CPU=N, default the first this process may use): the
# cores of a shared machine can differ by a third in speed, and a program
# started from Python tends to land on another core than Python itself.
# Then what a call of one number costs, through the package's function and
# straight through its compiled core, against the numpy call of a trivial
# ufunc: the overhead of the pure-Python layer.
#   [CPU=N] bench/python.sh [build-dir] [runs]
set -euo pipefail
build=${1:-build/release}
runs=${2:-7}
if [ ! -x "$build/zorvindle" ] || ! ls "$build"/python/zorvindle/_core.*.so >/dev/null 2>&1; then
  echo "python.sh: build the release preset first" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seq 1 65536 >"$work/numbers.txt"
cpu=${CPU:-$(taskset -cp $$ | sed 's/.*: *//; s/[-,].*//')}
echo "python.sh: on CPU $cpu"
PYTHONPATH=$build/python taskset -c "$cpu" /usr/bin/python3 - "$build/zorvindle" "$work/numbers.txt" "$runs" <<'PY'
import os, statistics, subprocess, sys, time
import numpy as np
import zorvindle
program, numbers_file, runs = sys.argv[1], sys.argv[2], int(sys.argv[3])
numbers = np.arange(1, 65537)
calls, whole, call_cpu, run_cpu = [], [], [], []
for _ in range(runs):
    # Interleaved, so that both see the same load on a shared machine.
    begin, begin_cpu = time.perf_counter(), time.process_time()
    zorvindle.lattice(numbers, steps=30, jobs=1)
    calls.append(time.perf_counter() - begin)
    call_cpu.append(time.process_time() - begin_cpu)
    with open(numbers_file) as given, open("/dev/null", "w") as nothing:
        children = os.times()
        begin = time.perf_counter()
        subprocess.run([program, "--steps", "30"], stdin=given, stdout=nothing, check=True)
        whole.append(time.perf_counter() - begin)
        after = os.times()
        run_cpu.append(after.children_user + after.children_system - children.children_user - children.children_system)
median = statistics.median
print(f"zorvindle.lattice(np.arange(1, 65537)): {median(calls) * 1e3:.1f} ms wall, {median(call_cpu) * 1e3:.1f} ms CPU (medians of {runs})")
print(f"zorvindle --steps 30 < 1..65536 > /dev/null: {median(whole) * 1e3:.1f} ms wall, {median(run_cpu) * 1e3:.1f} ms CPU")
print(f"ratio Python / program: {median(calls) / median(whole):.3f} wall, {median(call_cpu) / median(run_cpu):.3f} CPU")
print(f"ratio of the fastest runs: {min(calls) / min(whole):.3f} wall, {min(call_cpu) / min(run_cpu):.3f} CPU")

import timeit
from zorvindle import _core
one = [10]
times = {
    "zorvindle.circle([10])": lambda: zorvindle.circle(one),
    "_core.compute(CIRCLE, [10], 0, 1)": lambda: _core.compute(_core.CIRCLE, one, 0, 1, zorvindle.LATTICE_COUPLING, zorvindle.OSCILLATORS_DT),
    "zorvindle.lattice([10], steps=1)": lambda: zorvindle.lattice(one, steps=1),
    "_core.compute(LATTICE, [10], 1, 1)": lambda: _core.compute(_core.LATTICE, one, 1, 1, zorvindle.LATTICE_COUPLING, zorvindle.OSCILLATORS_DT),
}
best = {name: min(timeit.repeat(call, number=2000, repeat=runs)) / 2000 for name, call in times.items()}
for name, seconds in best.items():
    print(f"one number, {name}: {seconds * 1e6:.2f} us")
layer = best["zorvindle.circle([10])"] - best["_core.compute(CIRCLE, [10], 0, 1)"]
print(f"the package's layer over the core: {layer * 1e9:.0f} ns a call")
PY
