# shellcheck shell=bash
# bash completion for zorvindle: the options, the values of --format, and
# file names elsewhere. Installed in bash-completion's completions folder,
# or sourced from ~/.bashrc.

_zorvindle() {
  local cur=${COMP_WORDS[COMP_CWORD]}
  local prev=${COMP_WORDS[COMP_CWORD - 1]}
  COMPREPLY=()
  case $prev in
    --format)
      mapfile -t COMPREPLY < <(compgen -W 'fixed exact hex' -- "$cur")
      return
      ;;
    # A number follows: nothing to offer.
    --steps | --jobs | --coupling | --dt | --shard) return ;;
  esac
  if [[ $cur == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W '--steps --kuramoto --m0 --coupling --dt --state --trace --format
      --header --all --jobs --shard --strict --help --version' -- "$cur")
  else
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
  fi
}
complete -o filenames -F _zorvindle zorvindle
