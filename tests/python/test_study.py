"""A study from the program and the module: replicas that start where numpy's Philox says, and
the transient's and averages' values of the module those of the program, every digit."""

import os
import subprocess

import numpy as np
import pytest

import zorvindle

PROGRAM = os.environ["ZORVINDLE_EXE"]
TWO_PI = 6.283185307179586


def program_rows(args, numbers):
    """The program's rows for the numbers, each a list of its fields, exact doubles as floats."""
    done = subprocess.run([PROGRAM, "--format", "exact", *args, *map(str, numbers)], capture_output=True,
                          text=True, check=True)
    return [line.split("\t") for line in done.stdout.splitlines()]


def philox(n, seed, replica):
    # The key as unsigned words: a list of Python ints from 2**63 up would not be read as such.
    key = np.array([n, seed], dtype=np.uint64)
    return np.random.Generator(np.random.Philox(key=key, counter=[0, replica, 0, 0])).random(8)


@pytest.mark.parametrize("seed", [0, 5, 2**64 - 1])
def test_replicas_start_where_numpys_philox_says(seed):
    numbers = [1, 7, 2**63 + 12345, 2**64 - 1]
    for args, scale in ((["--state"], None), (["--kuramoto", "--phases"], TWO_PI)):
        rows = program_rows([*args, "--steps", "0", "--replicas", "3", "--seed", str(seed)], numbers)
        assert len(rows) == 12
        for k, row in enumerate(rows):
            n, j = numbers[k // 3], k % 3
            assert row[:2] == [str(n), str(j)]
            u = philox(n, seed, j)
            expected = u if scale is None else np.float64(scale) * u
            assert np.array([float(v) for v in row[2:]]).tobytes() == expected.tobytes(), (args, n, j)


@pytest.mark.parametrize(
    "args,call",
    [
        (
            ["--summary", "--state", "--lyapunov", "--average", "--transient", "15"],
            lambda n: zorvindle.lattice(n, 40, what=("summary", "state", "lyapunov"), average=True, transient=15),
        ),
        (
            ["--kuramoto", "--order", "--lyapunov", "--average", "--trace", "--transient", "30"],
            lambda n: zorvindle.oscillators(n, 40, what=("order", "lyapunov"), average=True, trace=True, transient=30),
        ),
        (
            ["--kuramoto", "--phases", "--lyapunov", "--trace", "--transient", "35"],
            lambda n: zorvindle.oscillators(n, 40, what=("phases", "lyapunov"), trace=True, transient=35),
        ),
    ],
)
def test_the_transient_and_the_averages_are_the_programs_every_digit(args, call):
    numbers = [0, 1, 7, 2**64 - 1]
    rows = program_rows([*args, "--steps", "40"], numbers)
    values = call(np.array(numbers, dtype=np.uint64))
    # The columns side by side as the program prints them, each item's rows in step order.
    parts = []
    for name, part in values.items():
        part = part[..., None] if name == "lyapunov" else part
        parts.append(part.reshape(len(numbers), -1, part.shape[-1]))
    flat = np.concatenate(parts, axis=-1)
    flat = flat.reshape(-1, flat.shape[-1])
    back = np.array([[float(v) for v in row[2 if "--trace" in args else 1 :]] for row in rows])
    assert back.shape == flat.shape
    assert np.array_equal(back, flat, equal_nan=True)


def test_averages_lie_side_by_side_and_agree_with_numpys():
    x = np.arange(1, 11, dtype=np.uint64)
    trace = zorvindle.oscillators(x, 300, what=("state", "order"), trace=True, transient=100)
    averages = zorvindle.oscillators(x, 300, what=("state", "order"), average=True, transient=100)
    assert trace["state"].shape == (10, 201, 8) and averages["state"].shape == (10, 16)
    assert averages["order"].shape == (10, 2)
    window = trace["state"][:, 1:, :]
    np.testing.assert_allclose(averages["state"][:, 0::2], window.mean(axis=1), rtol=1e-12)
    np.testing.assert_allclose(averages["state"][:, 1::2], window.std(axis=1), rtol=1e-9, atol=1e-15)
    r = trace["order"][:, 1:, 0]
    np.testing.assert_allclose(averages["order"], np.stack([r.mean(axis=1), r.std(axis=1)], axis=-1), rtol=1e-9,
                               atol=1e-15)


@pytest.mark.parametrize(
    "call,error,words",
    [
        (lambda: zorvindle.lattice([7], 30, what="lyapunov", transient=30), ValueError,
         "transient=30 leaves no step of steps=30 after it, which 'lyapunov' needs"),
        (lambda: zorvindle.oscillators([7], 10, average=True, transient=12), ValueError, "average=True needs"),
        (lambda: zorvindle.oscillators([7], what="phases", average=True), ValueError, "the phases turn"),
        (lambda: zorvindle.lattice([7], transient=-1), ValueError, "transient must be from 0 to 2147483647"),
        (lambda: zorvindle.lattice([7], transient=1.5), TypeError, "transient"),
        (lambda: zorvindle.lattice([7], average=1), TypeError, "average must be a bool"),
    ],
)
def test_a_window_with_no_step_or_averaged_phases_are_refused(call, error, words):
    with pytest.raises(error, match=words):
        call()
