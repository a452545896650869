#!/bin/bash
# The 100 000-cell channel of compare_openfoam.sh (320 x 32 x 10, 40 m x 4 m x 0.4 m, 0.8 m3/s,
# the K 3, K 4, K 5 and G 18 lines of cases/channel), written into a case folder for the
# benches that time an outer iteration on threads. Sourced, not run:
#   write_channel_100k ROOT FOLDER THREADS ITERATIONS   (sets nx, ny, nz and cells)
write_channel_100k() {
  local root=$1 work=$2 threads=$3 iterations=$4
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
}
