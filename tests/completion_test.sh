#!/usr/bin/env bash
# The shell completions, made at build time from the program's table, offer
# every option of --help and nothing else, the values of --format after it
# and after its '=', and nothing after an option that takes a number or for
# a bare argument (a number, never a file name): bash's and fish's asked as
# the shells ask them, zsh's read by zsh and its options compared.
#   tests/completion_test.sh ZORVINDLE BUILT_COMPLETIONS_DIR
set -euo pipefail
program=$1
completions=$(cd "$2" && pwd)
templates=$(cd "$(dirname "$0")/../completions" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
  echo "completion: $*" >&2
  exit 1
}

options=$("$program" --help | grep -oE '^  --[a-z0-9]+' | tr -d ' ' | sort)
[ "$(wc -l <<<"$options")" -ge 10 ] || fail "--help lists too few options: $options"

# What bash's completion offers for a command line whose last word is being typed.
bash_offers() {
  (
    cd "$work"
    # shellcheck source=/dev/null
    source "$completions/zorvindle.bash"
    read -r -a COMP_WORDS <<<"$1"
    [[ $1 == *' ' ]] && COMP_WORDS+=("")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _zorvindle
    printf '%s\n' "${COMPREPLY[@]}"
  ) | sort
}
touch "$work/numbers.txt" "$work/notes.md"
check() {
  [ "$2" = "$3" ] || fail "$1: offered '$2', expected '$3'"
}
check "bash, the options" "$(bash_offers 'zorvindle --')" "$options"
check "bash, one option" "$(bash_offers 'zorvindle --m0 --fo')" "--format"
check "bash, the formats" "$(bash_offers 'zorvindle --format ')" "$(printf 'exact\nfixed\nhex')"
check "bash, one format" "$(bash_offers 'zorvindle --format e')" "exact"
# bash cuts "--format=e" into "--format", "=" and "e".
check "bash, the formats after '='" "$(bash_offers 'zorvindle --format =')" "$(printf 'exact\nfixed\nhex')"
check "bash, one format after '='" "$(bash_offers 'zorvindle --m0 --format = h')" "hex"
check "bash, after --steps" "$(bash_offers 'zorvindle --steps ')" ""
check "bash, after --steps=" "$(bash_offers 'zorvindle --steps = ')" ""
check "bash, no file names" "$(bash_offers 'zorvindle --m0 n')" ""
check "bash, no file names after a number" "$(bash_offers 'zorvindle 5 ')" ""
registered=$(bash -c "source '$completions/zorvindle.bash'; complete -p zorvindle")
[[ $registered == *'-F _zorvindle'* ]] || fail "bash: not registered: $registered"

command -v fish >/dev/null || fail "fish is missing: install the Debian package fish"
fish_offers() {
  (cd "$work" && fish --no-config -c "source '$completions/zorvindle.fish'; complete -C'$1'") | cut -f1 | sort
}
check "fish, the options" "$(fish_offers 'zorvindle --')" "$options"
check "fish, the formats" "$(fish_offers 'zorvindle --format ')" "$(printf 'exact\nfixed\nhex')"
check "fish, the formats after '='" "$(fish_offers 'zorvindle --format=')" "$(printf -- '--format=exact\n--format=fixed\n--format=hex')"
check "fish, after --jobs" "$(fish_offers 'zorvindle --jobs ')" ""
check "fish, no file names" "$(fish_offers 'zorvindle --m0 nu')" ""

command -v zsh >/dev/null || fail "zsh is missing: install the Debian package zsh"
zsh -n "$completions/_zorvindle" || fail "zsh: the completion does not parse"
zsh_options=$(grep -oE "^  '(\\([^)]*\\))?\\*?--[a-z0-9]+" "$completions/_zorvindle" | grep -oE -- '--[a-z0-9]+' | sort)
check "zsh, the options" "$zsh_options" "$options"
grep -q -- "--format=\\[.*:(fixed exact hex)'" "$completions/_zorvindle" || fail "zsh: --format's values"
grep -q -- "--steps=\\[" "$completions/_zorvindle" || fail "zsh: --steps=N"
grep -q "_files" "$completions/_zorvindle" && fail "zsh: offers file names"
# Not typed: no option of the program is named in the templates.
for option in $options; do
  if grep -q -- "$option\b" "$templates"/*.in; then fail "a template names $option"; fi
done
echo "completions: bash, fish and zsh offer the options of --help"
