"""Runs from starts: a number's own start gives the number's values bit for
bit, in every shape and kind; starts of one's own broadcast and are
checked."""

import math

import numpy as np
import pytest

import zorvindle
from zorvindle import _core

SHAPES = [
    5,
    [3, 9],
    np.arange(1, 13, dtype=np.uint32).reshape(3, 4),
    [[1, 2], [3, 4]],
    np.arange(1, 9).reshape(2, 2, 2),
]


def shape_of(numbers):
    return np.asarray(numbers).shape


@pytest.mark.parametrize("numbers", SHAPES, ids=lambda n: str(shape_of(n)))
@pytest.mark.parametrize("jobs", [1, 3])
def test_a_numbers_own_start_gives_the_number(numbers, jobs):
    shape = shape_of(numbers)
    states, bias = zorvindle.lattice_start(numbers)
    assert states.shape == shape + (8,) and bias.shape == shape
    for steps, coupling in [(0, 0.3), (1, zorvindle.LATTICE_COUPLING), (30, -1.5)]:
        ours = zorvindle.lattice_from(states, bias, steps, jobs, coupling=coupling)
        theirs = zorvindle.lattice(numbers, steps, jobs, coupling=coupling)
        assert ours.shape == theirs.shape and ours.tobytes() == theirs.tobytes()
    phases, frequencies = zorvindle.oscillators_start(numbers)
    assert phases.shape == frequencies.shape == shape + (8,)
    for steps, coupling, dt in [(0, 3.0, 0.01), (1, 0.5, 0.2), (30, 3.0, -0.01)]:
        ours = zorvindle.oscillators_from(phases, frequencies, steps, jobs, coupling=coupling, dt=dt)
        theirs = zorvindle.oscillators(numbers, steps, jobs, coupling=coupling, dt=dt)
        assert ours.shape == theirs.shape and ours.tobytes() == theirs.tobytes()


@pytest.mark.parametrize(
    "kind, numbers_kind",
    [
        (_core.LATTICE_STATES, _core.LATTICE),
        (_core.LATTICE_TRAJECTORY, _core.LATTICE),
        (_core.OSCILLATORS_STATES, _core.OSCILLATORS),
        (_core.OSCILLATORS_TRAJECTORY, _core.OSCILLATORS),
    ],
)
def test_every_kind_from_a_numbers_own_start_is_the_numbers(kind, numbers_kind):
    numbers = list(range(1, 400, 7)) + [2**64 - 1]
    starts = _core.starts(numbers_kind, numbers)
    for steps in (0, 5):
        ours = _core.run(kind, None, starts, None, None, steps, 2, 1.25, 0.05)
        theirs = _core.run(kind, numbers, None, None, None, steps, 2, 1.25, 0.05)
        assert ours.shape == theirs.shape and ours.tobytes() == theirs.tobytes()


def test_the_starts_are_the_initial_states():
    numbers = [1, 10, 12345, 2**64 - 1]
    states, _ = zorvindle.lattice_start(numbers)
    assert states.tobytes() == zorvindle.lattice_states(numbers, steps=0).tobytes()
    phases, _ = zorvindle.oscillators_start(numbers)
    cosines = np.array([[math.cos(p) for p in row] for row in phases])
    assert cosines.tobytes() == zorvindle.oscillators_states(numbers, steps=0).tobytes()
    assert ((0 <= phases) & (phases < 2 * math.pi)).all()


def test_starts_broadcast_and_each_result_is_that_starts_alone():
    states, bias = zorvindle.lattice_start([3, 5, 7])
    biases = np.array([-0.5, 0.0, 0.25, 1.0])
    grid = zorvindle.lattice_from(states[:, None, :], biases, steps=12)
    assert grid.shape == (3, 4, 8)
    for i in range(3):
        for j in range(4):
            alone = zorvindle.lattice_from(states[i], biases[j], steps=12)
            assert grid[i, j].tobytes() == alone.tobytes()
    # One ring for many biases, a float bias for many rings.
    assert zorvindle.lattice_from(states[0], biases).shape == (4, 8)
    assert zorvindle.lattice_from(states, 0.1).shape == (3, 8)

    rng = np.random.default_rng(3)
    phases = rng.uniform(-10, 10, (2, 5, 8))
    _, frequencies = zorvindle.oscillators_start(9)
    runs = zorvindle.oscillators_from(phases, frequencies, steps=20, jobs=2)
    assert runs.shape == (2, 5, 8)
    for index in np.ndindex(2, 5):
        alone = zorvindle.oscillators_from(phases[index], frequencies, steps=20)
        assert runs[index].tobytes() == alone.tobytes()
    # Lists work as arrays do; an empty batch gives an empty result.
    assert zorvindle.oscillators_from(phases[0].tolist(), frequencies.tolist()).tobytes() == (
        zorvindle.oscillators_from(phases[0], frequencies).tobytes()
    )
    assert zorvindle.lattice_from(np.zeros((0, 8)), 0.0).shape == (0, 8)


@pytest.mark.parametrize(
    "model, where, message",
    [
        ("lattice", (0, 3), r"states\[0, 3\] = nan is not finite"),
        ("lattice", (2, 8), r"bias\[2\] = nan is not finite"),
        ("oscillators", (1, 0), r"phases\[1, 0\] = nan is not finite"),
        ("oscillators", (2, 15), r"frequencies\[2, 7\] = nan is not finite"),
    ],
)
@pytest.mark.parametrize("bad", [math.nan, math.inf, -math.inf])
def test_a_start_that_is_not_finite_is_named(model, where, message, bad):
    numbers = [4, 5, 6]
    first, second = (zorvindle.lattice_start if model == "lattice" else zorvindle.oscillators_start)(numbers)
    start, column = where
    if column < 8:
        first[start, column] = bad
    elif model == "lattice":
        second[start] = bad
    else:
        second[start, column - 8] = bad
    run = zorvindle.lattice_from if model == "lattice" else zorvindle.oscillators_from
    with pytest.raises(ValueError, match=message.replace("nan", re_repr(bad))):
        run(first, second)


def re_repr(value):
    return {"nan": "nan", "inf": "inf", "-inf": "-inf"}[repr(value)]


def test_bad_starts_are_refused():
    states, bias = zorvindle.lattice_start([1, 2])
    phases, frequencies = zorvindle.oscillators_start([1, 2])
    # A broadcast value is named where it stands in its own argument.
    with pytest.raises(ValueError, match=r"^bias = inf is not finite$"):
        zorvindle.lattice_from(states, math.inf)
    with pytest.raises(ValueError, match=r"^frequencies\[1, 3\] = nan is not finite$"):
        zorvindle.oscillators_from(phases[:, None, :], np.where(np.arange(16).reshape(2, 8) == 11, np.nan, 0.5))
    # The number 0's coordinate is -inf: its start is NaN.
    zero_states, zero_bias = zorvindle.lattice_start(0)
    assert np.isnan(zero_bias)
    with pytest.raises(ValueError, match=r"^states\[0\] = nan is not finite$"):
        zorvindle.lattice_from(zero_states, zero_bias)
    for wrong in (states[:, :7], np.float64(1.0), np.zeros((2, 9))):
        with pytest.raises(ValueError, match="eight values along its last axis"):
            zorvindle.lattice_from(wrong, bias)
    with pytest.raises(ValueError, match="eight values along its last axis"):
        zorvindle.oscillators_from(phases, frequencies[:, :4])
    with pytest.raises(ValueError, match="broadcast"):
        zorvindle.lattice_from(states, [0.1, 0.2, 0.3])
    with pytest.raises(ValueError, match="broadcast"):
        zorvindle.oscillators_from(phases, np.zeros((3, 8)))
    for wrong in (np.full((2, 8), "a"), states + 1j, np.ones((2, 8), dtype=bool)):
        with pytest.raises(TypeError, match="states must be real numbers"):
            zorvindle.lattice_from(wrong, bias)
    with pytest.raises(TypeError, match="bias must be real numbers"):
        zorvindle.lattice_from(states, "x")
    with pytest.raises(ValueError, match="coupling must be finite"):
        zorvindle.oscillators_from(phases, frequencies, coupling=math.nan)
    with pytest.raises(ValueError, match=r"numbers\[1\] = -1"):
        zorvindle.oscillators_start([1, -1])


@pytest.mark.parametrize("trace", [False, True])
def test_every_observable_from_a_numbers_own_start_is_the_numbers(trace):
    numbers = np.arange(1, 13, dtype=np.uint64).reshape(3, 4)
    states, bias = zorvindle.lattice_start(numbers)
    what = ("lyapunov", "state", "summary")
    ours = zorvindle.lattice_from(states, bias, 7, 2, coupling=-0.9, what=what, trace=trace, separation=1e-6)
    theirs = zorvindle.lattice(numbers, 7, 2, coupling=-0.9, what=what, trace=trace, separation=1e-6)
    assert list(ours) == list(what)
    for name in what:
        assert ours[name].shape == theirs[name].shape and ours[name].tobytes() == theirs[name].tobytes()
    phases, frequencies = zorvindle.oscillators_start(numbers)
    what = ("order", "phases", "lyapunov", "state", "summary")
    ours = zorvindle.oscillators_from(phases, frequencies, 7, 2, coupling=0.5, dt=0.03, what=what, trace=trace)
    theirs = zorvindle.oscillators(numbers, 7, 2, coupling=0.5, dt=0.03, what=what, trace=trace)
    for name in what:
        assert ours[name].shape == theirs[name].shape and ours[name].tobytes() == theirs[name].tobytes()
    one = zorvindle.oscillators_from(phases, frequencies, 7, what="lyapunov", trace=trace)
    assert one.tobytes() == zorvindle.oscillators(numbers, 7, what="lyapunov", trace=trace).tobytes()


def test_a_traced_perturbation_study():
    # Two starts D apart: their distance over the trace, against a step-by-step reference of runs of as many steps.
    states, bias = zorvindle.lattice_start(10)
    offset = 1e-8 * (-1.0) ** np.arange(8)
    pair = np.stack([states, states + offset])
    traced = zorvindle.lattice_from(pair, bias, 20, what="state", trace=True)
    assert traced.shape == (2, 21, 8)
    for k in (0, 1, 20):
        assert traced[:, k].tobytes() == zorvindle.lattice_from(pair, bias, k, what="state").tobytes()
    distance = np.linalg.norm(traced[1] - traced[0], axis=-1)
    assert distance[0] == pytest.approx(np.linalg.norm(offset))
    assert np.all(np.isfinite(distance))


def test_observing_from_starts_refuses_what_the_model_lacks():
    states, bias = zorvindle.lattice_start([3, 4])
    with pytest.raises(ValueError, match="the lattice has no 'order'"):
        zorvindle.lattice_from(states, bias, what="order")
    with pytest.raises(TypeError, match="trace must be a bool"):
        zorvindle.oscillators_from(*zorvindle.oscillators_start(3), trace=1)


@pytest.mark.parametrize("model", ["lattice", "oscillators"])
def test_the_parameters_broadcast_with_the_starts_each_element_the_scalar_call(model):
    # A grid of couplings (and time steps) over perturbed starts in one
    # call: every element is the call of its own start with its own scalars.
    numbers = [3, 10, 12345]
    first, second = (zorvindle.lattice_start if model == "lattice" else zorvindle.oscillators_start)(numbers)
    first = first + 1e-6 * np.arange(8)
    couplings = np.array([0.0, 0.4, 1.7, 5.0])[:, None]
    keywords = dict(coupling=couplings)
    if model == "oscillators":
        keywords["dt"] = np.array([0.01, 0.004, 0.02])[:, None, None]
    run = zorvindle.lattice_from if model == "lattice" else zorvindle.oscillators_from
    what = ("summary", "lyapunov")
    grid = run(first, second, steps=25, what=what, **keywords)
    full = np.broadcast_shapes(np.shape(first)[:-1], *(np.shape(v) for v in keywords.values()))
    assert grid["summary"].shape == full + (8,) and grid["lyapunov"].shape == full
    for index in np.ndindex(full):
        at = index[-1]
        scalars = {name: float(np.broadcast_to(value, full)[index]) for name, value in keywords.items()}
        alone = run(first[at], second[at], steps=25, what=what, **scalars)
        for name in what:
            assert grid[name][index].tobytes() == alone[name].tobytes(), (index, name)


def test_shapes_that_do_not_broadcast_are_named_by_their_arguments():
    phases, frequencies = zorvindle.oscillators_start([1, 2, 3])
    with pytest.raises(ValueError, match=r"^phases of shape \(3, 8\), frequencies of shape \(3, 8\) and coupling "
                                         r"of shape \(2,\) do not broadcast together"):
        zorvindle.oscillators_from(phases, frequencies, coupling=[1.0, 2.0])
    states, bias = zorvindle.lattice_start([1, 2, 3])
    with pytest.raises(ValueError, match=r"^states of shape \(3, 8\) and bias of shape \(2,\) do not broadcast"):
        zorvindle.lattice_from(states, bias[:2])
    with pytest.raises(ValueError, match=r"^coupling\[1, 0\] = nan is not finite$"):
        zorvindle.lattice_from(states, bias, coupling=[[1.0], [math.nan]])
