#!/bin/bash
# ThreadSanitizer on the example channel (cases/channel) run by korvu-batch with its parallel
# loops on F 206 threads.
#
# Usage: bench/tsan.sh [ITERATIONS] [THREADS]    (default 20 outer iterations, 4 threads)
# Environment:
#   TSAN_BUILD   build directory (default build-tsan)
#   TSAN_WORK    the run's case directory and reports (default $TSAN_BUILD/tsan-work)
#   TSAN_CONTROL further lines for the channel's "control" (another wall law: "F 15 8",
#                the compact laws "F 305 1"; separate lines by \n)
#
# The build is clang's (-DKORVU_TSAN=ON), so that the OpenMP runtime is LLVM's libomp: with
# ThreadSanitizer the runtime loads its Archer tool (libarcher.so, found beside libomp), which
# tells the sanitizer about the team's barriers, tasks and reductions. Without it (gcc's
# libgomp, whose barriers are futexes the sanitizer cannot see) every value handed from one
# parallel loop to the next is reported as a race. The script checks that Archer was loaded.
# bench/tsan.supp holds what is suppressed, and why.
#
# Prints the run's exit code, its seconds and the reports by the two places of each race;
# ends with 1 when any report was made.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
iterations=${1:-20}
threads=${2:-4}
build=${TSAN_BUILD:-build-tsan}
work=$(realpath -m "${TSAN_WORK:-$build/tsan-work}")
mkdir -p "$work"
cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DKORVU_TSAN=ON -DKORVU_TESTS=OFF \
  -DKORVU_GUI=OFF >"$work/build.log" 2>&1 &&
  cmake --build "$build" -j"${TSAN_BUILD_JOBS:-4}" --target korvu-batch >>"$work/build.log" 2>&1 ||
  { tail -30 "$work/build.log"; exit 1; }

archer=$(clang++ -print-file-name=libarcher.so)
[ -f "$archer" ] || archer=$(ls /usr/lib/llvm-*/lib/libarcher.so 2>/dev/null | head -1)
[ -f "$archer" ] || { echo "libarcher.so not found (the libomp package of clang)"; exit 1; }

run="$work/channel"
rm -rf "$run"
cp -r cases/channel "$run"
sed -i "s/^K 1 .*/K 1 $iterations/" "$run/control"
echo "F 206 $threads" >>"$run/control"
[ -n "${TSAN_CONTROL:-}" ] && printf '%b\n' "$TSAN_CONTROL" >>"$run/control"
start=$(date +%s.%N)
(cd "$run" && OMP_NUM_THREADS=$threads OMP_TOOL_LIBRARIES="$archer" ARCHER_OPTIONS="verbose=1" \
  TSAN_OPTIONS="ignore_noninstrumented_modules=1 suppressions=$root/bench/tsan.supp history_size=4" \
  "$root/$build/korvu-batch" >"$work/stdout" 2>"$work/stderr")
rc=$?
seconds=$(echo "$(date +%s.%N) - $start" | bc)
grep -q 'Archer detected OpenMP application with TSan' "$work/stdout" "$work/stderr" ||
  echo "warning: Archer was not loaded: reports inside the OpenMP runtime's barriers are not real races"
reports=$(grep -c '^WARNING: ThreadSanitizer' "$work/stderr")
printf 'exit %s, %.0f s, %s ThreadSanitizer reports (%s threads, %s outer iterations%s)\n' "$rc" "$seconds" "$reports" \
  "$threads" "$iterations" "${TSAN_CONTROL:+, $TSAN_CONTROL}"
grep -m1 'Solution\|converged' "$run/boogie"
# Each report by its first two frames of our own code (the two sides of the race).
awk '/^WARNING: ThreadSanitizer/ {n++; k=0} /^    #[0-9]+ / && n && k<2 && $0 ~ /src\// {sub(/.*src\//, "src/"); sub(/ \(korvu-batch.*/, ""); a[n]=a[n] " | " $0; k++} END {for (i in a) print a[i]}' \
  "$work/stderr" | sort | uniq -c | sort -rn | head -40
[ "$reports" -eq 0 ]
