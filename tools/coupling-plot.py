#!/usr/bin/python3
"""Draws docs/coupling.png from the program's own output: how a summary
column of 300 numbers changes as --coupling grows, for the oscillators
(log_std_dev of the eight cosines: the phases lock as the coupling grows)
and for the lattice (the skewness of the ring), after 30 steps; a dotted
line marks the default.
  tools/coupling-plot.py [PROGRAM [OUTPUT]]
(tools/install-deps.sh docs installs matplotlib.)"""

import statistics
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

program = sys.argv[1] if len(sys.argv) > 1 else "build/release/zorvindle"
output = sys.argv[2] if len(sys.argv) > 2 else "docs/coupling.png"
NUMBERS = [str(n) for n in range(1, 301)]
PANELS = [
    ("oscillators (--kuramoto)", ["--kuramoto"], "log_std_dev", [k / 10 for k in range(0, 101)]),
    ("lattice", [], "skewness", [k / 20 - 3 for k in range(0, 121)]),
]


def column(args, coupling, name):
    """One summary column of the numbers at this coupling, exactly as printed."""
    text = subprocess.run(
        [program, "--header", "--format", "exact", "--coupling", repr(coupling), *args, *NUMBERS],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    header, *lines = text.splitlines()
    at = header.split("\t").index(name)
    return [float(line.split("\t")[at]) for line in lines]


figure, axes = plt.subplots(1, 2, figsize=(11, 4.2), dpi=80)
for axis, (mode, args, name, couplings) in zip(axes, PANELS):
    low, middle, high = [], [], []
    for coupling in couplings:
        values = sorted(column(args, coupling, name))
        low.append(values[len(values) // 10])
        middle.append(statistics.median(values))
        high.append(values[len(values) * 9 // 10])
    axis.fill_between(couplings, low, high, color="#1f5f8b", alpha=0.25, linewidth=0, label="10th to 90th percentile")
    axis.plot(couplings, middle, color="#1f5f8b", linewidth=1.5, label="median")
    axis.set_title(f"{mode}: {name} of n = 1 to 300, 30 steps", fontsize=9)
    axis.set_xlabel("--coupling")
    axis.set_ylabel(name)
    axis.legend(fontsize=8)
default = {"log_std_dev": 3.0, "skewness": 0.4812118250596035}
for axis, (_, _, name, _) in zip(axes, PANELS):
    axis.axvline(default[name], color="grey", linewidth=0.8, linestyle=":")
figure.tight_layout()
# No time stamp or software version in the file, so that it is the same on every run.
figure.savefig(output, metadata={"Software": None})
