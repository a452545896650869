#!/bin/bash
# Runs the example channel (40 m x 4 m x 0.4 m, 0.8 m3/s) to convergence with the block and
# multigrid corrections off and on, and compares every setting's converged fields with those
# of the default (no correction): U, V, W in every cell against the mean velocity, k and
# epsilon against their largest values, and the pressure fall along the developed part
# (columns a quarter and three quarters down the channel, bottom cells).
#
# Usage: bash bench/run_corrections.sh [size] [setting names...]
#   size: example (80 x 8 x 10, the default), 20k, 100k, 400k
#   settings (default all): default p1 p10m1 p10m2 p10m2s1 p10m2s2 p10m2n30 u10 ke10 u1 eps186
# BENCH_JOBS runs that many settings at a time (default 2); BENCH_MAX_ITER caps the outer steps.
# Prints one line per setting: outer iterations, converged, seconds, and the largest
# differences from the default.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
batch="$root/build/korvu-batch"
[ -x "$batch" ] || { echo "build first: bash scripts/build.sh" >&2; exit 1; }
size=${1:-example}
shift || true
names=("$@")
[ ${#names[@]} -gt 0 ] || names=(default p1 p10m1 p10m2 p10m2s1 p10m2s2 p10m2n30 u10 ke10 u1 eps186)
jobs=${BENCH_JOBS:-2}
maxiter=${BENCH_MAX_ITER:-40000}

case "$size" in
  example) nx=80 ny=8 nz=10 ;;
  20k) nx=160 ny=16 nz=8 ;;
  100k) nx=320 ny=32 nz=10 ;;
  400k) nx=640 ny=64 nz=10 ;;
  *) echo "unknown size $size" >&2; exit 1 ;;
esac

# The control lines of each setting (K 5 lists equations U V W p k epsilon).
setting() {
  case "$1" in
    default) echo "" ;;
    p1) echo "K 5 0 0 0 1 0 0" ;;
    p10m1) printf "K 5 0 0 0 10 0 0\nF 168 1" ;;
    p10m2) printf "K 5 0 0 0 10 0 0\nF 168 2" ;;
    p10m2s1) printf "K 5 0 0 0 10 0 0\nF 168 2\nF 344 1" ;;
    p10m2s2) printf "K 5 0 0 0 10 0 0\nF 168 2\nF 344 2" ;;
    p10m2n30) printf "K 5 0 0 0 10 0 0\nF 168 2\nF 374 30" ;;
    u10) printf "K 5 10 10 0 10 0 0\nF 168 2" ;;
    ke10) printf "K 5 0 0 0 10 10 10\nF 168 2" ;;
    u1) echo "K 5 1 1 0 1 1 1" ;;
    eps186) echo "F 186 1" ;;
    *) echo "unknown setting $1" >&2; exit 1 ;;
  esac
}

out=$(mktemp -d /tmp/korvu-corr-XXXXXX)
cells=$((nx * ny * nz))
surfaces=$((3 * cells + ny * nz + nx * nz + nx * ny))
points=$(((nx + 1) * (ny + 1) * (nz + 1)))
run() {
  local name=$1 work="$out/$1"
  mkdir -p "$work"
  python3 "$root/scripts/make_channel.py" "$nx" "$ny" "$nz" --dx "$(echo "40 / $nx" | bc -l)" \
    --dy "$(echo "4 / $ny" | bc -l)" --depth 0.4 --discharge 800 -o "$work/unstruc" 2>/dev/null
  {
    echo "T corrections $name"
    echo "G 1 $((nx + 2)) $((ny + 2)) $((nz + 1)) 1"
    # Room for the multigrid levels' cells beyond the grid.
    echo "F 65 $((2 * cells + 1000)) $((surfaces + 1000)) $((points + 1000)) 10000 1000"
    echo "F 2 UW"
    echo "F 70 1"
    echo "F 263 2 1"
    echo "F 53 1 1 1 1"
    echo "K 1 $maxiter"
    echo "W 1 50"
    setting "$name"
  } >"$work/control"
  local start end
  start=$(date +%s.%N)
  (cd "$work" && "$batch" >/dev/null 2>&1) || true
  end=$(date +%s.%N)
  echo "$end - $start" | bc -l >"$work/seconds"
}

export -f run setting
export root batch nx ny nz maxiter out cells surfaces points
printf "%s\n" "${names[@]}" | xargs -P "$jobs" -I{} bash -c 'run {}'

printf "%-9s %7s %5s %9s %10s %10s %10s %11s\n" setting iters conv seconds "dUVW/Umean" "dk/kmax" "de/emax" "dpfall_%"
for name in "${names[@]}"; do
  work="$out/$name"
  iters=$(grep -o "^Iter: [0-9]*" "$work/boogie" | tail -1 | awk '{print $2}')
  conv=no
  grep -q "Solution converged" "$work/boogie" && conv=yes
  cmp="-"
  if [ -f "$out/default/result.end" ] && [ -f "$work/result.end" ]; then
    cmp=$(python3 "$root/bench/compare_results.py" "$out/default/result.end" "$work/result.end" "$nx" "$ny" "$nz")
  fi
  printf "%-9s %7s %5s %9.1f %s\n" "$name" "${iters:-0}" "$conv" "$(cat "$work/seconds")" "$cmp"
done
echo "runs kept in $out"
