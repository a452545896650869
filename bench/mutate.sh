#!/bin/bash
# Mutation runs of korvu-batch under the address and undefined-behaviour sanitizers: the
# input files of the example cases and of cases made from them (control, unstruc, koosurf,
# result, bedres, alldata, timei, con2res, fracres, geodata, bedrough, interpol; the cases'
# outer iterations cut to a few steps) are damaged one per run (bytes flipped, the file cut at
# a line or a byte, lines dropped, doubled, swapped or added, a number replaced by NaN,
# infinity, a huge or an out-of-range value or moved by one, an empty file, a byte-order mark,
# a directory, a dangling link or a link to /dev/null in place of an input, a directory in
# place of a file the run writes) and each run is judged: a crash or sanitizer report, a run
# past the timeout, exit 0 after a refusal in "boogie" or with a directory or a link in place
# of a file, a NaN or infinity in a file the run wrote, a file created through a link. See
# bench/mutate.py.
#
# Usage: bench/mutate.sh [RUNS] [JOBS]       (default 5000 runs, 6 at a time)
# Environment:
#   MUTATE_BUILD    build directory of the sanitizer build (default build-fuzz: the clang build of
#                   bench/fuzz.sh, address, undefined and float-cast-overflow sanitizers, no
#                   recovery; korvu-batch is one more target of it)
#   MUTATE_WORK     runs.tsv, the findings and the base cases (default $MUTATE_BUILD/mutate-work)
#   MUTATE_SEED     seed of the mutations (default 1); run n of a seed is always the same
#   MUTATE_FIRST    number of the first run (default 1)
#   MUTATE_TIMEOUT  seconds per run (default 60)
#   MUTATE_BATCH    a korvu-batch already built (e.g. build/korvu-batch of the Release build):
#                   used as it is, nothing is built
#   MUTATE_BASES, MUTATE_KINDS, MUTATE_FILES  only these base cases / mutations / input files
#                   (comma separated; see mutate.py)
# Ends with 1 when a run was flagged; its directory stays in $MUTATE_WORK/findings.
set -uo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5000}
jobs=${2:-6}
build=${MUTATE_BUILD:-build-fuzz}
work=$(realpath -m "${MUTATE_WORK:-$build/mutate-work}")
mkdir -p "$work"
batch=${MUTATE_BATCH:-}
if [ -z "$batch" ]; then
  cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release -DKORVU_FUZZ=ON \
    -DKORVU_TESTS=OFF -DKORVU_GUI=OFF >"$work/build.log" 2>&1 &&
    cmake --build "$build" -j"${MUTATE_BUILD_JOBS:-4}" --target korvu-batch >>"$work/build.log" 2>&1 ||
    { tail -30 "$work/build.log"; exit 1; }
  batch=$(pwd)/$build/korvu-batch
fi
exec python3 bench/mutate.py --batch "$(realpath "$batch")" --work "$work" --runs "$runs" --jobs "$jobs" \
  --seed "${MUTATE_SEED:-1}" --first "${MUTATE_FIRST:-1}" --timeout "${MUTATE_TIMEOUT:-60}" \
  ${MUTATE_BASES:+--bases "$MUTATE_BASES"} ${MUTATE_KINDS:+--kinds "$MUTATE_KINDS"} ${MUTATE_FILES:+--files "$MUTATE_FILES"}
