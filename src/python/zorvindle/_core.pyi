# The compiled part of zorvindle, as the package's functions call it. A bad
# item's ValueError or TypeError carries the argument it is of (argument:
# "numbers", "starts", "coupling" or "dt"), its index in the flattened call
# (index: int) and the words after "argument[index] " (detail: str). run's
# couplings and dts, when given, are each item's own coupling and dt: one
# float64 value per item, which the package broadcasts; numbers or starts
# (of shape (n, start width)) is None.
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
# The observables each model ("lattice", "oscillators") has, by name.
HAS: Dict[str, Tuple[str, ...]]
SEPARATION: float
LATTICE_COUPLING: float
OSCILLATORS_COUPLING: float
OSCILLATORS_DT: float
LATTICE_START_WIDTH: int
OSCILLATORS_START_WIDTH: int

def run(
    kind: int,
    numbers: Optional[Union[Sequence[SupportsIndex], npt.NDArray[np.integer[Any]]]],
    starts: Optional[npt.NDArray[np.float64]],
    couplings: Optional[npt.NDArray[np.float64]],
    dts: Optional[npt.NDArray[np.float64]],
    steps: SupportsIndex,
    jobs: SupportsIndex,
    coupling: float,
    dt: float,
    observables: int = 1,
    trace: bool = False,
    separation: float = 1e-09,
    transient: SupportsIndex = 0,
    average: bool = False,
    math: str = "libm",
) -> npt.NDArray[np.float64]: ...
def summarize(states: npt.ArrayLike) -> npt.NDArray[np.float64]: ...
def starts(
    kind: int, numbers: Union[Sequence[SupportsIndex], npt.NDArray[np.integer[Any]]], math: str = "libm"
) -> npt.NDArray[np.float64]: ...
def random_starts(
    kind: int,
    numbers: Union[Sequence[SupportsIndex], npt.NDArray[np.integer[Any]]],
    replicas: SupportsIndex,
    seed: SupportsIndex,
    math: str = "libm",
) -> npt.NDArray[np.float64]: ...
