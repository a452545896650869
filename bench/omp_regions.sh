#!/bin/bash
# Where an outer iteration's time goes on threads: the 100 000-cell channel of
# compare_openfoam.sh (320 x 32 x 10, the K 3, K 4, K 5 and G 18 lines of cases/channel),
# ITERATIONS outer iterations on THREADS threads (F 206), each binary in turn, REPEATS times,
# with omp_regions.c between the program and the OpenMP runtime; then the table of
# omp_regions.py, one column group per run. Never part of CI.
#
# Usage: bash bench/omp_regions.sh [THREADS] [ITERATIONS] [REPEATS] [BINARY ...]
#        (default 8 100 1 build/korvu-batch)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
threads=${1:-8}
iterations=${2:-100}
repeats=${3:-1}
shift $(($# < 3 ? $# : 3))
binaries=("$@")
[ ${#binaries[@]} -gt 0 ] || binaries=("$root/build/korvu-batch")
work=$(mktemp -d /tmp/korvu-omp-regions-XXXXXX)
trap 'rm -rf "$work"' EXIT
gcc -O2 -shared -fPIC -fopenmp "$root/bench/omp_regions.c" -o "$work/omp_regions.so" -ldl
nx=320 ny=32 nz=10
cells=$((nx * ny * nz))
python3 "$root/scripts/make_channel.py" $nx $ny $nz --dx "$(echo "40 / $nx" | bc -l)" --dy "$(echo "4 / $ny" | bc -l)" \
  --depth 0.4 --discharge 800 -o "$work/unstruc" 2>/dev/null
{
  echo "T channel $nx x $ny x $nz"
  echo "G 1 $((nx + 2)) $((ny + 2)) $((nz + 1)) 1"
  echo "F 65 $((2 * cells + 1000)) $((3 * cells + ny * nz + nx * nz + nx * ny + 1000)) $(((nx + 1) * (ny + 1) * (nz + 1) + 1000)) 10000 1000"
  printf 'F 2 UW\nF 70 1\nF 263 2 1\nF 53 1 1 1 1\nF 206 %d\nK 1 %d\nW 1 50\n' "$threads" "$iterations"
  grep -E '^(K (3|4|5)|G 18) ' "$root/cases/channel/control"
} >"$work/control"
args=()
for r in $(seq 1 "$repeats"); do
  for b in "${binaries[@]}"; do
    b=$(realpath "$b")
    out="$work/counts-$r-$(echo "$b" | md5sum | cut -c1-8)"
    echo "run: $b, load $(cut -d' ' -f1-3 /proc/loadavg)"
    (cd "$work" && OMP_REGIONS_OUT="$out" LD_PRELOAD="$work/omp_regions.so" "$b" >/dev/null 2>&1) || true
    args+=("$b" "$out")
  done
done
python3 "$root/bench/omp_regions.py" "$iterations" "${args[@]}"
