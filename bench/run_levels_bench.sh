#!/bin/bash
# The grid-level water-flow driver (F 152 2 and 3) against the default driver on the example
# channel (40 m x 4 m x 0.4 m, 0.8 m3/s, Strickler 50, rigid lid, frictionless side walls)
# and the 20k, 100k and 400k grids of run_bench.sh, serially. Each run goes to convergence
# unless BENCH_MAX_ITER caps the outer steps (the grid-level runs then make
# BENCH_MAX_ITER / 300 passes). BENCH_DRIVERS chooses among "default levels2 levels3".
# BENCH_SETTINGS=example (the default) runs the example case's settings (pressure block
# correction every inner iteration, k and epsilon relaxed at 0.8 with two sweeps, the
# zero-gradient outflow F 263 2 1); BENCH_SETTINGS=plain the data sets' defaults with the
# outflow spread by area (BENCH_F263=1 adds the zero-gradient outflow to them).
#
# Usage: bash bench/run_levels_bench.sh [sizes...]   sizes: channel 20k 100k 400k (default all)
# Prints one line per run: passes, outer iterations on all levels and on level 1, converged,
# seconds.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
batch="${BENCH_BATCH:-$root/build/korvu-batch}"
[ -x "$batch" ] || { echo "build first: bash scripts/build.sh" >&2; exit 1; }
maxiter=${BENCH_MAX_ITER:-40000}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(channel 20k 100k 400k)

grid() {
  case "$1" in
    channel) echo "80 8 10" ;;
    20k) echo "160 16 8" ;;
    100k) echo "320 32 10" ;;
    400k) echo "640 64 10" ;;
    *) echo "unknown size $1" >&2; exit 1 ;;
  esac
}

printf "%-7s %-8s %8s %6s %10s %8s %5s %9s\n" size driver cells passes "iters_all" "iters_L1" conv seconds
for size in "${sizes[@]}"; do
  read -r nx ny nz <<<"$(grid "$size")"
  cells=$((nx * ny * nz))
  for driver in ${BENCH_DRIVERS:-default levels2 levels3}; do
    work=$(mktemp -d /tmp/korvu-levels-XXXXXX)
    python3 "$root/scripts/make_channel.py" "$nx" "$ny" "$nz" --dx "$(echo "40 / $nx" | bc -l)" \
      --dy "$(echo "4 / $ny" | bc -l)" --depth 0.4 --discharge 800 -o "$work/unstruc" 2>/dev/null
    # Room for the grid and for the level cells and faces (below a quarter of the grid).
    surfaces=$((3 * cells + ny * nz + nx * nz + nx * ny))
    points=$(((nx + 1) * (ny + 1) * (nz + 1)))
    outer=$maxiter
    levels_line=""
    outflow_line=""
    settings_lines=""
    if [ "${BENCH_SETTINGS:-example}" = example ]; then
      outflow_line="F 263 2 1"
      settings_lines=$'K 5 0 0 0 1 0 0\nK 3 0.8 0.8 0.8 0.2 0.8 0.8\nK 4 1 1 1 5 2 2'
    fi
    [ "${BENCH_F263:-0}" = 1 ] && outflow_line="F 263 2 1"
    case "$driver" in
      levels2) levels_line="F 152 2"; outer=$(((maxiter + 299) / 300)) ;;
      levels3) levels_line="F 152 3"; outer=$(((maxiter + 299) / 300)) ;;
    esac
    cat >"$work/control" <<CTRL
T levels bench channel $nx x $ny x $nz
G 1 $((nx + 2)) $((ny + 2)) $((nz + 1)) 1
F 65 $((cells + cells / 4 + 1000)) $((surfaces + surfaces / 2 + 1000)) $((points + 1000)) 10000 1000
F 2 UW
F 70 1
$outflow_line
F 53 1 1 1 1
F 206 0
K 1 $outer
W 1 50
$levels_line
$settings_lines
CTRL
    start=$(date +%s.%N)
    (cd "$work" && "$batch" >/dev/null 2>&1) || true
    end=$(date +%s.%N)
    secs=$(echo "$end - $start" | bc -l)
    conv=no
    grep -q "Solution converged" "$work/boogie" && conv=yes
    if [ "$driver" = default ]; then
      passes=1
      all=$(grep -o "^Iter: [0-9]*" "$work/boogie" | tail -1 | awk '{print $2}')
      all=${all:-0}
      fine=$all
    else
      passes=$(grep -c "^Grid levels: pass" "$work/boogie" || true)
      # Converged: level 1 converged and ended the passes before the last one.
      conv=no
      [ "$passes" -lt "$outer" ] && grep -q "Solution converged" "$work/boogie" && conv=yes
      all=$(awk '/^Grid levels: pass/ {s += $5} END {print s + 0}' "$work/boogie")
      fine=$(awk '/^Grid levels: pass/ {s += $11} END {print s + 0}' "$work/boogie")
    fi
    printf "%-7s %-8s %8d %6d %10d %8d %5s %9.1f\n" "$size" "$driver" "$cells" "$passes" "$all" "$fine" "$conv" "$secs"
    rm -rf "$work"
  done
done
