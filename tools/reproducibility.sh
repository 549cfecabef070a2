#!/usr/bin/env bash
# Builds the program with g++ and clang++ at -O0, -O2 and -O3, runs every
# build on the digit guard's plan (its corpus in every mode at several step
# counts, tests/guard_plan.hpp), and requires byte-identical output; then
# the same with --math portable, on every instruction set ZORVINDLE_SIMD
# can force on this CPU, all of it the same bytes.
# With --arm it also cross-builds for 64-bit ARM (with Debian's arm64
# SLEEF), runs it under qemu, reports where the default's output differs
# and whether the ARM mathematical library explains it, and requires the
# portable output to be x86-64's bytes (on AdvSIMD and the scalar form;
# a NaN's sign, which the processor chooses, apart).
#   tools/reproducibility.sh [--arm]
set -euo pipefail
cd "$(dirname "$0")/.."
root=build/repro
mkdir -p "$root"

tools/install-deps.sh reproducibility

# The digit guard's corpora and runs.
g++ -O2 -std=c++20 tests/guard_plan.cpp -o "$root/guard_plan"
"$root/guard_plan" corpus >"$root/corpus.txt"
"$root/guard_plan" few >"$root/few.txt"
"$root/guard_plan" runs >"$root/runs.txt"
lines=$(wc -l <"$root/corpus.txt")
run_count=$(wc -l <"$root/runs.txt")

build() {  # name compiler flags [extra cmake arguments]
  local name=$1 compiler=$2 flags=$3
  shift 3
  cmake -S . -B "$root/$name" -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=None \
    -DCMAKE_CXX_FLAGS="$flags" -DZORVINDLE_TESTS=OFF -DZORVINDLE_WERROR=ON "$@" >/dev/null
  cmake --build "$root/$name" --target zorvindle -j 2 >/dev/null
}

# Every run of the plan, one output file per run, with the options in
# $extra after the plan's.
extra=""
run_all() {  # build output [runner ...]
  local exe=$root/$1/zorvindle out=$root/$2.out name input args
  shift 2
  mkdir -p "$out"
  while read -r name input args; do
    # shellcheck disable=SC2086 # the plan's arguments are words
    "$@" "$exe" $args $extra <"$root/$input.txt" >"$out/$name"
  done <"$root/runs.txt"
}

# Per run: the lines that differ from the reference only in a NaN's sign
# (the processor's choice: x86-64 makes its default NaN negative, ARM
# positive), the other differing lines, and the first decimal where a field
# of those differs (or that a sign or integer part does, as when a value
# near zero prints as -0.0000000000 on one side). Sets `differing` when other lines differ.
compare_runs() {  # reference other
  differing=0
  for file in "$root/$1.out"/*; do
    local run
    run=$(basename "$file")
    sed 's/-nan/nan/g' "$file" >"$root/reference.cmp"
    sed 's/-nan/nan/g' "$root/$2.out/$run" >"$root/other.cmp"
    local nan_sign
    nan_sign=$(awk 'NR == FNR { ref[FNR] = $0; next } $0 != ref[FNR] { n++ } END { print n + 0 }' \
      "$file" "$root/$2.out/$run")
    awk -F'\t' -v run="$run" -v changed="$nan_sign" '
      NR == FNR { ref[FNR] = $0; next }
      {
        if ($0 == ref[FNR]) next
        lines++
        split(ref[FNR], theirs, "\t")
        for (f = 2; f <= NF; f++) {
          if ($f == theirs[f]) continue
          a = $f; b = theirs[f]; i = 1
          while (substr(a, i, 1) == substr(b, i, 1)) i++
          d = i - index(a, ".")
          if (first == 0 || d < first) first = d
          break
        }
      }
      END {
        printf "  %-12s %5d NaN sign only, %5d other%s\n", run, changed - lines, lines,
               lines ? (first < 1 ? ", in a sign or integer part" : sprintf(", from decimal %d", first)) : ""
      }' "$root/reference.cmp" "$root/other.cmp"
    cmp -s "$root/reference.cmp" "$root/other.cmp" || differing=1
  done
}

builds=("gcc-O2 g++ -O2" "gcc-O0 g++ -O0" "gcc-O3 g++ -O3" "clang-O0 clang++ -O0" "clang-O2 clang++ -O2"
  "clang-O3 clang++ -O3")
for entry in "${builds[@]}"; do
  read -r name compiler flags <<<"$entry"
  build "$name" "$compiler" "$flags"
  extra=""
  run_all "$name" "$name"
  extra="--math portable"
  run_all "$name" "$name-portable"
done
status=0
# same REFERENCE OTHER WHAT: the two outputs hold the same bytes, else status 1.
same() {
  if diff -rq "$root/$1.out" "$root/$2.out" >/dev/null; then
    echo "reproducibility: $3 prints the same bytes as $1 ($lines numbers, $run_count runs)"
  else
    echo "reproducibility: $3 differs from $1:" >&2
    diff -rq "$root/$1.out" "$root/$2.out" >&2 || true
    status=1
  fi
}
for entry in "${builds[@]:1}"; do
  read -r name _ <<<"$entry"
  same gcc-O2 "$name" "$name"
  same gcc-O2-portable "$name-portable" "$name --math portable"
done
# Every instruction set of the portable functions this CPU has.
for path in avx512 avx2 scalar; do
  if ZORVINDLE_SIMD=$path "$root/gcc-O2/zorvindle" --math portable 1 >/dev/null 2>&1; then
    extra="--math portable"
    run_all gcc-O2 "gcc-O2-$path" env ZORVINDLE_SIMD=$path
    same gcc-O2-portable "gcc-O2-$path" "gcc-O2 --math portable with ZORVINDLE_SIMD=$path"
  else
    echo "reproducibility: this CPU has no $path path to compare"
  fi
done
extra=""

# glibc picks FMA variants of some functions (expm1 under tanh among them)
# at run time on processors that have FMA; what the other variants change:
echo "x86-64: lines that differ with glibc's non-FMA variants (GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2)"
run_all gcc-O2 gcc-O2-nofma env GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2
compare_runs gcc-O2 gcc-O2-nofma
# The portable functions are not glibc's: its variants change none of their bytes.
extra="--math portable"
run_all gcc-O2 gcc-O2-portable-nofma env GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2
extra=""
same gcc-O2-portable gcc-O2-portable-nofma "gcc-O2 --math portable with glibc's non-FMA variants"

[ "${1:-}" = --arm ] || exit "$status"

tools/install-deps.sh arm
# Linked dynamically, so that the binary holds only the program's own code.
build arm-O2 aarch64-linux-gnu-g++ -O2 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" -DZORVINDLE_STATIC=OFF \
  -DZORVINDLE_PYTHON=OFF
# qemu finds the arm64 SLEEF where multiarch put it.
arm=(env QEMU_LD_PREFIX=/usr/aarch64-linux-gnu LD_LIBRARY_PATH=/usr/lib/aarch64-linux-gnu qemu-aarch64)

# The build flags must add no fused multiply-add to the program's own code.
fused=$(aarch64-linux-gnu-objdump -d "$root/arm-O2/zorvindle" | grep -cE $'\t(fn?m(add|sub)|fml[as])\t' || true)
echo "arm: fused multiply-add instructions in the program's own code: $fused"
[ "$fused" = 0 ] || status=1

run_all arm-O2 arm-O2 "${arm[@]}"
echo "arm: lines that differ from x86-64 (of $lines)"
compare_runs gcc-O2 arm-O2

# The portable functions: x86-64's bytes on both of ARM's paths.
extra="--math portable"
for path in advsimd scalar; do
  run_all arm-O2 "arm-O2-$path" env ZORVINDLE_SIMD="$path" "${arm[@]}"
  echo "arm --math portable with ZORVINDLE_SIMD=$path: lines that differ from x86-64's (of $lines)"
  compare_runs gcc-O2-portable "arm-O2-$path"
  [ "$differing" = 0 ] || status=1
done
extra=""

# Which library functions round differently on ARM, call by call.
g++ -O2 -std=c++20 -ffp-contract=off tools/libm_probe.cpp -o "$root/libm_probe"
aarch64-linux-gnu-g++ -O2 -std=c++20 -ffp-contract=off tools/libm_probe.cpp -o "$root/libm_probe-arm"
"$root/libm_probe" >"$root/libm-x86.txt"
"${arm[@]}" "$root/libm_probe-arm" >"$root/libm-arm.txt"
echo "arm: library results that differ from x86-64 (of 100000 calls each)"
paste -d' ' "$root/libm-x86.txt" "$root/libm-arm.txt" |
  awk '{ total[$1]++; if ($3 != $6) diff[$1]++ } END { for (f in total) printf "  %-11s %6d\n", f, diff[f] + 0 }' |
  sort >"$root/libm-diff.txt"
cat "$root/libm-diff.txt"
libm_differs=$(awk '$2 > 0' "$root/libm-diff.txt" | wc -l)
if [ "$differing" = 1 ] && [ "$libm_differs" = 0 ]; then
  echo "arm: the output differs but the mathematical library does not: unexplained" >&2
  status=1
fi
exit "$status"
