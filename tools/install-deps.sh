#!/bin/sh
# Installs from Debian's packages what is missing for building the program
# (build), for building it and running the whole test suite (test), for
# the static checks of tools/lint.sh (lint), for the fuzz targets of
# fuzz/run.sh (fuzz), for drawing the pictures in docs/ (docs), for pip's
# offline build of the Python package in a virtual environment (python),
# for the builds of tools/reproducibility.sh (reproducibility) and its
# --arm cross build under qemu (arm), for the tools the scripts in bench/
# run beside a release build (bench), or for tools/fresh-machine.sh's
# minimal system (fresh-machine).
# Every set that builds the library or the program has librandom123-dev,
# the header-only Random123 whose philox4x64-10 draws the replicas' random
# starts, and libgmp-dev, whose exact rationals give a sweep range's values
# and count as the range's texts are written.
# Runs apt-get as root, or through sudo; does nothing when all is there.
#   tools/install-deps.sh build|test|lint|fuzz|docs|python|reproducibility|arm|bench|fresh-machine
set -eu
case "${1:-}" in
  # libcsv-dev: the CSV reader of --csv; SLEEF for --math portable, a
  # shared library in Debian.
  build) packages="g++ cmake make librandom123-dev libgmp-dev libcsv-dev libsleef-dev" ;;
  test)
    # The frameworks, then the tools the tests run: /usr/bin/time for the
    # peak memory, file and dpkg-shlibdeps for the Debian package, man and
    # groff for the manual page, GNU parallel for the many-core command.
    # libssl-dev for the digit guard's SHA-256, lintian for the package,
    # openssh and rsync for the parallel command across ssh hosts;
    # pybind11, numpy and pytest for the Python module and its tests,
    # pkg-config and a C compiler for the library's consumer test;
    # slurm-wlm and munge for the one-node Slurm cluster the suite starts;
    # python3-distributed for the Dask cluster, mypy for the typing,
    # python3-pandas for reading the program's text back, and the python
    # set below for the README's pip lines; zsh and fish for the shell
    # completions; libcsv-dev for --csv, as in the build set; libsleef-dev
    # for --math portable and python3-mpmath for the correctly rounded
    # values its accuracy test holds it to.
    packages="g++ gcc cmake make librandom123-dev libgmp-dev libcsv-dev libsleef-dev python3-mpmath libgtest-dev libbenchmark-dev libssl-dev time file dpkg-dev lintian man-db groff-base
      parallel openssh-server openssh-client rsync pybind11-dev python3-dev python3-numpy python3-pytest pkg-config
      slurm-wlm munge python3-distributed mypy python3-venv python3-setuptools python3-wheel python3-pandas zsh fish"
    ;;
  python)
    # A venv of Debian's python3 with its site packages: python3-venv brings
    # pip and setuptools into it, and python3-wheel gives setuptools its
    # bdist_wheel, without which pip fails ("invalid command 'bdist_wheel'");
    # libcsv-dev, which the build it configures finds for the program.
    packages="g++ cmake make librandom123-dev libgmp-dev libcsv-dev libsleef-dev pybind11-dev python3-dev python3-numpy
      python3-venv python3-setuptools python3-wheel"
    ;;
  lint)
    packages="g++ cmake make librandom123-dev libgmp-dev libcsv-dev libsleef-dev libgtest-dev libbenchmark-dev libssl-dev
      pybind11-dev python3-dev python3-numpy clang-format clang-tidy shellcheck"
    ;;
  # clang with its libFuzzer runtime, for the sanitized fuzz build; libcsv-dev
  # for the table reader's target.
  fuzz) packages="cmake make clang libclang-rt-14-dev librandom123-dev libgmp-dev libcsv-dev libsleef-dev" ;;
  docs) packages="gnuplot-nox python3-matplotlib python3-pandas" ;;
  # Both compilers of the byte-for-byte comparison; the ARM part apart, so
  # that a run without --arm needs no cross compiler.
  reproducibility) packages="g++ clang cmake make librandom123-dev libgmp-dev libcsv-dev libsleef-dev" ;;
  # Debian's arm64 SLEEF, GMP and libcsv beside the machine's own, through
  # multiarch: their headers and libraries for the cross build, and for qemu
  # to load.
  arm) packages="g++-aarch64-linux-gnu qemu-user libsleef-dev:arm64 libgmp-dev:arm64 libcsv-dev:arm64" ;;
  # /usr/bin/time for the peak memory, callgrind for the instruction
  # counts, strace for the thread creations, GNU parallel for the recipe
  # compared with --jobs, numpy for the Python module's timings.
  bench) packages="time valgrind strace parallel python3-numpy" ;;
  # debootstrap checks the mirror's signatures against the keyring, which
  # it only recommends.
  fresh-machine) packages="debootstrap debian-archive-keyring" ;;
  *)
    echo "usage: tools/install-deps.sh build|test|lint|fuzz|docs|python|reproducibility|arm|bench|fresh-machine" >&2
    exit 2
    ;;
esac
missing=""
for package in $packages; do
  dpkg-query -W -f '${Status}\n' "$package" 2>/dev/null | grep -q ' installed$' || missing="$missing $package"
done
[ -n "$missing" ] || exit 0
if [ "$(id -u)" -eq 0 ]; then
  as_root=""
elif command -v sudo >/dev/null; then
  as_root="sudo"
else
  echo "install-deps: missing:$missing; run this as root or install sudo" >&2
  exit 1
fi

# Another apt or dpkg (an unattended upgrade, a second job) may hold the
# package lock for a while: wait for it, up to ten minutes, instead of
# failing at once.
with_lock_wait() {
  waited=0
  while ! output=$("$@" 2>&1); do
    case $output in
      *"Could not get lock"* | *"Unable to acquire"* | *"Unable to lock"*) ;;
      *)
        printf '%s\n' "$output" >&2
        return 1
        ;;
    esac
    if [ "$waited" -ge 600 ]; then
      printf '%s\n' "$output" >&2
      echo "install-deps: the package lock was still held after $waited s" >&2
      return 1
    fi
    [ "$waited" -gt 0 ] || echo "install-deps: another process holds the package lock; waiting" >&2
    sleep 5
    waited=$((waited + 5))
  done
}

echo "install-deps: installing$missing"
case $missing in
  *:arm64*)
    if ! dpkg --print-foreign-architectures | grep -qx arm64; then
      echo "install-deps: adding the architecture arm64 to dpkg (multiarch) for the arm64 SLEEF"
      with_lock_wait $as_root dpkg --add-architecture arm64
    fi
    ;;
esac
with_lock_wait $as_root apt-get update -qq
# shellcheck disable=SC2086 # one word per package
with_lock_wait $as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends $missing
