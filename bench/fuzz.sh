#!/bin/bash
# Runs the libFuzzer harnesses of the file readers (fuzz/) for a given time each.
#
# Usage: bench/fuzz.sh [SECONDS] [HARNESS ...]
#   SECONDS   time per harness (default 3600)
#   HARNESS   control unstruc levels side timei koosurf result bedres fullstate points restarts
#             bedpoints operations wlinit (default: all)
# Environment:
#   FUZZ_JOBS   harnesses run at the same time (default 1; the machine is shared)
#   FUZZ_BUILD  build directory of the clang build (default build-fuzz)
#   FUZZ_WORK   corpora, logs and findings (default $FUZZ_BUILD/fuzz-work)
#
# Builds the harnesses with clang (-DKORVU_FUZZ=ON: address, undefined and float-cast-overflow
# sanitizers), grows each corpus from the seeds in fuzz/corpus/<harness> and the example cases,
# and prints per harness the inputs tried, the coverage and the findings. A crash, a sanitizer
# report or an input that runs longer than 10 s is written to $FUZZ_WORK/<harness>/findings and
# makes the script end with 1.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
seconds=${1:-3600}
shift || true
all="control unstruc levels side timei koosurf result bedres fullstate points restarts bedpoints operations wlinit"
harnesses=${*:-$all}
jobs=${FUZZ_JOBS:-1}
build=${FUZZ_BUILD:-build-fuzz}
work=$(realpath -m "${FUZZ_WORK:-$build/fuzz-work}")
mkdir -p "$work"

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DKORVU_FUZZ=ON \
  -DKORVU_TESTS=OFF -DKORVU_GUI=OFF >"$work-build.log" 2>&1 || { tail -30 "$work-build.log"; exit 1; }
targets=""
for h in $harnesses; do targets="$targets fuzz_$h"; done
cmake --build "$build" -j"${FUZZ_BUILD_JOBS:-4}" --target $targets >>"$work-build.log" 2>&1 || { tail -30 "$work-build.log"; exit 1; }

# Seeds beyond the committed corpus: the example cases' own files.
seed_cases() {
  local h=$1 dir=$2 f
  case $h in
    control) for f in cases/*/control; do cp "$f" "$dir/case_$(basename "$(dirname "$f")")"; done ;;
    unstruc) for f in cases/*/unstruc; do cp "$f" "$dir/case_$(basename "$(dirname "$f")")"; done ;;
    koosurf) for f in cases/*/koosurf; do (echo koosurf; cat "$f") > "$dir/case_$(basename "$(dirname "$f")")"; done ;;
    result) for f in cases/*/result; do (echo result; cat "$f") > "$dir/case_$(basename "$(dirname "$f")")"; done ;;
    bedres) for f in cases/*/bedres; do cp "$f" "$dir/case_$(basename "$(dirname "$f")")"; done ;;
  esac
}

run_one() {
  local h=$1 dir="$work/$h"
  # Findings of an earlier run are kept aside; this run counts its own.
  if [ -n "$(ls "$dir/findings" 2>/dev/null)" ]; then
    rm -rf "$dir/findings.previous"
    mv "$dir/findings" "$dir/findings.previous"
  fi
  mkdir -p "$dir/corpus" "$dir/seeds" "$dir/findings"
  cp -r "$root/fuzz/corpus/$h/." "$dir/seeds/" 2>/dev/null
  seed_cases "$h" "$dir/seeds"
  # Readers read whole files; the largest example grid is far beyond what the fuzzer mutates
  # well, so inputs are kept to 64 kB (longer seeds are cut).
  (cd "$dir" && "$root/$build/fuzz/fuzz_$h" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2560 \
    -max_len=65536 -dict="$root/fuzz/numbers.dict" -print_final_stats=1 -artifact_prefix="$dir/findings/" "$dir/corpus" "$dir/seeds" \
    > "$dir/log" 2>&1)
  local rc=$?
  local runs cov ft corp findings
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log" | grep -o '[0-9]*$')
  cov=$(grep -E '^#[0-9]+' "$dir/log" | tail -1 | grep -o 'cov: [0-9]*' | grep -o '[0-9]*')
  ft=$(grep -E '^#[0-9]+' "$dir/log" | tail -1 | grep -o 'ft: [0-9]*' | grep -o '[0-9]*')
  corp=$(grep -E '^#[0-9]+' "$dir/log" | tail -1 | grep -o 'corp: [0-9]*/[0-9a-zA-Z]*' | cut -d' ' -f2)
  slowest=$(grep -o 'stat::slowest_unit_time_sec: *[0-9]*' "$dir/log" | grep -o '[0-9]*$')
  findings=$(ls "$dir/findings" | wc -l)
  printf '%-8s %6ss  inputs %10s  cov %6s  ft %7s  corpus %-12s slowest %3ss  findings %s  (exit %s)\n' \
    "$h" "$seconds" "${runs:-?}" "${cov:-?}" "${ft:-?}" "${corp:-?}" "${slowest:-?}" "$findings" "$rc" | tee "$dir/summary"
  [ "$rc" -eq 0 ] && [ "$findings" -eq 0 ]
}

status=0
running=0
pids=""
for h in $harnesses; do
  run_one "$h" &
  pids="$pids $!"
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || status=1
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n || status=1
  running=$((running - 1))
done
if [ "$status" -ne 0 ]; then
  echo "Findings or a failed run: see $work/<harness>/log and findings/"
  for h in $harnesses; do
    ls "$work/$h/findings" 2>/dev/null | sed "s|^|  $h: |"
    grep -m3 -E 'ERROR: |runtime error|SUMMARY' "$work/$h/log" 2>/dev/null | sed "s|^|  $h: |"
  done
fi
exit $status
