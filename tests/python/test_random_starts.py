"""Random starts of an ensemble: replica j of number n under a seed is what
numpy's Philox draws with the key (n, seed) at the counter (0, j, 0, 0),
with the number's own bias or frequencies; the starts' shapes, the number
0, the refusals, and a grid of couplings over an ensemble in one call."""

import math

import numpy as np
import pytest

import zorvindle

TOP = 2**64 - 1

# (n, j, seed): small and huge numbers, replicas and seeds.
DRAWS = [
    (1, 0, 0),
    (7, 0, 0),
    (7, 1, 0),
    (7, 999, 0),
    (12345, 3, 1),
    (TOP, 0, 0),
    (TOP, 17, TOP),
    (2**63, 2, 2**63 + 1),
    (5, 0, TOP),
]


def numpy_uniforms(n, j, seed):
    # As uint64 arrays: a list of a number and 0 would go through int64.
    key = np.array([n, seed], dtype=np.uint64)
    counter = np.array([0, j, 0, 0], dtype=np.uint64)
    return np.random.Generator(np.random.Philox(key=key, counter=counter)).random(8)


@pytest.mark.parametrize("n, j, seed", DRAWS)
def test_a_replicas_start_is_numpys_philox_draw(n, j, seed):
    u = numpy_uniforms(n, j, seed)
    states, bias = zorvindle.lattice_random_start(n, j + 1, seed=seed)
    assert states.shape == (j + 1, 8) and bias.shape == (j + 1,)
    assert states[j].tobytes() == u.tobytes()
    own_states, own_bias = zorvindle.lattice_start(n)
    assert (bias == own_bias).all()
    phases, frequencies = zorvindle.oscillators_random_start(n, j + 1, seed)
    assert phases.shape == frequencies.shape == (j + 1, 8)
    # One product each, as numpy's own float64 product rounds it.
    assert phases[j].tobytes() == (2 * math.pi * u).tobytes()
    _, own_frequencies = zorvindle.oscillators_start(n)
    assert (frequencies == own_frequencies).all()


def test_the_starts_have_the_numbers_shape_then_the_replicas():
    numbers = np.array([[3, 5, 7], [9, 11, 13]], dtype=np.uint16)
    states, bias = zorvindle.lattice_random_start(numbers, 4, seed=9)
    assert states.shape == (2, 3, 4, 8) and bias.shape == (2, 3, 4)
    phases, frequencies = zorvindle.oscillators_random_start(numbers.tolist(), 4, np.uint64(9))
    assert phases.shape == frequencies.shape == (2, 3, 4, 8)
    for (a, b), n in np.ndenumerate(numbers):
        for j in range(4):
            assert states[a, b, j].tobytes() == numpy_uniforms(int(n), j, 9).tobytes()
    # A replica does not depend on how many are asked, nor on its neighbours.
    fewer, _ = zorvindle.lattice_random_start(numbers[1, 2], 2, seed=9)
    assert fewer.tobytes() == states[1, 2, :2].tobytes()
    # Another seed, other starts.
    other, _ = zorvindle.lattice_random_start(numbers, 4, seed=10)
    assert not (other == states).any()


def test_the_number_0_gives_nan_and_its_runs_are_refused():
    states, bias = zorvindle.lattice_random_start([0, 1], 3)
    assert np.isnan(states[0]).all() and np.isnan(bias[0]).all()
    assert np.isfinite(states[1]).all() and np.isfinite(bias[1]).all()
    phases, frequencies = zorvindle.oscillators_random_start(0, 2)
    assert np.isnan(phases).all() and np.isnan(frequencies).all()
    with pytest.raises(ValueError):
        zorvindle.oscillators_from(phases, frequencies)


@pytest.mark.parametrize(
    "replicas, seed, error, message",
    [
        (0, 0, ValueError, "replicas must be 1 or more, not 0"),
        (-3, 0, ValueError, "replicas must be 1 or more, not -3"),
        (2**70, 0, ValueError, "do not fit in memory"),
        (True, 0, TypeError, "replicas must be an int, not bool"),
        (2.0, 0, TypeError, "replicas must be an int, not float"),
        (1, -1, ValueError, "seed must be from 0 to 18446744073709551615, not -1"),
        (1, 2**64, ValueError, "seed must be from 0 to 18446744073709551615"),
        (1, np.bool_(False), TypeError, "seed must be an int, not numpy.bool_"),
        (1, 0.5, TypeError, "seed must be an int, not float"),
    ],
)
def test_bad_replicas_and_seeds_are_refused(replicas, seed, error, message):
    for call in (zorvindle.lattice_random_start, zorvindle.oscillators_random_start):
        with pytest.raises(error, match=message.replace(".", r"\.")):
            call([1, 2], replicas, seed)


def test_an_ensemble_over_a_grid_of_couplings_in_one_call():
    phases, frequencies = zorvindle.oscillators_random_start([7, 12345], 5, seed=3)
    couplings = np.array([0.25, 1.0, 4.0])
    r = zorvindle.oscillators_from(
        phases, frequencies, steps=40, coupling=couplings[:, None, None], what="order"
    )
    assert r.shape == (3, 2, 5, 2)
    states, bias = zorvindle.lattice_random_start([7, 12345], 5, seed=3)
    grid = zorvindle.lattice_from(states, bias, steps=40, coupling=couplings[:, None, None])
    assert grid.shape == (3, 2, 5, 8)
    for k, coupling in enumerate(couplings):
        for a in range(2):
            for j in range(5):
                alone = zorvindle.oscillators_from(
                    phases[a, j], frequencies[a, j], steps=40, coupling=coupling, what="order"
                )
                assert r[k, a, j].tobytes() == alone.tobytes()
                alone = zorvindle.lattice_from(states[a, j], bias[a, j], steps=40, coupling=coupling)
                assert grid[k, a, j].tobytes() == alone.tobytes()
