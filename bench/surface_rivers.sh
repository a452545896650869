#!/bin/bash
# The free surface on river-like cases, with the data sets' default solver settings and with
# the K lines of cases/channel/control: regrids that change the cell count, the steady level
# methods against the normal depth and a standard step, the transient volume, the still lake
# and the warned methods. See bench/surface_rivers.py for the cases and the bounds.
# Usage: bash bench/surface_rivers.sh [regrid|levels|volume|lake|warned ...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
[ -x "$root/build/bench_free_surface_levels" ] || {
  echo "build first: cmake --build build --target bench_free_surface_levels" >&2
  exit 1
}
exec python3 "$root/bench/surface_rivers.py" "$@"
