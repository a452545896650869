#!/bin/bash
# CPU time of an outer iteration by equation and step: the 100 000-cell channel of
# compare_openfoam.sh (320 x 32 x 10, the K 3, K 4, K 5 and G 18 lines of cases/channel),
# ITERATIONS outer iterations on THREADS threads (F 206; 0 serially) under `perf record -g`,
# then the table of phase_profile.py. CPU time counts every thread's samples, so it holds on a
# shared machine where wall time does not; waiting threads count only while they spin or are
# in the kernel. Give a binary built with -fno-omit-frame-pointer (call chains), e.g.
#   cmake -S . -B /tmp/build-fp -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS=-fno-omit-frame-pointer
#   cmake --build /tmp/build-fp -j4 --target korvu-batch
# The start-up (reading the grid) is counted under "start-up, output, between the steps".
# PHASE_KEEP=FILE keeps the output of `perf script` in FILE. Never part of CI.
#
# Usage: bash bench/phase_profile.sh [THREADS] [ITERATIONS] [BINARY]   (default 8 100 build/korvu-batch)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
threads=${1:-8}
iterations=${2:-100}
binary=$(realpath "${3:-$root/build/korvu-batch}")
command -v perf >/dev/null || { echo "perf is missing" >&2; exit 1; }
work=$(mktemp -d /tmp/korvu-phase-profile-XXXXXX)
trap 'rm -rf "$work"' EXIT
# shellcheck source=bench/channel_100k.sh
source "$root/bench/channel_100k.sh"
write_channel_100k "$root" "$work" "$threads" "$iterations"
echo "run: $binary, F 206 $threads, $iterations iterations, load $(cut -d' ' -f1-3 /proc/loadavg)"
(cd "$work" && /usr/bin/time -f "wall %e s, user %U s, system %S s" -o "$work/time" \
  perf record -q -g -o "$work/perf.data" "$binary" >/dev/null 2>&1) || true
cat "$work/time"
perf script -i "$work/perf.data" -F comm,tid,time,event,ip,sym,dso 2>/dev/null >"$work/script"
[ -z "${PHASE_KEEP:-}" ] || cp "$work/script" "$PHASE_KEEP"
python3 "$root/bench/phase_profile.py" "$iterations" "$work/script" "$(basename "$binary") F 206 $threads"
