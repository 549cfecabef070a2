#!/bin/sh
# Joins the parts that zorvindle-part.sbatch left in OUTDIR, in order,
# into OUTPUT, once every part of the run recorded there is there: the
# lines of one zorvindle run with --all over the whole file. Else it names
# the missing parts, or a part of another run, and fails, and OUTPUT is
# not touched. As a command after the array's job, or as a job that waits
# for it:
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
# Parts of another count were made for another run.
of=$(printf 'of-%06d' "$parts")
for found in "$outdir"/part-*-of-*; do
  [ -e "$found" ] || break
  case $found in
    */part-[0-9][0-9][0-9][0-9][0-9][0-9]-"$of") ;;
    *)
      echo "zorvindle-join: $outdir holds $(basename "$found"), not of the recorded run of $parts parts;" \
        "remove it or use another OUTDIR" >&2
      exit 1
      ;;
  esac
done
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
