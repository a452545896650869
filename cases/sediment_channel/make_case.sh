#!/bin/bash
# Writes the grid "unstruc" of this case and its converged flow, "result" and "bedres", from
# which "control" starts the sediment run: a straight channel 30 m long, 1 m wide and 0.2 m
# deep in 60 x 2 water columns of 0.5 m x 0.5 m with 8 cells each, 0.1 m3/s (0.5 m/s), Strickler 50.
# The flow is computed by "F 2 UWX" in a scratch directory (about 4400 iterations); the restart
# files it writes, "result.end" and "bedres.t", are kept under the names the reader opens.
#
# The outlet is a zero-gradient outflow (F 263 2 1): the developed velocity profile leaves as it
# arrives. With the default (one outflow velocity over the depth) the water speeds up next to
# the bed in the last column, its bed shear is 1.83 Pa against 1.65 Pa in the reach, and the
# last column scours 3 to 6 cm in 600 s, which the sediment balance shows as a reach that
# erodes by a third of its feed.
#
# The sand is fed at the reach's transport capacity (M 1 1 0.00073), so the developed reach
# neither fills nor scours. By hand, at the reach's bed shear of 1.654 Pa (u* = 0.0407 m/s):
# Shields parameter 0.0351 from the curve at u* d / nu = 8.1, tau_c = 0.114 Pa, T = 13.6,
# D* = 5.06, van Rijn's reference concentration 0.015 d T^1.5 / (D*^0.3 a) = 0.00737 at the
# centre of the bottom cell (a = 0.0125 m); the bottom cell (0 to 0.025 m) carries it over its
# height, the Rouse profile (Z = w / (0.4 u*) = 1.54) above it, both over the logarithmic
# velocity profile (ks = 0.02 m) of 0.5 m/s: 73 cm3/s per metre of width, a discharge-weighted
# concentration of 0.00073. The program carries 0.00073 in the developed reach. (The Rouse
# profile from a upward alone gives 0.00039: 8 cells over the depth hold the near-bed peak in
# one cell.) The sand enters with one concentration over the depth, weighted like the water
# (F 202), while the reach carries 0.0074 in its bottom cells: the inflow column's bed gives
# the difference and the upper water drops its surplus over the next 8 m: in 600 s the inflow
# column scours 4 cm, the next 1 cm, and up to 5 mm settle downstream; the reach as a whole
# keeps its bed (0.15 % of the sand fed settles once the suspension has filled, after 100 s).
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
