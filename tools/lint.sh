#!/usr/bin/env bash
# The static checks of every source file and script: clang-format,
# clang-tidy (.clang-tidy) and shellcheck, each with zero findings.
#   tools/lint.sh
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh lint

# Every C++ file as .clang-format has it.
git ls-files '*.cpp' '*.hpp' | xargs clang-format --dry-run --Werror

# clang-tidy on every C++ file: the ones the build compiles with their own
# flags, the rest (fuzz targets, the library probe) with the project's.
cmake --preset tests >/dev/null
database=build/release/compile_commands.json
built=$(sed -n 's/^ *"file": "\(.*\)",\?$/\1/p' "$database" | sort -u)
echo "lint: clang-tidy on $(wc -w <<<"$built") built files"
# One file a run: clang-tidy 14's va_list check carries state from one file
# to the next and then reports a va_start'ed list as uninitialized.
xargs -P 2 -n 1 clang-tidy -p build/release --quiet <<<"$built" 2>/dev/null
# The other architecture's vector forms, for its compiler target, with its
# SLEEF header where multiarch installed it (tools/install-deps.sh arm).
arm_only=(src/models/portable_advsimd.cpp)
for file in $(git ls-files '*.cpp'); do
  grep -qF "$PWD/$file" <<<"$built" || [[ " ${arm_only[*]} " == *" $file "* ]] || unbuilt+=("$file")
done
echo "lint: clang-tidy on ${#unbuilt[@]} other files: ${unbuilt[*]}"
clang-tidy --quiet "${unbuilt[@]}" -- -std=c++20 -Isrc -Iinclude -Itests -ffp-contract=off 2>/dev/null
if [ -f /usr/include/aarch64-linux-gnu/sleef.h ]; then
  echo "lint: clang-tidy on ${arm_only[*]} for aarch64"
  clang-tidy --quiet "${arm_only[@]}" -- --target=aarch64-linux-gnu -std=c++20 -isystem /usr/include/aarch64-linux-gnu \
    -ffp-contract=off 2>/dev/null
else
  echo "lint: ${arm_only[*]} left out: no arm64 SLEEF header (tools/install-deps.sh arm)"
fi

# Every shell script, found by its first line.
scripts=()
for file in $(git ls-files); do
  { head -n 1 "$file" | grep -qE '^#!.*\b(ba)?sh\b' || [[ $file == *.bash ]]; } && scripts+=("$file")
done
echo "lint: shellcheck on ${#scripts[@]} scripts"
shellcheck "${scripts[@]}"
echo "lint: clean"
