"""The zorvindle program's values as numpy arrays.

Each number from 0 to 2**64 - 1 is mapped to a coordinate on a golden-ratio
log-log scale, which drives a tanh ring lattice, Kuramoto oscillators or a
circle magnitude. Every double returned is the one the program ``zorvindle``
prints with ten decimals (and every digit of with ``--format exact``), for the
same ``coupling`` and ``dt`` as its ``--coupling`` and ``--dt``, whatever
``jobs`` is.

The functions are plain Python functions over the compiled
``zorvindle._core``, so they pickle by reference and run in
``multiprocessing``, ``concurrent.futures`` and Dask workers.
"""

import typing
from typing import Dict, Literal, Tuple

import numpy as np
import numpy.typing as npt

from . import _core

__all__ = [
    "CIRCLE_COLUMNS",
    "LATTICE_COUPLING",
    "LYAPUNOV_COLUMNS",
    "ORDER_COLUMNS",
    "OSCILLATORS_COUPLING",
    "OSCILLATORS_DT",
    "PHASE_COLUMNS",
    "SEPARATION",
    "STATE_COLUMNS",
    "SUMMARY_COLUMNS",
    "__version__",
    "circle",
    "lattice",
    "lattice_from",
    "lattice_random_start",
    "lattice_start",
    "lattice_states",
    "lattice_trajectory",
    "oscillators",
    "oscillators_from",
    "oscillators_random_start",
    "oscillators_start",
    "oscillators_states",
    "oscillators_trajectory",
    "summarize",
]

#: The version, as ``zorvindle --version`` prints it.
__version__: str = _core.__version__
#: The summary's eight columns, in order.
SUMMARY_COLUMNS: Tuple[str, ...] = _core.SUMMARY_COLUMNS
#: The circle mode's two columns: coordinate and magnitude.
CIRCLE_COLUMNS: Tuple[str, ...] = _core.CIRCLE_COLUMNS
#: A state's eight columns, node by node.
STATE_COLUMNS: Tuple[str, ...] = _core.STATE_COLUMNS
#: The oscillators' eight phases, oscillator by oscillator (``what="phases"``).
PHASE_COLUMNS: Tuple[str, ...] = _core.OBSERVABLES["phases"][1]
#: The order parameter's two columns, r and psi (``what="order"``).
ORDER_COLUMNS: Tuple[str, ...] = _core.OBSERVABLES["order"][1]
#: The largest Lyapunov exponent's one column (``what="lyapunov"``).
LYAPUNOV_COLUMNS: Tuple[str, ...] = _core.OBSERVABLES["lyapunov"][1]

#: The lattice's default coupling: the factor inside each coupling term.
LATTICE_COUPLING: float = _core.LATTICE_COUPLING
#: The oscillators' default coupling strength.
OSCILLATORS_COUPLING: float = _core.OSCILLATORS_COUPLING
#: The oscillators' default integration step.
OSCILLATORS_DT: float = _core.OSCILLATORS_DT
#: The default offset of the twin run that the Lyapunov exponent takes.
SEPARATION: float = _core.SEPARATION

class SupportsIndex(typing.Protocol):
    """An integer: anything with ``__index__``, as ``int`` and numpy's integers."""

    def __index__(self) -> int: ...


# help() and inspect.signature write a class's module before its name
# unless it is builtins; typing.SupportsIndex they even show as a class's
# repr. The plain name is what a reader wants to see.
SupportsIndex.__module__ = "builtins"


#: What the functions take as numbers: one integer, a sequence of them (of
#: sequences too, of one shape), or an integer array of any shape (or
#: anything numpy makes one of, such as a pandas Series).
Numbers = typing.Union[SupportsIndex, typing.Sequence[typing.Any], npt.NDArray[np.integer[typing.Any]]]

#: What coupling= and dt= take: a real number, or an array_like of them
#: broadcast with the numbers by numpy's rules.
Parameter = typing.Union[float, npt.ArrayLike]


def _flat(numbers: Numbers) -> Tuple[typing.Any, typing.Optional[Tuple[int, ...]]]:
    """The numbers as one sequence, and the shape they came in (None: as it is)."""
    # A mask would be ignored without a word: the caller says which numbers count.
    if isinstance(numbers, np.ma.MaskedArray):
        raise TypeError(
            "numbers is a masked array, whose mask would be ignored: pass numbers.compressed() "
            "for the unmasked numbers alone, or numbers.filled(value)"
        )
    if isinstance(numbers, np.ndarray):
        return numbers.reshape(-1), numbers.shape
    if isinstance(numbers, (str, bytes, bytearray)):
        return numbers, None
    if hasattr(numbers, "__index__") and not hasattr(numbers, "__len__"):
        return [numbers], ()
    # A pandas Series or Index, or any other array-like: its values in order,
    # never read by labels (a Series' [k] is the row labelled k).
    if hasattr(numbers, "__array__"):
        values = np.asarray(numbers)
        return values.reshape(-1), values.shape
    if isinstance(numbers, typing.Sequence) and len(numbers) > 0:
        first = numbers[0]
        if (isinstance(first, typing.Sequence) and not isinstance(first, (str, bytes, bytearray))) or (
            isinstance(first, np.ndarray) and first.ndim > 0
        ):
            # Python's ints kept as they are, in an array of their shape.
            nested = np.array(numbers, dtype=object)
            if nested.ndim < 2:
                raise ValueError("numbers must be sequences of one length, as the rows of an array")
            return nested.reshape(-1), nested.shape
    return numbers, None


def _reals(values: npt.ArrayLike, name: str) -> npt.NDArray[np.float64]:
    """values as float64, refusing what is no real number (str, complex, bool)."""
    array = np.asarray(values)
    if array.dtype.kind in "fiu":
        return array.astype(np.float64, copy=False)
    if array.dtype.kind == "O":
        try:
            return array.astype(np.float64)
        except (TypeError, ValueError):
            pass
    raise TypeError(f"{name} must be real numbers, not an array of dtype {array.dtype}")


#: A start's part: its argument's name, its values and the doubles it gives each start.
_Part = Tuple[str, npt.NDArray[np.float64], int]


def _own_shape(values: npt.NDArray[typing.Any], width: int) -> Tuple[int, ...]:
    """The shape an argument gives the items: a start's part's without the axis of its values."""
    return values.shape[:-1] if width > 1 else values.shape


def _items_shape(shapes: typing.Sequence[Tuple[str, Tuple[int, ...], int]]) -> Tuple[int, ...]:
    """The items' shape: the arguments' (name, shape, width) broadcast by numpy's rules, a start's
    part along all axes but its last; shapes that do not broadcast named by their arguments."""
    try:
        return np.broadcast_shapes(*(shape[:-1] if width > 1 else shape for _, shape, width in shapes))
    except ValueError:
        # A scalar broadcasts with anything: the others are at odds.
        shown = [(name, shape, width) for name, shape, width in shapes if shape]
        listed = [f"{name} of shape {shape}" for name, shape, _ in shown]
        parts = [name for name, _, width in shown if width > 1]
        along = f" ({' and '.join(parts)} along all axes but the last)" if parts else ""
        raise ValueError(f"{', '.join(listed[:-1])} and {listed[-1]} do not broadcast together{along}") from None


def _place(name: str, index: int, full: Tuple[int, ...], own: Tuple[int, ...], inner: typing.Sequence[int] = ()) -> str:
    """The item at flat index ``index`` of the items' shape ``full`` named where it stands in its
    argument of shape ``own`` (broadcast along its axes of one and the leading axes it lacks),
    with the indices ``inner`` within it: ``coupling[2]``, ``phases[1, 0]``, ``numbers``."""
    at = np.unravel_index(index, full)[len(full) - len(own) :] if full else ()
    where = [str(int(k)) if size > 1 else "0" for k, size in zip(at, own)] + [str(k) for k in inner]
    return f"{name}[{', '.join(where)}]" if where else name


def _run(
    kind: int,
    steps: SupportsIndex,
    jobs: SupportsIndex,
    parameters: Dict[str, typing.Any],
    observables: int = 1,
    trace: bool = False,
    separation: float = SEPARATION,
    transient: SupportsIndex = 0,
    average: bool = False,
    *,
    numbers: typing.Any = None,
    parts: typing.Sequence[_Part] = (),
    math: str = "libm",
) -> npt.NDArray[np.float64]:
    """The one path of every run: the kind's rows of items made of numbers of any shape, or of
    starts put together of parts, each item with the parameters (``coupling``, and ``dt`` where the
    call has it) broadcast with them by numpy's rules, in one batch; the rows in the items' shape.
    An error the core raises of an item is told here, where the item stands in its argument."""
    scalars = all(np.ndim(value) == 0 for value in parameters.values())
    arrays = {} if scalars else {name: _reals(value, name) for name, value in parameters.items()}
    flat: typing.Any = None
    starts: typing.Optional[npt.NDArray[np.float64]] = None
    full: typing.Optional[Tuple[int, ...]] = None
    own: Dict[str, Tuple[int, ...]] = {name: array.shape for name, array in arrays.items()}
    if parts:
        own.update((name, _own_shape(values, width)) for name, values, width in parts)
        full = _items_shape([(name, values.shape, width) for name, values, width in parts] +
                            [(name, array.shape, 1) for name, array in arrays.items()])
        # The starts laid out whole, each part broadcast to the items' shape.
        starts = np.empty(full + (sum(width for _, _, width in parts),))
        column = 0
        for _, values, width in parts:
            starts[..., column : column + width] = values if width > 1 else values[..., None]
            column += width
        starts = starts.reshape(-1, starts.shape[-1])
    else:
        flat, full = _flat(numbers)
        if arrays:
            if not isinstance(flat, np.ndarray):
                if isinstance(flat, (str, bytes, bytearray)) or not isinstance(flat, typing.Sequence):
                    raise TypeError(
                        "numbers must be an integer, a sequence of integers or an integer array, not "
                        f"{type(flat).__name__}"
                    )
                # Python's ints kept as they are: no float or wrapped integer on the way.
                kept = np.empty(len(flat), dtype=object)
                kept[:] = list(flat)
                flat = kept.reshape(full if full is not None else kept.shape)
            own["numbers"] = flat.shape if full is None else full
            full = _items_shape([("numbers", own["numbers"], 1)] + [(name, a.shape, 1) for name, a in arrays.items()])
            flat = np.broadcast_to(flat.reshape(own["numbers"]), full).reshape(-1)
        elif full is not None:
            own["numbers"] = full
    each = {name: np.ascontiguousarray(np.broadcast_to(a, typing.cast(Tuple[int, ...], full)).reshape(-1))
            for name, a in arrays.items()}
    try:
        rows = _core.run(
            kind,
            flat,
            starts,
            each.get("coupling"),
            each.get("dt"),
            steps,
            jobs,
            LATTICE_COUPLING if arrays else parameters.get("coupling", LATTICE_COUPLING),
            OSCILLATORS_DT if arrays else parameters.get("dt", OSCILLATORS_DT),
            observables,
            trace,
            separation,
            transient,
            average,
            math,
        )
    except (TypeError, ValueError) as error:
        index = getattr(error, "index", None)
        argument = str(getattr(error, "argument", ""))
        if index is None or full is None:
            raise
        detail = str(getattr(error, "detail", ""))
        place = _place(argument, index, full, own.get(argument, full))
        if argument == "starts" and starts is not None:
            # The first value of the start that is not finite, named in its own part.
            bad = int(np.flatnonzero(~np.isfinite(starts[index]))[0])
            column = 0
            for name, values, width in parts:
                if bad < column + width:
                    break
                column += width
            place = _place(name, index, full, own[name], [bad - column] if width > 1 else [])
            detail = f"= {float(starts[index, bad])!r} is not finite"
        named = type(error)(f"{place} {detail}")
        for key, value in (("argument", argument), ("index", index), ("detail", detail)):
            setattr(named, key, value)
        raise named from None
    return rows if full is None else rows.reshape(full + rows.shape[1:])


def _asked(what: typing.Any, has: Tuple[str, ...], model: str) -> Tuple[Tuple[str, ...], bool]:
    """The names ``what`` asks for, checked against the model's, and whether it is one name."""
    choices = ", ".join(repr(name) for name in has)
    if isinstance(what, str):
        names: Tuple[typing.Any, ...] = (what,)
    elif isinstance(what, (tuple, list)):
        names = tuple(what)
    else:
        raise TypeError(f"what must be one of {choices} or a tuple of them, not {type(what).__name__}")
    for name in names:
        if not isinstance(name, str):
            raise TypeError(f"what must name observables ({choices}), not hold a {type(name).__name__}")
        if name not in has:
            lacks = f"the {model} has no {name!r}; " if name in _core.OBSERVABLES else ""
            raise ValueError(f"{lacks}what must be one of {choices}, or a tuple of them, not {what!r}")
    if not names:
        raise ValueError(f"what must be one of {choices}, or a tuple of them, not an empty {type(what).__name__}")
    if len(set(names)) != len(names):
        raise ValueError(f"what names an observable twice: {what!r}; each of {choices} once at most")
    return names, isinstance(what, str)


# The observables each model has, as the library says.
_LATTICE_HAS: Tuple[str, ...] = _core.HAS["lattice"]
_OSCILLATORS_HAS: Tuple[str, ...] = _core.HAS["oscillators"]


def _what_bits(what: typing.Any, trace: typing.Any, has: Tuple[str, ...], model: str) -> Tuple[Tuple[str, ...], bool, int]:
    """The names ``what`` asks for, whether it is one name, and their bits; trace checked."""
    names, one = _asked(what, has, model)
    if not isinstance(trace, (bool, np.bool_)):
        raise TypeError(f"trace must be a bool, not {type(trace).__name__}")
    bits = 0
    for name in names:
        bits |= _core.OBSERVABLES[name][0]
    return names, one, bits


def _split(
    rows: npt.NDArray[np.float64], names: Tuple[str, ...], one: bool, bits: int, average: bool = False
) -> typing.Union[npt.NDArray[np.float64], Dict[str, npt.NDArray[np.float64]]]:
    """An observing run's rows split into one array per observable ``what`` named; with averages,
    each averaged column two (the order parameter's r alone)."""
    if one:
        # The row is the one observable's: the array as it came, the exponent without its axis of one.
        return rows[..., 0].copy() if names[0] == "lyapunov" else rows
    # The row's columns are in the order of _core.OBSERVABLES, whatever the order asked.
    arrays: Dict[str, npt.NDArray[np.float64]] = {}
    first = 0
    for name, (bit, columns) in _core.OBSERVABLES.items():
        if not bits & bit:
            continue
        width = len(columns) if not average or name == "lyapunov" else 2 if name == "order" else 2 * len(columns)
        part = rows[..., first] if name == "lyapunov" else rows[..., first : first + width]
        # A copy each, so that no array keeps the others' columns alive (and a 0-d one stays 0-d).
        arrays[name] = part.copy()
        first += width
    return {name: arrays[name] for name in names}


def _observe(
    kind: int,
    has: Tuple[str, ...],
    model: str,
    steps: SupportsIndex,
    jobs: SupportsIndex,
    parameters: Dict[str, typing.Any],
    what: typing.Any,
    trace: typing.Any,
    separation: float,
    transient: SupportsIndex = 0,
    average: bool = False,
    *,
    numbers: typing.Any = None,
    parts: typing.Sequence[_Part] = (),
    math: str = "libm",
) -> typing.Union[npt.NDArray[np.float64], Dict[str, npt.NDArray[np.float64]]]:
    """The observables ``what`` names from one run of numbers or starts, split into one array each."""
    names, one, bits = _what_bits(what, trace, has, model)
    if not isinstance(average, (bool, np.bool_)):
        raise TypeError(f"average must be a bool, not {type(average).__name__}")
    if average and "phases" in names:
        raise ValueError("average=True does not go with 'phases': the phases turn, so they have no mean")
    rows = _run(kind, steps, jobs, parameters, bits, bool(trace), separation, transient, bool(average),
                numbers=numbers, parts=parts, math=math)
    return _split(rows, names, one, bits, bool(average))


@typing.overload
def lattice(
    numbers: Numbers,
    steps: SupportsIndex = ...,
    jobs: SupportsIndex = ...,
    *,
    coupling: Parameter = ...,
    what: Literal["summary", "state", "lyapunov"] = ...,
    trace: bool = ...,
    separation: float = ...,
    transient: SupportsIndex = ...,
    average: bool = ...,
    math: Literal["libm", "portable"] = ...,
) -> npt.NDArray[np.float64]: ...
@typing.overload
def lattice(
    numbers: Numbers,
    steps: SupportsIndex = ...,
    jobs: SupportsIndex = ...,
    *,
    coupling: Parameter = ...,
    what: Tuple[Literal["summary", "state", "lyapunov"], ...],
    trace: bool = ...,
    separation: float = ...,
    transient: SupportsIndex = ...,
    average: bool = ...,
    math: Literal["libm", "portable"] = ...,
) -> Dict[str, npt.NDArray[np.float64]]: ...
def lattice(
    numbers: Numbers,
    steps: SupportsIndex = 30,
    jobs: SupportsIndex = 1,
    *,
    coupling: Parameter = LATTICE_COUPLING,
    what: typing.Union[Literal["summary", "state", "lyapunov"], Tuple[Literal["summary", "state", "lyapunov"], ...]] = "summary",
    trace: bool = False,
    separation: float = SEPARATION,
    transient: SupportsIndex = 0,
    average: bool = False,
    math: Literal["libm", "portable"] = "libm",
) -> typing.Union[npt.NDArray[np.float64], Dict[str, npt.NDArray[np.float64]]]:
    """The summary of the tanh ring lattice's final state for each number, or what ``what`` names.

    Parameters
    ----------
    numbers : int, or array_like of int of any shape
        Each from 0 to 2**64 - 1: an int or numpy integer (a 0-d array too),
        a sequence of them (nested sequences of one shape too), an array of
        any integer type, shape, byte order or stride, or a pandas Series
        (read by position, not by label). Nothing is wrapped or rounded.
    steps : int, default 30
        Steps of the lattice; 0 or fewer is none. From -2**31 to 2**31 - 1;
        any integer with ``__index__`` (numpy's too) or a 0-d integer
        array, not a bool.
    jobs : int, default 1
        Threads that share the work, the calling one included; 0 or a
        negative count is one per CPU this process may run on, and at most
        256 are used. The threads are the module's one pool, kept for the
        calls that follow; calls from several Python threads run on it at
        the same time (the GIL released), each taking at most its own
        jobs. The values do not depend on it.
    coupling : real number or array_like of them, default LATTICE_COUPLING (0.4812118250596035)
        The factor inside each of the lattice's coupling terms,
        tanh((x[a] x[c]) coupling); finite, of any sign; a 0-d array too.
        An array is broadcast with the numbers by numpy's rules, each
        element of the result that of its number with its own coupling, in
        one batch: the result's shape is ``np.broadcast_shapes(
        numbers.shape, coupling.shape)`` followed by the row's axes (so
        ``lattice(x[None, :], coupling=K[:, None])`` is ``(len(K),
        len(x), 8)``). A value not finite is named by its index.
    what : str or tuple of str, default "summary"
        What each number gives: "summary", "state" (the ring itself, as
        ``lattice_states``) or "lyapunov", or a tuple of them, computed in
        one run. One name gives one float64 array: ``numbers.shape +
        (8,)`` for "summary" and "state", ``numbers.shape`` alone for
        "lyapunov", the largest Lyapunov exponent per step (from a twin
        run started ``separation`` away and renormalised after every step;
        NaN after no step). A tuple gives a dict from each name to its
        array. The lattice has no "phases" and no "order".
    trace : bool, default False
        True: each array has an axis of ``max(steps, 0) + 1`` step counts
        before its last (for "lyapunov", as its last): the values after 0,
        1, ..., steps steps, each bit for bit those of a run of as many
        steps. ``what="state", trace=True`` is ``lattice_trajectory``.
    separation : real number, default SEPARATION (1e-09)
        The twin run's offset for "lyapunov": it starts at the initial
        ring plus it in the even nodes and minus it in the odd ones;
        finite and above 0.
    transient : int, default 0
        Steps run first and not observed: the exponent's twin is placed
        after them, from the run's state then, and its log growths are
        summed over the steps after them; a trace's axis holds the step
        counts from ``transient`` to ``steps``; ``average`` covers the
        steps after them. From 0 up; with "lyapunov" or ``average``, below
        ``steps``.
    average : bool, default False
        True: each observable's columns become their means and population
        standard deviations over the steps after the transient, side by
        side as the program prints them (Welford's update in step order):
        "summary" and "state" give 16 values, mean and std of each column
        in turn, "lyapunov" stays one value. With ``trace``, the row after k
        steps holds the averages over the steps up to k (NaN for none).
    math : "libm" or "portable", default "libm"
        The elementary functions, as the program's ``--math``: the C
        library's, or SLEEF's within 1 ulp, whose values are the same bit
        for bit on every machine, compiler and C library (and faster).
        On a CPU that cannot run them (no FMA), "portable" raises
        RuntimeError.

    Returns
    -------
    numpy.ndarray or dict of str to numpy.ndarray
        float64 of shape ``numbers.shape + (8,)``, in the order of
        ``SUMMARY_COLUMNS``: (8,) for one number, (n, 8) for n of them,
        (m, k, 8) for an (m, k) array; each row that of the number alone.
        With ``what`` and ``trace``, as they say.

    Raises
    ------
    ValueError
        A number outside 0 ... 2**64 - 1 (naming its index), nested
        sequences of different lengths, ``steps`` out of range, a
        ``coupling`` that is not finite, a ``what`` that names no
        observable of the model, or one twice, or none (naming the
        choices), or a ``separation`` not finite and above 0.
    TypeError
        A number that is no integer (a float, str, bool or None), an array
        of a dtype other than an integer one (float64 too, empty or not,
        named in the message), a masked array, ``steps`` or ``jobs`` that is
        no integer, or a ``coupling`` that is no real number (a str or a
        bool).
    KeyboardInterrupt
        Ctrl-C during the call, which stops within a slice of about 2048
        number-steps, with no thread left running.

    Examples
    --------
    >>> import zorvindle
    >>> "%.10f" % zorvindle.lattice([10])[0, 2]
    '0.0176076334'
    >>> zorvindle.lattice(10).shape, zorvindle.lattice([[1, 2, 3], [4, 5, 6]]).shape
    ((8,), (2, 3, 8))
    >>> zorvindle.lattice([1, 2, 3], steps=1000, what="lyapunov").shape
    (3,)
    """
    return _observe(
        _core.LATTICE_OBSERVE,
        _LATTICE_HAS,
        "lattice",
        steps,
        jobs,
        {"coupling": coupling},
        what,
        trace,
        separation,
        transient,
        average,
        numbers=numbers,
        math=math,
    )


@typing.overload
def oscillators(
    numbers: Numbers,
    steps: SupportsIndex = ...,
    jobs: SupportsIndex = ...,
    *,
    coupling: Parameter = ...,
    dt: Parameter = ...,
    what: Literal["summary", "state", "phases", "order", "lyapunov"] = ...,
    trace: bool = ...,
    separation: float = ...,
    transient: SupportsIndex = ...,
    average: bool = ...,
    math: Literal["libm", "portable"] = ...,
) -> npt.NDArray[np.float64]: ...
@typing.overload
def oscillators(
    numbers: Numbers,
    steps: SupportsIndex = ...,
    jobs: SupportsIndex = ...,
    *,
    coupling: Parameter = ...,
    dt: Parameter = ...,
    what: Tuple[Literal["summary", "state", "phases", "order", "lyapunov"], ...],
    trace: bool = ...,
    separation: float = ...,
    transient: SupportsIndex = ...,
    average: bool = ...,
    math: Literal["libm", "portable"] = ...,
) -> Dict[str, npt.NDArray[np.float64]]: ...
def oscillators(
    numbers: Numbers,
    steps: SupportsIndex = 30,
    jobs: SupportsIndex = 1,
    *,
    coupling: Parameter = OSCILLATORS_COUPLING,
    dt: Parameter = OSCILLATORS_DT,
    what: typing.Union[Literal["summary", "state", "phases", "order", "lyapunov"], Tuple[Literal["summary", "state", "phases", "order", "lyapunov"], ...]] = "summary",
    trace: bool = False,
    separation: float = SEPARATION,
    transient: SupportsIndex = 0,
    average: bool = False,
    math: Literal["libm", "portable"] = "libm",
) -> typing.Union[npt.NDArray[np.float64], Dict[str, npt.NDArray[np.float64]]]:
    """The summary of the Kuramoto oscillators' final cosines for each number, or what ``what`` names.

    Parameters
    ----------
    numbers : int, or array_like of int of any shape
        As for ``lattice``.
    steps : int, default 30
        Fourth-order Runge-Kutta steps of 0.01; 0 or fewer is none.
    jobs : int, default 1
        Threads that share the work, as for ``lattice``.
    coupling : real number, default OSCILLATORS_COUPLING (3.0)
        The oscillators' coupling strength: each is pulled by
        coupling * sum(sin(theta_j - theta_i)); finite, of any sign.
    dt : real number, default OSCILLATORS_DT (0.01)
        The integration step h of each Runge-Kutta step, which uses h / 2
        and h / 6; finite, of any sign. ``coupling`` and ``dt`` may be
        arrays: as for ``lattice``, broadcast with the numbers and each
        other, the shape ``np.broadcast_shapes(numbers.shape,
        coupling.shape, dt.shape)`` before the row's axes.
    what : str or tuple of str, default "summary"
        What each number gives: "summary", "state" (the cosines, as
        ``oscillators_states``), "phases", "order" or "lyapunov", or a
        tuple of them, computed in one run. One name gives one float64
        array: ``numbers.shape + (8,)`` for "summary", "state" and
        "phases" (theta_0 .. theta_7 as the run holds them: wrapped into
        [0, 2 pi) by each step, the initial phases before any), ``+ (2,)``
        for "order" (r and psi of r e^(i psi) = (1/8) sum_j
        e^(i theta_j)), ``numbers.shape`` alone for "lyapunov", the
        largest Lyapunov exponent per unit time (from a twin run started
        ``separation`` away and renormalised after every step; NaN after
        no step). A tuple gives a dict from each name to its array.
    trace : bool, default False
        As for ``lattice``: an axis of ``max(steps, 0) + 1`` step counts.
        ``what="state", trace=True`` is ``oscillators_trajectory``.
    separation : real number, default SEPARATION (1e-09)
        The twin run's offset for "lyapunov": it starts at the initial
        phases plus it in the even oscillators and minus it in the odd
        ones; finite and above 0.
    transient, average : int, default 0, and bool, default False
        As for ``lattice``; with ``average``, "order" gives r's mean and
        std (psi turns and has none), and "phases" cannot be averaged.
    math : "libm" or "portable", default "libm"
        As for ``lattice``.

    Returns
    -------
    numpy.ndarray or dict of str to numpy.ndarray
        float64 of shape ``numbers.shape + (8,)``, in the order of
        ``SUMMARY_COLUMNS``, as for ``lattice``. With ``what`` and
        ``trace``, as they say.

    Raises
    ------
    ValueError, TypeError, KeyboardInterrupt
        As for ``lattice``.

    Examples
    --------
    >>> import zorvindle
    >>> "%.10f" % zorvindle.oscillators([7])[0, 0]
    '-0.7580018065'
    >>> found = zorvindle.oscillators([7, 8], what=("order", "lyapunov"), trace=True)
    >>> found["order"].shape, found["lyapunov"].shape
    ((2, 31, 2), (2, 31))
    """
    return _observe(
        _core.OSCILLATORS_OBSERVE,
        _OSCILLATORS_HAS,
        "oscillators",
        steps,
        jobs,
        {"coupling": coupling, "dt": dt},
        what,
        trace,
        separation,
        transient,
        average,
        numbers=numbers,
        math=math,
    )



def circle(
    numbers: Numbers, jobs: SupportsIndex = 1, *, math: Literal["libm", "portable"] = "libm"
) -> npt.NDArray[np.float64]:
    """The golden coordinate and the circle magnitude of each number.

    Parameters
    ----------
    numbers : int, or array_like of int of any shape
        As for ``lattice``.
    jobs : int, default 1
        Threads that share the work, as for ``lattice``.
    math : "libm" or "portable", default "libm"
        As for ``lattice``.

    Returns
    -------
    numpy.ndarray
        float64 of shape ``numbers.shape + (2,)``, in the order of
        ``CIRCLE_COLUMNS``; the number 0 has the coordinate -inf and a NaN
        magnitude.

    Raises
    ------
    ValueError, TypeError, KeyboardInterrupt
        As for ``lattice``.

    Examples
    --------
    >>> import zorvindle
    >>> ["%.10f" % v for v in zorvindle.circle([10])[0]]
    ['5.2343212084', '0.7196324029']
    """
    return _run(_core.CIRCLE, 0, jobs, {}, numbers=numbers, math=math)


def lattice_states(
    numbers: Numbers, steps: SupportsIndex = 30, jobs: SupportsIndex = 1, *, coupling: Parameter = LATTICE_COUPLING
) -> npt.NDArray[np.float64]:
    """The tanh ring lattice's final ring itself for each number.

    Parameters
    ----------
    numbers : int, or array_like of int of any shape
        As for ``lattice``.
    steps : int, default 30
        Steps of the lattice; 0 or fewer is none (the initial ring).
    jobs : int, default 1
        Threads that share the work, as for ``lattice``.
    coupling : real number, default LATTICE_COUPLING
        As for ``lattice``.

    Returns
    -------
    numpy.ndarray
        float64 of shape ``numbers.shape + (8,)``: the eight node values, in the order of
        ``STATE_COLUMNS``. ``summarize(lattice_states(x, s))`` is
        ``lattice(x, s)`` bit for bit.

    Raises
    ------
    ValueError, TypeError, KeyboardInterrupt
        As for ``lattice``.

    Examples
    --------
    >>> import zorvindle
    >>> "%.10f" % zorvindle.lattice_states([7], steps=1)[0, 0]
    '-1.5006952654'
    """
    return _run(_core.LATTICE_STATES, steps, jobs, {"coupling": coupling}, numbers=numbers)


def oscillators_states(
    numbers: Numbers,
    steps: SupportsIndex = 30,
    jobs: SupportsIndex = 1,
    *,
    coupling: Parameter = OSCILLATORS_COUPLING,
    dt: Parameter = OSCILLATORS_DT,
) -> npt.NDArray[np.float64]:
    """The cosines of the Kuramoto oscillators' final phases for each number.

    Parameters
    ----------
    numbers : int, or array_like of int of any shape
        As for ``lattice``.
    steps : int, default 30
        Runge-Kutta steps; 0 or fewer is none (the initial phases).
    jobs : int, default 1
        Threads that share the work, as for ``lattice``.
    coupling, dt : real numbers, defaults OSCILLATORS_COUPLING and OSCILLATORS_DT
        As for ``oscillators``.

    Returns
    -------
    numpy.ndarray
        float64 of shape ``numbers.shape + (8,)``, in the order of ``STATE_COLUMNS``;
        ``summarize`` of it is ``oscillators`` bit for bit.

    Raises
    ------
    ValueError, TypeError, KeyboardInterrupt
        As for ``lattice``.

    Examples
    --------
    >>> import zorvindle
    >>> zorvindle.oscillators_states([1, 2]).shape
    (2, 8)
    """
    return _run(_core.OSCILLATORS_STATES, steps, jobs, {"coupling": coupling, "dt": dt}, numbers=numbers)


def lattice_trajectory(
    numbers: Numbers, steps: SupportsIndex = 30, jobs: SupportsIndex = 1, *, coupling: Parameter = LATTICE_COUPLING
) -> npt.NDArray[np.float64]:
    """The tanh ring lattice's ring after each step count, in one pass.

    Parameters
    ----------
    numbers : int, or array_like of int of any shape
        As for ``lattice``.
    steps : int, default 30
        The last step count; the trajectory holds 0, 1, ..., steps.
    jobs : int, default 1
        Threads that share the work, as for ``lattice``.
    coupling : real number, default LATTICE_COUPLING
        As for ``lattice``.

    Returns
    -------
    numpy.ndarray
        float64 of shape ``numbers.shape + (max(steps, 0) + 1, 8)``:
        ``[k, j]`` is ``lattice_states`` of number k after j steps, bit for
        bit.

    Raises
    ------
    MemoryError
        numpy could not allocate the result: steps times the numbers is
        more than this machine's memory holds. Before any number is read.
    ValueError
        As for ``lattice``, and a result larger than the address space,
        before any number is read.
    TypeError, KeyboardInterrupt
        As for ``lattice``.

    Examples
    --------
    >>> import zorvindle
    >>> zorvindle.lattice_trajectory([1, 2], steps=30).shape
    (2, 31, 8)
    """
    return _run(_core.LATTICE_TRAJECTORY, steps, jobs, {"coupling": coupling}, numbers=numbers)


def oscillators_trajectory(
    numbers: Numbers,
    steps: SupportsIndex = 30,
    jobs: SupportsIndex = 1,
    *,
    coupling: Parameter = OSCILLATORS_COUPLING,
    dt: Parameter = OSCILLATORS_DT,
) -> npt.NDArray[np.float64]:
    """The Kuramoto oscillators' cosines after each step count, in one pass.

    Parameters
    ----------
    numbers : int, or array_like of int of any shape
        As for ``lattice``.
    steps : int, default 30
        The last step count; the trajectory holds 0, 1, ..., steps.
    jobs : int, default 1
        Threads that share the work, as for ``lattice``.
    coupling, dt : real numbers, defaults OSCILLATORS_COUPLING and OSCILLATORS_DT
        As for ``oscillators``.

    Returns
    -------
    numpy.ndarray
        float64 of shape ``numbers.shape + (max(steps, 0) + 1, 8)``, as
        ``lattice_trajectory``.

    Raises
    ------
    MemoryError, ValueError, TypeError, KeyboardInterrupt
        As for ``lattice_trajectory``.

    Examples
    --------
    >>> import zorvindle
    >>> zorvindle.oscillators_trajectory([7], steps=0).shape
    (1, 1, 8)
    """
    return _run(_core.OSCILLATORS_TRAJECTORY, steps, jobs, {"coupling": coupling, "dt": dt}, numbers=numbers)


def summarize(states: npt.ArrayLike) -> npt.NDArray[np.float64]:
    """The eight-value summary of each state.

    Parameters
    ----------
    states : array_like of float
        Eight values along the last axis: one state (8,), many (m, 8), or a
        trajectory (n, steps + 1, 8).

    Returns
    -------
    numpy.ndarray
        float64 of the shape of ``states``, the summaries in the order of
        ``SUMMARY_COLUMNS``.

    Raises
    ------
    ValueError
        The last axis does not hold eight values.
    TypeError
        ``states`` is not an array of real numbers: of a dtype such as
        ``<U1`` or ``complex128`` (named in the message; an imaginary part
        is never dropped), or not array-like at all.

    Examples
    --------
    >>> import zorvindle
    >>> x = [3, 5]
    >>> (zorvindle.summarize(zorvindle.lattice_states(x)) == zorvindle.lattice(x)).all()
    True
    """
    return _core.summarize(states)


# Runs from starts: a number's own start, and runs from any start.


def _numbers_call(call: typing.Callable[[typing.Any], typing.Any], numbers: Numbers) -> typing.Any:
    """call(flat numbers), its rows in the numbers' shape, a bad number named where it stands."""
    flat, shape = _flat(numbers)
    try:
        rows = call(flat)
    except (TypeError, ValueError) as error:
        index = getattr(error, "index", None)
        if shape is None or len(shape) == 1 or index is None:
            raise
        where = ", ".join(str(int(k)) for k in np.unravel_index(index, shape))
        place = f"numbers[{where}]" if shape else "numbers"
        raise type(error)(f"{place} {getattr(error, 'detail')}") from None
    return rows if shape is None else rows.reshape(shape + rows.shape[1:])


def lattice_start(
    numbers: Numbers, *, math: Literal["libm", "portable"] = "libm"
) -> Tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]]:
    """Each number's own start of the lattice: its initial ring and its bias.

    Parameters
    ----------
    numbers : int, or array_like of int of any shape
        As for ``lattice``.
    math : "libm" or "portable", default "libm"
        As for ``lattice``: the start that call computes.

    Returns
    -------
    (states, bias) : tuple of numpy.ndarray
        float64 of shapes ``numbers.shape + (8,)`` and ``numbers.shape``.
        ``lattice_from(states, bias, math=m)`` is ``lattice(numbers,
        math=m)`` bit for bit for the same ``math`` m (but for the number
        0, whose start is NaN and is refused).

    Raises
    ------
    ValueError, TypeError
        As for ``lattice``.

    Examples
    --------
    >>> import zorvindle
    >>> states, bias = zorvindle.lattice_start([3, 5])
    >>> states.shape, bias.shape
    ((2, 8), (2,))
    >>> (zorvindle.lattice_from(states, bias) == zorvindle.lattice([3, 5])).all()
    True
    """
    starts = _numbers_call(lambda flat: _core.starts(_core.LATTICE, flat, math), numbers)
    return starts[..., :8].copy(), starts[..., 8].copy()


def oscillators_start(
    numbers: Numbers, *, math: Literal["libm", "portable"] = "libm"
) -> Tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]]:
    """Each number's own start of the oscillators: its phases and natural frequencies.

    Parameters
    ----------
    numbers : int, or array_like of int of any shape
        As for ``lattice``.
    math : "libm" or "portable", default "libm"
        As for ``lattice``: the start that call computes.

    Returns
    -------
    (phases, frequencies) : tuple of numpy.ndarray
        float64, both of shape ``numbers.shape + (8,)``; the phases in
        radians in [0, 2 pi). ``oscillators_from(phases, frequencies,
        math=m)`` is ``oscillators(numbers, math=m)`` bit for bit for the
        same ``math`` m (but for the number 0).

    Raises
    ------
    ValueError, TypeError
        As for ``lattice``.

    Examples
    --------
    >>> import zorvindle
    >>> phases, frequencies = zorvindle.oscillators_start(7)
    >>> phases.shape, frequencies.shape
    ((8,), (8,))
    """
    starts = _numbers_call(lambda flat: _core.starts(_core.OSCILLATORS, flat, math), numbers)
    return starts[..., :8].copy(), starts[..., 8:].copy()


def lattice_random_start(
    numbers: Numbers,
    replicas: SupportsIndex,
    seed: SupportsIndex = 0,
    *,
    math: Literal["libm", "portable"] = "libm",
) -> Tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]]:
    """Random starts of an ensemble of the lattice: each number's replicas under a seed.

    Replica j of number n starts from u_0 ... u_7, the doubles
    ``(x >> 11) * 2**-53`` of the 64-bit words of philox4x64-10 with the
    key (n, seed), as numpy draws them::

        key = numpy.array([n, seed], dtype=numpy.uint64)  # unsigned words, 2**63 and up too
        numpy.random.Generator(numpy.random.Philox(key=key, counter=[0, j, 0, 0])).random(8)

    the ring's node values u_i, with the number's own bias. Replica j is
    the same whatever ``replicas`` is, so a larger ensemble extends a
    smaller one.

    Parameters
    ----------
    numbers : int, or array_like of int of any shape
        As for ``lattice``.
    replicas : int
        The starts of each number, 1 or more (an int, not a bool).
    seed : int, default 0
        From 0 to 2**64 - 1: which starts are drawn.
    math : "libm" or "portable", default "libm"
        As for ``lattice``: the number's own bias that call computes;
        ``lattice_from(states, bias, math=m)`` is then the program's
        ``--replicas --seed --math m`` bit for bit.

    Returns
    -------
    (states, bias) : tuple of numpy.ndarray
        float64 of shapes ``numbers.shape + (replicas, 8)`` and
        ``numbers.shape + (replicas,)``. ``lattice_from(states, bias)``
        runs every replica, and broadcasts with ``coupling=`` (for a grid
        of couplings, give them an axis of their own before the replicas'
        ones). The number 0's starts are NaN, and refused, as its own start is.

    Raises
    ------
    ValueError
        ``replicas`` below 1, ``seed`` out of range, the starts too many
        for memory; the numbers as for ``lattice``.
    TypeError
        ``replicas`` or ``seed`` not an int; the numbers as for ``lattice``.

    Examples
    --------
    >>> import numpy as np
    >>> import zorvindle
    >>> states, bias = zorvindle.lattice_random_start([3, 5], 100, seed=1)
    >>> states.shape, bias.shape
    ((2, 100, 8), (2, 100))
    >>> u = np.random.Generator(np.random.Philox(key=[5, 1], counter=[0, 7, 0, 0])).random(8)
    >>> (states[1, 7] == u).all()
    True
    """
    starts = _numbers_call(lambda flat: _core.random_starts(_core.LATTICE, flat, replicas, seed, math), numbers)
    return starts[..., :8].copy(), starts[..., 8].copy()


def oscillators_random_start(
    numbers: Numbers,
    replicas: SupportsIndex,
    seed: SupportsIndex = 0,
    *,
    math: Literal["libm", "portable"] = "libm",
) -> Tuple[npt.NDArray[np.float64], npt.NDArray[np.float64]]:
    """Random starts of an ensemble of the oscillators: each number's replicas under a seed.

    Replica j of number n has the phases ``TWO_PI * u_i`` (one product, in
    [0, 2 pi)) of the u_0 ... u_7 that ``lattice_random_start`` describes,
    and the number's own natural frequencies. The number's own start has
    the same relative phases for every number (only a common rotation and
    the frequency scale vary); these starts are an ensemble.

    Parameters
    ----------
    numbers : int, or array_like of int of any shape
        As for ``lattice``.
    replicas : int
        The starts of each number, 1 or more (an int, not a bool).
    seed : int, default 0
        From 0 to 2**64 - 1: which starts are drawn.
    math : "libm" or "portable", default "libm"
        As for ``lattice``: the natural frequencies that call computes.

    Returns
    -------
    (phases, frequencies) : tuple of numpy.ndarray
        float64, both of shape ``numbers.shape + (replicas, 8)``.
        ``oscillators_from(phases, frequencies)`` runs every replica, and
        broadcasts with ``coupling=`` and ``dt=``. The number 0's starts
        are NaN, and refused.

    Raises
    ------
    ValueError, TypeError
        As for ``lattice_random_start``.

    Examples
    --------
    >>> import numpy as np
    >>> import zorvindle
    >>> phases, frequencies = zorvindle.oscillators_random_start(7, 100)
    >>> r = zorvindle.oscillators_from(phases, frequencies, coupling=np.array([0.5, 5.0])[:, None],
    ...                                steps=2000, what="order")[..., 0]
    >>> r.shape
    (2, 100)
    """
    starts = _numbers_call(lambda flat: _core.random_starts(_core.OSCILLATORS, flat, replicas, seed, math), numbers)
    return starts[..., :8].copy(), starts[..., 8:].copy()


def _states_of(values: npt.ArrayLike, name: str) -> npt.NDArray[np.float64]:
    array = _reals(values, name)
    if array.ndim == 0 or array.shape[-1] != 8:
        raise ValueError(f"{name} must hold eight values along its last axis, not of shape {array.shape}")
    return array


@typing.overload
def lattice_from(
    states: npt.ArrayLike,
    bias: npt.ArrayLike,
    steps: SupportsIndex = ...,
    jobs: SupportsIndex = ...,
    *,
    coupling: Parameter = ...,
    what: Literal["summary", "state", "lyapunov"] = ...,
    trace: bool = ...,
    separation: float = ...,
    transient: SupportsIndex = ...,
    average: bool = ...,
    math: Literal["libm", "portable"] = ...,
) -> npt.NDArray[np.float64]: ...
@typing.overload
def lattice_from(
    states: npt.ArrayLike,
    bias: npt.ArrayLike,
    steps: SupportsIndex = ...,
    jobs: SupportsIndex = ...,
    *,
    coupling: Parameter = ...,
    what: Tuple[Literal["summary", "state", "lyapunov"], ...],
    trace: bool = ...,
    separation: float = ...,
    transient: SupportsIndex = ...,
    average: bool = ...,
    math: Literal["libm", "portable"] = ...,
) -> Dict[str, npt.NDArray[np.float64]]: ...
def lattice_from(
    states: npt.ArrayLike,
    bias: npt.ArrayLike,
    steps: SupportsIndex = 30,
    jobs: SupportsIndex = 1,
    *,
    coupling: Parameter = LATTICE_COUPLING,
    what: typing.Union[Literal["summary", "state", "lyapunov"], Tuple[Literal["summary", "state", "lyapunov"], ...]] = "summary",
    trace: bool = False,
    separation: float = SEPARATION,
    transient: SupportsIndex = 0,
    average: bool = False,
    math: Literal["libm", "portable"] = "libm",
) -> typing.Union[npt.NDArray[np.float64], Dict[str, npt.NDArray[np.float64]]]:
    """The summary of the tanh ring lattice's final state from each start of your own, or what ``what`` names.

    Parameters
    ----------
    states : array_like of float, of shape (..., 8)
        Each start's ring, eight node values along the last axis; finite.
    bias : array_like of float
        Each start's bias b, broadcast with ``states.shape[:-1]`` by
        numpy's rules (a float is one bias for every start); finite.
    steps, jobs, what, trace, separation, transient, average, math
        As for ``lattice``.
    coupling : real number or array_like of them, default LATTICE_COUPLING
        As for ``lattice``, broadcast with ``states.shape[:-1]`` and
        ``bias.shape``: ``coupling=K[:, None]`` runs every start at each
        coupling of K in one call, each element bit for bit the call with
        its own scalar.

    Returns
    -------
    numpy.ndarray or dict of str to numpy.ndarray
        float64 of shape ``np.broadcast_shapes(states.shape[:-1],
        bias.shape, np.shape(coupling)) + (8,)``, in the order of ``SUMMARY_COLUMNS``; with
        ``what`` and ``trace``, the shapes of ``lattice`` with this shape in
        place of ``numbers.shape``. From ``lattice_start(numbers)`` every
        observable is ``lattice(numbers)``'s bit for bit.

    Raises
    ------
    ValueError
        A value that is not finite (named where it stands in its own
        argument), states without eight values along the last axis, shapes
        that do not broadcast (named by their arguments), and as for
        ``lattice``.
    TypeError
        states or bias that are no real numbers, and as for ``lattice``.
    KeyboardInterrupt
        As for ``lattice``.

    Examples
    --------
    >>> import numpy as np, zorvindle
    >>> states, bias = zorvindle.lattice_start(10)
    >>> zorvindle.lattice_from(states + 1e-9 * np.arange(8), bias).shape
    (8,)
    """
    parts = [("states", _states_of(states, "states"), 8), ("bias", _reals(bias, "bias"), 1)]
    return _observe(
        _core.LATTICE_OBSERVE,
        _LATTICE_HAS,
        "lattice",
        steps,
        jobs,
        {"coupling": coupling},
        what,
        trace,
        separation,
        transient,
        average,
        parts=parts,
        math=math,
    )


@typing.overload
def oscillators_from(
    phases: npt.ArrayLike,
    frequencies: npt.ArrayLike,
    steps: SupportsIndex = ...,
    jobs: SupportsIndex = ...,
    *,
    coupling: Parameter = ...,
    dt: Parameter = ...,
    what: Literal["summary", "state", "phases", "order", "lyapunov"] = ...,
    trace: bool = ...,
    separation: float = ...,
    transient: SupportsIndex = ...,
    average: bool = ...,
    math: Literal["libm", "portable"] = ...,
) -> npt.NDArray[np.float64]: ...
@typing.overload
def oscillators_from(
    phases: npt.ArrayLike,
    frequencies: npt.ArrayLike,
    steps: SupportsIndex = ...,
    jobs: SupportsIndex = ...,
    *,
    coupling: Parameter = ...,
    dt: Parameter = ...,
    what: Tuple[Literal["summary", "state", "phases", "order", "lyapunov"], ...],
    trace: bool = ...,
    separation: float = ...,
    transient: SupportsIndex = ...,
    average: bool = ...,
    math: Literal["libm", "portable"] = ...,
) -> Dict[str, npt.NDArray[np.float64]]: ...
def oscillators_from(
    phases: npt.ArrayLike,
    frequencies: npt.ArrayLike,
    steps: SupportsIndex = 30,
    jobs: SupportsIndex = 1,
    *,
    coupling: Parameter = OSCILLATORS_COUPLING,
    dt: Parameter = OSCILLATORS_DT,
    what: typing.Union[Literal["summary", "state", "phases", "order", "lyapunov"], Tuple[Literal["summary", "state", "phases", "order", "lyapunov"], ...]] = "summary",
    trace: bool = False,
    separation: float = SEPARATION,
    transient: SupportsIndex = 0,
    average: bool = False,
    math: Literal["libm", "portable"] = "libm",
) -> typing.Union[npt.NDArray[np.float64], Dict[str, npt.NDArray[np.float64]]]:
    """The summary of the Kuramoto oscillators' final cosines from each start of your own, or what ``what`` names.

    Parameters
    ----------
    phases : array_like of float, of shape (..., 8)
        Each start's eight phases in radians, of any finite value: their
        cosines and sines are taken as given, and each step wraps the new
        phases into [0, 2 pi].
    frequencies : array_like of float, of shape (..., 8)
        Each start's eight natural frequencies, broadcast with ``phases``
        (one (8,) row for every start, say); finite.
    steps, jobs, what, trace, separation, transient, average, math
        As for ``oscillators``.
    coupling, dt : real numbers or array_likes of them, defaults OSCILLATORS_COUPLING and OSCILLATORS_DT
        As for ``oscillators``, broadcast with the starts' leading axes
        (``phases.shape[:-1]`` and ``frequencies.shape[:-1]``):
        ``coupling=K[:, None]`` over starts of shape (m, 8) gives
        (len(K), m) rows in one call, each element bit for bit the call
        with its own scalars.

    Returns
    -------
    numpy.ndarray or dict of str to numpy.ndarray
        float64 of shape ``np.broadcast_shapes(phases.shape[:-1],
        frequencies.shape[:-1], np.shape(coupling), np.shape(dt)) + (8,)``, in the order of
        ``SUMMARY_COLUMNS``; with ``what`` and ``trace``, the shapes of
        ``oscillators`` with this shape in place of ``numbers.shape``. From
        ``oscillators_start(numbers)`` every observable is
        ``oscillators(numbers)``'s bit for bit.

    Raises
    ------
    ValueError, TypeError, KeyboardInterrupt
        As for ``lattice_from``.

    Examples
    --------
    >>> import numpy as np, zorvindle
    >>> phases = np.random.default_rng(1).uniform(0, 2 * np.pi, (100, 8))
    >>> _, frequencies = zorvindle.oscillators_start(7)
    >>> zorvindle.oscillators_from(phases, frequencies).shape
    (100, 8)
    """
    parts = [("phases", _states_of(phases, "phases"), 8), ("frequencies", _states_of(frequencies, "frequencies"), 8)]
    return _observe(
        _core.OSCILLATORS_OBSERVE,
        _OSCILLATORS_HAS,
        "oscillators",
        steps,
        jobs,
        {"coupling": coupling, "dt": dt},
        what,
        trace,
        separation,
        transient,
        average,
        parts=parts,
        math=math,
    )
