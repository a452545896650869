#!/bin/bash
# Steady free surfaces against the rigid lid of the same case. Channels of 20 x 6 grid points
# (16 m along, 2 m across, 10 m wide, frictionless side walls): the normal depth on two slopes
# (1/1024, 1/512) and two roughnesses (Strickler 50, 30), an M1 and an M2 curve behind an
# outlet level held 1.25 and 0.8 times the normal depth, a channel whose last grid line across
# is a dry bank 1.5 m high, and a reservoir on that section held three times its normal depth
# at the outlet, its shore line on the bank's slope. Each case runs twice with the solver
# lines of cases/free_surface_channel (the rigid-lid channel's K 3 and K 5, its level method
# F 36, its G 6 RefRelax (0.5), the reference column at the outlet, the surface slope between
# neighbouring points held below F 148):
#   lid: the surface fixed at the reference levels (no F 36, no G 6);
#   free: the free surface from a horizontal start at the outlet level (rows "flat"), and
#         from a start 0.3 m above the reference upstream of the outlet column, whose level
#         the reference column holds ("high").
# Printed per case: iterations and seconds of both (whole process), their ratios, the
# free run's surface updates and regrids, and the largest difference between the free
# run's levels and the reference (the normal depth; for M1, M2 and the reservoir a
# standard step with the friction slope of the same law over the wet section; the bank
# section's conveyance summed over its verticals, each at its own depth) over the
# wet grid points of the lines 4 to 17 (the inflow and outflow lines are set by the groups),
# hn/hS: the reference's normal depth over Strickler's, and lid_SfS: the friction slope the
# 3D flow needs at the reference levels over the bed slope (1 where its bed law gives the
# reference's friction; the free surface settles deeper where it is above 1, shallower below).
#
# The reference's resistance law (BENCH_REFLAW): "keulegan" (the default), the rough-channel
# log law U / u* = 5.75 log10(12.2 R / ks) with the roughness height ks = (26 / Strickler)^6
# that the bed's wall law takes, or "strickler", U = Strickler R^(2/3) Sf^(1/2). The two agree
# within 0.5 % of the depth where the depth is some fifty times ks (Strickler 50 in 1 m of
# water) and part by 8 to 9 % at two ks (Strickler 30), where the 3D flow follows the log law.
#
# BENCH_SURFACE gives the level method's lines in place of the example's F 36 line ("\n"
# between lines), BENCH_REFRELAX the G 6 RefRelax (the example's), BENCH_CASES the case names to run (all),
# BENCH_REFLAW the reference's resistance law (keulegan),
# BENCH_SOLVER=none leaves the example's solver lines out (the data sets' defaults),
# BENCH_RISE the high start's rise in m (0.3), BENCH_MAX_ITER the K 1 iterations (20000).
#
# Usage: bash bench/free_surface.sh
#        BENCH_SURFACE='F 36 4\nF 323 1' BENCH_REFRELAX=0.1 bash bench/free_surface.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
tool="$root/build/bench_free_surface_levels"
[ -x "$tool" ] || { echo "build first: cmake --build build --target bench_free_surface_levels" >&2; exit 1; }
work=$(mktemp -d)
[ -n "${BENCH_KEEP:-}" ] && echo "cases in $work" >&2 || trap 'rm -rf "$work"' EXIT
solver=$(grep -E '^(K (3|4|5)|F 148) ' "$root/cases/free_surface_channel/control")
[ "${BENCH_SOLVER:-example}" = none ] && solver=""
surface=${BENCH_SURFACE:-$(grep -E '^F 36 ' "$root/cases/free_surface_channel/control")}
refrelax=${BENCH_REFRELAX:-$(awk '$1 == "G" && $2 == 6 {print $6}' "$root/cases/free_surface_channel/control")}
reflaw=${BENCH_REFLAW:-keulegan}
case "$reflaw" in keulegan|strickler) ;; *) echo "BENCH_REFLAW: keulegan or strickler" >&2; exit 1 ;; esac

# case: name fall(1/slope) strickler q kind(normal|m1|m2|bank|reservoir)
cases="nd_s1024_k50 1024 50 15.625 normal
nd_s1024_k30 1024 30 9.375 normal
nd_s512_k50 512 50 15.625 normal
nd_s512_k30 512 30 9.375 normal
m1_s1024_k50 1024 50 10.772 m1
m2_s1024_k50 1024 50 10.772 m2
bank_s1024_k50 1024 50 12.0 bank
res_s1024_k50 1024 50 3.0 reservoir"

# Writes koosurf ($1 dir, $2 lid|free|high) and ref.txt (reference level per grid line i).
geometry() {
  python3 "$root/bench/channel_case.py" "$@"
}

run() {  # $1 dir $2 lid|free, prints "iters seconds"
  local dir=$1 start end out
  start=$(date +%s.%N)
  out=$(cd "$dir" && "$tool" 2>/dev/null) || true
  end=$(date +%s.%N)
  echo "$out" >"$dir/levels.txt"
  local it conv=no
  it=$(echo "$out" | sed -n 's/^iter \([0-9]*\)/\1/p')
  # A run that ended the process (a divergence) printed nothing: its last logged iteration.
  [ -n "$it" ] || it=$(sed -n 's/^Iter: \([0-9]*\),.*/\1/p' "$dir/boogie" | tail -1)
  grep -q "^Solution converged" "$dir/boogie" && conv=yes
  printf "%s %.2f %s\n" "${it:-?}" "$(echo "$end - $start" | bc)" "$conv"
}

printf "%-15s %-5s %7s %6s %4s %7s %6s %4s %7s %7s %7s %7s %9s %6s %8s\n" case start lid_it lid_s conv free_it free_s conv it_ratio s_ratio updates regrids max_dz_m hn/hS lid_SfS
sum_lid_it=0 sum_free_it=0 sum_lid_s=0 sum_free_s=0
while read -r name fall K q kind; do
 [ -n "${BENCH_CASES:-}" ] && [[ " $BENCH_CASES " != *" $name "* ]] && continue
 for startmode in flat high; do
  free=free; [ "$startmode" = high ] && free=high
  for mode in lid $free; do
    dir="$work/$name-$mode"
    mkdir -p "$dir"
    geometry "$dir" "$mode" "$fall" "$K" "$q" "$kind" "$reflaw"
    {
      echo "T $name $mode"
      echo "G 1 22 8 6 1"
      echo "W 1 $K"
      echo "F 70 1"
      echo "F 314 1 1"
      echo "F 237 1 $q"
      echo "F 237 2 $q"
      echo "K 1 ${BENCH_MAX_ITER:-20000} 20"
      echo "F 2 YW"
      printf '%s\n' "$solver"
      if [ "$mode" != lid ]; then
        printf '%b\n' "$surface"
        echo "F 91 20 4"
        echo "G 6 1 0 0 $refrelax 0.01"
      fi
    } >"$dir/control"
  done
  read -r lit ls lconv < <(run "$work/$name-lid")
  read -r fit fs fconv < <(run "$work/$name-$free")
  fsline=$(grep "^Free surface:" "$work/$name-$free/boogie" | tail -1 || true)
  upd=$(echo "$fsline" | sed -n 's/Free surface: \([0-9]*\) updates, \([0-9]*\) regrids.*/\1/p')
  reg=$(echo "$fsline" | sed -n 's/Free surface: \([0-9]*\) updates, \([0-9]*\) regrids.*/\2/p')
  dz=$(python3 - "$work/$name-$free" <<'PY'
import sys
d = sys.argv[1]
ref = dict((int(a), float(b)) for a, b in (l.split() for l in open(d + "/ref.txt")))
worst = 0.0
for l in open(d + "/levels.txt"):
    p = l.split()
    if len(p) < 5 or p[0] != "level": continue
    i, bed, z = int(p[1]), float(p[3]), float(p[4])
    if 4 <= i <= 17 and z > bed + 0.01 and ref[i] > bed:
        worst = max(worst, abs(z - ref[i]))
print("%.4f" % worst)
PY
)
  # The friction slope the 3D flow needs at the reference depth, from the fall of the lid run's
  # pressure along the top cells of lines 5 to 16 (the pressure is piezometric: a uniform flow
  # that follows the reference's law exactly falls by rho g S), over the bed slope.
  sfs=$(python3 - "$work/$name-lid" "$fall" <<'PY'
import sys
d, fall = sys.argv[1], float(sys.argv[2])
pts = []
for l in open(d + "/levels.txt"):
    p = l.split()
    if len(p) == 4 and p[0] == "ptop" and 5 <= int(p[1]) <= 16:
        pts.append((float(p[2]), float(p[3])))
n = len(pts)
mx = sum(x for x, _ in pts) / n
my = sum(y for _, y in pts) / n
g = sum((x - mx) * (y - my) for x, y in pts) / sum((x - mx) ** 2 for x, _ in pts)
print("%.3f" % (-g / 9810.0 * fall))
PY
)
  itr=$(echo "scale=2; $fit / $lit" | bc)
  sr=$(echo "scale=2; $fs / $ls" | bc)
  printf "%-15s %-5s %7s %6s %4s %7s %6s %4s %7s %7s %7s %7s %9s %6s %8s\n" "$name" "$startmode" "$lit" "$ls" "$lconv" "$fit" "$fs" "$fconv" "$itr" "$sr" "${upd:-0}" "${reg:-0}" "$dz" "$(cat "$work/$name-lid/hn.txt")" "$sfs"
  sum_lid_it=$((sum_lid_it + lit)); sum_free_it=$((sum_free_it + fit))
  sum_lid_s=$(echo "$sum_lid_s + $ls" | bc); sum_free_s=$(echo "$sum_free_s + $fs" | bc)
 done
done <<<"$cases"
printf "sum: lid %d iterations %.2f s, free %d iterations %.2f s, ratios %.2f and %.2f\n" "$sum_lid_it" "$sum_lid_s" \
  "$sum_free_it" "$sum_free_s" "$(echo "scale=4; $sum_free_it / $sum_lid_it" | bc)" "$(echo "scale=4; $sum_free_s / $sum_lid_s" | bc)"
