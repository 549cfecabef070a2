#!/usr/bin/env bash
# Python calls from several threads at once against the same calls in
# turn: four threads, each calling zorvindle.lattice on 20000 numbers of
# its own at 200 steps with jobs=1, on four CPUs (taskset), in one
# interpreter; the median time of each over rounds that alternate the two,
# and their ratio. Four calls at once on four free cores take a quarter of
# the time of the four in turn where the calls do not wait for each other.
#   bench/python_threads.sh [build-dir] [rounds]
set -euo pipefail
build=${1:-build/release}
rounds=${2:-5}
pin=()
command -v taskset >/dev/null && pin=(taskset -c 0-3)
PYTHONPATH=$build/python "${pin[@]}" /usr/bin/python3 - "$rounds" <<'PY'
import statistics, sys, threading, time
import numpy as np
import zorvindle
rounds = int(sys.argv[1])
inputs = [np.arange(1 + 20000 * k, 20001 + 20000 * k, dtype=np.uint64) for k in range(4)]
def call(numbers):
    zorvindle.lattice(numbers, steps=200, jobs=1)
def in_turn():
    for numbers in inputs:
        call(numbers)
def at_once():
    threads = [threading.Thread(target=call, args=(numbers,)) for numbers in inputs]
    for thread in threads:
        thread.start()
    for thread in threads:
        thread.join()
times = {"in turn": [], "at once": []}
in_turn()
for _ in range(rounds):
    for name, run in (("in turn", in_turn), ("at once", at_once)):
        begin = time.perf_counter()
        run()
        times[name].append(time.perf_counter() - begin)
turn, once = statistics.median(times["in turn"]), statistics.median(times["at once"])
print(f"four calls in turn {turn:.3f} s, at once {once:.3f} s, at once / in turn = {once / turn:.3f}")
PY
