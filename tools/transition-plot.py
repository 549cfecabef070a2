#!/usr/bin/python3
"""Draws docs/transition.png from three runs of the program, one command
each: the oscillators' synchronisation transition (the order parameter r,
averaged over the window after a transient, against --coupling K, its
spread over 100 replicas of random phases as error bars, and r's spread
in time, the metastability index); the oscillators' exponent against K
beside -K N r; and the lattice's exponent against its coupling.
  tools/transition-plot.py [PROGRAM [OUTPUT]]
(tools/install-deps.sh docs installs matplotlib.)"""

import math
import subprocess
import sys

import matplotlib

matplotlib.use("Agg")
import matplotlib.pyplot as plt

program = sys.argv[1] if len(sys.argv) > 1 else "build/release/zorvindle"
output = sys.argv[2] if len(sys.argv) > 2 else "docs/transition.png"
NUMBER = "7"
REPLICAS = "100"
# The oscillators: 20 units of time of transient, then 40 observed.
OSCILLATORS = ["--kuramoto", "--replicas", REPLICAS, "--transient", "2000", "--steps", "6000",
               "--coupling", "0:0.002:0.1", "--order", "--lyapunov", "--average"]
LATTICE = ["--replicas", REPLICAS, "--transient", "100", "--steps", "1100", "--coupling", "0.05:0.05:1.5",
           "--lyapunov"]


def columns(args, names):
    """The named columns of every line, exactly as printed."""
    text = subprocess.run(
        [program, "--header", "--format", "exact", "--jobs", "0", *args, NUMBER],
        capture_output=True,
        text=True,
        check=True,
    ).stdout
    header, *lines = text.splitlines()
    at = [header.split("\t").index(name) for name in names]
    return [[float(line.split("\t")[k]) for line in lines] for k in at]


def by_coupling(swept, values):
    """Each coupling (in the range's order) and its values over the replicas."""
    couplings = sorted(set(swept), key=swept.index)
    return couplings, [values[k :: len(couplings)] for k in range(len(couplings))]


def mean(values):
    return math.fsum(values) / len(values)


def spread(values):
    m = mean(values)
    return math.sqrt(math.fsum((v - m) ** 2 for v in values) / len(values))


figure, axes = plt.subplots(1, 3, figsize=(15, 4.2), dpi=80)
swept, r_mean, r_std, exponent = columns(OSCILLATORS, ["coupling", "order_r_mean", "order_r_std", "lyapunov"])
couplings, r_each = by_coupling(swept, r_mean)
_, r_time = by_coupling(swept, r_std)
_, exponent_each = by_coupling(swept, exponent)
r = [mean(values) for values in r_each]

axis = axes[0]
axis.errorbar(couplings, r, yerr=[spread(values) for values in r_each], color="#1f5f8b", linewidth=1.2,
              elinewidth=0.8, capsize=2, label="order_r_mean over replicas (bars: their spread)")
axis.plot(couplings, [mean(values) for values in r_time], color="#b5532a", linewidth=1.2, linestyle="--",
          label="mean order_r_std (r's spread in time)")
axis.set_ylim(0, 1.05)
axis.set_xlabel("--coupling K")
axis.set_ylabel("r")
axis.set_title(f"oscillators, number {NUMBER}, {REPLICAS} replicas: r after a transient", fontsize=9)
axis.legend(fontsize=8, loc="center right")

axis = axes[1]
axis.errorbar(couplings, [mean(values) for values in exponent_each],
              yerr=[spread(values) for values in exponent_each], color="#1f5f8b", linewidth=1.2, elinewidth=0.8,
              capsize=2, label="lyapunov over replicas")
axis.plot(couplings, [-k * 8 * rk for k, rk in zip(couplings, r)], color="#b5532a", linewidth=1.2,
          linestyle="--", label="-K N r")
axis.axhline(0, color="grey", linewidth=0.8, linestyle=":")
axis.set_xlabel("--coupling K")
axis.set_ylabel("lyapunov (per unit time)")
axis.set_title("oscillators: the exponent over steps 2001 ... 6000", fontsize=9)
axis.legend(fontsize=8, loc="lower left")

swept, exponent = columns(LATTICE, ["coupling", "lyapunov"])
couplings, exponent_each = by_coupling(swept, exponent)
axis = axes[2]
axis.errorbar(couplings, [mean(values) for values in exponent_each],
              yerr=[spread(values) for values in exponent_each], color="#1f5f8b", linewidth=1.2, elinewidth=0.8,
              capsize=2, label="lyapunov over replicas")
axis.axvline(0.4812118250596035, color="grey", linewidth=0.8, linestyle=":", label="the default coupling")
axis.axhline(0, color="grey", linewidth=0.8)
axis.set_xlabel("--coupling K")
axis.set_ylabel("lyapunov (per step)")
axis.set_title(f"lattice, number {NUMBER}, {REPLICAS} replicas: the exponent over steps 101 ... 1100", fontsize=9)
axis.legend(fontsize=8, loc="lower right")
figure.tight_layout()
# No time stamp or software version in the file, so that it is the same on every run.
figure.savefig(output, metadata={"Software": None})
