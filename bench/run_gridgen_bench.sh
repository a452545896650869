#!/bin/bash
# Times grid generation (task Y) and the grid checks that end every generation, on flat
# channels of about 20 000, 100 000 and 400 000 cells (F 64 11) and on the same channels with
# F 137 1 and F 488 1. F 1 P logs the generation time and the checks' own time.
#
# Usage: bash bench/run_gridgen_bench.sh [sizes...]      sizes: 20k 100k 400k (default all)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
batch="$root/build/korvu-batch"
[ -x "$batch" ] || { echo "build first: bash scripts/build.sh" >&2; exit 1; }
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(20k 100k 400k)
grid() {
  case "$1" in
    20k) echo "160 16 8" ;;
    100k) echo "320 32 10" ;;
    400k) echo "640 64 10" ;;
    *) echo "unknown size $1" >&2; exit 1 ;;
  esac
}
printf "%-6s %-9s %9s %12s %12s %8s\n" size option cells "generate_s" "checks_s" "share"
for size in "${sizes[@]}"; do
  read -r nx ny nz <<<"$(grid "$size")"
  dir=$(mktemp -d)
  # Grid points (nx + 1) x (ny + 1), 40 m by 4 m, 0.4 m deep, a bed slope of 1/1000.
  awk -v nx="$nx" -v ny="$ny" 'BEGIN { for (i = 1; i <= nx + 1; i++) for (j = 1; j <= ny + 1; j++) {
      bed = 1.0 - 0.04 * (i - 1) / nx; printf "%d %d %.6f %.6f %.6f %.6f\n", i, j, 40.0 * (i - 1) / nx, 4.0 * (j - 1) / ny, bed, bed + 0.4 } }' \
    >"$dir/koosurf"
  cells=$((nx * ny * nz))
  for option in "F 64 11" "F 137 1" "F 488 1"; do
    printf "G 1 %d %d %d 1\nF 1 P\nF 65 %d %d %d 10000 1000\nF 209 0.4\n%s\nF 2 Y\n" $((nx + 3)) $((ny + 3)) $((nz + 1)) \
      $((cells * 3 / 2)) $((cells * 5)) $((cells * 3)) "$option" >"$dir/control"
    rm -f "$dir/boogie"
    (cd "$dir" && "$batch" >/dev/null 2>&1) || { echo "$size $option: run failed"; tail -5 "$dir/boogie"; continue; }
    gen=$(sed -n 's/^Grid genereation time: \([0-9.]*\) seconds.*/\1/p' "$dir/boogie" | tail -1)
    chk=$(sed -n 's/^Grid check time: \([0-9.]*\) seconds.*/\1/p' "$dir/boogie" | tail -1)
    made=$(sed -n 's/^Grid check time: [0-9.]* seconds for \([0-9]*\) cells/\1/p' "$dir/boogie" | tail -1)
    [ -n "$gen" ] || gen="-"  # the second generator logs no generation time
    share=$(awk -v g="$gen" -v c="$chk" 'BEGIN { if (g != "-" && g + c > 0) printf "%.0f%%", 100 * c / (g + c); else printf "-" }')
    printf "%-6s %-9s %9s %12s %12s %8s\n" "$size" "${option// /}" "$made" "$gen" "$chk" "$share"
  done
  rm -rf "$dir"
done
