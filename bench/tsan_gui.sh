#!/bin/bash
# ThreadSanitizer on the window checks (tests/gui): every check runs as ctest runs it (its own
# process under its own virtual X server, tests/gui/run-under-xvfb.sh), with the program, the
# checks and korvu-batch built with clang and -DKORVU_TSAN=ON, under the OpenMP runtime's
# Archer tool (see bench/tsan.sh), and with CONTROL appended to every case a check copies
# (default "F 206 4": the water flow and sediment workers run their parallel loops on four
# threads; OMP_NUM_THREADS follows).
#
# Usage: bench/tsan_gui.sh [GTEST_FILTER]    (default: every window check)
# Environment:
#   TSAN_BUILD    build directory (default build-tsan-gui)
#   TSAN_WORK     reports and logs (default $TSAN_BUILD/tsan-gui-work); one folder per check
#   TSAN_JOBS     checks at a time (default 3)
#   TSAN_TIMEOUT  seconds per check (default 3600)
#   CONTROL       lines added to each copied case's "control" (default "F 206 4")
#
# The cases the check copies stay in $TSAN_WORK/<check>/tmp (their "control" and "boogie").
# Writes $TSAN_WORK/summary.tsv (check, exit code, seconds, reports) and prints each report by
# the first frames of our own code on its two sides (the access reported and the earlier one).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
filter=${1:-*}
build=${TSAN_BUILD:-build-tsan-gui}
work=$(realpath -m "${TSAN_WORK:-$build/tsan-gui-work}")
jobs=${TSAN_JOBS:-3}
timeout_s=${TSAN_TIMEOUT:-3600}
control=${CONTROL:-F 206 4}
threads=$(echo "$control" | awk '$1 == "F" && $2 == "206" {print $3}')
mkdir -p "$work"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DKORVU_TSAN=ON >"$work/build.log" 2>&1 &&
  cmake --build "$build" -j"${TSAN_BUILD_JOBS:-3}" --target test_gui korvu korvu-batch >>"$work/build.log" 2>&1 ||
  { tail -30 "$work/build.log"; exit 1; }

archer=$(clang++ -print-file-name=libarcher.so)
[ -f "$archer" ] || archer=$(ls /usr/lib/llvm-*/lib/libarcher.so 2>/dev/null | head -1)
[ -f "$archer" ] || { echo "libarcher.so not found (the libomp package of clang)"; exit 1; }

# The checks of the filter, one "Suite.Name" per line.
"$build/tests/test_gui" --gtest_list_tests --gtest_filter="$filter" |
  awk '/^[^ ]/ {suite=$1} /^  / {print suite $1}' >"$work/checks"

run_one() {
  local check=$1 dir="$work/$1"
  rm -rf "$dir" && mkdir -p "$dir/tmp"
  local start=$(date +%s.%N)
  TMPDIR="$dir/tmp" KORVU_CHECK_CONTROL="$control" OMP_NUM_THREADS=${threads:-1} \
    OMP_TOOL_LIBRARIES="$archer" ARCHER_OPTIONS="verbose=1" \
    TSAN_OPTIONS="ignore_noninstrumented_modules=1 suppressions=$root/bench/tsan.supp die_after_fork=0 log_path=$dir/tsan" \
    timeout -k 30 "$timeout_s" "$root/tests/gui/run-under-xvfb.sh" "$root/$build/tests/test_gui" \
    --gtest_filter="$check" >"$dir/out" 2>&1
  local rc=$?
  local seconds=$(echo "$(date +%s.%N) - $start" | bc)
  local reports=$(cat "$dir"/tsan.* 2>/dev/null | grep -c '^WARNING: ThreadSanitizer')
  grep -q 'Archer detected OpenMP application with TSan' "$dir/out" || reports="$reports (no Archer)"
  printf '%s\t%s\t%.0f\t%s\n' "$check" "$rc" "$seconds" "$reports" >"$dir/summary"
  cat "$dir/summary"
}
export -f run_one
export work control threads archer root build timeout_s
: >"$work/summary.tsv"
xargs -P "$jobs" -I{} bash -c 'run_one {}' <"$work/checks" | tee -a "$work/summary.tsv"

echo
awk -F'\t' '{n++; r += $4; if ($2 != 0) f++} END {printf "%d checks, %d ThreadSanitizer reports, %d checks not ending 0\n", n, r, f}' "$work/summary.tsv"
# Each report by its two sides (bench/tsan_sides.awk), counted.
for f in "$work"/*/tsan.*; do
  [ -f "$f" ] && awk -v check="$(basename "$(dirname "$f")")" -f bench/tsan_sides.awk "$f"
done | sort | uniq -c | sort -rn
