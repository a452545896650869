#!/usr/bin/env python3
"""Option sweep: every setting of bench/sweep_options.tsv run on beds of the sweep's own and
judged by the oracles of bench/sweep_oracles.py (mass, discharge, mirror images, restarts, a
smooth surface, finite files, named refusals).

Each row of the table changes one option (or one tied pair) from a converging base of its kind:
  flow      rigid-lid water flow (task W), steady, K 1 2000, 120 s at most per run, on the
            straight channel, the bank and its mirror image, the bar and the unequal columns
  surface   free-surface water flow (F 36 2 base) on the sloping free-surface channel, steady,
            K 1 2000 20, 120 s; its levels judged for smoothness
  sediment  100 time steps of the morphology loop (task S, F 37 2, F 255 2 base) on the
            two-size reach, started from that reach's converged flow
  restart   the row's kind run whole and in two halves through the restart files
A row whose setting the reader refuses is a row with its message checked.

The beds (all generated from "koosurf" by the default generator, one block, water at 10 m,
inflow on the first grid line of i, outflow on the last):
  straight     24 m x 6 m, 0.8 m deep, flat
  bank         26 m x 10 m, 1 m deep over 6 m, a bank sloping up to 0.5 m above the water
  bank_mirror  the bank mirrored across the channel (used with bank: the mirror oracle)
  bar          60 m x 12 m, 1 m deep, a dry diamond-shaped bar off the centre line
  unequal      48 m x 8 m, 2 m deep beside one bank and 0.6 m beside the other
  fs           100 m x 7.5 m free-surface channel, bed slope 1/1000, 0.8 m deep
  sed2         30 m x 2 m, 0.3 m deep, two sand sizes (0.5 and 0.2 mm)
  sed2slope    30 m x 3 m, the bed sloping across from 0.4 m to 0.15 m deep, the same sands
  river beds of the surface rows (4 m x 2 m columns, bed and water falling 1/1000; their
  transient rows start from the bed's steady F 36 2 surface):
  island       80 m x 14 m, a dry island in the middle
  riffle       100 m x 8 m, pools 1.15 m and riffles 0.45 m deep every 50 m
  rbank        80 m x 12 m, a bank dry beyond 9.6 m (with rbank_mirror: the mirror oracle)
  face         80 m x 8 m, 1.3 m deep, the bed rising 0.7 m over one grid line to 0.6 m deep
  narrow       80 m long, 16 m wide narrowing to 8 m between dry banks (its own mirror image)

Beyond these fixed beds every run draws beds of its own from a seed (bench/river_beds.py,
`drawn_bed`): "flowN", "surfaceN" and "sedimentN", each with its mirror image; --size quick runs
every row on two of each kind, --size full on six of each and on the fixed beds, --size fixed on
the fixed beds only. The seed is printed first; --seed repeats a run, --beds names drawn beds.

Usage:
  python3 bench/sweep.py [--build build] [--jobs 4] [--size quick|full|fixed] [--seed N]
                         [--beds flow123,...] [--bed-match PATTERN] [--rows PATTERN] [--out DIR] [--table]
Writes DIR/runs.jsonl (one line per run with its oracles), DIR/table.md (the table of
bench/README.md) and DIR/findings.md (every run that ends 0 with an oracle broken, and every
run killed by a signal).
"""
import argparse
import concurrent.futures
import json
import math
import os
import re
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import sweep_oracles as orc  # noqa: E402
import river_beds  # noqa: E402

WATER = 10.0

# ---------------------------------------------------------------------------- beds


def _pts(ni, nj, dx, dy, depth, water=lambda x: WATER):
    return [(i + 1, j + 1, i * dx, j * dy, water(i * dx) - depth(i * dx, j * dy), water(i * dx))
            for i in range(ni) for j in range(nj)]


def _bank_depth(y, width=10.0, mirror=False):
    if mirror:
        y = width - y
    return 1.0 if y <= 6.0 else 1.0 - 1.5 * (y - 6.0) / 4.0  # dry beyond 8.67 m


def bed(name):
    b = _bed(name)
    if name.endswith("_mirror"):
        b = dict(b, mirrored=True)  # a row's own reference column (F 91) is mirrored on it (`expand`)
    return b


def _bed(name):
    if name.endswith("_mirror") and name[:-7] in MIRRORED:
        # The bed's mirror image across the channel: point (i, j) takes the bed of (i, nj + 1 - j).
        b = dict(bed(name[:-7]))
        b.update(river_beds.mirror_bed(dict(b, reflect=b["width"])))
        return b
    if name == "straight":
        return dict(ni=17, nj=7, dx=1.5, dy=1.0, z=8, q=2.4, width=6.0, symmetric=True,
                    pts=_pts(17, 7, 1.5, 1.0, lambda x, y: 0.8))
    if name in ("bank", "bank_mirror"):
        m = name == "bank_mirror"
        return dict(ni=14, nj=11, dx=2.0, dy=1.0, z=8, q=3.0, width=10.0,
                    pts=_pts(14, 11, 2.0, 1.0, lambda x, y: _bank_depth(y, 10.0, m)))
    if name == "bar":
        def d(x, y):
            r = abs(x - 30.0) / 12.0 + abs(y - 4.8) / 2.4
            return min(1.0, -0.3 + 1.3 * max(0.0, r - 0.6) / 0.4) if r < 1.0 else 1.0
        return dict(ni=21, nj=11, dx=3.0, dy=1.2, z=8, q=5.0, width=12.0, pts=_pts(21, 11, 3.0, 1.2, d))
    if name == "unequal":
        def d(x, y):
            return 2.0 if y <= 3.0 else (0.6 if y >= 5.0 else 2.0 - 1.4 * (y - 3.0) / 2.0)
        return dict(ni=17, nj=9, dx=3.0, dy=1.0, z=10, q=6.0, width=8.0, pts=_pts(17, 9, 3.0, 1.0, d))
    if name == "fs":
        slope = 0.001
        return dict(ni=26, nj=6, dx=4.0, dy=1.5, z=6, q=7.0, width=7.5, symmetric=True,
                    pts=_pts(26, 6, 4.0, 1.5, lambda x, y: 0.8, water=lambda x: WATER - slope * x))
    if name == "sed2":
        return dict(ni=31, nj=5, dx=1.0, dy=0.5, z=10, q=0.3, width=2.0, sizes=2, symmetric=True,
                    pts=_pts(31, 5, 1.0, 0.5, lambda x, y: 0.3))
    if name == "sed2slope":
        return dict(ni=31, nj=7, dx=1.0, dy=0.5, z=10, q=0.3, width=3.0, sizes=2,
                    pts=_pts(31, 7, 1.0, 0.5, lambda x, y: 0.4 - 0.25 * y / 3.0))
    if name in RIVER_BEDS or name.endswith("_mirror") and name[:-7] in RIVER_BEDS:
        return dict(river_bed(name), river=True)
    m = DRAWN.match(name)
    if m:
        return drawn(m.group(1), int(m.group(2)), bool(m.group(4)), m.group(3))
    raise KeyError(name)


# Beds drawn from a seed (bench/river_beds.py): "flow123", "surface123", "sediment123" and their
# mirror images "flow123_mirror" ...; a name may add features every draw of it has
# ("sediment123+bank+dry_line": a bank that crosses the water line and a dry grid line) and, on a
# sediment bed, "+sizes3" for three sand sizes instead of two and "+sizes1" for the coarser one
# alone.
DRAWN = re.compile(r"^(flow|surface|sediment)(\d+)((?:\+[a-z0-9_]+?)*)(_mirror)?$")
_DRAWN = {}


def split_blocks(pts, ni, nj):
    """A bed of one block split into two at its middle grid line of i: block 1 the points up to
    that line, block 2 the points from it on (its own i from 1) with twice as many columns
    across, the points between two of block 1's at their mean (bed, water and plan)."""
    m = ni // 2 + 1
    by = {(p[0], p[1]): p for p in pts}
    one = [p for p in pts if p[0] <= m]
    two = []
    for i in range(m, ni + 1):
        for j2 in range(1, 2 * nj):
            a = by[(i, (j2 + 1) // 2)]
            b = by[(i, (j2 + 2) // 2)] if j2 % 2 == 0 else a
            two.append((i - m + 1, j2) + tuple(round(0.5 * (a[k] + b[k]), 6) for k in range(2, 6)))
    return m, one, two


def drawn(kind, seed, mirrored=False, forced=""):
    extra = [f for f in forced.split("+") if f]
    sizes = 3 if "sizes3" in extra else 1 if "sizes1" in extra else 2
    blocks2 = "blocks2" in extra
    force = tuple(f for f in extra if f not in ("sizes3", "sizes1", "blocks2"))
    key = (kind, seed, force)
    if key not in _DRAWN:
        _DRAWN[key] = river_beds.drawn_bed(kind, seed, say=lambda t: print(t, flush=True), force=force)
    b = orig = _DRAWN[key]
    if mirrored:
        b = river_beds.mirror_bed(b)
    out = dict(ni=b["ni"], nj=b["nj"], z=b["z"], q=b["q"], width=b["reflect"], pts=b["pts"], drawn=True,
               features=b["features"])
    # the column at the outflow line whose corners hold the most water: the held outlet level of
    # the rows "@held" (its mirror on the image)
    # (chosen on the bed as drawn, so that the image takes the mirror of its original's column)
    depth = {(p[0], p[1]): p[5] - p[4] for p in orig["pts"]}
    i = b["ni"]
    j = max(range(2, b["nj"] + 1), key=lambda j: (sum(depth[(i + a, j + c)] for a in (-1, 0) for c in (-1, 0)), -j))
    out["outlet"] = (i, b["nj"] + 2 - j if mirrored else j)
    if blocks2:
        # two blocks joined by F 348: block 1 in "koosurf", block 2 in "koosurf2" (bench_two_blocks)
        m, one, two = split_blocks(b["pts"], b["ni"], b["nj"])
        out.update(pts=one, pts2=two, ni=m, split=m, gi=max(m, b["ni"] - m + 1) + 2, gj=b["nj"] + 2 * b["nj"] - 1 + 4)
    if kind == "surface":
        out["river"] = True
        # the reference column of the levels (F 91): four lines above the outflow, the deepest
        # column there of the bed as drawn (the mirror image's is its mirror)
        depth = {(p[0], p[1]): p[5] - p[4] for p in orig["pts"]}
        i = b["ni"] - 4
        j = max(range(2, b["nj"] + 1), key=lambda j: (sum(depth[(i + a, j + c)] for a in (-1, 0) for c in (-1, 0)), -j))
        out["ref"] = (i, b["nj"] + 2 - j if mirrored else j)
    if kind == "sediment":
        out["sizes"] = sizes
    return out


def mirror_of(name):
    """The mirror image of a bed and the y of the reflection times two, or None."""
    if name in MIRRORS:
        return MIRRORS[name]
    m = DRAWN.match(name)
    if m and not m.group(4):
        return name + "_mirror", bed(name)["width"]
    return None


# Free-surface beds of a river, each on columns 4 m along and 2 m across, the bed falling 1/1000
# along the channel as the water does at the start (0.8 m over the main channel unless said);
# their transient rows start from the bed's steady F 36 2 surface (`surface_base_files`).
RIVER_BEDS = ["island", "riffle", "rbank", "face", "narrow"]
MIRRORS = {"bank": ("bank_mirror", 10.0), "rbank": ("rbank_mirror", 12.0)}
# Fixed beds whose mirror images are made from them (point (i, j) from (i, nj + 1 - j)).
MIRRORED = {"bar": 12.0, "unequal": 8.0, "sed2slope": 3.0}
MIRRORS.update({k: (k + "_mirror", w) for k, w in MIRRORED.items()})


def _rbank_depth(y, mirror=False):
    y = 12.0 - y if mirror else y
    return 0.9 if y <= 6.0 else 0.9 - 0.5 * (y - 6.0) / 2.0  # dry beyond 9.6 m


def _narrow_depth(x, y):
    half = 8.0 - 4.0 * min(max((x - 20.0) / 20.0, 0.0), 1.0)  # 16 m wide, 8 m from 40 m on
    return min(0.8, 0.1 + 0.4 * (half - abs(y - 8.0)))  # 0.1 m at the water's edge


def river_bed(name):
    slope = 0.001
    water = lambda x: WATER - slope * x  # noqa: E731
    if name == "island":
        # 80 m x 14 m, a dry island (0.3 m above the water) over the grid points 9 to 13
        # along and 4 to 5 across, the channels beside it 4 m and 6 m wide.
        def d(x, y):
            return -0.3 if 32.0 <= x <= 48.0 and 6.0 <= y <= 8.0 else 0.8
        return dict(ni=21, nj=8, dx=4.0, dy=2.0, z=6, q=8.0, width=14.0, pts=_pts(21, 8, 4.0, 2.0, d, water))
    if name == "riffle":
        # 100 m x 8 m, pools 1.15 m deep and riffles 0.45 m deep in turn every 50 m.
        def d(x, y):
            return 0.8 + 0.35 * math.cos(2.0 * math.pi * x / 50.0)
        return dict(ni=26, nj=5, dx=4.0, dy=2.0, z=6, q=5.0, width=8.0, pts=_pts(26, 5, 4.0, 2.0, d, water))
    if name in ("rbank", "rbank_mirror"):
        # 80 m x 12 m, 0.9 m deep over 6 m and a bank rising to 0.6 m above the water (dry
        # beyond 9.6 m); with its mirror image across the channel.
        m = name == "rbank_mirror"
        return dict(ni=21, nj=7, dx=4.0, dy=2.0, z=6, q=6.0, width=12.0,
                    pts=_pts(21, 7, 4.0, 2.0, lambda x, y: _rbank_depth(y, m), water))
    if name == "face":
        # 80 m x 8 m, 1.3 m deep, the bed rising 0.7 m over one grid line (4 m) at 40 m to a
        # reach 0.6 m deep.
        return dict(ni=21, nj=5, dx=4.0, dy=2.0, z=6, q=6.0, width=8.0,
                    pts=_pts(21, 5, 4.0, 2.0, lambda x, y: 1.3 if x < 42.0 else 0.6, water))
    if name == "narrow":
        # 80 m long, 16 m wide over its first 20 m and narrowing to 8 m at 40 m, 0.8 m deep but
        # within 2 m of its water's edge (0.1 m deep there), dry banks beyond: the wet columns
        # per line fall from 8 to 4.
        return dict(ni=21, nj=9, dx=4.0, dy=2.0, z=6, q=6.0, width=16.0, symmetric=True,
                    pts=_pts(21, 9, 4.0, 2.0, _narrow_depth, water))
    raise KeyError(name)


FLOW_BEDS = ["straight", "bank", "bar", "unequal"]
FIXED_BEDS = {"flow": FLOW_BEDS, "surface": ["fs"], "sediment": ["sed2", "sed2slope"]}

SEDIMENT_LINES = ["S 1 0.0005 0.07", "S 2 0.0002 0.025", "N 0 1 0.5", "N 0 2 0.5"]
# A third size, a fine sand of 0.1 mm (the finest last), on the beds "+sizes3": a fifth of the bed.
SEDIMENT_LINES3 = ["S 1 0.0005 0.07", "S 2 0.0002 0.025", "S 3 0.0001 0.008", "N 0 1 0.4", "N 0 2 0.4", "N 0 3 0.2"]


# One size, the coarser sand of the two, on the beds "+sizes1" (the turned bed-load velocity of
# F 78 1 acts on one size alone).
SEDIMENT_LINES1 = ["S 1 0.0005 0.07", "N 0 1 1.0"]


def sediment_lines(b):
    return {3: SEDIMENT_LINES3, 1: SEDIMENT_LINES1}.get(b.get("sizes"), SEDIMENT_LINES)


def write_bed(b, d):
    for name, pts in (("koosurf", b["pts"]), ("koosurf2", b.get("pts2", []))):
        if not pts:
            continue
        with open(os.path.join(d, name), "w") as f:
            for i, j, x, y, z, w in pts:
                f.write("%d %d %.6f %.6f %.6f %.6f\n" % (i, j, x, y, z, w))


def bed_points(d):
    """The grid points of a run's bed, (i, j) -> (x, y, bed, water): "koosurf", and on two blocks
    those of "koosurf2" after them along the flow (i from block 1's last line on, j from 1001),
    so that a column's first index counts along the whole reach."""
    pts = orc.read_koosurf(os.path.join(d, "koosurf"))
    if os.path.exists(os.path.join(d, "koosurf2")):
        m = max(i for i, _ in pts)
        pts.update({(i + m - 1, 1000 + j): v for (i, j), v in orc.read_koosurf(os.path.join(d, "koosurf2")).items()})
    return pts


# The steps of 10 s of a sediment run: 50 (500 s) move a drawn bed by tens of kilograms, which
# the mass and bed-volume oracles judge to 1e-3 and 0.5 %; a restart row runs 25 and 25.
SEDIMENT_STEPS = 50


def base_control(kind, b, tasks):
    lines = ["T sweep %s" % kind,
             "G 1 %d %d %d %d" % (b.get("gi", b["ni"] + 2), b.get("gj", b["nj"] + 2), b["z"], b.get("sizes", 1)),
             "F 2 %s" % tasks,
             "F 314 1 1", "F 237 1 %.3f" % b["q"], "F 237 2 %.3f" % b["q"],
             "W 1 50", "F 70 1", "K 5 0 0 0 1 0 0", "K 3 0.5 0.5 0.5 0.1 0.5 0.5"]
    if kind == "surface":
        lines += ["F 36 2", "F 91 %d %d" % b.get("ref", (20, 4)), "G 6 1 0 0 0.5 0.01", "F 148 0.7", "K 1 2000 20"]
    elif kind == "sediment":
        lines += sediment_lines(b) + ["M 1 1 0.0002"] + (["M 1 2 0.0001"] if b["sizes"] >= 2 else []) \
            + (["M 1 3 0.0001"] if b["sizes"] == 3 else []) \
            + ["F 263 2 1", "F 37 2", "F 33 10 20", "F 255 2", "F 202 1 0.02", "F 1 J", "K 1 %d" % SEDIMENT_STEPS]
    else:
        lines += ["K 1 2000"]
    if b.get("sizes", 1) > 1 and kind != "sediment":
        lines += sediment_lines(b)
    return lines


def outlet(b):
    """The column on the outflow line whose corners hold the most water, (i, j) in the grid's
    tables (column i between the grid points i - 1 and i); on a drawn mirror image the mirror of
    its original's."""
    if "outlet" in b:
        return b["outlet"]
    depth = {(p[0], p[1]): p[5] - p[4] for p in b["pts"]}
    i = b["ni"]
    return i, max(range(2, b["nj"] + 1), key=lambda j: (sum(depth[(i + a, j + c)] for a in (-1, 0) for c in (-1, 0)), -j))


def expand(lines, b):
    """The row's lines with "@refined" put as the lines of a refined block (F 130) over the
    middle of a drawn bed: one column along in the middle of the reach, one or two across at
    the middle of the channel (a window that is its own mirror image), and a G 1 that holds
    the block. "@held" puts the reference column (F 91) on the outflow line, where "timei"
    holds its level (`row_files`); "@veg" turns the vegetation on (F 115 1, "vegdata" from
    `row_files`)."""
    out = []
    for l in lines:
        if l.strip() == "@held":
            out.append("F 91 %d %d" % outlet(b))
            continue
        t = l.split()
        if t[:2] == ["F", "91"] and len(t) >= 4 and b.get("mirrored"):
            # the row's reference column, on a mirror image the mirror of the original's
            out.append("F 91 %s %d" % (t[2], b["nj"] + 2 - int(t[3])))
            continue
        if l.strip() == "@veg":
            out.append("F 115 1")
            continue
        if l.strip() != "@refined":
            out.append(l)
            continue
        ni, nj = b["ni"], b["nj"]
        i1 = i2 = (ni + 2) // 2
        # the middle column (columns j = 2 .. nj, column j the mirror of nj + 2 - j), or the two
        # about the middle: a window that is its own mirror image
        j1, j2 = ((nj + 2) // 2, (nj + 2) // 2) if nj % 2 == 0 else ((nj + 1) // 2, (nj + 1) // 2 + 1)
        gi = max(ni + 2, 3 * (i2 - i1 + 3) + 3)
        gj = nj + 2 + 3 * (j2 - j1 + 3) + 3
        out += ["G 1 %d %d %d %d" % (gi, gj, b["z"], b.get("sizes", 1)), "F 130 %d %d %d %d" % (i1, i2, j1, j2),
                "F 238 1 %.1f" % WATER]
    return out


def merge(lines, extra):
    """The base lines with the row's lines put in place of those of the same data set (key and
    number; for M and N also the next two numbers)."""
    def key(l):
        t = l.split()
        if not t:
            return None
        if t[0] in ("M", "N", "S") and len(t) > 2:
            return tuple(t[:3])
        return tuple(t[:2])
    keys = {key(e) for e in extra}
    return [l for l in lines if key(l) not in keys] + list(extra)


# ---------------------------------------------------------------------------- runs

class SweepCannotRun(Exception):
    """A run the sweep itself cannot start (a program of the build missing): the row is a
    "sweep error", never a finding nor a "base ends" row, and the sweep ends 1."""


def run_case(batch, d, control, timeout):
    with open(os.path.join(d, "control"), "w") as f:
        f.write("\n".join(control) + "\n")
    env = dict(os.environ, OMP_NUM_THREADS="1", OMP_WAIT_POLICY="passive")
    if os.path.exists(os.path.join(d, "koosurf2")):  # two blocks: block 2 added before the grid is made
        batch = os.path.join(os.path.dirname(batch), "bench_two_blocks")
        if not os.access(batch, os.X_OK):
            # The sweep itself cannot run the row: not a finding of the program, and no clean run.
            raise SweepCannotRun("no bench_two_blocks in the build (build its target)")
    t0 = time.time()
    limit = runaway_limit(control)
    p = subprocess.Popen([batch], cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    code = None
    while code is None:
        try:
            p.wait(timeout=1.0)
        except subprocess.TimeoutExpired:
            n = last_iteration(d) if limit else 0
            if time.time() - t0 > timeout or n > limit > 0:
                p.kill()
                p.wait()
                # a steady run far past its K 1 iterations has run away: stopped, not waited for
                code = "runaway %d" % n if n > limit > 0 else "timeout"
            continue
        # An exit code is 0..255 (the program's -1 is 255); a negative return is a signal.
        code = "signal %d" % -p.returncode if p.returncode < 0 else \
            (p.returncode - 256 if p.returncode > 127 else p.returncode)
    return code, time.time() - t0


def runaway_limit(control):
    """The outer iteration a steady run is stopped at as run away: ten times its K 1 (a transient
    run counts its iterations otherwise: none)."""
    if any(l.startswith("F 33 ") for l in control):
        return 0
    k = [l.split() for l in control if l.startswith("K 1 ")]
    try:
        return 10 * int(k[-1][2]) if k else 0
    except (ValueError, IndexError):
        return 0


def last_iteration(d):
    """The last outer iteration "boogie" prints (read from its end)."""
    try:
        with open(os.path.join(d, "boogie"), "rb") as f:
            f.seek(0, 2)
            f.seek(max(0, f.tell() - 4096))
            tail = f.read().decode(errors="replace")
    except OSError:
        return 0
    m = re.findall(r"^Iter: (\d+)", tail, re.M)
    return int(m[-1]) if m else 0


def boogie(d):
    try:
        with open(os.path.join(d, "boogie"), errors="replace") as f:
            return f.read()
    except OSError:
        return ""


def base_files(batch, work, bedname, kind, prefix, extra, what):
    """The converged run of a bed ("result", "bedres") that later runs start from, made once."""
    d = os.path.join(work, prefix + bedname)
    if os.path.exists(os.path.join(d, "result")):
        return d
    if os.path.exists(os.path.join(d, "failed")):  # tried once already
        raise RuntimeError(open(os.path.join(d, "failed")).read())
    os.makedirs(d, exist_ok=True)
    b = bed(bedname)
    write_bed(b, d)
    code, _ = run_case(batch, d, merge(base_control(kind, b, "YWHX"), extra), 300)
    if code != 0 or not os.path.exists(os.path.join(d, "result.end")):
        why = "%s of %s ends %s" % (what, bedname, code)
        with open(os.path.join(d, "failed"), "w") as f:
            f.write(why)
        raise RuntimeError(why)
    os.replace(os.path.join(d, "result.end"), os.path.join(d, "result"))
    os.replace(os.path.join(d, "bedres.t"), os.path.join(d, "bedres"))
    return d


def flow_base_files(batch, work, bedname):
    """The converged flow of a bed for the sediment runs."""
    return base_files(batch, work, bedname, "flow", "base-", ["K 1 3000"], "flow base")


def surface_base_files(batch, work, bedname):
    """The steady F 36 2 surface of a river bed, from which its transient rows start (a transient
    run from the sloping start of the bed would judge the start's own departure)."""
    return base_files(batch, work, bedname, "surface", "surfbase-", ["K 1 4000 20"], "steady surface")


def from_steady(kind, row, bedname):
    """A transient surface row on a river bed starts from the bed's steady surface."""
    return kind == "surface" and transient(row) and (bedname.split("_")[0] in RIVER_BEDS
                                                     or bedname.startswith("surface"))


def transient(row):
    return any(l.startswith("F 33 ") for l in row["lines"])


def copy_flow_base(batch, work, bedname, d, row):
    """The flow for a sediment run: "result", and "bedres" unless the row takes the layered bed
    of F 37 3, whose "bedres" holds every layer (a flow run writes two): that run builds its
    stacks from the N data sets."""
    base = flow_base_files(batch, work, bedname)
    layered = any(re.match(r"F 37 3\b", l) for l in row["lines"])
    for f in ("result",) if layered else ("result", "bedres"):
        shutil.copy(os.path.join(base, f), os.path.join(d, f))


def bed_density(control):
    """Mass of a cubic metre of bed (kg): sediment density (F 11, 2.65 t/m3) times the solid
    fraction (F 26, 0.5); not fixed when F 264 takes the solid fraction from the grain sizes."""
    d, sf, fixed = 2.65, 0.5, True
    for line in control:
        t = line.split()
        if t[:2] == ["F", "11"] and len(t) > 2:
            d = float(t[2])
        elif t[:2] == ["F", "26"] and len(t) > 2:
            sf = float(t[2])
        elif t[:2] == ["F", "264"] and len(t) > 2 and t[2] not in ("0", "-2"):
            fixed = False
    return 1000.0 * d * sf, fixed


def sediment_mass(d, text, table, control):
    """The mass of each size judged from the written files ("bedres.t" and "con2res.new" against
    the start), the step table of "boogie" giving only the inflow and outflow; where the files do
    not hold it, from the table alone, and the note says so."""
    files, why = orc.written_sediment(d, control)
    if files is None:
        v = orc.sediment_mass(table)
        if v.ok is not None:
            v.note = "; ".join(x for x in ("from boogie's table (%s)" % why, v.note) if x)
        return v
    # what "boogie" admits: the table's own defect columns, or a defect line after the last balance
    admitted = [r for r in table if max(abs(r["percent"]), abs(r["percent2"])) >= 0.1]
    lines = [n for n, kg in orc.read_booked(text)["defects"] if abs(kg) > 0.0]
    said = ", ".join((["size %d's defect columns" % r["size"] for r in admitted]) + lines)
    return orc.sediment_mass_files(table, files, admitted=said)


def judge(d, b, code, kind, row, control=()):
    """The oracles of one run directory."""
    text = boogie(d)
    out = {}
    converged = "Solution converged" in text
    out["converged"] = converged
    written = [os.path.join(d, f) for f in os.listdir(d) if f not in ("control", "koosurf", "result", "bedres",
                                                                       "boogie", "con2res", "fracres")]
    # NaN or infinity in any file the run wrote, "boogie" included
    out["finite"] = orc.finite(written + [os.path.join(d, "boogie")])
    keys = tuple(re.findall(r"[A-Z] \d+", " ".join(row["lines"])))
    out["refusal"] = orc.refusal(0 if str(code).startswith(("timeout", "runaway")) else code, text,
                                 keys if row.get("refused") else ())
    grid = res = None
    # A run whose balance failed (-13) writes its state to "result.csh": judged as well, so that
    # the sweep and the program's balance can be held against each other (a balance that fails a
    # state whose sections hold is a finding of the balance). Flow runs write "unstruc" before
    # their flow (task H), so its grid is there.
    state = "result.end"
    if code == -13 and not os.path.exists(os.path.join(d, "result.end")) and kind == "flow":
        state = "result.csh"
    if os.path.exists(os.path.join(d, "unstruc")) and os.path.exists(os.path.join(d, state)):
        try:
            grid = orc.read_unstruc(os.path.join(d, "unstruc"))
            res = orc.read_result(os.path.join(d, state))
            # a refined block's own lines (a third of a column) are not sections of the sweep: its
            # balance may see what the grid's lines do not
            refined = any(re.match(r"F 130 ", l) for l in control)
            out["state"] = state + (" (the grid's lines only)" if refined else "")
        except (ValueError, IndexError) as e:
            out["read"] = str(e)
    if grid is not None and kind in ("flow", "surface"):
        out["discharge"] = discharge(d, grid, res, b, row, converged)
    elif grid is not None and kind == "sediment":
        out["discharge"] = sediment_discharge(d, grid, res, b, control)
    elif kind in ("flow", "surface") and code == 0 and not os.path.exists(os.path.join(d, "result.end")):
        out["discharge"] = orc.Verdict(None if row["note"].startswith("output") else False, note="no result written")
    else:
        out["discharge"] = orc.Verdict(None)
    # A flow the program says it did not compute (an option whose driver is missing, a method
    # that stops a water-only run) and that still ends 0 is broken, whatever the line says: a run
    # that did not do what it was asked ends non-zero.
    told = [l for l in text.split("\n") if re.search(r"flow is not computed|ends the water-flow computation", l)]
    if told and code == 0:
        out["discharge"] = orc.Verdict(False, note="exit 0 where boogie says: " + told[0][:70])
        out["told"] = told[0]
    river = b.get("river", False)
    if kind == "surface" and os.path.exists(os.path.join(d, "bedres.t")):
        cols, _ = orc.read_bedres(os.path.join(d, "bedres.t"))
        # Over a river's bed (a face, an island, a narrowing) the surface may bend more than on
        # a plain channel: three times the limit; and along the flow beyond what a standard step
        # of the bed's own sections bends there (over a sill a third of the depth high the step
        # itself departs 1.7 to 7 times the limit)
        out["surface"] = orc.smooth_surface(cols, 3.0 if river else 1.0, surface_step(d, cols, control),
                                            steady_start_levels(d, row))
        # (a level "timei" holds lets water in and out: no volume to keep)
        if transient(row) and keeps_volume(control) and os.path.exists(os.path.join(d, "koosurf.t")) \
                and not os.path.exists(os.path.join(d, "timei")):
            pts = orc.read_koosurf(os.path.join(d, "koosurf"))
            start = {k: (v[2], v[3]) for k, v in pts.items()}
            if os.path.exists(os.path.join(d, "bedres")):  # started from a steady surface
                start = {k: (v[1], v[2]) for k, v in orc.read_bedres(os.path.join(d, "bedres"))[0].items()}
            end = {k: (v[2], v[3]) for k, v in orc.read_koosurf(os.path.join(d, "koosurf.t")).items()}
            out["volume"] = orc.water_volume(orc.corner_volume(pts, start), orc.corner_volume(pts, end))
        if transient(row) and os.path.exists(os.path.join(d, "koosurf.t")):
            # A transient rule that runs moves the levels, if only by rounding: levels bitwise at
            # their start after every step say the rule never ran.
            start = start_levels(d)
            end = {k: v[3] for k, v in orc.read_koosurf(os.path.join(d, "koosurf.t")).items()}
            wet = [k for k in end if k in start and start[k][1] > start[k][0]]
            same = all(end[k] == round(start[k][1], 6) or end[k] == start[k][1] for k in wet)
            # Judged where a driver (F 170, F 328, F 68, F 152) is paired with the rule; a rule
            # alone that moves nothing (every column gains no water) is a row to read.
            paired = any(re.match(r"F (170|328|68|152) ", l) for l in row["lines"])
            out["levels"] = orc.Verdict((not same) if (wet and paired) else None,
                                        note="bitwise at their start" if same and wet else "")
        # a level the run holds (rows "@held") stands there at the end, steady or transient
        held = os.path.join(d, "held.level")
        if os.path.exists(held) and os.path.exists(os.path.join(d, "koosurf.t")) and code == 0:
            with open(held) as f:
                t = f.read().split()
            v = orc.held_level(orc.read_koosurf(os.path.join(d, "koosurf.t")), (int(t[0]), int(t[1])), float(t[2]))
            if out.get("levels") is not None and out["levels"].ok is False:
                v = orc.Verdict(False, v.figure, out["levels"].note + "; " + v.note)
            out["levels"] = v
    else:
        out["surface"] = orc.Verdict(None)
    if kind == "sediment":
        table, booked = orc.read_mass_balance(text)
        out["mass"] = sediment_mass(d, text, table, control)
        if os.path.exists(os.path.join(d, "bedres.t")) and grid is not None and booked is not None:
            cols, _ = orc.read_bedres(os.path.join(d, "bedres.t"))
            start = {(i, j): (x, y, z) for i, j, x, y, z, w in b["pts"]}  # "koosurf" and "bedres" share i, j
            plane = orc.grid_bed_held("\n".join(control))
            if continues_bed(control) and os.path.exists(os.path.join(d, "bedres")):
                # A run that continues another's bed (task O) books the change since the bed it
                # read: its start is that "bedres", levels and accumulated movement alike.
                begun, _ = orc.read_bedres(os.path.join(d, "bedres"))
                start = {k: v[:2] + (begun[k][1],) for k, v in start.items() if k in begun}
                cols = {k: c[:4] + (c[4] - begun[k][4],) for k, c in cols.items() if k in begun}
            # (the plane is written to 1e-6 m: on a small bed change its digits are a share of it)
            own, digits = orc.grid_bed_volume(cols, start, grid.blocks, plane,
                                              orc.read_bedres_rounding(os.path.join(d, "bedres.t")))
            bk = orc.read_booked(text)
            rho, fixed = bed_density(control)
            if fixed and bk["mass"] is not None:
                # The grid's volume at the bed's density against the booked mass (kg).
                v = orc.bed_volume(own * rho, bk["mass"], 5e-3, False, bk["mass"], bk["defects"], digits * rho)
                v.note = (v.note + " own %.4g kg booked %.4g kg" % (own * rho, bk["mass"])).strip()
            else:
                v = orc.bed_volume(own, booked, 5e-3, False, bk["mass"], bk["defects"], digits)
                v.note = (v.note + " own %.4g booked %.4g m3" % (own, booked)).strip()
            out["bed_volume"] = v
        else:
            out["bed_volume"] = orc.Verdict(None)
    return out, grid, res


def continues_bed(control):
    """Whether a sediment run goes on from another's bed: task O in its task letters (F 2)."""
    return any(l.split()[:2] == ["F", "2"] and len(l.split()) > 2 and "O" in l.split()[2] for l in control)


def roughness_of(control):
    """The Manning-Strickler coefficient of the bed a run's "control" gives: W 1 (50 unless given),
    or from the roughness height ks of F 16 when positive (M = 26 / ks^(1/6))."""
    m, ks = 50.0, -2.0
    for line in control:
        t = line.split()
        try:
            if t[:2] == ["W", "1"] and len(t) > 2:
                m = float(t[2])
            elif t[:2] == ["F", "16"] and len(t) > 2:
                ks = float(t[2])
        except ValueError:
            pass
    return 26.0 / ks ** (1.0 / 6.0) if ks > 0 else m


def inflow_of(control):
    """The discharge (m3/s) of the inflow group (F 237 1), or None."""
    q = None
    for line in control:
        t = line.split()
        if t[:3] == ["F", "237", "1"] and len(t) > 3:
            try:
                q = float(t[3])
            except ValueError:
                pass
    return q


def surface_step(d, cols, control):
    """The departures of the standard step of a surface run's bed (`orc.step_departures`): the
    bed's grid points ("koosurf"), the run's discharge (F 237 1), bed roughness (W 1, F 16) and
    outlet level; None on two blocks or without a discharge."""
    q = inflow_of(control)
    if not q or q <= 0 or os.path.exists(os.path.join(d, "koosurf2")):
        return None
    try:
        pts = orc.read_koosurf(os.path.join(d, "koosurf"))
    except (OSError, ValueError, IndexError):
        return None
    pts = {k: (v[0], v[1], cols[k][1] if k in cols else v[2]) for k, v in pts.items()}
    return orc.step_departures(pts, cols, q, roughness_of(control))


VEG_DRAG = 0.02  # the V value of "vegdata" (the drag per cell, see row_files)


def row_files(d, b, row):
    """The files a row's "@" lines ask for, written into the run's directory d:
    "@held"  the level of the outflow column (F 91 there, `expand`) held at the level the run
             starts with there (the mean of its corners), written to "held.level" ("i j level")
             for the oracle: a transient run holds it by a "timei" (the groups' discharge as
             given), a steady run, which reads no "timei", by its reference column (the level of
             its reference cell at the first update: the start's);
    "@veg"   "vegdata": V records (drag VEG_DRAG over the whole depth) on every column of the
             middle third of the reach, all across (the patch is its own mirror image)."""
    if "@held" in row["lines"]:
        i, j = outlet(b)
        lv = start_levels(d)
        level = sum(lv[(i + a, j + c)][1] for a in (-1, 0) for c in (-1, 0)) / 4.0
        with open(os.path.join(d, "held.level"), "w") as f:
            f.write("%d %d %.6f\n" % (i, j, level))
        if transient(row):
            q = "%.4f %.4f" % (b["q"], b["q"])
            with open(os.path.join(d, "timei"), "w") as f:
                for t in (0, 100000):
                    f.write("D %d %s 0 0 0 0 0 0 0 %.4f\n" % (t, q, level))
    if "@veg" in row["lines"]:
        ni, nj = b["ni"], b["nj"]
        third = max(1, (ni - 1) // 3)
        with open(os.path.join(d, "vegdata"), "w") as f:
            for i in range(2 + third, 2 + 2 * third):
                for j in range(2, nj + 1):
                    f.write("V %d %d 0 5 15 20 %g %g %g %g\n" % ((i, j) + (VEG_DRAG,) * 4))


def steady_start_levels(d, row):
    """(i, j) -> water level of the steady surface a transient run continues (its "bedres", read
    with a "result" of time 0, as the program tells a steady start from a restored transient
    state); None for any other run."""
    if not transient(row) or row.get("kind") == "restart":
        return None
    try:
        with open(os.path.join(d, "result")) as f:
            if float(f.readline().split()[0]) != 0.0:
                return None
        return {k: v[2] for k, v in orc.read_bedres(os.path.join(d, "bedres"))[0].items()}
    except (OSError, ValueError, IndexError):
        return None


def start_levels(d):
    """(i, j) -> (bed, water) at the start of a run: the "bedres" it read (a run from a steady
    surface) or its "koosurf"."""
    if os.path.exists(os.path.join(d, "bedres")):
        return {k: (v[1], v[2]) for k, v in orc.read_bedres(os.path.join(d, "bedres"))[0].items()}
    return {k: (v[2], v[3]) for k, v in orc.read_koosurf(os.path.join(d, "koosurf")).items()}


def discharge(d, grid, res, b, row, converged):
    """The sections along every grid line i of the run's grid against the inflow: a steady run
    within 1e-3 (a figure only when it did not converge); a transient run by the balance between
    sections over the run: the water through each line over the run (its mean flux over its
    steps, "flux.mean" of `keep_steps`) against what the groups brought less what the columns up
    to the line gained from the start ("bedres.meanstart": the steady start's levels, or the
    sloping start's) to the end ("koosurf.t"), within 2 % of the groups' inflow, from a steady
    surface (from a sloping start a figure only). Where the grid was made again during the run
    the balance covers the steps since, judged when they make a minute or half the run's steps;
    where they make more than a minute, it covers the last minute ("flux.minute" of
    `keep_last_minute`), the window the program judges besides the whole run, which the files no
    longer give, and the steps since are a figure in the note.
    The sections of the last step, storage counted, are a figure in the note: a rule that takes
    up a column's balance over some steps leaves them off while the water between the sections
    is kept."""
    pts, cols, two, secs = run_sections(d, grid, res, b)
    q = b["q"] * 1000.0
    if not transient(row):
        return orc.section_verdict(secs, q, 1e-3, converged)
    storage, seconds, over, last, part = None, run_seconds(d, row), secs, "", ""
    judged = os.path.exists(os.path.join(d, "bedres"))
    start, count, of = start_levels(d), 0, 0
    mean = os.path.join(d, "flux.mean")
    if os.path.exists(mean) and orc.result_time(mean) is not None:
        seconds = orc.result_time(mean)
        over = orc.grid_line_sections(grid, orc.read_flux(mean), cols, two_sided=two)
        with open(mean) as f:
            head = f.read(200).split("\n")[1].split()
        since, count, of = float(head[1]), int(head[3]), int(head[6])
        if os.path.exists(os.path.join(d, "bedres.meanstart")):
            start = {k: (v[1], v[2]) for k, v in orc.read_bedres(os.path.join(d, "bedres.meanstart"))[0].items()}
        part = "over the run"
        if count < of:
            part = "over the last %.1f s (the grid made again at %.1f s)" % (seconds, since)
            judged = judged and (seconds >= 60.0 or 2 * count >= of)
    elif os.path.exists(mean):
        # (the steps' faces not on the grid of "unstruc": no balance the sweep can make)
        with open(mean) as f:
            return orc.Verdict(None, note="no mean flux: " + f.read().strip()[:60])
    if os.path.exists(os.path.join(d, "koosurf.t")):
        lines = [line for line, _ in secs]
        end = {k: (v[2], v[3]) for k, v in orc.read_koosurf(os.path.join(d, "koosurf.t")).items()}
        v0 = orc.upstream_water(pts, start, lines)
        v1 = orc.upstream_water(pts, end, lines)
        storage = {line: 1000.0 * (v1[line] - v0[line]) / seconds for line in lines}
        before = os.path.join(d, "bedres.laststep")
        if part and os.path.exists(before):
            lv = {k: (v[1], v[2]) for k, v in orc.read_bedres(before)[0].items()}
            u0 = orc.upstream_water(pts, lv, lines)
            dt = step_length(dict(lines=control_lines(d)))
            lv = orc.section_verdict(secs, q, 2e-2, True, {line: 1000.0 * (v1[line] - u0[line]) / dt for line in lines})
            last = "last step %.2e%s" % (lv.figure, " at line %s" % lv.note.split()[-1] if lv.note else "")
        minute = os.path.join(d, "flux.minute")
        if part and count < of and os.path.exists(minute) and orc.result_time(minute) is not None \
                and os.path.exists(os.path.join(d, "bedres.minutestart")):
            # The program's window where the grid was made again: the last minute (`keep_last_minute`);
            # the steps since the grid was made again are a figure.
            after = orc.section_verdict(over, q, 2e-2, False, storage)
            seconds = orc.result_time(minute)
            over = orc.grid_line_sections(grid, orc.read_flux(minute), cols, two_sided=two)
            lv = {k: (v[1], v[2]) for k, v in orc.read_bedres(os.path.join(d, "bedres.minutestart"))[0].items()}
            m0 = orc.upstream_water(pts, lv, lines)
            storage = {line: 1000.0 * (v1[line] - m0[line]) / seconds for line in lines}
            part = "over the last minute, %.1f s (the grid made again at %.1f s; over the %.1f s since %.2e at line %s)" % (
                seconds, since, orc.result_time(mean), after.figure, after.note.split()[-1])
    # From a sloping start the water gained upstream of a line over the run is no measure of
    # its rate at the end: a figure only. From a steady surface the run is judged.
    why = "sloping start" if not os.path.exists(os.path.join(d, "bedres")) else "too few steps since"
    v = orc.section_verdict(over, q, 2e-2, judged, storage, why)
    if part:
        v.note = "; ".join(n for n in (part + (", " + v.note if v.note else ""), last) if n)
    return v


def run_sections(d, grid, res, b):
    """The run's bed points, its cells' columns, the cells of each block where the bed has two,
    and the water through every grid line i of its grid as "result.end" (res) gives it."""
    pts = bed_points(d)
    cols = orc.cell_columns(grid, pts)
    two = orc.block_cells(grid) if "pts2" in b else None
    return pts, cols, two, orc.grid_line_sections(grid, res.flux, cols, two_sided=two)


def sediment_discharge(d, grid, res, b, control):
    """The sections along every grid line i of a sediment run's last step against the inflow.
    Under the rigid lid of the sediment rows no water is stored between sections. Where the
    grid's bed is held (F 255 2, F 68 2) the flow goes on from step to step on one grid and each
    section holds within 1e-3 of the inflow (the held images of three full runs, 3 885: 3.7e-4 at
    the most); where the grid moves with the bed, the last step's flow on the moved grid had the
    step's inner iterations (F 33) only and its sections a figure (up to 1.5e-2 on those runs'
    784 moving images, the flow's own residuals 6e-3)."""
    if not os.path.exists(os.path.join(d, "koosurf")):
        return orc.Verdict(None, note="no bed points")
    secs = run_sections(d, grid, res, b)[3]
    held = orc.grid_bed_held("\n".join(control))
    return orc.section_verdict(secs, b["q"] * 1000.0, 1e-3, held, why="the grid moved in the last step")


def run_seconds(d, row):
    """The time a transient run covers: its K 1 steps times its F 33 step, as its "control" says."""
    lines = control_lines(d)
    return steps(dict(lines=lines)) * step_length(dict(lines=lines))


def control_lines(d):
    """The lines of a run's "control"."""
    with open(os.path.join(d, "control")) as f:
        return f.read().split("\n")


def step_cap(b):
    """The longest time step a drawn bed's columns hold for a surface wave (1.5 / (sqrt(g h)
    sqrt(1/dx^2 + 1/dy^2)) over its wet columns, h the deepest corner)."""
    p = {(q[0], q[1]): q for q in b["pts"]}
    worst = 0.0
    for (i, j), q in p.items():
        ks = [(i - 1, j - 1), (i, j - 1), (i, j), (i - 1, j)]
        if not all(k in p for k in ks):
            continue
        h = max(p[k][5] - p[k][4] for k in ks)
        if h <= 0:
            continue
        dx = min(math.dist(p[ks[0]][2:4], p[ks[1]][2:4]), math.dist(p[ks[3]][2:4], p[ks[2]][2:4]))
        dy = min(math.dist(p[ks[0]][2:4], p[ks[3]][2:4]), math.dist(p[ks[1]][2:4], p[ks[2]][2:4]))
        worst = max(worst, math.sqrt(9.81 * h) * math.sqrt(1.0 / dx ** 2 + 1.0 / dy ** 2))
    return 1.5 / worst if worst > 0 else 1e9


def fit_step(control, b):
    """On a drawn bed the row's time step (F 33) shortened to what its columns hold."""
    if not b.get("drawn"):
        return control
    if not any(l.split()[:2] == ["F", "36"] and l.split()[2:3] != ["0"] for l in control):
        return control  # a rigid lid: no surface wave to hold (the sediment rows keep their steps)
    cap = step_cap(b)
    out = []
    for l in control:
        t = l.split()
        if t[:2] == ["F", "33"] and len(t) > 2 and float(t[2]) > cap:
            l = " ".join(["F", "33", "%.3f" % (math.floor(cap * 1000) / 1000.0)] + t[3:])
        out.append(l)
    return out


def step_length(row):
    """The time step of a transient row (its F 33 line)."""
    k = [l.split() for l in row["lines"] if l.startswith("F 33 ")]
    return float(k[-1][2]) if k else 1.0


def keeps_volume(control):
    """The level rules that move the columns by the water they gain (F 36 5, 6 and 11 to 19) keep
    the water the groups bring, whatever the flow; the others set levels from the pressures."""
    text = "\n".join(control)
    m = re.findall(r"^F 36 (\d+)", text, re.M)
    if re.search(r"^F 323 [12]\b", text, re.M) or re.search(r"^F 68 [13]\b", text, re.M):
        return False
    return bool(m) and (int(m[-1]) in (5, 6) or 11 <= int(m[-1]) <= 19)


def one_run(batch, work, row, bedname, part=""):
    """One run of a row on a bed; a base it starts from that cannot be made (a steady surface
    or a flow that ends non-zero) makes it a row "base ends ...", not a finding."""
    try:
        return one_run_of(batch, work, row, bedname, part)
    except RuntimeError as e:
        kind = row["kind"] if row["kind"] != "restart" else row["base"]
        return dict(dir="", code="base ends", secs=0.0, out={"refusal": orc.Verdict(None, note=str(e)[:80])},
                    grid=None, res=None, bed=bedname, kind=kind)


def one_run_of(batch, work, row, bedname, part=""):
    b = bed(bedname)
    kind = row["kind"] if row["kind"] != "restart" else row["base"]
    d = os.path.join(work, "%s-%s%s" % (row["id"], bedname, part))
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    write_bed(b, d)
    if kind == "sediment":
        copy_flow_base(batch, work, bedname, d, row)
        tasks = "YRSHX"
    elif from_steady(kind, row, bedname):
        base = surface_base_files(batch, work, bedname)
        for f in ("result", "bedres"):
            shutil.copy(os.path.join(base, f), os.path.join(d, f))
        tasks = "YRWMHX"
    else:
        # M: a transient run writes its results only when asked; a rigid-lid flow writes its grid
        # first (H), which a run whose balance fails leaves otherwise unwritten
        tasks = "YHWMHX" if kind == "flow" else "YWMHX"
    control = fit_step(merge(base_control(kind, b, tasks), expand(row["lines"], b)), b)
    row_files(d, b, row)
    timeout = 120 if kind in ("flow", "surface") else 300
    every = kind == "surface" and transient(row)
    if every:
        control = control + [STEP_WRITES]
    code, secs = run_case(batch, d, control, timeout)
    if every:
        keep_steps(d, code, step_length(dict(lines=control)))
    out, grid, res = judge(d, b, code, kind, row, control)
    return dict(dir=d, code=code, secs=secs, out=out, grid=grid, res=res, bed=bedname, kind=kind)


# A transient surface run writes its results at every time step (numbered files), so that the
# water through each grid line over the run is summed from its own steps (`keep_steps`).
STEP_WRITES = "P 10 1"
NUMBERED = re.compile(r"^(result|bedres|fracres)\.(\d{4})$")


def keep_steps(d, code, step):
    """The files of a run that wrote its results at every time step (STEP_WRITES) made what the
    run writes without them, and what the sections need kept: "flux.mean" the mean face flux
    over its time steps (the text layout of a result file, the seconds on its first line, the
    time it starts from on its second), "bedres.meanstart" the levels it starts from and
    "bedres.laststep" those before the last step moved them (a step's own bedres is written
    before its levels move), and the end's writes (after the last step, at its time) as
    "result.end" and "bedres.t". Where the grid was made again during the run (a column wet or
    dry: its faces numbered anew) the mean covers the steps since on the last step's grid, and
    their last minute is kept besides (`keep_last_minute`). A
    run that stopped without writing its end leaves no "result.end", as it would without the
    numbered files. The numbered files go."""
    numbered = sorted((f for f in os.listdir(d) if NUMBERED.match(f)), key=lambda f: int(NUMBERED.match(f).group(2)))
    results = [os.path.join(d, f) for f in numbered if f.startswith("result.")]
    steps_ = orc.step_files(results, step)

    def bed_of(p):
        return os.path.join(d, "bedres." + os.path.basename(p).split(".")[1])
    if code == 0 and steps_:
        read = [orc.read_step(p) for p, _ in steps_]
        grids = [orc.step_grid(c, len(f) - 1, bed_of(p)) for (p, _), (c, f) in zip(steps_, read)]
        first = len(steps_) - 1
        while first > 0 and grids[first - 1] == grids[-1]:
            first -= 1
        since = orc.result_time(steps_[first][0]) - steps_[first][1]
        try:
            flux, seconds = orc.mean_flux(steps_[first:], [f for _, f in read[first:]])
            with open(os.path.join(d, "flux.mean"), "w") as f:
                f.write(" %.6f seconds\nsince %.6f seconds, %d steps of %d\n" % (seconds, since, len(steps_) - first,
                                                                               len(steps_)))
                f.write("".join("F %d %.10e\n" % (s, flux[s]) for s in range(1, len(flux))))
        except (OSError, ValueError) as e:
            with open(os.path.join(d, "flux.mean"), "w") as f:
                f.write("none: %s\n" % e)
        for p, name in ((steps_[first][0], "bedres.meanstart"), (steps_[-1][0], "bedres.laststep")):
            if os.path.exists(bed_of(p)):
                shutil.copy(bed_of(p), os.path.join(d, name))
        keep_last_minute(d, steps_[first:], read[first:], bed_of, first > 0)
    ended = results and (code == 0 or len(results) > len(steps_))
    if ended:
        for fam, name in (("result.", "result.end"), ("bedres.", "bedres.t"), ("fracres.", "fracres.new")):
            mine = [f for f in numbered if f.startswith(fam)]
            if mine:
                os.replace(os.path.join(d, mine[-1]), os.path.join(d, name))
        if code == 0 and steps_ and os.path.exists(os.path.join(d, "result.end")):
            cells, flux = orc.read_step(os.path.join(d, "result.end"))
            if orc.step_grid(cells, len(flux) - 1, os.path.join(d, "bedres.t")) != grids[-1]:
                # the grid "unstruc" gives is not the one the steps' faces were numbered on
                with open(os.path.join(d, "flux.mean"), "w") as f:
                    f.write("none: the grid was made again after the last step\n")
    for f in os.listdir(d):
        if NUMBERED.match(f):
            os.remove(os.path.join(d, f))


LAST_MINUTE = 60.0  # s: the last part of a transient run the program judges its sections over


def keep_last_minute(d, steps_, read, bed_of, remade):
    """Of a run whose grid was made again: the mean face flux over its last minute of steps on
    the last grid ("flux.minute", laid out as "flux.mean") and the levels that minute starts from
    ("bedres.minutestart"), where the steps since the grid was made cover more than a minute.
    A run that continues a steady flow keeps its sections over its whole run and over its last
    minute; the steps since the grid was made again are neither, and a window that starts inside
    the flow's first swing from its start (a loan it gives back later) is off where both hold."""
    for name in ("flux.minute", "bedres.minutestart"):
        if os.path.exists(os.path.join(d, name)):
            os.remove(os.path.join(d, name))
    if not remade:
        return
    seconds, m = 0.0, len(steps_)
    while m > 0 and seconds < LAST_MINUTE - 1e-6:
        m -= 1
        seconds += steps_[m][1]
    if m == 0 or not os.path.exists(bed_of(steps_[m][0])):
        return
    flux, seconds = orc.mean_flux(steps_[m:], [f for _, f in read[m:]])
    since = orc.result_time(steps_[m][0]) - steps_[m][1]
    with open(os.path.join(d, "flux.minute"), "w") as f:
        f.write(" %.6f seconds\nsince %.6f seconds, %d steps of %d\n" % (seconds, since, len(steps_) - m, len(steps_)))
        f.write("".join("F %d %.10e\n" % (s, flux[s]) for s in range(1, len(flux))))
    shutil.copy(bed_of(steps_[m][0]), os.path.join(d, "bedres.minutestart"))


FRACRES_WRITE = "F 329 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1"


def restart_runs(batch, work, row, bedname):
    """The row's base run whole, and in two halves: the first half's files renamed to the restart
    names and read by the second (task R, and O for the sediment files)."""
    if "F 48 15" in row["lines"]:
        return resultb_restart_runs(batch, work, row, bedname)
    b = bed(bedname)
    kind = row["base"]
    whole = one_run(batch, work, row, bedname)
    d = os.path.join(work, "%s-%s-halves" % (row["id"], bedname))
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    write_bed(b, d)
    if kind == "sediment":
        copy_flow_base(batch, work, bedname, d, row)
        # the halves take the step the whole run takes (fit_step), or they cover another time
        # the first half writes its bed layers ("fracres.new", the 16th output switch), which the
        # second reads back as "fracres": without them task O starts the layers from the N data
        # sets and the second half is another run, not the first one continued
        layers = [FRACRES_WRITE]
        first = fit_step(merge(base_control(kind, b, "YRSX"), layers + expand(row["lines"], b) + ["K 1 %d" % (SEDIMENT_STEPS // 2)]), b)
        second = fit_step(merge(base_control(kind, b, "YROSHX"), layers + expand(row["lines"], b) + ["K 1 %d" % (SEDIMENT_STEPS // 2)]), b)
    elif transient(row):
        half = ["K 1 %d" % (steps(row) // 2)]
        if from_steady(kind, row, bedname):
            base = surface_base_files(batch, work, bedname)
            for f in ("result", "bedres"):
                shutil.copy(os.path.join(base, f), os.path.join(d, f))
        first = fit_step(merge(base_control(kind, b, "YRWMX" if from_steady(kind, row, bedname) else "YWMX"),
                               expand(row["lines"], b) + half), b)
        second = fit_step(merge(base_control(kind, b, "YRWMHX"), expand(row["lines"], b) + half), b)
    else:
        first = merge(base_control(kind, b, "YWX"), expand(row["lines"], b) + ["K 1 150"])
        second = merge(base_control(kind, b, "YRWHX"), expand(row["lines"], b))
    code, s1 = run_case(batch, d, first, 300)
    moved = []
    for a, c in (("result.end", "result"), ("bedres.t", "bedres"), ("con2res.new", "con2res"), ("fracres.new", "fracres")):
        if os.path.exists(os.path.join(d, a)):
            os.replace(os.path.join(d, a), os.path.join(d, c))
            moved.append(c)
    os.rename(os.path.join(d, "boogie"), os.path.join(d, "boogie.first"))
    code2, s2 = run_case(batch, d, second, 300)
    out, grid, res = judge(d, b, code2, kind, row, second)
    # the continued run's own files are judged as the uninterrupted run's are
    take_image_verdicts(whole["out"], out, whose="continued run")
    if res is not None and whole["res"] is not None and code == 0 and code2 == 0:
        out["restart"], levels, from_end = restart_of(kind, row, whole, dict(dir=d, res=res, out=out))
        if from_end:
            # Two steady runs each stop at the program's convergence (residuals of 1e-4 to 5e-3):
            # the halves stand apart from the whole run by what that leaves (up to 1.2e-2 in k and
            # 1.7 mm of level on drawn surface beds), a figure. The verdict is the whole run
            # continued from its own end, which must stay there.
            halves = out["restart"]
            e = os.path.join(work, "%s-%s-fromend" % (row["id"], bedname))
            shutil.rmtree(e, ignore_errors=True)
            os.makedirs(e)
            write_bed(b, e)
            for a, c in (("result.end", "result"), ("bedres.t", "bedres")):
                if os.path.exists(os.path.join(whole["dir"], a)):
                    shutil.copy(os.path.join(whole["dir"], a), os.path.join(e, c))
            code3, s3 = run_case(batch, e, second, 300)
            whole["secs"] += s3
            out["restart"] = restart_from_end(whole, e, code3, levels, halves)
    elif whole["code"] == 0 and code in (0, -13) and code2 in (0, -13):
        # the run whole ends 0 and a half fails its own balance: the restart did not continue it
        out["restart"] = orc.Verdict(False, note="the whole run ends 0, the halves end %s, %s" % (code, code2))
    else:
        out["restart"] = orc.Verdict(None, note="halves end %s, %s%s" % (
            code, code2, "" if res is not None and whole["res"] is not None else ", no result file"))
    whole["out"]["restart"] = out["restart"]
    # the continued run, which a restart row's mirror image judges (`restart_images`)
    whole["halves"] = dict(dir=d, code=code2 if code == 0 else code, grid=grid, res=res, out=out, bed=bedname, kind=kind)
    whole["whole_code"] = whole["code"]
    whole["code"] = "%s/%s/%s" % (whole["code"], code, code2)
    whole["secs"] += s1 + s2
    return [whole]


def restart_of(kind, row, whole, cont):
    """The restart verdict of a continued run against the uninterrupted one from their files
    (whole and cont: dir, res, out with "converged"): the fields, and a sediment run's bed columns,
    layers and suspension, a surface run's levels (`orc.restart`). Returns the verdict, the levels
    of both (a surface run) and whether the verdict is the whole run continued from its own end
    (`restart_from_end`: two converged steady runs)."""
    cw, cc, beds, suspension = None, None, None, None
    if kind == "sediment":
        (cw, bw), (cc, bc) = (orc.read_bedres(os.path.join(x["dir"], "bedres.t")) for x in (whole, cont))
        beds = (bw, bc, bed(whole["bed"]).get("sizes") if whole.get("bed") else None)
        if all(os.path.exists(os.path.join(x["dir"], "con2res.new")) for x in (whole, cont)):
            suspension = tuple(orc.read_con2res(os.path.join(x["dir"], "con2res.new"))[2] for x in (whole, cont))
    levels = None
    if kind == "surface":
        levels = tuple(orc.read_bedres(os.path.join(x["dir"], "bedres.t"))[0] for x in (whole, cont))
    steady = kind != "sediment" and not transient(row)
    v = orc.restart(whole["res"], cont["res"], cw, cc, levels=levels, beds=beds, suspension=suspension)
    if kind == "sediment" and (os.path.exists(os.path.join(cont["dir"], "fracres.new"))
                               or FRACRES_WRITE in control_lines(cont["dir"])):
        v = next_restart_layers(v, bw, cont["dir"])
    both = whole["out"].get("converged") and cont["out"].get("converged")
    if steady and not both and v.ok is False:
        # A steady run that does not converge ends where its iterations stop: a figure.
        return orc.Verdict(None, v.figure, "not converged: %.2e" % v.figure), levels, False
    return v, levels, bool(steady and whole["out"].get("converged"))


def next_restart_layers(v, bw, d):
    """The restart verdict v with the bed layers the continued run (folder d) wrote for a later
    restart ("fracres.new") held against the uninterrupted run's at its end (bw, the bed-cell lines
    of its "bedres.t"), within the 1e-5 m of its own layers: a continued run whose bed is right and
    whose restart file is not hands the fault to the run after it. Asked for (the 16th switch of
    F 329, as the first half was) and not written, it is broken too."""
    try:
        with open(os.path.join(d, "bedres.t")) as f:
            sizes = int(f.read().split("\n")[1].split()[4])
        layers = orc.read_fracres(os.path.join(d, "fracres.new"), orc.bed_cell_columns(
            orc.read_unstruc(os.path.join(d, "unstruc"))), sizes)
    except (OSError, ValueError, IndexError) as e:
        return orc.Verdict(False, float("inf"), "; ".join(x for x in (v.note, "'fracres.new' not read: %s" % e) if x))
    dist = orc.layer_distance([[line[0], 0.0, 0.0, 0.0, 0.0] + list(line[5:]) for line in bw], layers, sizes)
    if dist <= 1e-5:
        return v
    what = "'fracres.new' of other layers" if dist == float("inf") else "'fracres.new' layers %.2e" % dist
    if v.ok is False:
        return orc.Verdict(False, v.figure, "%s, %s" % (v.note, what))
    return orc.Verdict(False, dist, "%s; the fields %.2e" % (what, v.figure or 0.0))


def restart_from_end(whole, e, code3, levels, halves):
    """The whole run continued from its own end (folder e, ended code3) against it: the restart
    verdict of two converged steady runs, the halves' own figure in its note."""
    res3 = orc.read_result(os.path.join(e, "result.end")) if code3 == 0 and \
        os.path.exists(os.path.join(e, "result.end")) else None
    if res3 is None:
        return orc.Verdict(False, note="continued from its end: ends %s" % code3)
    levels3 = (levels[0], orc.read_bedres(os.path.join(e, "bedres.t"))[0]) if levels else None
    v = orc.restart(whole["res"], res3, levels=levels3)
    return orc.Verdict(v.ok, v.figure, "continued from its end%s; halves %.2e%s" % (
        (": " + v.note) if v.note else "", halves.figure, (" " + halves.note) if halves.note else ""))


def resultb_restart_runs(batch, work, row, bedname):
    """A transient surface row continued through the binary "resultb" (F 48 15). The whole run is
    the row without F 48 15 (text files, as restart-surface-t's). The halves write and read
    "resultb", from the bed's steady surface written as "resultb" by its steady run made again.
    "resultb" holds the fields alone, no time, so the continued half measures the restored pressure
    from the surface as it does a steady start's, and takes out what the last step's unfinished
    inner iterations left (bench/README.md, the restart from "resultb"): it is judged against the
    same halves through "result" with the time taken out of the first half's first line, which the
    program reads as "resultb", and its distance from the uninterrupted run is the row's figure in the note."""
    b = bed(bedname)
    kind = row["base"]
    text = dict(row, lines=[l for l in row["lines"] if l != "F 48 15"])
    whole = one_run(batch, work, text, bedname)
    steady = from_steady(kind, row, bedname)
    half = ["K 1 %d" % (steps(row) // 2)]
    got, codes, misses = {}, [], []
    for name, lines in (("halves", row["lines"]), ("halves-text0", text["lines"])):
        d = os.path.join(work, "%s-%s-%s" % (row["id"], bedname, name))
        shutil.rmtree(d, ignore_errors=True)
        os.makedirs(d)
        write_bed(b, d)
        if steady and lines is row["lines"]:
            code, s0 = run_case(batch, d, merge(base_control(kind, b, "YWHX"), ["K 1 4000 20", "F 48 15"]), 300)
            whole["secs"] += s0
            if code != 0 or not os.path.exists(os.path.join(d, "resultb")):
                raise RuntimeError("steady surface of %s as resultb ends %s" % (bedname, code))
            os.replace(os.path.join(d, "bedres.t"), os.path.join(d, "bedres"))
        elif steady:
            base = surface_base_files(batch, work, bedname)
            for f in ("result", "bedres"):
                shutil.copy(os.path.join(base, f), os.path.join(d, f))
        first = fit_step(merge(base_control(kind, b, "YRWMX" if steady else "YWMX"), expand(lines, b) + half), b)
        second = fit_step(merge(base_control(kind, b, "YRWMHX"), expand(lines, b) + half), b)
        code, s1 = run_case(batch, d, first, 300)
        if os.path.exists(os.path.join(d, "bedres.t")):
            os.replace(os.path.join(d, "bedres.t"), os.path.join(d, "bedres"))
        if os.path.exists(os.path.join(d, "result.end")):
            with open(os.path.join(d, "result.end")) as f:
                head, rest = f.readline(), f.read()
            with open(os.path.join(d, "result"), "w") as f:
                f.write(re.sub(r"\S+ seconds$", "", head.rstrip("\n")) + "\n" + rest)
            os.remove(os.path.join(d, "result.end"))
        os.rename(os.path.join(d, "boogie"), os.path.join(d, "boogie.first"))
        code2, s2 = run_case(batch, d, second, 300)
        whole["secs"] += s1 + s2
        codes += [code, code2]
        for log in ("boogie.first", "boogie"):
            with open(os.path.join(d, log), errors="replace") as f:
                m = re.search(r"missed that zero by (-?[0-9.]+) Pa", f.read())
            misses.append(m.group(1) if m else "-")
        res = None
        if code == 0 and code2 == 0 and whole["res"] is not None:
            if lines is row["lines"] and os.path.exists(os.path.join(d, "resultb")):
                res = orc.read_resultb(os.path.join(d, "resultb"), len(whole["res"].fields["u"]) - 1,
                                       len(whole["res"].flux) - 1)
            elif os.path.exists(os.path.join(d, "result.end")):
                res = orc.read_result(os.path.join(d, "result.end"))
        got[name] = (res, orc.read_bedres(os.path.join(d, "bedres.t"))[0] if res is not None else None)
    (rb, lb), (rt, lt) = got["halves"], got["halves-text0"]
    if rb is None or rt is None:
        v = orc.Verdict(None, note="halves end %s%s" % ("/".join(str(c) for c in codes),
                                                        "" if whole["res"] is not None else ", no result file"))
    else:
        lw = orc.read_bedres(os.path.join(whole["dir"], "bedres.t"))[0]
        same = orc.restart(rt, rb, levels=(lt, lb))
        apart = orc.restart(whole["res"], rb, levels=(lw, lb))
        apart_t = orc.restart(whole["res"], rt, levels=(lw, lt))
        v = orc.Verdict(same.ok, same.figure, "against the halves through \"result\" without its time%s; the uninterrupted run "
                        "%.2e%s, through \"result\" without its time %.2e (\"resultb\" holds no time: the restored pressure measured, %s Pa; the steady start %s Pa "
                        "from \"resultb\", %s from \"result\")" % (
                            (": " + same.note) if same.note else "", apart.figure,
                            (" " + apart.note) if apart.note else "", apart_t.figure, misses[1], misses[0], misses[2]))
    whole["out"]["restart"] = v
    whole["whole_code"] = whole["code"]
    whole["code"] = "%s/%s" % (whole["code"], "/".join(str(c) for c in codes))
    return [whole]


def steps(row):
    """The time steps of a row (its K 1 line; 100 unless given)."""
    k = [l.split() for l in row["lines"] if l.startswith("K 1 ")]
    return int(k[-1][2]) if k else 100


def mirror_pair(r, m, row, bedname, width, one_start=False):
    """The mirror oracle of a run r and the run m on its mirror image across the channel; with
    one_start m started from r's own start mirrored (`image_from_bed_start`)."""
    # Drivers that do not converge (F 68 1 and 3) are judged after their K 1 steps, a transient
    # run at its last step.
    # A sediment run is a run of time steps that ends after its K 1 steps ("Solution converged" is
    # never written): judged at its last step, as a transient run.
    sediment = r["kind"] == "sediment"
    conv = (r["out"]["converged"] and m["out"]["converged"]) or "after K 1 steps" in row["note"] \
        or from_steady(r["kind"], row, bedname) or sediment
    tol = 5e-3 if "F 137" in " ".join(row["lines"]) else 1e-3
    if from_steady(r["kind"], row, bedname) or sediment:
        # The flow of a time step is solved to its inner iterations, not to convergence, and the
        # sweeps meet the two images in another order: their currents differ by that much (2e-2
        # of the mean speed after two steps of 20 inner iterations on the narrowing, 7e-5 with
        # 100); the levels are judged within 1 mm below.
        tol = 1e-2
    start_apart, start_levels_apart = None, 0.0
    if from_steady(r["kind"], row, bedname) and not one_start:
        # Two steady starts that did not converge stand apart themselves, at other points of the
        # swing of a flow that does not settle (a base that does not converge is a row of the
        # table, not a finding): the run's mirror is a figure, beside the starts' own difference.
        starts = [os.path.join(os.path.dirname(x["dir"]), "surfbase-" + x["bed"]) for x in (r, m)]
        if not all("Solution converged" in boogie(st) for st in starts):
            try:
                pa, pb = (orc.read_koosurf(os.path.join(st, "koosurf.t")) for st in starts)
                top = max(j for _, j in pb)
                start_levels_apart = orc.mirror_levels(pa, pb, lambda i, j: (i, top + 1 - j)).figure
                ga, gb = (orc.read_unstruc(os.path.join(st, "unstruc")) for st in starts)
                ra, rb = (orc.read_result(os.path.join(st, "result")) for st in starts)
                start_apart = orc.mirror(ga, ra, gb, rb, width, tol, match=max(1e-3, start_levels_apart)).figure
            except (OSError, ValueError, IndexError):
                start_apart = None
            if start_apart is None or math.isnan(start_apart):
                start_apart = float("inf")
            if math.isnan(start_levels_apart):
                start_levels_apart = 0.0
    levels = None
    if r["kind"] == "surface" and all(os.path.exists(os.path.join(x["dir"], "koosurf.t")) for x in (r, m)):
        # The water levels of both at mirrored grid points, within what the two runs promise of
        # their levels (`level_promise`: each converged steady run within its settling
        # tolerance; a transient run from the bed's steady surfaces within what those promise,
        # as the flow between two starts that close does not part them further), else 1 mm.
        la, lb = (orc.read_koosurf(os.path.join(x["dir"], "koosurf.t")) for x in (r, m))
        top = max(j for _, j in lb)
        if from_steady(r["kind"], row, bedname) and not one_start:
            starts = [os.path.join(os.path.dirname(x["dir"]), "surfbase-" + x["bed"]) for x in (r, m)]
            grids = [orc.read_unstruc(os.path.join(s, "unstruc")) if os.path.exists(os.path.join(s, "unstruc"))
                     else x["grid"] for s, x in zip(starts, (r, m))]
            promise, why = orc.level_promise(boogie(starts[0]), boogie(starts[1]), grids[0], grids[1])
            why = why.replace("each run", "each steady start").replace("the runs", "the steady starts")
            if start_apart is not None:
                why = (why + "; " if why else "") + "the steady starts (not converged) %.2e m apart" % start_levels_apart
        else:
            promise, why = orc.level_promise(boogie(r["dir"]), boogie(m["dir"]), r["grid"], m["grid"]) \
                if not transient(row) else (1e-3, "")
        levels = orc.mirror_levels(la, lb, lambda i, j: (i, top + 1 - j), promise)
        levels.note = why
    beds = sediment_bed_mirror(r, m, bedname) if sediment else None
    # (cells are matched within the levels' own distance where that is more than 1 mm: a level
    # apart within its promise moves the cells of its column by as much; and so within the beds'
    # own distance where they hold)
    match = max(1e-3, levels.figure) if levels is not None and levels.ok and not math.isinf(levels.figure) else 1e-3
    if beds is not None and beds.ok and beds.share > 1e-3:
        match = max(match, beds.share)
    v = orc.mirror(r["grid"], r["res"], m["grid"], m["res"], width, tol, match=match)
    if levels is not None and levels.ok and levels.figure > 1e-3:
        v.note = "levels %.2e m apart, within %.2e: %s%s" % (levels.figure, promise, levels.note,
                                                              "; " + v.note if v.note else "")
    if beds is not None and beds.ok and v.ok and not math.isnan(beds.figure):
        # An ok sediment mirror shows the larger of its two shares, the bed's (of the largest bed
        # change, within 1e-3) or the flow's (of the mean speed), and says which: the bed is the
        # part the sediment options change, the flow's figure alone hid how near its limit it stood.
        m = re.match(r"^bed (plane|levels)", beds.note)
        tail = "; " + v.note if v.note else ""
        what = "bed " + m.group(1) if m else ""
        if not m:  # ("the bed does not move")
            v = orc.Verdict(True, v.figure, "the flow; %s%s" % (beds.note, tail))
        elif beds.figure > v.figure:
            v = orc.Verdict(True, beds.figure, "%s; the flow %.2e%s" % (what, v.figure, tail))
        else:
            v = orc.Verdict(True, v.figure, "the flow; %s %.2e%s" % (what, beds.figure, tail))
    if beds is not None and beds.ok is False:
        # The bed is the figure where it breaks (cells that found no mirror cell stand on beds
        # that differ); the flow's own verdict beside it.
        v = orc.Verdict(False, beds.figure, beds.note + ("; the flow %s" % v.cell() if v.ok is not None else ""))
    if levels is not None and levels.ok is False and (v.ok is not False or math.isinf(v.figure)):
        # (cells that found no mirror cell moved with levels that differ: the levels are the
        # figure then)
        v = orc.Verdict(False, levels.figure, "levels %.2e m apart%s%s" % (
            levels.figure, " (%.2e promised: %s)" % (promise, levels.note) if levels.note else "",
            "; " + v.note if v.ok is False else ""))
    if not conv and v.ok is False:
        v = orc.Verdict(None, v.figure, "not converged: %.2e" % v.figure)
    if start_apart is not None:
        v = orc.Verdict(None, v.figure, "the steady starts not converged, %.2e apart: %.2e%s" % (
            start_apart, v.figure, "; " + v.note if v.note else ""))
    return v


def sediment_bed_mirror(r, m, bedname):
    """The bed change of a sediment run r against that of its mirror image m (`orc.mirror_bed`):
    from their "bedres.t" and the start bed of each, on the accumulated-movement plane where the
    run's "control" holds the grid's bed (F 255 2, F 68 2)."""
    paths = [os.path.join(x["dir"], "bedres.t") for x in (r, m)]
    if not all(os.path.exists(p) for p in paths):
        return None
    (ca, _), (cb, _) = (orc.read_bedres(p) for p in paths)
    try:
        with open(os.path.join(r["dir"], "control")) as f:
            control = f.read()
    except OSError:
        control = ""
    plane = orc.grid_bed_held(control)
    starts = [{(i, j): z for i, j, x, y, z, w in bed(x.get("bed") or n)["pts"]}
              for x, n in ((r, bedname), (m, mirror_of(bedname)[0] if mirror_of(bedname) else bedname))]
    return orc.mirror_bed(ca, cb, starts[0], starts[1], plane, *(orc.read_bedres_rounding(p) for p in paths))


FROM_MIRROR = "-from-mirror"


def mirror_from_one_start(batch, r, m, row, bedname, width):
    """A converged steady flow whose image broke the mirror oracle, judged from one start
    (`orc.two_mirror_flows`): the image continued from the run's field mirrored onto it, and the
    run from the image's (`continued`), each against the other image."""
    first = mirror_pair(r, m, row, bedname, width)

    def again(x, start):
        e = continued(batch, x["dir"], start["dir"], x["dir"] + FROM_MIRROR, width)
        if e is None or "Solution converged" not in boogie(e):
            return None
        try:
            return dict(x, dir=e, grid=orc.read_unstruc(os.path.join(e, "unstruc")),
                        res=orc.read_result(os.path.join(e, "result.end")), out=dict(converged=True))
        except (OSError, ValueError, IndexError):
            return None
    m2, r2 = again(m, r), again(r, m)
    return orc.two_mirror_flows(
        first, orc.kept(mirror_pair(r, m2, row, bedname, width), orc.field_distance(m["res"], m2["res"])) if m2 else None,
        orc.kept(mirror_pair(r2, m, row, bedname, width), orc.field_distance(r["res"], r2["res"])) if r2 else None)


def unsettled_starts(work, row, bedname, image):
    """Whether a transient row on a river bed starts from steady surfaces of the bed and its image
    of which one or both did not converge ("Solution converged" missing from their "boogie")."""
    if not from_steady("surface", row, bedname):
        return False
    return not all("Solution converged" in boogie(os.path.join(work, "surfbase-" + b)) for b in (bedname, image))


FROM_BED = "-from-bed"


def image_from_bed_start(batch, work, bedname, image, width, d):
    """The run of the image's directory d again in d + FROM_BED, from the bed's steady start
    mirrored onto the image: the levels of the grid points of the bed's "bedres" taken at the
    mirrored points, the grid the program makes of them (a run of no step, in d + FROM_BED +
    ".grid") and the bed's field carried onto it (`carried`). Returns its exit code, or None where
    no batch is given or the start cannot be made."""
    if batch is None:
        return None
    base, ibase = (os.path.join(work, "surfbase-" + b) for b in (bedname, image))
    e = d + FROM_BED
    g, s = e + ".grid", e + ".start"
    for x in (e, g, s):
        shutil.rmtree(x, ignore_errors=True)
        os.makedirs(x)
    points = {}
    with open(os.path.join(base, "bedres")) as f:
        for line in f:
            p = line.split()
            if len(p) == 7 and p[0].isdigit():
                points[(int(p[0]), int(p[1]))] = p[2:]
    if not points:
        return None
    top = max(j for _, j in points)
    lines = []
    with open(os.path.join(ibase, "bedres")) as f:
        for line in f:
            p = line.split()
            if len(p) == 7 and p[0].isdigit():
                mirrored = points.get((int(p[0]), top + 1 - int(p[1])))
                if mirrored is None:
                    return None
                line = " ".join(p[:2] + mirrored) + "\n"
            lines.append(line)
    for x in (e, g):
        with open(os.path.join(x, "bedres"), "w") as f:
            f.write("".join(lines))
        for name in CONTINUED_INPUTS:
            if os.path.exists(os.path.join(d, name)):
                shutil.copy(os.path.join(d, name), os.path.join(x, name))
    shutil.copy(os.path.join(ibase, "result"), os.path.join(g, "result"))
    control = [l for l in control_lines(d) if l]
    run_case(batch, g, [re.sub(r"^K 1 .*", "K 1 0", l) for l in control], 120)
    if not os.path.exists(os.path.join(g, "result.end")) and os.path.exists(os.path.join(g, "result.0000")):
        shutil.copy(os.path.join(g, "result.0000"), os.path.join(g, "result.end"))
    if not all(os.path.exists(os.path.join(g, f)) for f in ("unstruc", "result.end")):
        return None
    for name in ("unstruc", "koosurf"):
        shutil.copy(os.path.join(base, name), os.path.join(s, name))
    shutil.copy(os.path.join(base, "result"), os.path.join(s, "result.end"))
    try:
        carried(s, g, os.path.join(e, "result"), width)
    except (OSError, ValueError, IndexError):
        return None
    code, _ = run_case(batch, e, control, 300)
    if STEP_WRITES in control:
        keep_steps(e, code, step_length(dict(lines=control)))
    return code


def mirror_from_bed_start(batch, work, r, m, row, bedname, image, width, own):
    """The mirror oracle of a transient row whose images ended 0 from steady starts that did not
    converge (`own`: a figure beside the starts' own difference), judged again from one start:
    the image run from the bed's start mirrored (`image_from_bed_start`) against the bed's run."""
    code = image_from_bed_start(batch, work, bedname, image, width, m["dir"])
    if code is None:
        return own
    if code != 0:
        return orc.Verdict(False, note="ends 0, the mirror image ends %s from the bed's start mirrored (0 from its own)"
                                       % code)
    e = m["dir"] + FROM_BED
    try:
        again = dict(m, dir=e, grid=orc.read_unstruc(os.path.join(e, "unstruc")),
                     res=orc.read_result(os.path.join(e, "result.end")))
    except (OSError, ValueError, IndexError):
        return own
    v = mirror_pair(r, again, row, bedname, width, one_start=True)
    v.note = "from the bed's start mirrored%s; from its own start %s" % (": " + v.note if v.note else "", own.cell())
    return v


# The oracles that judge each run on its own written files: the mirror image of a bed is a run
# of the row as much as the bed is, and its water, sediment, sections and end are judged alike.
IMAGE_ORACLES = ("refusal", "finite", "discharge", "mass", "bed_volume", "volume", "levels", "surface")


def take_image_verdicts(out, image_out, oracles=IMAGE_ORACLES, whose="mirror image"):
    """Each oracle the mirror image (or a restart row's continued run) breaks where the bed's
    run does not is the row's, its note saying so (a loss on one image only is as much a loss)."""
    for k in oracles:
        mine, its = out.get(k), image_out.get(k)
        if isinstance(its, orc.Verdict) and its.ok is False and not (isinstance(mine, orc.Verdict) and mine.ok is False):
            out[k] = orc.Verdict(False, its.figure, note=whose + ": " + its.note)


def rejudge_restart(out_dir, r, row):
    """The files of a restart row's runs judged again, as the run judges them: the uninterrupted
    run and the continued one ("-halves"), on the bed and on its mirror image (record codes
    "whole/first/second" for each, the image's after the bed's). The restart cell (each continued
    run against its uninterrupted one, `restart_of`, a converged steady run's continued from its
    own end, "-fromend") and the mirror cell (the two continued runs, `restart_images`) are
    judged again from the written files with the functions of the run; where a file they need
    is missing, or a run did not end 0, or the row runs through "resultb" (F 48 15), the cell
    stays as it was."""
    codes = str(r["code"]).split("/")
    through_b = "F 48 15" in row["lines"]  # (its halves run twice, from "resultb" and from "result")
    names = [r["bed"]]
    if mirror_of(r["bed"]) and len(codes) >= 6 and not through_b:
        names.append(mirror_of(r["bed"])[0])
    kind = row["base"]
    out = None
    runs_of = {}  # name -> {part: run}
    for n, name in enumerate(names):
        c = [int(x) if x.lstrip("-").isdigit() else x for x in codes[3 * n:3 * n + 3]]
        runs = [("", c[0])]
        if not through_b and len(c) == 3:
            runs.append(("-halves", c[2] if c[1] == 0 else c[1]))
        for part, code in runs:
            d = os.path.join(out_dir, "%s-%s%s" % (r["id"], name, part))
            if not os.path.exists(os.path.join(d, "control")):
                continue
            with open(os.path.join(d, "control")) as f:
                control = f.read().split("\n")
            got, grid, res = judge(d, bed(name), code, kind, row, control)
            if not through_b and len(c) == 3 and all(x == 0 for x in c):
                runs_of.setdefault(name, {})[part] = dict(dir=d, code=code, grid=grid, res=res, out=got,
                                                          bed=name, kind=kind)
            if out is None:
                out = got
            else:
                take_image_verdicts(out, got, whose=", ".join(
                    w for w in ("mirror image" if n else "", "continued run" if part else "") if w))
    if out is None:
        return
    for k in ORACLES:
        if isinstance(out.get(k), orc.Verdict) and k not in ("mirror", "restart"):
            r[k] = out[k].cell()
    # the restart cell from the files of each bed's two runs, the image's broken verdict the row's
    restarts = []
    for name in names:
        two = runs_of.get(name, {})
        whole, cont = two.get(""), two.get("-halves")
        if whole is None or cont is None or whole["res"] is None or cont["res"] is None:
            break
        try:
            v, levels, from_end = restart_of(kind, row, whole, cont)
            if from_end:
                e = os.path.join(out_dir, "%s-%s-fromend" % (r["id"], name))
                if not os.path.exists(os.path.join(e, "result.end")):
                    break
                v = restart_from_end(whole, e, 0, levels, v)
        except (OSError, ValueError, IndexError, KeyError) as err:
            print("%s on %s: the restart not judged again (%s)" % (r["id"], name, err))
            break
        restarts.append(v)
    if restarts and len(restarts) == len(names):
        mine = {"restart": restarts[0]}
        if len(restarts) > 1:
            take_image_verdicts(mine, {"restart": restarts[1]}, ("restart",))
        r["restart"] = mine["restart"].cell()
    # the mirror cell: the two continued runs, each other's mirror image
    if len(names) == 2 and all(runs_of.get(n, {}).get("-halves") and runs_of.get(n, {}).get("") for n in names):
        a, b = (runs_of[n]["-halves"] for n in names)
        try:
            if all(x["grid"] is not None and x["res"] is not None for x in (a, b)):
                v = mirror_pair(a, b, row, r["bed"], mirror_of(r["bed"])[1])
                v.note = "the continued runs" + (": " + v.note if v.note else "")
                r["mirror"] = v.cell()
        except (OSError, ValueError, IndexError, KeyError) as err:
            print("%s on %s: the mirror not judged again (%s)" % (r["id"], r["bed"], err))
    r["verdict"] = reverdict(r)


def restart_images(w, m, row, bedname, width):
    """A restart row on a bed and on its mirror image: the image's run must continue through the
    restart files as the bed's does (its restart verdict, and every oracle of its own files,
    broken there is the row's), and the two continued runs must be each other's mirror image
    (the uninterrupted runs where a continued one wrote no fields: "resultb" holds no grid)."""
    take_image_verdicts(w["out"], m["out"], IMAGE_ORACLES + ("restart",))
    a, b = w.get("halves"), m.get("halves")
    ends = "%s, the mirror image %s" % (w["code"], m["code"])
    if a and b and a["code"] == 0 and b["code"] == 0 and a["grid"] is not None and b["grid"] is not None \
            and a["res"] is not None and b["res"] is not None:
        v = mirror_pair(a, b, row, bedname, width)
        v.note = "the continued runs" + (": " + v.note if v.note else "")
    elif w.get("whole_code") == 0 and m.get("whole_code") == 0 and w["grid"] is not None and m["grid"] is not None:
        v = mirror_pair(w, m, row, bedname, width)
        v.note = "the uninterrupted runs (ends %s)%s" % (ends, ": " + v.note if v.note else "")
    elif w.get("whole_code") != m.get("whole_code") and "base ends" not in (w["code"], m["code"]) \
            and not any(str(c).startswith(("timeout", "runaway")) for c in (w.get("whole_code"), m.get("whole_code"))):
        v = orc.Verdict(False, note="ends %s, the mirror image ends %s" % (w.get("whole_code"), m.get("whole_code")))
    else:
        v = orc.Verdict(None, note="ends " + ends)
    w["out"]["mirror"] = v
    w["code"] = "%s/%s" % (w["code"], m["code"])
    w["secs"] += m["secs"]
    return w


def run_row(batch, work, row):
    """Every run of one row: one per bed, the bank with its mirror image."""
    results = []
    if row["kind"] == "restart":
        for bedname in row["beds"]:
            try:
                got = restart_runs(batch, work, row, bedname)
                if mirror_of(bedname):
                    image, width = mirror_of(bedname)
                    try:
                        its = restart_runs(batch, work, row, image)[0]
                    except RuntimeError as e:
                        its = dict(dir="", code="base ends", secs=0.0, out={}, grid=None, res=None, bed=image,
                                   kind=row["base"], note=str(e)[:80])
                    got = [restart_images(got[0], its, row, bedname, width)]
                results += got
            except RuntimeError as e:
                results.append(dict(dir="", code="base ends", secs=0.0, out={"refusal": orc.Verdict(None, note=str(e)[:80])},
                                    grid=None, res=None, bed=bedname, kind=row["base"]))
        return results
    for bedname in row["beds"]:
        r = one_run(batch, work, row, bedname)
        if mirror_of(bedname):
            image, width = mirror_of(bedname)
            m = one_run(batch, work, row, image)
            take_image_verdicts(r["out"], m["out"])
            if r["code"] == 0 and m["code"] == 0 and r["grid"] is not None and m["grid"] is not None:
                r["out"]["mirror"] = mirror_pair(r, m, row, bedname, width)
                if unsettled_starts(work, row, bedname, image):
                    r["out"]["mirror"] = mirror_from_bed_start(batch, work, r, m, row, bedname, image, width,
                                                               r["out"]["mirror"])
                if r["out"]["mirror"].ok is False and r["kind"] == "flow" and not transient(row) \
                        and r["out"]["converged"] and m["out"]["converged"]:
                    r["out"]["mirror"] = mirror_from_one_start(batch, r, m, row, bedname, width)
            elif r["code"] != m["code"] and "base ends" not in (r["code"], m["code"]) \
                    and not any(str(c).startswith(("timeout", "runaway")) for c in (r["code"], m["code"])) \
                    and unsettled_starts(work, row, bedname, image):
                # Two steady starts that did not converge are two points of a swing that does not
                # settle, each image at its own (a base that does not converge is a row of the
                # table, not a finding): the runs from them may end otherwise, as their flows may
                # differ where both end 0 (`mirror_pair`).
                # The image is run again from the bed's own start mirrored onto it: from one start
                # the two must end alike.
                again = image_from_bed_start(batch, work, bedname, image, width, m["dir"])
                note = "ends %s, the mirror image ends %s: the steady starts not converged" % (r["code"], m["code"])
                if again is None:
                    r["out"]["mirror"] = orc.Verdict(None, note=note)
                elif again == r["code"]:
                    r["out"]["mirror"] = orc.Verdict(None, note=note + ", from the bed's start mirrored it ends %s" % again)
                else:
                    r["out"]["mirror"] = orc.Verdict(False, note="ends %s, the mirror image ends %s from the bed's start "
                                                                 "mirrored (%s from its own)" % (r["code"], again, m["code"]))
            elif r["code"] != m["code"] and "base ends" not in (r["code"], m["code"]) \
                    and not any(str(c).startswith(("timeout", "runaway")) for c in (r["code"], m["code"])):
                # One image ends otherwise than the other: the run depends on the side.
                r["out"]["mirror"] = orc.Verdict(False, note="ends %s, the mirror image ends %s" % (r["code"], m["code"]))
            else:
                r["out"]["mirror"] = orc.Verdict(None, note="mirror ends %s" % m["code"])
            r["code"] = "%s/%s" % (r["code"], m["code"])
            r["secs"] += m["secs"]
        elif bed(bedname).get("symmetric") and r["code"] == 0 and r["grid"] is not None \
                and not any(l.startswith(("F 130 ", "F 91 ")) for l in row["lines"]):
            # (a refined block or a reference column of the row's own off the middle breaks the symmetry)
            # A bed that is its own mirror image across the channel: the run against itself.
            r["out"]["mirror"] = mirror_pair(r, r, row, bedname, bed(bedname)["width"])
        results.append(r)
    return results


# ---------------------------------------------------------------------------- table

ORACLES = ["discharge", "base", "mirror", "mass", "bed_volume", "volume", "levels", "restart", "surface", "finite", "refusal"]


MUST_CHANGE = set()  # rows whose note says "(must change the result)"


def read_table(path):
    rows = []
    for line in open(path):
        if not line.strip() or line.startswith("#"):
            continue
        t = line.rstrip("\n").split("\t")
        rid, kind, lines, beds, note = (t + [""] * 5)[:5]
        kind_base = kind.split(":")
        row = dict(id=rid, kind=kind_base[0], base=kind_base[1] if len(kind_base) > 1 else kind_base[0],
                   lines=[l.strip() for l in lines.split(";") if l.strip()], note=note,
                   refused=note.startswith("refused"))
        if "(must change the result)" in note:
            MUST_CHANGE.add(rid)
        # "+bank+dry_line": the kind's drawn beds with those features forced, instead of the plain
        # drawn beds and the fixed ones ("*,+sill": both)
        entries = beds.split(",") if beds else ["*"]
        forms = [e for e in entries if e.startswith("+")]
        rest = [e for e in entries if not e.startswith("+")]
        row["forms"] = forms + ([""] if not forms or "*" in rest else [])
        row["fixed"] = FIXED_BEDS[row["base"]] if rest == ["*"] else [e for e in rest if e not in ("*", "-")]
        row["beds"] = list(row["fixed"])
        rows.append(row)
    return rows


def verdict(code, out):
    if "signal" in str(code):
        return "CRASH: " + str(code)
    if "runaway" in str(code):
        return "FINDING: runaway (%s: outer iterations past ten times K 1, the run stopped by the sweep)" % code
    broken = [k for k in ORACLES if isinstance(out.get(k), orc.Verdict) and out[k].ok is False]
    ended0 = code == 0 or (isinstance(code, str) and all(c == "0" for c in code.split("/")))
    if "mirror" in broken and "image ends" in out["mirror"].note:
        return "FINDING: mirror (%s)" % out["mirror"].note
    if ended0 and broken:
        return "FINDING: " + ", ".join(broken)
    if "restart" in broken and "the whole run ends 0" in out["restart"].note:
        return "FINDING: restart (%s)" % out["restart"].note
    if isinstance(code, (int, str)) and all(c == "-13" for c in str(code).split("/")) \
            and out.get("state") == "result.csh" \
            and out.get("discharge") is not None and getattr(out["discharge"], "ok", None) is True:
        # the program's balance fails a state whose every grid line carries the inflow
        return "FINDING: balance (ends %s where the written state's sections hold)" % code
    if not ended0 and "refusal" in broken:
        # a run that ends non-zero without a sentence that names its cause (a dump of numbers)
        return "FINDING: refusal (ends %s)" % code
    if not ended0 and broken:
        return "ends %s; %s" % (code, ", ".join(broken))
    if not ended0:
        return "ends %s" % code
    if not out.get("converged") and out.get("discharge") and out["discharge"].ok is None and "not converged" in out["discharge"].note:
        return "ok (not converged)"
    return "ok"


def reverdict(r):
    """The verdict of a record again from its cells (after a cell was judged anew)."""
    out = {k: orc.Verdict(False, note=r[k]) for k in ORACLES if "BROKEN" in str(r.get(k, ""))}
    if "mirror" in out:
        # the note inside the cell "BROKEN [figure] (note)": judged again, the verdict named the
        # cell whole ("FINDING: mirror (BROKEN (ends -1, the mirror image ends 0))")
        m = re.match(r"^BROKEN(?: [^ (]+)?(?: \((.*)\))?$", str(r["mirror"]), re.S)
        out["mirror"].note = (m.group(1) or "") if m else r["mirror"]
    out["converged"] = r.get("converged")
    if "not converged" in str(r.get("discharge", "")):
        out["discharge"] = orc.Verdict(None, note=r["discharge"])
    code = r["code"]
    return verdict(code, out)


def levels_against_rule(recs):
    """A transient row whose levels stay bitwise at their start where its level rule alone (the
    row "F36-n-t" on the same bed) moves them is broken; where the rule alone leaves them too,
    the row holds as the rule does (the rule moved nothing: its own row says so)."""
    plain = {(r["id"], r["bed"]): r for r in recs}
    for r in recs:
        if "BROKEN" not in str(r.get("levels", "")):
            continue
        m = re.search(r"F 36 (\d+)", r["lines"])
        alone = plain.get(("F36-%s-t" % m.group(1), r["bed"])) if m else None
        if alone is None or r["id"] == alone["id"]:
            continue
        if "bitwise" in str(alone.get("levels", "")):
            r["levels"] = "bitwise at their start, as under F 36 %s alone" % m.group(1)
            r["verdict"] = reverdict(r)


def mirror_ends_where_nothing_converges(recs, out_dir):
    """A steady row whose bed and image end otherwise (-1 against 0) where neither image of the
    row converges and the bed's base does not converge either: the bed is one the program does
    not settle on under its default options, the runs wander from the first iterations on and
    rounding parts the images wherever they wander. As for a row whose base does not converge,
    the row is a row of the table, not a finding. Where either image of the row converged, or
    the base converged on both images, the ends stay a finding."""
    for r in recs:
        m = re.match(r"^BROKEN \((ends (\S+), the mirror image ends (\S+))\)$", str(r.get("mirror", "")))
        if not m or r["kind"] not in ("flow", "surface") or "F 33 " in r["lines"] or not r.get("dir"):
            continue
        bases = [os.path.join(out_dir, "base-%s-%s%s" % (r["kind"], r["bed"], s)) for s in ("", "_mirror")]
        if not all(os.path.isdir(b) for b in bases) or all("Solution converged" in boogie(b) for b in bases):
            continue
        if any("Solution converged" in boogie(d) for d in (r["dir"], r["dir"] + "_mirror")):
            continue
        r["mirror"] = "%s: neither image converges, nor does the bed's base" % m.group(1)
        r["verdict"] = reverdict(r)


def record(row, r):
    out = r["out"]
    return dict(id=row["id"], lines="; ".join(row["lines"]), bed=r["bed"], code=r["code"], secs=round(r["secs"], 1),
                dir=r.get("dir", ""), kind=row["kind"],
                converged=out.get("converged"), verdict=verdict(r["code"], out),
                **{k: out[k].cell() if isinstance(out.get(k), orc.Verdict) else "-" for k in ORACLES})


def parent_dir(r, out_dir):
    """The run a row is compared with on the same bed: the row its id extends by "+..."
    ("F36-4+held+F116-2" against "F36-4+held") where that ran, else the base of its kind."""
    rid = r["id"]
    while "+" in rid:
        rid = rid[:rid.rindex("+")]
        d = os.path.join(out_dir, "%s-%s" % (rid, r["bed"]))
        if os.path.isdir(d):
            return d
    return os.path.join(out_dir, "base-%s-%s" % (r["kind"], r["bed"]))


def changed(r, out_dir):
    """Whether the run's "result.end" differs from the run it extends on the same bed
    (`parent_dir`; "same": the option changed nothing there; a row of the table, not a finding,
    unless the row's note says the option must change the result)."""
    if r["id"].startswith("base-") or r["kind"] == "restart" or not r.get("dir"):
        return "-"
    # A sediment run is compared by its bed and concentrations (its flow may stay as read).
    names = ("bedres.t", "con2res.new") if r["kind"] == "sediment" else ("result.end",)
    for name in names:
        base = os.path.join(parent_dir(r, out_dir), name)
        mine = os.path.join(r["dir"], name)
        if not (os.path.exists(base) and os.path.exists(mine)):
            return "-"
        with open(base, "rb") as a, open(mine, "rb") as b:
            if a.read().split(b"\n", 1)[-1] != b.read().split(b"\n", 1)[-1]:
                return "yes"
    return "same"


# The row continued from the base's converged field, and the base from the row's (a run's
# directory with these ends): `continued`.
FROM_BASE, BASE_FROM_ROW = "-from-base", "-base-from-row"
CONTINUED_INPUTS = ("koosurf", "koosurf2", "vegdata", "timei")
FROM_ONE_START = [0, 0.0]  # the runs `continued` made and their seconds (the oracles' own cost)
FROM_ONE_START_LOCK = threading.Lock()


def grid_head(d):
    """The "U" line of a run's "result.end" (its points, cells and faces): two runs whose lines
    differ are on two grids, and one cannot start from the other's field."""
    try:
        with open(os.path.join(d, "result.end")) as f:
            for n, line in enumerate(f):
                if line.startswith("U "):
                    return line.split()[1:4]
                if n > 10:
                    break
    except OSError:
        pass
    return None


class _Mirrored:
    """A grid seen in its mirror image about y = width / 2 (its cell centres only)."""

    def __init__(self, grid, width):
        self.cells, self.grid, self.width = grid.cells, grid, width

    def centre(self, c):
        x, y, z = self.grid.centre(c)
        return x, self.width - y, z


def carried(start, d, path, width=None):
    """The converged field of the run in `start` written as a "result" of the grid of the run in
    d (`orc.map_field`), in the layout of d's "result.end"; with `width` d's bed is the mirror
    image of start's about y = width / 2."""
    def load(x):
        g = orc.read_unstruc(os.path.join(x, "unstruc"))
        return g, orc.read_result(os.path.join(x, "result.end"))
    sg, sr = load(start)
    dg, dr = load(d)
    sc = orc.cell_columns(sg, bed_points(start))
    dc = orc.cell_columns(dg if width is None else _Mirrored(dg, width), bed_points(start))
    cells, fluxes = orc.map_field(sg, sr, sc, dg, dc, dr.flux, width=width)
    head = []
    with open(os.path.join(d, "result.end")) as f:
        for line in f:
            if line.startswith(("C ", "F ")):
                break
            head.append(line)
    with open(path, "w") as f:
        f.write("".join(head))
        f.write("".join("C %d %.8e %.8e %.8e %.8e %.8e %.8e\n" % ((n,) + tuple(c)) for n, c in enumerate(cells, 1)))
        f.write("".join("F %d %.8e\n" % (n, q) for n, q in enumerate(fluxes, 1)))


def continued(batch, d, start, e, width=None, iterations=None):
    """The run of directory d (its "control" and the files it reads) again in directory e,
    started from the converged field of the run in `start` ("result.end" and "bedres.t" read as
    "result" and "bedres", task R; on another grid, or on the mirror image of start's bed about
    y = width / 2, the field carried onto d's grid, `carried`). `iterations`: its K 1 instead of
    the row's. A directory that holds such a run of the same control and start already is kept
    (--tabulate --rejudge judges it again without running). Returns e, or None where no batch is
    given and no such run exists."""
    control = [re.sub(r"^F 2 \S+", "F 2 YRWHX", l) for l in control_lines(d)]
    if iterations:
        control = [l for l in control if not re.match(r"^K 1( |$)", l)]
        control[len(control) - (1 if control and control[-1] == "" else 0):0] = ["K 1 %d" % iterations]
    stamp = os.path.join(e, "started.from")
    if os.path.exists(os.path.join(e, "boogie")) and os.path.exists(stamp) and control_lines(e) == control:
        with open(stamp) as f:
            if f.read() == start:
                return e
    if batch is None:
        return None
    shutil.rmtree(e, ignore_errors=True)
    os.makedirs(e)
    for f in CONTINUED_INPUTS:
        if os.path.exists(os.path.join(d, f)):
            shutil.copy(os.path.join(d, f), os.path.join(e, f))
    # A rigid lid takes its levels from "koosurf": "result" alone, as a user continues such a
    # run (a build before the program read F 68 1 and 3's own "result.end" with their "bedres.t"
    # refused them as "not of one grid": its grid made again counted their column block)
    surface = any(l.startswith("F 36 ") for l in control)
    if width is None and grid_head(start) == grid_head(d):
        for a, c in (("result.end", "result"), ("bedres.t", "bedres"))[:2 if surface else 1]:
            shutil.copy(os.path.join(start, a), os.path.join(e, c))
    else:
        # another grid of the same bed (a generator, a refined block, other layers) or its
        # mirror image: the field carried onto d's own grid
        carried(start, d, os.path.join(e, "result"), width)
        if surface:
            shutil.copy(os.path.join(d, "bedres.t"), os.path.join(e, "bedres"))
    _, secs = run_case(batch, e, control[:-1] if control and control[-1] == "" else control,
                       120 if not iterations else 900)
    with FROM_ONE_START_LOCK:
        FROM_ONE_START[0] += 1
        FROM_ONE_START[1] += secs
    with open(stamp, "w") as f:
        f.write(start)
    return e


# A run continued from the other's field that stops at its K 1 unconverged is run again from the
# same field with this many iterations ("-longer" beside it): a steady flow kept by the other's
# equations may settle more slowly than from rest (the base on flow150906 of seed 1009447 keeps a
# row's eddy, but needs 2 221 to 2 366 iterations for it where it reaches its own in 550).
LONGER = "-longer"
LONGER_ITERATIONS = 8000


def out_of_iterations(d):
    """Whether the run of directory d stopped at its K 1 unconverged (not diverged, not refused)."""
    try:
        with open(os.path.join(d, "boogie"), errors="replace") as f:
            return "Solution not converged after " in f.read()
    except OSError:
        return False


def continued_to_the_end(batch, d, start, e):
    """`continued`, and where that run stopped at its iterations unconverged, again from the same
    start with LONGER_ITERATIONS (in e + LONGER): the longer run where there is one."""
    e = continued(batch, d, start, e)
    if e is None or not out_of_iterations(e):
        return e
    return continued(batch, d, start, e + LONGER, iterations=LONGER_ITERATIONS) or e


# A base-oracle finding on a flow bed judged again on the same bed refined twice each way: the
# base and the row run there in directories beside their own (`refined`).
REFINED = "-refined"
REFINED_ITERATIONS = 8000
REFINED_RUNS = [0, 0.0]  # the refined runs made and their seconds


def refine_points(pts):
    """A bed's grid points ((i, j) -> (x, y, bed, water), as `orc.read_koosurf` gives them)
    refined twice each way: a point between two grid points along a line is their mean, one
    amid four the mean of the four; the grid's own points stay. Returns (points, ni, nj)."""
    ni = max(i for i, _ in pts)
    nj = max(j for _, j in pts)
    out = {}
    for i in range(1, 2 * ni):
        for j in range(1, 2 * nj):
            i0, j0 = (i + 1) // 2, (j + 1) // 2
            around = [pts[(a, b)] for a in {i0, i0 + (1 - i % 2)} for b in {j0, j0 + (1 - j % 2)}]
            out[(i, j)] = tuple(sum(p[n] for p in around) / len(around) for n in range(4))
    return out, 2 * ni - 1, 2 * nj - 1


def refined_koosurf(d, level=None):
    """The text of the "koosurf" of the run in d refined twice each way (`refine_points`), and
    its point counts (ni, nj); with `level` the water of every point at that level."""
    pts, ni, nj = refine_points(orc.read_koosurf(os.path.join(d, "koosurf")))
    if level is not None:
        pts = {k: v[:3] + (level,) for k, v in pts.items()}
    text = "".join("%d %d %.6f %.6f %.6f %.6f\n" % ((i, j) + pts[(i, j)])
                   for i in range(1, ni + 1) for j in range(1, nj + 1))
    return text, ni, nj


def refined_block_room(ni, nj, i1, i2, j1, j2):
    """G 1's point counts for a bed of ni x nj grid points with the refined block of F 130 i1 i2
    j1 j2, as the program sizes them: the bed's points and two more, the block's grid lines along
    i from 1 to 3 (i2 - i1) + 10, and along j beyond the bed's up to nj + 3 (j2 - j1) + 10 and the
    line after it (a G 1 with more room says so in "boogie")."""
    return max(ni + 2, 3 * (i2 - i1) + 10), nj + 3 * (j2 - j1) + 11


def refined_control(lines, ni, nj):
    """A run's control lines on its bed refined to ni x nj points: G 1 takes the new point
    counts (two more than the points, as the sweep writes it), every K 1 the refined run's
    iterations. A refined block (F 130) keeps its place on the bed: it spans the grid lines i1 - 2
    to i2 + 1 and j1 - 2 to j2 + 1, and grid line n of the bed is line 2 n - 1 of the refined bed,
    so its window becomes 2 i1 - 3 .. 2 i2 and 2 j1 - 3 .. 2 j2 (the same rectangle, each of its
    cells a sixth of the bed's grid), and G 1 holds the block beside the refined bed's lines. The
    reference column F 91 (i, j) (between grid points i - 1 and i, j - 1 and j) becomes the refined
    column at the same place, (2i - 1, 2j - 1), so that a steady surface is held where it was on
    the bed's own grid."""
    room = (ni + 2, nj + 2)
    for line in lines:
        t = line.split()
        if t[:2] == ["F", "130"] and len(t) >= 6:
            i1, i2, j1, j2 = (int(x) for x in t[2:6])
            room = refined_block_room(ni, nj, 2 * i1 - 3, 2 * i2, 2 * j1 - 3, 2 * j2)
    out = []
    for line in lines:
        m = re.match(r"^G 1 \d+ \d+(.*)$", line)
        f91 = re.match(r"^F 91 (\d+) (\d+)(.*)$", line)
        t = line.split()
        if m:
            line = "G 1 %d %d%s" % (room + (m.group(1),))
        elif f91:
            line = "F 91 %d %d%s" % (2 * int(f91.group(1)) - 1, 2 * int(f91.group(2)) - 1, f91.group(3))
        elif t[:2] == ["F", "130"] and len(t) >= 6:
            i1, i2, j1, j2 = (int(x) for x in t[2:6])
            line = "F 130 %d %d %d %d" % (2 * i1 - 3, 2 * i2, 2 * j1 - 3, 2 * j2)
        elif re.match(r"^K 1( |$)", line):
            line = "K 1 %d" % REFINED_ITERATIONS
        out.append(line)
    if not any(re.match(r"^K 1( |$)", l) for l in out):
        out.append("K 1 %d" % REFINED_ITERATIONS)
    return [l for l in out if l != ""]


def refined_stop(d):
    """Why the run in d left no converged field: "does not converge" (it ran its iterations, or
    stopped on no sentence), or, where it stopped before its flow on an error the program names
    (a grid the refined bed cannot carry, a G 1 without room), "is refused there" with the
    program's first such sentence (a dump of numbers is none)."""
    text = boogie(d)
    if "Solution not converged" not in text:
        for line in text.splitlines():
            line = line.strip()
            if re.match(r"^(Grid )?[Ee]rror\b", line) and orc.sentence(line):
                return 'is refused there ("%s")' % (line if len(line) <= 160 else line[:157] + "...")
    return "does not converge"


def refinable(d):
    """Whether the run in d can be run on its bed refined: one block of its "koosurf" alone
    (no second block, no vegetation or series files of the coarse grid's points)."""
    return os.path.exists(os.path.join(d, "koosurf")) and \
        not any(os.path.exists(os.path.join(d, f)) for f in CONTINUED_INPUTS[1:])


# The relaxation of the velocities a refined run takes where it did not converge at its own
# (`relaxed_control`): a steady field is the solution of its equations whatever the relaxation,
# and on the finer cells beside dry ground and sills the momentum iteration swings at 0.5 (the
# program's own advice for a run that does not settle, docs/flow.md).
RELAXED = "-relaxed"
RELAXED_VELOCITIES = 0.3


def relaxed_control(lines):
    """A run's control lines with the relaxation of the three velocities (K 3's first three
    values) at most RELAXED_VELOCITIES, the rest as given (K 3 0.3 0.3 0.3 0.1 0.5 0.5 where the
    run gives no K 3)."""
    out, given = [], False
    for line in lines:
        t = line.split()
        if t[:2] == ["K", "3"] and len(t) >= 5:
            given = True
            vals = [min(float(x), RELAXED_VELOCITIES) if n < 3 else float(x) for n, x in enumerate(t[2:])]
            line = "K 3 " + " ".join("%g" % x for x in vals)
        out.append(line)
    if not given:
        out.append("K 3 %g %g %g 0.1 0.5 0.5" % ((RELAXED_VELOCITIES,) * 3))
    return out


def refined(batch, d, e, level=None, relaxed=False):
    """The run of directory d again in directory e on its bed refined twice each way
    (`refined_koosurf`, `refined_control`; with `level` the water at that level; with `relaxed`
    the velocities' relaxation of `relaxed_control`). A directory that holds such a run of the
    same control and bed already is kept (--tabulate --rejudge judges it again without running).
    Returns e, or None where no batch is given and no such run exists."""
    text, ni, nj = refined_koosurf(d, level)
    control = refined_control(control_lines(d), ni, nj)
    if relaxed:
        control = relaxed_control(control)
    try:
        with open(os.path.join(e, "koosurf")) as f:
            same = f.read() == text
        if same and os.path.exists(os.path.join(e, "boogie")) and \
                [l for l in control_lines(e) if l != ""] == control:
            return e
    except OSError:
        pass
    if batch is None:
        return None
    shutil.rmtree(e, ignore_errors=True)
    os.makedirs(e)
    with open(os.path.join(e, "koosurf"), "w") as f:
        f.write(text)
    _, secs = run_case(batch, e, control, 1800)
    with FROM_ONE_START_LOCK:
        REFINED_RUNS[0] += 1
        REFINED_RUNS[1] += secs
    return e


# A flow row on level planes whose top plane as read lies off the bed's water (`orc.plane_surface`)
# computes the reach at that plane's depth: its base is the base run again on the same bed with the
# water of every point at that plane, in a directory beside the base's, once per bed and level.
SURFACE_BASE = "-surface%.3f"


def surface_base(batch, base, lines):
    """(directory or None, top plane, the bed's water) of the base of a row whose level planes put
    the water surface off the water of the base's "koosurf"; None where the row's surface is the
    bed's. The directory is None where no batch is given and no such run exists; one that holds
    such a run of the same control and bed already is kept."""
    top = orc.plane_surface(lines, control_lines(base))
    if top is None or not refinable(base):  # one block of "koosurf" alone, as a refined bed
        return None
    pts = orc.read_koosurf(os.path.join(base, "koosurf"))
    water = orc.bed_water(pts)
    if water is None or abs(top - water) <= orc.SURFACE_OFF:
        return None
    e = base + SURFACE_BASE % top
    text = "".join("%d %d %.6f %.6f %.6f %.6f\n" % ((i, j) + pts[(i, j)][:3] + (top,)) for i, j in sorted(pts))
    control = [l for l in control_lines(base) if l != ""]
    try:
        with open(os.path.join(e, "koosurf")) as f:
            if f.read() == text and os.path.exists(os.path.join(e, "boogie")) and \
                    [l for l in control_lines(e) if l != ""] == control:
                return e, top, water
    except OSError:
        pass
    if batch is None:
        return None, top, water
    shutil.rmtree(e, ignore_errors=True)
    os.makedirs(e)
    with open(os.path.join(e, "koosurf"), "w") as f:
        f.write(text)
    run_case(batch, e, control, 600)
    return e, top, water


def compare_base(recs, out_dir, batch=None, jobs=1):
    """Each converged steady flow or surface run against the base run of its bed: no column
    turned upstream, no k far above the base's (`orc.against_base`). A row that breaks it is run
    again from the base's converged field (on another grid carried onto the row's), and the base
    from the row's (`continued`): a bed that holds two steady flows, each kept by the other's equations, is no
    finding of the option (`orc.two_steady_flows`); one that differs from the same start is."""
    means = {}

    def load(d):
        if d not in means:
            try:
                if "Solution converged" not in boogie(d):
                    raise ValueError("not converged")
                g = orc.read_unstruc(os.path.join(d, "unstruc"))
                r = orc.read_result(os.path.join(d, "result.end"))
                cols = orc.cell_columns(g, bed_points(d))
                means[d] = (orc.column_means(g, r, cols), max(r.fields["k"][1:], default=0.0))
            except (OSError, ValueError, IndexError):
                means[d] = None
        return means[d]
    again, broken = [], []
    surfaces = {}  # row directory -> (top plane, the note) of a row judged against its own surface's base

    def cell(r, v):
        if r["dir"] not in surfaces:
            return v.cell()
        said = surfaces[r["dir"]][1]
        return orc.Verdict(v.ok, v.figure, "%s; %s" % (said, v.note) if v.note else said).cell()
    for r in recs:
        if r["kind"] not in ("flow", "surface") or r["id"].startswith("base-") or not r.get("dir") \
                or not r.get("converged") or "F 33 " in r["lines"] or "G 1 " in r["lines"]:
            continue
        base = os.path.join(out_dir, "base-%s-%s" % (r["kind"], r["bed"]))
        if "Solution converged" not in boogie(base):
            r["base"] = "base not converged" if os.path.isdir(base) else "no base run"
            continue
        own = surface_base(batch, base, r["lines"]) if r["kind"] == "flow" else None
        if own is not None:
            # the level planes' top plane is the row's water surface: another depth of the reach
            sb, top, water = own
            said = "the top plane of G 3 as read, %.3f m, is the row's water surface (the bed's %.3f m)" % (top, water)
            if sb is None or "Solution converged" not in boogie(sb):
                # No flow of that reach to hold it to: the bed's own base runs another depth, whose
                # eddies say nothing of the row's. As for a row whose base does not converge, the
                # row is a row of the table, not a finding.
                r["base"] = "%s; the base with its water there %s" % (said, "not run" if sb is None
                                                                      else "not converged")
                continue
            base = sb
            surfaces[r["dir"]] = (top, said + ": judged against the base with its water there")
        a, b = load(base), load(r["dir"])
        if a is None or b is None:
            continue
        v = orc.against_base(a[0], b[0], a[1], b[1])
        model = orc.other_model(r["lines"])
        if v.ok is False and model:
            # other equations than the base's: their eddies behind dry ground are their own
            v = orc.another_model(a, b, model)
            if v.ok is False:
                broken.append((r, base, v, model))
        elif v.ok is False and grid_head(base) is not None and grid_head(r["dir"]) is not None:
            # on another grid (a flow row's generator or layers; a surface row's own levels, which
            # make its grid) the field is carried onto it
            again.append((r, base, a, b))
        elif v.ok is False:
            v.note += "; its result or the base's names no grid: not continued from the base's field"
        r["base"] = cell(r, v)
        if v.ok is False and r["verdict"].startswith(("ok", "FINDING")):
            r["verdict"] = (r["verdict"] + ", base") if r["verdict"].startswith("FINDING") else "FINDING: base"

    def both(job):
        r, base, _, _ = job
        return (continued_to_the_end(batch, r["dir"], base, r["dir"] + FROM_BASE),
                continued_to_the_end(batch, base, r["dir"], r["dir"] + BASE_FROM_ROW))
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        ends = list(pool.map(both, again))
    for (r, base, a, b), (rb, br) in zip(again, ends):
        if rb is None or br is None:
            continue  # not run (tabulated without a program): the finding as it was
        v = orc.two_steady_flows(a, b, load(rb), load(br))
        longer = [w for w, e in (("the row from the base's field", rb), ("the base from the row's field", br))
                  if e.endswith(LONGER)]
        if longer:
            v.note += "; %s given %d iterations" % (" and ".join(longer), LONGER_ITERATIONS)
        r["base"] = cell(r, v)
        if v.ok:
            r["verdict"] = reverdict(r)
        else:
            broken.append((r, base, v, None))

    # What still breaks it on a flow bed is judged on the bed refined twice each way: one refined
    # base per bed, shared by its rows. So is a steady surface row that solves other equations
    # than the base (the depth-averaged drivers, which leave the levels where the grid puts them,
    # or the outflow level held): the column a dry grid line cuts to a wedge, full depth on one
    # side and none on the other, runs as its cell's pressure and the face it has left drive it,
    # in the base as in the row, and only a finer grid of the bed shows whose eddy it is. And so
    # is a steady surface row whose levels put it on another grid than the base's, as a flow row
    # on another grid is: the backwater levels of F 36 30, flat across each line, on the dry stub
    # of surface243527 (seed 9272121) turned the column beside the base's eddy behind it, -0.27
    # m/s, from the base's field too, and on the bed refined twice each way no column at all.
    def other_grid(r, base):
        return r["kind"] == "surface" and grid_head(r["dir"]) != grid_head(base)
    broken = [x for x in broken if (x[0]["kind"] == "flow" or (x[0]["kind"] == "surface" and x[3])
                                    or other_grid(x[0], x[1]))
              and refinable(x[0]["dir"]) and refinable(x[1])]
    bases = sorted({base for _, base, _, _ in broken})

    def fine(d, level=None, relaxed=False):
        try:
            return refined(batch, d, d + REFINED + (RELAXED if relaxed else ""), level, relaxed)
        except (OSError, KeyError, ValueError, SweepCannotRun) as err:
            # a bed the sweep cannot refine (its points not a full grid): the finding as it was
            print("%s: not run on its bed refined (%s)" % (os.path.basename(d), err), flush=True)
            return None
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        fine_bases = dict(zip(bases, pool.map(fine, bases)))
        # a row on level planes refined with its water at its own top plane, as its base is
        fine_rows = list(pool.map(lambda x: fine(x[0]["dir"], surfaces.get(x[0]["dir"], (None,))[0]), broken))
    # A refined run that ran its iterations without converging (not one the program refused) is
    # run again with the velocities relaxed less (`relaxed_control`): its steady field is the
    # same, and only a converged field tells whose eddy the coarse column was.
    unsettled = lambda e: e is not None and load(e) is None and refined_stop(e) == "does not converge"
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, jobs)) as pool:
        relaxed_bases = dict(zip(bases, pool.map(lambda b: fine(b, relaxed=True) if unsettled(fine_bases[b])
                                                 else None, bases)))
        relaxed_rows = list(pool.map(lambda x: fine(x[0]["dir"], surfaces.get(x[0]["dir"], (None,))[0], True)
                                     if unsettled(x[1]) else None, zip([b[0] for b in broken], fine_rows)))
    for (r, base, v, rule), fb, fr, rb, rr in zip(broken, [fine_bases[x[1]] for x in broken], fine_rows,
                                                  [relaxed_bases[x[1]] for x in broken], relaxed_rows):
        if fb is None or fr is None:
            continue  # not run (tabulated without a program): the finding as it was
        said = [w for w, e in (("the base", rb), ("the row", rr)) if e is not None]
        fb, fr = rb or fb, rr or fr
        v = orc.refined_twice(v, load(fb), load(fr), rule, coarse=(load(base), load(r["dir"])),
                              stopped={"the base": refined_stop(fb), "the row": refined_stop(fr)})
        if said:
            v.note += "; refined, %s with the velocities relaxed by %g (not converged at %s own)" % (
                " and ".join(said), RELAXED_VELOCITIES, "their" if len(said) > 1 else "its")
        r["base"] = cell(r, v)
        if v.ok:
            r["verdict"] = reverdict(r)


def figure(cell):
    m = re.match(r"BROKEN (\S+)", str(cell))
    try:
        return float(m.group(1)) if m else None
    except ValueError:
        return None


def as_base(recs):
    """A row's broken cell that repeats the base's on the same bed (the same oracle broken,
    its figure within 10 %) is the base's finding, listed once with the base: the row's cell
    says "as base"."""
    bases = {(r["kind"], r["bed"]): r for r in recs if r["id"].startswith("base-")}
    for r in recs:
        b = bases.get((r["kind"], r["bed"]))
        if b is None or b is r or not r["verdict"].startswith("FINDING"):
            continue
        changed_cells = False
        for k in ORACLES:
            fr, fb = figure(r.get(k)), figure(b.get(k))
            if "BROKEN" in str(r.get(k)) and r.get(k) == b.get(k):
                fr = fb = 0.0  # the same words: the mirror image ends as the base's does
            if fr is None or fb is None:
                continue
            if (math.isinf(fr) and math.isinf(fb)) or abs(fr - fb) <= 0.1 * max(abs(fb), 1e-300):
                r[k] = "as base: " + r[k].replace("BROKEN", "off")
                changed_cells = True
        if changed_cells:
            r["verdict"] = reverdict(r)


STANDING = os.path.join(HERE, "sweep_standing.tsv")


def read_standing(path=STANDING):
    """The standing findings: what a run may break because a rule of the program makes it so and
    the documentation tells the user, each a dict of row (a regular expression on the row id),
    bed (the bed kind, `bed_kind_matches`), oracle, largest (the largest figure it stands for,
    with its measure, `standing_figure`), rule, docs (page:line) and boogie (a regular expression
    that the run's "boogie", or its mirror image's, holds where the rule acted; "-" for none)."""
    out = []
    if not os.path.exists(path):
        return out
    with open(path) as f:
        text = f.read().split("\n")
    for line in text:
        if not line.strip() or line.startswith("#"):
            continue
        t = line.split("\t")
        if len(t) < 7:
            raise ValueError("%s: a line of fewer than 7 columns: %s" % (path, line.strip()))
        out.append(dict(row=t[0], bed=t[1], oracle=t[2], largest=t[3], rule=t[4], docs=t[5], boogie=t[6]))
    return out


def bed_kind_matches(pattern, bedname):
    """Whether a bed is of the kind a standing finding names: a fixed bed by its name ("sed2"),
    a drawn bed by its kind and the forms of its name ("flow", "flow+blocks2") or by its own name
    ("flow451442": that bed and its mirror image, whatever seed draws it), and, in brackets,
    features of which the draw must hold one ("flow[dry_line]"); "*" any bed."""
    if pattern == "*":
        return True
    m = re.match(r"^([^\[]+)(?:\[([a-z0-9_,]+)\])?$", pattern)
    if not m:
        return False
    name = bedname[:-7] if bedname.endswith("_mirror") else bedname
    d = DRAWN.match(name)
    if not d:
        return m.group(1) == name and not m.group(2)
    if m.group(1) != d.group(1) + d.group(3) and m.group(1) != name:
        return False
    if m.group(2):
        try:
            feats = bed(name).get("features", [])
        except (KeyError, RuntimeError, ValueError):
            return False
        return any(f in feats for f in m.group(2).split(","))
    return True


def standing_figure(measure, cell):
    """The figure of a broken cell by a standing finding's measure: "speed" the fastest column
    turned upstream over the base's mean column speed (the base oracle's note); "ends" a mirror
    pair parted by how the two ended, not by a figure (one image stopped where the line's boogie
    line names the rule, on either image, the other ran on or stopped otherwise, from its own start
    and from the bed's mirrored alike): 0; "both ends" the same where both images stopped, each
    image's own boogie naming the rule; "bed" a sediment mirror cell's bed figure where its flow
    holds (below); else the cell's own figure. None
    where the cell gives none."""
    if measure in ("ends", "both ends"):
        m = re.match(r"^BROKEN \(ends (\S+), the mirror image ends (\S+)"
                     r"(?: from the bed's start mirrored \((\S+) from its own\))?\)$", str(cell))
        if m and measure == "both ends" and "0" in m.groups():
            return None  # one image ran on: not a stop of both
        return 0.0 if m else None
    if measure == "bed":
        # A sediment mirror cell by its bed's figure, where the flow's part stays within 5e-2 of
        # the mean speed or parts only where the two grids moved apart (cells without a mirror cell,
        # other cell counts): a flow broken beyond that is not the bed's drift.
        m = re.search(r"the flow BROKEN ([-+.0-9eE]+|inf|nan)( \((?:\d+ cells without a mirror cell|cell counts))?",
                      str(cell))
        try:
            if m and not m.group(2) and not float(m.group(1)) <= 5e-2:
                return None
        except ValueError:
            return None
        return figure(cell)
    if measure == "speed":
        m = re.search(r"down to (-?[\d.]+) m/s, base mean ([\d.]+) m/s", str(cell))
        return abs(float(m.group(1))) / float(m.group(2)) if m and float(m.group(2)) > 0 else None
    return figure(cell)


# A standing line may name a stop of the program: oracle "exit", a run that ends otherwise than 0
# with no oracle broken, because a rule of the program makes its balance fail. Its boogie line
# must name the rule on the run and on its mirror image alike, the figure its first group.
STANDING_ORACLES = ORACLES + ["exit"]


def standing_stop(r, entries, out_dir="", why=None):
    """The standing line that names a run's stop (a list of one ("exit", entry, figure)), or None:
    the run ends with one code otherwise than 0 on every image, no oracle broken, and its boogie
    and its mirror image's each hold the line's boogie line, the larger of their figures (the
    line's first group) at most the line's largest. `why`, a list, takes what kept a line of the
    row and bed from standing (the rule named on one image only, a figure beyond the largest)."""
    codes = str(r.get("code", "")).split("/")
    if not r["verdict"].startswith("ends ") or any("BROKEN" in str(r.get(k, "")) for k in ORACLES) \
            or len(set(codes)) != 1 or codes[0] in ("0", ""):
        return None
    d = r.get("dir") or os.path.join(out_dir, "%s-%s" % (r["id"], r["bed"]))
    images = [d] + ([d + "_mirror"] if len(codes) == 2 else [])
    for e in entries:
        if e["oracle"] != "exit" or not re.search(e["row"], r["id"]) or not bed_kind_matches(e["bed"], r["bed"]):
            continue
        figs = []
        for image in images:
            m = re.search(e["boogie"], boogie(image), re.M)
            try:
                figs.append(float(m.group(1)) if m else None)
            except (IndexError, TypeError, ValueError):
                figs.append(None)
        where = docs_line(e["docs"]) or e["docs"]
        if any(f is None for f in figs):
            if why is not None and any(f is not None for f in figs):
                why.append("exit: the rule of %s named on one image only" % where)
            continue
        if max(figs) > float(e["largest"].split()[-1]):
            if why is not None:
                why.append("exit %.4g beyond its standing %s of %s" % (max(figs), e["largest"], where))
            continue
        if docs_line(e["docs"]) is None:
            continue
        return [("exit", e, max(figs))]
    return None


def standing_of(r, entries, out_dir=""):
    """The standing findings that cover every broken oracle of a finding (a list of (oracle,
    entry, figure)), or None where one broken oracle has none: a figure above the entry's largest
    is a finding again. The boogie line is looked for in the run's "boogie" and its mirror
    image's. A stop of the program a standing line names (`standing_stop`) stands too."""
    stop = standing_stop(r, entries, out_dir)
    if stop:
        return stop
    broken = [k for k in ORACLES if "BROKEN" in str(r.get(k, ""))]
    if not broken or not r["verdict"].startswith("FINDING") or r["verdict"].startswith(("FINDING: runaway",
                                                                                         "FINDING: same")):
        return None
    d = r.get("dir") or os.path.join(out_dir, "%s-%s" % (r["id"], r["bed"]))
    text = None
    out = []
    for k in broken:
        hit = None
        for e in entries:
            if e["oracle"] != k or not re.search(e["row"], r["id"]) or not bed_kind_matches(e["bed"], r["bed"]):
                continue
            measure, _, largest = e["largest"].rpartition(" ")
            fig = standing_figure(measure, r[k])
            if fig is None or math.isnan(fig) or fig > float(largest):
                continue
            if e["boogie"] != "-":
                if text is None:
                    text = boogie(d) + "\n" + boogie(d + "_mirror")
                if not re.search(e["boogie"], text, re.M):
                    continue
                if measure == "both ends" and not all(re.search(e["boogie"], boogie(x), re.M)
                                                      for x in (d, d + "_mirror")):
                    continue
            if docs_line(e["docs"]) is None:
                continue  # the docs no longer tell the user: no reason
            hit = (k, e, fig)
            break
        if hit is None:
            return None
        out.append(hit)
    return out


def docs_line(ref):
    """A standing finding's docs reference ("docs/flow.md: opening words") as page:line of the line
    that holds the words now, or None where the page no longer holds them."""
    page, _, words = ref.partition(":")
    try:
        with open(os.path.join(HERE, "..", page.strip())) as f:
            lines = f.read().split("\n")
    except OSError:
        return None
    words = " ".join(words.split())
    for n, line in enumerate(lines, 1):
        if words and words in " ".join(line.split()):
            return "%s:%d" % (page.strip(), n)
    return None


def write_standing(recs, out_dir, entries):
    """Findings that standing findings cover leave the findings list for DIR/standing.md, each
    with its rule and the docs line that tells the user; their verdict says "STANDING"."""
    text = ""
    for r in recs:
        hits = standing_of(r, entries, out_dir)
        if not hits and r["verdict"].startswith("ends "):
            why = []
            standing_stop(r, entries, out_dir, why)
            if why:
                r["verdict"] += " (%s)" % "; ".join(why)
        if not hits:
            if r["verdict"].startswith("FINDING"):
                # a finding that a standing line would cover but for its figure says so
                for k in ORACLES:
                    e = next((e for e in entries if e["oracle"] == k and "BROKEN" in str(r.get(k, ""))
                              and re.search(e["row"], r["id"]) and bed_kind_matches(e["bed"], r["bed"])), None)
                    fig = standing_figure(e["largest"].rpartition(" ")[0], r[k]) if e else None
                    if fig is not None and fig > float(e["largest"].split()[-1]):
                        r["verdict"] += " (%s beyond its standing %s of %s)" % (k, e["largest"],
                                                                             docs_line(e["docs"]) or e["docs"])
            continue
        where = {id(e): docs_line(e["docs"]) or e["docs"] for _, e, _ in hits}
        r["verdict"] = "STANDING: " + ", ".join("%s (%s)" % (k, where[id(e)]) for k, e, _ in hits)
        text += "- %s (%s) on %s, exit %s: %s\n" % (r["id"], r["lines"], r["bed"], r["code"], "; ".join(
            "%s %s, standing to %s: %s (%s)" % (k, r.get(k, r["code"]) if k != "exit" else "%s at %.4g" % (r["code"], fig),
                                                e["largest"], e["rule"], where[id(e)]) for k, e, fig in hits))
    with open(os.path.join(out_dir, "standing.md"), "w") as f:
        f.write(text or "none\n")


def write_tables(recs, out_dir, standing=None, batch=None, jobs=1):
    compare_base(recs, out_dir, batch, jobs)
    levels_against_rule(recs)
    mirror_ends_where_nothing_converges(recs, out_dir)
    as_base(recs)
    for r in recs:
        r["changes"] = changed(r, out_dir)
        if r["changes"] == "same" and r["id"] in MUST_CHANGE and r["verdict"].startswith("ok"):
            # an option whose row says it acts on this run, and the result is its parent's to the bit
            r["verdict"] = "FINDING: same (the option changed nothing)"
    # what a rule of the program makes so and the docs tell the user stands apart
    write_standing(recs, out_dir, read_standing() if standing is None else standing)
    head = "| row | setting | bed | exit | changes | " + " | ".join(ORACLES) + " | verdict |\n"
    head += "|" + "---|" * (len(ORACLES) + 6) + "\n"
    body = "".join("| %s | %s | %s | %s | %s | %s | %s |\n" % (r["id"], r["lines"], r["bed"], r["code"],
                                                               r["changes"],
                                                               " | ".join(r.get(k, "-") for k in ORACLES), r["verdict"])
                   for r in recs)
    open(os.path.join(out_dir, "table.md"), "w").write(head + body)
    findings = [r for r in recs if r["verdict"].startswith(("FINDING", "CRASH"))]
    text = "".join("- %s (%s) on %s: %s; %s\n" % (r["id"], r["lines"], r["bed"], r["verdict"],
                                                   "; ".join("%s %s" % (k, r[k]) for k in ORACLES if "BROKEN" in r.get(k, "")))
                   for r in findings)
    open(os.path.join(out_dir, "findings.md"), "w").write(text or "none\n")
    write_areas(findings, out_dir)
    return findings


AREAS = ["flow", "free surface steady", "free surface transient", "sediment-bed", "readers-messages"]


def areas_of(r):
    """The parts of the program a finding belongs to: a run (or its mirror image) that ends without
    a sentence naming its cause is the messages'; any other broken oracle the row's kind's (a
    restart row its base's, a surface row by whether it steps in time)."""
    out = []
    if "BROKEN" in str(r.get("refusal", "")):
        out.append("readers-messages")
    if not r["verdict"].startswith("FINDING: refusal"):
        out.append(area_of(r))
    return out


def area_of(r):
    rid, kind = r["id"], r.get("kind", "")
    if kind == "restart":
        kind = "sediment" if ("sediment" in rid or "F37" in rid) else "surface" if ("surface" in rid or "F36" in rid) else "flow"
    if kind == "sediment":
        return "sediment-bed"
    if kind == "surface":
        return "free surface transient" if ("F 33 " in r.get("lines", "") or re.search(r"-t($|[-+])", rid)) \
            else "free surface steady"
    return "flow"


def reproduce(r):
    """The line that runs a finding's row on its bed again."""
    beds = "--beds %s" % r["bed"] if DRAWN.match(r["bed"]) else "--size fixed"
    return "python3 bench/sweep.py %s --rows '^%s$'" % (beds, re.escape(r["id"]).replace("\\-", "-"))


def write_areas(findings, out_dir):
    """DIR/areas.md: the findings grouped by the part of the program they belong to, each with the
    line that reproduces it and its broken cells."""
    text = ""
    for a in AREAS:
        mine = [r for r in findings if a in areas_of(r)]
        text += "## %s (%d)\n\n" % (a, len(mine))
        for r in mine:
            cells = "; ".join("%s %s" % (k, r[k]) for k in ORACLES if "BROKEN" in str(r.get(k, "")))
            text += "- **%s** (`%s`) on %s, exit %s: %s%s\n  `%s`\n" % (
                r["id"], r["lines"], r["bed"], r["code"], r["verdict"], ("; " + cells) if cells else "", reproduce(r))
        text += "\n" if mine else "none\n\n"
    open(os.path.join(out_dir, "areas.md"), "w").write(text)


def with_form(name, form):
    """A drawn bed's name with the forced features of a row's form ("+bank"); a name given with
    features of its own (--beds sediment12+bank) serves the rows of that form only."""
    if "+" in name:
        return name if name[name.index("+"):] == form else None
    return name + form


def choose_beds(rows, size, seed, names):
    """The beds of each row: the drawn beds of its kind (`names`, kind -> bed names), and with
    size "full" its fixed beds as well. A row with a grid line of its own (G 1) keeps its fixed
    beds only."""
    for r in rows:
        own_grid = any(l.startswith("G 1 ") for l in r["lines"])
        refined = "@refined" in r["lines"]
        drawn_beds = [] if own_grid else [with_form(n, form) for n in names[r["base"]] for form in r["forms"]
                                          if not refined or n.startswith("flow")]
        drawn_beds = [n for n in drawn_beds if n]
        r["beds"] = list(r["fixed"]) if own_grid or size == "full" or size == "fixed" else []
        if size != "fixed":
            r["beds"] += [b for b in drawn_beds if b not in r["beds"]]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", default=os.path.join(HERE, "..", "build"))
    ap.add_argument("--jobs", type=int, default=4, help="rows run at the same time (each row runs its beds in turn)")
    ap.add_argument("--rows", default="", help="regular expression on the row id")
    ap.add_argument("--table", default=os.path.join(HERE, "sweep_options.tsv"))
    ap.add_argument("--out", default="")
    ap.add_argument("--rejudge", action="store_true", help="with --tabulate: judge the runs again from their files")
    ap.add_argument("--resume", action="store_true", help="leave out the rows that --out holds already")
    ap.add_argument("--tabulate", action="store_true", help="only write the tables of the runs in --out")
    ap.add_argument("--size", choices=("quick", "full", "fixed"), default="quick",
                    help="quick: every row on two drawn beds of its kind; full: on six drawn beds and the "
                         "fixed beds; fixed: the fixed beds only")
    ap.add_argument("--seed", type=int, default=None, help="the seed of the drawn beds (a new one unless given)")
    ap.add_argument("--beds", default="", help="drawn beds by name (flow123,surface45,sediment6): instead of --seed")
    ap.add_argument("--bed-match", default="", help="regular expression on the bed names: only the beds it finds "
                                                  "(with --seed, a finding's bed among the seed's own)")
    a = ap.parse_args()
    if a.tabulate:
        recs = {}
        for line in open(os.path.join(a.out, "runs.jsonl")):
            r = json.loads(line)
            recs[(r["id"], r["bed"])] = r  # the last run of a row and bed counts
        table = read_table(a.table)
        kinds = {r["id"]: r["kind"] for r in table}
        # (the runs from one start of the base and mirror oracles not there yet are run with --rejudge)
        rerun = os.path.abspath(os.path.join(a.build, "korvu-batch"))
        rerun = rerun if a.rejudge and os.access(rerun, os.X_OK) else None
        if a.rejudge:
            rows_by_id = {r["id"]: r for r in table}
            for key, r in recs.items():
                row = rows_by_id.get(r["id"])
                d = os.path.join(a.out, "%s-%s" % (r["id"], r["bed"]))
                if row is not None and row["kind"] == "restart":
                    rejudge_restart(a.out, r, row)
                    continue
                if row is None or not os.path.exists(os.path.join(d, "control")):
                    continue
                control = open(os.path.join(d, "control")).read().split("\n")
                code = r["code"] if not isinstance(r["code"], str) or "/" not in r["code"] else \
                    int(r["code"].split("/")[0]) if r["code"].split("/")[0].lstrip("-").isdigit() else r["code"]
                out, grid, res = judge(d, bed(r["bed"]), code, row["kind"], row, control)
                image = mirror_of(r["bed"])
                e = os.path.join(a.out, "%s-%s" % (r["id"], image[0])) if image else d
                codes = str(r["code"]).split("/")
                if image and len(codes) > 1 and os.path.exists(os.path.join(e, "control")):
                    # the image's own files judged as the bed's
                    c2 = int(codes[1]) if codes[1].lstrip("-").isdigit() else codes[1]
                    its_out, _, _ = judge(e, bed(image[0]), c2, row["kind"], row,
                                          open(os.path.join(e, "control")).read().split("\n"))
                    take_image_verdicts(out, its_out)
                # The mirror is judged with the mirror run where both wrote their fields, else its
                # cell is kept as it was.
                out["mirror"] = orc.Verdict(False if "BROKEN" in r.get("mirror", "") else None, note=r.get("mirror", ""))
                if (image or bed(r["bed"]).get("symmetric")) and all(c == "0" for c in codes) and grid is not None \
                        and os.path.exists(os.path.join(e, "result.end")) and os.path.exists(os.path.join(e, "unstruc")) \
                        and r.get("mirror", "-") != "-":
                    try:
                        mine = dict(dir=d, bed=r["bed"], kind=row["kind"], grid=grid, res=res, out=out)
                        its = dict(dir=e, bed=image[0] if image else r["bed"], kind=row["kind"],
                                   grid=orc.read_unstruc(os.path.join(e, "unstruc")),
                                   res=orc.read_result(os.path.join(e, "result.end")),
                                   out=dict(converged="Solution converged" in boogie(e)))
                        width = image[1] if image else bed(r["bed"])["width"]
                        out["mirror"] = mirror_pair(mine, its, row, r["bed"], width)
                        if image and out["mirror"].ok is False and row["kind"] == "flow" and not transient(row) \
                                and out["converged"] and its["out"]["converged"]:
                            out["mirror"] = mirror_from_one_start(rerun, mine, its, row, r["bed"], width)
                        r["mirror"] = out["mirror"].cell()
                    except (OSError, ValueError, IndexError, KeyError) as err:
                        print("%s on %s: the mirror not judged again (%s)" % (r["id"], r["bed"], err))
                for k in ORACLES:
                    if isinstance(out.get(k), orc.Verdict) and k != "mirror":
                        r[k] = out[k].cell()
                r["verdict"] = verdict(r["code"], out)
        for r in recs.values():
            # the runs where --out holds them now (a copy of a sweep's folder judges its own
            # runs, and the base oracle's continued runs go beside them, not where it was run)
            mine = os.path.join(a.out, "%s-%s" % (r["id"], r["bed"]))
            if r.get("dir") or os.path.isdir(mine):
                r["dir"] = mine
            r.setdefault("kind", kinds.get(r["id"], ""))
        order = {r["id"]: n for n, r in enumerate(table)}
        recs = {k: r for k, r in recs.items() if r["id"] in order}  # rows since left out of the table
        recs = sorted(recs.values(), key=lambda r: (order.get(r["id"], 1e9), r["bed"]))
        findings = write_tables(recs, a.out, batch=rerun, jobs=a.jobs)
        print("%d findings, %d standing apart (standing.md)" % (
            len(findings), sum(1 for r in recs if r["verdict"].startswith("STANDING"))))
        print("besides, %d runs continued from another run's field, %.0f s; %d runs on beds refined twice each "
              "way, %.0f s" % tuple(FROM_ONE_START + REFINED_RUNS))
        return
    batch = os.path.abspath(os.path.join(a.build, "korvu-batch"))
    if not os.access(batch, os.X_OK):
        sys.exit("no korvu-batch in %s" % a.build)
    work = a.out or tempfile.mkdtemp(prefix="sweep-")
    os.makedirs(work, exist_ok=True)
    table = read_table(a.table)
    rows = [r for r in table if re.search(a.rows, r["id"])]
    # The base of a kind's rows on each of their beds, which the base oracle and "as base" judge
    # a row against, runs with them whatever --rows leaves out: a row alone reproduces its finding.
    added = {"base-" + r["kind"] for r in rows if r["kind"] in ("flow", "surface", "sediment")} - {r["id"] for r in rows}
    rows = [r for r in table if r["id"] in added] + rows
    names = {k: [] for k in FIXED_BEDS}
    if a.beds:
        for n in a.beds.split(","):
            m = DRAWN.match(n)
            if not m or m.group(4):
                sys.exit("--beds: %s is not a drawn bed (flow, surface or sediment and a seed)" % n)
            names[m.group(1)].append(n)
    elif a.size != "fixed":
        seed = a.seed if a.seed is not None else int.from_bytes(os.urandom(3), "big")
        import random
        rng = random.Random(seed)
        count = 2 if a.size == "quick" else 6
        for k in names:
            names[k] = ["%s%d" % (k, rng.randrange(1000000)) for _ in range(count)]
        print("seed %d (again with --seed %d --size %s)" % (seed, seed, a.size), flush=True)
    for k, ns in names.items():
        for n in ns:
            b = bed(n)
            print("bed %s: %d x %d grid points, %d levels, %.3f m3/s, %s" % (
                n, b["ni"], b["nj"], b["z"], b["q"], ",".join(b["features"]) or "plain"), flush=True)
    choose_beds(rows, a.size, a.seed, names)
    if a.bed_match:
        for r in rows:
            r["beds"] = [n for n in r["beds"] if re.search(a.bed_match, n)]
    for r in rows:
        if r["id"] in added:
            theirs = {n for q in rows if q["kind"] == r["kind"] and q["id"] not in added for n in q["beds"]}
            r["beds"] = [n for n in r["beds"] if n in theirs]
    rows = [r for r in rows if r["beds"]]
    if a.resume and os.path.exists(os.path.join(work, "runs.jsonl")):
        done = {}
        for line in open(os.path.join(work, "runs.jsonl")):
            r = json.loads(line)
            done.setdefault(r["id"], set()).add(r["bed"])
        for r in rows:
            r["beds"] = [b for b in r["beds"] if b not in done.get(r["id"], set())]
        rows = [r for r in rows if r["beds"]]
    # Kinds in turn, so that a sweep cut short has covered every kind.
    by_kind = {}
    for r in rows:
        by_kind.setdefault(r["kind"], []).append(r)
    queue = []
    while any(by_kind.values()):
        for k in list(by_kind):
            if by_kind[k]:
                queue.append(by_kind[k].pop(0))
    # The flow bases of the sediment runs and the steady surfaces of the transient rows first
    # (each is shared by its rows); one that cannot be made makes its rows "base ends" rows.
    bases = [(flow_base_files, n) for n in sorted({b for r in rows for b in r["beds"] if r["base"] == "sediment"})]
    bases += [(surface_base_files, n) for n in sorted({b for r in rows for b in r["beds"]
                                                        if from_steady(r["base"], r, b)})]
    images = [(f, mirror_of(n)[0]) for f, n in bases if mirror_of(n)]

    def make(fn):
        try:
            fn[0](batch, work, fn[1])
        except RuntimeError as e:
            print(str(e), flush=True)
    with concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        list(pool.map(make, bases + images))
    recs = []
    t0 = time.time()
    with open(os.path.join(work, "runs.jsonl"), "a") as log, \
            concurrent.futures.ThreadPoolExecutor(max_workers=a.jobs) as pool:
        futures = {pool.submit(run_row, batch, work, row): row for row in queue}
        for fut in concurrent.futures.as_completed(futures):
            row = futures[fut]
            try:
                results = fut.result()
            except Exception as e:  # a broken row is reported, the sweep goes on
                results = [dict(bed=",".join(row["beds"]), code="sweep error", secs=0.0,
                                out={"refusal": orc.Verdict(None, note=str(e)[:80])})]
            for r in results:
                rec = record(row, r)
                recs.append(rec)
                log.write(json.dumps(rec) + "\n")
                log.flush()
                print("%-14s %-10s %-10s %6.1fs %s" % (rec["id"], rec["bed"], rec["code"], rec["secs"], rec["verdict"]),
                      flush=True)
    order = {r["id"]: n for n, r in enumerate(rows)}
    recs.sort(key=lambda r: (order.get(r["id"], 0), r["bed"]))
    findings = write_tables(recs, work, batch=batch, jobs=a.jobs)
    print("%d runs in %.0f s, %d findings, %d standing apart; tables in %s" % (
        len(recs), time.time() - t0, len(findings), sum(1 for r in recs if r["verdict"].startswith("STANDING")), work))
    print("besides, %d runs continued from another run's field (the base and mirror oracles), %.0f s of run time"
          % tuple(FROM_ONE_START))
    print("and %d runs on beds refined twice each way (the base oracle), %.0f s of run time" % tuple(REFINED_RUNS))
    # A row the sweep itself could not run (the program's file unreadable while it was being built,
    # a bed it could not write) judged nothing: the run is not a clean one, whatever its findings.
    broken = sorted({r["id"] for r in recs if r["code"] == "sweep error"})
    if broken:
        print("%d rows not run by the sweep itself (%s%s): run them again" % (
            len(broken), ", ".join(broken[:5]), ", ..." if len(broken) > 5 else ""))
        sys.exit(1)


if __name__ == "__main__":
    main()
