#!/bin/sh
# One part of a file of numbers per task of a Slurm job array: task K of
# an array of N runs `zorvindle --shard K/N` on the file and leaves its
# lines in OUTDIR/part-K-of-N-RUN. The lines are written under another
# name and renamed when whole, so a task killed at its time limit leaves
# no part that looks finished; a task whose part is there does nothing,
# so that the same array submitted again runs only the parts that are
# missing. zorvindle-join.sh joins the parts in order.
#   sbatch --array=0-(N-1) [--cpus-per-task=C] zorvindle-part.sbatch FILE OUTDIR [OPTION]...
# The OPTIONs go to zorvindle (--kuramoto, --steps 100, ...); a task first
# asks the program with --strict whether it takes them, and fails with its
# message if not. The first task to run in OUTDIR records there what its
# parts are of (the file's path, size and modification time, the program's
# path and version, N, the OPTIONs and the math mode they ask for, with
# SLEEF's version for --math portable, whose bytes are those of one SLEEF
# version), and every task compares before it
# computes: an OUTDIR holds the parts of one run, and a submission with
# other options, another program, another N or another or changed file
# makes none. RUN, in each part's name, is the start of the record's
# SHA-256: a part is taken, by a task as there already and by the join,
# only when it was made for the record that OUTDIR holds. A file changed
# while a task read it leaves no part.
# ZORVINDLE names the program when it is not zorvindle on PATH.
#SBATCH --job-name=zorvindle
#SBATCH --cpus-per-task=1
set -eu
if [ $# -lt 2 ]; then
  echo "zorvindle-part: usage: sbatch --array=0-(N-1) zorvindle-part.sbatch FILE OUTDIR [OPTION]..." >&2
  exit 2
fi
file=$1
outdir=$2
shift 2
if [ -z "${SLURM_ARRAY_TASK_ID:-}" ]; then
  echo "zorvindle-part: not a task of a job array; submit with sbatch --array=0-(N-1)" >&2
  exit 2
fi
part=$SLURM_ARRAY_TASK_ID
parts=$SLURM_ARRAY_TASK_COUNT
jobs=${SLURM_CPUS_PER_TASK:-1}
# Every part from the first to the last, each once: any other array would
# lose or double numbers.
first=${SLURM_ARRAY_TASK_MIN:-}
last=${SLURM_ARRAY_TASK_MAX:-}
if [ "$first" != 0 ] || [ "$last" != $((parts - 1)) ]; then
  echo "zorvindle-part: the array must be 0-$((parts - 1)) with step 1, not $first-$last with $parts tasks" >&2
  exit 2
fi
for option in "$@"; do
  case $option in
    --shard | --shard=*)
      echo "zorvindle-part: $option: the task gives the part itself (--shard $part/$parts); leave it out" >&2
      exit 2
      ;;
  esac
done
# The program that runs, by its absolute path, as the record names it.
program=${ZORVINDLE:-zorvindle}
found=$(command -v -- "$program") || {
  echo "zorvindle-part: $program: command not found; put it on PATH or name it in ZORVINDLE" >&2
  exit 1
}
program=$(realpath -- "$found")
# The program itself says whether it takes the options, before the file is
# read: without --strict a misspelt option would only be noted, and the
# part would hold lines of another mode.
status=0
message=$("$program" --strict --all --jobs "$jobs" "$@" </dev/null 2>&1 >/dev/null) || status=$?
if [ "$status" -ne 0 ]; then
  printf '%s\n' "$message" >&2
  exit "$status"
fi
if [ ! -f "$file" ] || [ ! -r "$file" ]; then
  if [ ! -e "$file" ]; then
    why="No such file or directory"
  elif [ ! -f "$file" ]; then
    why="not a regular file; a part is found by the file's size"
  else
    why="Permission denied"
  fi
  echo "zorvindle-part: $file: $why" >&2
  exit 1
fi
mkdir -p "$outdir"

# What the parts are of, one item a line, each read after "a run with":
# the run's record.
record=$outdir/zorvindle-run
mine=$outdir/.zorvindle-run.$part.$$
options=""
for option in "$@"; do
  # Quoted for sh where a word needs it, so that the line is the words.
  case $option in
    '' | *[!A-Za-z0-9_./:=+,-]*) option="'$(printf '%s' "$option" | sed "s/'/'\\\\''/g")'" ;;
  esac
  options="$options $option"
done
# The elementary functions the options ask for (the last --math, as the
# program reads them), and for the portable ones the SLEEF version the
# program names on its second --version line: parts of another mode, or
# of another SLEEF, are of another run.
math=libm
taken=""
for option in "$@"; do
  if [ -n "$taken" ]; then
    math=$option
    taken=""
    continue
  fi
  case $option in
    --math) taken=1 ;;
    --math=*) math=${option#--math=} ;;
  esac
done
if [ "$math" = portable ]; then
  math="portable with $("$program" --version | sed -n 's/^\(SLEEF [^ ]*\).*/\1/p')"
fi
# The file as a part finds it: its size and modification time.
state() { stat -L -c '%s bytes modified %y' -- "$file"; }
before=$(state)
{
  echo "input $(realpath -- "$file")"
  echo "input of $before"
  echo "program $program"
  echo "version $("$program" --version | sed -n 1p)"
  echo "$parts parts"
  echo "options${options:- none}"
  echo "math $math"
} >"$mine"
# A link is made at once or not at all: of tasks that start together, one
# records, and the others compare with it.
ln "$mine" "$record" 2>/dev/null || true
if ! cmp -s "$mine" "$record"; then
  awk -v outdir="$outdir" 'NR == FNR { theirs[FNR] = $0; next }
    $0 != theirs[FNR] && !told {
      printf "zorvindle-part: %s holds parts of a run with %s, not %s; use another OUTDIR or remove it\n",
        outdir, theirs[FNR], $0
      told = 1
    }' "$record" "$mine" >&2
  rm -f "$mine"
  exit 2
fi
rm -f "$mine"

# The run's mark in its parts' names: a part of another record (copied in,
# or left when the record was removed) is not this run's.
run=$(sha256sum <"$record" | cut -c 1-16)
name=$(printf 'part-%06d-of-%06d-%s' "$part" "$parts" "$run")
if [ -e "$outdir/$name" ]; then
  echo "zorvindle-part: $outdir/$name is there already"
  exit 0
fi
# What a task stopped before it ended left: never a part.
partial=$outdir/.$name.partial
rm -f "$partial"
"$program" --all --jobs "$jobs" --shard "$part/$parts" "$@" <"$file" >"$partial"
# Lines of a file that changed while they were read are of no one file.
after=$(state)
if [ "$after" != "$before" ]; then
  rm -f "$partial"
  echo "zorvindle-part: $file changed during the run (input of $before, now $after); part $part of $parts is not kept" >&2
  exit 1
fi
mv "$partial" "$outdir/$name"
