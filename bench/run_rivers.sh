#!/bin/bash
# Runs every river case of cases/rivers and the eight beds of bench/river_beds.py (grids from
# the default generator, rigid lid) with the data sets' defaults, with the solver settings that
# cases/channel ships ("shipped": its K 3, K 4 and K 5 lines; its start field G 18 is the
# channel's own mean velocity along x and is not carried over to the rivers, whose flows turn,
# split and slow down) and with the lines for straight reaches of cases/channel/straight_reach
# ("straight"), each to convergence or K 1 (20 000) outer iterations, and prints per run: the
# outer iterations, whether it converged, the seconds (whole process: grid generation and
# flow), and the largest relative error of the discharge through the cross-sections between
# the columns. BENCH_CASES chooses the cases, BENCH_SETTINGS the settings (default
# "default shipped straight"); BENCH_JOBS runs that many cases at once (default 1).
#
# Usage: bash bench/run_rivers.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool="$root/build/bench_river_sections"
[ -x "$tool" ] || { echo "build first: cmake --build build --target bench_river_sections" >&2; exit 1; }
cases=${BENCH_CASES:-$(cd "$root/cases/rivers" && ls -d */ | tr -d /) riffles bars abutments widening scour terraces sidebar pier}
settings=${BENCH_SETTINGS:-default shipped straight}
shipped=$(grep -E '^K (3|4|5) ' "$root/cases/channel/control")
straight=$(grep -E '^K (3|4|5) ' "$root/cases/channel/straight_reach")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

one() {
  local case=$1 set=$2 dir="$work/$1-$2"
  mkdir -p "$dir"
  if [ -d "$root/cases/rivers/$case" ]; then
    bash "$root/cases/rivers/$case/make_case.sh" "$dir"
  else
    python3 "$root/bench/river_beds.py" "$case" "$dir"
  fi
  # The run must stay in the process that measures the sections: no X.
  sed -i 's/^F 2 YWX$/F 2 YW/' "$dir/control"
  [ "$set" = shipped ] && printf '%s\n' "$shipped" >>"$dir/control"
  [ "$set" = straight ] && printf '%s\n' "$straight" >>"$dir/control"
  local start end out rc=0
  start=$(date +%s.%N)
  out=$(cd "$dir" && "$tool" 2>/dev/null) || rc=$?
  end=$(date +%s.%N)
  local iters conv err
  if grep -q "^Solution converged" "$dir/boogie"; then conv=yes; else conv=no; fi
  iters=$(sed -n 's/^Results, iter = \([0-9]*\).*/\1/p' "$dir/result.end" 2>/dev/null | head -1)
  [ -n "$iters" ] || iters=$(sed -n 's/^Solution diverged after [0-9]* inner and \([0-9]*\) outer.*/\1 (diverged)/p' "$dir/boogie" | head -1)
  err=$(echo "$out" | sed -n 's/.*largest_discharge_error \([^ ]*\).*/\1/p')
  [ "$conv" = yes ] || err="-"
  printf "%-10s %-8s %8s %5s %8.1f %12s %4s\n" "$case" "$set" "${iters:-?}" "$conv" "$(echo "$end - $start" | bc)" "${err:--}" "$rc"
}
export -f one
export root tool shipped straight work

printf "%-10s %-8s %8s %5s %8s %12s %4s\n" case settings iters conv seconds "Q error" exit
for c in $cases; do for s in $settings; do echo "$c $s"; done; done |
  xargs -P "${BENCH_JOBS:-1}" -L 1 bash -c 'one "$0" "$1"'
