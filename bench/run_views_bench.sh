#!/bin/bash
# Times the water flow of the example channel computed from the window program for a fixed
# number of outer iterations (K 1), without result views, with two contour maps of the
# surface velocity redrawn every second, and with one window of each of the five kinds redrawn
# every second, serially (F 206 0), each in a fresh copy of the case under its own virtual X
# server. The grid is the 20k channel of run_bench.sh (160 x 16 x 8).
#
# Usage: bash bench/run_views_bench.sh [iterations]     (default 1500)
# Prints per run: views, outer iterations, seconds, seconds per outer iteration, draws; then
# the cost of the views in per cent of the time per iteration, for the maps and for all five.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
bench="$root/build/bench_views"
[ -x "$bench" ] || { echo "build first: cmake --build build --target bench_views" >&2; exit 1; }
iterations=${1:-1500}
nx=160 ny=16 nz=8
cells=$((nx * ny * nz))
surfaces=$((3 * cells + ny * nz + nx * nz + nx * ny))
points=$(((nx + 1) * (ny + 1) * (nz + 1)))
template=$(mktemp -d /tmp/korvu-views-bench-XXXXXX)
python3 "$root/scripts/make_channel.py" "$nx" "$ny" "$nz" --dx 0.25 --dy 0.25 --depth 0.4 --discharge 800 \
  -o "$template/unstruc" 2>/dev/null
cat >"$template/control" <<CTRL
T views bench channel $nx x $ny x $nz
G 1 $((nx + 2)) $((ny + 2)) $((nz + 1)) 1
F 65 $((cells + 1000)) $((surfaces + 1000)) $((points + 1000)) 10000 1000
F 2 U
F 70 1
F 206 0
K 1 $iterations
W 1 50
F 263 2 1
CTRL
export GDK_BACKEND=x11 NO_AT_BRIDGE=1 OMP_WAIT_POLICY=passive
printf "%-5s %8s %9s %10s %6s\n" views iters seconds "s/iter" draws
declare -A per
for mode in none maps all; do
  work=$(mktemp -d /tmp/korvu-views-bench-XXXXXX)
  cp "$template"/* "$work"
  line=$(xvfb-run -a -s "-screen 0 1024x768x24" "$bench" "$work" "$mode" 2>/dev/null | tail -1)
  echo "$line"
  per[$mode]=$(echo "$line" | awk '{print $4}')
  rm -rf "$work"
done
rm -rf "$template"
echo "views cost, two contour maps: $(echo "scale=2; 100 * (${per[maps]} - ${per[none]}) / ${per[none]}" | bc -l) %"
echo "views cost, all five kinds: $(echo "scale=2; 100 * (${per[all]} - ${per[none]}) / ${per[none]}" | bc -l) %"
