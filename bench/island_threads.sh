#!/bin/bash
# The river case "island" (cases/rivers/island) on several chunk counts of the threaded sweeps
# (F 206), each in a fresh case directory, one after another: per count the exit code, the outer
# iterations to convergence (or the iteration of divergence) and, for a converged run, the
# largest difference of u, v and w to the run without F 206.
#
# Usage: bench/island_threads.sh [COUNTS]   (default "2 3 4 5 6 7 8")
# Environment: KORVU_BATCH (default build/korvu-batch), WORK (default a new directory under /tmp)
set -uo pipefail
cd "$(dirname "$0")/.."
counts=${1:-2 3 4 5 6 7 8}
batch=$(realpath "${KORVU_BATCH:-build/korvu-batch}")
work=${WORK:-$(mktemp -d /tmp/island-threads-XXXX)}
mkdir -p "$work"

run() {  # name threads (0: no F 206)
  local d="$work/$1"
  rm -rf "$d"
  bash cases/rivers/island/make_case.sh "$d" >/dev/null
  [ "$2" -gt 0 ] && sed -i "/^F 2 /a F 206 $2" "$d/control"
  (cd "$d" && "$batch" >/dev/null 2>&1)
  local code=$?
  local end
  end=$(grep -h -o "Converged at iteration [0-9]*\|diverged after 1 inner and [0-9]* outer" "$d/boogie" | tail -1)
  local diff=""
  if [ "$2" -gt 0 ] && [ "$code" = 0 ]; then
    diff=$(python3 - "$work/serial/result.end" "$d/result.end" <<'PY'
import sys
def load(p):
    return {int(f[1]): [float(x) for x in f[2:5]] for f in (l.split() for l in open(p)) if f and f[0] == 'C'}
a, b = load(sys.argv[1]), load(sys.argv[2])
print("max |du|,|dv|,|dw| %.2e m/s" % max(abs(a[c][i] - b[c][i]) for c in a for i in range(3)))
PY
)
  fi
  printf 'F 206 %-2s exit %4s  %-42s %s\n' "$2" "$code" "$end" "$diff"
}

run serial 0
for t in $counts; do run "t$t" "$t"; done
