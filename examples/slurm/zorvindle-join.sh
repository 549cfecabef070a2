#!/bin/sh
# Joins the parts that zorvindle-part.sbatch left in OUTDIR, in order,
# into OUTPUT, once every part is there: the lines of one zorvindle run
# with --all over the whole file. Else it names the missing parts and
# fails, and OUTPUT is not touched. As a command after the array's job, or
# as a job that waits for it:
#   zorvindle-join.sh OUTDIR OUTPUT
#   sbatch --dependency=afterok:JOBID zorvindle-join.sh OUTDIR OUTPUT
#SBATCH --job-name=zorvindle-join
set -eu
if [ $# -ne 2 ]; then
  echo "zorvindle-join: usage: zorvindle-join.sh OUTDIR OUTPUT" >&2
  exit 2
fi
outdir=$1
output=$2
parts=""
for found in "$outdir"/part-*-of-*; do
  [ -e "$found" ] || break
  parts=${found##*-of-}
  break
done
if [ -z "$parts" ]; then
  echo "zorvindle-join: no part in $outdir" >&2
  exit 1
fi
# Without its leading zeros, which sh's arithmetic would read as octal.
parts=$(printf '%s\n' "$parts" | sed 's/^0*\(.\)/\1/')
missing=""
k=0
while [ "$k" -lt "$parts" ]; do
  [ -e "$(printf '%s/part-%06d-of-%06d' "$outdir" "$k" "$parts")" ] || missing="$missing $k"
  k=$((k + 1))
done
if [ -n "$missing" ]; then
  echo "zorvindle-join: parts missing of $parts in $outdir:$missing; submit the array again" >&2
  exit 1
fi
k=0
while [ "$k" -lt "$parts" ]; do
  cat "$(printf '%s/part-%06d-of-%06d' "$outdir" "$k" "$parts")"
  k=$((k + 1))
done >"$output.partial"
mv "$output.partial" "$output"
