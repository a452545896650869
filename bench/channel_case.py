"""The free-surface benchmarks' cases: a straight sloping channel on a grid of ni x nj points
(dx along, dy across, frictionless side walls), its start surface "koosurf" and the levels a
hydraulic engineer would expect of it, "ref.txt" (one reference level per grid line i), and
"hn.txt" (the reference's normal depth over Strickler's).

Kinds: "normal" (uniform flow), "m1" and "m2" (the outlet held 1.25 and 0.8 times the normal
depth; "held": at the level of a horizontal start given), "bank" (the last grid line across a bank 1.5 m high), "reservoir" (the bank channel held
1.2 m deep at the outlet, its shore line on the bank's slope) and "lake" (a flat bed, a bank
rising 1.5 m a grid line from the fifth line across, the water at rest 2 m deep; fall is not
used and the reference is the still level).

Start surfaces (mode): "lid" the reference levels, "free" horizontal at the outlet column's
level (or at the level given), "high" rise metres above the reference upstream of the outlet column.

Command line (bench/free_surface.sh): channel_case.py dir mode fall strickler q kind law,
the rise from BENCH_RISE (0.3), the grid 20 x 6 points of 16 m x 2 m.
"""
import math
import os
import sys

LAKE_LEVEL = 12.0


def end_levels(out):
    """The levels bench_free_surface_levels printed: {(i, j): (bed, level)}."""
    levels = {}
    for line in out.splitlines():
        t = line.split()
        if t and t[0] == "level":
            levels[(int(t[1]), int(t[2]))] = (float(t[3]), float(t[4]))
    return levels


def write(d, mode, fall, K, q, kind, law, ni=20, nj=6, dx=16.0, dy=2.0, rise=0.3, level=None):
    S = 1.0 / fall if kind != "lake" else 0.0
    bank = kind in ("bank", "reservoir")  # the last grid line across is a bank 1.5 m high
    flat = (nj - 2) * dy  # the bank channel's bed width at the foot of the bank

    def bed(i, j):
        if kind == "lake":
            return 10.0 + (1.5 * (j - 4) if j > 4 else 0.0)
        z = 10.0 - (i - 1) * dx * S
        return z + (1.5 if bank and j == nj else 0.0)

    def section(h):  # area and wetted perimeter at depth h over the channel bed (walls frictionless)
        if not bank:
            return (nj - 1) * dy * h, (nj - 1) * dy
        w = min(h, 1.5) * dy / 1.5  # the bank's slope reaches dy across at its top
        a = flat * h + 0.5 * w * min(h, 1.5) + max(h - 1.5, 0.0) * dy
        return a, flat + math.hypot(w, min(h, 1.5))

    ks = (26.0 / K) ** 6  # the roughness height the wall law takes for Strickler's K

    def unit_conveyance(dd):  # discharge per metre of width per unit root of the friction slope
        if law == "strickler":
            return K * dd ** (5.0 / 3.0) if dd > 0.0 else 0.0
        # Keulegan's rough-channel law U / u* = 5.75 log10(12.2 d / ks), u* = sqrt(g d Sf)
        return dd * math.sqrt(9.81 * dd) * 5.75 * math.log10(12.2 * dd / ks) if 12.2 * dd > ks else 0.0

    def conveyance(h):  # discharge per unit root of the friction slope at depth h
        if not bank:
            return (nj - 1) * dy * unit_conveyance(h)
        # The bank section as verticals side by side, each with its own depth (on the bank's
        # slope h - 1.5 x / dy, x the distance from its foot): the 3D flow carries its discharge
        # where the water is deep, which one hydraulic radius of the whole section does not see.
        n = 400
        return flat * unit_conveyance(h) + sum(
            unit_conveyance(h - 1.5 * (k + 0.5) / n) for k in range(n)) * dy / n

    def normal_depth(qof):
        lo, hi = 0.01, 5.0
        for _ in range(200):
            m = 0.5 * (lo + hi)
            lo, hi = (m, hi) if qof(m) < q else (lo, m)
        return 0.5 * (lo + hi)

    def strickler_q(h):
        a, p = section(h)
        return K * a * (a / p) ** (2.0 / 3.0) * math.sqrt(S)

    ref = {}
    if kind == "lake":
        hn = LAKE_LEVEL - bed(1, 1)
        ratio = 1.0
        for i in range(1, ni + 1):
            ref[i] = LAKE_LEVEL
    else:
        hn = normal_depth(lambda h: conveyance(h) * math.sqrt(S))
        ratio = hn / normal_depth(strickler_q)
    with open(d + "/hn.txt", "w") as f:  # the reference's normal depth over Strickler's
        f.write("%.4f\n" % ratio)
    # The outlet depth: 1.25 (M1) or 0.8 (M2) times the normal depth, or a reservoir held 1.2 m
    # deep at the outlet (three times its normal depth), whose shore line climbs the bank's
    # slope as the water deepens towards the outlet; otherwise the normal depth everywhere.
    outlet = {"m1": 1.25 * hn, "m2": 0.8 * hn, "reservoir": 1.2}.get(kind)
    if kind == "held":  # the outlet held at the horizontal start's level: a backwater curve
        outlet = level - bed(ni, 1)
    if outlet is not None:
        # A standard step of the energy equation up from the outlet, velocity head included,
        # the friction slope the mean of both ends' (of the reference's law, over the whole
        # section).
        def E(z, hh):
            a, _ = section(hh)
            return z + hh + (q / a) ** 2 / 19.62

        def sf(hh):
            return (q / conveyance(hh)) ** 2

        h = outlet
        ref[ni] = bed(ni, 1) + h
        for i in range(ni - 1, 0, -1):
            z0 = bed(i + 1, 1)
            z1 = bed(i, 1)
            h1 = h
            for _ in range(200):
                f = E(z1, h1) - E(z0, h) - 0.5 * (sf(h1) + sf(h)) * dx
                dh = 1e-6
                g = (E(z1, h1 + dh) - 0.5 * (sf(h1 + dh) + sf(h)) * dx - E(z0, h) - f) / dh
                h1 -= f / g
            h = h1
            ref[i] = z1 + h
    elif kind != "lake":
        for i in range(1, ni + 1):
            ref[i] = bed(i, 1) + hn

    def start(i):  # horizontal (at the outlet level unless given), or rise metres above the reference upstream of it
        flat = level if level is not None else 0.5 * (ref[ni - 1] + ref[ni])  # the outlet column's level, which it holds
        return flat if mode == "free" else (ref[i] + rise if i < ni - 1 else ref[i])

    with open(d + "/koosurf", "w") as f:
        for i in range(1, ni + 1):
            for j in range(1, nj + 1):
                lvl = ref[i] if mode == "lid" else start(i)
                f.write("%d %d %.6f %.6f %.7f %.7f\n" % (i, j, (i - 1) * dx, (j - 1) * dy, bed(i, j), lvl))
    with open(d + "/ref.txt", "w") as f:
        for i in range(1, ni + 1):
            f.write("%d %.6f\n" % (i, ref[i]))
    return ref, hn, bed


if __name__ == "__main__":
    a = sys.argv
    write(a[1], a[2], float(a[3]), float(a[4]), float(a[5]), a[6], a[7], rise=float(os.environ.get("BENCH_RISE", "0.3")))
