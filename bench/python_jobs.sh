#!/usr/bin/env bash
# A Python call of 2048 numbers at 10 lattice steps with jobs=2 against the
# same call with jobs=1: the median time of each over many calls in one
# interpreter, and their ratio. With a second build, the same for its
# module, the two interpreters taking turns in rounds so that both see the
# same load on a shared machine.
#   bench/python_jobs.sh [build-dir] [other-build-dir] [rounds]
set -euo pipefail
build=${1:-build/release}
other=${2:-}
rounds=${3:-5}
measure() {
  PYTHONPATH=$1/python /usr/bin/python3 - <<'PY'
import statistics, time
import numpy as np
import zorvindle
numbers = np.arange(1, 2049, dtype=np.uint64)
for jobs in (1, 2):
    zorvindle.lattice(numbers, steps=10, jobs=jobs)
times = {1: [], 2: []}
for _ in range(100):
    for jobs in (1, 2):
        begin = time.perf_counter()
        zorvindle.lattice(numbers, steps=10, jobs=jobs)
        times[jobs].append(time.perf_counter() - begin)
print(statistics.median(times[1]), statistics.median(times[2]))
PY
}
for ((round = 0; round < rounds; ++round)); do
  for dir in "$build" ${other:+"$other"}; do
    echo "$dir $(measure "$dir")"
  done
done | awk '{one[$1] = one[$1] " " $2; two[$1] = two[$1] " " $3; if (!($1 in order)) {order[$1] = ++n; name[n] = $1}}
  function median(list,   v, c, i, j, t) {
    c = split(list, v, " ")
    for (i = 1; i <= c; ++i) for (j = i + 1; j <= c; ++j) if (v[j] < v[i]) {t = v[i]; v[i] = v[j]; v[j] = t}
    return c % 2 ? v[(c + 1) / 2] : (v[c / 2] + v[c / 2 + 1]) / 2
  }
  END {
    for (k = 1; k <= n; ++k) {
      d = name[k]; a = median(one[d]); b = median(two[d])
      printf "%s: jobs=1 %.3f ms, jobs=2 %.3f ms, jobs=2 / jobs=1 = %.3f\n", d, a * 1e3, b * 1e3, b / a
    }
  }'
