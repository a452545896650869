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
# shellcheck source=bench/channel_100k.sh
source "$root/bench/channel_100k.sh"
write_channel_100k "$root" "$work" "$threads" "$iterations"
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
