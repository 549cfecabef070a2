"""The observables through what=, trace= and separation=: their shapes,
dicts and dtypes, their refusals, and their doubles against the C library's
context and the program's --format hex lines."""

import ctypes
import os
import subprocess

import numpy as np
import pytest

import zorvindle

PROGRAM = os.environ["ZORVINDLE_EXE"]
NUMBERS = [0, 1, 2, 7, 12345, 2**63 + 5, 2**64 - 1]
WIDTHS = {"summary": 8, "state": 8, "phases": 8, "order": 2, "lyapunov": None}
MODELS = [
    (zorvindle.lattice, ("summary", "state", "lyapunov")),
    (zorvindle.oscillators, ("summary", "state", "phases", "order", "lyapunov")),
]


def same(a, b):
    """The same doubles bit for bit, NaNs too."""
    return a.shape == b.shape and a.dtype == b.dtype and a.tobytes() == b.tobytes()


def expected_shape(numbers_shape, name, steps, trace):
    rows = (max(steps, 0) + 1,) if trace else ()
    width = WIDTHS[name]
    return numbers_shape + rows + (() if width is None else (width,))


@pytest.mark.parametrize("function,names", MODELS, ids=["lattice", "oscillators"])
@pytest.mark.parametrize("numbers", [7, np.array(7, dtype=np.uint64), [3, 5, 9], [[1, 2, 3], [4, 5, 6]]],
                         ids=["int", "0-d", "1-d", "2-d"])
@pytest.mark.parametrize("steps,trace", [(4, False), (4, True), (0, True), (-2, True)])
def test_each_name_has_its_shape_and_a_tuple_gives_a_dict_of_them(function, names, numbers, steps, trace):
    shape = np.shape(numbers)
    alone = {}
    for name in names:
        alone[name] = function(numbers, steps=steps, what=name, trace=trace)
        assert isinstance(alone[name], np.ndarray) and alone[name].dtype == np.float64
        assert alone[name].shape == expected_shape(shape, name, steps, trace), name
        assert alone[name].flags.c_contiguous
    # Every set of two and all of them, in an order of the caller's: the same doubles from one run.
    asked = [tuple(reversed(names)), *((a, b) for a in names for b in names if a < b)]
    for what in asked:
        found = function(numbers, steps=steps, jobs=2, what=what, trace=trace)
        assert isinstance(found, dict) and tuple(found) == what
        for name in what:
            assert same(found[name], alone[name]), (what, name)
            assert found[name].flags.c_contiguous and found[name].flags.owndata


@pytest.mark.parametrize(
    "function,older,what,trace",
    [
        (zorvindle.lattice, zorvindle.lattice, "summary", False),
        (zorvindle.lattice, zorvindle.lattice_states, "state", False),
        (zorvindle.lattice, zorvindle.lattice_trajectory, "state", True),
        (zorvindle.oscillators, zorvindle.oscillators, "summary", False),
        (zorvindle.oscillators, zorvindle.oscillators_states, "state", False),
        (zorvindle.oscillators, zorvindle.oscillators_trajectory, "state", True),
    ],
)
def test_the_older_functions_are_their_what(function, older, what, trace):
    numbers = np.array([[0, 1], [2, 2**64 - 1]], dtype=np.uint64)
    keywords = {"coupling": 0.75} if function is zorvindle.lattice else {"coupling": 1.5, "dt": 0.02}
    got = function(numbers, 6, 1, what=what, trace=trace, **keywords)
    assert same(got, older(numbers, 6, 1, **keywords))
    # The summary of the state is the summary itself, traced too.
    if what == "state":
        summaries = function(numbers, 6, 1, what=("summary", "state"), trace=trace, **keywords)
        assert same(summaries["summary"], zorvindle.summarize(got))


def test_every_observable_of_one_number_is_a_row_of_many():
    numbers = np.arange(40, dtype=np.uint64) * 977
    found = zorvindle.oscillators(numbers, steps=25, what=("phases", "order", "lyapunov"), trace=True)
    for k in (0, 17, 39):
        one = zorvindle.oscillators(int(numbers[k]), steps=25, what=("phases", "order", "lyapunov"), trace=True)
        for name in one:
            assert same(one[name], found[name][k])
    # The traced rows are runs of as many steps.
    for steps in (0, 1, 25):
        at = zorvindle.oscillators(numbers, steps=steps, what=("order", "lyapunov"))
        assert same(at["order"], found["order"][:, steps])
        assert same(at["lyapunov"], found["lyapunov"][:, steps])
    assert np.isnan(found["lyapunov"][:, 0]).all()


def test_the_separation_is_the_twins_offset():
    numbers = [3, 11, 12345]
    default = zorvindle.lattice(numbers, steps=50, what="lyapunov")
    assert same(zorvindle.lattice(numbers, steps=50, what="lyapunov", separation=1e-9), default)
    assert same(zorvindle.lattice(numbers, steps=50, what="lyapunov", separation=np.float32(1e-9)),
                zorvindle.lattice(numbers, steps=50, what="lyapunov", separation=float(np.float32(1e-9))))
    other = zorvindle.lattice(numbers, steps=50, what="lyapunov", separation=1e-5)
    assert not same(other, default)
    # The other observables do not depend on it.
    assert same(zorvindle.lattice(numbers, steps=50, what=("summary", "lyapunov"), separation=1e-5)["summary"],
                zorvindle.lattice(numbers, steps=50))
    assert zorvindle.SEPARATION == 1e-9


LATTICE_CHOICES = "'summary', 'state', 'lyapunov'"
OSCILLATORS_CHOICES = "'summary', 'state', 'phases', 'order', 'lyapunov'"


@pytest.mark.parametrize(
    "function,keywords,error,words",
    [
        (zorvindle.lattice, {"what": "phases"}, ValueError, "the lattice has no 'phases'; what must be one of " + LATTICE_CHOICES),
        (zorvindle.lattice, {"what": ("summary", "order")}, ValueError, "the lattice has no 'order'"),
        (zorvindle.lattice, {"what": "Summary"}, ValueError, "what must be one of " + LATTICE_CHOICES),
        (zorvindle.oscillators, {"what": "lyapunov_exponent"}, ValueError, "what must be one of " + OSCILLATORS_CHOICES),
        (zorvindle.oscillators, {"what": ()}, ValueError, "not an empty tuple"),
        (zorvindle.oscillators, {"what": ("order", "state", "order")}, ValueError, "names an observable twice"),
        (zorvindle.oscillators, {"what": None}, TypeError, "what must be one of " + OSCILLATORS_CHOICES),
        (zorvindle.oscillators, {"what": ("order", 2)}, TypeError, "not hold a int"),
        (zorvindle.lattice, {"trace": 1}, TypeError, "trace must be a bool, not int"),
        (zorvindle.lattice, {"separation": 0}, ValueError, "separation must be above 0, not 0"),
        (zorvindle.oscillators, {"separation": -1e-9}, ValueError, "separation must be above 0"),
        (zorvindle.oscillators, {"separation": float("nan")}, ValueError, "separation must be finite"),
        (zorvindle.lattice, {"separation": float("inf")}, ValueError, "separation must be finite"),
        (zorvindle.lattice, {"separation": "1e-9"}, TypeError, "separation must be a real number, not str"),
    ],
)
def test_bad_observables_are_refused_naming_the_choices(function, keywords, error, words):
    with pytest.raises(error) as raised:
        function([1, 2], **keywords)
    assert words in str(raised.value)


def c_library():
    library = ctypes.CDLL(os.path.join(os.path.dirname(PROGRAM), "libzorvindle.so"))
    library.zorvindle_context_create.restype = ctypes.c_void_p
    library.zorvindle_context_create.argtypes = [ctypes.c_size_t]
    library.zorvindle_context_free.argtypes = [ctypes.c_void_p]
    library.zorvindle_context_set.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_double]
    library.zorvindle_context_values_per_number.restype = ctypes.c_size_t
    library.zorvindle_context_values_per_number.argtypes = [ctypes.c_void_p, ctypes.c_int]
    library.zorvindle_context_run.argtypes = [
        ctypes.c_void_p, ctypes.c_int, ctypes.c_void_p, ctypes.c_size_t, ctypes.c_void_p, ctypes.c_size_t,
        ctypes.c_void_p,
    ]
    return library


# The C header's numbers, written out: the observing kinds and their parameters.
STEPS, COUPLING, OSCILLATORS_COUPLING, DT, OBSERVABLES, TRACE, SEPARATION = 0, 1, 2, 3, 5, 6, 7
LATTICE_OBSERVE, OSCILLATORS_OBSERVE = 7, 8
BITS = {"summary": 1, "state": 2, "phases": 4, "order": 8, "lyapunov": 16}


@pytest.mark.parametrize("model", ["lattice", "oscillators"])
@pytest.mark.parametrize("trace", [False, True])
def test_the_observables_are_the_c_contexts(model, trace):
    library = c_library()
    names = ("summary", "lyapunov") if model == "lattice" else ("phases", "order", "lyapunov", "state")
    numbers = np.array(NUMBERS, dtype=np.uint64)
    context = library.zorvindle_context_create(1)
    try:
        kind = LATTICE_OBSERVE if model == "lattice" else OSCILLATORS_OBSERVE
        for parameter, value in [(STEPS, 9), (OBSERVABLES, sum(BITS[n] for n in names)), (TRACE, int(trace)),
                                 (SEPARATION, 1e-7), (COUPLING, 0.5), (OSCILLATORS_COUPLING, 2.5), (DT, 0.02)]:
            assert library.zorvindle_context_set(context, parameter, float(value)) == 0
        each = library.zorvindle_context_values_per_number(context, kind)
        out = np.empty(len(NUMBERS) * each)
        assert library.zorvindle_context_run(context, kind, numbers.ctypes.data, len(NUMBERS), out.ctypes.data,
                                             out.size, None) == 0
    finally:
        library.zorvindle_context_free(context)
    keywords = {"coupling": 0.5} if model == "lattice" else {"coupling": 2.5, "dt": 0.02}
    found = getattr(zorvindle, model)(numbers, 9, what=names, trace=trace, separation=1e-7, **keywords)
    rows = out.reshape((len(NUMBERS), 10, -1) if trace else (len(NUMBERS), -1))
    first = 0
    for name in sorted(names, key=BITS.get):
        width = WIDTHS[name] or 1
        columns = rows[..., first] if name == "lyapunov" else rows[..., first:first + width]
        assert same(found[name], np.ascontiguousarray(columns)), name
        first += width


def hex_rows(args):
    text = "\n".join(map(str, NUMBERS))
    lines = subprocess.run([PROGRAM, *args, "--format", "hex"], input=text, capture_output=True, text=True,
                           check=True).stdout.splitlines()
    return np.array([[float.fromhex(v) if "0x" in v else float(v) for v in line.split("\t")] for line in lines])


@pytest.mark.parametrize(
    "args,call,names",
    [
        (["--kuramoto", "--order", "--lyapunov"], lambda: zorvindle.oscillators(NUMBERS, what=("order", "lyapunov")),
         ("order", "lyapunov")),
        (["--kuramoto", "--phases", "--steps", "40", "--coupling", "0.2", "--separation", "1e-6"],
         lambda: zorvindle.oscillators(NUMBERS, 40, coupling=0.2, what="phases", separation=1e-6), ("phases",)),
        (["--lyapunov", "--summary", "--state", "--steps", "12"],
         lambda: zorvindle.lattice(NUMBERS, 12, what=("state", "summary", "lyapunov")),
         ("summary", "state", "lyapunov")),
        (["--kuramoto", "--order", "--lyapunov", "--trace", "--steps", "3"],
         lambda: zorvindle.oscillators(NUMBERS, 3, what=("lyapunov", "order"), trace=True), ("order", "lyapunov")),
    ],
)
def test_the_observables_are_the_programs_hex_lines(args, call, names):
    rows = hex_rows(args)
    found = call()
    found = found if isinstance(found, dict) else {names[0]: found}
    traced = "--trace" in args
    assert np.array_equal(rows[:, 0], np.repeat(np.array(NUMBERS, dtype=float), rows.shape[0] // len(NUMBERS)))
    values = rows[:, 2:] if traced else rows[:, 1:]
    first = 0
    for name in names:
        width = WIDTHS[name] or 1
        columns = values[:, first] if name == "lyapunov" else values[:, first:first + width]
        assert same(found[name].reshape(columns.shape), np.ascontiguousarray(columns)), name
        first += width
    assert first == values.shape[1]
