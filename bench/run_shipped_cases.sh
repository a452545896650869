#!/bin/bash
# Runs every shipped case (cases/: the four example cases as they stand, and the six river cases
# that cases/rivers writes) with one korvu-batch, each in OUTDIR/<case>, one after another. Two
# binaries are compared by running this for each and comparing the folders byte for byte:
#
#   bash bench/run_shipped_cases.sh old/build/korvu-batch /tmp/cases-old
#   bash bench/run_shipped_cases.sh build/korvu-batch /tmp/cases-new
#   diff -r /tmp/cases-old /tmp/cases-new && echo identical
#
# Per case: exit code and seconds on standard output (also in OUTDIR/<case>.exit).
set -uo pipefail
cd "$(dirname "$0")/.."
batch=$(realpath "$1")
out=$2
mkdir -p "$out"
for c in channel free_surface_channel sediment_channel sloping_channel rivers/embayment rivers/island \
  rivers/meander rivers/reservoir rivers/step rivers/unequal; do
  d="$out/${c//\//_}"
  rm -rf "$d"
  mkdir -p "$d"
  if [ "${c%%/*}" = rivers ]; then
    bash "cases/$c/make_case.sh" "$d" >/dev/null
  else
    for f in cases/$c/*; do case "$f" in *.sh) ;; *) [ -f "$f" ] && cp "$f" "$d/" ;; esac; done
  fi
  t0=$(date +%s.%N)
  (cd "$d" && OMP_NUM_THREADS=1 "$batch" >/dev/null 2>"$d.stderr")
  code=$?
  t1=$(date +%s.%N)
  echo "$code" >"$d.exit"
  printf '%-22s exit %4s %8.1f s\n' "$c" "$code" "$(echo "$t1 - $t0" | bc)"
done
