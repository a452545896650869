#!/usr/bin/env python3
"""Writes "koosurf" and "control" of one of eight further river beds for bench/run_rivers.sh,
built like the cases of cases/rivers (one structured block, i along the flow, j across it,
the water surface flat at 10 m under a rigid lid, the discharge in on the first grid line of
i and out on the last, the default grid generator; a point whose bed lies above the water
surface is dry).

  riffles      straight reach 24 m wide, pools 2.4 m deep and riffles 0.5 m deep in turn
               every 40 m, banks that dry 8 to 9 m from the centre
  bars         braided reach: two dry gravel bars side by side and a third behind them
               between them, dry banks
  abutments    bridge opening: dry abutments from both banks close the reach to half its
               width over 10 m, with a scour hole 3 m deep below the opening
  widening     reach whose wet width grows from 12 m to 24 m and back over 60 m, banks that
               dry, a thalweg that swings from one bank to the other
  scour        straight reach 1.2 m deep with a scour hole 3.5 m deep at one bank and a
               submerged bar 0.3 m deep opposite it
  terraces     reach with dry banks of unequal slope that step down in terraces, the
               north bank twice as steep as the south, the wet width narrowing by a third
  sidebar      one dry bar attached to the south bank over 25 m, the flow squeezed past it
               into a channel that deepens towards the north bank
  pier         bridge opening with one dry abutment on each bank and a dry pier in the
               middle of the opening, a scour hole on each side of the pier

Usage: python3 river_beds.py CASE DIR

It also draws beds from a seed for the option sweep (`drawn_bed`, `mirror_bed`, below).
"""
import math
import os
import sys

# The files are written as those of cases/rivers, by its writer.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cases", "rivers"))
import rivers  # noqa: E402

grid = rivers.rectangular


def bank(a, wet, full, slope):
    """Depth `full` within `wet` of the centre, falling by `slope` per metre beyond it."""
    return full if a <= wet else full - slope * (a - wet)


def riffles():
    def depth(x, y):
        full = 1.45 + 0.95 * math.cos(2 * math.pi * x / 40.0)  # 2.4 m pools at x = 0, 40, 80 m
        return bank(abs(y - 12.0), 6.0, full, full / 3.0 + 0.1)
    return dict(ni=41, nj=13, dx=2.5, dy=2.0, z=9, q=9.0, pts=grid(41, 13, 2.5, 2.0, depth))


def bars():
    def depth(x, y):
        d = bank(abs(y - 14.0), 10.0, 1.2, 0.5)
        for bx, by, rx, ry in ((35.0, 8.0, 9.0, 2.5), (35.0, 20.0, 9.0, 2.5), (62.0, 14.0, 8.0, 2.5)):
            r = math.hypot((x - bx) / rx, (y - by) / ry)
            d = min(d, -0.3 + 1.5 * max(0.0, r - 0.7))  # dry inside r < 0.9
        return d
    return dict(ni=41, nj=15, dx=2.5, dy=2.0, z=8, q=7.0, pts=grid(41, 15, 2.5, 2.0, depth))


def abutments():
    def depth(x, y):
        open_half = 4.0 if 45.0 <= x <= 55.0 else 10.0
        d = bank(abs(y - 12.0), open_half - 1.0, 1.5, 1.0)
        r = math.hypot((x - 62.0) / 8.0, (y - 12.0) / 4.0)
        if r < 1.0 and d > 0:
            d += 3.0 * (1.0 - r)  # scour hole below the opening
        return d
    return dict(ni=41, nj=13, dx=2.5, dy=2.0, z=9, q=8.0, pts=grid(41, 13, 2.5, 2.0, depth))


def widening():
    def depth(x, y):
        half = 6.0 + 6.0 * math.sin(math.pi * min(max((x - 20.0) / 60.0, 0.0), 1.0))
        centre = 14.0 + 3.0 * math.sin(2 * math.pi * x / 50.0) * (half - 6.0) / 6.0
        a = abs(y - centre)
        full = 1.0 + 0.8 * max(0.0, 1.0 - a / half)
        return bank(a, half - 1.5, full, 0.8)
    return dict(ni=41, nj=15, dx=2.5, dy=2.0, z=8, q=8.0, pts=grid(41, 15, 2.5, 2.0, depth))


def scour():
    def depth(x, y):
        d = bank(abs(y - 10.0), 7.0, 1.2, 0.6)
        r = math.hypot((x - 45.0) / 10.0, (y - 5.0) / 4.0)
        if r < 1.0:
            d += 2.3 * (1.0 - r * r)  # scour hole at the south bank
        r = math.hypot((x - 50.0) / 12.0, (y - 15.0) / 3.0)
        if r < 1.0:
            d -= 0.9 * (1.0 - r * r)  # bar at the north bank, 0.3 m under water at its top
        return d
    return dict(ni=41, nj=11, dx=2.5, dy=2.0, z=9, q=7.0, pts=grid(41, 11, 2.5, 2.0, depth))


def terraces():
    def depth(x, y):
        half = 8.0 - 2.5 * min(max((x - 30.0) / 40.0, 0.0), 1.0)
        n = y - 12.0
        slope = 1.0 if n > 0 else 0.5  # the north bank twice as steep
        d = bank(abs(n), half - 1.0, 1.4, slope)
        if d < 0.8 and d > 0.2:
            d = 0.5  # a terrace half a metre deep along both banks
        return d
    return dict(ni=41, nj=13, dx=2.5, dy=2.0, z=8, q=7.0, pts=grid(41, 13, 2.5, 2.0, depth))


def sidebar():
    def depth(x, y):
        d = bank(abs(y - 12.0), 9.0, 1.0 + 0.08 * y, 0.8)
        r = math.hypot((x - 50.0) / 12.5, (y - 4.0) / 4.5)
        return min(d, -0.3 + 1.8 * max(0.0, r - 0.75))  # dry inside r < 0.92
    return dict(ni=41, nj=13, dx=2.5, dy=2.0, z=8, q=7.0, pts=grid(41, 13, 2.5, 2.0, depth))


def pier():
    def depth(x, y):
        n = abs(y - 14.0)
        open_half = 6.0 if 45.0 <= x <= 52.5 else 11.0
        d = bank(n, open_half - 1.0, 1.5, 1.0)
        if 45.0 <= x <= 52.5 and n <= 1.0:
            return -0.5  # the pier
        for side in (-1.0, 1.0):
            r = math.hypot((x - 50.0) / 7.0, (y - 14.0 - 3.5 * side) / 2.5)
            if r < 1.0 and d > 0:
                d += 1.5 * (1.0 - r)  # scour hole beside the pier
        return d
    return dict(ni=41, nj=15, dx=2.5, dy=2.0, z=8, q=8.0, pts=grid(41, 15, 2.5, 2.0, depth))


CASES = dict(riffles=riffles, bars=bars, abutments=abutments, widening=widening, scour=scour,
             terraces=terraces, sidebar=sidebar, pier=pier)



# ---------------------------------------------------------------------------- drawn beds
#
# Beds drawn from a seed for the option sweep (bench/sweep.py): each a single structured block,
# i along the flow and j across it, written as "koosurf" lines (i, j, x, y, bed, water), with its
# mirror image across the channel (j reversed and the plan reflected, so that bends turn the other
# way). A bed draws some of: banks that cross the water line (gentle or steep), a single grid line
# standing dry part of the way across the reach, a sill across part of the width, pits and scour
# holes, islands and bars, a bend of one or two arcs, unequal column widths and lengths. A bed on
# which no wet columns lead from the first grid line of i to the last is drawn again (the next
# draw of the same seed's random stream), and the redraw is said.

KIND_SCALES = {
    # columns along, across, layers, depth (m), length and width of a column (m), speed (m/s),
    # water surface slope
    "flow": dict(ni=(12, 20), nj=(6, 10), z=(6, 8), depth=(0.7, 1.6), dx=(1.5, 3.0), dy=(0.8, 1.5),
                 speed=(0.25, 0.5), slope=0.0),
    "surface": dict(ni=(16, 24), nj=(5, 8), z=(5, 6), depth=(0.7, 1.2), dx=(3.0, 4.5), dy=(1.5, 2.5),
                    speed=(0.3, 0.5), slope=0.001),
    "sediment": dict(ni=(20, 28), nj=(5, 7), z=(6, 8), depth=(0.25, 0.4), dx=(0.8, 1.2), dy=(0.4, 0.6),
                     speed=(0.4, 0.6), slope=0.0),
}
FEATURES = ["bank", "steep_bank", "dry_line", "sill", "pit", "scour", "island", "bar", "bend1", "bend2",
            "unequal"]
WATER_LEVEL = 10.0
MAX_CELLS = 2000


def _spacing(rng, n, mean, unequal):
    """n - 1 column widths around `mean`; unequal: each drawn between 0.5 and 1.6 of it."""
    if not unequal:
        return [mean] * (n - 1)
    return [mean * rng.uniform(0.5, 1.6) for _ in range(n - 1)]


def _centre_line(s_pts, arcs):
    """Plan positions and headings of the centre line at the stations s_pts: straight, then
    `arcs` (list of (start, length, curvature)) in turn."""
    out = []
    x = y = th = 0.0
    prev = 0.0
    steps = 200
    for s in s_pts:
        # integrate the heading from prev to s in small steps
        for k in range(steps):
            a = prev + (s - prev) * k / steps
            b = prev + (s - prev) * (k + 1) / steps
            m = 0.5 * (a + b)
            kap = sum(c for st, ln, c in arcs if st <= m < st + ln)
            thm = th + kap * (m - a)
            x += (b - a) * math.cos(thm)
            y += (b - a) * math.sin(thm)
            th += kap * (b - a)
        prev = s
        out.append((x, y, th))
    return out


def _draw(rng, kind, force=()):
    sc = KIND_SCALES[kind]
    # every feature draws its number, so that a forced one leaves the stream of the others as it is
    feats = [f for f in FEATURES if rng.random() < 0.35 or f in force]
    if "bend1" in feats and "bend2" in feats:
        feats.remove("bend1" if "bend1" not in force else "bend2")
    ni = rng.randint(*sc["ni"])
    nj = rng.randint(*sc["nj"])
    z = rng.randint(*sc["z"])
    while (ni - 1) * (nj - 1) * z > MAX_CELLS:
        ni -= 1
    depth = rng.uniform(*sc["depth"])
    unequal = "unequal" in feats
    dxs = _spacing(rng, ni, rng.uniform(*sc["dx"]), unequal)
    dys = _spacing(rng, nj, rng.uniform(*sc["dy"]), unequal)
    s_pts = [sum(dxs[:i]) for i in range(ni)]
    n_pts = [sum(dys[:j]) for j in range(nj)]
    length, width = s_pts[-1], n_pts[-1]
    arcs = []
    if "bend1" in feats or "bend2" in feats:
        # the arcs over the middle of the reach, turning 45 to 90 degrees, the radius at least
        # twice the width
        n_arcs = 2 if "bend2" in feats else 1
        span = length * 0.6 / n_arcs
        turn = math.radians(rng.uniform(45.0, 90.0)) * rng.choice((-1.0, 1.0))
        kap = turn / span
        if abs(1.0 / kap) < 2.0 * width:
            kap = math.copysign(1.0 / (2.0 * width), kap)
        for a in range(n_arcs):
            arcs.append((length * 0.2 + a * span, span, kap * (1.0 if a == 0 else -1.0)))
    line = _centre_line(s_pts, arcs)
    # features in the channel's own coordinates s (along) and n (across, 0 to width)
    shapes = []
    if "bank" in feats or "steep_bank" in feats:
        side = rng.choice((0, 1))
        start = width * rng.uniform(0.55, 0.75)  # the bank begins
        rise = (depth + rng.uniform(0.1, 0.5) * depth) / ((width - start) * (0.4 if "steep_bank" in feats else 1.0))
        shapes.append(("bank", side, start, rise))
    if "dry_line" in feats:
        i = rng.randint(2, ni - 3)
        reach = rng.uniform(0.3, 0.6) * width
        shapes.append(("dry_line", i, rng.choice((0, 1)), reach))
    if "sill" in feats:
        s0 = length * rng.uniform(0.3, 0.7)
        shapes.append(("sill", s0, max(dxs) * 1.5, rng.choice((0, 1)), rng.uniform(0.4, 0.7) * width,
                       rng.uniform(0.4, 0.8) * depth))
    for f, sign in (("pit", 1.0), ("scour", 1.0)):
        if f in feats:
            shapes.append(("hole", length * rng.uniform(0.25, 0.75), width * rng.uniform(0.25, 0.75),
                           length * rng.uniform(0.06, 0.12), width * rng.uniform(0.15, 0.3),
                           depth * (rng.uniform(0.5, 1.0) if f == "pit" else rng.uniform(1.5, 2.5))))
    for f in ("island", "bar"):
        if f in feats:
            top = depth * rng.uniform(0.15, 0.4) if f == "island" else -depth * rng.uniform(0.2, 0.5)
            shapes.append(("mound", length * rng.uniform(0.3, 0.7), width * rng.uniform(0.3, 0.7),
                           length * rng.uniform(0.08, 0.15), width * rng.uniform(0.12, 0.25), depth + top))

    def bed_depth(i, j, s, n):
        d = depth
        for sh in shapes:
            if sh[0] == "bank":
                _, side, start, rise = sh
                a = n if side == 1 else width - n
                if a > start:
                    d -= rise * (a - start)
            elif sh[0] == "dry_line":
                _, li, side, reach = sh
                a = n if side == 0 else width - n
                if i == li and a <= reach + 1e-9:
                    d = min(d, -0.1)
            elif sh[0] == "sill":
                _, s0, ls, side, reach, h = sh
                a = n if side == 0 else width - n
                if abs(s - s0) <= 0.5 * ls and a <= reach:
                    d = min(d, depth - h)
            elif sh[0] == "hole":
                _, s0, n0, rs, rn, h = sh
                r = math.hypot((s - s0) / rs, (n - n0) / rn)
                if r < 1.0 and d > 0:
                    d += h * (1.0 - r * r)
            elif sh[0] == "mound":
                _, s0, n0, rs, rn, h = sh
                r = math.hypot((s - s0) / rs, (n - n0) / rn)
                if r < 1.0:
                    d -= h * (1.0 - r * r)
        return d

    pts = []
    for i in range(ni):
        cx, cy, th = line[i]
        water = WATER_LEVEL - sc["slope"] * s_pts[i]
        for j in range(nj):
            n = n_pts[j]
            off = n - 0.5 * width
            x = cx - off * math.sin(th)
            y = cy + off * math.cos(th)
            pts.append((i + 1, j + 1, x, y, water - bed_depth(i, j, s_pts[i], n), water))
    # the plan moved so that every coordinate is 0 or more (the mirror image reflects y in the
    # middle of the plan's extent)
    x0 = min(p[2] for p in pts)
    y0 = min(p[3] for p in pts)
    pts = [(i, j, round(x - x0, 6), round(y - y0, 6), round(zb, 6), round(w, 6)) for i, j, x, y, zb, w in pts]
    wet = _wet_path(pts, ni, nj)
    area = sum(max(0.0, p[5] - p[4]) for p in pts if p[0] == 1) / max(1, nj) * width
    q = rng.uniform(*sc["speed"]) * max(area, 0.05 * width * depth)
    return dict(ni=ni, nj=nj, z=z, q=round(q, 3), features=feats, pts=pts, wet=wet, width=width,
                length=length, kind=kind, reflect=max(p[3] for p in pts))


def _wet_path(pts, ni, nj, min_depth=0.05):
    """Whether the columns whose four corners hold water (min_depth at least) lead from the first
    column line of i to the last (through shared faces)."""
    depth = {(p[0], p[1]): p[5] - p[4] for p in pts}

    def wet(i, j):
        return all(depth[(i + a, j + b)] >= min_depth for a in (-1, 0) for b in (-1, 0))
    start = [(2, j) for j in range(2, nj + 1) if wet(2, j)]
    seen = set(start)
    todo = list(start)
    while todo:
        i, j = todo.pop()
        if i == ni:
            return True
        for a, b in ((1, 0), (-1, 0), (0, 1), (0, -1)):
            k = (i + a, j + b)
            if 2 <= k[0] <= ni and 2 <= k[1] <= nj and k not in seen and wet(*k):
                seen.add(k)
                todo.append(k)
    return False


def drawn_bed(kind, seed, say=print, force=()):
    """The bed of `kind` (flow, surface, sediment) drawn from `seed`: a dict with ni, nj, z, q (m3/s),
    width, features and pts; drawn again, with a line said, while it has no wet path. `force`:
    features every draw has (a bank, a dry line, a sill ...) besides those it draws."""
    import random
    unknown = [f for f in force if f not in FEATURES]
    if unknown:
        raise ValueError("no feature %s (features: %s)" % (",".join(unknown), ",".join(FEATURES)))
    rng = random.Random("%s-%d" % (kind, seed))
    for attempt in range(50):
        b = _draw(rng, kind, tuple(force))
        if b["wet"]:
            b["attempt"] = attempt
            return b
        say("bed %s %d: draw %d (%s) has no wet path from the inflow to the outflow; drawn again"
            % (kind, seed, attempt + 1, ",".join(b["features"]) or "plain"))
    raise RuntimeError("bed %s %d: no wet path in 50 draws" % (kind, seed))


def mirror_bed(b):
    """The bed mirrored across the channel: point (i, j) takes the bed of (i, nj + 1 - j) and its
    plan position reflected in the line y = reflect / 2 (a bend turns the other way); the mirror
    oracle reflects the centres of one run in the same line."""
    by = {(p[0], p[1]): p for p in b["pts"]}
    nj = b["nj"]
    pts = []
    for (i, j), p in sorted(by.items()):
        src = by[(i, nj + 1 - j)]
        pts.append((i, j, src[2], round(b["reflect"] - src[3], 6), src[4], src[5]))
    m = dict(b)
    m["pts"] = pts
    return m


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in CASES:
        sys.exit("usage: river_beds.py %s DIR" % "|".join(CASES))
    rivers.CASES.update(CASES)
    rivers.write(sys.argv[1], sys.argv[2])
