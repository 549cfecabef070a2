"""math="portable": each SLEEF function the mode calls within its documented bound (1.0 ulp) of the
correctly rounded value, by mpmath, over arguments that cover the models' ranges; and the module's
values the program's bytes."""

import ctypes
import ctypes.util
import math
import os
import random
import subprocess

import mpmath
import numpy as np
import pytest

import zorvindle

PROGRAM = os.environ["ZORVINDLE_EXE"]

# The library the module links, as Debian installs it.
SLEEF = ctypes.CDLL(ctypes.util.find_library("sleef") or "libsleef.so.3")


class _Pair(ctypes.Structure):
    _fields_ = [("x", ctypes.c_double), ("y", ctypes.c_double)]


def _function(name, arguments=1, result=ctypes.c_double):
    call = getattr(SLEEF, name)
    call.argtypes = [ctypes.c_double] * arguments
    call.restype = result
    return call


LOG = _function("Sleef_finz_logd1_u10purecfma")
SIN = _function("Sleef_finz_sind1_u10purecfma")
COS = _function("Sleef_finz_cosd1_u10purecfma")
SINCOS = _function("Sleef_finz_sincosd1_u10purecfma", result=_Pair)
TANH = _function("Sleef_finz_tanhd1_u10purecfma")
ATAN2 = _function("Sleef_finz_atan2d1_u10purecfma", arguments=2)

mpmath.mp.prec = 160


def ulp_error(computed, exact):
    """|computed - exact| in units of the last place of the double nearest exact."""
    nearest = float(exact)
    if nearest == 0.0:
        return 0.0 if computed == 0.0 else math.inf
    return float(abs(mpmath.mpf(computed) - exact) / mpmath.mpf(math.ulp(nearest)))


def spread(low, high, count, seed, logarithmic=False):
    """count arguments from low to high, fixed by the seed, and the ends."""
    rng = random.Random(seed)
    if logarithmic:
        values = [math.exp(rng.uniform(math.log(low), math.log(high))) for _ in range(count)]
    else:
        values = [rng.uniform(low, high) for _ in range(count)]
    return [low, high] + values


# The models' ranges: the coordinate's log of n ln 2 / ln phi (n up to 2**64) and the summary's and
# the exponent's logs of magnitudes from the floor 1e-10 up; the sines and cosines of the lattice's
# start, the circle's pi c and the oscillators' unreduced stage phases; tanh of the lattice's
# coupling products and outer sums; atan2 of the oscillators' sums of cosines and sines.
TABLES = {
    "log": spread(1e-10, 3e19, 3000, 1, logarithmic=True) + spread(0.5, 2.0, 1000, 2),
    "sin": spread(-20.0, 200.0, 3000, 3) + spread(-1e-3, 1e-3, 300, 4),
    "tanh": spread(-20.0, 20.0, 3000, 5) + spread(-1e-4, 1e-4, 300, 6) + spread(-1.0, 1.0, 1000, 7),
    "atan2": [(y, x) for y, x in zip(spread(-8.0, 8.0, 2000, 8), spread(-8.0, 8.0, 2000, 9))],
}


@pytest.mark.parametrize(
    "name,call,exact,table",
    [
        ("log", LOG, mpmath.log, "log"),
        ("sin", SIN, mpmath.sin, "sin"),
        ("cos", COS, mpmath.cos, "sin"),
        ("sincos's sine", lambda a: SINCOS(a).x, mpmath.sin, "sin"),
        ("sincos's cosine", lambda a: SINCOS(a).y, mpmath.cos, "sin"),
        ("tanh", TANH, mpmath.tanh, "tanh"),
        ("atan2", lambda yx: ATAN2(*yx), lambda yx: mpmath.atan2(*yx), "atan2"),
    ],
)
def test_each_function_is_within_one_ulp_of_the_correctly_rounded_value(name, call, exact, table):
    worst = max(ulp_error(call(a), exact(mpmath.mpf(a) if not isinstance(a, tuple) else a)) for a in TABLES[table])
    assert worst <= 1.0, f"{name}: {worst:.3f} ulp"
    # The bound is met, not idle: these functions are not correctly rounded everywhere.
    assert worst > 0.0 or name == "atan2"


def test_the_vector_results_are_the_scalar_forms_which_the_module_gives():
    # Through the lattice's tanh and the oscillators' sincos: the module's values are the program's
    # bytes, whatever instruction set the process took (tests/math_test.cpp compares each with the
    # scalar form).
    numbers = [1, 2, 3, 10, 135140, 2**64 - 1]
    text = "".join(f"{n}\n" for n in numbers)
    for args, call in [
        (["--state", "--lyapunov"], lambda: zorvindle.lattice(numbers, what=("state", "lyapunov"), math="portable")),
        (
            ["--kuramoto", "--order", "--phases"],
            lambda: zorvindle.oscillators(numbers, what=("phases", "order"), math="portable"),
        ),
        (["--m0"], lambda: {"circle": zorvindle.circle(numbers, math="portable")}),
    ]:
        out = subprocess.run(
            [PROGRAM, *args, "--math", "portable", "--format", "hex"], input=text, capture_output=True, text=True, check=True
        ).stdout
        printed = np.array([[float.fromhex(v) for v in line.split("\t")[1:]] for line in out.splitlines()])
        values = call()
        columns = np.column_stack([np.reshape(v, (len(numbers), -1)) for v in values.values()])
        assert printed.tobytes() == columns.tobytes(), args


@pytest.mark.parametrize("math_mode", ["libm", "portable"])
def test_a_run_from_the_numbers_starts_is_their_run_of_the_same_math(math_mode):
    numbers = [1, 7, 135140, 2**64 - 1]
    states, bias = zorvindle.lattice_start(numbers, math=math_mode)
    ring = zorvindle.lattice_from(states, bias, steps=60, what=("state", "lyapunov"), math=math_mode)
    expected = zorvindle.lattice(numbers, steps=60, what=("state", "lyapunov"), math=math_mode)
    assert all(ring[name].tobytes() == expected[name].tobytes() for name in expected)
    phases, frequencies = zorvindle.oscillators_start(numbers, math=math_mode)
    run = zorvindle.oscillators_from(phases, frequencies, what=("order", "lyapunov"), math=math_mode)
    expected = zorvindle.oscillators(numbers, what=("order", "lyapunov"), math=math_mode)
    assert all(run[name].tobytes() == expected[name].tobytes() for name in expected)


@pytest.mark.parametrize("math_mode", ["libm", "portable"])
def test_a_run_from_the_random_starts_is_the_programs_replicas_of_the_same_math(math_mode):
    # 8 and 14: numbers whose own bias or frequencies the two maths round apart.
    numbers = [1, 8, 14, 135140, 2**64 - 1]
    text = "".join(f"{n}\n" for n in numbers)
    for args, run in [
        (
            ["--state", "--lyapunov"],
            lambda: zorvindle.lattice_from(
                *zorvindle.lattice_random_start(numbers, 3, seed=5, math=math_mode),
                what=("state", "lyapunov"),
                math=math_mode,
            ),
        ),
        (
            ["--kuramoto", "--state", "--order"],
            lambda: zorvindle.oscillators_from(
                *zorvindle.oscillators_random_start(numbers, 3, seed=5, math=math_mode),
                what=("state", "order"),
                math=math_mode,
            ),
        ),
    ]:
        out = subprocess.run(
            [PROGRAM, *args, "--replicas", "3", "--seed", "5", "--math", math_mode, "--format", "hex"],
            input=text,
            capture_output=True,
            text=True,
            check=True,
        ).stdout
        printed = np.array([[float.fromhex(v) for v in line.split("\t")[2:]] for line in out.splitlines()])
        values = run()
        columns = np.column_stack([np.reshape(v, (len(numbers) * 3, -1)) for v in values.values()])
        assert printed.tobytes() == columns.tobytes(), args


def test_the_portable_starts_are_the_portable_functions():
    # Their log and sin round some arguments to other doubles than glibc's.
    numbers = list(range(1, 2000))
    assert zorvindle.lattice_start(numbers, math="portable")[0].tobytes() != zorvindle.lattice_start(numbers)[0].tobytes()
    # A random start's own part too: the ring's bias, the natural frequencies.
    assert (
        zorvindle.lattice_random_start(numbers, 1, math="portable")[1].tobytes()
        != zorvindle.lattice_random_start(numbers, 1)[1].tobytes()
    )
    assert (
        zorvindle.oscillators_random_start(numbers, 1, math="portable")[1].tobytes()
        != zorvindle.oscillators_random_start(numbers, 1)[1].tobytes()
    )
    with pytest.raises(ValueError, match="math must be"):
        zorvindle.oscillators_start(1, math="fast")


def test_the_math_is_libm_or_portable():
    assert zorvindle.lattice(10, math="libm").tobytes() == zorvindle.lattice(10).tobytes()
    assert zorvindle.lattice(10, steps=200, math="portable").tobytes() != zorvindle.lattice(10, steps=200).tobytes()
    for bad in ["fast", "", None, 1]:
        with pytest.raises(ValueError, match="math must be 'libm' or 'portable'"):
            zorvindle.oscillators(10, math=bad)
