"""A typed caller of every public function, for mypy: the package's hints
must let it through under --strict, and its results be what it says."""

import numpy as np
import numpy.typing as npt

import zorvindle


def every_function() -> list[npt.NDArray[np.float64]]:
    numbers = np.arange(1, 5, dtype=np.uint64)
    listed: list[int] = [1, 2, 3]
    results = [
        zorvindle.lattice(numbers),
        zorvindle.lattice(listed, steps=np.int64(3), jobs=0),
        zorvindle.oscillators(range(1, 5), steps=10, jobs=2),
        zorvindle.circle(numbers, jobs=1),
        zorvindle.lattice_states(numbers, steps=1),
        zorvindle.oscillators_states(listed),
        zorvindle.lattice_trajectory(numbers, steps=4),
        zorvindle.oscillators_trajectory(listed, steps=0),
    ]
    results.append(zorvindle.summarize(results[-1]))
    results.append(zorvindle.lattice(numbers, 100, what="lyapunov", separation=1e-8))
    results.append(zorvindle.oscillators(numbers, what="order", trace=True))
    found: dict[str, npt.NDArray[np.float64]] = zorvindle.oscillators(listed, what=("phases", "lyapunov"))
    results.extend(found.values())
    results.append(zorvindle.oscillators(numbers, coupling=np.linspace(0.0, 1.0, 3)[:, None], what="order"))
    states, bias = zorvindle.lattice_start(numbers)
    results.append(zorvindle.lattice_from(states, bias, what="state", trace=True))
    traced: dict[str, npt.NDArray[np.float64]] = zorvindle.oscillators_from(
        *zorvindle.oscillators_start(listed), what=("order", "lyapunov")
    )
    results.extend(traced.values())
    return results


def columns() -> tuple[str, ...]:
    return (
        zorvindle.SUMMARY_COLUMNS
        + zorvindle.STATE_COLUMNS
        + zorvindle.CIRCLE_COLUMNS
        + zorvindle.PHASE_COLUMNS
        + zorvindle.ORDER_COLUMNS
        + zorvindle.LYAPUNOV_COLUMNS
        + (zorvindle.__version__, str(zorvindle.SEPARATION))
    )


if __name__ == "__main__":
    print(len(every_function()), len(columns()))
