"""The Python module against the program: the same doubles, strict input,
threads that change nothing, bounded memory and Ctrl-C."""

import fractions
import inspect
import pydoc
import math
import os
import re
import signal
import subprocess
import sys
import textwrap
import threading

import numpy as np
import pytest

import zorvindle

PROGRAM = os.environ["ZORVINDLE_EXE"]
GUARD_PLAN = os.environ["ZORVINDLE_GUARD_PLAN"]


def program(args, text):
    return subprocess.run([PROGRAM, *args], input=text, capture_output=True, text=True, check=True).stdout


def guard_runs():
    runs = subprocess.run([GUARD_PLAN, "runs"], capture_output=True, text=True, check=True).stdout
    return [line.split() for line in runs.splitlines()]


def python_text(value):
    # printf's "%.10f" writes the sign of a NaN, Python's does not.
    if math.isnan(value):
        return "-nan" if math.copysign(1.0, value) < 0 else "nan"
    return "%.10f" % value


def guard_values(run):
    """A guard run's name, options, corpus text and numbers, and the module's values for them."""
    name, corpus, *args = run
    text = subprocess.run([GUARD_PLAN, corpus], capture_output=True, text=True, check=True).stdout
    numbers = [int(word) for word in text.split()]
    steps = int(args[args.index("--steps") + 1])
    if "--m0" in args:
        values = zorvindle.circle(numbers)
    elif "--kuramoto" in args:
        values = zorvindle.oscillators(numbers, steps=steps)
    else:
        values = zorvindle.lattice(numbers, steps=steps)
    return name, args, text, numbers, values


@pytest.mark.parametrize("run", guard_runs(), ids=lambda run: run[0])
def test_every_value_is_the_programs(run):
    name, args, text, numbers, values = guard_values(run)
    lines = program(args, text).splitlines()
    assert len(lines) == len(numbers) == values.shape[0]
    for n, line, row in zip(numbers, lines, values):
        assert line == "\t".join([str(n)] + [python_text(v) for v in row]), name


def program_rows(args, text):
    """The program's lines as lists of their fields."""
    return [line.split("\t") for line in program(args, text).splitlines()]


@pytest.mark.parametrize("run", [run for run in guard_runs() if "--m0" not in run], ids=lambda run: run[0])
def test_states_and_trajectories_are_the_programs(run):
    name, corpus, *args = run
    text = subprocess.run([GUARD_PLAN, corpus], capture_output=True, text=True, check=True).stdout
    numbers = [int(word) for word in text.split()]
    steps = int(args[args.index("--steps") + 1])
    oscillators = "--kuramoto" in args
    states = (zorvindle.oscillators_states if oscillators else zorvindle.lattice_states)(numbers, steps=steps)
    summaries = (zorvindle.oscillators if oscillators else zorvindle.lattice)(numbers, steps=steps)
    assert zorvindle.summarize(states).tobytes() == summaries.tobytes(), name
    rows = program_rows(["--state", *args], text)
    assert [row[1:] for row in rows] == [[python_text(v) for v in state] for state in states], name
    # A trace of every step for the short runs, of the first numbers for the long ones.
    traced = numbers if steps <= 30 else numbers[:20]
    trajectory = (zorvindle.oscillators_trajectory if oscillators else zorvindle.lattice_trajectory)(
        traced, steps=steps, jobs=2
    )
    assert trajectory.shape == (len(traced), max(steps, 0) + 1, 8)
    assert trajectory[:, -1].tobytes() == states[: len(traced)].tobytes(), name
    expected = [
        [str(n), str(k), *(python_text(v) for v in state)]
        for n, path in zip(traced, trajectory)
        for k, state in enumerate(path)
    ]
    assert program_rows(["--trace", "--state", *args], "\n".join(map(str, traced))) == expected, name


def test_summarize_takes_states_of_any_shape():
    trajectory = zorvindle.lattice_trajectory([0, 1, 5, 2**64 - 1], steps=4)
    summaries = zorvindle.summarize(trajectory)
    assert summaries.shape == trajectory.shape
    for k in range(5):
        assert summaries[:, k].tobytes() == zorvindle.lattice([0, 1, 5, 2**64 - 1], steps=k).tobytes()
    assert zorvindle.summarize(trajectory[1, 2]).tobytes() == summaries[1, 2].tobytes()
    assert zorvindle.summarize(trajectory.tolist()).tobytes() == summaries.tobytes()
    assert zorvindle.summarize(np.zeros((0, 8))).shape == (0, 8)
    for bad in (np.zeros((2, 7)), np.zeros(()), []):
        with pytest.raises(ValueError, match="eight values along its last axis"):
            zorvindle.summarize(bad)
    # What is wrong with states is named, the dtype too; an imaginary part is never dropped.
    for bad, words in [
        ("abcdefgh", "not of dtype <U8"),
        (np.array([["a"] * 8]), "not of dtype <U1"),
        (np.ones((1, 8), dtype=complex), "not of dtype complex128"),
        (np.array([[1, 2, 3, 4, 5, 6, 7, "x"]], dtype=object), "holds other things"),
        (object(), "states must be real numbers"),
    ]:
        with pytest.raises(TypeError, match=re.escape(words)):
            zorvindle.summarize(bad)


@pytest.mark.parametrize(
    "function,row",
    [
        (zorvindle.lattice, (8,)),
        (zorvindle.circle, (2,)),
        (zorvindle.oscillators_states, (8,)),
        (lambda n, **k: zorvindle.lattice_trajectory(n, steps=3, **k), (4, 8)),
    ],
)
def test_numbers_of_any_shape_give_that_shape_then_the_rows(function, row):
    # As a generalised ufunc ()->(8): the values are those of the flattened call.
    grid = np.array([[1, 2**64 - 1, 7], [0, 10, 2**40]], dtype=np.uint64)
    flat = function(grid.ravel())
    for numbers, shape in [
        (grid, (2, 3)),
        (grid.tolist(), (2, 3)),
        (np.asfortranarray(grid), (2, 3)),
        (grid[:, ::2], (2, 2)),
        (grid.reshape(3, 1, 2), (3, 1, 2)),
        (np.uint64(7), ()),
        (7, ()),
        (np.array(7), ()),
        (np.zeros((0, 3), dtype=np.uint8), (0, 3)),
    ]:
        values = function(numbers, jobs=2)
        assert values.shape == shape + row
        expected = function(np.array(numbers, dtype=np.uint64).ravel())
        assert values.reshape((-1,) + row).tobytes() == expected.tobytes()
    assert function(grid).reshape(flat.shape).tobytes() == flat.tobytes()


def test_trajectories_have_a_state_per_step_count():
    assert zorvindle.lattice_trajectory([1, 2], steps=-5).shape == (2, 1, 8)
    assert zorvindle.oscillators_trajectory([], steps=3).shape == (0, 4, 8)
    assert zorvindle.lattice_states(np.array([], dtype=np.uint64)).shape == (0, 8)
    # Told before any number is read or any memory is taken: past the
    # address space, and past any memory (256 TiB, more than a process's
    # virtual addresses: numpy's own error whatever the overcommit).
    with pytest.raises(ValueError, match="does not fit in memory"):
        zorvindle.lattice_trajectory(range(2**40), steps=2**31 - 1)
    with pytest.raises(MemoryError):
        zorvindle.lattice_trajectory(range(2**21), steps=2**21 - 1)


def test_names_and_version_are_the_programs():
    assert zorvindle.__version__ == program(["--version"], "").split("\n")[0].split()[-1]
    assert program(["--header"], "").rstrip("\n").split("\t") == ["number", *zorvindle.SUMMARY_COLUMNS]
    assert program(["--header", "--m0"], "").rstrip("\n").split("\t") == ["number", *zorvindle.CIRCLE_COLUMNS]
    assert program(["--header", "--state"], "").rstrip("\n").split("\t") == ["number", *zorvindle.STATE_COLUMNS]


BIG = 2**64
BAD_NUMBERS = [
    ([1, -1], ValueError, "numbers[1] = -1 "),
    ([0, 1, BIG], ValueError, "numbers[2] = 18446744073709551616 "),
    ([1, 2.0], TypeError, "numbers[1] is float"),
    ([1, 2, 3, "4"], TypeError, "numbers[3] is str"),
    ([None], TypeError, "numbers[0] is NoneType"),
    ([True], TypeError, "numbers[0] is bool"),
    (np.array([5, 6, -7]), ValueError, "numbers[2] = -7 "),
    (np.array([1, -1], dtype=np.int8), ValueError, "numbers[1] = -1 "),
    # An array of another dtype is refused by its dtype, empty or not.
    (np.array([1.0, 2.0]), TypeError, "numbers must be integers, not an array of dtype float64"),
    (np.array([], dtype=float), TypeError, "numbers must be integers, not an array of dtype float64"),
    (np.array([True]), TypeError, "not an array of dtype bool"),
    (np.array(["1"]), TypeError, "not an array of dtype <U1"),
    (np.array([1, BIG], dtype=object), ValueError, "numbers[1] = 18446744073709551616 "),
    # Of any shape, a bad number is named where it stands.
    (np.array([[1, 2], [3, -4]]), ValueError, "numbers[1, 1] = -4 "),
    ([[1, 2], [3, -4]], ValueError, "numbers[1, 1] = -4 "),
    ([[1, 2], [3]], ValueError, "numbers must be sequences of one length"),
    (-1, ValueError, "numbers = -1 "),
    (True, TypeError, "numbers is bool, not an integer"),
    (np.bool_(True), TypeError, "numbers is numpy.bool_, not an integer"),
    ("123", TypeError, "not str"),
    (b"12", TypeError, "not bytes"),
    (7.0, TypeError, "not float"),
    (None, TypeError, "not NoneType"),
]


@pytest.mark.parametrize(
    "function",
    [
        zorvindle.lattice,
        zorvindle.oscillators,
        zorvindle.circle,
        zorvindle.lattice_states,
        zorvindle.oscillators_states,
        zorvindle.lattice_trajectory,
        zorvindle.oscillators_trajectory,
    ],
)
@pytest.mark.parametrize("numbers,error,words", BAD_NUMBERS)
def test_bad_numbers_are_refused_by_the_first_bad_index(function, numbers, error, words):
    with pytest.raises(error, match=re.escape(words)):
        function(numbers)


@pytest.mark.parametrize(
    "keywords,error,words",
    [
        ({"steps": 2**31}, ValueError, "steps must be from -2147483648 to 2147483647, not 2147483648"),
        ({"steps": -(2**31) - 1}, ValueError, "not -2147483649"),
        ({"steps": 2**70}, ValueError, "not 1180591620717411303424"),
        ({"steps": 3.0}, TypeError, "steps must be an int, not float"),
        ({"steps": "3"}, TypeError, "not str"),
        ({"jobs": 1.5}, TypeError, "jobs must be an int"),
        ({"coupling": "2"}, TypeError, "coupling must be a real number, not str"),
        ({"coupling": True}, TypeError, "coupling must be a real number, not bool"),
        ({"coupling": np.bool_(False)}, TypeError, "coupling must be a real number"),
        ({"coupling": None}, TypeError, "coupling must be a real number, not NoneType"),
        ({"coupling": math.nan}, ValueError, "coupling must be finite, not nan"),
        ({"coupling": -math.inf}, ValueError, "coupling must be finite, not -inf"),
        ({"coupling": 10**400}, ValueError, "coupling must be finite, not a number too large"),
    ],
)
def test_bad_counts_are_refused(keywords, error, words):
    with pytest.raises(error, match=words):
        zorvindle.lattice([1, 2], **keywords)


@pytest.mark.parametrize(
    "keywords,error,words",
    [
        ({"dt": "0.01"}, TypeError, "dt must be a real number, not str"),
        ({"dt": np.float32("inf")}, ValueError, "dt must be finite"),
        ({"coupling": math.nan}, ValueError, "coupling must be finite"),
    ],
)
def test_bad_oscillator_parameters_are_refused(keywords, error, words):
    with pytest.raises(error, match=words):
        zorvindle.oscillators_states([1, 2], **keywords)


@pytest.mark.parametrize(
    "function,defaults",
    [
        (
            zorvindle.lattice,
            {"coupling": 0.4812118250596035, "what": "summary", "trace": False, "separation": 1e-9, "transient": 0,
             "average": False, "math": "libm"},
        ),
        (zorvindle.lattice_states, {"coupling": 0.4812118250596035}),
        (zorvindle.lattice_trajectory, {"coupling": 0.4812118250596035}),
        (
            zorvindle.oscillators,
            {"coupling": 3.0, "dt": 0.01, "what": "summary", "trace": False, "separation": 1e-9, "transient": 0,
             "average": False, "math": "libm"},
        ),
        (zorvindle.oscillators_states, {"coupling": 3.0, "dt": 0.01}),
        (zorvindle.oscillators_trajectory, {"coupling": 3.0, "dt": 0.01}),
        (zorvindle.circle, {"math": "libm"}),
    ],
)
def test_the_parameters_are_keywords_with_the_programs_defaults(function, defaults):
    # The annotations as a reader writes them, in help() too.
    shown = str(inspect.signature(function))
    assert "steps: SupportsIndex = 30" in shown or function is zorvindle.circle
    assert "jobs: SupportsIndex = 1" in shown and "<class" not in shown
    assert "jobs: SupportsIndex = 1" in pydoc.render_doc(function)
    parameters = inspect.signature(function).parameters
    keywords = {name: p.default for name, p in parameters.items() if p.kind is p.KEYWORD_ONLY}
    assert keywords == defaults
    assert [type(value) for value in keywords.values()] == [type(value) for value in defaults.values()]
    stepped = {} if function is zorvindle.circle else {"steps": 3}
    plain = function([0, 1, 7, 2**64 - 1], **stepped)
    assert function([0, 1, 7, 2**64 - 1], **stepped, **defaults).tobytes() == plain.tobytes()


@pytest.mark.parametrize(
    "args,call",
    [
        (["--coupling", "0"], lambda n, **k: zorvindle.lattice(n, coupling=0, **k)),
        (["--coupling", "-1.5", "--state"], lambda n, **k: zorvindle.lattice_states(n, coupling=np.float32(-1.5), **k)),
        (["--kuramoto", "--coupling", "0x1.8p+1"], lambda n, **k: zorvindle.oscillators(n, coupling=3, **k)),
        (
            ["--kuramoto", "--coupling", "7.25", "--dt", "-0.02", "--state"],
            lambda n, **k: zorvindle.oscillators_states(n, coupling=7.25, dt=np.float64(-0.02), **k),
        ),
        (["--kuramoto", "--dt", "1e-3"], lambda n, **k: zorvindle.oscillators(n, dt=fractions.Fraction(1, 1000), **k)),
    ],
)
def test_the_keywords_are_the_programs_options_every_digit(args, call):
    numbers = [0, 1, 2, 7, 12345, 2**64 - 1]
    text = "\n".join(map(str, numbers))
    values = call(numbers, steps=12, jobs=2)
    for form in ("exact", "hex"):
        rows = program_rows([*args, "--steps", "12", "--format", form], text)
        for row, expected in zip(rows, values):
            back = np.array([float.fromhex(v) if form == "hex" and "0x" in v else float(v) for v in row[1:]])
            assert back.tobytes() == expected.tobytes() or (
                np.isnan(expected).any() and np.array_equal(np.isnan(back), np.isnan(expected))
            ), (args, form, row)


@pytest.mark.parametrize("run", guard_runs(), ids=lambda run: run[0])
def test_exact_and_hex_text_is_the_modules_double_bit_for_bit(run):
    name, args, text, numbers, values = guard_values(run)
    finite = np.isfinite(values)
    for form, read in (("exact", float), ("hex", float.fromhex)):
        rows = program_rows([*args, "--format", form], text)
        back = np.array([[read(v) if "n" not in v else float(v) for v in row[1:]] for row in rows])
        assert back[finite].tobytes() == values[finite].tobytes(), (name, form)
        assert np.array_equal(np.isnan(back), np.isnan(values)), (name, form)


def test_one_pool_grows_to_the_most_jobs_asked_and_serves_every_call():
    # A fresh interpreter: a bad number starts no thread. 2048 numbers at
    # 10 steps are 11 slices, work for 10 helpers beside the calling
    # thread. Calls with jobs 1 ... 8 in turn leave the helpers of the
    # largest, jobs - 1, and a negative count (one per CPU) adds only those
    # it lacks; none is ended or started by the calls after.
    out = run_python(
        """
        import os
        import numpy as np
        import zorvindle
        def helpers():
            return len(os.listdir("/proc/self/task")) - 1
        numbers = np.arange(1, 2049, dtype=np.uint64)
        try:
            zorvindle.lattice([*range(1, 2049), -1], steps=10, jobs=8)
        except ValueError:
            print(helpers() == 0)  # the numbers are checked before any thread starts
        first = zorvindle.lattice(numbers, steps=10)
        counts = []
        for jobs in range(1, 9):
            assert zorvindle.lattice(numbers, steps=10, jobs=jobs).tobytes() == first.tobytes()
            counts.append(helpers())
        print(counts == [0, 1, 2, 3, 4, 5, 6, 7])
        zorvindle.lattice(numbers, steps=10, jobs=-1)
        print(helpers() == max(7, min(len(os.sched_getaffinity(0)) - 1, 10)))
        kept = sorted(os.listdir("/proc/self/task"))
        for _ in range(300):
            assert zorvindle.lattice(numbers, steps=10, jobs=0).tobytes() == first.tobytes()
        print(sorted(os.listdir("/proc/self/task")) == kept)
        """
    )
    assert out.split() == ["True", "True", "True", "True"]


@pytest.mark.parametrize("jobs", [1, 3])
def test_python_threads_at_once_each_get_the_values_of_the_call_alone(jobs):
    # Four threads, each its own numbers, model and parameters, all at once
    # on the module's one pool, each call as it is alone.
    calls = {
        "lattice": lambda: zorvindle.lattice(np.arange(1, 3001, dtype=np.uint64), steps=40, jobs=jobs),
        "oscillators": lambda: zorvindle.oscillators(range(7, 2007), steps=40, jobs=jobs, coupling=5.0),
        "order": lambda: zorvindle.oscillators([3, 4], steps=3000, jobs=jobs, what="order", coupling=[[1.0], [2.5]]),
        "from": lambda: zorvindle.lattice_from(*zorvindle.lattice_start(range(1, 500)), steps=60, jobs=jobs),
    }
    expected = {name: call().tobytes() for name, call in calls.items()}
    wrong = []
    ready = threading.Barrier(len(calls))

    def call(name):
        ready.wait()
        for _ in range(5):
            if calls[name]().tobytes() != expected[name]:
                wrong.append(name)

    callers = [threading.Thread(target=call, args=(name,)) for name in calls]
    for caller in callers:
        caller.start()
    for caller in callers:
        caller.join()
    assert wrong == []


def test_every_call_completes_with_no_helper_thread_and_equals_the_call_with_helpers():
    # With the module's threads refused, as at a process's thread limit,
    # every call is computed by its calling thread, numbers longer than a
    # slice too (which a waiting call leaves to the helpers where there are
    # any), and gives the values of the call with helpers.
    code = """
        import os
        import zorvindle
        def threads():
            return len(os.listdir("/proc/self/task"))
        before = threads()
        numbers = [7, 1, 12345, 2**64 - 1]
        print(zorvindle.lattice(numbers, steps=5000, jobs=4).tobytes().hex())
        print(zorvindle.oscillators(numbers, steps=5000, jobs=4, what="lyapunov").tobytes().hex())
        phases, frequencies = zorvindle.oscillators_start(numbers[:3])
        print(zorvindle.oscillators_from(phases, frequencies, steps=3000, jobs=3, coupling=[[1.0], [2.0]]).tobytes().hex())
        print(zorvindle.lattice_trajectory(range(1, 3000), steps=3, jobs=8).tobytes().hex())
        print(threads() - before)
        """
    alone = run_python(code).split()
    refused = run_python(code, LD_PRELOAD=os.environ["ZORVINDLE_REFUSE_THREADS"]).split()
    assert refused[:-1] == alone[:-1]
    assert int(refused[-1]) == 0 and int(alone[-1]) > 0, "the helpers were refused, and only there"


def test_the_step_count_follows_the_program():
    # Any count <= 0 is no step; the extremes of the range are taken.
    no_step = zorvindle.lattice([1, 2, 3], steps=0)
    for steps in (-1, -(2**31)):
        assert zorvindle.lattice([1, 2, 3], steps=steps).tobytes() == no_step.tobytes()
    assert zorvindle.lattice([], steps=2**31 - 1).shape == (0, 8)


@pytest.mark.parametrize(
    "function,width", [(zorvindle.lattice, 8), (zorvindle.oscillators, 8), (zorvindle.circle, 2)]
)
@pytest.mark.parametrize("empty", [[], (), range(0), np.array([], dtype=np.uint64), np.zeros((0,), dtype=np.int8)])
def test_no_numbers_give_no_rows(function, width, empty):
    values = function(empty)
    assert values.shape == (0, width) and values.dtype == np.float64


def test_every_form_of_the_numbers_and_every_job_count_give_the_same_bytes():
    rng = np.random.default_rng(3)
    numbers = (rng.integers(0, 2**63, 5000, dtype=np.uint64) >> rng.integers(0, 63, 5000).astype(np.uint64)) * 2 + 1
    numbers[:3] = [0, 1, 2**64 - 1]
    forms = [
        numbers,
        numbers.tolist(),
        tuple(numbers.tolist()),
        numbers.astype(object),
        numbers.astype(">u8"),
        np.repeat(numbers, 2)[::2],  # a strided view
    ]
    for function in (zorvindle.lattice, zorvindle.oscillators):
        expected = function(numbers, steps=7).tobytes()
        for form in forms:
            assert function(form, steps=7).tobytes() == expected
        for jobs in (2, 3, 0, 1000):
            assert function(numbers, steps=7, jobs=jobs).tobytes() == expected
    small = np.arange(0, 300, dtype=np.int64)
    assert zorvindle.circle(small).tobytes() == zorvindle.circle(small.astype(np.uint16), jobs=2).tobytes()
    assert zorvindle.circle(range(300)).tobytes() == zorvindle.circle(small).tobytes()


def run_python(code, **environment):
    result = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)],
        capture_output=True,
        text=True,
        timeout=600,
        env={**os.environ, **environment},
    )
    assert result.returncode == 0, result.stderr
    return result.stdout


@pytest.mark.parametrize("form", ["np.arange(10**6, dtype=np.uint64)", "list(range(10**6))"])
def test_a_million_numbers_take_the_output_array_and_little_more(form):
    # The peak resident memory grows by the (10**6, 8) result and no copy of the numbers.
    grown = run_python(
        f"""
        import resource
        import numpy as np
        import zorvindle
        numbers = {form}
        zorvindle.lattice(numbers[:70000], steps=1, jobs=2)  # the threads' and chunk's memory, once
        before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        values = zorvindle.lattice(numbers, steps=1, jobs=2)
        print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)
        """
    )
    output_kib = 10**6 * 8 * 8 // 1024
    assert int(grown) < output_kib + 4096


@pytest.mark.parametrize(
    "call,helpers",
    [
        ("zorvindle.lattice(range(1, 10**6), steps=100000, jobs=2)", 2),  # many slices
        ("zorvindle.oscillators([5], steps=2**31 - 1)", 1),  # one number of a quarter of an hour
    ],
)
def test_ctrl_c_ends_a_long_call_and_keeps_the_threads_for_the_next(call, helpers):
    # The signal is sent once the call's threads have started, so it lands
    # in the call; the call would take many minutes if the signal were not
    # honoured. Its threads are then kept, and serve the next call.
    out = run_python(
        f"""
        import os, signal, threading, time
        import zorvindle
        def threads():
            return len(os.listdir("/proc/self/task"))
        before = threads()
        def interrupt():
            while threads() < before + 1 + {helpers}:
                time.sleep(0.001)
            os.kill(os.getpid(), signal.SIGINT)
        sender = threading.Thread(target=interrupt)
        sender.start()
        try:
            {call}
            print("finished")
        except KeyboardInterrupt:
            sender.join()
            print("interrupted", threads() - before)
        print(zorvindle.lattice(range(1, 3000), steps=10, jobs={helpers}).tobytes()
              == zorvindle.lattice(range(1, 3000), steps=10, jobs=3).tobytes())
        """
    )
    assert out.split() == ["interrupted", str(helpers), "True"]
