"""The package where Python's users work: pickling, other processes, a real
Dask cluster, numpy's and pandas' habits and the typing. (pip in a virtual
environment: tests/python_recipe_test.sh, the README's lines as written.)"""

import concurrent.futures
import functools
import inspect
import multiprocessing
import os
import pathlib
import pickle
import re
import signal
import socket
import subprocess
import sys
import textwrap

import numpy as np
import pytest

import zorvindle

PROGRAM = os.environ["ZORVINDLE_EXE"]
SOURCE = pathlib.Path(os.environ["ZORVINDLE_SOURCE_DIR"])
PUBLIC = [getattr(zorvindle, name) for name in zorvindle.__all__ if callable(getattr(zorvindle, name))]
NUMBERS = np.arange(1, 8001, dtype=np.uint64)
CHUNKS = np.array_split(NUMBERS, 8)


def run_python(code, env=None, cwd=None):
    result = subprocess.run(
        [sys.executable, "-c", textwrap.dedent(code)],
        capture_output=True,
        text=True,
        timeout=600,
        env=env or os.environ,
        cwd=cwd,
    )
    assert result.returncode == 0, result.stderr
    return result.stdout


def test_every_public_function_pickles_by_reference():
    assert len(PUBLIC) == 14
    for function in PUBLIC:
        assert pickle.loads(pickle.dumps(function)) is function
        assert function.__module__ == "zorvindle"


@pytest.mark.parametrize("form", ["fork", "spawn", "executor"])
def test_other_processes_give_the_doubles_of_one_call(form):
    work = functools.partial(zorvindle.oscillators, steps=5)
    if form == "executor":
        with concurrent.futures.ProcessPoolExecutor(2) as pool:
            parts = list(pool.map(work, CHUNKS))
    else:
        with multiprocessing.get_context(form).Pool(2) as pool:
            parts = pool.map(work, CHUNKS)
    assert np.concatenate(parts).tobytes() == work(NUMBERS).tobytes()


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def test_a_dask_cluster_gives_the_doubles_of_one_call(tmp_path):
    distributed = pytest.importorskip("distributed", reason="install the Debian package python3-distributed")
    import dask.array as da

    # A scheduler and two workers of this interpreter on loopback, no dashboard, stopped by pid.
    address = f"tcp://127.0.0.1:{free_port()}"
    common = ["--no-dashboard", "--host", "127.0.0.1"]
    commands = [[sys.executable, "-m", "distributed.cli.dask_scheduler", "--port", address.rsplit(":", 1)[1]]]
    for k in range(2):
        commands.append(
            [sys.executable, "-m", "distributed.cli.dask_worker", address, "--nthreads", "1", "--no-nanny",
             "--local-directory", str(tmp_path / f"worker-{k}")]
        )
    # The workers import the package from where this process has it.
    here = str(pathlib.Path(zorvindle.__file__).parent.parent)
    env = dict(os.environ, PYTHONPATH=os.pathsep.join([here, os.environ.get("PYTHONPATH", "")]))
    processes = []
    try:
        for k, command in enumerate(commands):
            with open(tmp_path / f"log-{k}", "w") as log:
                processes.append(
                    subprocess.Popen(command + common, stdout=log, stderr=subprocess.STDOUT, cwd=tmp_path, env=env)
                )
        numbers = np.arange(1, 200001, dtype=np.uint64)
        expected = zorvindle.lattice(numbers, steps=5).tobytes()
        with distributed.Client(address, timeout=120) as client:
            client.wait_for_workers(2, timeout=120)
            chunks = np.array_split(numbers, 16)
            # The timeouts only guard against a hang.
            futures = client.map(zorvindle.lattice, chunks, steps=5)
            distributed.wait(futures, timeout=300)
            assert np.concatenate(client.gather(futures)).tobytes() == expected
            x = da.from_array(numbers, chunks=12500)
            y = x.map_blocks(zorvindle.lattice, steps=5, new_axis=1, chunks=(x.chunks[0], (8,)), dtype=np.float64)
            assert client.compute(y).result(timeout=300).tobytes() == expected
            assert len(client.scheduler_info()["workers"]) == 2
    finally:
        for process in reversed(processes):
            process.send_signal(signal.SIGTERM)
        for process in processes:
            try:
                process.wait(timeout=60)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()


def test_counts_take_numpy_integers_but_no_bool_or_float():
    expected = zorvindle.lattice([5, 6], steps=3, jobs=2).tobytes()
    for steps, jobs in [
        (np.int64(3), np.int32(2)),
        (np.uint8(3), np.uint64(2)),
        (np.int16(3), 2),
        (np.array(3), np.array(2)),  # 0-d arrays, as a reduction returns them
        (np.array(3, dtype=np.uint16), np.array(2, dtype=">i8")),
    ]:
        assert zorvindle.lattice([5, 6], steps=steps, jobs=jobs).tobytes() == expected
    for bad in [True, np.bool_(True), 3.0, np.float64(3), np.array(True), np.array(3.0)]:
        with pytest.raises(TypeError, match="steps must be an int"):
            zorvindle.lattice([5], steps=bad)
        with pytest.raises(TypeError, match="jobs must be an int"):
            zorvindle.circle([5], jobs=bad)
    for bad in [np.array([3]), np.zeros((1, 1), dtype=int)]:
        with pytest.raises(TypeError, match=r"steps must be an int, not an array of shape \(1,( 1)?\)"):
            zorvindle.lattice([5], steps=bad)


def test_parameters_and_numbers_take_0_d_arrays_as_their_element():
    numbers = [5, 6, 2**64 - 1]
    for function, keywords in [
        (zorvindle.lattice, {"coupling": 2.0}),
        (zorvindle.oscillators_states, {"coupling": 5.5, "dt": 0.02}),
    ]:
        expected = function(numbers, steps=4, **keywords)
        # Not the defaults' values: the parameters are read.
        assert expected.tobytes() != function(numbers, steps=4).tobytes()
        arrays = {name: np.array(value) for name, value in keywords.items()}
        assert function(numbers, steps=np.array(4), **arrays).tobytes() == expected.tobytes()
        single = {name: np.array(value, dtype=np.float32) for name, value in keywords.items()}
        assert function(numbers, steps=4, **single).tobytes() == function(
            numbers, steps=4, **{name: float(np.float32(value)) for name, value in keywords.items()}
        ).tobytes()
    as_arrays = [np.array(5), np.array(6, dtype=np.int8), np.array(2**64 - 1, dtype=np.uint64)]
    assert zorvindle.lattice(as_arrays).tobytes() == zorvindle.lattice(numbers).tobytes()
    for bad, error, words in [
        # An array of more dimensions is broadcast with the numbers (test_broadcast.py): two against three do not.
        ({"coupling": np.array([2.0, 3.0])}, ValueError, r"and coupling of shape \(2,\) do not broadcast"),
        ({"coupling": np.array(True)}, TypeError, "coupling must be a real number, not numpy.bool_"),
        ({"coupling": np.array(np.inf)}, ValueError, "coupling must be finite, not inf"),
        ({"dt": np.array("0.1")}, TypeError, "dt must be a real number"),
    ]:
        with pytest.raises(error, match=words):
            zorvindle.oscillators(numbers, **bad)
    for bad, error, words in [
        ([1, np.array(True)], TypeError, "numbers[1] is numpy.bool_, not an integer"),
        ([np.array(-3)], ValueError, "numbers[0] = -3 is not in"),
        ([[1, 2], [3, np.array(-4)]], ValueError, "numbers[1, 1] = -4 is not in"),
    ]:
        with pytest.raises(error, match=re.escape(words)):
            zorvindle.lattice(bad)


def test_a_masked_array_is_refused_not_read_without_its_mask():
    masked = np.ma.masked_array([1, 2, 3], mask=[0, 1, 0])
    takes_numbers = [f for f in PUBLIC if next(iter(inspect.signature(f).parameters)) == "numbers"]
    assert len(takes_numbers) == 11
    # The random starts' replicas have no default.
    more = {zorvindle.lattice_random_start: (2,), zorvindle.oscillators_random_start: (2,)}
    for function in takes_numbers:
        with pytest.raises(TypeError, match=r"masked array.*numbers\.compressed\(\)"):
            function(masked, *more.get(function, ()))


def test_a_bad_number_past_the_first_chunk_is_named_by_its_index_in_the_whole_input():
    numbers = np.arange(70000, dtype=np.int64)
    numbers[69999] = -1
    for form in (numbers, numbers.tolist()):
        with pytest.raises(ValueError, match=re.escape("numbers[69999] = -1 ")) as caught:
            zorvindle.circle(form)
        # The core's own index, whatever its message says.
        assert caught.value.index == 69999
    # Placed in the caller's shape from that index: row 6999 (of ten numbers each), column 9.
    with pytest.raises(ValueError, match=re.escape("numbers[6999, 9] = -1 is not in 0 ... ")):
        zorvindle.circle(numbers.reshape(7000, 10))
    with pytest.raises(TypeError, match=re.escape("numbers[1, 0, 1] is float, not an integer")):
        zorvindle.circle([[[1, 2]], [[3, 4.0]]])


def test_a_big_endian_array_is_read_in_chunks_not_copied():
    # The peak grows by the (4 * 10**6, 2) result and no copy of the numbers.
    grown = run_python(
        """
        import resource
        import numpy as np
        import zorvindle
        numbers = np.arange(4 * 10**6, dtype=">u8")
        zorvindle.circle(numbers[:70000], jobs=2)  # the threads' and chunk's memory, once
        before = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss
        values = zorvindle.circle(numbers, jobs=2)
        print(resource.getrusage(resource.RUSAGE_SELF).ru_maxrss - before)
        assert values.tobytes() == zorvindle.circle(numbers.astype("<u8")).tobytes()
        """
    )
    result_kib = 4 * 10**6 * 2 * 8 // 1024
    assert int(grown) < result_kib + 4096


def test_jobs_0_computes_on_every_cpu():
    # A call's threads stay for the next call: once it has returned, the
    # process holds one more thread per CPU but the calling one, which
    # computes too, and a second call none more.
    out = run_python(
        """
        import os
        import zorvindle
        def threads():
            return len(os.listdir("/proc/self/task"))
        before = threads()
        first = zorvindle.lattice(range(1, 50000), jobs=0)
        after = threads()
        again = zorvindle.lattice(range(1, 50000), jobs=0)
        print(after - before, threads() - after, len(os.sched_getaffinity(0)),
              (first == again).all() and (first == zorvindle.lattice(range(1, 50000), jobs=1)).all())
        """
    )
    started, more, cpus, same = out.split()
    assert (int(started), more, same) == (int(cpus) - 1, "0", "True")


def test_the_hints_pass_mypy_and_match_the_compiled_core():
    mypy = pytest.importorskip("mypy", reason="install the Debian package mypy")
    del mypy
    package = SOURCE / "src" / "python" / "zorvindle"
    example = SOURCE / "tests" / "python" / "typed_example.py"
    env = dict(os.environ, MYPYPATH=str(SOURCE / "src" / "python"))
    checked = subprocess.run(
        [sys.executable, "-m", "mypy", "--strict", "--cache-dir=/dev/null", str(package), str(example)],
        capture_output=True, text=True, env=env,
    )
    assert checked.returncode == 0, checked.stdout + checked.stderr
    # The stubs of the compiled core and the package's hints against the runtime objects.
    stubs = subprocess.run(
        [sys.executable, "-m", "mypy.stubtest", "zorvindle"], capture_output=True, text=True
    )
    assert stubs.returncode == 0, stubs.stdout + stubs.stderr
    run_python(f"exec(open({str(example)!r}).read())")


def program_exact(numbers, *args):
    text = "\n".join(map(str, numbers))
    return subprocess.run(
        [PROGRAM, "--format", "exact", *args], input=text, capture_output=True, text=True, check=True
    ).stdout


def test_pandas_reads_the_exact_text_back_as_the_modules_doubles():
    pd = pytest.importorskip("pandas", reason="install the Debian package python3-pandas")
    import io

    numbers = np.concatenate([np.arange(0, 3000, dtype=np.uint64), np.array([2**64 - 1], dtype=np.uint64)])
    for args, values in [([], zorvindle.lattice(numbers)), (["--kuramoto"], zorvindle.oscillators(numbers))]:
        text = program_exact(numbers, *args)
        names = ["n", *zorvindle.SUMMARY_COLUMNS]
        read = functools.partial(pd.read_csv, sep="\t", header=None, names=names, index_col="n")
        finite = np.isfinite(values)
        exact = read(io.StringIO(text), float_precision="round_trip")
        assert exact.index.to_numpy(dtype=np.uint64).tobytes() == numbers.tobytes()
        assert exact.to_numpy()[finite].tobytes() == values[finite].tobytes(), args
        assert np.array_equal(np.isnan(exact.to_numpy()), np.isnan(values))
        # pandas' own parser rounds some of them otherwise: round_trip is needed.
        assert (read(io.StringIO(text)).to_numpy()[finite] != values[finite]).any(), args
        loaded = np.loadtxt(io.StringIO(text), delimiter="\t", usecols=range(1, 9))
        assert loaded[finite].tobytes() == values[finite].tobytes(), args
        assert np.array_equal(np.isnan(loaded), np.isnan(values))
        assert np.loadtxt(io.StringIO(text), delimiter="\t", usecols=0, dtype=np.uint64).tobytes() == numbers.tobytes()


def test_a_pandas_series_is_read_by_position_and_its_index_kept_in_the_frame():
    pd = pytest.importorskip("pandas", reason="install the Debian package python3-pandas")
    # Labels that are positions in another order: read by label, s[0] would be 30.
    s = pd.Series([10, 20, 30, 2**63], index=[3, 2, 0, 1], dtype=np.uint64)
    expected = zorvindle.lattice([10, 20, 30, 2**63])
    assert zorvindle.lattice(s).tobytes() == expected.tobytes()
    assert zorvindle.lattice(s.index).tobytes() == zorvindle.lattice([3, 2, 0, 1]).tobytes()
    frame = pd.DataFrame(zorvindle.lattice(s), index=s.index, columns=zorvindle.SUMMARY_COLUMNS)
    assert frame.loc[0].to_numpy().tobytes() == zorvindle.lattice(30).tobytes()
    with pytest.raises(TypeError, match="not an array of dtype float64"):
        zorvindle.lattice(s.astype(float))
    with pytest.raises(ValueError, match=re.escape("numbers[2] = -1 ")):
        zorvindle.lattice(pd.Series([1, 2, -1], index=[9, 8, 7]))
