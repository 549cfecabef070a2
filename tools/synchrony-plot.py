#!/usr/bin/python3
"""Draws docs/synchrony.png from the program's own output: the mean of the
oscillators' order_r and of their lyapunov over n = 1 to 200 against
--coupling K from 0 to 3, and finely from 0 to 0.1 where they lock; and
the lattice's lyapunov of n = 1 to 2000 at its default coupling, with
ln 1.8 (an amplification of 1.8 a step) marked.
  tools/synchrony-plot.py [PROGRAM [OUTPUT]]
(tools/install-deps.sh docs installs matplotlib.)"""

import math
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

program = sys.argv[1] if len(sys.argv) > 1 else "build/release/zorvindle"
output = sys.argv[2] if len(sys.argv) > 2 else "docs/synchrony.png"
OSCILLATOR_NUMBERS = [str(n) for n in range(1, 201)]
OSCILLATOR_STEPS = 5000  # 50 units of time at the default step of 0.01
LATTICE_NUMBERS = [str(n) for n in range(1, 2001)]
LATTICE_STEPS = 1000
# Each sweep's title, its --coupling range (one run each), and where its
# legend hides no line.
SWEEPS = [
    ("K from 0 to 3", "0:0.05:3", "lower left"),
    ("K from 0 to 0.1, where they lock", "0:0.002:0.1", "center right"),
]


def columns(args, numbers, names):
    """The named columns of every line, exactly as printed."""
    text = subprocess.run(
        [program, "--header", "--format", "exact", "--jobs", "0", *args, *numbers],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    header, *lines = text.splitlines()
    at = [header.split("\t").index(name) for name in names]
    return [[float(line.split("\t")[k]) for line in lines] for k in at]


def mean(values):
    """The mean in the order of the numbers."""
    return math.fsum(values) / len(values)


figure, axes = plt.subplots(1, 3, figsize=(15, 4.2), dpi=80)
for axis, (title, sweep, place) in zip(axes, SWEEPS):
    args = ["--kuramoto", "--order", "--lyapunov", "--steps", str(OSCILLATOR_STEPS), "--coupling", sweep]
    swept, order_r, lyapunov = columns(args, OSCILLATOR_NUMBERS, ["coupling", "order_r", "lyapunov"])
    # Each number's lines hold every coupling in the range's order.
    couplings = sorted(set(swept), key=swept.index)
    r = [mean(order_r[k :: len(couplings)]) for k in range(len(couplings))]
    exponent = [mean(lyapunov[k :: len(couplings)]) for k in range(len(couplings))]
    axis.plot(couplings, r, color="#1f5f8b", linewidth=1.5, label="mean order_r")
    axis.set_ylim(0, 1.05)
    axis.set_xlabel("--coupling K")
    axis.set_ylabel("order_r", color="#1f5f8b")
    right = axis.twinx()
    right.plot(couplings, exponent, color="#b5532a", linewidth=1.5, label="mean lyapunov")
    right.axhline(0, color="grey", linewidth=0.8, linestyle=":")
    right.set_ylabel("lyapunov (per unit time)", color="#b5532a")
    axis.set_title(f"oscillators, n = 1 to 200, {OSCILLATOR_STEPS} steps: {title}", fontsize=9)
    lines = axis.get_lines() + right.get_lines()[:1]
    axis.legend(lines, [line.get_label() for line in lines], fontsize=8, loc=place)

(lattice,) = columns(["--lyapunov", "--steps", str(LATTICE_STEPS)], LATTICE_NUMBERS, ["lyapunov"])
axis = axes[2]
axis.hist(lattice, bins=60, color="#1f5f8b", alpha=0.7, label=f"n = 1 to 2000, {LATTICE_STEPS} steps")
axis.axvline(math.log(1.8), color="#b5532a", linewidth=1.2, linestyle="--", label="ln 1.8 = 0.588")
axis.axvline(mean(lattice), color="black", linewidth=0.8, linestyle=":", label=f"mean {mean(lattice):.4f}")
axis.set_title("lattice at its default coupling: lyapunov (per step)", fontsize=9)
axis.set_xlabel("lyapunov")
axis.set_ylabel("numbers")
axis.legend(fontsize=8)
figure.tight_layout()
# No time stamp or software version in the file, so that it is the same on every run.
figure.savefig(output, metadata={"Software": None})
