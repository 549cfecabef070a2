#!/usr/bin/env bash
# A sweep in one Python call: the oscillators' order parameter of 10^4
# numbers at 100 couplings, broadcast (numbers[None, :], K[:, None]), at
# jobs=4 against jobs=1, and against the same work as 100 calls of one
# coupling each; the median of a few rounds each, taken in turns so that
# all see the same load, and their ratios.
#   bench/python_broadcast.sh [build-dir] [rounds]
set -euo pipefail
build=${1:-build/release}
rounds=${2:-3}
PYTHONPATH=$build/python /usr/bin/python3 - "$rounds" <<'PY'
import statistics, sys, time
import numpy as np
import zorvindle
numbers = np.arange(1, 10001, dtype=np.uint64)
couplings = np.linspace(0.0, 10.0, 100)
def one_call(jobs):
    return zorvindle.oscillators(numbers[None, :], coupling=couplings[:, None], what="order", jobs=jobs)
def calls(jobs):
    return np.stack([zorvindle.oscillators(numbers, coupling=k, what="order", jobs=jobs) for k in couplings])
assert one_call(4).tobytes() == calls(4).tobytes() == one_call(1).tobytes()
runs = {"one call, jobs=1": lambda: one_call(1), "one call, jobs=4": lambda: one_call(4),
        "100 calls, jobs=4": lambda: calls(4)}
times = {name: [] for name in runs}
for _ in range(int(sys.argv[1])):
    for name, run in runs.items():
        begin = time.perf_counter()
        run()
        times[name].append(time.perf_counter() - begin)
median = {name: statistics.median(t) for name, t in times.items()}
for name, seconds in median.items():
    print(f"{name}: {seconds:.3f} s")
print(f"jobs=4 / jobs=1: {median['one call, jobs=4'] / median['one call, jobs=1']:.3f}")
print(f"one call / 100 calls, jobs=4: {median['one call, jobs=4'] / median['100 calls, jobs=4']:.3f}")
PY
