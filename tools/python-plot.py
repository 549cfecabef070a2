#!/usr/bin/python3
"""Draws docs/ring-correlation.png from the Python module: the ring lag
correlation of every n from 1 to 100000 after 30 steps, in the lattice and
the oscillator mode.
  PYTHONPATH=build/release/python tools/python-plot.py [OUTPUT]
(tools/install-deps.sh docs installs matplotlib.)"""

import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt
import numpy as np

import zorvindle

output = sys.argv[1] if len(sys.argv) > 1 else "docs/ring-correlation.png"
numbers = np.arange(1, 100001, dtype=np.uint64)
column = zorvindle.SUMMARY_COLUMNS.index("ring_lag_correlation")
modes = [("lattice", zorvindle.lattice), ("oscillators", zorvindle.oscillators)]
figure, axes = plt.subplots(2, 1, figsize=(9, 6), sharex=True, dpi=100)
for axis, (name, function) in zip(axes, modes):
    values = function(numbers, steps=30, jobs=0)[:, column]
    axis.scatter(numbers, values, s=0.2, linewidths=0, color="#1f5f8b")
    axis.set_xscale("log")
    axis.set_ylabel("ring_lag_correlation")
    axis.set_title(f"{name}, 30 steps")
axes[-1].set_xlabel("n")
figure.tight_layout()
# No time stamp or software version in the file, so that it is the same on every run.
figure.savefig(output, metadata={"Software": None})
