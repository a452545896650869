#!/bin/bash
# Writes the grid "unstruc" of this case and its converged flow, "result" and "bedres", from
# which "control" starts the sediment run: a straight channel 30 m long, 1 m wide and 0.2 m
# deep in 60 x 2 water columns of 0.5 m x 0.5 m with 8 cells each, 0.1 m3/s (0.5 m/s), Strickler 50.
# The flow is computed by "F 2 UWX" in a scratch directory (about 4400 iterations); the restart
# files it writes, "result.end" and "bedres.t", are kept under the names the reader opens.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
batch="${KORVU_BATCH:-$here/../../build/korvu-batch}"
python3 "$here/../../scripts/make_channel.py" 60 2 8 --dx 0.5 --dy 0.5 --depth 0.2 --discharge 100 -o "$here/unstruc" > /dev/null
work=$(mktemp -d /tmp/korvu-sediment-flow-XXXXXX)
cp "$here/unstruc" "$work/"
sed -e 's/^F 2 .*/F 2 UWX/' -e 's/^K 1 .*/K 1 8000/' -e '/^F 37 /d' -e '/^F 33 /d' "$here/control" > "$work/control"
(cd "$work" && "$batch")
grep -q "Solution converged" "$work/boogie"
cp "$work/result.end" "$here/result"
cp "$work/bedres.t" "$here/bedres"
rm -rf "$work"
