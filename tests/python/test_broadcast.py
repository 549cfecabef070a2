"""coupling= and dt= broadcast with the numbers by numpy's rules, in one
call: every element is the call with its own scalars, bit for bit."""

import numpy as np
import pytest

import zorvindle

NUMBERS = np.array([3, 10, 2**64 - 1, 12345], dtype=np.uint64)
COUPLINGS = np.array([-1.0, 0.0, 0.4, 3.0, 7.5])
DTS = np.array([0.05, -0.01, 0.2])


def each_alone(call, numbers, coupling, dt, **keywords):
    """The broadcast result computed element by element with scalars: the test's own reference."""
    n, k, d = np.broadcast_arrays(np.asarray(numbers, dtype=object), np.asarray(coupling), np.asarray(dt))
    rows = [call(n.flat[i], coupling=float(k.flat[i]), dt=float(d.flat[i]), **keywords) for i in range(n.size)]
    return np.stack(rows).reshape(n.shape + rows[0].shape) if rows else None


def lattice(numbers, coupling, dt, **keywords):
    return zorvindle.lattice(numbers, coupling=coupling, **keywords)


def oscillators(numbers, coupling, dt, **keywords):
    return zorvindle.oscillators(numbers, coupling=coupling, dt=dt, **keywords)


CASES = [
    # (numbers, coupling, dt): scalar against arrays, 1-d against 1-d, (m, 1) x (1, k), 0-d arrays.
    (7, COUPLINGS, 0.01),
    (NUMBERS, COUPLINGS[:4], 0.01),
    (NUMBERS[None, :], COUPLINGS[:, None], 0.01),
    (NUMBERS[:, None], 3.0, DTS[None, :]),
    (NUMBERS[None, :, None], COUPLINGS[:, None, None], DTS),
    ([5, 6], np.array(1.5), np.array([0.01, 0.02])),
    ([[1, 2, 3]], [[0.5], [1.0]], 0.01),
]


@pytest.mark.parametrize("numbers, coupling, dt", CASES, ids=range(len(CASES)))
@pytest.mark.parametrize("model", [lattice, oscillators], ids=["lattice", "oscillators"])
def test_each_element_is_the_call_with_its_own_scalars(model, numbers, coupling, dt):
    shape = np.broadcast_shapes(np.shape(numbers), np.shape(coupling), np.shape(dt))
    if model is lattice:
        # The lattice has no dt: its broadcast is with the coupling alone.
        shape = np.broadcast_shapes(np.shape(numbers), np.shape(coupling))
        dt = 0.01
    found = model(numbers, coupling, dt, steps=12, jobs=3)
    assert found.shape == shape + (8,)
    assert found.tobytes() == each_alone(model, numbers, coupling, dt, steps=12).tobytes()


@pytest.mark.parametrize("trace", [False, True])
def test_what_and_trace_with_arrays(trace):
    numbers, coupling, dt = NUMBERS[None, :], COUPLINGS[:, None], DTS[:, None, None]
    what = ("order", "lyapunov", "phases")
    found = zorvindle.oscillators(numbers, 6, 2, coupling=coupling, dt=dt, what=what, trace=trace)
    shape = (3, 5, 4) + ((7,) if trace else ())
    assert found["order"].shape == shape + (2,) and found["lyapunov"].shape == shape
    for name in what:
        alone = each_alone(oscillators, numbers, coupling, dt, steps=6, what=name, trace=trace)
        assert found[name].tobytes() == alone.tobytes()
    found = zorvindle.lattice(NUMBERS, 6, 2, coupling=COUPLINGS[:4], what="lyapunov", trace=trace)
    alone = each_alone(lattice, NUMBERS, COUPLINGS[:4], 0.01, steps=6, what="lyapunov", trace=trace)
    assert found.shape == (4,) + ((7,) if trace else ()) and found.tobytes() == alone.tobytes()


def test_the_other_kinds_broadcast_too():
    found = zorvindle.oscillators_trajectory(NUMBERS[:2], 4, coupling=[[1.0], [2.0]])
    assert found.shape == (2, 2, 5, 8)
    assert found[1, 0].tobytes() == zorvindle.oscillators_trajectory(NUMBERS[0], 4, coupling=2.0).tobytes()
    found = zorvindle.lattice_states(NUMBERS, coupling=COUPLINGS[:4])
    assert found[2].tobytes() == zorvindle.lattice_states(NUMBERS[2], coupling=COUPLINGS[2]).tobytes()


def test_more_items_than_a_chunk():
    # 65536 items a chunk: the parameters follow their numbers across the chunks' edge.
    numbers = np.arange(1, 2001, dtype=np.uint64)
    couplings = np.linspace(-2.0, 2.0, 40)
    found = zorvindle.lattice(numbers[None, :], 1, 4, coupling=couplings[:, None])
    assert found.shape == (40, 2000, 8)
    for i in (0, 32, 39):
        assert found[i].tobytes() == zorvindle.lattice(numbers, 1, coupling=couplings[i]).tobytes()


def test_zero_items():
    assert zorvindle.lattice(np.zeros((0,), dtype=np.uint64), coupling=[[1.0], [2.0]]).shape == (2, 0, 8)


@pytest.mark.parametrize(
    "numbers, keywords, error, message",
    [
        ([1, 2, 3], dict(coupling=[1.0, 2.0]), ValueError, r"^numbers of shape \(3,\) and coupling of shape \(2,\) do not broadcast together$"),
        ([[1, 2]], dict(dt=np.ones((3, 3))), ValueError, "do not broadcast"),
        ([1, 2, 3], dict(coupling=[1.0, 2.0, np.nan]), ValueError, r"coupling\[2\] = nan is not finite"),
        ([1, 2], dict(dt=[[0.1, 0.2], [np.inf, 0.1]]), ValueError, r"dt\[1, 0\] = inf is not finite"),
        ([[1, -2]], dict(coupling=[[1.0], [2.0]]), ValueError, r"numbers\[0, 1\] = -2 is not in"),
        ([1, 2.5], dict(coupling=[1.0, 2.0]), TypeError, r"numbers\[1\] is float"),
        ([1, 2], dict(coupling=["a", "b"]), TypeError, "coupling must be real numbers"),
        ([1, 2], dict(coupling=[True, False]), TypeError, "coupling must be real numbers"),
        ("12", dict(coupling=[1.0]), TypeError, "numbers must be"),
    ],
)
def test_bad_broadcasts_are_refused(numbers, keywords, error, message):
    with pytest.raises(error, match=message):
        zorvindle.oscillators(numbers, **keywords)
