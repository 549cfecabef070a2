"""Builds the Python package zorvindle with the project's own CMake, for the
interpreter that runs this: ``pip install .`` or ``pip wheel .`` (offline,
with the machine's setuptools, wheel, pybind11 and numpy:
``pip install --no-index --no-build-isolation .``). CMAKE_BUILD_PARALLEL_LEVEL
sets the build's jobs, as for any CMake build. The package's Python files come
from src/python/zorvindle; the compiled zorvindle._core is CMake's target
zorvindle_python, built from the same sources as the program."""

import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent
VERSION = re.search(r"project\(zorvindle VERSION (\S+)", (ROOT / "CMakeLists.txt").read_text()).group(1)


class CMakeExtension(Extension):
    def __init__(self, name: str) -> None:
        super().__init__(name, sources=[])


class CMakeBuild(build_ext):
    def build_extension(self, ext: Extension) -> None:
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        configure = [
            "cmake",
            "-S",
            str(ROOT),
            "-B",
            str(build),
            "-DCMAKE_BUILD_TYPE=Release",
            f"-DPython3_EXECUTABLE={sys.executable}",
            "-DZORVINDLE_TESTS=OFF",
            "-DZORVINDLE_PYTHON=ON",
            "-DZORVINDLE_REQUIRE_ALL=ON",
        ]
        # pybind11's CMake files from its Python package, where the build has one
        # (pip's isolated build); else the machine's (Debian's pybind11-dev).
        try:
            import pybind11

            configure.append(f"-Dpybind11_DIR={pybind11.get_cmake_dir()}")
        except ImportError:
            pass
        subprocess.run(configure, check=True)
        # CMake's own CMAKE_BUILD_PARALLEL_LEVEL, where it is set, says how many
        # jobs build; else one per CPU.
        command = ["cmake", "--build", str(build), "--target", "zorvindle_python"]
        if not os.environ.get("CMAKE_BUILD_PARALLEL_LEVEL"):
            command += ["-j", str(os.cpu_count() or 1)]
        subprocess.run(command, check=True)
        built = next((build / "python" / "zorvindle").glob("_core*.so"))
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(built, target)


setup(
    name="zorvindle",
    version=VERSION,
    description="Integers on a golden-ratio log-log scale driving a tanh ring lattice, "
    "Kuramoto oscillators or a circle magnitude, as numpy arrays",
    license="MIT",
    python_requires=">=3.9",
    install_requires=["numpy"],
    packages=["zorvindle"],
    package_dir={"": "src/python"},
    package_data={"zorvindle": ["py.typed", "_core.pyi"]},
    ext_modules=[CMakeExtension("zorvindle._core")],
    cmdclass={"build_ext": CMakeBuild},
    zip_safe=False,
)
