#!/usr/bin/env bash
# Runs the README's offline pip lines exactly as written, in a copy of the
# source tree in a scratch folder, with no network index: the "```sh" block
# of the section "## From Python and C" that holds --no-index. The package
# they install must import from the virtual environment they make, give the
# program's values to the last digit, and leave when pip uninstalls it.
#   python_recipe_test.sh PROGRAM [SOURCE-DIR]
set -euo pipefail
program=$1
source=$(cd "${2:-$(dirname "$0")/..}" && pwd)

mapfile -t lines < <(awk '
  /^## / { section = $0 }
  /^```/ { if (fenced) { if (offline) printf "%s", block; fenced = 0 } else if ($0 == "```sh") { fenced = 1; block = ""; offline = 0 }; next }
  section == "## From Python and C" && fenced { block = block $0 "\n"; if (index($0, "--no-index")) offline = 1 }
' "$source/README.md")
printf '%s\n' "${lines[@]}" | grep -q 'pip install' || {
  echo "README.md has no offline pip lines (a \`\`\`sh block with --no-index) in \"## From Python and C\"" >&2
  exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The tree as a clone holds it: no build output, no environment of an earlier run.
mkdir "$work/zorvindle" "$work/home"
tar -C "$source" --exclude=./build --exclude=./.git --exclude=./env -cf - . | tar -C "$work/zorvindle" -xf -

# A user's shell: no PYTHONPATH to the build tree, a home of its own (pip's
# cache and configuration), this suite's share of the cores.
run() {
  env -u PYTHONPATH -u PIP_INDEX_URL -u PIP_EXTRA_INDEX_URL HOME="$work/home" \
    CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-3}" bash -c "cd '$work/zorvindle' && $1"
}
for line in "${lines[@]}"; do
  echo "python_recipe_test: $line"
  run "$line" >"$work/log" 2>&1 || {
    tail -n 40 "$work/log" >&2
    echo "python_recipe_test: the README's line failed: $line" >&2
    exit 1
  }
done

# Values at a step count and coupling other than the defaults, every bit:
# the program's --format exact text read back by float() is the package's double.
numbers="0 1 10 4096 18446744073709551615"
# shellcheck disable=SC2086 # one argument per number
"$program" --steps 12 --coupling 1.75 --format exact $numbers >"$work/expected"
cat >"$work/probe.py" <<'EOF'
import math, struct, sys
import zorvindle
print(zorvindle.__file__)
for line in open(sys.argv[1]):
    n, *texts = line.rstrip("\n").split("\t")
    values = zorvindle.lattice(int(n), steps=12, coupling=1.75)
    same = len(texts) == len(values) and all(
        (math.isnan(v) and math.isnan(float(t))) or struct.pack("<d", v) == struct.pack("<d", float(t))
        for t, v in zip(texts, values)
    )
    print(n, "same" if same else "differs: " + " ".join(map(repr, values)) + " against " + line)
EOF
got=$(run "env/bin/python '$work/probe.py' '$work/expected'")
where=$(head -n 1 <<<"$got")
[[ $where == "$work/zorvindle/env/"* ]] || { echo "zorvindle imported from $where, not the venv" >&2; exit 1; }
# shellcheck disable=SC2086 # one argument per number
[ "$(tail -n +2 <<<"$got")" = "$(printf '%s same\n' $numbers)" ] || {
  printf '%s\n' "$got" >&2
  echo "the installed package's values are not the program's" >&2
  exit 1
}
run "env/bin/pip uninstall -y -q zorvindle"
if run "cd / && '$work/zorvindle/env/bin/python' -c 'import zorvindle'" 2>/dev/null; then
  echo "zorvindle still imports after pip uninstall" >&2
  exit 1
fi
echo "python_recipe_test: ${#lines[@]} lines of the README, values of the program"
