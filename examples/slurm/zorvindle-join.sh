#!/bin/sh
# Joins the parts that zorvindle-part.sbatch left in OUTDIR, in order,
# into OUTPUT, once every part of the run recorded there is there: the
# lines of one zorvindle run with --all over the whole file. Else it names
# the missing parts, or a part of another run, and fails, and OUTPUT is
# not touched. A part is of the recorded run when its name holds the
# start of the record's SHA-256, as the task that made it read it (the
# record names the math mode too: a part of another mode is of another
# run). As a
# command after the array's job, or as a job that waits for it:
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
# The run the parts are of, as zorvindle-part.sbatch recorded it.
record=$outdir/zorvindle-run
if [ ! -f "$record" ]; then
  if [ -e "$outdir" ]; then
    echo "zorvindle-join: $outdir holds no record of a run (zorvindle-run); its parts are of no known run" >&2
  else
    echo "zorvindle-join: $outdir: No such file or directory" >&2
  fi
  exit 1
fi
parts=$(sed -n 's/^\([0-9][0-9]*\) parts$/\1/p' "$record")
if [ -z "$parts" ]; then
  echo "zorvindle-join: $record holds no part count" >&2
  exit 1
fi
run=$(sha256sum <"$record" | cut -c 1-16)
# The name of part K of the recorded run.
name() { printf '%s/part-%06d-of-%06d-%s' "$outdir" "$1" "$parts" "$run"; }
# A part of any other name was made for another run: of another count, or
# for a record that is no longer there.
for found in "$outdir"/part-*; do
  [ -e "$found" ] || break
  k=$(basename "$found" | sed -n 's/^part-\([0-9]\{6\}\)-.*/1\1/p')
  if [ -z "$k" ] || [ "$((k - 1000000))" -ge "$parts" ] || [ "$found" != "$(name "$((k - 1000000))")" ]; then
    echo "zorvindle-join: $outdir holds $(basename "$found"), not a part of the run recorded in $record" \
      "($parts parts, $run); remove it or use another OUTDIR" >&2
    exit 1
  fi
done
missing=""
k=0
while [ "$k" -lt "$parts" ]; do
  [ -e "$(name "$k")" ] || missing="$missing $k"
  k=$((k + 1))
done
if [ -n "$missing" ]; then
  echo "zorvindle-join: parts missing of $parts in $outdir:$missing; submit the array again" >&2
  exit 1
fi
k=0
while [ "$k" -lt "$parts" ]; do
  cat "$(name "$k")"
  k=$((k + 1))
done >"$output.partial"
mv "$output.partial" "$output"
