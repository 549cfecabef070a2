#!/usr/bin/env bash
# Builds the program with g++ and clang++ at -O0 and -O3 (and the -O2
# release flags), runs every build on the digit guard's plan (its corpus in
# every mode at several step counts, tests/guard_plan.hpp), and requires
# byte-identical output.
# With --arm it also cross-builds for 64-bit ARM, runs it under qemu, and
# reports where the output differs and whether the ARM mathematical library
# explains it.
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

# Every run of the plan, one output file per run.
run_all() {  # build output [runner ...]
  local exe=$root/$1/zorvindle out=$root/$2.out name input args
  shift 2
  mkdir -p "$out"
  while read -r name input args; do
    # shellcheck disable=SC2086 # the plan's arguments are words
    "$@" "$exe" $args <"$root/$input.txt" >"$out/$name"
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

builds=("gcc-O2 g++ -O2" "gcc-O0 g++ -O0" "gcc-O3 g++ -O3" "clang-O0 clang++ -O0" "clang-O3 clang++ -O3")
for entry in "${builds[@]}"; do
  read -r name compiler flags <<<"$entry"
  build "$name" "$compiler" "$flags"
  run_all "$name" "$name"
done
status=0
for entry in "${builds[@]:1}"; do
  read -r name _ <<<"$entry"
  if diff -rq "$root/gcc-O2.out" "$root/$name.out" >/dev/null; then
    echo "reproducibility: $name prints the same bytes as gcc-O2 ($lines numbers, $run_count runs)"
  else
    echo "reproducibility: $name differs from gcc-O2:" >&2
    diff -rq "$root/gcc-O2.out" "$root/$name.out" >&2 || true
    status=1
  fi
done

# glibc picks FMA variants of some functions (expm1 under tanh among them)
# at run time on processors that have FMA; what the other variants change:
echo "x86-64: lines that differ with glibc's non-FMA variants (GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2)"
run_all gcc-O2 gcc-O2-nofma env GLIBC_TUNABLES=glibc.cpu.hwcaps=-FMA,-AVX2
compare_runs gcc-O2 gcc-O2-nofma

[ "${1:-}" = --arm ] || exit "$status"

tools/install-deps.sh arm
# Linked dynamically, so that the binary holds only the program's own code.
build arm-O2 aarch64-linux-gnu-g++ -O2 -DCMAKE_TOOLCHAIN_FILE="$PWD/cmake/aarch64-linux-gnu.cmake" -DZORVINDLE_STATIC=OFF
arm=(qemu-aarch64 -L /usr/aarch64-linux-gnu)

# The build flags must add no fused multiply-add to the program's own code.
fused=$(aarch64-linux-gnu-objdump -d "$root/arm-O2/zorvindle" | grep -cE $'\t(fn?m(add|sub)|fml[as])\t' || true)
echo "arm: fused multiply-add instructions in the program's own code: $fused"
[ "$fused" = 0 ] || status=1

run_all arm-O2 arm-O2 "${arm[@]}"
echo "arm: lines that differ from x86-64 (of $lines)"
compare_runs gcc-O2 arm-O2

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
