#!/bin/sh
# One part of a file of numbers per task of a Slurm job array: task K of
# an array of N runs `zorvindle --shard K/N` on the file and leaves its
# lines in OUTDIR/part-K-of-N. The lines are written under another name
# and renamed when whole, so a task killed at its time limit leaves no
# part that looks finished; a task whose part is there does nothing, so
# that the same array submitted again runs only the parts that are
# missing. zorvindle-join.sh joins the parts in order.
#   sbatch --array=0-(N-1) [--cpus-per-task=C] zorvindle-part.sbatch FILE OUTDIR [OPTION]...
# The OPTIONs go to zorvindle (--kuramoto, --steps 100, ...), the same in
# every submission to one OUTDIR. ZORVINDLE names the program when it is
# not zorvindle on PATH.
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
# Every part from the first to the last, each once: any other array would
# lose or double numbers.
first=${SLURM_ARRAY_TASK_MIN:-}
last=${SLURM_ARRAY_TASK_MAX:-}
if [ "$first" != 0 ] || [ "$last" != $((parts - 1)) ]; then
  echo "zorvindle-part: the array must be 0-$((parts - 1)) with step 1, not $first-$last with $parts tasks" >&2
  exit 2
fi
name=$(printf 'part-%06d-of-%06d' "$part" "$parts")
mkdir -p "$outdir"
if [ -e "$outdir/$name" ]; then
  echo "zorvindle-part: $outdir/$name is there already"
  exit 0
fi
partial=$outdir/.$name.partial
"${ZORVINDLE:-zorvindle}" --all --jobs "${SLURM_CPUS_PER_TASK:-1}" --shard "$part/$parts" "$@" \
  <"$file" >"$partial"
mv "$partial" "$outdir/$name"
