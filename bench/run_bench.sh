#!/bin/bash
# Times the water-flow driver on the example channel (40 m x 4 m x 0.4 m, 0.8 m3/s,
# Strickler 50, rigid lid, frictionless side walls) on grids of about 20 000, 100 000 and
# 400 000 cells, serially (F 206 0) and on all cores (F 206 = the number of cores).
# Each run goes to convergence (K 1 40000) unless BENCH_MAX_ITER caps the outer steps;
# BENCH_THREADS chooses the F 206 values (default "0 <cores>"), BENCH_SOLVERS the linear
# solver forms of F 164 (default "0", the Gauss-Seidel sweeps; 27 Jacobi in one region, 29
# Jacobi in two regions per sweep, 31 column sweeps on chunks cut at column tops),
# BENCH_DRIVERS the water-flow drivers (default "default"; "fast" is the coupled driver of
# F 170 1, which runs serially: it is taken with F 206 0 only). Size "channel" is the
# 6 400-cell example channel of cases/channel (80 x 8 x 10).
#
# BENCH_SETTINGS=example adds the solver settings and start field of cases/channel (its K 3,
# K 4, K 5 and G 18 lines); BENCH_SETTINGS=straight the lines for straight reaches of
# cases/channel/straight_reach with the same G 18; by default the data sets' defaults are timed.
#
# BENCH_LOAD=n keeps n further serial runs of the same channel going in the background during
# every timed run, so the figures show what the threads do on a machine shared with others.
#
# Usage: bash bench/run_bench.sh [sizes...]      sizes: 20k 100k 400k (default all)
# Prints one line per run: cells, outer iterations, converged, seconds, seconds per outer
# iteration, microseconds per cell and iteration, peak memory (MB), and the speed-up per outer
# iteration against the F 206 0 run of the same size (when that ran first). The per-iteration
# figures leave out the start-up (reading the grid and the first fields), timed once per size
# by a run with K 1 0.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
batch="$root/build/korvu-batch"
[ -x "$batch" ] || { echo "build first: bash scripts/build.sh" >&2; exit 1; }
cores=$(nproc)
maxiter=${BENCH_MAX_ITER:-40000}
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20k 100k 400k)

# nx ny nz for each size (cells nx * ny * nz): the same channel, finer in plan and depth.
grid() {
  case "$1" in
    channel) echo "80 8 10" ;;
    20k) echo "160 16 8" ;;
    100k) echo "320 32 10" ;;
    400k) echo "640 64 10" ;;
    *) echo "unknown size $1" >&2; exit 1 ;;
  esac
}

settings_lines=""
[ "${BENCH_SETTINGS:-plain}" = example ] && settings_lines=$(grep -E '^(K (3|4|5)|G 18) ' "$root/cases/channel/control")
[ "${BENCH_SETTINGS:-plain}" = straight ] &&
  settings_lines=$(grep -E '^K (3|4|5) ' "$root/cases/channel/straight_reach"; grep -E '^G 18 ' "$root/cases/channel/control")
printf "%-7s %-7s %-6s %-5s %8s %7s %5s %9s %10s %12s %8s %8s\n" size driver F206 F164 cells iters conv seconds "s/iter" \
  "us/cell-it" "peak_MB" "speed-up"
for size in "${sizes[@]}"; do
  read -r nx ny nz <<<"$(grid "$size")"
  cells=$((nx * ny * nz))
  startup=""
  serial_iter=""
  for driver in ${BENCH_DRIVERS:-default}; do
  for threads in ${BENCH_THREADS:-0 $cores}; do
  for solver in ${BENCH_SOLVERS:-0}; do
    driver_line=""
    if [ "$driver" = fast ]; then
      [ "$threads" = 0 ] || continue
      driver_line="F 170 1"
    fi
    work=$(mktemp -d /tmp/korvu-bench-XXXXXX)
    python3 "$root/scripts/make_channel.py" "$nx" "$ny" "$nz" --dx "$(echo "40 / $nx" | bc -l)" \
      --dy "$(echo "4 / $ny" | bc -l)" --depth 0.4 --discharge 800 -o "$work/unstruc" 2>/dev/null
    # Capacities: cells, surfaces and points of the grid with some room.
    surfaces=$((3 * cells + ny * nz + nx * nz + nx * ny))
    points=$(((nx + 1) * (ny + 1) * (nz + 1)))
    cat >"$work/control" <<CTRL
T bench channel $nx x $ny x $nz
G 1 $((nx + 2)) $((ny + 2)) $((nz + 1)) 1
F 65 $((cells + 1000)) $((surfaces + 1000)) $((points + 1000)) 10000 1000
F 2 UW
F 70 1
F 263 2 1
F 53 1 1 1 1
F 206 $threads
F 164 $solver
K 1 $maxiter
W 1 50
$driver_line
$settings_lines
CTRL
    if [ -z "$startup" ]; then
      mkdir -p "$work/startup"
      cp "$work/unstruc" "$work/startup/"
      sed -e "s/^K 1 .*/K 1 0/" -e "s/^F 206 .*/F 206 0/" "$work/control" >"$work/startup/control"
      s0=$(date +%s.%N)
      (cd "$work/startup" && "$batch" >/dev/null 2>&1) || true
      startup=$(echo "$(date +%s.%N) - $s0" | bc -l)
    fi
    loaders=()
    for ((l = 0; l < ${BENCH_LOAD:-0}; l++)); do
      mkdir -p "$work/load$l"
      cp "$work/unstruc" "$work/load$l/"
      sed -e "s/^F 206 .*/F 206 0/" -e "s/^K 1 .*/K 1 1000000/" "$work/control" >"$work/load$l/control"
      (cd "$work/load$l" && exec "$batch" >/dev/null 2>&1) &
      loaders+=($!)
    done
    start=$(date +%s.%N)
    (cd "$work" && /usr/bin/time -f "%M" -o time.txt "$batch" >/dev/null 2>&1) || true
    end=$(date +%s.%N)
    for pid in "${loaders[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    secs=$(echo "$end - $start" | bc -l)
    iters=$(grep -o "^Iter: [0-9]*" "$work/boogie" | tail -1 | awk '{print $2}')
    iters=${iters:-0}
    conv=no
    grep -q "Solution converged" "$work/boogie" && conv=yes
    peak=$(($(tail -n 1 "$work/time.txt" | tr -cd '0-9') / 1024))
    if [ "$iters" -le 0 ]; then
      echo "$size $driver F 206 $threads: no outer iteration was logged (see a rerun's boogie); no figures" >&2
      rm -rf "$work"
      continue
    fi
    per_iter=$(echo "($secs - $startup) / $iters" | bc -l)
    [ "$threads" = 0 ] && serial_iter=$per_iter
    speedup="-"
    [ -n "$serial_iter" ] && speedup=$(printf "%.2f" "$(echo "$serial_iter / $per_iter" | bc -l)")
    printf "%-7s %-7s %-6s %-5s %8d %7d %5s %9.1f %10.4f %12.3f %8d %8s\n" "$size" "$driver" "$threads" "$solver" "$cells" \
      "$iters" "$conv" \
      "$secs" \
      "$per_iter" "$(echo "1000000 * $per_iter / $cells" | bc -l)" "$peak" "$speedup"
    rm -rf "$work"
  done
  done
  done
done
