#!/usr/bin/env bash
# Installs the build into a scratch prefix and builds the Debian packages.
# The tree must hold the program, its compressed manual page, the copyright
# file and the changelog, and the library: programs built against it with
# CMake and with pkg-config (one in C) and the installed Python module
# must print the program's values, as must examples/c/observe.c of the
# observables. Each package must hold its files, and
# lintian must find neither an error nor a warning in any of them.
#   install_test.sh BUILD-DIR [SOURCE-DIR]
set -euo pipefail
build=$1
# CPack's Debian generator runs these.
source=${2:-$(dirname "$0")/..}
for tool in file:file dpkg-shlibdeps:dpkg-dev dpkg-deb:dpkg lintian:lintian pkg-config:pkg-config cc:gcc; do
  command -v "${tool%%:*}" >/dev/null || { echo "${tool%%:*} is missing: install the Debian package ${tool#*:}" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
expected=$(printf '10\t5.2343212084\t0.7196324029')

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for file in share/man/man1/zorvindle.1.gz share/doc/zorvindle/copyright share/doc/zorvindle/changelog.gz \
  share/zorvindle/slurm/zorvindle-part.sbatch share/zorvindle/slurm/zorvindle-join.sh \
  share/bash-completion/completions/zorvindle share/zsh/site-functions/_zorvindle \
  share/fish/vendor_completions.d/zorvindle.fish; do
  [ -f "$work/prefix/$file" ] || { echo "$file not installed" >&2; exit 1; }
done
[ "$("$work/prefix/bin/zorvindle" --m0 10)" = "$expected" ] || { echo "installed program is wrong" >&2; exit 1; }
# Lintian's overrides belong to the packages alone.
[ ! -e "$work/prefix/share/lintian" ] || { echo "lintian overrides installed outside the packages" >&2; exit 1; }

# The library: the shared one exports its interface alone, under its SONAME.
shared=$(find "$work/prefix/lib" -name 'libzorvindle.so.*.*.*')
[ -n "$shared" ] || { echo "the shared library is not installed" >&2; exit 1; }
readelf -d "$shared" | grep -q 'SONAME.*\[libzorvindle\.so\.[0-9]*\.[0-9]*\]' || { echo "no SONAME" >&2; exit 1; }
if others=$(nm -D --defined-only "$shared" | c++filt | grep -v ' zorvindle'); then
  echo "the shared library exports more than its interface:" >&2
  echo "$others" >&2
  exit 1
fi
libdir=$(dirname "$shared")
# A sanitizer build's library needs its runtime loaded first: consumers are
# built against the release build's alone.
sanitized=false
grep -qE '^ZORVINDLE_(SANITIZE|TSAN):BOOL=ON' "$build/CMakeCache.txt" && sanitized=true
export LD_LIBRARY_PATH=$libdir
numbers=(0 1 2 10 12345 9007199254740993 18446744073709551615)
# The consumer's lines against the program's.
check() {
  local what=$1 consumer=$2 mode steps
  for mode in lattice oscillators circle; do
    for steps in 0 30; do
      case $mode in
        lattice) args=(--steps "$steps") ;;
        oscillators) args=(--steps "$steps" --kuramoto) ;;
        circle) args=(--m0) ;;
      esac
      if ! diff <("$work/prefix/bin/zorvindle" "${args[@]}" "${numbers[@]}") \
        <("$consumer" "$mode" "$steps" "${numbers[@]}" 2>/dev/null); then
        echo "$what differs from the program in $mode at $steps steps" >&2
        exit 1
      fi
    done
  done
}
if [ "$sanitized" = false ]; then
  cmake -S "$source/tests/consumer" -B "$work/consumer" -DCMAKE_PREFIX_PATH="$work/prefix" >/dev/null
  cmake --build "$work/consumer" >/dev/null
  check "the C++ consumer (CMake, shared)" "$work/consumer/consumer_cpp"
  check "the C++ consumer (CMake, static)" "$work/consumer/consumer_cpp_static"
  check "the C consumer (CMake)" "$work/consumer/consumer_c"
  flags=$(PKG_CONFIG_PATH=$libdir/pkgconfig pkg-config --cflags --libs zorvindle)
  # shellcheck disable=SC2086 # the flags are words
  cc -std=c99 -Wall -Wextra -Werror -pedantic -o "$work/consumer_pc" "$source/tests/consumer/consumer.c" $flags
  check "the C consumer (pkg-config)" "$work/consumer_pc"
  # The example of the observables prints the program's lines of them.
  # shellcheck disable=SC2086 # the flags are words
  cc -std=c99 -Wall -Wextra -Werror -pedantic -o "$work/observe" "$source/examples/c/observe.c" $flags
  "$work/prefix/bin/zorvindle" --kuramoto --order --lyapunov --format hex "${numbers[@]}" >"$work/observe.expected"
  "$work/observe" "${numbers[@]}" >"$work/observe.out"
  cmp "$work/observe.expected" "$work/observe.out" ||
    { echo "examples/c/observe.c differs from the program's --order --lyapunov lines" >&2; exit 1; }
fi

# The Python module, where the interpreter of the prefix looks.
if python_dir=$(find "$work/prefix/lib" -path '*/dist-packages/zorvindle/_core.*.so' -printf '%h/..\n' | grep .); then
  line=$(PYTHONPATH=$python_dir /usr/bin/python3 -c \
    'import zorvindle; print("10\t" + "\t".join("%.10f" % v for v in zorvindle.circle([10])[0]))')
  [ "$line" = "$expected" ] || { echo "the installed Python module is wrong: $line" >&2; exit 1; }
fi

(cd "$build" && cpack -G DEB -B "$work/package" >/dev/null 2>&1)
deb=$(ls "$work"/package/zorvindle_*.deb)
runtime=$(ls "$work"/package/libzorvindle[0-9]*.deb)
runtime_contents=$(dpkg-deb -c "$runtime")
grep -q '/libzorvindle\.so\.[0-9.]*$' <<<"$runtime_contents" || { echo "the library's package lacks it" >&2; exit 1; }
grep -q '\./usr/share/lintian/overrides/libzorvindle[0-9.]*$' <<<"$runtime_contents" ||
  { echo "the library's package lacks its lintian overrides" >&2; exit 1; }
dev_contents=$(dpkg-deb -c "$(ls "$work"/package/libzorvindle-dev_*.deb)")
for file in include/zorvindle/zorvindle.h include/zorvindle/zorvindle.hpp libzorvindle.a pkgconfig/zorvindle.pc \
  cmake/zorvindle/zorvindleConfig.cmake; do
  grep -q "$file\$" <<<"$dev_contents" || { echo "libzorvindle-dev lacks $file" >&2; exit 1; }
done
if [ -n "${python_dir:-}" ]; then
  python=$(ls "$work"/package/python3-zorvindle_*.deb)
  for file in '_core\..*\.so' '__init__\.py' 'py\.typed'; do
    grep -q "/usr/lib/python3/dist-packages/zorvindle/$file\$" <<<"$(dpkg-deb -c "$python")" ||
      { echo "python3-zorvindle lacks zorvindle/$file" >&2; exit 1; }
  done
fi
contents=$(dpkg-deb -c "$deb")
grep -q '\./usr/bin/zorvindle$' <<<"$contents" || { echo "package lacks the program" >&2; exit 1; }
grep -q '\./usr/share/man/man1/zorvindle\.1\.gz$' <<<"$contents" || { echo "package lacks the manual page" >&2; exit 1; }
grep -q '\./usr/share/zorvindle/slurm/zorvindle-part\.sbatch$' <<<"$contents" ||
  { echo "package lacks the Slurm job script" >&2; exit 1; }
for file in bash-completion/completions/zorvindle zsh/vendor-completions/_zorvindle \
  fish/vendor_completions.d/zorvindle.fish; do
  grep -q "\./usr/share/$file\$" <<<"$contents" || { echo "package lacks the completion $file" >&2; exit 1; }
done
# A static program needs no other package; a dynamic one at least the C library.
depends=$(dpkg-deb -f "$deb" Depends)
if file -L "$build/zorvindle" | grep -q 'static'; then
  [ -z "$depends" ] || { echo "the static program's package depends on: $depends" >&2; exit 1; }
else
  grep -q 'libc6' <<<"$depends" || { echo "package dependencies lack libc6: $depends" >&2; exit 1; }
fi
dpkg-deb -x "$deb" "$work/unpacked"
[ "$("$work/unpacked/usr/bin/zorvindle" --m0 10)" = "$expected" ] || { echo "packaged program is wrong" >&2; exit 1; }
# Errors and warnings fail; lintian's informational tags do not.
for package in "$work"/package/*.deb; do
  if ! findings=$(lintian --no-cfg --fail-on error,warning "$package" 2>&1); then
    echo "$findings" >&2
    echo "lintian found errors or warnings in $(basename "$package")" >&2
    exit 1
  fi
done
