#!/usr/bin/env python3
"""Readers of the program's output files and the oracles of the option sweep (bench/sweep.py).

Everything here is written from the file layouts alone ("unstruc" format 3, "result.end",
"bedres.t", the sediment balance lines of "boogie"), never from the program's own routines,
so that a wrong result of the program cannot hide in a shared helper. Each oracle returns an
`Verdict`: ok is True (holds), False (broken) or None (does not apply to this run), with the
figure it measured and a short note.

The oracles:
  section_discharge  every grid plane x = const between the inflow and the outflow carries the
                     inflow, each face counted once (of a linked pair only the first surface;
                     a face that covers finer faces of the same plane is left out for them)
  mirror             a run and the run on the bed mirrored across the channel give the same
                     field: u, w equal and v opposite at mirrored cell centres, within a share
                     of the mean speed (mirrored across the middle section as well or instead:
                     u opposite)
  mirror_levels      the water levels of a run and of its mirror image at mirrored grid
                     points, within 1 mm
  sediment_mass_files per size: inflow - outflow (the step table of "boogie") - the change of the
                     suspended mass ("con2res.new") - the change of the bed mass (the layers of
                     "bedres.t"), against the start, is within a share of what the size moved
  sediment_mass      the same from the step table alone (where the files do not hold it)
  bed_volume         the bed volume change of the grid (bed levels against the start, column
                     areas from the grid points) equals the booked volume change
  restart            a continued run ends where the uninterrupted one does (each field within a
                     share of its largest magnitude, bed levels within 1e-5 m, water levels
                     within 1 mm)
  water_volume       the water of a transient run whose inflow equals its outflow: each
                     column's plan area times the mean wet depth of its four corners, at the
                     end against the start
  smooth_surface     no wet grid point of the water surface stands off the mean of its two
                     neighbours on a grid line by more than max(5 mm, 2 % of its depth)
                     (beyond a standard step's bends, and in a transient run beyond the
                     point's own departure in the steady surface it continues)
  finite             no NaN or infinity in any file the run wrote
  refusal            a run that ends non-zero names its cause in "boogie"
"""
import math
import os
import re
from dataclasses import dataclass


@dataclass
class Verdict:
    ok: object  # True, False or None (does not apply)
    figure: float = float("nan")
    note: str = ""
    share: float = float("nan")  # a second figure: the share of a scale (mirror_levels: of the depth)

    def cell(self):
        """The verdict as a table cell."""
        if self.ok is None:
            return "-" if not self.note else self.note
        mark = "ok" if self.ok else "BROKEN"
        fig = "" if math.isnan(self.figure) else " %.2e" % self.figure
        return mark + fig + (" (%s)" % self.note if self.note else "")


# ---------------------------------------------------------------------------- readers

class Grid:
    """The unstructured grid of an "unstruc" file of format 3."""

    def __init__(self):
        self.points = []     # (x, y, z), index 0 unused
        self.cells = []      # (8 points, 6 faces S E N W B T, 6 neighbours S E N W B T)
        self.surfaces = []   # (4 points, cell1, cell2)
        self.blocks = []     # dicts istart iend jstart jend first/last cell
        self.pairs = []      # (surface0, surface1)
        self.groups = []     # dicts inflow, surfaces, discharge (l/s)
        self.columns = {}    # (i, j) -> (bottom cell, bed, water, x, y)

    def centre(self, c):
        pts = self.cells[c][0]
        return tuple(sum(self.points[p][a] for p in pts) / 8.0 for a in range(3))


def read_unstruc(path):
    with open(path) as f:
        toks = f.read().split()
    pos = [0]

    def take(n=1, conv=int):
        out = [conv(t) for t in toks[pos[0]:pos[0] + n]]
        if len(out) < n:
            raise ValueError("%s ends early" % path)
        pos[0] += n
        return out

    kind, nc, ns, nb, ncon, npair, nnest, npt = take(8)
    if kind not in (3,):
        raise ValueError("%s: grid format %d is not read here" % (path, kind))
    g = Grid()
    g.points = [None] + [tuple(take(3, float)) for _ in range(npt)]
    g.cells = [None]
    for _ in range(nc):
        r = take(20)
        g.cells.append((r[0:8], r[8:14], r[14:20]))
    g.surfaces = [None] + [tuple(take(6)) for _ in range(ns)]
    for _ in range(nb):
        r = take(17) + take(2, float)
        g.blocks.append(dict(istart=r[0], iend=r[1], jstart=r[2], jend=r[3], first=r[10], last=r[11], appendkind=r[16]))
    take(4 * ncon)
    g.pairs = [tuple(take(2)) for _ in range(npair)]
    for _ in range(9):
        inflow, _zg, _a, _b, _lev, n, m = take(7)
        q, _extra = take(2, float)
        surfs = take(n)
        take(2 * m, float)
        g.groups.append(dict(inflow=inflow, surfaces=surfs, discharge=q))
    for _ in range(10):
        _c, n = take(2)
        take(1, float)
        take(n)
    for b in g.blocks:
        for i in range(b["istart"] - 1, b["iend"] + 1):
            for j in range(b["jstart"] - 1, b["jend"] + 1):
                bottom = take(1)[0]
                bed, water, x, y = take(4, float)
                g.columns[(i, j)] = (bottom, bed, water, x, y)
    return g


class Result:
    def __init__(self):
        self.time = 0.0
        self.iter = 0
        self.fields = {k: [0.0] for k in "uvwkep"}  # index 0 unused
        self.flux = [0.0]


def read_result(path):
    r = Result()
    with open(path) as f:
        for line in f:
            if line.startswith("C "):
                t = line.split()
                for k, v in zip("uvwkep", t[2:8]):
                    r.fields[k].append(float(v))
            elif line.startswith("F "):
                r.flux.append(float(line.split()[2]))
            elif line.startswith("Results, iter"):
                r.iter = int(line.split("=")[1])
            elif line.rstrip().endswith("seconds") and len(r.flux) == 1 and len(r.fields["u"]) == 1:
                try:
                    r.time = float(line.split()[-2])
                except ValueError:
                    pass
    return r


def read_resultb(path, cells, surfaces):
    """The binary result file "resultb" (F 48 15) as a Result: seven arrays of raw doubles in the
    machine's order, U, V, W, k, epsilon, p of cells 0..cells and the fluxes of surfaces
    0..surfaces, element 0 first; the counts are the grid's (those of the text result of the same
    grid). A file of another length is another grid or a cut file: None."""
    import struct
    with open(path, "rb") as f:
        data = f.read()
    n = 6 * (cells + 1) + surfaces + 1
    if len(data) != 8 * n:
        return None
    a = struct.unpack("=%dd" % n, data)
    r = Result()
    for m, k in enumerate("uvwkep"):
        r.fields[k] = [0.0] + list(a[m * (cells + 1) + 1:(m + 1) * (cells + 1)])
    r.flux = [0.0] + list(a[6 * (cells + 1) + 1:])
    return r


def result_time(path):
    """The time (s) a result file of the text layout was written at: its first line."""
    with open(path) as f:
        t = f.readline().split()
    return float(t[0]) if len(t) >= 2 and t[1] == "seconds" else None


def read_flux(path):
    """The face fluxes (kg/s) of a result file of the text layout, index 0 unused."""
    out = [0.0]
    with open(path) as f:
        for line in f:
            if line.startswith("F "):
                out.append(float(line.split()[2]))
    return out


def step_files(paths, step):
    """Of a run's numbered result files (the writer's interval 1, in their order), the one of each
    time step: [(path, seconds the step covers)]. The files of one time are the step's own and
    the end's writes after it; the first counts. The first step covers `step` (the run's F 33)."""
    out, last = [], None
    for p in paths:
        t = result_time(p)
        if t is None or (last is not None and t <= last + 1e-9):
            continue
        out.append((p, step if last is None else t - last))
        last = t
    return out


def read_step(path):
    """The count of cells and the face fluxes (kg/s, index 0 unused) of a result file of the text
    layout."""
    cells, out = 0, [0.0]
    with open(path) as f:
        for line in f:
            if line.startswith("F "):
                out.append(float(line.split()[2]))
            elif line.startswith("C "):
                cells += 1
    return cells, out


def step_grid(cells, faces, bedres_path):
    """What tells one grid of a run from another: the counts of cells and faces of a result file
    and the bottom cell of each column of the bed file written with it. A grid made again (a
    column wet or dry) numbers its faces anew."""
    bottoms = ()
    if bedres_path and os.path.exists(bedres_path):
        with open(bedres_path) as f:
            bottoms = tuple(t[2] for t in (line.split() for line in f.read().split("\n")[2:]) if len(t) >= 7)
    return cells, faces, bottoms


def mean_flux(steps, fluxes=None):
    """The mean face flux (kg/s) of a run over its time steps, [(result file, seconds)] of
    `step_files` (fluxes: their face fluxes when read already): the mass that passed each face
    over the run over the run's time. What the levels of a balance rule take up lags a step or
    spreads over several; the water that passed a section over the run does not."""
    total, seconds = None, 0.0
    for n, (p, dt) in enumerate(steps):
        f = read_flux(p) if fluxes is None else fluxes[n]
        if total is None:
            total = [0.0] * len(f)
        if len(f) != len(total):
            raise ValueError("%s: %d faces, the run's first step %d" % (p, len(f) - 1, len(total) - 1))
        for s in range(1, len(f)):
            total[s] += dt * f[s]
        seconds += dt
    if not total or seconds <= 0:
        return [0.0], 0.0
    return [q / seconds for q in total], seconds


def read_bedres(path):
    """Column lines of a bed restart file: (i, j) -> (bottom cell, bed level, water level, plane 3,
    plane 1), and the fractions lines of the bed cells (lists of numbers)."""
    with open(path) as f:
        lines = f.read().split("\n")
    while lines and not lines[-1].strip():
        lines.pop()
    head = lines[1].split()
    nbed = int(head[5])
    body = lines[2:]
    colpart = body[:len(body) - nbed] if nbed else body
    cols = {}
    for line in colpart:
        t = line.split()
        if len(t) < 7:
            continue
        cols[(int(t[0]), int(t[1]))] = (float(t[2]), float(t[3]), float(t[4]), float(t[5]), float(t[6]))
    beds = [[float(x) for x in line.split()] for line in body[len(body) - nbed:]] if nbed else []
    return cols, beds


def half_unit(text):
    """Half a unit of the last digit a number was written with ("0.000616" -> 5e-7): what its
    rounding may have moved it by."""
    mant = text.lower().split("e")[0]
    digits = len(mant.split(".")[1]) if "." in mant else 0
    exp = int(text.lower().split("e")[1]) if "e" in text.lower() else 0
    return 0.5 * 10.0 ** (exp - digits)


def read_bedres_rounding(path):
    """(i, j) -> (half unit of the bed level, half unit of the accumulated-movement plane) as the
    column lines of a bed restart file write them."""
    with open(path) as f:
        lines = f.read().split("\n")
    out = {}
    for line in lines[2:]:
        t = line.split()
        if len(t) >= 7 and t[0].lstrip("-").isdigit() and t[1].lstrip("-").isdigit():
            out.setdefault((int(t[0]), int(t[1])), (half_unit(t[3]), half_unit(t[6])))
    return out


def read_koosurf(path):
    """Grid points of a "koosurf": (i, j) -> (x, y, bed, water)."""
    pts = {}
    with open(path) as f:
        text = f.read()
    for line in text.split("\n"):
        t = line.split()
        if len(t) >= 6:
            pts[(int(t[0]), int(t[1]))] = tuple(float(v) for v in t[2:6])
    return pts


SIZE_HEAD = "Size  Inflow (kg)"


def read_mass_balance(boogie_text):
    """The last per-size balance table of "boogie": list of dicts per size, and the booked
    volume change (m3) of the last continuity line, or None."""
    lines = boogie_text.split("\n")
    table, volume = [], None
    for n, line in enumerate(lines):
        if line.startswith(SIZE_HEAD):
            table = []
            for row in lines[n + 1:]:
                t = row.split()
                if len(t) != 10 or not t[0].isdigit():
                    break
                v = [float(x) for x in t[1:]]
                table.append(dict(size=int(t[0]), inflow=v[0], outflow=v[1], suspension=v[2], layers=v[3],
                                  bed=v[4], defect=v[5], defect2=v[6], percent=v[7], percent2=v[8]))
        m = re.search(r"Volume bed change (\S+) m3", line)
        if m:
            volume = float(m.group(1))
    return table, volume


def read_booked(boogie_text):
    """The last continuity line of "boogie": booked bed mass (kg) and volume (m3), and the defects
    in kg that the lines after it name (erosion under a non-movable bed, bed outflow move, ...)."""
    out = dict(mass=None, volume=None, defects=[])
    for line in boogie_text.split("\n"):
        m = re.search(r"Continuity: Bedchange (\S+) kg.*Volume bed change (\S+) m3", line)
        if m:
            out = dict(mass=float(m.group(1)), volume=float(m.group(2)), defects=[])
            continue
        m = re.match(r"(?i)(.*defect[^:]*): (\S+) kg", line)
        if m and out["volume"] is not None:
            try:
                out["defects"].append((m.group(1).strip(), float(m.group(2))))
            except ValueError:
                pass
    return out


# ---------------------------------------------------------------------------- oracles

def _plane_faces(grid, axis=0, tol=1e-6):
    """Faces of the grid that lie in a plane of the given axis: value -> list of surfaces."""
    planes = {}
    for s in range(1, len(grid.surfaces)):
        pts = [grid.points[p] for p in grid.surfaces[s][:4]]
        vals = [p[axis] for p in pts]
        if max(vals) - min(vals) > tol:
            continue
        key = round(sum(vals) / 4.0, 5)
        planes.setdefault(key, []).append(s)
    return planes


def _quad2d(grid, s, axis):
    other = [a for a in range(3) if a != axis]
    return [(grid.points[p][other[0]], grid.points[p][other[1]]) for p in grid.surfaces[s][:4]]


def _area2d(q):
    return 0.5 * abs(sum(q[n][0] * q[(n + 1) % 4][1] - q[(n + 1) % 4][0] * q[n][1] for n in range(4)))


def _inside(pt, q):
    """The point strictly inside the quadrilateral (crossing count)."""
    x, y = pt
    inside = False
    for n in range(4):
        (x1, y1), (x2, y2) = q[n], q[(n + 1) % 4]
        if (y1 > y) != (y2 > y) and x < x1 + (y - y1) * (x2 - x1) / (y2 - y1):
            inside = not inside
    return inside


def _drop_covering(grid, faces, axis=0):
    """Of faces in one plane, a face that the smaller faces of the same plane tile (their centres
    inside it, their areas adding up to its own) is left out for them: a face of a
    multi-neighbour column and the sub-faces it is split into are not counted twice."""
    quads = {s: _quad2d(grid, s, axis) for s in faces}
    areas = {s: _area2d(q) for s, q in quads.items()}
    cents = {s: (sum(p[0] for p in q) / 4.0, sum(p[1] for p in q) / 4.0) for s, q in quads.items()}
    keep = []
    for s in faces:
        sub = [t for t in faces if t != s and areas[t] < areas[s] - 1e-12 and _inside(cents[t], quads[s])]
        if sub and abs(sum(areas[t] for t in sub) - areas[s]) <= 0.01 * areas[s]:
            continue
        keep.append(s)
    return keep


def section_discharges(grid, flux):
    """Sum of the mass flux (kg/s) through each plane x = const strictly inside the grid, in the
    +x direction: [(x, sum)]."""
    second = {b for _, b in grid.pairs}
    planes = _plane_faces(grid, 0)
    xs = sorted(planes)
    out = []
    for x in xs[1:-1]:
        faces = [s for s in planes[x] if s not in second and s < len(flux)]
        faces = [s for s in faces if grid.surfaces[s][4] or grid.surfaces[s][5]]
        faces = _drop_covering(grid, faces, 0)
        total = 0.0
        for s in faces:
            c1, c2 = grid.surfaces[s][4], grid.surfaces[s][5]
            # The flux runs from the first cell to the second; orient it to +x by the centres.
            if c1 and c2:
                sign = 1.0 if grid.centre(c2)[0] > grid.centre(c1)[0] else -1.0
            elif c2:
                sign = 1.0 if grid.centre(c2)[0] > x else -1.0
            else:
                sign = 1.0 if grid.centre(c1)[0] < x else -1.0
            total += sign * flux[s]
        out.append((x, total))
    return out


def section_discharge(grid, flux, inflow, tol=1e-3, converged=True):
    """Largest |section sum - inflow| / inflow over the sections (inflow in kg/s)."""
    if inflow <= 0:
        return Verdict(None, note="no inflow")
    secs = section_discharges(grid, flux)
    if not secs:
        return Verdict(None, note="no sections")
    worst = max(abs(q - inflow) / inflow for _, q in secs)
    if all(abs(q) < 1e-9 * inflow for _, q in secs):
        return Verdict(False, worst, "no flow through any section")
    if not converged:
        return Verdict(None, worst, "not converged: %.2e" % worst)
    return Verdict(worst <= tol, worst)


def mirror(grid_a, res_a, grid_b, res_b, width, tol=1e-3, match=1e-3, axes="j", length=0.0):
    """Fields of run a against run b on the bed mirrored about y = width / 2 (axes "j"), about
    x = length / 2 ("i") or both ("ij"): the largest difference of the velocities, the mirrored
    components opposite, over the mean speed of run a. Cells are matched by their centres
    within `match` metres, within the same block: a nested block (or a block joined to another)
    holds cells at the centres of its parent's, and a parent cell is the mirror of a parent
    cell only. The blocks of b are paired with those of a by the box of their cell centres
    mirrored (and their cell counts)."""
    na, nb = len(grid_a.cells) - 1, len(grid_b.cells) - 1
    if na <= 0 or na != nb:
        return Verdict(False, float("inf"), "cell counts %d and %d" % (na, nb))

    def flip(p):
        return (length - p[0] if "i" in axes else p[0], width - p[1] if "j" in axes else p[1], p[2])
    blk_a, blk_b = block_cells(grid_a), block_cells(grid_b)
    boxes_a, boxes_b = {}, {}
    for grid, blk, boxes, turn in ((grid_a, blk_a, boxes_a, False), (grid_b, blk_b, boxes_b, True)):
        for c in range(1, len(grid.cells)):
            p = grid.centre(c)
            p = flip(p) if turn else p
            box = boxes.setdefault(blk[c], [list(p), list(p), 0])
            box[0] = [min(u, v) for u, v in zip(box[0], p)]
            box[1] = [max(u, v) for u, v in zip(box[1], p)]
            box[2] += 1
    partner = {}
    for n, (lo, hi, count) in boxes_a.items():
        near = [(max(max(abs(u - v) for u, v in zip(lo, b[0])), max(abs(u - v) for u, v in zip(hi, b[1]))), m)
                for m, b in boxes_b.items() if b[2] == count]
        if near and min(near)[0] <= max(10 * match, 1e-2):
            partner[n] = min(near)[1]
    bins = {}
    for c in range(1, nb + 1):
        p = flip(grid_b.centre(c))
        bins.setdefault((blk_b[c],) + tuple(int(math.floor(v / match)) for v in p), []).append((p, c))

    def find(p, block):
        key = [int(math.floor(v / match)) for v in p]
        best, dist = None, match
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for dz in (-1, 0, 1):
                    for q, c in bins.get((block, key[0] + dx, key[1] + dy, key[2] + dz), ()):
                        d = max(abs(q[k] - p[k]) for k in range(3))
                        if d <= dist:
                            best, dist = c, d
        return best

    fa, fb = res_a.fields, res_b.fields
    speed = sum(math.sqrt(fa["u"][c] ** 2 + fa["v"][c] ** 2 + fa["w"][c] ** 2) for c in range(1, na + 1)) / na
    if speed <= 0:
        return Verdict(None, note="no flow")
    worst, missing = 0.0, 0
    for c in range(1, na + 1):
        m = find(grid_a.centre(c), partner[blk_a[c]]) if blk_a[c] in partner else None
        if m is None:
            missing += 1
            continue
        su = -1.0 if "i" in axes else 1.0
        sv = -1.0 if "j" in axes else 1.0
        d = max(abs(fa["u"][c] - su * fb["u"][m]), abs(fa["v"][c] - sv * fb["v"][m]), abs(fa["w"][c] - fb["w"][m]))
        worst = max(worst, d)
    if missing:
        return Verdict(False, float("inf"), "%d cells without a mirror cell" % missing)
    worst /= speed
    return Verdict(worst <= tol, worst)


def cell_height(grid, c):
    """The mean height of cell c over its four vertical edges (its corner points 1-4 below, 5-8
    above)."""
    p = grid.cells[c][0]
    return 0.25 * sum(grid.points[p[k + 4]][2] - grid.points[p[k]][2] for k in range(4))


def level_tolerance(grid):
    """What a converged steady surface run promises of its levels: within 1 mm of where further
    updates would take them, or a tenth of its smallest cell height where that is less (the
    program's own settling tolerance, from the grid it ends on)."""
    heights = [h for h in (cell_height(grid, c) for c in range(1, len(grid.cells))) if h > 0.0]
    return min(1e-3, 0.1 * min(heights)) if heights else 1e-3


def settled_updates(text):
    """The surface updates of a steady run that says it converged after them: N of the last "Free
    surface: N updates ..." line of its "boogie" where "Solution converged" follows it, else 0."""
    at = text.rfind("Free surface: ")
    if at < 0 or "Solution converged" not in text[at:]:
        return 0
    m = re.match(r"Free surface: (\d+) updates", text[at:])
    return int(m.group(1)) if m else 0


def level_promise(text_a, text_b, grid_a, grid_b, tol=1e-3):
    """How far apart the water levels of a run and of its mirror image may stand by what the two
    runs promise: where each says it converged after its surface updates ("Free surface: N
    updates ..." and then "Solution converged" in its "boogie"), each has its levels within its
    settling tolerance of its steady levels (`level_tolerance`), and the two within the sum; else
    the sweep's own `tol`. Returns (metres, the reason in words)."""
    if all(settled_updates(t or "") > 0 for t in (text_a, text_b)):
        ta, tb = level_tolerance(grid_a), level_tolerance(grid_b)
        return ta + tb, "each run settled within %.2g m" % max(ta, tb) if ta == tb else \
            "the runs settled within %.2g and %.2g m" % (ta, tb)
    return tol, ""


def mirror_levels(pts_a, pts_b, source, tol=1e-3, edge=1e-9):
    """Water levels of "koosurf.t" of run a against those of run b at the grid points that
    `source`(i, j) of b names in a, over the points that hold water in either run: the largest
    difference in metres (`figure`) and as a share of the depth there (`share`)."""
    worst, share, seen = 0.0, 0.0, 0
    for (i, j), (_x, _y, zb, wb) in pts_b.items():
        k = source(i, j)
        if k not in pts_a:
            return Verdict(False, float("inf"), "no point %d %d" % k)
        _xa, _ya, za, wa = pts_a[k]
        depth = max(wa - za, wb - zb)
        if depth <= edge:
            continue
        seen += 1
        d = abs(wa - wb)
        worst = max(worst, d)
        share = max(share, d / depth)
    if not seen:
        return Verdict(None, note="no water")
    return Verdict(worst <= tol, worst, share=share)


def mirror_bed(cols_a, cols_b, start_a, start_b, plane, rounding_a=None, rounding_b=None, tol=1e-3):
    """The bed change of run a against that of run b at mirrored grid points (j -> top + 1 - j of
    b's points): the column lines of their "bedres.t" ((i, j) -> (bottom cell, bed level, water,
    plane 3, plane 1), `read_bedres`) and the start bed levels of each ((i, j) -> z). Where the
    grid's bed is held (plane true: F 255 2, F 68 2) the change is the accumulated-movement plane
    (the last column) and the bed levels stay at their start; where the grid moves the change is
    the bed levels' (the stack rules of F 255 4 and 5 move them beyond the plane), and the plane
    is held to it as well. The figure is the largest difference of either as a share of the
    largest change of either run (levels or plane), within tol of it and the half units of the
    written digits of both points (`read_bedres_rounding`); the share is the largest distance in
    metres."""
    top = max((j for _, j in cols_b), default=0)
    pairs = [(cols_a[(i, top + 1 - j)], c, (i, top + 1 - j), (i, j)) for (i, j), c in cols_b.items()
             if (i, top + 1 - j) in cols_a]
    if not pairs or len(cols_a) != len(cols_b):
        return Verdict(False, float("inf"), "grid points %d and %d, %d mirrored" % (len(cols_a), len(cols_b), len(pairs)))
    ra, rb = rounding_a or {}, rounding_b or {}
    levels = max([abs(ca[1] - start_a[ka]) for ca, cb, ka, kb in pairs if ka in start_a] +
                 [abs(cb[1] - start_b[kb]) for ca, cb, ka, kb in pairs if kb in start_b], default=0.0)
    moved = max(max(abs(ca[4]), abs(cb[4])) for ca, cb, _, _ in pairs)
    change = moved if plane else max(levels, moved)
    worst = None
    for what, col, n in (("plane", 4, 1), ("levels", 1, 0)):
        apart, digits, at = max(((abs(ca[col] - cb[col]), ra.get(ka, (0.0, 0.0))[n] + rb.get(kb, (0.0, 0.0))[n], kb)
                                 for ca, cb, ka, kb in pairs), key=lambda x: x[0] - x[1])
        if change <= 0.0 and apart <= digits:
            continue
        share = apart / change if change > 0.0 else float("inf")
        v = Verdict(apart <= tol * change + digits + 1e-12, share,
                    "bed %s %.2e m apart at %d %d of the image, %.2e of the change %.3g m" % (
                        what, apart, at[0], at[1], share, change))
        if worst is None or (v.ok is False and worst.ok is not False) or \
                (v.ok == worst.ok and v.figure > worst.figure):
            worst = v
    if worst is None:
        worst = Verdict(True, 0.0, "the bed does not move")
    worst.share = max(max(abs(ca[1] - cb[1]), abs(ca[4] - cb[4])) for ca, cb, _, _ in pairs)
    return worst


def held_level(points, column, level, tol=5e-3):
    """The water level a run holds at a column (its outlet column: the level of "timei" in a
    transient run, the start level of its reference column F 91 in a steady one) against the
    run's end ("koosurf.t", points (i, j) -> (x, y, bed, water)): the mean of the column's four
    corner levels (what a level equation that fixes the column holds, F 36 4) or the mean of its
    two corners on the outflow line i (what the series sets there, and where the pressure of a
    reference cell on the outflow line stands, F 36 2), the nearer within tol (5 mm, the least
    limit of a smooth surface). A free outlet over the drawn beds' sills rose 4 cm above its
    start. The figure is the distance in metres."""
    i, j = column
    corners = [(i - 1, j - 1), (i, j - 1), (i, j), (i - 1, j)]
    if any(k not in points for k in corners):
        return Verdict(False, float("inf"), "no column %d %d" % (i, j))
    mean = sum(points[k][3] for k in corners) / 4.0
    edge = 0.5 * (points[(i, j - 1)][3] + points[(i, j)][3])
    off = min(abs(mean - level), abs(edge - level))
    return Verdict(off <= tol, off, "column %d %d at %.4f m, its outflow side at %.4f m, held at %.4f m" % (
        i, j, mean, edge, level))


def sediment_mass(table, tol=1e-3, start_suspension=None):
    """Per size, inflow - outflow - suspension change - bed change against the largest of them.
    The suspension at the start is 0 (clear water at the start) unless given per size. A defect
    above tol is broken whether or not the program's own defect columns admit it (the note says
    which)."""
    if not table:
        return Verdict(None, note="no balance")
    worst, shown = 0.0, True
    for row in table:
        s0 = (start_suspension or {}).get(row["size"], 0.0)
        d = row["inflow"] - row["outflow"] - (row["suspension"] - s0) - row["bed"]
        m = max(abs(row["inflow"]), abs(row["outflow"]), abs(row["suspension"] - s0), abs(row["bed"]))
        if m < 1e-6:
            continue
        rel = abs(d) / m
        if rel > tol and max(abs(row["percent"]), abs(row["percent2"])) / 100.0 < tol:
            shown = False
        worst = max(worst, rel)
    if worst <= tol:
        return Verdict(True, worst)
    return Verdict(False, worst, "defect admitted in boogie" if shown else "defect not shown")


# ---------------------------------------------------------------------------- sediment mass from the files

def read_con2res(path):
    """The suspended concentrations of "con2res.new" (or "con2res"): (cells, sizes, rows), rows[c]
    the volume concentrations of cell c, the total first and then each size (rows[0] unused)."""
    with open(path) as f:
        lines = [l for l in f.read().split("\n") if l.strip()]
    cells, sizes = (int(x) for x in lines[0].split()[:2])
    rows = [None] + [[float(x) for x in l.split()] for l in lines[1:1 + cells]]
    if len(rows) != cells + 1 or any(len(r) != sizes + 1 for r in rows[1:]):
        raise ValueError("%s: %d cell lines of %d values expected" % (path, cells, sizes + 1))
    return cells, sizes, rows


def cell_volume(grid, c):
    """The water a cell holds in the finite-volume scheme: the plan area of its base (half the cross
    product of the diagonals of corners 1..4) times its height (the mean of its four top corners
    over the mean of its four bottom corners). Corners 1..4 are the base (south-west, south-east,
    north-east, north-west), 5..8 the top above them."""
    p = [grid.points[q] for q in grid.cells[c][0]]
    area = 0.5 * ((p[0][0] - p[2][0]) * (p[1][1] - p[3][1]) - (p[0][1] - p[2][1]) * (p[1][0] - p[3][0]))
    rise = [sum(p[n + 4][a] - p[n][a] for n in range(4)) / 4.0 for a in range(3)]
    return area * math.sqrt(rise[0] ** 2 + rise[1] ** 2 + rise[2] ** 2)


def bed_cell_columns(grid):
    """The water column (i, j) of each bed cell, in the bed cells' numbering (index 0 unused): the
    columns of each block of the computational grid in turn (no appended block), i outer, j inner;
    column (i, j) has its corners at the grid points i - 1..i, j - 1..j."""
    out = [None]
    for b in grid.blocks:
        if b.get("appendkind", 0) != 0:
            continue
        for i in range(b["istart"], b["iend"] + 1):
            for j in range(b["jstart"], b["jend"] + 1):
                out.append((i, j))
    return out


def grid_bed_held(control_text):
    """Whether a run's "control" holds the grid's bed where it is (F 255 2, F 68 2): its bed
    change is then the accumulated movement of "bedres.t", not its levels."""
    return bool(re.search(r"^F (255|68) 2\b", control_text, re.M))


def column_corners(i, j):
    return [(i - 1, j - 1), (i, j - 1), (i, j), (i - 1, j)]


def column_plan_area(xy, i, j):
    """Plan area of column (i, j) from its four corner points (x, y)."""
    q = [xy[k] for k in column_corners(i, j)]
    return 0.5 * abs(sum(q[n][0] * q[(n + 1) % 4][1] - q[(n + 1) % 4][0] * q[n][1] for n in range(4)))


def sediment_setup(control):
    """What the control gives the mass of the sediment: the relative grain density (F 11, 2.65),
    the solid fraction of the bed (F 26, 0.5; 1 - porosity), the solid-fraction model (F 264), the
    bed model (F 37), the start fractions of the bed (N 0 s f) and the grain sizes (S s d)."""
    p = dict(density=2.65, solid=0.5, model=0, f37=0, fractions={}, sizes={})
    for line in control:
        t = line.split()
        try:
            if t[:2] == ["F", "11"] and len(t) > 2:
                p["density"] = float(t[2])
            elif t[:2] == ["F", "26"] and len(t) > 2:
                p["solid"] = float(t[2])
            elif t[:2] == ["F", "264"] and len(t) > 2:
                p["model"] = int(t[2])
            elif t[:2] == ["F", "37"] and len(t) > 2:
                p["f37"] = int(t[2])
            elif t[:1] == ["N"] and len(t) >= 4 and t[1] == "0":
                p["fractions"][int(t[2])] = float(t[3])
            elif t[:1] == ["S"] and len(t) >= 3:
                p["sizes"][int(t[1])] = float(t[2])
        except ValueError:
            pass
    return p


def spread_solid_fraction(fractions, sizes):
    """Solid fraction of a layer from the spread of its grain sizes (F 264 -1): 0.64 + 0.06 times
    the variance of log2 of the diameters, held to 0.05 .. 0.99."""
    m = sum(f * math.log2(sizes[s]) for s, f in fractions.items())
    v = sum(f * (math.log2(sizes[s]) - m) ** 2 for s, f in fractions.items())
    return min(max(0.64 + 0.06 * v, 0.05), 0.99)


def layer_solid(setup, fractions):
    if setup["f37"] == 3 and setup["model"] == -1 and all(s in setup["sizes"] for s in fractions):
        return spread_solid_fraction(fractions, setup["sizes"])
    return setup["solid"]


def bed_mass_of_layers(beds, columns, xy, sizes, setup):
    """Sediment mass (kg) of each size in the bed-cell lines of a bed restart file: per bed cell its
    column's plan area times, for each layer written, the layer's thickness times its fraction of
    the size times the layer's solid fraction and the grain density (relative density x 1000 kg/m3).
    Raises ValueError where a line holds no whole layers."""
    kg = 1000.0 * setup["density"]
    mass = {s: 0.0 for s in range(1, sizes + 1)}
    for line in beds:
        b = int(line[0])
        values = line[5:]
        if b < 1 or b >= len(columns) or not values or len(values) % (sizes + 1):
            raise ValueError("bed cell %d holds %d layer values, not whole layers of %d" % (b, len(values), sizes + 1))
        area = column_plan_area(xy, *columns[b])
        for n in range(0, len(values), sizes + 1):
            thick, fr = values[n], {s: values[n + s] for s in range(1, sizes + 1)}
            phi = layer_solid(setup, fr)
            for s in fr:
                mass[s] += area * thick * fr[s] * phi * kg
    return mass


def fresh_bed_mass(columns, xy, bed, fixed, sizes, setup):
    """Sediment mass (kg) of each size in the bed a run builds at its start from the control: every
    column from the mean level of its corners' bed down to the mean of their fixed bottom (the lowest
    movable level), none where the bottom stands above the bed, at the fractions of the N data sets."""
    kg = 1000.0 * setup["density"]
    fr = {s: setup["fractions"].get(s, 0.0) for s in range(1, sizes + 1)}
    phi = layer_solid(setup, fr)
    mass = {s: 0.0 for s in fr}
    for b in range(1, len(columns)):
        corners = column_corners(*columns[b])
        h = (sum(bed[k] for k in corners) - sum(fixed[k] for k in corners)) / 4.0
        area = column_plan_area(xy, *columns[b])
        for s in fr:
            mass[s] += area * max(h, 0.0) * fr[s] * phi * kg
    return mass


def suspended_mass(grid, rows, sizes, setup):
    """Suspended mass (kg) of each size: every cell's volume times its concentration times the grain
    density, the concentrations as written (a small undershoot below 0 counts as written)."""
    kg = 1000.0 * setup["density"]
    mass = {s: 0.0 for s in range(1, sizes + 1)}
    for c in range(1, len(grid.cells)):
        v = cell_volume(grid, c)
        for s in mass:
            mass[s] += rows[c][s] * v * kg
    return mass


def read_fracres(path, columns, sizes):
    """The bed layers a run read from "fracres" as lines of a bed restart file ([bed cell, 0, 0, 0, 0,
    then each layer's thickness and fractions]): one line per grid point "i j" and its layers, the
    lines of points that are no water column (the grid line before a block) left out. A layer whose
    fractions sum to 0.999 .. 1.001 is scaled to a sum of 1, as the reader takes it."""
    cell = {c: b for b, c in enumerate(columns) if c is not None}
    out = {}
    with open(path) as f:
        for line in f:
            t = line.split()
            if len(t) < 2:
                continue
            b = cell.get((int(t[0]), int(t[1])))
            values = [float(x) for x in t[2:]]
            if b is None:
                continue
            if not values or len(values) % (sizes + 1):
                raise ValueError("%s: point %s %s holds %d values, not whole layers" % (path, t[0], t[1], len(values)))
            for n in range(0, len(values), sizes + 1):
                total = sum(values[n + 1:n + sizes + 1])
                if 0.999 <= total <= 1.001:
                    for k in range(n + 1, n + sizes + 1):
                        values[k] /= total
            out[b] = [float(b), 0.0, 0.0, 0.0, 0.0] + values
    if len(out) != len(columns) - 1:
        raise ValueError("%s holds %d of the %d water columns" % (path, len(out), len(columns) - 1))
    return [out[b] for b in sorted(out)]


def written_sediment(d, control):
    """The sediment of each size in a sediment run's files, at its end and at its start:
    dict(bed_end, bed_start, water_end, water_start) of {size: kg}, and a list of notes; or None and
    the reason where the files do not hold it.

    End: the bed-cell lines of "bedres.t" (each layer's thickness and fractions; the lower layer
    reaches down to the fixed bottom) over the columns of "unstruc", and "con2res.new" over its cells.
    Start: the bed layers a run read from "fracres" (task O), or else the bed the control builds:
    the N data sets' fractions from the bed levels down to the fixed bottom, the levels of the
    "bedres" the run started from, else of "koosurf", the fixed bottom of "bedres", else of
    "bedres.t" (the lowest movable level stays where it is). The water: clear, or the "con2res" it read, on the
    grid it started from (the end's grid where "bedres" gives its columns the levels of "unstruc";
    else None: no file holds the cells it started on)."""
    path = lambda f: os.path.join(d, f)  # noqa: E731
    for f in ("bedres.t", "con2res.new", "unstruc"):
        if not os.path.exists(path(f)):
            return None, "no '%s'" % f
    if os.path.exists(path("fracres")) and re.search(r"^F (310 1|443 1|458 [1-9])", "\n".join(control), re.M):
        return None, "a start bed of 'fracres' that F 310 1, F 443 1 or F 458 remake is not read here"
    if not any(line.strip() for line in control):
        return None, "no control to build the start bed from"
    setup = sediment_setup(control)
    try:
        grid = read_unstruc(path("unstruc"))
        cols, beds = read_bedres(path("bedres.t"))
        with open(path("bedres.t")) as f:
            head = f.read().split("\n")[1].split()
        sizes, nbed = int(head[4]), int(head[5])
        columns = bed_cell_columns(grid)
        if nbed != len(columns) - 1 or len(beds) != nbed:
            return None, "'bedres.t' holds %d bed cells, the grid's columns %d" % (len(beds), len(columns) - 1)
        for line in beds:
            bottom, col = int(line[1]), grid.columns.get(columns[int(line[0])])
            if bottom and col is not None and int(col[0]) != bottom:
                return None, "bed cell %d stands on cell %d, its column on %d" % (int(line[0]), bottom, int(col[0]))
        xy = {k: (v[3], v[4]) for k, v in grid.columns.items()}
        if any(k not in xy or k not in cols for b in range(1, len(columns)) for k in column_corners(*columns[b])):
            return None, "a column corner missing from 'unstruc' or 'bedres.t'"
        out = dict(bed_end=bed_mass_of_layers(beds, columns, xy, sizes, setup))
        cells, csizes, rows = read_con2res(path("con2res.new"))
        if cells != len(grid.cells) - 1 or csizes != sizes:
            return None, "'con2res.new' holds %d cells of %d sizes, the grid %d" % (cells, csizes, len(grid.cells) - 1)
        out["water_end"] = suspended_mass(grid, rows, sizes, setup)
        fixed = {k: v[3] for k, v in cols.items()}
        if os.path.exists(path("bedres")):
            start = read_bedres(path("bedres"))[0]
            bed = {k: v[1] for k, v in start.items()}
            fixed.update({k: v[3] for k, v in start.items()})
        else:
            start = None
            bed = {k: v[2] for k, v in read_koosurf(path("koosurf")).items()}
        if any(k not in bed for b in range(1, len(columns)) for k in column_corners(*columns[b])):
            return None, "a column corner with no start level"
        if os.path.exists(path("fracres")):
            layers = read_fracres(path("fracres"), columns, sizes)
            out["bed_start"] = bed_mass_of_layers(layers, columns, xy, sizes, setup)
        else:
            out["bed_start"] = fresh_bed_mass(columns, xy, bed, fixed, sizes, setup)
        out["water_start"] = {s: 0.0 for s in range(1, sizes + 1)}
        if os.path.exists(path("con2res")):
            same = start is not None and all(
                k in start and abs(start[k][1] - v[1]) <= 1e-6 and abs(start[k][2] - v[2]) <= 1e-6
                for k, v in grid.columns.items())
            c0, s0, rows0 = read_con2res(path("con2res"))
            same = same and c0 == cells and s0 == sizes
            out["water_start"] = suspended_mass(grid, rows0, sizes, setup) if same else None
    except (OSError, ValueError, IndexError, KeyError) as e:
        return None, "files not read: %s" % e
    return out, []


def sediment_mass_files(table, files, tol=1e-3, admitted=""):
    """Per size, what entered less what left (the inflow and outflow of the step table of "boogie":
    no file holds the boundary fluxes) less the change of the suspended mass and of the bed mass in
    the written files ("con2res.new" and "bedres.t" against the start, `written_sediment`), relative to
    the largest of the four. Beyond tol it is broken whatever "boogie" admits (admitted: the line that
    does, named in the note), and the note names the size and where the files and the table part: the
    bed (the files' bed change against the table's BedLayerCh) or the suspension. A start suspension
    the files do not give (None) is taken from the table (its defect column), and the note says so."""
    if not table:
        return Verdict(None, note="no balance")
    worst, where, notes = 0.0, "", []
    for row in table:
        s = row["size"]
        if s not in files["bed_end"]:
            return Verdict(None, note="size %d not in the files" % s)
        bed = files["bed_end"][s] - files["bed_start"][s]
        w0 = (files["water_start"] or {}).get(s)
        if w0 is None:
            # the table's start: suspension less (inflow - outflow - bed layers - defect)
            w0 = row["suspension"] - (row["inflow"] - row["outflow"] - row["layers"] - row["defect"])
            if "start suspension from boogie's table" not in notes:
                notes.append("start suspension from boogie's table")
        water = files["water_end"][s] - w0
        d = row["inflow"] - row["outflow"] - water - bed
        m = max(abs(row["inflow"]), abs(row["outflow"]), abs(water), abs(bed))
        if m < 1e-6:
            continue
        rel = abs(d) / m
        if rel > worst:
            worst = rel
            parts = []
            if abs(bed - row["layers"]) > tol * m:
                parts.append("bed %.4g kg in the files, %.4g kg in the table" % (bed, row["layers"]))
            if abs(files["water_end"][s] - row["suspension"]) > tol * m:
                parts.append("suspension %.4g kg in the files, %.4g kg in the table" % (
                    files["water_end"][s], row["suspension"]))
            where = "size %d: %.4g kg; %s" % (s, d, "; ".join(parts) if parts else "the files and the table agree")
    if worst <= tol:
        return Verdict(True, worst, "; ".join(notes))
    return Verdict(False, worst, "; ".join([where] + notes + (["admitted in boogie: " + admitted] if admitted else [])))


def grid_bed_volume(columns_end, bed_start, blocks, plane=False, rounding=None):
    """Bed volume change (m3) over the grid's columns: for each column (i, j) of a block, the
    area of its four corner points times the mean of their bed level changes (the end level of
    "bedres" against the start level; with plane, the accumulated bed movement of "bedres").
    With rounding ((i, j) -> half units of the bed level and the plane, `read_bedres_rounding`)
    it returns (volume, the most the written digits can move it by)."""
    total = 0.0
    bound = 0.0
    for b in blocks:
        for i in range(b["istart"], b["iend"] + 1):
            for j in range(b["jstart"], b["jend"] + 1):
                corners = column_corners(i, j)
                if any(k not in columns_end or k not in bed_start for k in corners):
                    continue
                area = column_plan_area({k: bed_start[k][:2] for k in corners}, i, j)
                if plane:
                    dz = sum(columns_end[k][4] for k in corners) / 4.0
                else:
                    dz = sum(columns_end[k][1] - bed_start[k][2] for k in corners) / 4.0
                total += area * dz
                if rounding is not None:
                    bound += area * sum(rounding.get(k, (0.0, 0.0))[1 if plane else 0] for k in corners) / 4.0
    return total if rounding is None else (total, bound)


def bed_volume(own, booked, tol=5e-3, difference_logged=False, booked_mass=None, defects=(), digits=0.0):
    """The grid's bed volume change against the booked one, relative to the larger. A difference
    beyond tol is broken even where "boogie" admits it (difference_logged, or one of the defects
    (kg) it names equals the difference in mass): the note says so. digits: the most the written
    digits of the file can move `own` by (in its unit); a difference within it is no defect (a
    bed change of 0.7 kg on a plane written to 1e-6 m is not known to 0.5 %)."""
    scale = max(abs(own), abs(booked))
    if scale < 1e-9:
        return Verdict(None, note="no bed change")
    rel = abs(own - booked) / scale
    if rel <= tol or abs(own - booked) <= digits:
        return Verdict(True, rel, "within the written digits (%.2g)" % digits if rel > tol else "")
    if booked_mass is not None and abs(booked) > 1e-12:
        diff = abs(own - booked) * booked_mass / booked
        for name, kg in defects:
            if abs(abs(kg) - diff) <= tol * abs(booked_mass):
                return Verdict(False, rel, "difference admitted on its own line: " + name)
    return Verdict(False, rel, "difference admitted in boogie" if difference_logged else "")


def layer_distance(bw, bc, sizes=None):
    """The largest difference between two runs' bed layers (the bed-cell lines of "bedres.t", or of
    a "fracres" as `read_fracres` gives them), inf where their cells hold other layers. With the
    number of sizes each layer is the sand it holds: its thickness and, per size, its thickness
    times its fraction (m of that size); the fractions of a layer of no thickness hold no sand and
    may be written as anything. Without it every value."""
    if len(bw) != len(bc) or any(len(a) != len(b) for a, b in zip(bw, bc)):
        return float("inf")
    if sizes and all((len(a) - 5) % (sizes + 1) == 0 for a in bw):
        def sand(line):
            out = list(line[:5])
            for n in range(5, len(line), sizes + 1):
                out += [line[n]] + [line[n] * line[n + k] for k in range(1, sizes + 1)]
            return out
        return max((abs(x - y) for a, b in zip(bw, bc) for x, y in zip(sand(a), sand(b))), default=0.0)
    return max((abs(x - y) for a, b in zip(bw, bc) for x, y in zip(a, b)), default=0.0)


def restart(res_whole, res_cont, cols_whole=None, cols_cont=None, tol=1e-3, bed_tol=1e-5, levels=None,
            level_tol=1e-3, beds=None, suspension=None):
    """A continued run against the uninterrupted one: the largest difference of each cell field
    over that field's largest magnitude, of the bed levels in metres, and with levels (the
    columns of "bedres.t" of both runs, a free surface) of the water levels in metres. A sediment
    run's bed is more than its levels: with the columns the accumulated bed movement (the plane,
    which is the bed's change where the grid's bed stays, F 255 2) within bed_tol too; with beds
    (the bed-cell lines of both "bedres.t", and the number of sizes) each layer's thickness and
    its sand of each size (thickness times fraction) within bed_tol in metres, without the sizes
    every value; with suspension (the rows of both "con2res.new") every size's concentration
    within tol of the largest. The figure is the fields' largest difference where they hold or
    break the verdict alone; where a bed, layer, suspension or level distance breaks it, that
    distance (metres; the suspension's share of its largest), the one furthest past its limit,
    the fields' figure in the note."""
    broke = []  # (distance over its limit, distance) of each part that breaks the verdict
    worst, what = 0.0, ""
    # The velocity is one field (its largest speed the scale of u, v and w); k, epsilon and
    # the pressure each on its own.
    for ks in ("uvw", "k", "e", "p"):
        a = [res_whole.fields[k] for k in ks]
        b = [res_cont.fields[k] for k in ks]
        if len(a[0]) != len(b[0]):
            return Verdict(False, float("inf"), "cell counts %d and %d" % (len(a[0]) - 1, len(b[0]) - 1))
        n = len(a[0])
        big = max((math.sqrt(sum(f[c] ** 2 for f in a)) for c in range(1, n)), default=0.0)
        if big <= 0:
            continue
        d = max((abs(fa[c] - fb[c]) for fa, fb in zip(a, b) for c in range(1, n)), default=0.0) / big
        if d > worst:
            worst, what = d, ks
    ok = worst <= tol
    note = "field %s" % what if not ok else ""
    if cols_whole is not None and cols_cont is not None:
        dz = max((abs(cols_whole[k][1] - cols_cont[k][1]) for k in cols_whole if k in cols_cont), default=0.0)
        if dz > bed_tol:
            ok = False
            note = (note + ", " if note else "") + "bed %.2e m" % dz
            broke.append((dz / bed_tol, dz))
        dz = max((abs(cols_whole[k][4] - cols_cont[k][4]) for k in cols_whole if k in cols_cont), default=0.0)
        if dz > bed_tol:
            ok = False
            note = (note + ", " if note else "") + "bed movement %.2e m" % dz
            broke.append((dz / bed_tol, dz))
    if beds is not None:
        d = layer_distance(*beds)
        if d == float("inf"):
            ok = False
            note = (note + ", " if note else "") + "bed cells of other layers"
            broke.append((float("inf"), float("inf")))
        elif d > bed_tol:
            ok = False
            note = (note + ", " if note else "") + "layers %.2e" % d
            broke.append((d / bed_tol, d))
    if suspension is not None:
        sw, sc = suspension
        if len(sw) != len(sc):
            ok = False
            note = (note + ", " if note else "") + "suspension of %d and %d cells" % (len(sw) - 1, len(sc) - 1)
            broke.append((float("inf"), float("inf")))
        else:
            big = max((abs(x) for row in sw[1:] for x in row[1:]), default=0.0)
            d = max((abs(x - y) for a, b in zip(sw[1:], sc[1:]) for x, y in zip(a[1:], b[1:])), default=0.0)
            if big > 0 and d > tol * big:
                ok = False
                note = (note + ", " if note else "") + "suspension %.2e of its largest" % (d / big)
                broke.append((d / big / tol, d / big))
    if levels is not None:
        lw, lc = levels
        dz = max((abs(lw[k][2] - lc[k][2]) for k in lw if k in lc and lw[k][2] > lw[k][1]), default=0.0)
        if dz > level_tol or set(lw) != set(lc):
            ok = False
            note = (note + ", " if note else "") + "levels %.2e m" % dz
            broke.append((dz / level_tol if set(lw) == set(lc) else float("inf"), dz))
    if broke and (worst <= tol or max(broke)[0] > worst / tol):
        return Verdict(False, max(broke)[1], note + "; the fields %.2e" % worst)
    return Verdict(ok, worst, note)


def column_water(points, levels):
    """Water (m3) of each column of a grid, (i, j) -> m3: the column between the grid points
    (i - 1, j - 1) and (i, j), its plan area from the points' x, y (`points`: (i, j) -> (x, y, ...))
    times the mean wet depth of its four corners (`levels`: (i, j) -> (bed, water); a corner below
    its bed counts 0)."""
    out = {}
    for (i, j) in points:
        corners = [(i - 1, j - 1), (i, j - 1), (i, j), (i - 1, j)]
        if any(k not in points or k not in levels for k in corners):
            continue
        xy = [points[k][:2] for k in corners]
        area = 0.5 * abs(sum(xy[n][0] * xy[(n + 1) % 4][1] - xy[(n + 1) % 4][0] * xy[n][1] for n in range(4)))
        out[(i, j)] = area * sum(max(levels[k][1] - levels[k][0], 0.0) for k in corners) / 4.0
    return out


def corner_volume(points, levels):
    """Water of a grid (m3): the sum of its columns' water (column_water)."""
    return sum(column_water(points, levels).values())


def water_volume(start, end, tol=1e-3):
    """The water at the end of a run whose groups bring in what they take out, against its start:
    |end - start| / start."""
    if start <= 0:
        return Verdict(None, note="no water")
    rel = abs(end - start) / start
    return Verdict(rel <= tol, rel, "%.4g of %.4g m3" % (end, start) if rel > tol else "")


def surface_roughness(cols, edge_depth=0.02, lines_i=None, step=None, where=None, start=None):
    """Largest |level - mean of its two neighbours on a grid line| / max(5 mm, 2 % of depth) over
    the wet grid points away from the water's edge and from the first and last grid line of i.
    step (grid line i -> the standard step's own departure there, `step_departures`): along the
    flow a point's departure counts only by what lies beyond the step's departures on its own line
    and the two next to it (or beyond a flat surface, whichever allows more): where a sill or a
    pit bends a right surface, the bend the step itself makes there is no roughness. Across the
    flow the step is level, and the flat judgement holds. where: a dict that receives the worst
    point ("at"), its own departure over the limit ("raw") and the step's allowance there
    ("step", over the limit). start ((i, j) -> water level of the steady surface a transient run
    continues): a point's departure counts only by what lies beyond its own departure in that
    surface too, along and across the flow, as the program's end check of a transient run has it
    (the shape the flow held when the run began is no roughness the run made; the steady run is
    judged on its own surface)."""
    if not cols:
        return None
    imin = min(i for i, _ in cols)
    imax = max(i for i, _ in cols)
    worst = 0.0

    def depth(k):
        return cols[k][2] - cols[k][1]

    for (i, j), c in cols.items():
        if i <= imin or i >= imax or depth((i, j)) < edge_depth:
            continue
        for a, b in (((i - 1, j), (i + 1, j)), ((i, j - 1), (i, j + 1))):
            if a not in cols or b not in cols:
                continue
            if a[0] <= imin or b[0] >= imax:
                continue
            # the water's edge on either side: the neighbours of both a and b (of a alone, a point
            # two lines from a dry one was judged on the side of higher j and left alone on the
            # side of lower j, so a bed and its mirror image were judged apart)
            near = [a, b] + [(p[0] + di, p[1] + dj) for p in (a, b) for di, dj in ((1, 0), (-1, 0), (0, 1), (0, -1))]
            if any(k in cols and depth(k) < edge_depth for k in near):
                continue
            off = c[2] - 0.5 * (cols[a][2] + cols[b][2])
            limit = max(0.005, 0.02 * depth((i, j)))
            lo = hi = 0.0
            if step is not None and a[0] != i:
                # along the flow: the step's own departures on this line and the two beside it
                near_lines = [step[n] for n in (i - 1, i, i + 1) if n in step]
                lo, hi = min([0.0] + near_lines), max([0.0] + near_lines)
            if start is not None and all(k in start for k in (a, (i, j), b)):
                # the point's own departure in the steady surface the run continues
                began = start[(i, j)] - 0.5 * (start[a] + start[b])
                lo, hi = min(lo, began), max(hi, began)
            excess = max(0.0, off - hi, lo - off)
            if excess / limit > worst:
                worst = excess / limit
                if where is not None:
                    # the allowance on the side the point stands off to
                    where.update(at=(i, j), raw=abs(off) / limit, step=(-lo if off < 0.0 else hi) / limit,
                                 along=a[0] != i)
    return worst


def smooth_surface(cols, times=1.0, step=None, start=None):
    """The roughness of `surface_roughness` within `times` the limit; with step (the standard
    step's departures by grid line, `step_departures`) judged beyond what the step itself bends
    along the flow, its own figure in the note where the step allowed some of it; with start (the
    levels of the steady surface a transient run continues) beyond the point's own departure
    there too."""
    where = {}
    r = surface_roughness(cols, step=step, where=where, start=start)
    if r is None:
        return Verdict(None, note="no levels")
    note = "of the limit" if times == 1.0 else "of the limit, %g allowed" % times
    if (step is not None or start is not None) and where.get("step", 0.0) >= 0.005 \
            and where.get("raw", 0.0) >= r + 0.005:
        what = "the standard step's" if start is None else \
            "the steady start's" if step is None else "the standard step's and the steady start's"
        note += "; beyond %s %.2f at %d %d (itself %.2f)" % (
            what, where["step"], where["at"][0], where["at"][1], where["raw"])
    return Verdict(r <= times, r, note)


# ---------------------------------------------------------------------------- standard step
#
# A one-dimensional standard step of the energy equation along the grid lines i of a bed: what
# a right surface does over a sill or a pit, where the level departs from the mean of its
# neighbours by more than a plain channel's. Each section is the bed's own grid line (its grid
# points in j order, the plan distance between them across, the bed levels), its wet part at a
# level the trapezoids under it (a point above the level cuts its segment where the level
# meets the bed); the friction slope is the discharge over the section's conveyance, summed
# over its segments by Manning-Strickler (the bed only: the side walls of the sweep's bases are
# frictionless), and the velocity head carries the energy coefficient of those segments. From
# the outlet level upstream, each line takes the subcritical level that holds the energy of the
# line below plus the mean friction slope over the distance between them; where none does (the
# flow chokes over a crest) the line takes its critical level.

GRAVITY = 9.81


def section_of(points, i):
    """Grid line i of a bed as a section: [(distance across from its first point, bed level)] in j
    order. points: (i, j) -> (x, y, bed, ...)."""
    js = sorted(j for (ii, j) in points if ii == i)
    out, prev, s = [], None, 0.0
    for j in js:
        x, y, zb = points[(i, j)][:3]
        if prev is not None:
            s += math.hypot(x - prev[0], y - prev[1])
        out.append((s, zb))
        prev = (x, y)
    return out


def section_hydraulics(shape, z, strickler):
    """Wet area, top width, conveyance and energy coefficient of a section at level z."""
    area = top = conv = 0.0
    parts = []
    for (s1, z1), (s2, z2) in zip(shape, shape[1:]):
        d1, d2 = z - z1, z - z2
        w = s2 - s1
        if (d1 <= 0.0 and d2 <= 0.0) or w <= 0.0:
            continue
        if d1 > 0.0 and d2 > 0.0:
            f, a = 1.0, 0.5 * w * (d1 + d2)
        else:
            wet, dry = max(d1, d2), min(d1, d2)
            f = wet / (wet - dry)
            a = 0.5 * f * w * wet
        per = f * math.hypot(w, z2 - z1)
        k = strickler * a * (a / per) ** (2.0 / 3.0) if per > 0.0 else 0.0
        area += a
        top += f * w
        conv += k
        parts.append((k, a))
    alpha = 1.0
    if conv > 0.0 and area > 0.0:
        alpha = sum(k ** 3 / a ** 2 for k, a in parts if a > 0.0) * area ** 2 / conv ** 3
    return area, top, conv, alpha


def critical_level(shape, q, strickler):
    """The level of a section at which the flow of q is critical (Froude number 1 with the energy
    coefficient), by bisection between its lowest bed and 50 m above its highest."""
    lo = min(z for _, z in shape) + 1e-6
    hi = max(z for _, z in shape) + 50.0

    def froude2(z):
        a, t, _, alpha = section_hydraulics(shape, z, strickler)
        return alpha * q * q * t / (GRAVITY * a ** 3) if a > 0.0 else float("inf")
    if froude2(lo) <= 1.0:
        return lo
    for _ in range(100):
        mid = 0.5 * (lo + hi)
        if froude2(mid) > 1.0:
            lo = mid
        else:
            hi = mid
    return hi


def standard_step(shapes, lengths, q, strickler, z_out):
    """Levels of a standard step from the outlet up: shapes the sections in turn along the flow
    (the last the outlet), lengths[n] the distance from section n to n + 1, q the discharge
    (m3/s), strickler the bed's Manning-Strickler coefficient, z_out the level at the outlet.
    A section where no subcritical level holds the energy takes its critical level."""
    n = len(shapes)
    levels = [0.0] * n

    def energy(k, z):
        a, _, conv, alpha = section_hydraulics(shapes[k], z, strickler)
        if a <= 0.0 or conv <= 0.0:
            return float("inf"), float("inf")
        return z + alpha * q * q / (2.0 * GRAVITY * a * a), (q / conv) ** 2
    levels[-1] = max(z_out, critical_level(shapes[-1], q, strickler))
    for k in range(n - 2, -1, -1):
        h2, sf2 = energy(k + 1, levels[k + 1])
        need = h2 + 0.5 * lengths[k] * sf2

        def held(z):
            h, sf = energy(k, z)
            return h - 0.5 * lengths[k] * sf
        zc = critical_level(shapes[k], q, strickler)
        if not held(zc) < need:
            levels[k] = zc  # chokes: the critical level
            continue
        lo, hi = zc, max(zc, levels[k + 1]) + 0.1
        while held(hi) < need and hi < zc + 100.0:
            hi += 2.0 * (hi - lo)
        for _ in range(100):
            mid = 0.5 * (lo + hi)
            if held(mid) < need:
                lo = mid
            else:
                hi = mid
        levels[k] = 0.5 * (lo + hi)
    return levels


def step_departures(points, cols, q, strickler):
    """The standard step of a bed and a run's outlet level: grid line i -> the step's level there
    less the mean of the step's levels on the lines before and after it (the departure the
    smoothness oracle measures, for the step), over the lines with one on each side. points:
    (i, j) -> (x, y, bed, ...) of the bed's grid points ("koosurf"); cols: (i, j) -> (cell, bed,
    water, ...) of the run's levels ("bedres.t"): the outlet level is the mean over the wet points
    of the last line. None when the outlet line holds no water."""
    lines = sorted({i for i, _ in points})
    if len(lines) < 3:
        return None
    last = lines[-1]
    wet = [c[2] for (i, j), c in cols.items() if i == last and c[2] > c[1]]
    if not wet:
        return None
    shapes = [section_of(points, i) for i in lines]
    lengths = []
    for a, b in zip(lines, lines[1:]):
        d = [math.hypot(points[(a, j)][0] - points[(b, j)][0], points[(a, j)][1] - points[(b, j)][1])
             for (i, j) in points if i == a and (b, j) in points]
        lengths.append(sum(d) / len(d) if d else 0.0)
    z = standard_step(shapes, lengths, q, strickler, sum(wet) / len(wet))
    return {lines[n]: z[n] - 0.5 * (z[n - 1] + z[n + 1]) for n in range(1, len(lines) - 1)}


NAN = re.compile(rb"(?i)(?<![a-z_])[-+]?(nan|inf(inity)?)(?![a-z_])")


def finite(files):
    """Files (paths) that hold a NaN or an infinity."""
    bad = []
    for p in files:
        try:
            with open(p, "rb") as f:
                data = f.read()
        except OSError:
            continue
        if b"\0" in data[:4096]:
            continue  # binary layouts are not scanned
        if NAN.search(data):
            bad.append(os.path.basename(p))
    return Verdict(not bad, float(len(bad)), ",".join(bad))


# Lines every run writes at its end, whatever stopped it (the routine's name, where a failed run
# left its state, the grid check): they name a file but not what went wrong, so they are no
# refusal of their own
ROUTINE = re.compile(r"^\s*In \w+\s*$|^The computation failed: its state is |^Have checked grid from ")
WORD = re.compile(r"^[A-Za-z][A-Za-z'\-]*[A-Za-z][,.;:]?$")
NAMED = re.compile(r"\b[A-Z] ?\d+\b|['\"][^'\"]+['\"]|\b(file|data set|line|cell|grid|block|iteration|"
                   r"divergen\w*|diverg\w*|not converged|residual|cannot|refus\w*|missing|negative|zero|"
                   r"out of range|too (many|few|large|small)|not (allowed|possible|computed|found|set)|"
                   r"exceed\w*|overflow|capacity|dry|unknown|invalid|needs?|requires?)\b", re.I)


# A line that names a cell, surface or point by its number as its last word, or shows an array
# element with its value: a grid check's dump ("Error 4 in grid for cell 26", "Grid error for cell
# 740 w, Ftype2[2534] = 0"), however many words it has
CELL_DUMP = re.compile(r"\b(cell|surface|point)s? \d+( [a-z])?[\s,.;:]*$|\b\w+\[\d+\]\s*=", re.I)


def sentence(line):
    """A line that reads as a sentence: at least four words of letters, and more words than
    numbers (a dump "Error 2, Cap(1) = 1.994783e+88" is not one, nor a line of a cell dump)."""
    if CELL_DUMP.search(line):
        return False
    toks = line.split()
    words = [t for t in toks if WORD.match(t)]
    numbers = [t for t in toks if re.search(r"\d", t)]
    return len(words) >= 4 and len(words) > len(numbers)


# A line that names a data set ("F 78", "G 6") or a file in quotes: the control reader's refusals
# ("F 78, F 37: read 6 2, rule broken: F 78 5 to 9 only with F 37 3") hold more numbers than words
DATA_SET = re.compile(r"\b[A-Z] \d+\b|['\"][^'\"]+['\"]")


def dumped(line):
    """A line of numbers that is no message: a cell dump, or numbers in a line that reads as no
    sentence and names no data set or file ("Error 2, Cap(1) = 1.994783e+88", "Max residual is
    3.8e+10")."""
    return bool(CELL_DUMP.search(line)) or (re.search(r"\d", line) is not None and not sentence(line)
                                            and not DATA_SET.search(line))


def refusal(code, boogie_text, keys=()):
    """A non-zero end names its cause: the last lines of "boogie" hold a sentence (words, not a
    dump of numbers) that names a data set, a file or a cause, and one naming one of the keys
    (the data set, the file) when keys are given. A dump of numbers as the last word is broken."""
    if code == 0:
        return Verdict(None)
    tail = [l for l in boogie_text.strip().split("\n")[-12:]
            if l.strip() and not l.startswith("Iter:") and not ROUTINE.match(l)]
    if not tail:
        return Verdict(False, note="empty boogie")
    text = "\n".join(tail)
    if keys and not any(k in text for k in keys):
        return Verdict(False, note="cause not named: " + tail[-1][:60])
    # the run's last word is the cause: a dump of numbers after the progress lines of a run (the
    # grid's size, a step's continuity, the generator's name) is no refusal, whatever they name
    if dumped(tail[-1]):
        return Verdict(False, note="a dump of numbers is the last word: " + tail[-1][:60])
    # the cause is named after the last dumped cell: a sentence above a grid check's dump of cells
    # is not the last word of the run
    dumps = [n for n, l in enumerate(tail) if CELL_DUMP.search(l)]
    said = [l for l in tail[dumps[-1] + 1 if dumps else 0:] if sentence(l) and NAMED.search(l)]
    if not said:
        return Verdict(False, note="no sentence names the cause: " + tail[-1][:60])
    return Verdict(True, note="named")


# ---------------------------------------------------------------------------- grid-line sections

def _in_quad(pt, q):
    """The point inside or on the quadrilateral q (four plan corners in turn, convex)."""
    x, y = pt
    sign = 0
    for n in range(4):
        (x1, y1), (x2, y2) = q[n], q[(n + 1) % 4]
        cross = (x2 - x1) * (y - y1) - (y2 - y1) * (x - x1)
        if abs(cross) < 1e-12:
            continue
        s = 1 if cross > 0 else -1
        if sign and s != sign:
            return False
        sign = s
    return True


def cell_columns(grid, points):
    """The column (i, j) of the "koosurf" quadrilateral that holds each cell's plan centre (the
    column between grid points i - 1 and i, j - 1 and j): a list by cell (index 0 unused), None
    where no column holds it. `points`: (i, j) -> (x, y, ...) of the bed's grid points."""
    quads = {}
    for (i, j) in points:
        ks = [(i - 1, j - 1), (i, j - 1), (i, j), (i - 1, j)]
        if all(k in points for k in ks):
            quads[(i, j)] = [tuple(points[k][:2]) for k in ks]
    size = max((max(abs(a[0] - b[0]) + abs(a[1] - b[1]) for a in q for b in q) for q in quads.values()),
               default=1.0)
    size = max(size, 1e-6)
    buckets = {}
    for k, q in quads.items():
        xs = [p[0] for p in q]
        ys = [p[1] for p in q]
        for bx in range(int(math.floor(min(xs) / size)), int(math.floor(max(xs) / size)) + 1):
            for by in range(int(math.floor(min(ys) / size)), int(math.floor(max(ys) / size)) + 1):
                buckets.setdefault((bx, by), []).append(k)
    out = [None]
    for c in range(1, len(grid.cells)):
        x, y, _ = grid.centre(c)
        hit = None
        for k in sorted(buckets.get((int(math.floor(x / size)), int(math.floor(y / size))), ())):
            if _in_quad((x, y), quads[k]):
                hit = k
                break
        out.append(hit)
    return out


def _links(grid):
    """Every face between two cells once, as (cell a, cell b, surface): the surface's flux runs
    from a to b. A face linked to another block's face (a pair) counts once, between the cells
    of both."""
    out = []
    second = {b for _, b in grid.pairs}
    first = dict(grid.pairs)
    for s in range(1, len(grid.surfaces)):
        if s in second:
            continue
        c1, c2 = grid.surfaces[s][4], grid.surfaces[s][5]
        if s in first and (not c1 or not c2):
            t = first[s]
            other = grid.surfaces[t][4] or grid.surfaces[t][5]
            out.append((c1, other, s) if c1 else (other, c2, s))
            continue
        out.append((c1, c2, s))
    return out


def _drop_covering_links(grid, links, columns):
    """Of the faces between the same two columns, a face that smaller faces between them tile
    (their centres inside it, their areas adding up to its own) is left out for them: a face of
    a multi-neighbour column and the sub-faces it is split into are not counted twice. The faces
    are compared in their own vertical plane (the horizontal distance along it, and z)."""
    groups = {}
    for link in links:
        a, b, _ = link
        groups.setdefault(frozenset((columns[a], columns[b])), []).append(link)
    out = []
    for group in groups.values():
        if len(group) == 1:
            out += group
            continue
        pts = [grid.points[p] for p in grid.surfaces[group[0][2]][:4]]
        x0, y0 = pts[0][0], pts[0][1]
        far = max(pts, key=lambda p: (p[0] - x0) ** 2 + (p[1] - y0) ** 2)
        dx, dy = far[0] - x0, far[1] - y0
        n = math.hypot(dx, dy) or 1.0
        dx, dy = dx / n, dy / n

        def quad(s):
            return [((grid.points[p][0] - x0) * dx + (grid.points[p][1] - y0) * dy, grid.points[p][2])
                    for p in grid.surfaces[s][:4]]
        quads = {link[2]: quad(link[2]) for link in group}
        areas = {k: _area2d(q) for k, q in quads.items()}
        cents = {k: (sum(p[0] for p in q) / 4.0, sum(p[1] for p in q) / 4.0) for k, q in quads.items()}
        for link in group:
            s0 = link[2]
            sub = [t for t in quads if t != s0 and areas[t] < areas[s0] - 1e-12 and _inside(cents[t], quads[s0])]
            if sub and abs(sum(areas[t] for t in sub) - areas[s0]) <= 0.01 * areas[s0]:
                continue
            out.append(link)
    return out


def block_cells(grid):
    """The block of each cell (index 0 unused) from the first and last cells of the block records."""
    out = [0] * len(grid.cells)
    for n, b in enumerate(grid.blocks, 1):
        for c in range(max(b["first"], 1), min(b["last"], len(grid.cells) - 1) + 1):
            out[c] = n
    return out


def grid_line_sections(grid, flux, columns, two_sided=None):
    """The discharge (kg/s) through each grid line i between the columns of i and i + 1: the sum
    over the faces between the cells upstream of the line (column i or less) and those
    downstream, [(i, discharge)] for every line with columns on both sides. On a bend the
    sections follow the grid lines, whatever their direction in the plan. two_sided (the block
    of each cell): where two blocks meet under F 348 each side keeps its own faces, linked to
    the cells across, and both carry the common total: a face between cells of two blocks
    counts half."""
    ii = sorted({k[0] for k in columns if k is not None})
    if len(ii) < 2:
        return []
    links = [(a, b, s) for a, b, s in _links(grid)
             if a and b and s < len(flux) and columns[a] is not None and columns[b] is not None
             and columns[a][0] != columns[b][0]]
    if two_sided is not None:
        # the faces of the two sides of a join are no sub-faces of each other: each side whole
        cross = [link for link in links if two_sided[link[0]] != two_sided[link[1]]]
        links = _drop_covering_links(grid, [link for link in links if two_sided[link[0]] == two_sided[link[1]]],
                                     columns) + cross
    else:
        links = _drop_covering_links(grid, links, columns)
    out = []
    for line in ii[:-1]:
        total = 0.0
        for a, b, s in links:
            ua, ub = columns[a][0] <= line, columns[b][0] <= line
            w = 0.5 if two_sided is not None and two_sided[a] != two_sided[b] else 1.0
            if ua and not ub:
                total += w * flux[s]
            elif ub and not ua:
                total -= w * flux[s]
        out.append((line, total))
    return out


def section_verdict(sections, inflow, tol, converged=True, storage=None, why="not converged"):
    """Largest |section - (inflow - storage upstream of it)| / inflow over the grid-line
    sections. storage: line -> rate (kg/s) at which the water upstream of the line grows (a
    transient run). A run that did not converge gives its figure, not a verdict."""
    if inflow <= 0:
        return Verdict(None, note="no inflow")
    if not sections:
        return Verdict(None, note="no sections")
    if all(abs(q) < 1e-9 * inflow for _, q in sections):
        return Verdict(False, 1.0, "no flow through any section")
    worst, where = 0.0, None
    for line, q in sections:
        e = abs(q - (inflow - (storage or {}).get(line, 0.0))) / inflow
        if e > worst:
            worst, where = e, line
    if not converged:
        return Verdict(None, worst, "%s: %.2e at line %s" % (why, worst, where))
    return Verdict(worst <= tol, worst, "" if worst <= tol else "line %s" % where)


def upstream_water(points, levels, lines):
    """Water (m3) upstream of each grid line of `lines`: line -> the corner_volume of the columns
    of i up to the line. `levels`: (i, j) -> (bed, water)."""
    per = {}
    for (i, _), water in column_water(points, levels).items():
        per[i] = per.get(i, 0.0) + water
    out, run = {}, 0.0
    for i in sorted(per):
        run += per[i]
        out[i] = run
    return {line: out.get(line, 0.0) for line in lines}


def column_means(grid, res, columns):
    """(i, j) -> the mean (u, v) of the column's cells."""
    acc = {}
    for c in range(1, len(grid.cells)):
        k = columns[c]
        if k is None or c >= len(res.fields["u"]):
            continue
        a = acc.setdefault(k, [0.0, 0.0, 0])
        a[0] += res.fields["u"][c]
        a[1] += res.fields["v"][c]
        a[2] += 1
    return {k: (a[0] / a[2], a[1] / a[2]) for k, a in acc.items()}


def _base_sections(base_means):
    """(mean column speed, along(means, column)): the base's mean column speed and the velocity
    of a column along its section's direction (the mean of the base's column velocities on its
    grid line i; on a bend it follows the grid), 0 where the section has none."""
    speeds = [math.hypot(*v) for v in base_means.values()]
    mean = sum(speeds) / len(speeds) if speeds else 0.0
    section = {}
    for (i, _j), (ub, vb) in base_means.items():
        a = section.setdefault(i, [0.0, 0.0])
        a[0] += ub
        a[1] += vb

    def along(means, k):
        su, sv = section[k[0]]
        n = math.hypot(su, sv)
        u, v = means[k]
        return (u * su + v * sv) / n if n > 0 else 0.0
    return mean, along


def turned_columns(base_means, means, share=0.5):
    """The columns `against_base` counts as turned upstream: [(column, its velocity along its
    section)]."""
    mean, along = _base_sections(base_means)
    out = []
    for k in base_means:
        if k not in means:
            continue
        a = along(means, k)
        if a < -share * mean and along(base_means, k) >= 0.0:
            beside = [along(base_means, (k[0] + x, k[1] + y)) for x in (-1, 0, 1) for y in (-1, 0, 1)
                      if (x or y) and (k[0] + x, k[1] + y) in base_means]
            if a < min([0.0] + beside):
                out.append((k, a))
    return out


def against_base(base_means, means, base_kmax, kmax, share=0.5, k_times=50.0):
    """A run against the base run of its bed: the columns that run against their section's mean
    flow direction where the base's same column does not (a column turned upstream), and the
    largest k against the base's (more than k_times is broken). A section is the columns of one
    grid line i; its direction is the mean of the base's column velocities there (on a bend it
    follows the grid). A row's column is turned when its velocity along it is below -`share` of
    the base's mean column speed where the base's same column runs along it (at any speed):
    behind a dry line or a bank the base itself runs back, and a row that keeps that eddy,
    deepens it or flows downstream there turns nothing. Nor does a row whose eddy lies one column
    off the base's: a column next to a column where the base runs back counts only where it runs
    back faster than the base's fastest back flow among its eight neighbours (a frictionless bed
    moves the eddy in front of a dry line one column across, no faster). The figure in the note
    is the row's own velocity along the direction."""
    if not base_means:
        return Verdict(None, note="no base")
    mean, _ = _base_sections(base_means)
    reversed_cols = turned_columns(base_means, means, share)
    ratio = kmax / base_kmax if base_kmax > 0 else 0.0
    notes = []
    if reversed_cols:
        worst = min(a for _, a in reversed_cols)
        notes.append("%d columns upstream (down to %.2f m/s, base mean %.2f m/s)" % (len(reversed_cols), worst, mean))
    if ratio > k_times:
        notes.append("k %.0f times the base's largest" % ratio)
    return Verdict(not notes, float(len(reversed_cols)), "; ".join(notes))


# Rows whose equations are not the base's: another turbulence model (the eddy viscosity and the
# turbulence sources of each F 24 model differ from the standard k-epsilon model's, F 24 0) and
# the depth-averaged drivers (F 68 1 and 3 solve the depth-averaged equations on one cell per
# water column; F 68 1 then the 3D momentum with that hydrostatic pressure, each column held to
# its column cell's mean). Their eddies behind dry ground are their own, not the base's.
OTHER_MODELS = (
    (re.compile(r"^F 24 0*([1-9]\d*)\b"),
     "the turbulence model F 24 %s takes another eddy viscosity or other turbulence sources than "
     "the standard k-epsilon model (F 24 0)"),
    (re.compile(r"^F 68 ([13])\b"),
     "F 68 %s solves the depth-averaged equations on one cell per water column"),
    # A convection scheme above the power law (second-order upwind, the limiters) is another
    # discretisation of the same equations, less diffusive on the sweep's coarse grids: the edge of
    # an eddy behind dry ground lies a column further on, which grid refinement does not settle
    # within a doubling (QUICK and third-order upwind are not even bounded by their neighbours).
    # The outflow level held where the base's outlet is free: another depth over the whole reach,
    # so another eddy behind a sill or dry ground; the held rows are judged among themselves by the
    # mirror and section oracles.
    (re.compile(r"^@(held)\b"),
     "the outflow level %s at the start's, where the base's outlet is free, gives the reach another depth"),
    (re.compile(r"^K 6 (?!(?:0+\s+){5}0+\s*$)(\d+(?:\s+\d+){5})"),
     "the convection scheme K 6 %s is less diffusive than the power law of the base (K 6 0)"),
)


def other_model(lines):
    """The rule by which a row's control lines ("F 24 3; K 1 100" or a list) solve other equations
    than the base's (`OTHER_MODELS`), or None."""
    for line in (re.split(r"[;\n]", lines) if isinstance(lines, str) else lines):
        for pattern, rule in OTHER_MODELS:
            m = pattern.match(line.strip())
            if m:
                return rule % m.group(1)
    return None


# The level-plane generators (F 64 0, 1, 30 and 31) put the water surface of every grid point on
# the top plane of G 3 as read (as many values as G 1 has levels), whatever the water of "koosurf"
# says: a row whose top plane lies off the bed's water computes the reach at another depth (6 of
# 8 planes read on a bed with its water at 10.0 m: 9.6 m, every column 0.4 m shallower and the
# flow twice as fast). Its eddies are those of that reach, judged against the base run on the
# same bed with its water at that plane.
LEVEL_PLANES = (0, 1, 30, 31)
SURFACE_OFF = 1e-3  # m between the top plane and the bed's water that makes another reach


def plane_surface(lines, base_lines=()):
    """The water surface the level planes of a row give every grid point: the top plane of G 3 as
    read, its value at G 1's level count (the row's lines read after the base's, the last line of
    a data set holds), under F 64 0, 1, 30 or 31; None for any other generator or without G 3."""
    def split(x):
        return re.split(r"[;\n]", x) if isinstance(x, str) else list(x)
    algorithm, planes, levels = None, None, None
    for line in split(base_lines) + split(lines):
        t = line.split()
        try:
            if t[:2] == ["F", "64"] and len(t) > 2:
                algorithm = int(t[2])
            elif t[:2] == ["G", "3"] and len(t) > 2:
                planes = [float(v) for v in t[2:]]
            elif t[:2] == ["G", "1"] and len(t) > 4:
                levels = int(t[4])
        except ValueError:
            continue
    if algorithm not in LEVEL_PLANES or not planes or not levels:
        return None
    return planes[min(levels, len(planes)) - 1]


def bed_water(points, wet=1e-3):
    """The mean water level of the grid points of a "koosurf" (`read_koosurf`) that hold water
    (more than `wet` m), or None where none does."""
    levels = [w for (_x, _y, b, w) in points.values() if w - b > wet]
    return sum(levels) / len(levels) if levels else None


def free_stream_turned(base, row, share=0.5, dead=0.25, steps=2, slack=()):
    """The columns a row turns upstream (`turned_columns`) away from the base's eddy or dead
    water: a turned column is the eddy's where it joins, through columns the row runs back in
    (eight neighbours), a column where the base runs back or stands all but still (below `dead`
    of the base's mean column speed along its section), within `steps` columns of it (an eddy a
    column or two larger; a whole section running back beside an eddy is no eddy's edge).
    `slack`: more columns of the base's grid to count as its eddy or dead water (where the base
    on a finer grid of the bed runs back or stands)."""
    mean, along = _base_sections(base[0])
    turned = turned_columns(base[0], row[0], share)
    back = {k for k in base[0] if k in row[0] and along(row[0], k) < 0.0}
    reached = {k: 0 for k in base[0] if along(base[0], k) < dead * mean or k in slack}
    todo = list(reached)
    while todo:
        i, j = todo.pop(0)
        if reached[(i, j)] >= steps:
            continue
        for x in (-1, 0, 1):
            for y in (-1, 0, 1):
                k = (i + x, j + y)
                if k in back and k not in reached:
                    reached[k] = reached[(i, j)] + 1
                    todo.append(k)
    return [(k, a) for k, a in turned if k not in reached]


def another_model(base, row, rule, share=0.5, k_times=50.0, dead=0.25):
    """The base oracle of a row that solves other equations than the base (`other_model`): each
    argument (column means, largest k) as for `two_steady_flows`. Such a row is not held to the
    base's flow where the base's own flow is slack: another eddy viscosity or a depth-averaged
    model may enlarge an eddy behind dry ground, or turn the dead water in front of it, which
    the base gives more or less of. A column it turns upstream is its own when it joins, through
    columns that the row runs back in (eight neighbours), a column where the base runs back or
    stands all but still (below `dead` of the base's mean column speed along its section); a
    column turned in the free stream, away from any such water, is broken as before, and so is k
    above k_times of the base's. The figure is the count of turned columns."""
    first = against_base(base[0], row[0], base[1], row[1], share, k_times)
    if first.ok is not False:
        return first
    mean, _ = _base_sections(base[0])
    free = free_stream_turned(base, row, share, dead)
    ratio = row[1] / base[1] if base[1] > 0 else 0.0
    if free or ratio > k_times:
        notes = []
        if free:
            notes.append("%d columns upstream in the free stream (down to %.2f m/s, base mean %.2f m/s)"
                         % (len(free), min(a for _, a in free), mean))
        if ratio > k_times:
            notes.append("k %.0f times the base's largest" % ratio)
        return Verdict(False, first.figure, "%s; %s" % (rule, "; ".join(notes)))
    return Verdict(True, first.figure, "%s: %s, each joined to the base's eddy or dead water"
                   % (rule, first.note))


def two_steady_flows(base, row, row_from_base, base_from_row, share=0.5, k_times=50.0):
    """The base oracle of a row on a bed that may hold two steady flows. Each argument is
    (column means, largest k) of a converged run (`column_means`), or None where that run did not
    converge: `base` and `row` the two runs, `row_from_base` the row continued from the base's
    converged field, `base_from_row` the base continued from the row's.

    A row that turns columns upstream where the base does not (`against_base`) may have landed in
    another steady flow of the same equations that the base would keep as well: a slower
    relaxation (K 3 0.3) or another first guess takes the sweep's iterations elsewhere on a bed
    that holds a back flow behind a pit or a bank as well as a flow along. The pair is judged
    from one start: the row continued from the base's field must keep the base's flow (no column
    turned, k within k_times of the base's), and the base continued from the row's field must
    keep the row's (the row turns nothing against it): then the bed holds both and the option
    chose none; the figure is the row's from the base's field. A row that leaves the base's
    field, or whose flow the base leaves, is broken as before, its note saying which."""
    first = against_base(base[0], row[0], base[1], row[1], share, k_times)
    if first.ok is not False:
        return first
    if row_from_base is None or base_from_row is None:
        which = "the row from the base's field" if row_from_base is None else "the base from the row's field"
        return Verdict(False, first.figure, "%s; %s does not converge" % (first.note, which))
    same_start = against_base(base[0], row_from_base[0], base[1], row_from_base[1], share, k_times)
    other = against_base(base_from_row[0], row[0], base_from_row[1], row[1], share, k_times)
    if same_start.ok and other.ok:
        return Verdict(True, same_start.figure, "two steady flows: %s; from the base's field the row keeps it, "
                                                "the base from the row's keeps the row's" % first.note)
    if not same_start.ok:
        return Verdict(False, first.figure, "%s; from the base's field too: %s" % (first.note, same_start.note))
    return Verdict(False, first.figure, "%s; the base from the row's field leaves it: %s" % (first.note, other.note))


def refined_slack(fine_base, dead=0.25):
    """The columns of the bed's own grid that hold water where the base on the bed refined twice
    each way runs back or stands all but still (below `dead` of its mean column speed along its
    section): refined column (I, J), named by its upper grid point 2i - 2 or 2i - 1 along i, lies
    in column ((I + 2) // 2, (J + 2) // 2). None gives none."""
    if fine_base is None:
        return set()
    mean, along = _base_sections(fine_base[0])
    return {((i + 2) // 2, (j + 2) // 2) for (i, j) in fine_base[0] if along(fine_base[0], (i, j)) < dead * mean}


def refined_twice(first, base, row, rule=None, share=0.5, k_times=50.0, coarse=None, stopped=None):
    """The base oracle of a row that broke it on its own grid (`first`, the verdict of
    `against_base`, `two_steady_flows` or `another_model`) judged again on the bed refined twice
    each way: `base` and `row` (column means, largest k) of the base and the row run there, or
    None where that run did not converge. A dry line, a pit or a bank puts the edge of the bed's
    own eddy on a column boundary of the coarse grid: a row that differs from the base by one
    column there turns a whole column, which on a finer grid of the same bed it does not. Where
    the refined row turns no column against the refined base (the same rule, `another_model`
    where the row solves other equations, the same share and k limit), the column was the grid's
    placing of that edge (ok, both figures in the note); where either refined run does not
    converge, or the refined row turns columns too, the finding stays with the refined figures.
    `stopped` ("the base" or "the row" -> why that run left no field) names a refused run as such
    in the note instead of "does not converge"."""
    if first.ok is not False:
        return first
    if coarse is not None:
        # Refinement speaks for the edge of an eddy only: k far above the base's, or a column
        # turned in the free stream (away from the water where the base runs back or stands, on
        # the bed's own grid or refined), is the row's whatever the refined row does.
        (cb, cr), notes = coarse, []
        ratio = cr[1] / cb[1] if cb[1] > 0 else 0.0
        free = free_stream_turned(cb, cr, share, slack=refined_slack(base))
        if free:
            notes.append("%d columns upstream in the free stream" % len(free))
        if ratio > k_times:
            notes.append("k %.0f times the base's largest" % ratio)
        if notes:
            return Verdict(False, first.figure, "%s; not the edge of the bed's eddy (%s): not judged refined"
                           % (first.note, ", ".join(notes)))
    if base is None or row is None:
        which = "the base" if base is None else "the row"
        why = (stopped or {}).get(which) or "does not converge"
        return Verdict(False, first.figure, "%s; refined twice each way: %s %s" % (first.note, which, why))
    v = another_model(base, row, rule, share, k_times) if rule else against_base(base[0], row[0], base[1], row[1],
                                                                                 share, k_times)
    if v.ok:
        mean, _ = _base_sections(base[0])
        return Verdict(True, first.figure, "%s; refined twice each way: %d columns upstream against the refined "
                                           "base (its mean %.2f m/s)%s: the grid's edge of the bed's own eddy"
                       % (first.note, len(turned_columns(base[0], row[0], share)), mean,
                          ", " + v.note if v.note else ""))
    return Verdict(False, first.figure, "%s; refined twice each way: %s" % (first.note, v.note))


def face_vector(grid, s):
    """The area vector of surface s (half the cross product of its diagonals), pointing from its
    first cell to its second as the program's face fluxes count."""
    p = [grid.points[k] for k in grid.surfaces[s][:4]]
    a = [p[2][n] - p[0][n] for n in range(3)]
    b = [p[3][n] - p[1][n] for n in range(3)]
    return (0.5 * (a[1] * b[2] - a[2] * b[1]), 0.5 * (a[2] * b[0] - a[0] * b[2]), 0.5 * (a[0] * b[1] - a[1] * b[0]))


def map_field(src_grid, src_res, src_cols, dst_grid, dst_cols, dst_flux, density=1000.0, width=None):
    """A converged field carried onto another grid of the same bed, as a start for a run there:
    each cell of dst takes the values (u, v, w, k, e, p) of the nearest cell centre of src in its
    own column (`cell_columns`; of all cells where its column has none), each face src has as
    well (the same centre, the same area whichever way it points) src's own flux, which holds
    its cells' water to the residuals of the run that wrote it, each other face between two cells
    the density times the mean of their velocities through its area vector, each face on the
    grid's edge its flux of `dst_flux` (the edge's own, as dst's run wrote it: the program keeps
    the groups' discharge there). With `width` dst is the mirror image of src's bed about
    y = width / 2 (its columns in `dst_cols` those of src its cells' mirrored centres lie in): its
    points are mirrored into src's, and v and the faces' y components change sign. Returns
    (cells, fluxes), lists by index less index 0."""
    def flip(p):
        return p if width is None else (p[0], width - p[1], p[2])
    by_col = {}
    for c in range(1, len(src_grid.cells)):
        by_col.setdefault(src_cols[c], []).append(c)
    centres = [None] + [src_grid.centre(c) for c in range(1, len(src_grid.cells))]
    every = list(range(1, len(src_grid.cells)))
    cells = []
    for c in range(1, len(dst_grid.cells)):
        x = flip(dst_grid.centre(c))
        near = min(by_col.get(dst_cols[c]) or every,
                   key=lambda s: sum((centres[s][n] - x[n]) ** 2 for n in range(3)))
        u, v, w, k, e, p = (src_res.fields[q][near] for q in "uvwkep")
        cells.append([u, v if width is None else -v, w, k, e, p])

    def face_centre(grid, s, turn=False):
        p = tuple(sum(grid.points[k][n] for k in grid.surfaces[s][:4]) / 4.0 for n in range(3))
        return flip(p) if turn else p
    bins = {}
    for s in range(1, min(len(src_grid.surfaces), len(src_res.flux))):
        a = face_vector(src_grid, s)
        p = face_centre(src_grid, s)
        bins.setdefault(tuple(int(math.floor(q / 1e-3)) for q in p), []).append(
            (p, src_res.flux[s], a if width is None else (a[0], -a[1], a[2])))

    def same(p):
        """src's face whose centre lies within 1e-4 m of p (a mirrored centre is off by rounding)."""
        key = [int(math.floor(q / 1e-3)) for q in p]
        for dx in (-1, 0, 1):
            for dy in (-1, 0, 1):
                for dz in (-1, 0, 1):
                    for q, flux, a in bins.get((key[0] + dx, key[1] + dy, key[2] + dz), ()):
                        if max(abs(q[n] - p[n]) for n in range(3)) < 1e-4:
                            return flux, a
        return None
    fluxes = []
    for s in range(1, len(dst_grid.surfaces)):
        c1, c2 = dst_grid.surfaces[s][4:6]
        area = face_vector(dst_grid, s)
        hit = same(face_centre(dst_grid, s, True))
        if c1 > 0 and c2 > 0 and hit is not None:
            dot = sum(area[n] * hit[1][n] for n in range(3))
            norm = sum(a * a for a in hit[1])
            if norm > 0 and abs(abs(dot) / norm - 1.0) < 1e-6:
                fluxes.append(hit[0] * dot / norm)
                continue
        if c1 > 0 and c2 > 0:
            fluxes.append(density * sum(0.5 * (cells[c1 - 1][n] + cells[c2 - 1][n]) * area[n] for n in range(3)))
        else:
            fluxes.append(dst_flux[s] if s < len(dst_flux) else 0.0)
    return cells, fluxes


def two_mirror_flows(first, image_from_row, row_from_image):
    """The mirror oracle of a steady run whose image broke it (`first`), judged from one start
    on a bed that may hold two steady flows: `image_from_row` the mirror verdict of the run
    against its image continued from the run's field mirrored, `row_from_image` that of the run
    continued from the image's field mirrored against the image (None where that continuation
    did not converge). Where each keeps the other's flow, the two images hold both flows and
    each chose one (by the order its sweeps meet the cells): no finding; a run or image that
    leaves the other's mirrored field is one, its note saying which."""
    if first.ok is not False:
        return first
    if image_from_row is None or row_from_image is None:
        which = "the image from the row's mirrored field" if image_from_row is None \
            else "the row from the image's mirrored field"
        return Verdict(False, first.figure, "%s; %s does not converge" % (first.note or "%.2e" % first.figure, which))
    if image_from_row.ok and row_from_image.ok:
        # (apart by less than a tenth of the mean speed, each run's field is converged for the
        # other's equations: the two stopped at two points the convergence test lets through)
        what = "two steady flows %.2e apart" if first.figure >= 0.1 else "%.2e apart where each stopped"
        return Verdict(True, image_from_row.figure,
                       (what + "; from the row's mirrored field the image keeps it (%.2e), "
                        "the row from the image's keeps the image's (%.2e)") % (
                           first.figure, image_from_row.figure, row_from_image.figure))
    if not image_from_row.ok:
        return Verdict(False, first.figure, "%sfrom the row's mirrored field the image too: %.2e" % (
            first.note + "; " if first.note else "", image_from_row.figure))
    return Verdict(False, first.figure, "%sthe row from the image's mirrored field leaves it: %.2e" % (
        first.note + "; " if first.note else "", row_from_image.figure))


def field_distance(res_a, res_b):
    """The largest difference of the velocities of two results of one grid (cell by cell) over
    the mean speed of the first."""
    n = min(len(res_a.fields["u"]), len(res_b.fields["u"]))
    if n <= 1:
        return float("inf")
    speed = sum(math.sqrt(sum(res_a.fields[k][c] ** 2 for k in "uvw")) for c in range(1, n)) / (n - 1)
    worst = max(abs(res_a.fields[k][c] - res_b.fields[k][c]) for k in "uvw" for c in range(1, n))
    return worst / speed if speed > 0 else float("inf")


def kept(v, own):
    """Whether a run continued from another's field keeps it: `v` the verdict of the continued run
    against that field, `own` its distance from its own field. Within the limit it keeps it;
    beyond it, nearer it than its own field it keeps it too (each field passed the other's
    convergence test at once, and the few iterations to it move a field by as much as the test
    lets through: flow10645, 1.2e-3 from the other's field and 2.7e-3 from its own after 3
    iterations); nearer its own it went back."""
    if v.ok is not False:
        return v
    if v.figure < own:
        return Verdict(True, v.figure, "nearer it than its own field (%.2e)" % own)
    return v
