#!/bin/bash
# The example channel on a full file system: a tmpfs of a chosen size holds the case with the
# files of an earlier, shorter run ("result.end", "bedres.t", "alldata.0" and the grid file
# "unstruc"), and korvu-batch runs tasks that rewrite all of them (F 2 UWMHJX: the flow, the
# result files, the grid file, the full state). For each size, between the case alone and the
# case with every new file, the run must end non-zero with "cannot write file '...'" in "boogie"
# (or on standard error when the log itself could not be written), or end 0 with every file
# written, and every file that was there before must be the earlier file or the new whole one.
# Needs root (mount). The file-size limit twin of this is the test
# WriteFailure.FileSizeLimitEndsEveryWritingTask.
#
# Usage: bench/full_disk.sh [STEPS]     (default 16 sizes)
# Environment: FULL_DISK_BATCH (default build/korvu-batch), FULL_DISK_WORK (default /tmp/korvu-full-disk)
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
steps=${1:-16}
batch=$(realpath "${FULL_DISK_BATCH:-build/korvu-batch}")
work=${FULL_DISK_WORK:-/tmp/korvu-full-disk}
rm -rf "$work" && mkdir -p "$work/earlier" "$work/complete" "$work/mnt"
export OMP_NUM_THREADS=${OMP_NUM_THREADS:-2}

cp cases/channel/control cases/channel/unstruc "$work/earlier/"
sed -i 's/^F 2 .*/F 2 UWMJX/; s/^K 1 .*/K 1 2/' "$work/earlier/control"
(cd "$work/earlier" && "$batch" >/dev/null 2>&1) || { echo "the earlier run failed"; exit 1; }
rm -f "$work/earlier/boogie"
sed -i 's/^F 2 .*/F 2 UWMHJX/; s/^K 1 .*/K 1 5/' "$work/earlier/control"
cp "$work/earlier/"* "$work/complete/"
(cd "$work/complete" && "$batch" >/dev/null 2>&1) || { echo "the complete run failed"; exit 1; }

before_kb=$(du -sk "$work/earlier" | cut -f1)
after_kb=$(du -sk "$work/complete" | cut -f1)
# From the case alone to room for the earlier files and every new one beside them.
lo=$((before_kb + 8)) hi=$((before_kb + after_kb + 64))
bad=0
printf '%8s %6s %-40s %s\n' "size_kB" "exit" "message" "files"
for ((s = 0; s < steps; ++s)); do
  size=$((lo + (hi - lo) * s / (steps - 1)))
  mount -t tmpfs -o size=${size}k tmpfs "$work/mnt" || { echo "mount failed (needs root)"; exit 1; }
  cp "$work/earlier/"* "$work/mnt/"
  (cd "$work/mnt" && "$batch" >/dev/null 2>"$work/stderr")
  rc=$?
  [ $rc -gt 127 ] && rc=$((rc - 256))
  said=$(cat "$work/mnt/boogie" "$work/stderr" 2>/dev/null | grep -o "cannot write file '[^']*'" | head -1)
  verdict=ok
  for f in "$work/earlier/"*; do
    n=$(basename "$f")
    if [ ! -f "$work/mnt/$n" ]; then verdict="$n gone"; break; fi
    cmp -s "$f" "$work/mnt/$n" || cmp -s "$work/complete/$n" "$work/mnt/$n" || { verdict="$n cut"; break; }
  done
  if [ $rc -eq 0 ]; then
    for f in "$work/complete/"*; do
      n=$(basename "$f")
      [ "$n" = boogie ] && continue
      cmp -s "$f" "$work/mnt/$n" || { verdict="exit 0 but $n not whole"; break; }
    done
  elif [ -z "$said" ]; then
    verdict="no 'cannot write file' line"
  fi
  [ "$verdict" = ok ] || bad=$((bad + 1))
  printf '%8s %6s %-40s %s\n' "$size" "$rc" "${said:--}" "$verdict"
  umount "$work/mnt"
done
echo "$steps sizes, $bad faults"
[ $bad -eq 0 ]
