#!/usr/bin/python3
"""Draws docs/dynamics.png from the program's --trace output: the eight
nodes of three numbers over 30 steps in the lattice and the oscillator
mode, and the ring lag correlation of the numbers 1 to 60 settling.
  tools/trace-plot.py [PROGRAM [OUTPUT]]
(tools/install-deps.sh docs installs matplotlib.)"""

import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

program = sys.argv[1] if len(sys.argv) > 1 else "build/release/zorvindle"
output = sys.argv[2] if len(sys.argv) > 2 else "docs/dynamics.png"
STEPS = 30
NUMBERS = [1, 12345, 18446744073709551615]
MODES = [("lattice", []), ("oscillators", ["--kuramoto"])]


def trace(args, numbers):
    """The columns of the program's --trace --header output, by name."""
    text = subprocess.run(
        [program, "--trace", "--header", "--steps", str(STEPS), *args, *map(str, numbers)],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    header, *lines = text.splitlines()
    rows = [line.split("\t") for line in lines]
    return {name: [row[k] for row in rows] for k, name in enumerate(header.split("\t"))}


figure, axes = plt.subplots(3, 3, figsize=(11, 9), dpi=80)
colours = plt.get_cmap("viridis")
for row, (mode, args) in enumerate(MODES):
    columns = trace(["--state", *args], NUMBERS)
    for place, n in enumerate(NUMBERS):
        axis = axes[row][place]
        mine = [k for k, number in enumerate(columns["number"]) if number == str(n)]
        steps = [int(columns["step"][k]) for k in mine]
        for node in range(8):
            values = [float(columns[f"state_{node}"][k]) for k in mine]
            axis.plot(steps, values, color=colours(node / 7), linewidth=1, label=f"state_{node}")
        axis.set_title(f"{mode}, n = {n}", fontsize=9)
        axis.set_xlabel("step")
        if place == 0:
            axis.set_ylabel("node value" if mode == "lattice" else "cos(phase)")
axes[0][2].legend(fontsize=7, loc="upper right", ncol=2)

# One summary column settling, for many numbers at once.
column = "ring_lag_correlation"
for place, (mode, args) in enumerate(MODES):
    axis = axes[2][place]
    numbers = list(range(1, 61))
    columns = trace(args, numbers)
    for n in numbers:
        mine = [k for k, number in enumerate(columns["number"]) if number == str(n)]
        axis.plot(
            [int(columns["step"][k]) for k in mine],
            [float(columns[column][k]) for k in mine],
            color="#1f5f8b",
            alpha=0.3,
            linewidth=0.8,
        )
    axis.set_title(f"{mode}: {column}, n = 1 to 60", fontsize=9)
    axis.set_xlabel("step")
    axis.set_yscale("symlog", linthresh=1)
axes[2][2].axis("off")
figure.tight_layout()
# No time stamp or software version in the file, so that it is the same on every run.
figure.savefig(output, metadata={"Software": None})
