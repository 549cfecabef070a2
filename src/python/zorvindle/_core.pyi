# The compiled part of zorvindle, as the package's functions call it. A bad
# number's ValueError or TypeError carries its index in the flattened call
# (index: int) and the words after "numbers[index] " (detail: str). compute's
# couplings and dts, when given, are each number's own coupling and dt: one
# float64 value per number, which the package broadcasts.
from typing import Any, Dict, Optional, Sequence, SupportsIndex, Tuple, Union

import numpy as np
import numpy.typing as npt

__version__: str
SUMMARY_COLUMNS: Tuple[str, ...]
CIRCLE_COLUMNS: Tuple[str, ...]
STATE_COLUMNS: Tuple[str, ...]
LATTICE: int
OSCILLATORS: int
CIRCLE: int
LATTICE_STATES: int
OSCILLATORS_STATES: int
LATTICE_TRAJECTORY: int
OSCILLATORS_TRAJECTORY: int
LATTICE_OBSERVE: int
OSCILLATORS_OBSERVE: int
# Each observable's name: its bit and its columns, in the order of a row's columns.
OBSERVABLES: Dict[str, Tuple[int, Tuple[str, ...]]]
SEPARATION: float
LATTICE_COUPLING: float
OSCILLATORS_COUPLING: float
OSCILLATORS_DT: float
LATTICE_START_WIDTH: int
OSCILLATORS_START_WIDTH: int

def compute(
    kind: int,
    numbers: Union[Sequence[SupportsIndex], npt.NDArray[np.integer[Any]]],
    steps: SupportsIndex,
    jobs: SupportsIndex,
    coupling: float,
    dt: float,
    observables: int = 1,
    trace: bool = False,
    separation: float = 1e-09,
    couplings: Optional[npt.NDArray[np.float64]] = None,
    dts: Optional[npt.NDArray[np.float64]] = None,
) -> npt.NDArray[np.float64]: ...
def summarize(states: npt.ArrayLike) -> npt.NDArray[np.float64]: ...
def starts(
    kind: int, numbers: Union[Sequence[SupportsIndex], npt.NDArray[np.integer[Any]]]
) -> npt.NDArray[np.float64]: ...

# A start that is not finite: a ValueError that carries the start's index (index: int).
def compute_from(
    kind: int,
    starts: npt.NDArray[np.float64],
    steps: SupportsIndex,
    jobs: SupportsIndex,
    coupling: float,
    dt: float,
    observables: int = 1,
    trace: bool = False,
    separation: float = 1e-09,
) -> npt.NDArray[np.float64]: ...
