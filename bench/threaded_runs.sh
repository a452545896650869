#!/bin/bash
# Whether threaded water-flow runs repeat: a reach with two islands (31 x 13 points at 2 m x 1 m,
# 1.5 m deep, island tops 0.3 m above the water, their flanks FLANK_DEPTH below it), the default
# driver with the data sets' solver defaults, run once serially and RUNS times each on 2 and on 4
# threads (F 206), every run in a fresh case directory.
#
# Usage: bench/threaded_runs.sh [RUNS] [FLANK_DEPTH]   (default 20 runs, 0.01 m)
# Environment:
#   KORVU_BATCH   the program (default build/korvu-batch)
#   THREADS_MAX   threads of all runs at the same time (default 4, for a shared machine)
#   WORK          the case directories (default a new directory under /tmp)
#
# Prints per thread count how many runs converged, diverged or ended otherwise, their iteration
# counts and how many different "result.end" files they wrote (1 = every run byte-identical).
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-20}
flank=${2:-0.01}
batch=$(realpath "${KORVU_BATCH:-build/korvu-batch}")
threads_max=${THREADS_MAX:-4}
work=${WORK:-$(mktemp -d /tmp/threaded-runs-XXXX)}
mkdir -p "$work"

python3 - "$flank" >"$work/koosurf" <<'EOF'
import sys
flank = 10.0 - float(sys.argv[1])
for i in range(1, 32):
    for j in range(1, 14):
        bed = 8.5
        for ci, cj in ((10, 5), (21, 9)):
            ring = max(max(abs(i - ci) - 2, 0), max(abs(j - cj) - 1, 0))
            if ring == 0:
                bed = 10.3
            elif ring == 1 and bed < 10.3:
                bed = max(bed, flank)
        print(i, j, 2.0 * (i - 1), 1.0 * (j - 1), bed, 10.0)
EOF

one_run() {  # threads index
  local d="$work/t$1-$2"
  rm -rf "$d" && mkdir -p "$d" && cp "$work/koosurf" "$d/"
  printf 'T two islands\nG 1 33 15 10 1\nF 2 YWX\nF 314 1 1\nF 237 1 5.5\nF 237 2 5.5\nF 70 1\nW 1 50\nK 1 4000\nF 206 %d\n' \
    "$1" >"$d/control"
  (cd "$d" && "$batch" >/dev/null 2>&1; echo $? >"$d/rc")
}

summary() {  # threads
  local conv=0 div=0 other=0 iters=""
  for d in "$work"/t$1-*; do
    if grep -q "Solution converged" "$d/boogie"; then
      conv=$((conv + 1))
      iters="$iters $(grep 'Iter:' "$d/boogie" | tail -1 | sed 's/Iter: \([0-9]*\),.*/\1/')"
    elif [ "$(cat "$d/rc")" = 255 ]; then div=$((div + 1)); else other=$((other + 1)); fi
  done
  local distinct=$(md5sum "$work"/t$1-*/result.end 2>/dev/null | cut -d' ' -f1 | sort -u | wc -l)
  echo "F 206 $1: $conv converged, $div diverged, $other other; last logged iteration:$iters; distinct result.end: $distinct"
}

one_run 0 1
summary 0
for threads in 2 4; do
  parallel=$((threads_max / threads > 0 ? threads_max / threads : 1))
  for n in $(seq 1 "$runs"); do
    one_run "$threads" "$n" &
    while [ "$(jobs -r | wc -l)" -ge "$parallel" ]; do wait -n; done
  done
  wait
  summary "$threads"
done
echo "cases in $work"
