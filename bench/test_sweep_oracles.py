#!/usr/bin/env python3
"""The oracles of the option sweep judged themselves: each holds on a right result written by
hand into tiny files, and fails on the same result made wrong on purpose (a section flux scaled
by 0.98, a mirror field with one velocity changed by 1 % of the mean speed, a sediment mass short
by 0.2 %, ...). No program run: the files are written here in the program's layouts."""
import math
import os
import re
import shutil
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
import make_channel  # noqa: E402
import sweep_oracles as orc  # noqa: E402

NX, NY, NZ, DX, DY, DEPTH = 4, 3, 2, 2.0, 1.0, 1.0
Q = 600.0  # kg/s


def tiny_grid(d):
    path = os.path.join(d, "unstruc")
    with open(path, "w") as f:
        f.write(make_channel.channel(NX, NY, NZ, DX, DY, DEPTH, discharge=Q))
    return orc.read_unstruc(path)


def write_result(d, name, cells, fluxes, seconds=100.0):
    """A "result.end" in the text layout: cells (u, v, w, k, e, p) and surface fluxes."""
    path = os.path.join(d, name)
    with open(path, "w") as f:
        f.write(" %.6f seconds\nResults, iter = 7\nResiduals: 0 0 0 0 0 0\nRoughness : 0.01\n" % seconds)
        f.write("U 0 %d %d 1 0 0\n i     u     v     w     k    e     p\n" % (len(cells), len(fluxes)))
        for n, c in enumerate(cells, 1):
            f.write("C %d %14.8e %14.8e %14.8e %14.8e %14.8e %14.8e\n" % ((n,) + tuple(c)))
        for n, q in enumerate(fluxes, 1):
            f.write("F %d %14.8e\n" % (n, q))
    return orc.read_result(path)


def along_flux(g):
    """Every face across the flow carries its share of Q, +x."""
    out = []
    for s in range(1, len(g.surfaces)):
        xs = [g.points[p][0] for p in g.surfaces[s][:4]]
        out.append(Q / (NY * NZ) if max(xs) - min(xs) < 1e-9 else 0.0)
    return out


def flow_cells(g, change=None):
    """A field symmetric across the channel: u and w even in y, v odd (centre line y = NY DY / 2)."""
    cells = []
    for c in range(1, len(g.cells)):
        x, y, z = g.centre(c)
        yc = y - NY * DY / 2
        u = 0.5 + 0.1 * math.cos(yc) + 0.01 * z
        cells.append([u, 0.05 * yc, 0.001 * x * math.cos(yc), 0.01, 0.001, 100.0 * z])
    if change:
        c, k, dv = change
        cells[c - 1][k] += dv
    return cells


def mean_speed(cells):
    return sum(math.sqrt(c[0] ** 2 + c[1] ** 2 + c[2] ** 2) for c in cells) / len(cells)


BALANCE = """Time: 600.000000. Continuity: Bedchange 12.5 kg, Inflow 100.0 kg, Outflow 80.0 kg, Volume bed change %s m3
Size  Inflow (kg) Outflow  Suspension BedLayerCh  Bedchange  Defect     Defect2    Def,PST    Def2,PST
   1             60             45             5             %s             %s      0     0     %s     %s
   2             40             35             3             2             2      0     0     0     0
"""


def sill_channel(scale):
    """The grid points (i, j) -> (x, y, bed) of the channel of docs/free-surface.md "Over a sill and
    a pit": 26 x 5 points 6 m x 2 m apart, the bed falling 1/1000 to 9.85 m at the outlet, a sill
    on the lines 12 to 15 scale times 0.14, 0.28, 0.28, 0.14 m high."""
    pts = {}
    for i in range(1, 27):
        x = 6.0 * (i - 1)
        rise = {12: 0.14, 13: 0.28, 14: 0.28, 15: 0.14}.get(i, 0.0) * scale
        for j in range(1, 6):
            pts[(i, j)] = (x, 2.0 * (j - 1), 9.85 + 0.001 * (150.0 - x) + rise)
    return pts


def step_levels(pts, q=3.5, strickler=45.0, outlet=10.75):
    """The standard step's levels on the channel, level across, as "bedres.t" columns (i, j) ->
    (cell, bed, water)."""
    lines = sorted({i for i, _ in pts})
    z = orc.standard_step([orc.section_of(pts, i) for i in lines], [6.0] * (len(lines) - 1), q, strickler, outlet)
    return {(i, j): (1, p[2], z[lines.index(i)]) for (i, j), p in pts.items()}


def stand_in_program(d, body):
    """A "korvu-batch" in folder d that the sweep runs in the program's place: a Python script
    that reads "control" of the case it runs in (`control`), knows its own folder (`here`) and
    does what `body` says."""
    fake = os.path.join(d, "korvu-batch")
    with open(fake, "w") as f:
        f.write("#!%s\nimport os, shutil\nhere = os.path.dirname(__file__)\n" % sys.executable
                + "control = open('control').read()\n" + body)
    os.chmod(fake, 0o755)
    return fake


def row_record(rid, kind, bed, run_dir, lines):
    """A converged row's record as the sweep keeps it before its oracles are judged."""
    import sweep
    r = dict(id=rid, kind=kind, bed=bed, dir=run_dir, converged=True, code="0/0", lines=lines, verdict="ok")
    r.update({k: "-" for k in sweep.ORACLES})
    return r


class Oracles(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.d = self.tmp.name
        self.g = tiny_grid(self.d)

    def tearDown(self):
        self.tmp.cleanup()


    def turned_column(self, column=(3, 2), u=-0.5):
        """The test grid's flow field (`flow_cells`) with the cells of one column running upstream."""
        cols = orc.cell_columns(self.g, {(i, j): ((i - 1) * DX, (j - 1) * DY) for i in range(1, NX + 2)
                                         for j in range(1, NY + 2)})
        turned = flow_cells(self.g)
        for c in range(1, len(self.g.cells)):
            if cols[c] == column:
                turned[c - 1][0] = u
        return turned
    def test_section_discharge_fails_on_a_section_scaled_by_098(self):
        flux = along_flux(self.g)
        res = write_result(self.d, "right", flow_cells(self.g), flux)
        self.assertTrue(orc.section_discharge(self.g, res.flux, Q).ok)
        self.assertEqual(len(orc.section_discharges(self.g, res.flux)), NX - 1)
        # One inner section's faces scaled by 0.98.
        x = 2 * DX
        for s in range(1, len(self.g.surfaces)):
            if all(abs(self.g.points[p][0] - x) < 1e-9 for p in self.g.surfaces[s][:4]):
                flux[s - 1] *= 0.98
        bad = write_result(self.d, "wrong", flow_cells(self.g), flux)
        v = orc.section_discharge(self.g, bad.flux, Q)
        self.assertFalse(v.ok)
        self.assertAlmostEqual(v.figure, 0.02, places=6)

    def test_section_discharge_counts_a_linked_pair_once(self):
        flux = along_flux(self.g)
        # The second surface of a linked pair repeats the first one's flux: not counted again.
        first = next(s for s in range(1, len(self.g.surfaces)) if flux[s - 1] and all(
            abs(self.g.points[p][0] - DX) < 1e-9 for p in self.g.surfaces[s][:4]))
        p = self.g.surfaces[first]
        self.g.surfaces.append(p)
        self.g.pairs.append((first, len(self.g.surfaces) - 1))
        flux.append(flux[first - 1])
        res = write_result(self.d, "pair", flow_cells(self.g), flux)
        self.assertTrue(orc.section_discharge(self.g, res.flux, Q).ok)

    def test_mirror_fails_on_one_velocity_off_by_one_percent_of_the_mean_speed(self):
        cells = flow_cells(self.g)
        right = write_result(self.d, "a", cells, along_flux(self.g))
        # The same grid is its own mirror image: the mirrored run holds the field itself.
        self.assertTrue(orc.mirror(self.g, right, self.g, right, NY * DY).ok)
        wrong = write_result(self.d, "b", flow_cells(self.g, (5, 0, 0.01 * mean_speed(cells))),
                             along_flux(self.g))
        v = orc.mirror(self.g, right, self.g, wrong, NY * DY)
        self.assertFalse(v.ok)
        self.assertAlmostEqual(v.figure, 0.01, places=4)
        # A v that does not change sign in the mirror is wrong too.
        plain = [[c[0], abs(c[1]), c[2], c[3], c[4], c[5]] for c in cells]
        self.assertFalse(orc.mirror(self.g, right, self.g, write_result(self.d, "c", plain, along_flux(self.g)),
                                    NY * DY).ok)

    def test_mirror_along_the_channel_takes_u_opposite(self):
        cells = flow_cells(self.g)
        right = write_result(self.d, "m", cells, along_flux(self.g))
        # Mirrored along the channel the image holds each cell's field at the mirrored centre,
        # u opposite.
        length = max(p[0] for p in self.g.points[1:]) + min(p[0] for p in self.g.points[1:])
        centre = {tuple(round(v, 6) for v in self.g.centre(c)): c for c in range(1, len(self.g.cells))}
        back = [None] * len(cells)
        for c in range(1, len(self.g.cells)):
            x, y, z = self.g.centre(c)
            m = centre[(round(length - x, 6), round(y, 6), round(z, 6))]
            back[m - 1] = [-cells[c - 1][0]] + list(cells[c - 1][1:])
        flipped = write_result(self.d, "n", back, along_flux(self.g))
        self.assertFalse(orc.mirror(self.g, right, self.g, right, NY * DY, axes="i", length=length).ok)
        self.assertTrue(orc.mirror(self.g, right, self.g, flipped, NY * DY, axes="i", length=length).ok)

    def test_mirror_matches_cells_within_their_block(self):
        # A nested block over the upstream half of the tiny channel (all across, so its own
        # mirror image) holds cells at the centres of its parent's, with a flow of its own
        # (1.5 times the parent's there). Matched by centre alone a parent cell met a nested
        # cell; matched within each block the image holds, and a nested cell off still fails.
        g = self.g
        n = len(g.cells) - 1
        inner = [c for c in range(1, n + 1) if g.centre(c)[0] < 4.0]
        g.cells += [g.cells[c] for c in inner]
        g.blocks = [dict(g.blocks[0], first=1, last=n), dict(g.blocks[0], first=n + 1, last=n + len(inner))]
        cells = flow_cells(g)
        for k in range(n, len(cells)):
            cells[k] = [1.5 * u for u in cells[k][:3]] + cells[k][3:]
        right = write_result(self.d, "a", cells, along_flux(g))
        v = orc.mirror(g, right, g, right, NY * DY)
        self.assertTrue(v.ok, v.note)
        self.assertLess(v.figure, 1e-6)
        cells[n + 2][1] += 0.01 * mean_speed(cells)
        self.assertFalse(orc.mirror(g, right, g, write_result(self.d, "b", cells, along_flux(g)), NY * DY).ok)

    def test_mirror_levels_fails_on_a_point_2_mm_off(self):
        # Grid points (i, j) -> (x, y, bed, water) of a run and of its image across j = 1..3.
        a = {(i, j): (i, j, 0.0, 1.0 + 0.01 * i + 0.001 * j * (3 - j)) for i in range(1, 5) for j in range(1, 4)}
        image = {(i, j): (i, j, 0.0, a[(i, 4 - j)][3]) for i in range(1, 5) for j in range(1, 4)}
        v = orc.mirror_levels(a, image, lambda i, j: (i, 4 - j))
        self.assertTrue(v.ok)
        self.assertEqual(v.figure, 0.0)
        image[(2, 1)] = (2, 1, 0.0, image[(2, 1)][3] + 0.002)
        v = orc.mirror_levels(a, image, lambda i, j: (i, 4 - j))
        self.assertFalse(v.ok)
        self.assertAlmostEqual(v.figure, 0.002, places=9)
        self.assertAlmostEqual(v.share, 0.002 / image[(2, 1)][3], places=9)
        # Dry points in both runs are not compared.
        dry = dict(image)
        dry[(2, 1)] = (2, 1, 2.0, 1.5)
        both = dict(a)
        both[(2, 3)] = (2, 3, 2.0, 1.0)
        self.assertTrue(orc.mirror_levels(both, dry, lambda i, j: (i, 4 - j)).ok)

    def test_sediment_mass_fails_on_a_size_short_by_02_percent(self):
        right, _ = orc.read_mass_balance(BALANCE % ("0.01", "10", "10", "0", "0"))
        self.assertTrue(orc.sediment_mass(right).ok)
        # Size 1 moved 60 kg; its bed change short by 0.12 kg (0.2 %) and no defect shown.
        short, _ = orc.read_mass_balance(BALANCE % ("0.01", "10", "9.88", "0", "0"))
        v = orc.sediment_mass(short)
        self.assertFalse(v.ok)
        self.assertAlmostEqual(v.figure, 0.002, places=6)
        # The same defect admitted in the program's own percent columns is still broken: the
        # loss is the finding, whatever "boogie" says of it.
        shown, _ = orc.read_mass_balance(BALANCE % ("0.01", "10", "9.88", "0.2", "0.2"))
        v = orc.sediment_mass(shown)
        self.assertFalse(v.ok)
        self.assertIn("admitted", v.note)

    def test_bed_volume_fails_on_a_volume_off_by_one_percent(self):
        block = [dict(istart=2, iend=3, jstart=2, jend=2)]
        start = {(i, j): (float(i), float(j), 5.0) for i in range(1, 4) for j in range(1, 3)}
        end = {k: (1, 5.0 + 0.1, 10.0, -10.0, 0.1) for k in start}
        own = orc.grid_bed_volume(end, start, block)
        self.assertAlmostEqual(own, 0.2)
        self.assertAlmostEqual(orc.grid_bed_volume(end, start, block, plane=True), 0.2)
        self.assertTrue(orc.bed_volume(own, 0.2).ok)
        self.assertFalse(orc.bed_volume(own, 0.202).ok)
        self.assertFalse(orc.bed_volume(own, 0.202, difference_logged=True).ok)
        # The difference named on a defect line of its own: 0.002 m3 at 1325 kg/m3.
        booked = orc.read_booked("Time: 1. Continuity: Bedchange 267.65 kg, Inflow 1 kg, Outflow 0 kg, "
                                 "Volume bed change 0.202 m3\nBed outflow move defect: 2.65 kg\n")
        self.assertEqual(booked["defects"], [("Bed outflow move defect", 2.65)])
        # Named on a line of its own it is still the difference: broken, the note says so.
        v = orc.bed_volume(own, 0.202, booked_mass=booked["mass"], defects=booked["defects"])
        self.assertFalse(v.ok)
        self.assertIn("admitted", v.note)
        self.assertFalse(orc.bed_volume(own, 0.202, booked_mass=booked["mass"], defects=[("other", 1.0)]).ok)

    def test_bed_volume_holds_within_the_written_digits_and_fails_beyond(self):
        # A bed change of a few 1e-4 m3 on 10 x 4 points 1 m apart, its movement plane written to
        # 1e-6 m as "bedres.t" writes it: rounded, the grid's volume is some 0.5 % off the exact
        # booked volume, which the written digits cannot tell; one point 0.1 mm off is a defect.
        ni, nj = 10, 4
        block = [dict(istart=2, iend=ni, jstart=2, jend=nj)]
        start = {(i, j): (float(i), float(j), 5.0) for i in range(1, ni + 1) for j in range(1, nj + 1)}
        exact = {k: 7.3e-7 * (1 + (k[0] * 7 + k[1] * 3) % 5) for k in start}
        booked = orc.grid_bed_volume({k: (1, 5.0, 10.0, -10.0, v) for k, v in exact.items()}, start, block, True)

        def written(plane):
            path = os.path.join(self.d, "bedres.t")
            with open(path, "w") as f:
                f.write("Results from KORVU 2.0, iter = 1\nK %d %d 2 2 0 0.5 0\n" % (ni + 1, nj + 1))
                for (i, j), v in sorted(plane.items()):
                    f.write("%d %d    0.0     5.00000000000000    10.00000000000000 -10.000000 %.6f\n" % (i, j, v))
            cols, _ = orc.read_bedres(path)
            return orc.grid_bed_volume(cols, start, block, True, orc.read_bedres_rounding(path))
        own, digits = written(exact)
        self.assertAlmostEqual(digits, 27 * 5e-7)
        self.assertGreater(abs(own - booked) / abs(booked), 5e-3)  # beyond the relative limit ...
        self.assertFalse(orc.bed_volume(own, booked).ok)  # ... which alone failed a right answer
        self.assertTrue(orc.bed_volume(own, booked, digits=digits).ok)
        wrong = dict(exact)
        wrong[(5, 2)] += 1e-4
        own, digits = written(wrong)
        self.assertFalse(orc.bed_volume(own, booked, digits=digits).ok)

    def test_grid_line_sections_of_two_blocks_count_the_joined_faces_once(self):
        # Two blocks joined under F 348 each keep their own faces on the line where they meet,
        # both linking the cells across and both carrying the common total: the tiny channel's
        # faces across the line x = 4 m given twice (block 1's east faces and block 2's west
        # faces), the cells beyond it those of block 2.
        g = self.g
        flux = [0.0] + along_flux(g)
        pts = {(i, j): ((i - 1) * DX, (j - 1) * DY) for i in range(1, NX + 2) for j in range(1, NY + 2)}
        cols = orc.cell_columns(g, pts)
        block = [0] + [1 if g.centre(c)[0] < 4.0 else 2 for c in range(1, len(g.cells))]
        twins = []
        for s in range(1, len(g.surfaces)):
            xs = [g.points[p][0] for p in g.surfaces[s][:4]]
            c1, c2 = g.surfaces[s][4], g.surfaces[s][5]
            if max(xs) - min(xs) < 1e-9 and abs(xs[0] - 4.0) < 1e-9 and c1 and c2:
                twins.append(s)
        self.assertEqual(len(twins), NY * NZ)
        for s in twins:
            g.surfaces.append(g.surfaces[s])
            flux.append(flux[s])
        secs = orc.grid_line_sections(g, flux, cols, block)
        self.assertTrue(orc.section_verdict(secs, Q, 1e-3).ok)
        # counted on both sides the line carries twice the inflow
        self.assertFalse(orc.section_verdict(orc.grid_line_sections(g, flux, cols), Q, 1e-3).ok)
        # block 2's side 2 % short of block 1's: the line is 1 % off
        for k in range(len(twins)):
            flux[-1 - k] *= 0.98
        v = orc.section_verdict(orc.grid_line_sections(g, flux, cols, block), Q, 1e-3)
        self.assertFalse(v.ok)
        self.assertAlmostEqual(v.figure, 0.01)

    def test_nan_in_boogie_is_found(self):
        b = os.path.join(self.d, "boogie")
        with open(b, "w") as f:
            f.write("Iter: 10, Resid: 1.0e-3 nan 2.0e-3 1 1 1\nSolution converged\n")
        self.assertFalse(orc.finite([b]).ok)
        with open(b, "w") as f:
            f.write("Iter: 10, Resid: 1.0e-3 2.0e-3 2.0e-3 1 1 1\nInflow 3.0 m3/s\nSolution converged\n")
        self.assertTrue(orc.finite([b]).ok)

    def test_grid_line_sections_on_a_bend_fail_on_one_section_scaled_by_098(self):
        flux = [0.0] + along_flux(self.g)  # by surface number, as "result.end" gives them
        # The straight channel's grid points, then the grid bent round an arc of radius 6 m
        # (a quarter turn over its 8 m): the faces across the flow are no planes x = const.
        pts = {(i, j): ((i - 1) * DX, (j - 1) * DY) for i in range(1, NX + 2) for j in range(1, NY + 2)}
        radius = 6.0

        def bend(p):
            x, y = p[0], p[1]
            return ((radius + y) * math.sin(x / radius), radius - (radius + y) * math.cos(x / radius)) + tuple(p[2:])
        straight_cols = orc.cell_columns(self.g, pts)
        self.assertNotIn(None, straight_cols[1:])
        self.g.points = [None] + [bend(p) for p in self.g.points[1:]]
        bent = {k: bend(v) for k, v in pts.items()}
        cols = orc.cell_columns(self.g, bent)
        self.assertEqual(cols, straight_cols)
        self.assertEqual(orc.section_discharges(self.g, flux), [])  # no plane x = const inside
        secs = orc.grid_line_sections(self.g, flux, cols)
        self.assertEqual([line for line, _ in secs], list(range(2, NX + 1)))
        self.assertTrue(orc.section_verdict(secs, Q, 1e-3).ok)
        # The faces of the section between the columns of i = 3 and 4 scaled by 0.98.
        for s in range(1, len(self.g.surfaces)):
            c1, c2 = self.g.surfaces[s][4], self.g.surfaces[s][5]
            if c1 and c2 and {cols[c1][0], cols[c2][0]} == {3, 4}:
                flux[s] *= 0.98
        v = orc.section_verdict(orc.grid_line_sections(self.g, flux, cols), Q, 1e-3)
        self.assertFalse(v.ok)
        self.assertAlmostEqual(v.figure, 0.02, places=9)
        self.assertIn("line 3", v.note)
        # Not converged: the figure in the table, no verdict; a transient run within 2 % once
        # the water gained upstream of each line is taken off.
        self.assertIsNone(orc.section_verdict(orc.grid_line_sections(self.g, flux, cols), Q, 1e-3, False).ok)
        secs = orc.grid_line_sections(self.g, flux, cols)
        self.assertTrue(orc.section_verdict(secs, Q, 2e-2, True, {3: 0.0}).ok)  # 2 % off: at the limit
        self.assertTrue(orc.section_verdict(secs, Q, 2e-2, True, {3: 0.02 * Q}).ok)
        self.assertFalse(orc.section_verdict(secs, Q, 2e-2, True, {3: -0.02 * Q}).ok)

    def test_against_base_fails_on_a_column_turned_upstream(self):
        base = {(i, j): (0.4 + 0.05 * j, 0.02) for i in range(2, 6) for j in range(2, 5)}
        self.assertTrue(orc.against_base(base, dict(base), 0.01, 0.02).ok)
        # One column of the run flows upstream at 0.3 m/s where the base carries 0.5 m/s along.
        turned = dict(base)
        turned[(3, 3)] = (-0.3, 0.0)
        v = orc.against_base(base, turned, 0.01, 0.02)
        self.assertFalse(v.ok)
        self.assertEqual(v.figure, 1.0)
        self.assertIn("1 columns upstream", v.note)
        # A column slowed to a standstill is no reversal; k 100 times the base's is broken.
        slow = dict(base)
        slow[(3, 3)] = (0.0, 0.0)
        self.assertTrue(orc.against_base(base, slow, 0.01, 0.02).ok)
        self.assertFalse(orc.against_base(base, slow, 0.01, 1.0).ok)

    def test_against_base_leaves_an_eddy_of_the_base_alone(self):
        # A dry line across part of the channel (flow205500: i = 12, j = 7-10): behind it the base
        # itself runs back, (14, 9) at -0.18 m/s and (14, 10) at -0.23 m/s, against 0.45 m/s
        # along the rest of its sections. A row that flows downstream there (+0.22 m/s), or keeps
        # the eddy, turns no column; a row that turns (14, 4) upstream does, and the note gives
        # that row's own velocity there.
        base = {(i, j): (0.45, 0.0) for i in range(10, 17) for j in range(2, 11)}
        base[(14, 9)], base[(14, 10)], base[(15, 10)] = (-0.18, 0.0), (-0.23, 0.0), (-0.09, 0.0)
        ahead = dict(base)
        ahead[(14, 9)], ahead[(14, 10)], ahead[(15, 10)] = (0.22, 0.0), (0.23, 0.0), (0.22, 0.0)
        self.assertTrue(orc.against_base(base, ahead, 0.01, 0.02).ok)
        self.assertTrue(orc.against_base(base, dict(base), 0.01, 0.02).ok)
        # The base's weak back flow at (15, 10) deepened to -0.3 m/s is the same eddy.
        deeper = dict(base)
        deeper[(15, 10)] = (-0.3, 0.0)
        self.assertTrue(orc.against_base(base, deeper, 0.01, 0.02).ok)
        turned = dict(ahead)
        turned[(14, 4)] = (-0.31, 0.0)
        v = orc.against_base(base, turned, 0.01, 0.02)
        self.assertFalse(v.ok)
        self.assertEqual(v.figure, 1.0)
        self.assertIn("down to -0.31 m/s", v.note)
        # On a bend the direction is the section's own: a column of a section turned 90 degrees
        # that runs in -x while its section runs in -x is no reversal.
        bend = {(i, j): (0.45, 0.0) if i < 14 else (0.0, -0.45) for i in range(10, 17) for j in range(2, 6)}
        run = dict(bend)
        run[(15, 3)] = (-0.3, -0.3)
        self.assertTrue(orc.against_base(bend, run, 0.01, 0.02).ok)
        run[(15, 3)] = (0.0, 0.3)
        self.assertFalse(orc.against_base(bend, run, 0.01, 0.02).ok)

    def test_against_base_leaves_an_eddy_moved_one_column_alone(self):
        # flow32218 (seed 16186741), its sections 10 to 13 in front of a grid line standing dry:
        # the base runs back at (11, 6) at -0.195 m/s; with no wall friction (F 15 1) the eddy
        # lies one column across, (11, 5) at -0.193 m/s, where the base runs along: the same
        # eddy, no faster. The base's mean column speed is 0.34 m/s, so the column was counted
        # as turned upstream before. Run back faster than the base next to it, or away from the
        # base's eddy, a column is turned.
        base = {(i, j): (0.36, 0.0) for i in range(10, 14) for j in range(2, 8)}
        base[(11, 6)], base[(12, 6)], base[(11, 5)] = (-0.195, 0.0), (-0.15, 0.0), (0.04, 0.0)
        moved = dict(base)
        moved[(11, 6)], moved[(11, 5)] = (-0.02, 0.0), (-0.193, 0.0)
        self.assertTrue(orc.against_base(base, moved, 0.01, 0.02).ok)
        for k, u in (((11, 5), -0.25), ((11, 3), -0.193)):
            turned = dict(moved)
            turned[k] = (u, 0.0)
            v = orc.against_base(base, turned, 0.01, 0.02)
            self.assertFalse(v.ok)
            self.assertEqual(v.figure, 1.0)
            self.assertIn("down to %.2f m/s" % u, v.note)

    def test_two_steady_flows_are_judged_from_one_start(self):
        # flow479173 (seed 13978637): a pit beside a bank, its sections 5 to 7 here. The base
        # (490 iterations) runs along at (5, 7), (6, 7) and (7, 7); K 3 0.3, which changes no
        # equation, only the path of the iterations, turns them upstream (-0.33, -0.31, -0.22
        # m/s; over these sections the first two beyond half the base's mean speed of 0.45 m/s):
        # the base oracle broke, as on 24 other rows there. Continued from the base's field the row keeps the base's flow (to
        # 2e-7 m/s), and the base continued from the row's keeps the row's (to 6e-8 m/s): the bed
        # holds both. F 15 9 continued from the base's field goes to its own flow: a finding.
        base = {(5, 2): (0.886, 0.021), (5, 3): (0.755, 0.029), (5, 4): (0.623, -0.007), (5, 5): (0.387, 0.031),
                (5, 6): (-0.233, -0.002), (5, 7): (0.349, 0.051), (6, 2): (0.805, 0.006), (6, 3): (0.669, 0.015),
                (6, 4): (0.519, 0.011), (6, 5): (0.211, 0.076), (6, 6): (-0.22, -0.016), (6, 7): (0.124, -0.046),
                (7, 2): (0.757, 0.005), (7, 3): (0.624, 0.02), (7, 4): (0.477, 0.019), (7, 5): (0.217, 0.055),
                (7, 6): (-0.069, -0.013), (7, 7): (0.066, -0.042)}
        row = {(5, 2): (0.893, 0.008), (5, 3): (0.765, 0.004), (5, 4): (0.644, -0.014), (5, 5): (0.442, -0.044),
               (5, 6): (-0.028, -0.024), (5, 7): (-0.328, -0.011), (6, 2): (0.848, -0.001), (6, 3): (0.722, 0.004),
               (6, 4): (0.59, 0.013), (6, 5): (0.36, 0.027), (6, 6): (-0.114, 0.093), (6, 7): (-0.313, 0.013),
               (7, 2): (0.816, 0.005), (7, 3): (0.692, 0.022), (7, 4): (0.561, 0.029), (7, 5): (0.344, 0.045),
               (7, 6): (0.002, 0.054), (7, 7): (-0.223, 0.0)}
        f15 = {(5, 2): (0.876, 0.011), (5, 3): (0.752, 0.011), (5, 4): (0.644, -0.002), (5, 5): (0.468, -0.039),
               (5, 6): (-0.001, -0.03), (5, 7): (-0.326, -0.006), (6, 2): (0.823, 0.002), (6, 3): (0.701, 0.007),
               (6, 4): (0.587, 0.021), (6, 5): (0.388, 0.028), (6, 6): (-0.108, 0.1), (6, 7): (-0.305, 0.017),
               (7, 2): (0.784, 0.009), (7, 3): (0.67, 0.025), (7, 4): (0.555, 0.034), (7, 5): (0.365, 0.047),
               (7, 6): (0.021, 0.06), (7, 7): (-0.203, -0.001)}

        def near(f, by=2e-7):
            return {k: (u + by, v) for k, (u, v) in f.items()}
        B, R = (base, 0.0523), (row, 0.0393)
        self.assertFalse(orc.against_base(base, row, 0.0523, 0.0393).ok)  # the finding the sweep gave
        v = orc.two_steady_flows(B, R, (near(base), 0.0523), (near(row), 0.0393))
        self.assertTrue(v.ok, v.note)
        self.assertEqual(v.figure, 0.0)
        self.assertIn("two steady flows: 2 columns upstream (down to -0.33 m/s", v.note)
        # the row from the base's field leaves it (F 15 9): a finding, whatever the base keeps
        v = orc.two_steady_flows(B, (f15, 0.0425), (f15, 0.0425), (near(f15), 0.0425))
        self.assertFalse(v.ok)
        self.assertEqual(v.figure, 2.0)
        self.assertIn("from the base's field too: 2 columns upstream", v.note)
        # the base from the row's field goes back to its own: the row's flow is not the base's
        v = orc.two_steady_flows(B, R, (near(base), 0.0523), (near(base), 0.0523))
        self.assertFalse(v.ok)
        self.assertIn("the base from the row's field leaves it", v.note)
        # a continuation that does not converge judges nothing: the finding stays
        v = orc.two_steady_flows(B, R, (near(base), 0.0523), None)
        self.assertFalse(v.ok)
        self.assertIn("the base from the row's field does not converge", v.note)
        # k 60 times the base's from the same start is broken even where no column turns
        self.assertFalse(orc.two_steady_flows(B, R, (near(base), 60 * 0.0523), (near(row), 0.0393)).ok)
        # a row that turns nothing is judged as before, without continuing anything
        self.assertTrue(orc.two_steady_flows(B, (near(base), 0.0523), None, None).ok)

    def test_another_model_may_turn_a_column_only_beside_the_bases_slack_water(self):
        # flow237548 (seed 2173282): grid line 13 stands dry from the bank (j = 4 and 5). The base
        # (mean column speed 0.43 m/s) runs back behind it at (15, 4), -0.18 m/s, and all but stands
        # in front of it and beside the eddy, (12, 4) and (14, 4) at +0.07 and +0.06 m/s. The
        # depth-averaged drivers turn (14, 5) upstream (-0.27 m/s where the base runs +0.49 m/s),
        # joined to that eddy through (14, 4) running back; F 24 3 turns the dead water (12, 4)
        # in front of the line (-0.35 m/s).
        base = {(i, j): (0.45, 0.0) for i in range(10, 18) for j in range(4, 10)}
        base[(15, 4)], base[(14, 4)], base[(12, 4)] = (-0.18, 0.0), (0.06, 0.0), (0.07, 0.0)
        grown = dict(base)
        grown[(14, 4)], grown[(14, 5)], grown[(13, 4)] = (-0.18, 0.0), (-0.27, 0.0), (-0.15, 0.0)
        front = dict(base)
        front[(12, 4)] = (-0.35, 0.0)
        free = dict(base)
        free[(11, 8)] = (-0.30, 0.0)  # the free stream, four columns from the slack water
        k = 0.01
        for lines, rule in (("F 24 3", "F 24 3"), ("F 36 2; F 68 1", "F 68 1"), (["K 1 2000", "F 68 3"], "F 68 3"),
                            ("F 24 13", "F 24 13"), ("F 24 0", None), ("F 68 2", None), ("F 240 3", None),
                            ("K 3 0.3 0.3 0.3 0.05 0.3 0.3", None), ("F 137 1", None),
                            ("K 6 10 10 10 0 0 0", "K 6 10 10 10 0 0 0"), ("K 6 1 1 1 0 1 1", "K 6 1 1 1 0 1 1"),
                            ("K 6 0 0 0 0 0 0", None), ("K 5 1 1 1 1 1 1", None),
                            ("F 36 4; @held; F 116 2", "outflow level held"), ("F 36 4; @veg", None)):
            got = orc.other_model(lines)
            self.assertEqual(got is None, rule is None, lines)
            if rule:
                self.assertIn(rule, got)
        section = dict(base)  # a whole section beside the eddy running back: no eddy's edge
        for j in range(4, 10):
            section[(16, j)] = (-0.65, 0.0)
        rule = orc.other_model("F 68 3")
        for row, kmax, ok in ((grown, k, True), (front, k, True), (dict(base), k, True), (free, k, False),
                              (grown, 100 * k, False), (section, k, False)):
            v = orc.another_model((base, k), (row, kmax), rule)
            self.assertEqual(v.ok, ok, v.note)
            self.assertEqual(orc.against_base(base, row, k, kmax).ok, row == base and kmax == k)
        v = orc.another_model((base, k), (free, k), rule)
        self.assertIn("1 columns upstream in the free stream (down to -0.30 m/s", v.note)
        self.assertIn("depth-averaged", v.note)
        self.assertIn("each joined to the base's eddy or dead water",
                      orc.another_model((base, k), (grown, k), rule).note)

    def test_a_loss_on_the_mirror_image_alone_is_the_rows_finding(self):
        # The bed's run keeps its sediment and its sections; its mirror image loses 20 % of a size
        # (the loss its "boogie" admits) and carries 0.98 of the inflow through a section of a
        # bend: each is the row's finding, named as the image's; what the bed breaks itself stays.
        import sweep
        ok = orc.Verdict(True, 1e-9, "")
        for key, note in (("mass", "size 1: 20 % of the bed change missing"), ("discharge", "2.00e-02 at line 7"),
                          ("volume", "water 1.2 % off"), ("refusal", "a dump of numbers")):
            out = {k: ok for k in sweep.ORACLES if k != "mirror"}
            image = dict(out)
            image[key] = orc.Verdict(False, 0.2, note)
            sweep.take_image_verdicts(out, image)
            self.assertIs(out[key].ok, False, key)
            self.assertIn("mirror image: " + note, out[key].note)
            self.assertTrue(sweep.verdict(0, out).startswith("FINDING: " + key), sweep.verdict(0, out))
        out = {"mass": orc.Verdict(False, 0.5, "the bed's own")}
        sweep.take_image_verdicts(out, {"mass": orc.Verdict(False, 0.2, "the image's")})
        self.assertEqual(out["mass"].note, "the bed's own")

    def test_a_restart_row_is_judged_on_the_mirror_image_too(self):
        # The restart rows run on the bed and on its image: an image whose halves do not continue
        # its run, or whose run ends otherwise than the bed's, is the row's finding; the two
        # continued runs are held against each other where both wrote their fields.
        import sweep
        ok = orc.Verdict(True, 1e-9, "")

        def run(whole, first, second, restart=ok):
            out = {k: ok for k in sweep.ORACLES if k != "mirror"}
            out["restart"] = restart
            return dict(code="%s/%s/%s" % (whole, first, second), whole_code=whole, out=out, grid=None, res=None,
                        secs=1.0, halves=dict(code=second, grid=None, res=None))
        row = dict(id="restart-sediment", kind="restart", base="sediment", lines=[], note="")
        cases = (  # the image's run, the row's verdict
            (run(0, 0, 0), "ok"),
            (run(0, 0, -13, orc.Verdict(False, note="the whole run ends 0, the halves end 0, -13")),
             "FINDING: restart (mirror image: the whole run ends 0, the halves end 0, -13)"),
            (run(0, 0, 0, orc.Verdict(False, 2e-2, "beds 2e-2 apart")), "FINDING: restart"),
            (run(-1, -1, -1), "FINDING: mirror (ends 0, the mirror image ends -1)"))
        for image, want in cases:
            w = sweep.restart_images(run(0, 0, 0), image, row, "sediment12", 3.0)
            self.assertEqual(sweep.verdict(w["code"], w["out"]), want)
            self.assertEqual(len(w["code"].split("/")), 6)
        # judged again, the image's own files are read as the bed's: "nan" in its "boogie" is the row's
        out = self.tmp.name
        rec = dict(id="restart-flow", bed="flow12", code="0/0/0/0/0/0", converged=True, mirror="ok 1.00e-12",
                   restart="ok 1.00e-06")
        for name, text in (("flow12", "Solution converged after 300 iterations\n"),
                           ("flow12_mirror", "Solution converged after 300 iterations\nResid: nan\n")):
            os.makedirs(os.path.join(out, "restart-flow-" + name))
            for f, t in (("control", "T sweep flow\n"), ("boogie", text)):
                with open(os.path.join(out, "restart-flow-" + name, f), "w") as fh:
                    fh.write(t)
        restart_flow = dict(id="restart-flow", kind="restart", base="flow", lines=[], note="")
        sweep.rejudge_restart(out, rec, restart_flow)
        self.assertTrue(rec["finite"].startswith("BROKEN"), rec["finite"])
        self.assertIn("mirror image", rec["finite"])
        self.assertTrue(rec["verdict"].startswith("FINDING: ") and "finite" in rec["verdict"], rec["verdict"])
        self.assertEqual((rec["mirror"], rec["restart"]), ("ok 1.00e-12", "ok 1.00e-06"))
        # the continued run's own files are judged too: "inf" in the bed's continued "boogie"
        os.rename(os.path.join(out, "restart-flow-flow12_mirror"), os.path.join(out, "restart-flow-flow12-halves"))
        with open(os.path.join(out, "restart-flow-flow12-halves", "boogie"), "w") as fh:
            fh.write("Solution converged after 30 iterations\nLargest speed: inf\n")
        rec = dict(rec, finite="ok 0.00e+00", code="0/0/0")
        sweep.rejudge_restart(out, rec, restart_flow)
        self.assertIn("continued run: ", rec["finite"])
        self.assertTrue(rec["verdict"].startswith("FINDING: "), rec["verdict"])

    def test_a_bed_refined_twice_each_way_by_hand(self):
        # A bed of 3 x 2 grid points refined to 5 x 3: the grid's points stay, a point between
        # two the mean of the two, one amid four the mean of the four; x, y, the bed and the
        # water level alike. The control takes the new point counts (two more than the points)
        # and the refined run's iterations, every other line as it was.
        import sweep
        pts = {(1, 1): (0.0, 0.0, 1.0, 2.0), (2, 1): (4.0, 0.0, 3.0, 2.0), (3, 1): (8.0, 0.0, 2.0, 2.0),
               (1, 2): (0.0, 2.0, 1.4, 2.0), (2, 2): (4.0, 2.0, 3.4, 2.1), (3, 2): (8.0, 2.0, 2.2, 2.2)}
        fine, ni, nj = sweep.refine_points(pts)
        self.assertEqual((ni, nj, len(fine)), (5, 3, 15))
        for k, want in (((1, 1), (0.0, 0.0, 1.0, 2.0)), ((3, 3), (4.0, 2.0, 3.4, 2.1)),
                        ((2, 1), (2.0, 0.0, 2.0, 2.0)), ((1, 2), (0.0, 1.0, 1.2, 2.0)),
                        ((4, 3), (6.0, 2.0, 2.8, 2.15)), ((2, 2), (2.0, 1.0, 2.2, 2.025)),
                        ((4, 2), (6.0, 1.0, 2.65, 2.075)), ((5, 3), (8.0, 2.0, 2.2, 2.2))):
            for got, w in zip(fine[k], want):
                self.assertAlmostEqual(got, w, 12, k)
        d = os.path.join(self.d, "coarse")
        os.makedirs(d)
        with open(os.path.join(d, "koosurf"), "w") as f:
            f.write("".join("%d %d %f %f %f %f\n" % ((i, j) + v) for (i, j), v in sorted(pts.items())))
        text, ni, nj = sweep.refined_koosurf(d)
        self.assertEqual((ni, nj), (5, 3))
        self.assertIn("2 2 2.000000 1.000000 2.200000 2.025000\n", text)
        self.assertEqual(sweep.refined_control(["T sweep flow", "G 1 5 4 7 1", "F 2 YHWMHX", "K 1 2000",
                                                "K 6 1 1 1 0 0 0", "F 68 3", "K 1 100", ""], ni, nj),
                         ["T sweep flow", "G 1 7 5 7 1", "F 2 YHWMHX", "K 1 8000", "K 6 1 1 1 0 0 0",
                          "F 68 3", "K 1 8000"])

    def test_a_refined_run_that_does_not_settle_is_run_again_with_the_velocities_relaxed_less(self):
        # Only the velocities' relaxation comes down to 0.3 (a steady field is the same at any);
        # what the row gives lower, or for pressure, k and epsilon, stays as given.
        import sweep
        for given, want in ((["K 1 8000"], ["K 1 8000", "K 3 0.3 0.3 0.3 0.1 0.5 0.5"]),
                            (["K 3 0.5 0.5 0.5 0.1 0.5 0.5", "K 1 8000"], ["K 3 0.3 0.3 0.3 0.1 0.5 0.5", "K 1 8000"]),
                            (["K 3 0.2 0.7 0.3 0.05 0.3 0.3"], ["K 3 0.2 0.3 0.3 0.05 0.3 0.3"])):
            self.assertEqual(sweep.relaxed_control(given), want, given)

    def test_a_refined_block_keeps_its_rectangle_on_the_bed_refined_twice_each_way(self):
        # A row with a refined block (F 130) judged again on its bed refined twice each way: the
        # block must cover the same plan rectangle there (its grid lines i1 - 2 .. i2 + 1 and
        # j1 - 2 .. j2 + 1, each of the bed's lines n now line 2 n - 1), stay its own mirror image
        # across the channel where it was, and find room in G 1 (its j lines run beyond the bed's
        # up to nj + 3 (j2 - j1) + 10, and G 1's second count is the line after it; its i lines to
        # 3 (i2 - i1) + 10, or the bed's points and two more, the first count).
        # The bed's sizes of flow158838 (20 x 8 points) and of one with an odd count across.
        import sweep
        for ni, nj in ((20, 8), (16, 9), (12, 6)):
            xs = [0.0]
            for i in range(1, ni):
                xs.append(xs[-1] + 1.0 + 0.37 * (i % 3))  # unequal columns along
            ys = [0.0]
            for j in range(1, nj):
                ys.append(ys[-1] + 0.8 + 0.25 * (j % 2))
            pts = {(i, j): (xs[i - 1] + 0.05 * ys[j - 1], ys[j - 1], 9.0, 10.0)
                   for i in range(1, ni + 1) for j in range(1, nj + 1)}
            lines = sweep.expand(["@refined", "F 114 1"], {"ni": ni, "nj": nj, "z": 8})
            coarse = dict((l.split()[0] + " " + l.split()[1], [int(x) for x in l.split()[2:]])
                          for l in lines if l.startswith(("G 1 ", "F 130 ")))
            i1, i2, j1, j2 = coarse["F 130"]
            fine, fni, fnj = sweep.refine_points(pts)
            out = sweep.refined_control(["T sweep flow", "K 1 2000"] + lines, fni, fnj)
            got = dict((l.split()[0] + " " + l.split()[1], [int(x) for x in l.split()[2:]])
                       for l in out if l.startswith(("G 1 ", "F 130 ")))
            a1, a2, b1, b2 = got["F 130"]
            gi, gj = got["G 1"][:2]
            for (fi, fj), (ci, cj) in (((a1 - 2, b1 - 2), (i1 - 2, j1 - 2)), ((a2 + 1, b2 + 1), (i2 + 1, j2 + 1)),
                                       ((a1 - 2, b2 + 1), (i1 - 2, j2 + 1)), ((a2 + 1, b1 - 2), (i2 + 1, j1 - 2))):
                for n in (0, 1):
                    self.assertAlmostEqual(fine[(fi, fj)][n], pts[(ci, cj)][n], 12, (ni, nj, fi, fj))
            self.assertEqual((a2 + 1) - (a1 - 2), 2 * ((i2 + 1) - (i1 - 2)))
            self.assertEqual((b1 - 2) + (b2 + 1), fnj + 1, "the window its own mirror image across")
            self.assertEqual((j1 - 2) + (j2 + 1), nj + 1)
            self.assertEqual(gj - 1, fnj + 3 * (b2 - b1) + 10, "G 1's room across: the block's lines and one")
            self.assertEqual(gi, max(fni + 2, 3 * (a2 - a1) + 10))
            self.assertEqual(got["G 1"][2:], coarse["G 1"][2:])
            self.assertIn("K 1 8000", out)
            self.assertIn("F 114 1", out)

    def test_a_refined_run_the_program_refuses_is_named_so(self):
        # Where the refined run stops before its flow on an error the program names, the base
        # oracle's note says so and quotes it; a run that ran its iterations, or whose only
        # "Error" is a dump of numbers, "does not converge".
        import sweep
        base = {(i, j): (0.45, 0.0) for i in range(2, 6) for j in range(2, 5)}
        row = dict(base)
        row[(3, 3)] = (-0.30, 0.0)
        first = orc.against_base(base, row, 0.01, 0.01)
        for text, want in (
                ("Generating grid with F 64 11 algorithm. \n"
                 "Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n",
                 'the row is refused there ("Error in allocation of blocks: increase 2nd integer on G 1 data set")'),
                ("Error 2, Cap(1) = 1.994783e+88\nSolution not converged after 8000 iterations, largest residual 3.9\n",
                 "the row does not converge"),
                ("Error 2, Cap(1) = 1.994783e+88\n", "the row does not converge")):
            d = os.path.join(self.d, "refined%d" % len(text))
            os.makedirs(d)
            with open(os.path.join(d, "boogie"), "w") as f:
                f.write(text)
            v = orc.refined_twice(first, (base, 0.01), None, stopped={"the row": sweep.refined_stop(d)})
            self.assertFalse(v.ok)
            self.assertTrue(v.note.endswith("refined twice each way: " + want), v.note)

    def test_a_column_turned_where_the_grid_places_the_edge_of_the_beds_eddy(self):
        # flow741619 (seed 6878391): behind a dry line the base runs back at (9, 3); K 6 1 turns
        # (9, 4) beside it upstream, -0.30 m/s where the base runs +0.20, from the base's field
        # too. On the bed refined twice each way the base's eddy reaches the row's: refined, the
        # row turns nothing against the refined base, and the coarse column is where the grid
        # places the eddy's edge. A refined row that still turns it, k 60 times the refined
        # base's, a refined run that does not converge, or a depth-averaged row turned in the
        # free stream on the refined grid too keep the finding.
        base = {(i, j): (0.45, 0.0) for i in range(7, 12) for j in range(2, 7)}
        base[(9, 3)], base[(9, 4)] = (-0.20, 0.0), (0.20, 0.0)
        row = dict(base)
        row[(9, 4)] = (-0.30, 0.0)
        first = orc.against_base(base, row, 0.01, 0.01)
        self.assertFalse(first.ok)
        fine = {(i, j): (0.43, 0.0) for i in range(13, 24) for j in range(3, 12)}
        for k in ((17, 5), (17, 6), (17, 7), (18, 6), (18, 7)):
            fine[k] = (-0.16, 0.0)
        fine_row = dict(fine)
        fine_row[(17, 7)], fine_row[(18, 7)] = (-0.25, 0.0), (-0.22, 0.0)
        still = dict(fine_row)
        still[(17, 8)] = (-0.31, 0.0)
        free = dict(fine_row)
        free[(21, 10)] = (-0.3, 0.0)
        rule = orc.other_model("F 68 3")
        for base_fine, row_fine, model, ok, says in (
                ((fine, 0.01), (fine_row, 0.01), None, True, "refined twice each way: 0 columns upstream"),
                ((fine, 0.01), (fine_row, 0.01), rule, True, "refined twice each way: 0 columns upstream"),
                ((fine, 0.01), (still, 0.01), None, False, "refined twice each way: 1 columns upstream (down to -0.31"),
                ((fine, 0.01), (fine_row, 0.6), None, False, "refined twice each way: k 60 times"),
                ((fine, 0.01), (free, 0.01), rule, False, "refined twice each way: %s; 1 columns upstream in the "
                                                          "free stream (down to -0.30" % rule),
                (None, (fine_row, 0.01), None, False, "refined twice each way: the base does not converge"),
                ((fine, 0.01), None, None, False, "refined twice each way: the row does not converge")):
            v = orc.refined_twice(first, base_fine, row_fine, model)
            self.assertEqual(v.ok, ok, v.note)
            self.assertEqual(v.figure, 1.0)  # the coarse grid's count, both figures in the note
            self.assertTrue(v.note.startswith("1 columns upstream (down to -0.30 m/s"), v.note)
            self.assertIn(says, v.note)
        # a row that broke nothing on its own grid is not judged again
        self.assertTrue(orc.refined_twice(orc.against_base(base, base, 0.01, 0.01), None, None).ok)
        # refinement speaks for the edge of an eddy only: on the bed's own grid the turned column
        # beside the base's back flow may be excused, one turned in the free stream or k far above
        # the base's may not, whatever the refined runs give
        far = dict(row)
        far[(7, 6)] = (-0.30, 0.0)
        for coarse, ok, says in ((((base, 0.01), (row, 0.01)), True, "refined twice each way: 0 columns upstream"),
                                 (((base, 0.01), (far, 0.01)), False, "(1 columns upstream in the free stream)"),
                                 (((base, 0.01), (row, 1.0)), False, "(k 100 times the base's largest)")):
            v = orc.refined_twice(orc.against_base(base, coarse[1][0], 0.01, coarse[1][1]), (fine, 0.01),
                                  (fine_row, 0.01), None, coarse=coarse)
            self.assertEqual(v.ok, ok, v.note)
            self.assertIn(says, v.note)
        # ... unless the base refined runs back or stands there: then it is the edge of the eddy
        # the bed's own grid smears out (refined column (13, 11) lies in column (7, 6)); k stays
        slack_fine = dict(fine)
        slack_fine[(13, 11)] = (0.02, 0.0)
        for kmax, ok in ((0.01, True), (1.0, False)):
            v = orc.refined_twice(orc.against_base(base, far, 0.01, kmax), (slack_fine, 0.01), (fine_row, 0.01), None,
                                  coarse=((base, 0.01), (far, kmax)))
            self.assertEqual(v.ok, ok, v.note)

    def fine_channel(self):
        """The test channel refined twice each way (half the spacing), written as "fine.unstruc" in
        the test's directory: its grid and the column of each cell."""
        with open(os.path.join(self.d, "fine.unstruc"), "w") as f:
            f.write(make_channel.channel(2 * NX, 2 * NY, NZ, DX / 2, DY / 2, DEPTH, discharge=Q))
        fg = orc.read_unstruc(os.path.join(self.d, "fine.unstruc"))
        return fg, orc.cell_columns(fg, {(i, j): ((i - 1) * DX / 2, (j - 1) * DY / 2) for i in range(1, 2 * NX + 2)
                                         for j in range(1, 2 * NY + 2)})

    def converged_run(self, d, lines, cells, levels=False):
        """A converged run of the test channel in directory d: its "koosurf", grid, control lines,
        "boogie" and the field `cells` with the fluxes along the channel (with `levels` the "bedres.t"
        a run leaves beside them). Returns d."""
        os.makedirs(d)
        with open(os.path.join(d, "koosurf"), "w") as f:
            f.write("".join("%d %d %.6f %.6f 0.0 %.6f\n" % (i, j, (i - 1) * DX, (j - 1) * DY, DEPTH)
                            for i in range(1, NX + 2) for j in range(1, NY + 2)))
        shutil.copy(os.path.join(self.d, "unstruc"), os.path.join(d, "unstruc"))
        if levels:
            with open(os.path.join(d, "bedres.t"), "w") as f:
                f.write("levels\n")
        with open(os.path.join(d, "control"), "w") as f:
            f.write("\n".join(lines) + "\n")
        with open(os.path.join(d, "boogie"), "w") as f:
            f.write("Solution converged\n")
        write_result(d, "result.end", cells, along_flux(self.g))
        return d

    def test_a_base_finding_on_a_flow_bed_is_run_again_on_the_bed_refined(self):
        # compare_base with a stand-in program that writes the bed refined twice each way (the
        # channel of half the spacing) and its field: the depth-averaged row turns a column of the
        # coarse grid in the free stream; refined, the row runs along (not a finding, both figures
        # in the cell), or turns a column there too, or the refined base does not converge (a
        # finding, with the refined figures). The refined runs are kept and judged again.
        import sweep
        fg, fine_cols = self.fine_channel()
        fine_turned = flow_cells(fg)
        for c in range(1, len(fg.cells)):
            if fine_cols[c] == (5, 3):
                fine_turned[c - 1][0] = -0.5
        write_result(self.d, "fine.end", flow_cells(fg), [0.0] * (len(fg.surfaces) - 1))
        write_result(self.d, "fine-turned.end", fine_turned, [0.0] * (len(fg.surfaces) - 1))
        fake = stand_in_program(self.d,
                                "turn = 'F 68 3' in control and os.path.exists(os.path.join(here, 'turn'))\n"
                                "stuck = 'F 68 3' not in control and os.path.exists(os.path.join(here, 'stuck'))\n"
                                "shutil.copy(os.path.join(here, 'fine.unstruc'), 'unstruc')\n"
                                "shutil.copy(os.path.join(here, 'fine-turned.end' if turn else 'fine.end'), 'result.end')\n"
                                "open('boogie', 'w').write('Not converged\\n' if stuck else 'Solution converged\\n')\n")
        turned = self.turned_column()
        out = os.path.join(self.d, "out")
        dirs = {}
        for name, cells, lines in (("base-flow-flow1", flow_cells(self.g), ["G 1 6 5 2 1", "K 1 2000"]),
                                   ("F68-3-flow1", turned, ["G 1 6 5 2 1", "K 1 2000", "F 68 3"])):
            dirs[name] = self.converged_run(os.path.join(out, name), ["T sweep flow", "F 2 YHWMHX"] + lines, cells)

        def judged(batch, marker=None):
            for m in ("turn", "stuck"):
                if os.path.exists(os.path.join(self.d, m)):
                    os.remove(os.path.join(self.d, m))
            if marker:
                open(os.path.join(self.d, marker), "w").close()
            r = row_record("F68-3", "flow", "flow1", dirs["F68-3-flow1"], "F 68 3")
            sweep.compare_base([r], out, batch, 2)
            return r
        runs = getattr(sweep, "REFINED_RUNS", [0])[0]
        r = judged(None)  # no program: the finding as the oracle gives it
        self.assertTrue(r["verdict"].startswith("FINDING: base"), r["verdict"])
        r = judged(fake)
        # a column turned in the free stream of the bed's own grid is no eddy's edge: the refined
        # runs are made, but do not speak for it
        self.assertTrue(r["verdict"].startswith("FINDING: base"), r["verdict"])
        self.assertIn("1 columns upstream in the free stream", r["base"])
        self.assertIn("not the edge of the bed's eddy (1 columns upstream in the free stream): not judged refined",
                      r["base"])
        self.assertEqual(sweep.REFINED_RUNS[0] - runs, 2)
        for name in dirs:
            lines = sweep.control_lines(os.path.join(out, name + sweep.REFINED))
            self.assertIn("G 1 11 9 2 1", lines)
            self.assertIn("K 1 8000", lines)
            self.assertNotIn("K 1 2000", lines)
        self.assertTrue(judged(None)["verdict"].startswith("FINDING: base"))  # kept, judged again without the program
        self.assertEqual(sweep.REFINED_RUNS[0] - runs, 2)

    def test_a_depth_averaged_surface_row_is_run_again_on_the_bed_refined(self):
        # F 68 1 and 3 with F 36 2 on surface294598 (seed 4569603): a grid line standing dry from
        # the bank cuts the column in front of it to a wedge, full depth upstream and none at the
        # line. The base's cells there run toward the line at +0.70 m/s (the water they carry
        # crosses their upstream face at 0.12 m/s); the depth-averaged column cell has no
        # neighbour at the line and its own stagnation pressure, 95 Pa above its upstream
        # neighbour's, turns the water it gets from the side back upstream, -0.35 m/s where the
        # base's mean column speed is 0.47. On the bed refined twice each way the base itself
        # stands in that corner (-0.07 m/s) and the row's corner eddy (-0.25 m/s) joins it. Here:
        # the row turns coarse column (3, 2) where the base runs along; refined, the base stands
        # in refined column (5, 3), which lies in it, and the row runs back there: the grid's
        # edge of the bed's own eddy (ok). Where the refined base runs along there too, the
        # coarse column stays in the free stream (a finding). The reference column of the
        # levels, F 91 (4, 2), is the refined column at the same place, (7, 3).
        import sweep
        fg, fine_cols = self.fine_channel()
        self.assertEqual(((5 + 2) // 2, (3 + 2) // 2), (3, 2))  # refined column (5, 3) lies in (3, 2)
        standing, back = flow_cells(fg), flow_cells(fg)
        for c in range(1, len(fg.cells)):
            if fine_cols[c] == (5, 3):
                standing[c - 1][0] = 0.02
                back[c - 1][0] = -0.35
        for name, cells in (("fine.end", flow_cells(fg)), ("fine-standing.end", standing), ("fine-back.end", back)):
            write_result(self.d, name, cells, [0.0] * (len(fg.surfaces) - 1))
        fake = stand_in_program(self.d,
                                "row = 'F 68 3' in control\n"
                                "along = os.path.exists(os.path.join(here, 'along'))\n"
                                "end = 'fine-back.end' if row else 'fine.end' if along else 'fine-standing.end'\n"
                                "shutil.copy(os.path.join(here, 'fine.unstruc'), 'unstruc')\n"
                                "shutil.copy(os.path.join(here, end), 'result.end')\n"
                                "open('boogie', 'w').write('Solution converged\\n')\n")
        surface = ["T sweep surface", "G 1 6 5 2 1", "F 2 YWMHX", "F 36 2", "F 91 4 2", "K 1 2000 20"]
        runs = sweep.REFINED_RUNS[0]
        for along, ok in ((False, True), (True, False)):
            out = os.path.join(self.d, "out-along" if along else "out")
            dirs = {}
            for name, cells, lines in (("base-surface-surface1", flow_cells(self.g), surface),
                                       ("F36-2+F68-3-surface1", self.turned_column(), surface + ["F 68 3"])):
                dirs[name] = self.converged_run(os.path.join(out, name), lines, cells)
            if along:
                open(os.path.join(self.d, "along"), "w").close()
            r = row_record("F36-2+F68-3", "surface", "surface1", dirs["F36-2+F68-3-surface1"], "F 68 3")
            sweep.compare_base([r], out, fake, 2)
            # on the bed's own grid the column is turned in the free stream, whatever follows
            self.assertIn("F 68 3 solves the depth-averaged equations on one cell per water column; 1 columns "
                          "upstream in the free stream (down to -0.50 m/s", r["base"])
            if ok:
                self.assertEqual(r["verdict"], "ok", r["base"])
                self.assertIn("refined twice each way: 1 columns upstream against the refined base", r["base"])
                self.assertIn("each joined to the base's eddy or dead water: the grid's edge of the bed's own eddy",
                              r["base"])
            else:
                self.assertTrue(r["verdict"].startswith("FINDING: base"), r["verdict"])
                self.assertIn("not the edge of the bed's eddy (1 columns upstream in the free stream)", r["base"])
            for name in dirs:
                lines = sweep.control_lines(os.path.join(out, name + sweep.REFINED))
                self.assertIn("G 1 11 9 2 1", lines)
                self.assertIn("F 91 7 3", lines)
                self.assertNotIn("F 91 4 2", lines)
                self.assertIn("K 1 8000", lines)
        self.assertEqual(sweep.REFINED_RUNS[0] - runs, 4)

    def test_a_surface_row_on_another_grid_is_carried_and_refined_as_a_flow_row(self):
        # F 36 30 on surface243527 (seed 9272121): the backwater levels, flat across each line,
        # make the row's own grid (214 cells against the base's 216), and the row turns the
        # column beside the base's eddy behind a dry stub, -0.27 m/s where the base's mean column
        # speed is 0.44. It was judged on its coarse grid alone ("on another grid than the base's:
        # not continued from its field"). It is now judged as a flow row on another grid: run
        # again from the base's field carried onto its grid (it keeps its own flow there), the base
        # from its field (it goes back to its own), and then on the bed refined twice each way.
        # Here the row stands on three layers where the base has two, and turns coarse column
        # (3, 2); refined, the base stands in refined column (5, 3), which lies in it, and the row
        # turns no column against it: the grid's edge of the bed's own eddy (ok). Where the refined
        # base runs along there, the coarse column lies in the free stream and stays a finding.
        import sweep
        fg, fine_cols = self.fine_channel()
        standing = flow_cells(fg)
        for c in range(1, len(fg.cells)):
            if fine_cols[c] == (5, 3):
                standing[c - 1][0] = 0.02
        for name, cells in (("fine.end", flow_cells(fg)), ("fine-standing.end", standing)):
            write_result(self.d, name, cells, [0.0] * (len(fg.surfaces) - 1))
        # the row's own grid: the channel on three layers
        with open(os.path.join(self.d, "row.unstruc"), "w") as f:
            f.write(make_channel.channel(NX, NY, NZ + 1, DX, DY, DEPTH, discharge=Q))
        rg = orc.read_unstruc(os.path.join(self.d, "row.unstruc"))
        rcols = orc.cell_columns(rg, {(i, j): ((i - 1) * DX, (j - 1) * DY) for i in range(1, NX + 2)
                                      for j in range(1, NY + 2)})
        turned = flow_cells(rg)
        for c in range(1, len(rg.cells)):
            if rcols[c] == (3, 2):
                turned[c - 1][0] = -0.5
        write_result(self.d, "row.end", turned, along_flux(rg))
        write_result(self.d, "base.end", flow_cells(self.g), along_flux(self.g))
        fake = stand_in_program(self.d,
                                "row = 'F 36 30' in control\n"
                                "along = os.path.exists(os.path.join(here, 'along'))\n"
                                "if os.path.exists('result'):  # continued: each goes back to its own flow\n"
                                "    shutil.copy(os.path.join(here, 'row.unstruc' if row else 'unstruc'), 'unstruc')\n"
                                "    shutil.copy(os.path.join(here, 'row.end' if row else 'base.end'), 'result.end')\n"
                                "else:  # on the bed refined twice each way\n"
                                "    shutil.copy(os.path.join(here, 'fine.unstruc'), 'unstruc')\n"
                                "    end = 'fine.end' if along and not row else 'fine-standing.end'\n"
                                "    shutil.copy(os.path.join(here, end), 'result.end')\n"
                                "open('bedres.t', 'w').write('levels\\n')\n"
                                "open('boogie', 'w').write('Converged at iteration 3\\nSolution converged\\n')\n")
        surface = ["T sweep surface", "G 1 6 5 2 1", "F 2 YWMHX", "F 91 4 2", "K 1 2000 20"]
        for along, ok in ((False, True), (True, False)):
            if along:
                open(os.path.join(self.d, "along"), "w").close()
            out = os.path.join(self.d, "out-along" if along else "out")
            base = self.converged_run(os.path.join(out, "base-surface-surface1"), surface + ["F 36 2"],
                                      flow_cells(self.g), levels=True)
            row = self.converged_run(os.path.join(out, "F36-30-surface1"), surface + ["F 36 30"], turned, levels=True)
            shutil.copy(os.path.join(self.d, "row.unstruc"), os.path.join(row, "unstruc"))
            shutil.copy(os.path.join(self.d, "row.end"), os.path.join(row, "result.end"))
            self.assertNotEqual(sweep.grid_head(row), sweep.grid_head(base))

            def rec():
                return row_record("F36-30", "surface", "surface1", row, "F 36 30")
            r = rec()
            sweep.compare_base([r], out)  # no program: the finding as the oracle gives it
            self.assertTrue(r["verdict"].startswith("FINDING: base"), r["verdict"])
            r = rec()
            sweep.compare_base([r], out, fake, 2)
            # carried onto the row's grid, the base's field gives the row's flow again
            self.assertTrue(os.path.exists(os.path.join(row + sweep.FROM_BASE, "result")))
            self.assertTrue(os.path.exists(os.path.join(row + sweep.BASE_FROM_ROW, "result")))
            self.assertIn("1 columns upstream (down to -0.50 m/s", r["base"])
            self.assertIn("from the base's field too", r["base"])
            self.assertNotIn("not continued", r["base"])
            if ok:
                self.assertEqual(r["verdict"], "ok", r["base"])
                self.assertIn("refined twice each way: 0 columns upstream against the refined base", r["base"])
            else:
                self.assertTrue(r["verdict"].startswith("FINDING: base"), r["verdict"])
                self.assertIn("not the edge of the bed's eddy (1 columns upstream in the free stream)", r["base"])
            for d in (base, row):
                lines = sweep.control_lines(d + sweep.REFINED)
                self.assertIn("G 1 11 9 2 1", lines)
                self.assertIn("F 91 7 3", lines)
            # kept, judged again without the program
            r = rec()
            sweep.compare_base([r], out)
            self.assertEqual(r["verdict"] == "ok", ok, r["base"])

    def test_the_level_planes_top_plane_as_read_is_the_rows_water_surface(self):
        # F 64 0, 1, 30 and 31 put the water of every grid point on the top plane of G 3, read up
        # to G 1's level count: on flow559413 (seed 9008973, 6 levels) 9.6 m of 8 planes up to
        # 10.0 m, where the bed's water stands at 10.0 m.
        planes = "G 3 7.9 8.3 8.7 9.0 9.3 9.6 9.8 10.0"
        for lines, base_lines, top in (
                ("F 64 1; " + planes, ["T sweep flow", "G 1 17 12 6 1"], 9.6),
                ("F 64 31; " + planes, ["G 1 17 12 6 1"], 9.6),
                ("F 64 0; " + planes, ["G 1 17 12 8 1"], 10.0),
                ("G 1 24 34 8 1; F 64 30; " + planes, ["G 1 17 12 6 1"], 10.0),  # the row's own G 1
                ("F 64 1; G 3 8.8 9.2 9.6", ["G 1 17 12 6 1"], 9.6),  # fewer values than levels: the last
                ("F 64 11; " + planes, ["G 1 17 12 6 1"], None),  # the default's surface is the water's
                ("F 64 1", ["G 1 17 12 6 1"], None)):
            got = orc.plane_surface(lines, base_lines)
            self.assertEqual(got is None, top is None, lines)
            if top is not None:
                self.assertAlmostEqual(got, top, places=9, msg=lines)
        pts = {(1, 1): (0.0, 0.0, 11.5, 10.0), (1, 2): (0.0, 1.5, 9.4, 10.0), (2, 2): (2.0, 1.5, 9.14, 10.0)}
        self.assertAlmostEqual(orc.bed_water(pts), 10.0)  # the dry point's "water" is not read
        # the bed refined for such a row's refined run takes its water at the plane
        d = os.path.join(self.d, "planes")
        os.makedirs(d)
        with open(os.path.join(d, "koosurf"), "w") as f:
            f.write("".join("%d %d %f %f %f %f\n" % ((i, j) + v) for (i, j), v in sorted(pts.items())))
        with open(os.path.join(d, "koosurf"), "a") as f:
            f.write("2 1 2.0 0.0 11.5 10.0\n")
        import sweep
        text, _, _ = sweep.refined_koosurf(d, 9.6)
        self.assertEqual({float(l.split()[5]) for l in text.strip().split("\n")}, {9.6})

    def test_a_level_planes_row_is_judged_against_the_base_of_its_own_surface(self):
        # compare_base with a stand-in program: the row (F 64 1, its planes read up to 0.6 m on a
        # bed whose water stands at 1.0 m) turns a column upstream against the bed's base. Its base
        # is the base run again with the water of every point at 0.6 m ("base-flow-flow1-surface0.600",
        # the base's own control): where that base turns the same column (the eddy of the shallower
        # reach) the row turns nothing against it; where it runs along, the row's turned column is
        # a finding as before. The note says which base judged it.
        import sweep
        fake = stand_in_program(self.d,
                                "water = {round(float(l.split()[5]), 6) for l in open('koosurf') if l.strip()}\n"
                                "shallow = water == {0.6}\n"
                                "turns = shallow and os.path.exists(os.path.join(here, 'turn'))\n"
                                "shutil.copy(os.path.join(here, 'unstruc'), 'unstruc')\n"
                                "shutil.copy(os.path.join(here, 'turned.end' if turns else 'along.end'), 'result.end')\n"
                                "stuck = os.path.exists(os.path.join(here, 'stuck'))\n"
                                "open('boogie', 'w').write('Solution converged\\n' if shallow and not stuck else "
                                "'Not converged\\n')\n")
        write_result(self.d, "turned.end", self.turned_column(), along_flux(self.g))
        write_result(self.d, "along.end", flow_cells(self.g), along_flux(self.g))
        out = os.path.join(self.d, "out")
        dirs = {}
        for name, cells, lines in (("base-flow-flow1", flow_cells(self.g), ["G 1 6 5 2 1", "K 1 2000"]),
                                   ("F64-1+G3-flow1", self.turned_column(), ["G 1 6 5 2 1", "K 1 2000", "F 64 1",
                                                                             "G 3 0.0 0.6 1.0"])):
            dirs[name] = self.converged_run(os.path.join(out, name), ["T sweep flow", "F 2 YHWMHX"] + lines, cells)

        def judged(turn, stuck=False):
            shutil.rmtree(os.path.join(out, "base-flow-flow1-surface0.600"), ignore_errors=True)
            for m, on in (("turn", turn), ("stuck", stuck)):
                if os.path.exists(os.path.join(self.d, m)):
                    os.remove(os.path.join(self.d, m))
                if on:
                    open(os.path.join(self.d, m), "w").close()
            r = row_record("F64-1+G3", "flow", "flow1", dirs["F64-1+G3-flow1"], "F 64 1; G 3 0.0 0.6 1.0")
            sweep.compare_base([r], out, fake, 1)
            return r
        said = ("the top plane of G 3 as read, 0.600 m, is the row's water surface (the bed's 1.000 m): judged "
                "against the base with its water there")
        r = judged(True)
        self.assertEqual(r["verdict"], "ok", r["base"])
        self.assertTrue(r["base"].startswith("ok 0.00e+00 (" + said), r["base"])
        e = os.path.join(out, "base-flow-flow1-surface0.600")
        self.assertEqual(sweep.control_lines(e)[:5], sweep.control_lines(dirs["base-flow-flow1"])[:5])
        pts = orc.read_koosurf(os.path.join(e, "koosurf"))
        self.assertEqual(len(pts), (NX + 1) * (NY + 1))
        self.assertEqual({v[3] for v in pts.values()}, {0.6})
        self.assertEqual({v[2] for v in pts.values()}, {0.0})
        r = judged(False)
        self.assertTrue(r["verdict"].startswith("FINDING: base"), r["verdict"])
        self.assertIn("BROKEN 1.00e+00 (" + said + "; 1 columns upstream (down to -0.50 m/s", r["base"])
        # where the base with the water at the plane does not converge (flow789602 of seed 467609:
        # k and epsilon alternate in the shallow cells over a bar 1 cm under the plane), the bed's
        # base at another depth says nothing of the row: a row of the table, as a row whose base
        # does not converge, its verdict the other oracles'
        r = judged(True, stuck=True)
        self.assertFalse(r["verdict"].startswith("FINDING"), r["verdict"])
        self.assertEqual("the top plane of G 3 as read, 0.600 m, is the row's water surface (the bed's 1.000 m); "
                         "the base with its water there not converged", r["base"])
        # the same row on a bed whose water stands at its top plane is judged against the bed's base
        self.assertIsNone(sweep.surface_base(fake, e, "F 64 1; G 3 0.0 0.6 1.0"))

    def test_a_refined_run_that_is_refused_reads_as_its_refusal(self):
        # F 64 1 on flow559413 refined twice each way (seed 9008973): its planes up to 9.6 m leave
        # 28 columns with water above the plane without a cell, and the program refuses the grid
        # (exit 1, before any flow). The note quotes that sentence; a run that went on and did not
        # converge still "does not converge".
        refusal = ("Error: F 64 1 builds the cells on the level planes of G 3, whose top plane (9.600 m, level 6: "
                   "G 1 gives 6 levels, so G 3 is read up to its 6th value) lies below the water surface: the "
                   "column at i=2, j=6 holds 0.245 m of water (surface 10.000 m) and gets no cell (28 columns "
                   "with water get none). Give G 3 with 6 levels from below the lowest bed up to the water "
                   "surface, or use F 64 11 (the default)")
        boogie_text = "Have read koosurf file: max i: 29, max j: 19\n\nGenerating grid with F 64 1 algorithm. \n" + \
            refusal + "\nThe computation failed: its state is in \"result.err\"\n"
        import sweep
        stopped = {}
        for name, text in (("refused", boogie_text),
                           ("ran", "Iter: 8000, Resid: 1.0e+00\nSolution not converged after 8000 iterations\n")):
            d = os.path.join(self.d, name)
            os.makedirs(d)
            with open(os.path.join(d, "boogie"), "w") as f:
                f.write(text)
            stopped[name] = sweep.refined_stop(d)
        base = {(i, j): (0.46, 0.0) for i in range(2, 16) for j in range(4, 11)}
        row = dict(base)
        row[(12, 4)] = (-0.38, 0.0)
        first = orc.against_base(base, row, 0.01, 0.01)
        fine = ({(i, j): (0.46, 0.0) for i in range(3, 30) for j in range(7, 20)}, 0.01)
        v = orc.refined_twice(first, fine, None, stopped={"the row": stopped["refused"]})
        self.assertFalse(v.ok)
        self.assertIn("refined twice each way: the row is refused there (\"Error: F 64 1 builds the cells on the "
                      "level planes of G 3, whose top plane (9.600 m", v.note)
        self.assertNotIn("does not converge", v.note)
        v = orc.refined_twice(first, fine, None, stopped={"the row": stopped["ran"]})
        self.assertIn("refined twice each way: the row does not converge", v.note)

    def test_two_mirror_flows_are_judged_from_one_start(self):
        # F 24 9 on flow479173 (seed 13978637): the run and its image 2.06 apart, each converged.
        # The image continued from the run's field mirrored onto it keeps it (4.72e-07), the run
        # from the image's keeps the image's (9.30e-08): the bed holds both flows.
        first = orc.Verdict(False, 2.06)
        v = orc.two_mirror_flows(first, orc.Verdict(True, 4.72e-7), orc.Verdict(True, 9.30e-8))
        self.assertTrue(v.ok)
        self.assertAlmostEqual(v.figure, 4.72e-7)
        self.assertIn("two steady flows 2.06e+00 apart", v.note)
        # an image that leaves the run's mirrored field depends on its side from one start
        v = orc.two_mirror_flows(first, orc.Verdict(False, 2.06), orc.Verdict(True, 9.30e-8))
        self.assertFalse(v.ok)
        self.assertEqual(v.figure, 2.06)
        self.assertIn("from the row's mirrored field the image too: 2.06e+00", v.note)
        v = orc.two_mirror_flows(first, orc.Verdict(True, 4.72e-7), orc.Verdict(False, 3e-3))
        self.assertFalse(v.ok)
        self.assertIn("the row from the image's mirrored field leaves it: 3.00e-03", v.note)
        self.assertFalse(orc.two_mirror_flows(first, None, orc.Verdict(True, 1e-7)).ok)
        # The base on flow10645 (seed 15543473): images 1.33e-3 apart, each converged (largest
        # residual 1e-3); the image continued from the run's field mirrored stops after 2
        # iterations 8.13e-4 from it, the run from the image's 8.63e-4: each field is converged
        # for the other's equations, where the two runs stopped is what the test lets through.
        v = orc.two_mirror_flows(orc.Verdict(False, 1.33e-3), orc.Verdict(True, 8.13e-4), orc.Verdict(True, 8.63e-4))
        self.assertTrue(v.ok)
        self.assertIn("1.33e-03 apart where each stopped", v.note)
        # F 24 1 there: 1.53e-3 apart; after 3 iterations the image continued from the run's
        # mirrored field stands 1.20e-3 from it and 2.73e-3 from its own field, the run from the
        # image's 2.60e-4 from its own: nearer the other's field, each kept it. An image that
        # goes back to its own flow (F 24 3 on flow548660: 0.498 from the run's, 1e-7 from its
        # own) does not.
        self.assertTrue(orc.kept(orc.Verdict(False, 1.20e-3), 2.73e-3).ok)
        self.assertFalse(orc.kept(orc.Verdict(False, 0.498), 1e-7).ok)
        self.assertTrue(orc.kept(orc.Verdict(True, 4e-4), 1e-7).ok)
        a, b = orc.Result(), orc.Result()
        a.fields = {k: [0.0, 1.0, 0.5] if k == "u" else [0.0, 0.0, 0.0] for k in "uvwkep"}
        b.fields = {k: [0.0, 1.0, 0.5075] if k == "u" else [0.0, 0.0, 0.0] for k in "uvwkep"}
        self.assertAlmostEqual(orc.field_distance(a, b), 0.0075 / 0.75)
        self.assertTrue(orc.two_mirror_flows(orc.Verdict(True, 1e-7), None, None).ok)

    def test_map_field_onto_the_mirror_image_turns_v_and_the_faces(self):
        # The tiny channel is its own mirror image about y = NY DY / 2 and flow_cells is
        # symmetric (u, w even, v odd): carried onto its image it comes back as it was, its faces'
        # fluxes too (a face of the image is the mirror of another face of the run).
        res = write_result(self.d, "result.end", flow_cells(self.g), along_flux(self.g))
        pts = {(i, j): ((i - 1) * DX, (j - 1) * DY) for i in range(1, NX + 2) for j in range(1, NY + 2)}
        cols = orc.cell_columns(self.g, pts)

        class Mirrored:
            cells = self.g.cells

            def centre(_, c):
                x, y, z = self.g.centre(c)
                return x, NY * DY - y, z
        mcols = orc.cell_columns(Mirrored(), pts)
        cells, fluxes = orc.map_field(self.g, res, cols, self.g, mcols, res.flux, width=NY * DY)
        for c in range(1, len(self.g.cells)):
            for n, k in enumerate("uvwkep"):
                self.assertAlmostEqual(cells[c - 1][n], res.fields[k][c], places=9)
        for s in range(1, len(self.g.surfaces)):
            self.assertAlmostEqual(fluxes[s - 1], res.flux[s], places=6)
        # a field with v of one sign everywhere comes back with v of the other
        res.fields["v"] = [0.0] + [0.1] * (len(self.g.cells) - 1)
        cells, _ = orc.map_field(self.g, res, cols, self.g, mcols, res.flux, width=NY * DY)
        self.assertTrue(all(abs(c[1] + 0.1) < 1e-12 for c in cells))

    def test_a_row_in_the_other_steady_flow_is_continued_from_the_bases_field(self):
        # compare_base with a stand-in program: continued from a field, a run that keeps it (each
        # of two steady flows kept by the other's equations) makes the row no finding; a base that
        # goes back to its own flow from the row's field leaves the finding standing.
        import sweep
        fake = stand_in_program(self.d,
                                "back = os.path.exists(os.path.join(here, 'back')) and 'K 3 0.3' not in control\n"
                                "shutil.copy(os.path.join(here, 'base.end') if back else 'result', 'result.end')\n"
                                "open('bedres.t', 'w').write('levels\\n')\n"
                                "shutil.copy(os.path.join(here, 'unstruc'), 'unstruc')\n"
                                "open('boogie', 'w').write('Converged at iteration 3\\nSolution converged\\n')\n")
        turned = self.turned_column()
        out = os.path.join(self.d, "out")

        def run_dir(name, cells, lines):
            return self.converged_run(os.path.join(out, name), ["T sweep flow", "F 2 YHWMHX"] + lines, cells,
                                      levels=True)
        base = run_dir("base-flow-flow1", flow_cells(self.g), ["K 1 2000"])
        with open(os.path.join(base, "result.end")) as f, open(os.path.join(self.d, "base.end"), "w") as g:
            g.write(f.read())
        with open(os.path.join(self.d, "unstruc")) as f:
            unstruc = f.read()
        row_dir = run_dir("K3-0.3-flow1", turned, ["K 1 2000", "K 3 0.3 0.3 0.3 0.05 0.3 0.3"])
        with open(os.path.join(self.d, "unstruc"), "w") as f:
            f.write(unstruc)

        def rec():
            return row_record("K3-0.3", "flow", "flow1", row_dir, "K 3 0.3 0.3 0.3 0.05 0.3 0.3")
        r = rec()
        sweep.compare_base([r], out)  # no program: the finding as the oracle gives it
        self.assertTrue(r["verdict"].startswith("FINDING: base"), r["verdict"])
        self.assertIn("1 columns upstream", r["base"])
        r = rec()
        sweep.compare_base([r], out, fake, 2)
        self.assertEqual(r["verdict"], "ok", r["base"])
        self.assertTrue(r["base"].startswith("ok 0.00e+00 (two steady flows: 1 columns upstream"), r["base"])
        self.assertTrue(os.path.exists(os.path.join(row_dir + sweep.FROM_BASE, "result.end")))
        # the runs continued are kept and judged again without the program
        r = rec()
        sweep.compare_base([r], out)
        self.assertEqual(r["verdict"], "ok", r["base"])
        # the base goes back to its own flow from the row's field: the finding stands
        open(os.path.join(self.d, "back"), "w").close()
        for e in (sweep.FROM_BASE, sweep.BASE_FROM_ROW):
            shutil.rmtree(row_dir + e)
        r = rec()
        sweep.compare_base([r], out, fake, 2)
        self.assertTrue(r["verdict"].startswith("FINDING: base"), r["verdict"])
        self.assertIn("the base from the row's field leaves it", r["base"])
        # a row of other equations (the depth-averaged driver) is judged by its own rule, without
        # runs from the other's field: its column turned in the free stream is a finding
        model_dir = os.path.join(out, "F68-3-flow1")
        shutil.copytree(row_dir, model_dir, ignore=shutil.ignore_patterns("started.from"))
        r = dict(rec(), id="F68-3", dir=model_dir, lines="F 68 3")
        sweep.compare_base([r], out, fake, 2)
        self.assertTrue(r["verdict"].startswith("FINDING: base"), r["verdict"])
        self.assertIn("depth-averaged", r["base"])
        self.assertIn("1 columns upstream in the free stream", r["base"])
        self.assertFalse(os.path.exists(model_dir + sweep.FROM_BASE))

    def test_a_base_that_keeps_the_rows_flow_more_slowly_is_given_the_iterations(self):
        # flow150906 (seed 1009447): the base keeps the row's eddy from the row's field, but its
        # epsilon settles there in 2 221 to 2 366 iterations, not in the row's 2 000. A stand-in
        # program keeps the field it starts from and converges after `need` iterations (the base's
        # equations, no "F 70 0"; the row's converge at once); unconverged it says so, as the program
        # does. Given the iterations it needs the base keeps the row's flow: two steady flows; one
        # that does not settle in them, or the base that does not even keep it, leaves the finding.
        import sweep
        fake = stand_in_program(self.d,
                                "import re\n"
                                "need = int(open(os.path.join(here, 'need')).read())\n"
                                "n = int(re.search(r'^K 1 (\\d+)', control, re.M).group(1))\n"
                                "if 'F 70 0' in control: need = 1\n"
                                "back = os.path.exists(os.path.join(here, 'back')) and 'F 70 0' not in control\n"
                                "shutil.copy(os.path.join(here, 'base.end') if back else 'result', 'result.end')\n"
                                "shutil.copy(os.path.join(here, 'unstruc'), 'unstruc')\n"
                                "open('bedres.t', 'w').write('levels\\n')\n"
                                "open('boogie', 'w').write('Converged at iteration %d\\nSolution converged\\n' % need\n"
                                "    if n >= need else 'Solution not converged after %d iterations, largest residual 9.6e-03\\n' % n)\n")
        out = os.path.join(self.d, "out")
        dirs = {}
        for name, cells, lines in (("base-flow-flow1", flow_cells(self.g), ["K 1 2000"]),
                                   ("F70-0-flow1", self.turned_column(), ["K 1 2000", "F 70 0"])):
            dirs[name] = self.converged_run(os.path.join(out, name), ["T sweep flow", "F 2 YHWMHX"] + lines, cells, levels=True)
        shutil.copy(os.path.join(dirs["base-flow-flow1"], "result.end"), os.path.join(self.d, "base.end"))
        row = dirs["F70-0-flow1"]
        for need, back, verdict, words in (
                (2366, False, "ok", "two steady flows: 1 columns upstream (down to -0.50 m/s"),
                (9000, False, "FINDING: base", "the base from the row's field does not converge"),
                (2366, True, "FINDING: base", "the base from the row's field leaves it")):
            for e in os.listdir(out):  # the runs from one start of the last case
                if e.startswith("F70-0-flow1-"):
                    shutil.rmtree(os.path.join(out, e))
            with open(os.path.join(self.d, "need"), "w") as f:
                f.write("%d\n" % need)
            if back:
                open(os.path.join(self.d, "back"), "w").close()
            r = row_record("F70-0", "flow", "flow1", row, "F 70 0")
            sweep.compare_base([r], out, fake, 2)
            self.assertTrue(r["verdict"].startswith(verdict), (need, back, r["base"]))
            self.assertIn(words, r["base"])
            self.assertIn("K 1 %d" % sweep.LONGER_ITERATIONS, sweep.control_lines(row + sweep.BASE_FROM_ROW + sweep.LONGER))
            # the row from the base's field converged at once: not run again
            self.assertFalse(os.path.exists(row + sweep.FROM_BASE + sweep.LONGER))
            if verdict == "ok":
                self.assertIn("the base from the row's field given 8000 iterations", r["base"])
                # kept and judged again without the program
                r.update(verdict="ok", base="-")
                sweep.compare_base([r], out)
                self.assertEqual(r["verdict"], "ok", r["base"])

    def test_map_field_onto_its_own_grid_keeps_every_value_and_flux(self):
        # The start a row on another grid is continued from: on the same grid the field and its
        # fluxes come back as they were, so the run starts at its own residuals.
        res = write_result(self.d, "result.end", flow_cells(self.g), along_flux(self.g))
        cols = [None] + [(1, 1)] * (len(self.g.cells) - 1)
        cells, fluxes = orc.map_field(self.g, res, cols, self.g, cols, res.flux)
        self.assertEqual(cells, [[res.fields[k][c] for k in "uvwkep"] for c in range(1, len(self.g.cells))])
        self.assertEqual(fluxes, res.flux[1:])
        # a face of the other grid that src has not: the density times the mean velocity of its
        # two cells through its area (u = 0.5 + ... over a face 1 m x 0.5 m across the flow)
        other = [q * 0.5 for q in res.flux]
        g2 = orc.read_unstruc(os.path.join(self.d, "unstruc"))
        g2.points = [None] + [(x + 0.25, y, z) for x, y, z in g2.points[1:]]  # no face centre in common
        cells2, fluxes2 = orc.map_field(self.g, res, cols, g2, cols, other)
        for s in range(1, len(g2.surfaces)):
            c1, c2 = g2.surfaces[s][4:6]
            if c1 > 0 and c2 > 0:
                area = orc.face_vector(g2, s)
                want = 1000.0 * sum(0.5 * (cells2[c1 - 1][n] + cells2[c2 - 1][n]) * area[n] for n in range(3))
                self.assertAlmostEqual(fluxes2[s - 1], want)
            else:
                self.assertEqual(fluxes2[s - 1], other[s])

    def test_grid_line_sections_count_a_split_face_once(self):
        flux = [0.0] + along_flux(self.g)
        pts = {(i, j): ((i - 1) * DX, (j - 1) * DY) for i in range(1, NX + 2) for j in range(1, NY + 2)}
        cols = orc.cell_columns(self.g, pts)
        # A face across the flow listed again as its two halves (upper and lower), each with
        # half its flux, as a column with several neighbours lists them: counted once.
        s = next(k for k in range(1, len(self.g.surfaces)) if flux[k] and self.g.surfaces[k][4] and self.g.surfaces[k][5])
        p = [self.g.points[q] for q in self.g.surfaces[s][:4]]
        zlo, zhi = min(q[2] for q in p), max(q[2] for q in p)
        mid = 0.5 * (zlo + zhi)
        new = []
        for q in p:
            self.g.points.append((q[0], q[1], mid))
            new.append(len(self.g.points) - 1)
        low = [q if self.g.points[q][2] < mid else n for q, n in zip(self.g.surfaces[s][:4], new)]
        high = [q if self.g.points[q][2] > mid else n for q, n in zip(self.g.surfaces[s][:4], new)]
        for half in (low, high):
            self.g.surfaces.append(tuple(half) + tuple(self.g.surfaces[s][4:6]))
            flux.append(0.5 * flux[s])
        self.assertTrue(orc.section_verdict(orc.grid_line_sections(self.g, flux, cols), Q, 1e-3).ok)

    def test_restart_fails_on_a_field_or_a_bed_level_off(self):
        cells = flow_cells(self.g)
        a = write_result(self.d, "whole", cells, along_flux(self.g))
        self.assertTrue(orc.restart(a, a).ok)
        big = max(math.sqrt(c[0] ** 2 + c[1] ** 2 + c[2] ** 2) for c in cells)
        b = write_result(self.d, "cont", flow_cells(self.g, (3, 1, 2e-3 * big)), along_flux(self.g))
        self.assertFalse(orc.restart(a, b).ok)
        cols = {(1, 1): (1, 5.0, 6.0, 0, 0)}
        self.assertFalse(orc.restart(a, a, cols, {(1, 1): (1, 5.00002, 6.0, 0, 0)}).ok)

    def test_a_sediment_restart_fails_on_its_bed_movement_layers_or_suspension(self):
        # Under F 255 2 the grid's bed stays and the bed's change is the accumulated movement
        # (the plane): a continued run whose plane, layers or suspended sand part from the
        # uninterrupted run's has not continued it, whatever its levels and flow say. Bed-cell
        # line: cell, bottom cell, roughness, then per layer its thickness and size fractions;
        # "con2res.new" rows: the total and each size per cell.
        a = write_result(self.d, "whole", flow_cells(self.g), along_flux(self.g))
        cols = {(1, 1): (1, 5.0, 6.0, 0.0, -0.0040), (1, 2): (1, 5.0, 6.0, 0.0, 0.0021)}
        layers = [[1, 1, 0.02, 0.05, 0.6, 0.4, 19.7, 0.5, 0.5]]
        sand = [None, [3e-4, 2e-4, 1e-4], [1e-4, 6e-5, 4e-5]]
        cases = (  # the continued run's plane at (1, 1), its layers, its sand; holds
            (-0.0040, layers, sand, True),
            (-0.0040 + 2e-6, layers, sand, True),  # within the written digits
            (-0.0045, layers, sand, False),  # 0.5 mm more eroded
            (-0.0040, [[1, 1, 0.02, 0.05, 0.5, 0.5, 19.7, 0.5, 0.5]], sand, False),  # the top layer's mix
            (-0.0040, [[1, 1, 0.02, 0.0, 0.0, 0.0, 19.75, 0.5, 0.5]], sand, False),  # two layers made one
            (-0.0040, layers, [None, [3e-4, 1.9e-4, 1.1e-4], [1e-4, 6e-5, 4e-5]], False),  # a size's sand
            (-0.0040, layers, sand[:2], False))  # a cell without its sand
        for plane, beds, cont, ok in cases:
            mine = dict(cols)
            mine[(1, 1)] = cols[(1, 1)][:4] + (plane,)
            v = orc.restart(a, a, cols, mine, beds=(layers, beds), suspension=(sand, cont))
            self.assertIs(v.ok, ok, (plane, beds, cont, v.note))
        # With the sizes, a layer is judged by the sand it holds: the fractions of a layer of no
        # thickness are no sand, and a 1.5 mm layer whose mix moved by 4e-5 holds 6e-8 m more of
        # a size; two lower layers made one (9.88 m + 9.90 m of other mixes) are another bed.
        two = [[47, 94, 0.0, 0.02, 0.05, 0.0, 0.89, 0.11, 9.879, 0.5004, 0.4996, 9.8975, 0.5, 0.5]]
        cases = (  # the continued run's bed-cell line; holds
            ([47, 94, 0.0, 0.02, 0.05, 0.0, 0.0, 1.0, 9.879, 0.5004, 0.4996, 9.8975, 0.5, 0.5], True),
            ([47, 94, 0.0, 0.02, 0.05, 0.0, 0.89, 0.11, 9.879, 0.50044, 0.49956, 9.8975, 0.5, 0.5], False),
            ([47, 94, 0.0, 0.02, 0.05, 0.0, 0.0, 0.0, 0.0, 0.8932, 0.1068, 19.7765, 0.5002, 0.4998], False))
        for line, ok in cases:
            self.assertIs(orc.restart(a, a, beds=(two, [line], 2)).ok, ok, line)
        thin = [[58, 239, 0.0, 0.02, 0.024, 0.001548, 0.584059, 0.415941, 19.8, 0.5, 0.5]]
        moved = [[58, 239, 0.0, 0.02, 0.024, 0.001548, 0.584099, 0.415901, 19.8, 0.5, 0.5]]
        self.assertTrue(orc.restart(a, a, beds=(thin, moved, 2)).ok)
        self.assertFalse(orc.restart(a, a, beds=(thin, moved)).ok)  # (raw fractions without the sizes)
        eroded = {(1, 1): (1, 5.0, 6.0, 0.0, -0.0045), (1, 2): cols[(1, 2)]}
        self.assertIn("bed movement 5.00e-04 m", orc.restart(a, a, cols, eroded).note)
        # a broken restart's figure is the distance that broke it (the one furthest past its
        # limit), the fields' own figure beside it in the note, as the other oracles give theirs
        self.assertEqual(orc.restart(a, a, cols, eroded).cell(),
                         "BROKEN 5.00e-04 (bed movement 5.00e-04 m; the fields 0.00e+00)")
        v = orc.restart(a, a, cols, eroded, beds=(layers, [[1, 1, 0.02, 0.05, 0.6, 0.4, 19.7002, 0.5, 0.5]]))
        self.assertIs(v.ok, False)
        self.assertAlmostEqual(v.figure, 5e-4, places=12)  # (the layers 2e-4 m off, less past 1e-5)
        v = orc.restart(a, a, suspension=(sand, [None, [3e-4, 2e-4, 1e-4], [1e-4, 5e-5, 5e-5]]))
        self.assertFalse(v.ok)
        self.assertAlmostEqual(v.figure, 1e-5 / 2e-4, places=9)  # of the largest size concentration

    def test_restart_of_a_free_surface_fails_on_a_water_level_2_mm_off(self):
        a = write_result(self.d, "whole", flow_cells(self.g), along_flux(self.g))
        whole = {(1, 1): (1, 5.0, 6.0, 0, 0), (1, 2): (0, 7.0, 7.0, 0, 0)}
        near = {(1, 1): (1, 5.0, 6.0005, 0, 0), (1, 2): (0, 7.0, 7.0, 0, 0)}
        self.assertTrue(orc.restart(a, a, levels=(whole, near)).ok)
        off = {(1, 1): (1, 5.0, 6.002, 0, 0), (1, 2): (0, 7.0, 7.0, 0, 0)}
        self.assertFalse(orc.restart(a, a, levels=(whole, off)).ok)
        self.assertEqual(orc.restart(a, a, levels=(whole, off)).cell(), "BROKEN 2.00e-03 (levels 2.00e-03 m; the fields 0.00e+00)")

    def test_restart_through_resultb_reads_the_binary_layout_and_fails_on_a_field_off(self):
        # The same flow written as text and as "resultb": seven arrays of raw doubles, element 0
        # first; the binary one read back stands where the text one does, one velocity 2e-3 of the
        # fastest off fails, and a file one value short (a cut file, another grid) reads as none.
        import struct
        cells, flux = flow_cells(self.g), along_flux(self.g)
        a = write_result(self.d, "whole", cells, flux)
        n, m = len(cells), len(flux)

        def binary(name, cs):
            arrays = [[0.0] + [c[k] for c in cs] for k in range(6)] + [[0.0] + list(flux)]
            path = os.path.join(self.d, name)
            with open(path, "wb") as f:
                for arr in arrays:
                    f.write(struct.pack("=%dd" % len(arr), *arr))
            return path

        b = orc.read_resultb(binary("resultb", cells), n, m)
        self.assertEqual(len(b.fields["u"]), n + 1)
        self.assertEqual(b.flux[1:], list(flux))
        self.assertTrue(orc.restart(a, b).ok)
        big = max(math.sqrt(c[0] ** 2 + c[1] ** 2 + c[2] ** 2) for c in cells)
        off = orc.read_resultb(binary("resultb.off", flow_cells(self.g, (3, 1, 2e-3 * big))), n, m)
        self.assertFalse(orc.restart(a, off).ok)
        self.assertIsNone(orc.read_resultb(binary("resultb", cells), n + 1, m))

    def test_water_volume_of_a_channel_by_hand(self):
        # 3 x 2 grid points 4 m x 2 m apart: two columns of 8 m2. The first 1 m deep at every
        # corner, the second with one corner dry (below its bed): 8 + 8 * 0.75 = 14 m3.
        pts = {(i, j): (4.0 * i, 2.0 * j) for i in range(3) for j in range(2)}
        lev = {k: (0.0, 1.0) for k in pts}
        lev[(2, 1)] = (1.2, 1.0)
        self.assertAlmostEqual(orc.corner_volume(pts, lev), 14.0, places=12)
        self.assertTrue(orc.water_volume(14.0, 14.0 * (1 + 5e-4)).ok)
        self.assertFalse(orc.water_volume(14.0, 14.0 * (1 + 2e-3)).ok)

    def test_smooth_surface_fails_on_a_point_off_its_neighbours(self):
        cols = {(i, j): (1, 0.0, 2.0 - 0.001 * i, 0, 0) for i in range(1, 8) for j in range(1, 6)}
        self.assertTrue(orc.smooth_surface(cols).ok)
        cols[(4, 3)] = (1, 0.0, cols[(4, 3)][2] + 0.05, 0, 0)  # 5 cm over 2 m depth: limit 4 cm
        self.assertFalse(orc.smooth_surface(cols).ok)
        self.assertTrue(orc.smooth_surface(cols, 3.0).ok)  # 1.25 times the limit
        cols[(4, 3)] = (1, 0.0, cols[(4, 3)][2] + 0.09, 0, 0)  # 14 cm: 3.5 times
        self.assertFalse(orc.smooth_surface(cols, 3.0).ok)

    def test_smooth_surface_judges_a_bed_and_its_mirror_image_alike_beside_dry_ground(self):
        # 7 x 7 grid points 2 m deep, one point dry two lines across from a point 5 cm up (next to
        # the first line of i, so only its line across judges it): the point lies as near the
        # water's edge on the bed as on its mirror image (j -> 8 - j)
        def bed(up, dry):
            cols = {(i, j): (1, 0.0, 2.0, 0, 0) for i in range(1, 8) for j in range(1, 8)}
            cols[up] = (1, 0.0, 2.05, 0, 0)
            cols[dry] = (1, 2.0, 2.0, 0, 0)
            return cols
        here = orc.surface_roughness(bed((2, 4), (2, 6)))
        image = orc.surface_roughness(bed((2, 4), (2, 2)))
        self.assertAlmostEqual(here, image, places=12)
        self.assertAlmostEqual(image, 0.625, places=9)  # the line along beside it: 2.5 cm of 4 cm

    def test_a_held_outlet_level_is_held_by_the_reference_column_of_a_steady_run(self):
        # The rows "@held": the outflow column (3, 2) of a 3 x 3 point bed at the level the run
        # starts with there (0.9 m deep). A steady run reads no "timei" and holds the level by
        # its reference column on that column: the sweep writes it none, and the oracle judges
        # the level at the end against the one held (within 5 mm), steady or transient.
        import sweep
        b = dict(outlet=(3, 2), q=1.2, ni=3, nj=3)

        def points(path, outlet_up=0.0):
            with open(path, "w") as f:
                for i in range(1, 4):
                    for j in range(1, 4):
                        up = outlet_up if i >= 2 else 0.0
                        f.write("%d %d %f %f %f %f\n" % (i, j, 2.0 * i, 1.0 * j, 9.1 - 0.001 * i, 10.0 - 0.001 * i + up))
        for lines, series in ((["F 36 2", "@held"], False), (["F 36 11", "@held", "F 33 0.8 20"], True)):
            d = os.path.join(self.d, "held-%s" % series)
            os.makedirs(d)
            points(os.path.join(d, "koosurf"))
            sweep.row_files(d, b, dict(lines=lines))
            self.assertEqual(os.path.exists(os.path.join(d, "timei")), series)
            with open(os.path.join(d, "held.level")) as f:
                i, j, level = f.read().split()
            self.assertEqual((int(i), int(j)), (3, 2))
            self.assertAlmostEqual(float(level), 10.0 - 0.0025, places=6)  # the mean of its corners
            for up, ok in ((0.0, True), (0.004, True), (0.04, False), (-0.04, False)):
                points(os.path.join(d, "koosurf.t"), up)
                v = orc.held_level(orc.read_koosurf(os.path.join(d, "koosurf.t")), (3, 2), float(level))
                self.assertEqual(v.ok, ok, (series, up, v.cell()))
                # the nearer of the column's mean and its outflow side's (0.5 mm lower on the slope)
                self.assertAlmostEqual(v.figure, min(abs(up), abs(up - 0.0005)), places=6)

    def test_a_verdict_judged_again_names_the_mirror_images_end_once(self):
        import sweep
        r = dict(code="-1/0", converged=False, mirror="BROKEN (ends -1, the mirror image ends 0)")
        self.assertEqual(sweep.reverdict(r), "FINDING: mirror (ends -1, the mirror image ends 0)")
        r = dict(code="0/0", converged=True, mirror="BROKEN 1.25e-03 (the row from the image's mirrored field leaves it)")
        self.assertEqual(sweep.reverdict(r), "FINDING: mirror")

    def test_images_that_end_otherwise_where_nothing_converges_are_a_row_of_the_table(self):
        # One image diverges, the other ends 0 "not converged": a finding unless the bed's base
        # does not converge either and neither image of the row converged.
        import sweep
        said = {True: "Solution converged after 300 iterations\n", False: "Solution not converged after 2000 iterations\n"}
        cases = (  # base, base's image, row's image, transient, a finding
            (False, False, False, False, False),
            (True, False, False, False, False),
            (True, True, False, False, True),
            (False, False, True, False, True),
            (False, False, False, True, True))
        for n, (base, base_image, image, trans, finding) in enumerate(cases):
            out = os.path.join(self.tmp.name, "case%d" % n)
            for name, ok in (("base-surface-bed", base), ("base-surface-bed_mirror", base_image),
                             ("F36-3-bed", False), ("F36-3-bed_mirror", image)):
                os.makedirs(os.path.join(out, name))
                with open(os.path.join(out, name, "boogie"), "w") as f:
                    f.write(said[ok])
            r = dict(id="F36-3", lines="F 36 3" + ("; F 33 0.8 20" if trans else ""), bed="bed", code="-1/0",
                     dir=os.path.join(out, "F36-3-bed"), kind="surface", converged=False,
                     mirror="BROKEN (ends -1, the mirror image ends 0)")
            r["verdict"] = sweep.reverdict(r)
            sweep.mirror_ends_where_nothing_converges([r], out)
            self.assertEqual(r["verdict"].startswith("FINDING: mirror"), finding, (n, r["verdict"], r["mirror"]))

    def test_standard_step_keeps_the_normal_depth_of_a_uniform_channel(self):
        # 26 lines 6 m apart of a channel 8 m wide, the bed falling 1/1000, Strickler 45,
        # frictionless walls (the bed alone wets), 3.5 m3/s: the normal depth h solves
        # 3.5 = 45 x 8 h x h^(2/3) x 0.001^(1/2), h = (3.5 / (45 x 8 x 0.0316228))^(3/5) =
        # 0.30744^0.6 = 0.49279 m. From the outlet at that depth every line keeps it.
        h = (3.5 / (45.0 * 8.0 * math.sqrt(0.001))) ** 0.6
        self.assertAlmostEqual(h, 0.49279, places=5)
        pts = sill_channel(0.0)
        lines = sorted({i for i, _ in pts})
        z = orc.standard_step([orc.section_of(pts, i) for i in lines], [6.0] * 25, 3.5, 45.0, pts[(26, 3)][2] + h)
        for n, i in enumerate(lines):
            self.assertAlmostEqual(z[n] - pts[(i, 3)][2], h, delta=2e-4)

    def test_standard_step_over_a_sill_dips_as_the_docs_channel(self):
        # The channel of docs/free-surface.md "Over a sill and a pit" (150 m x 8 m, the outlet at
        # 10.75 m, 0.90 m deep): the step's dip at the line after the crest (i = 14) is -0.35,
        # -0.72, -1.53 and -4.49 cm over sills 0.20, 0.28, 0.36 and 0.45 m high, and the largest
        # departure 0.27, 0.67, 1.74 and 6.99 times the limit, as measured there.
        for scale, dip, times in ((0.7, -0.35, 0.27), (1.0, -0.72, 0.67), (1.3, -1.53, 1.74), (1.6, -4.49, 6.99)):
            pts = sill_channel(scale)
            cols = step_levels(pts)
            z = {i: cols[(i, 3)][2] for i in range(1, 27)}
            self.assertAlmostEqual(100.0 * (z[14] - 0.5 * (z[13] + z[15])), dip, delta=0.006)
            worst = max(abs(z[i] - 0.5 * (z[i - 1] + z[i + 1])) / max(0.005, 0.02 * (z[i] - pts[(i, 3)][2]))
                        for i in range(2, 26))
            self.assertAlmostEqual(worst, times, delta=0.06 * times)

    def test_the_step_takes_the_runs_discharge_and_roughness(self):
        # Strickler 50 unless W 1 says otherwise; a positive roughness height ks of F 16 gives
        # 26 / ks^(1/6): 0.05 m -> 26 / 0.60696 = 42.836. The discharge of inflow group 1.
        import sweep
        self.assertEqual(sweep.roughness_of(["T x", "F 237 1 3.566"]), 50.0)
        self.assertEqual(sweep.roughness_of(["W 1 30"]), 30.0)
        self.assertAlmostEqual(sweep.roughness_of(["W 1 30", "F 16 0.05"]), 42.836, places=3)
        self.assertEqual(sweep.roughness_of(["W 1 30", "F 16 -2"]), 30.0)
        self.assertEqual(sweep.inflow_of(["F 237 2 1.0", "F 237 1 3.566"]), 3.566)
        self.assertIsNone(sweep.inflow_of(["K 1 2000"]))

    def test_smooth_surface_over_a_sill_is_judged_against_the_standard_step(self):
        # A right surface over a sill 0.45 m high on a channel 0.9 m deep: the standard step itself,
        # level across. Its crest stands 6.9 times the limit off its neighbours along the flow,
        # which the flat judgement calls rough; against the step's own departures it is smooth.
        pts = sill_channel(1.6)
        cols = step_levels(pts)
        step = orc.step_departures(pts, cols, 3.5, 45.0)
        self.assertFalse(orc.smooth_surface(cols).ok)
        self.assertGreater(orc.smooth_surface(cols).figure, 6.0)
        v = orc.smooth_surface(cols, 1.0, step)
        self.assertTrue(v.ok, v.note)
        self.assertLess(v.figure, 1e-6)
        # A dip of 2 cm put into it at the crest, and one upstream where the step is even, stand
        # out by their own size.
        for i in (14, 6):
            dipped = dict(cols)
            for j in range(1, 6):
                c = dipped[(i, j)]
                dipped[(i, j)] = (c[0], c[1], c[2] - 0.02) + c[3:]
            v = orc.smooth_surface(dipped, 1.0, orc.step_departures(pts, dipped, 3.5, 45.0))
            self.assertFalse(v.ok, "dip at line %d" % i)
            limit = max(0.005, 0.02 * (dipped[(i, 3)][2] - dipped[(i, 3)][1]))
            self.assertGreater(v.figure, 0.99 * 0.02 / limit)
        # Across the flow the step is level: a point off its neighbours across is judged flat.
        off = dict(cols)
        c = off[(14, 3)]
        off[(14, 3)] = (c[0], c[1], c[2] + 0.02) + c[3:]
        v = orc.smooth_surface(off, 1.0, step)
        self.assertFalse(v.ok)

    def test_smooth_surface_of_a_transient_run_beyond_the_steady_surface_it_continues(self):
        # 7 x 5 grid points 0.2 m deep (limit 5 mm), the water falling 1 mm a line. A transient
        # run that continues a steady surface is judged by what it adds to the point's own
        # departure there: a trough 1 cm deep at the start deepened to 1.6 cm is 6 mm (1.2 times)
        # beyond it, where a flat judgement sees 3.2 times; a trough or a hump the start did not
        # have stands out by its own size. The bed's mirror image (j -> 6 - j) is judged alike.
        def surface(dips, at):
            cols = {(i, j): (1, 0.0, 0.2 - 0.001 * i, 0, 0) for i in range(1, 8) for j in range(1, 6)}
            cols[at] = (1, 0.0, cols[at][2] + dips, 0, 0)
            return cols
        cases = [  # start's dip, end's dip (m), the figure by hand (of the limit), within 3 times
            (-0.010, -0.016, 1.2, True),
            (0.0, -0.016, 3.2, False),
            (-0.010, -0.026, 3.2, False),
            (-0.010, +0.016, 3.2, False),
            (-0.010, -0.008, 0.0, True),
        ]
        for start_dip, end_dip, hand, ok in cases:
            for at in ((4, 2), (4, 4)):
                start = {k: c[2] for k, c in surface(start_dip, at).items()}
                v = orc.smooth_surface(surface(end_dip, at), 3.0, None, start)
                self.assertEqual(v.ok, ok, (start_dip, end_dip, at, v.figure, v.note))
                self.assertAlmostEqual(v.figure, hand, places=6)
            flat = orc.smooth_surface(surface(end_dip, (4, 2)), 3.0)
            self.assertAlmostEqual(flat.figure, abs(end_dip) / 0.005, places=6)

    def test_the_steady_start_of_a_transient_run_is_its_bedres_with_a_result_of_time_zero(self):
        # The sweep hands the surface oracle the start levels of a transient run whose "result"
        # is of time 0 (a steady start); a run continued from a transient state, a steady row and
        # a restart row get none.
        import sweep
        d = tempfile.mkdtemp()
        try:
            with open(os.path.join(d, "bedres"), "w") as f:
                f.write("Results from KORVU 2.0, iter = 400\nK 4 3 5 1 0 0.5 2\n"
                        "2 2 1.0 9.1 9.95 -10.0 0.0\n3 2 3.0 9.2 9.93 -10.0 0.0\n")
            transient = {"lines": ["F 36 2", "F 33 1 20"], "kind": "surface"}
            for seconds, row, want in ((0.0, transient, {(2, 2): 9.95, (3, 2): 9.93}),
                                       (59.1, transient, None),
                                       (0.0, {"lines": ["F 36 2"], "kind": "surface"}, None),
                                       (0.0, dict(transient, kind="restart"), None)):
                with open(os.path.join(d, "result"), "w") as f:
                    f.write(" %f seconds\nResults, iter = 4000\n" % seconds)
                self.assertEqual(sweep.steady_start_levels(d, row), want, (seconds, row))
        finally:
            shutil.rmtree(d)

    def test_mirror_levels_within_what_the_runs_promise(self):
        # Each converged steady run (its surface updates, then "Solution converged") promises its
        # levels within 1 mm of their steady levels, or a tenth of its smallest cell height where
        # that is less: a run and its image may stand the sum apart.
        settled = "Iter: 300\nFree surface: 12 updates, 11 regrids, last level change 0.00010 m\nSolution converged\n"
        moving = "Iter: 2000\nSolution not converged after 2000 iterations, largest residual 2e-3\n" \
                 "Free surface: 40 updates, 40 regrids, last level change 0.00300 m\n"
        self.assertEqual(orc.settled_updates(settled), 12)
        self.assertEqual(orc.settled_updates(moving), 0)
        self.assertEqual(orc.level_tolerance(self.g), 1e-3)  # cells 0.5 m high
        path = os.path.join(self.d, "thin")
        with open(path, "w") as f:
            f.write(make_channel.channel(NX, NY, NZ, DX, DY, 0.008, discharge=Q))
        thin = orc.read_unstruc(path)
        self.assertAlmostEqual(orc.level_tolerance(thin), 4e-4)  # cells 4 mm high
        a = {(i, j): (i, j, 0.0, 1.0 + 0.01 * i) for i in range(1, 5) for j in range(1, 4)}
        image = {(i, j): (i, j, 0.0, a[(i, 4 - j)][3]) for i in range(1, 5) for j in range(1, 4)}
        image[(2, 1)] = (2, 1, 0.0, image[(2, 1)][3] + 0.0015)
        src = lambda i, j: (i, 4 - j)  # noqa: E731
        self.assertFalse(orc.mirror_levels(a, image, src).ok)  # 1.5 mm against the sweep's 1 mm
        promise, why = orc.level_promise(settled, settled, self.g, self.g)
        self.assertAlmostEqual(promise, 2e-3)
        self.assertIn("settled", why)
        self.assertTrue(orc.mirror_levels(a, image, src, promise).ok)
        # Not converged, or without surface updates, nothing is promised: the sweep's 1 mm.
        self.assertEqual(orc.level_promise(settled, moving, self.g, self.g), (1e-3, ""))
        self.assertEqual(orc.level_promise(settled, "Solution converged\n", self.g, self.g), (1e-3, ""))
        # Beyond the promise it is broken; on thin cells the promise is tighter than 1 mm.
        image[(2, 1)] = (2, 1, 0.0, image[(2, 1)][3] + 0.001)
        self.assertFalse(orc.mirror_levels(a, image, src, promise).ok)
        image[(2, 1)] = (2, 1, 0.0, a[(2, 3)][3] + 0.0009)
        self.assertTrue(orc.mirror_levels(a, image, src).ok)
        thin_promise, _ = orc.level_promise(settled, settled, thin, thin)
        self.assertFalse(orc.mirror_levels(a, image, src, thin_promise).ok)

    def test_mirror_pair_of_settled_surfaces_matches_cells_moved_with_their_levels(self):
        # Two steady runs that settled (each within 1 mm of its levels) on a bed that is its own
        # mirror image, the second's surface 1.5 mm higher everywhere and its cells with it, the
        # same flow: within what the runs promise, the cells matched within the levels' distance.
        # The old judgement (levels within 1 mm, cells within 1 mm) broke it; 2.5 mm still breaks.
        import copy
        import sweep
        settled = "Free surface: 12 updates, 11 regrids, last level change 0.00010 m\nSolution converged\n"
        res = write_result(self.d, "a.end", flow_cells(self.g), along_flux(self.g))

        def run(name, rise):
            d = os.path.join(self.d, name)
            os.makedirs(d)
            with open(os.path.join(d, "boogie"), "w") as f:
                f.write(settled)
            with open(os.path.join(d, "koosurf.t"), "w") as f:
                for i in range(1, NX + 2):
                    for j in range(1, NY + 2):
                        f.write("%d %d %f %f %f %f\n" % (i, j, (i - 1) * DX, (j - 1) * DY, 0.0, DEPTH + rise))
            g = copy.deepcopy(self.g)
            g.points = [None] + [(p[0], p[1], p[2] + rise) for p in g.points[1:]]
            return dict(dir=d, bed="straight", kind="surface", grid=g, res=res, out=dict(converged=True))
        row = dict(id="F36-4", lines=["F 36 4"], note="", kind="surface")
        a = run("a", 0.0)
        v = sweep.mirror_pair(a, run("b", 0.0015), row, "straight", NY * DY)
        self.assertTrue(v.ok, v.note)
        self.assertIn("within 2.00e-03", v.note)
        v = sweep.mirror_pair(a, run("c", 0.0025), row, "straight", NY * DY)
        self.assertFalse(v.ok)
        self.assertIn("levels 2.50e-03 m apart (2.00e-03 promised", v.note)

    def test_mirror_pair_of_a_transient_run_from_unsettled_starts_is_a_figure(self):
        # A transient run from the bed's steady surfaces where those did not converge: the two
        # starts stand 4e-2 of the mean speed apart themselves, at other points of the swing of a
        # flow that does not settle (a base that does not converge is a row of the table, not a
        # finding), so the run's mirror is a figure beside theirs. The old judgement, 1e-2 of the
        # mean speed whatever the starts, broke it (F 36 0, 3, 5, 20 and F 224 on surface129948
        # and surface394736, 5.03e-2 to 9.08e-2 from starts 4.15e-2 and 0.32 apart); from starts
        # that converged 5e-2 breaks as before.
        import sweep
        cells = flow_cells(self.g)
        speed = mean_speed(cells)
        c = next(k for k in range(1, len(self.g.cells)) if self.g.centre(k)[1] < NY * DY / 2 - 0.1)

        def case(name, bed, apart):
            d = os.path.join(self.d, name, "%s-%s" % (name, bed))
            os.makedirs(d)
            with open(os.path.join(d, "koosurf.t"), "w") as f:
                for i in range(1, NX + 2):
                    for j in range(1, NY + 2):
                        f.write("%d %d %f %f %f %f\n" % (i, j, (i - 1) * DX, (j - 1) * DY, 0.0, DEPTH))
            res = write_result(d, "result.end", flow_cells(self.g, (c, 0, apart * speed)), along_flux(self.g))
            return d, dict(dir=d, bed=bed, kind="surface", grid=self.g, res=res, out=dict(converged=False))

        def starts(name, apart, said):
            for bed, dv in (("surface123", 0.0), ("surface123_mirror", apart)):
                st = os.path.join(self.d, name, "surfbase-" + bed)
                os.makedirs(st)
                with open(os.path.join(st, "boogie"), "w") as f:
                    f.write(said)
                with open(os.path.join(self.d, "unstruc")) as f, open(os.path.join(st, "unstruc"), "w") as g:
                    g.write(f.read())
                write_result(st, "result", flow_cells(self.g, (c, 0, dv * speed)), along_flux(self.g))
                with open(os.path.join(st, "koosurf.t"), "w") as f:
                    for i in range(1, NX + 2):
                        for j in range(1, NY + 2):
                            f.write("%d %d %f %f %f %f\n" % (i, j, (i - 1) * DX, (j - 1) * DY, 0.0, DEPTH))
        row = dict(id="F36-5-t", lines=["F 36 5", "F 33 1 20", "K 1 100"], note="", kind="surface")
        unsettled = "Free surface: 394 updates, 7 regrids, last level change 0.00014 m\nnot converged\n"
        for name, start, run, said, ok in (("near", 0.04, 0.05, unsettled, None), ("far", 0.04, 0.09, unsettled, None),
                                           ("settled", 0.0, 0.05, "Solution converged\n", False)):
            starts(name, start, said)
            _, a = case(name, "surface123", 0.0)
            _, b = case(name, "surface123_mirror", run)
            v = sweep.mirror_pair(a, b, row, "surface123", NY * DY)
            self.assertEqual(v.ok, ok, (name, v.cell()))
            self.assertAlmostEqual(v.figure, run, places=6)
            if name != "settled":
                self.assertIn("the steady starts not converged, 4.00e-02 apart: ", v.note)

    def test_images_that_end_otherwise_from_unsettled_starts_are_judged_from_one_start(self):
        # A transient row on a river bed starts each image from its own steady surface. Where
        # those did not converge (a swing whose residuals stay near 1e5 and part between the
        # images after 70 iterations), the images start from different flows and may end
        # otherwise (-13 and -1 on drawn bed surface896025): the image is run again from the
        # bed's start mirrored, and only where it then ends otherwise than the bed is it a
        # finding (without a program to run, a figure of the table). From converged starts, and
        # on a row that starts from none, an image that ends otherwise is a finding.
        import sweep
        said = {True: "Solution converged\n", False: "Solution not converged after 4000 iterations\n"}
        transient = ["F 36 2", "F 33 1 20", "K 1 100"]
        for name, rid, lines, settled, again, finding in (
                ("unsettled, not run again", "F36-2-t", transient, (False, False), None, False),
                ("unsettled, alike from one start", "F36-2-t", transient, (False, False), -13, False),
                ("unsettled, apart from one start", "F36-2-t", transient, (False, False), -1, True),
                ("one unsettled", "F36-5-t", ["F 36 5", "F 33 1 20", "K 1 100"], (True, False), -13, False),
                ("settled", "F36-2-t", transient, (True, True), -13, True),
                ("steady", "F36-2", ["F 36 2"], (False, False), -13, True)):
            work = os.path.join(self.d, name)
            for bed, ok in zip(("surface123", "surface123_mirror"), settled):
                os.makedirs(os.path.join(work, "surfbase-" + bed))
                with open(os.path.join(work, "surfbase-" + bed, "boogie"), "w") as f:
                    f.write(said[ok])
            codes = {"surface123": -13, "surface123_mirror": -1}
            row = dict(id=rid, lines=lines, note="", kind="surface", beds=["surface123"])
            real = sweep.one_run, sweep.image_from_bed_start
            sweep.one_run = lambda batch, work, row, bedname, part="": dict(
                dir=os.path.join(work, "%s-%s" % (row["id"], bedname)), code=codes[bedname], secs=1.0, out={},
                grid=None, res=None, bed=bedname, kind="surface")
            sweep.image_from_bed_start = lambda batch, work, bedname, image, width, d: again
            try:
                r, = sweep.run_row("korvu-batch", work, row)
            finally:
                sweep.one_run, sweep.image_from_bed_start = real
            self.assertEqual(r["code"], "-13/-1", name)
            self.assertEqual(sweep.verdict(r["code"], r["out"]).startswith("FINDING"), finding,
                             (name, sweep.verdict(r["code"], r["out"])))
            self.assertIn("ends -13, the mirror image ends -1", r["out"]["mirror"].note, name)
        # Both images end 0 from unsettled starts: their own pair is a figure beside the starts'
        # difference, and the image from the bed's start must end 0 as well.
        own = sweep.orc.Verdict(None, 2.3e-2, "the steady starts not converged, 3.06e+00 apart: 2.28e-02")
        m = dict(dir=os.path.join(self.d, "F36-0-t-surface123_mirror"))
        real = sweep.image_from_bed_start
        try:
            for again, ok in ((None, None), (-1, False)):
                sweep.image_from_bed_start = lambda batch, work, bedname, image, width, d: again
                v = sweep.mirror_from_bed_start("korvu-batch", self.d, {}, m, {}, "surface123", "surface123_mirror",
                                                NY * DY, own)
                self.assertIs(v.ok, ok, again)
                if again is not None:
                    self.assertIn("ends -1 from the bed's start mirrored", v.note)
        finally:
            sweep.image_from_bed_start = real

    def test_the_image_from_the_bed_start_takes_its_levels_and_field(self):
        # The image's run from the bed's steady start: the grid points' levels of the bed's
        # "bedres" at the mirrored points (the rest of the image's own file kept), the grid made
        # from them by a run of no step, and the bed's field carried onto that grid with v turned.
        import sweep
        work = self.d
        levels = {(i, j): 10.0 + 0.01 * i + 0.001 * j for i in range(1, NX + 2) for j in range(1, NY + 2)}
        for bed, turn in (("surface123", False), ("surface123_mirror", True)):
            st = os.path.join(work, "surfbase-" + bed)
            os.makedirs(st)
            with open(os.path.join(st, "bedres"), "w") as f:
                f.write("Results from KORVU 2.0, iter = 4000\nK %d %d 2 1 6 0.9 24\n" % (NX + 1, NY + 1))
                for (i, j), z in sorted(levels.items()):
                    f.write("%d %d 0.0 9.0 %.6f -10.000000 0.000000\n" % (i, j, 10.0 if turn else z))
                f.write("1 1 0.000000 0.019771 0.000000 0 1 0 1\n")
            with open(os.path.join(self.d, "unstruc")) as f, open(os.path.join(st, "unstruc"), "w") as g:
                g.write(f.read())
            with open(os.path.join(st, "koosurf"), "w") as f:
                for i in range(1, NX + 2):
                    for j in range(1, NY + 2):
                        f.write("%d %d %f %f %f %f\n" % (i, j, (i - 1) * DX, (j - 1) * DY, 0.0, DEPTH))
            # the bed's field crosses the channel (v 0.2 m/s towards the image's side)
            cells = [[u, v + (0.0 if turn else 0.2), w, k, e, pr] for u, v, w, k, e, pr in flow_cells(self.g)]
            write_result(st, "result", cells, along_flux(self.g))
        d = os.path.join(work, "F36-5-t-surface123_mirror")
        os.makedirs(d)
        with open(os.path.join(work, "surfbase-surface123", "koosurf")) as f, open(os.path.join(d, "koosurf"), "w") as g:
            g.write(f.read())
        with open(os.path.join(d, "control"), "w") as f:
            f.write("F 36 5\nF 33 1 20\nK 1 100\n")
        seen = []

        def fake_run(batch, e, control, timeout):
            # the grid run writes the grid it made (here the bed's own) and its state at step 0
            seen.append((os.path.basename(e), [l for l in control if l.startswith("K 1 ")]))
            if e.endswith(".grid"):
                for name in ("unstruc",):
                    with open(os.path.join(work, "surfbase-surface123", name)) as f, open(os.path.join(e, name), "w") as g:
                        g.write(f.read())
                with open(os.path.join(e, "result")) as f, open(os.path.join(e, "result.0000"), "w") as g:
                    g.write(f.read())
            return -13, 0.1
        real = sweep.run_case
        sweep.run_case = fake_run
        try:
            code = sweep.image_from_bed_start("korvu-batch", work, "surface123", "surface123_mirror", NY * DY, d)
        finally:
            sweep.run_case = real
        self.assertEqual(code, -13)
        self.assertEqual(seen, [("F36-5-t-surface123_mirror-from-bed.grid", ["K 1 0"]),
                                ("F36-5-t-surface123_mirror-from-bed", ["K 1 100"])])
        e = d + sweep.FROM_BED
        with open(os.path.join(e, "bedres")) as f:
            rows = [l.split() for l in f]
        got = {(int(p[0]), int(p[1])): float(p[4]) for p in rows if len(p) == 7 and p[0].isdigit()}
        self.assertEqual(len(got), len(levels))
        for (i, j), z in got.items():
            self.assertAlmostEqual(z, levels[(i, NY + 2 - j)], places=6, msg=(i, j))
        self.assertEqual(rows[-1][:2], ["1", "1"])  # the image's own bed-cell lines kept
        res = orc.read_result(os.path.join(e, "result"))
        want = flow_cells(self.g)  # u even and v odd across the channel: the image of the bed's own
        for c in range(1, len(self.g.cells)):
            self.assertAlmostEqual(res.fields["u"][c], want[c - 1][0], places=6)
            self.assertAlmostEqual(res.fields["v"][c], want[c - 1][1] - 0.2, places=6, msg="v turned")

    def test_a_cell_sized_eddy_viscosity_turns_a_column_behind_a_sill_only(self):
        # F 24 3 takes k and epsilon of every cell from the wall law at half the cell's
        # horizontal size: on flow917889 (a sill across the width) it turned the second column
        # behind the crest upstream at -0.67 m/s (base mean 0.44 m/s), the same from the base's
        # field and on twelve levels, gone on the bed refined twice each way. The shipped
        # standing lines cover that, and neither a faster column nor a bed without a sill.
        import sweep
        entries = sweep.read_standing()

        def rec(bed, speed):
            base = ("BROKEN 1.00e+00 (the turbulence model F 24 3 takes another eddy viscosity; 1 columns "
                    "upstream in the free stream (down to -%.2f m/s, base mean 0.44 m/s))" % speed)
            r = dict(id="F24-3", bed=bed, lines="F 24 3", code="0/0", dir=os.path.join(self.d, "F24-3-" + bed))
            r.update({k: "-" for k in sweep.ORACLES})
            r["base"] = base
            r["verdict"] = "FINDING: base"
            return r
        for bed, speed, stands in (("flow917889", 0.67, True), ("flow917889_mirror", 0.67, True),
                                   ("flow917889", 0.80, False), ("flow16867", 0.67, False)):
            got = sweep.standing_of(rec(bed, speed), entries)
            self.assertEqual(got is not None, stands, "%s at -%.2f m/s" % (bed, speed))

    def test_unbounded_schemes_behind_a_sill_stand_on_their_own_bed_only(self):
        # Second-order upwind, QUICK and third-order upwind turn the column behind a sill's
        # downstream slope upstream on flow895563's coarse grid (-0.43 m/s at most, base mean
        # 0.38 m/s), a column that the bed refined twice and four times each way does not hold.
        # The shipped standing line covers those rows there and on the mirror image, and neither
        # a faster column, a bounded scheme, nor another bed.
        import sweep
        entries = sweep.read_standing()

        def rec(row, setting, bed, speed):
            base = ("BROKEN 1.00e+00 (the convection scheme %s is less diffusive than the power law of "
                    "the base (K 6 0); 1 columns upstream in the free stream (down to -%.2f m/s, base mean "
                    "0.38 m/s); not the edge of the bed's eddy (1 columns upstream in the free stream): not "
                    "judged refined)" % (setting, speed))
            r = dict(id=row, bed=bed, lines=setting, code="0/0", dir=os.path.join(self.d, row + "-" + bed))
            r.update({k: "-" for k in sweep.ORACLES})
            r["base"] = base
            r["verdict"] = "FINDING: base"
            return r
        for row, setting, bed, speed, stands in (
                ("K6-1", "K 6 1 1 1 0 0 0", "flow895563", 0.36, True),
                ("K6-1-ke", "K 6 1 1 1 0 1 1", "flow895563_mirror", 0.35, True),
                ("K6-10", "K 6 10 10 10 0 0 0", "flow895563", 0.43, True),
                ("K6-11", "K 6 11 11 11 0 0 0", "flow895563_mirror", 0.41, True),
                ("K6-10", "K 6 10 10 10 0 0 0", "flow895563", 0.50, False),
                ("K6-13", "K 6 13 13 13 0 0 0", "flow895563", 0.36, False),
                ("K6-10", "K 6 10 10 10 0 0 0", "flow895564", 0.43, False)):
            got = sweep.standing_of(rec(row, setting, bed, speed), entries)
            self.assertEqual(got is not None, stands, "%s on %s at -%.2f m/s" % (row, bed, speed))

    def test_standing_findings_leave_the_findings_list_within_their_figure(self):
        # A finding that a standing line covers (its row, bed kind and oracle, its figure at most
        # the line's largest, the boogie line where the rule acted) goes to standing.md with its
        # rule and docs line; above the largest, without the boogie line, or with another oracle
        # broken besides, it stays a finding.
        import sweep
        entries = [dict(row="^F348-[12]$", bed="flow+blocks2", oracle="mirror", largest="1.7e-2", rule="one link",
                        docs="docs/grids.md: column ties at the middle of the join as well",
                        boogie=r"^Warning: F 348: column \d+ of block 1 lies midway"),
                   dict(row="^F113-4$", bed="sed2", oracle="base", largest="speed 1.4", rule="the clip",
                        docs="docs/flow.md: The clipped face-flux forms F 113 4 and 7", boogie="-")]
        d = os.path.join(self.d, "F348-1-flow123+blocks2")
        os.makedirs(d)
        with open(os.path.join(d, "boogie"), "w") as f:
            f.write("In kread\nWarning: F 348: column 4 of block 1 lies midway between columns 12 and 13\n")

        def rec(rid, bed, **cells):
            r = dict(id=rid, bed=bed, lines="", code="0/0", dir=os.path.join(self.d, "%s-%s" % (rid, bed)))
            r.update({k: "-" for k in sweep.ORACLES})
            r.update(cells)
            r["verdict"] = "FINDING: " + ", ".join(cells)
            return r
        self.assertTrue(sweep.bed_kind_matches("flow+blocks2", "flow123+blocks2"))
        self.assertFalse(sweep.bed_kind_matches("flow+blocks2", "flow123"))
        self.assertTrue(sweep.bed_kind_matches("sed2", "sed2_mirror"))
        # a drawn bed by its own name: that bed and its mirror image, no other bed of its kind
        self.assertTrue(sweep.bed_kind_matches("flow451442", "flow451442"))
        self.assertTrue(sweep.bed_kind_matches("flow451442", "flow451442_mirror"))
        self.assertFalse(sweep.bed_kind_matches("flow451442", "flow451443"))
        self.assertFalse(sweep.bed_kind_matches("flow451442", "flow451442+blocks2"))
        within = rec("F348-1", "flow123+blocks2", mirror="BROKEN 1.20e-02")
        self.assertEqual([k for k, _, _ in sweep.standing_of(within, entries)], ["mirror"])
        self.assertIsNone(sweep.standing_of(rec("F348-1", "flow123+blocks2", mirror="BROKEN 2.00e-02"), entries))
        self.assertIsNone(sweep.standing_of(rec("F348-1", "flow123+blocks2", mirror="BROKEN 1.20e-02",
                                                discharge="BROKEN 2.00e-03"), entries))
        self.assertIsNone(sweep.standing_of(rec("F348-1", "flow9+blocks2", mirror="BROKEN 1.20e-02"), entries))
        self.assertIsNone(sweep.standing_of(rec("F64-9", "flow123+blocks2", mirror="BROKEN 1.20e-02"), entries))
        # the base oracle by its fastest column upstream over the base's mean speed
        base = "BROKEN 1.00e+00 (1 columns upstream (down to -0.37 m/s, base mean 0.34 m/s))"
        self.assertAlmostEqual(sweep.standing_figure("speed", base), 0.37 / 0.34)
        self.assertIsNotNone(sweep.standing_of(rec("F113-4", "sed2", base=base), entries))
        self.assertIsNone(sweep.standing_of(rec("F113-4", "sed2", base=base.replace("-0.37", "-0.50")), entries))
        # a pair parted by how it ended: the image's end from the bed's start mirrored too, the same
        self.assertEqual(sweep.standing_figure("ends", "BROKEN (ends -1, the mirror image ends -13)"), 0.0)
        self.assertEqual(sweep.standing_figure(
            "ends", "BROKEN (ends -1, the mirror image ends -13 from the bed's start mirrored (-13 from its own))"), 0.0)
        self.assertIsNone(sweep.standing_figure("ends", "BROKEN 2.00e-02 (ends -1, the mirror image ends -13)"))
        # "both ends": both images stopped, each by its own boogie line naming the rule
        stop = "BROKEN (ends -1, the mirror image ends -13 from the bed's start mirrored (-13 from its own))"
        self.assertEqual(sweep.standing_figure("both ends", stop), 0.0)
        self.assertIsNone(sweep.standing_figure("both ends", "BROKEN (ends -1, the mirror image ends 0)"))
        self.assertIsNone(sweep.standing_figure("both ends", "BROKEN (ends 0, the mirror image ends -13 from the bed's "
                                                             "start mirrored (0 from its own))"))
        both = [dict(row="^F36-7-t$", bed="surface", oracle="mirror", largest="both ends 0", rule="two checks",
                     docs="docs/free-surface.md: A transient run of F 36 7, which moves the levels",
                     boogie=r"of F 36 7 grid point \d+ \d+ stands|F 36 = 7 moves the levels")]
        for name, text in (("surface5", "Error in surface update: ... of F 36 7 grid point 9 4 stands 0.0608 m\n"),
                           ("surface5_mirror", "Balance failed: water volume ... F 36 = 7 moves the levels to ...\n")):
            os.makedirs(os.path.join(self.d, "F36-7-t-" + name))
            with open(os.path.join(self.d, "F36-7-t-" + name, "boogie"), "w") as f:
                f.write(text)
        pair = rec("F36-7-t", "surface5", mirror=stop)
        pair["code"] = "-1/-13"
        self.assertIsNotNone(sweep.standing_of(pair, both))
        with open(os.path.join(self.d, "F36-7-t-surface5_mirror", "boogie"), "w") as f:
            f.write("Error: something else\n")  # the image stopped by another cause: not the rule's
        self.assertIsNone(sweep.standing_of(pair, both))
        # "bed": a sediment mirror cell by its bed's figure while its flow holds, or its cells part
        # where the moved grids do; a flow broken beyond 5e-2 of the mean speed is no bed's drift
        cell = "BROKEN 8.22e-03 (bed plane 2.04e-03 m apart at 12 3 of the image, 8.22e-03 of the change 0.248 m; %s)"
        self.assertAlmostEqual(sweep.standing_figure("bed", cell % "the flow BROKEN 1.10e-02"), 8.22e-3)
        self.assertAlmostEqual(sweep.standing_figure("bed", cell % "the flow ok 2.00e-09"), 8.22e-3)
        self.assertAlmostEqual(sweep.standing_figure("bed", cell % "the flow BROKEN inf (1 cells without a mirror cell)"),
                               8.22e-3)
        self.assertAlmostEqual(sweep.standing_figure("bed", cell % "the flow BROKEN inf (cell counts 586 and 585)"), 8.22e-3)
        self.assertIsNone(sweep.standing_figure("bed", cell % "the flow BROKEN 2.49e-01"))
        # a docs line no longer found is no reason
        gone = [dict(entries[1], docs="docs/flow.md: words the page does not hold")]
        self.assertIsNone(sweep.standing_of(rec("F113-4", "sed2", base=base), gone))
        recs = [within, rec("F348-1", "flow123+blocks2", mirror="BROKEN 2.00e-02")]
        sweep.write_standing(recs, self.d, entries)
        self.assertTrue(recs[0]["verdict"].startswith("STANDING: mirror (docs/grids.md:"))
        self.assertTrue(recs[1]["verdict"].startswith("FINDING"))
        self.assertIn("mirror beyond its standing 1.7e-2 of docs/grids.md:", recs[1]["verdict"])
        with open(os.path.join(self.d, "standing.md")) as f:
            text = f.read()
        self.assertIn("one link", text)
        self.assertEqual(text.count("\n"), 1)

    def test_a_stop_stands_where_both_images_name_the_rule_within_its_figure(self):
        # A run that ends -13 on both images with no oracle broken stands apart where a standing
        # line of oracle "exit" names its rule: the line in the boogie of the run and of its mirror
        # image alike, the larger figure (the line's first group) at most the largest. Named on one
        # image only, or beyond the largest, the run keeps its verdict, which says why.
        import sweep
        entries = [dict(row="^F37-1\\+F255-[013-5]$", bed="*", oracle="exit", largest="share 30",
                        rule="the edge lowering", docs="docs/sediment.md: F 222 1 lowers an outflow edge point",
                        boogie=r"^Balance failed: .*lowered the outflow edge by [-+.0-9e]+ m3 "
                               r"\([-+.0-9e]+ kg, ([-+.0-9e]+) % of the booked change\)")]
        said = ("Balance failed: bed volume -0.000934 m3 (limit 2.7e-05 m3) at the grid's bed: ...; the outflow edge "
                "rule F 222 1 (the default) lowered the outflow edge by 0.000929 m3 (1.231 kg, %s %% of the booked "
                "change) where the sediment had deposited\n")

        def run(rid, bed, code, lines):
            r = dict(id=rid, bed=bed, lines="F 37 1; F 255 0", code=code, verdict="ends %s" % code,
                     dir=os.path.join(self.d, "%s-%s" % (rid, bed)))
            r.update({k: "-" for k in sweep.ORACLES})
            for image, line in zip((r["dir"], r["dir"] + "_mirror"), lines):
                os.makedirs(image)
                with open(os.path.join(image, "boogie"), "w") as f:
                    f.write("Time: 500.000000 seconds\n" + (said % line if line else "Balance failed: sediment size 1\n"))
            return r
        alike = run("F37-1+F255-0", "sediment123", "-13/-13", ("27.6", "27.7"))
        hits = sweep.standing_of(alike, entries)
        self.assertEqual([k for k, _, _ in hits], ["exit"])
        self.assertAlmostEqual(hits[0][2], 27.7)
        one = run("F37-1+F255-1", "sediment123", "-13/-13", ("27.6", None))
        beyond = run("F37-1+F255-3", "sediment123", "-13/-13", ("27.6", "31.0"))
        other = run("F37-2+F255-0", "sediment123", "-13/-13", ("27.6", "27.6"))
        apart = run("F37-1+F255-4", "sediment123", "-13/0", ("27.6", None))
        apart["verdict"] = "FINDING: mirror (ends -13, the mirror image ends 0)"
        for r in (one, beyond, other, apart):
            self.assertIsNone(sweep.standing_of(r, entries), r["id"])
        recs = [alike, one, beyond, other, apart]
        sweep.write_standing(recs, self.d, entries)
        self.assertTrue(alike["verdict"].startswith("STANDING: exit (docs/sediment.md:"), alike["verdict"])
        self.assertIn("named on one image only", one["verdict"])
        self.assertIn("exit 31 beyond its standing share 30", beyond["verdict"])
        self.assertEqual(other["verdict"], "ends -13/-13")
        self.assertTrue(apart["verdict"].startswith("FINDING: mirror"))
        with open(os.path.join(self.d, "standing.md")) as f:
            text = f.read()
        self.assertEqual(text, "- F37-1+F255-0 (F 37 1; F 255 0) on sediment123, exit -13/-13: exit -13/-13 at 27.7, "
                               "standing to share 30: the edge lowering (%s)\n" % sweep.docs_line(entries[0]["docs"]))

    def test_a_pair_stands_on_any_drawn_surface_bed_where_the_second_column_is_named(self):
        # F 36 21 with F 323 2 takes column jend / 2 of the first grid line as its second column,
        # which is never the mirror of itself, and says so at its first update. The standing lines
        # of the row cover its mirror cell on every drawn surface bed whose boogie (of either
        # image) holds that note, whether the pair ends apart ("BROKEN (ends -1, the mirror image
        # ends 0)") or with different fields, even different cell counts ("BROKEN inf"); without
        # the note (a second reference column given), on another row, or with the water oracle
        # broken besides, it stays a finding.
        import sweep
        table = [e for e in sweep.read_standing() if e["row"] == "^F36-21-t\\+F323-2$"]
        self.assertEqual(len(table), 2)
        note = ("Note: F 323 2 takes column 2 3 as its second column, column jend / 2 of block 1's first grid line "
                "(no second reference cell), one column or one and a half off the middle towards j = 1: it is not "
                "the mirror of itself, so a bed and its mirror image across the channel move their levels by "
                "different columns\n")
        stop = ("Error, dry upstream/downstream surface3: F 323 2 moves the levels only while the reference column "
                "and a second column both hold water, and the second column, column 2 3 (without a second reference "
                "cell, column jend / 2 of block 1's first grid line), holds no cells\n")

        def run(name, cell, texts, **more):
            r = dict(id="F36-21-t+F323-2", bed="surface%s" % name, lines="F 36 21; F 323 2", code="-1/0",
                     dir=os.path.join(self.d, "F36-21-t+F323-2-surface%s" % name))
            r.update({k: "-" for k in sweep.ORACLES})
            r["mirror"] = cell
            r.update(more)
            r["verdict"] = "FINDING: mirror (%s)" % cell[len("BROKEN ("):-1] if cell.startswith("BROKEN (") \
                else "FINDING: mirror"
            for image, text in zip((r["dir"], r["dir"] + "_mirror"), texts):
                os.makedirs(image)
                with open(os.path.join(image, "boogie"), "w") as f:
                    f.write("Iter: 10, Resid: 2.1e-03\n" + text)
            return r
        cases = [  # bed, mirror cell, the two images' boogie, other cells, stands
            ("160829", "BROKEN (ends -1, the mirror image ends 0)", (note + stop, note), {}, True),
            ("139770", "BROKEN (ends -13, the mirror image ends 0)", (note + "Balance failed: water\n", note), {}, True),
            ("101224", "BROKEN inf (cell counts 498 and 500)", (note, note), {}, True),
            ("101225", "BROKEN 2.65e-03", ("", note), {}, True),
            ("1", "BROKEN (ends -1, the mirror image ends 0)", ("Error in continuity\n", ""), {}, False),
            ("2", "BROKEN 1.21e-03", ("", ""), {}, False),
            ("3", "BROKEN 1.21e-03", (note, note), dict(volume="BROKEN 3.0e-02"), False),
        ]
        for name, cell, texts, more, stands in cases:
            r = run(name, cell, texts, **more)
            hit = sweep.standing_of(r, table)
            self.assertEqual(hit is not None, stands, name)
            if stands:
                self.assertEqual([k for k, _, _ in hit], ["mirror"], name)
        named = run("4", "BROKEN inf (cell counts 498 and 500)", (note, note))
        self.assertIsNone(sweep.standing_of(dict(named, id="F36-21+F323-2"), table))
        self.assertIsNone(sweep.standing_of(dict(named, bed="flow4"), table))

    def test_grid_levels_stand_on_any_drawn_flow_bed_where_a_level_runs_without_its_last_line_across(self):
        # A grid level of F 152 3 and above that runs without the last line across (an odd count of
        # lines j) leaves out the columns beside one bank of a bed and beside the other of its
        # mirror image, and says so: the standing line covers the mirror cell of every F 152 row on
        # every drawn flow bed whose boogie holds that note for a line j, up to its largest figure.
        # A note for a line i only (shared by both images), no note, a figure beyond the largest
        # or another oracle broken besides stays a finding.
        import sweep
        table = [e for e in sweep.read_standing() if e["row"].startswith("^F152")]
        self.assertEqual(len(table), 1)
        across = ("Note: F 152: grid level 3 runs without its last grid line j = 10 of block 1 (9 grid lines j, not a "
                  "multiple of 2), whose columns have no cell on that level; they lie beside one bank of the bed and "
                  "beside the other on its mirror image across the channel, so the level is not its own mirror image\n")
        along = ("Note: F 152: grid level 3 runs without its last grid line i = 17 of block 1 (15 grid lines i, not a "
                 "multiple of 2), whose columns have no cell on that level; the level keeps the lines along the reach "
                 "alike on a bed and its mirror image across it\n")

        def rec(rid, name, cell, text, **more):
            r = dict(id=rid, bed="flow%s" % name, lines="F 152 3", code="0/0",
                     dir=os.path.join(self.d, "%s-flow%s" % (rid, name)))
            r.update({k: "-" for k in sweep.ORACLES})
            r["mirror"] = cell
            r.update(more)
            r["verdict"] = "FINDING: " + ", ".join(k for k in sweep.ORACLES if "BROKEN" in str(r[k]))
            for image in (r["dir"], r["dir"] + "_mirror"):
                os.makedirs(image)
                with open(os.path.join(image, "boogie"), "w") as f:
                    f.write("In kread\n" + text + "Grid level 3: continuity residual of the start field 1.7\n")
            return r
        cases = [  # row, bed, mirror cell, boogie, other cells, stands
            ("F152-3", "881946", "BROKEN 1.45e+00", across, {}, True),
            ("F152-4", "987711", "BROKEN 1.88e+00", across, {}, True),
            ("F152-3", "12", "BROKEN 1.45e+00", along, {}, False),
            ("F152-3", "13", "BROKEN 1.45e+00", "", {}, False),
            ("F152-3", "14", "BROKEN 2.50e+00", across, {}, False),
            ("F152-3", "15", "BROKEN 1.45e+00", across, dict(discharge="BROKEN 2.0e-03"), False),
            ("F64-9", "16", "BROKEN 1.45e+00", across, {}, False),
        ]
        for rid, name, cell, text, more, stands in cases:
            r = rec(rid, name, cell, text, **more)
            self.assertEqual(sweep.standing_of(r, table) is not None, stands, name)
        self.assertFalse(sweep.bed_kind_matches(table[0]["bed"], "surface881946"))

    def test_the_standing_table_names_a_docs_line_for_every_entry(self):
        import sweep
        entries = sweep.read_standing()
        self.assertGreater(len(entries), 0)
        for e in entries:
            self.assertIsNotNone(sweep.docs_line(e["docs"]), e["docs"])
            self.assertIn(e["oracle"], sweep.STANDING_ORACLES)
            if e["oracle"] == "exit":
                # the figure of a stop is the first group of its boogie line
                self.assertGreaterEqual(re.compile(e["boogie"]).groups, 1)
            float(e["largest"].split()[-1])
            re.compile(e["row"])
            if e["boogie"] != "-":
                re.compile(e["boogie"])
            # the rule in the program's own terms, as every page of the repository
            self.assertNotRegex(e["rule"].lower(), r"\bpart\b|\bspec")

    def transient_run(self, name, shares, rises, step=10.0, remade=0):
        """A transient run of the tiny channel written as the sweep has it write (every time step
        numbered, STEP_WRITES): step n carries shares[n] of the inflow through every face across
        the flow, and the points of the inflow line stand rises[n] m above the start after it
        (rises[0] the start; only the first column, upstream of every section, stores water). The
        end's write follows the last step's at its time. Returns the run's directory after
        `keep_steps`, and its end state. remade: the steps before it ran on another grid (a face
        more, numbered otherwise)."""
        import sweep
        d = os.path.join(self.d, name)
        os.makedirs(d)
        unstruc = os.path.join(self.d, "unstruc")
        with open(unstruc) as f, open(os.path.join(d, "unstruc"), "w") as g:
            g.write(f.read())
        pts = {(i, j): ((i - 1) * DX, (j - 1) * DY) for i in range(1, NX + 2) for j in range(1, NY + 2)}

        def levels(rise):
            return {k: (0.0, DEPTH + (rise if k[0] == 1 else 0.0)) for k in pts}

        def koosurf(path, lev):
            with open(path, "w") as f:
                f.write("".join("%d %d %.6f %.6f %.6f %.6f\n" % (k + pts[k] + lev[k]) for k in sorted(pts)))

        def bedres(path, lev):
            with open(path, "w") as f:
                f.write("Results from KORVU 2.0, iter = 1\nK %d %d %d 1 0 0.9 0\n" % (NX + 2, NY + 2, NZ))
                f.write("".join("%d %d 1 %.14f %.14f -10.0 0.0\n" % (k + lev[k]) for k in sorted(pts)))
        koosurf(os.path.join(d, "koosurf"), levels(0.0))
        bedres(os.path.join(d, "bedres"), levels(rises[0]))
        steps = len(shares)
        with open(os.path.join(d, "control"), "w") as f:
            f.write("F 36 11\nF 33 %g 20\nK 1 %d\n%s\n" % (step, steps, sweep.STEP_WRITES))
        cells = flow_cells(self.g)
        base = along_flux(self.g)
        # the numbered files: each step's result with the levels before it moved them, then the end's
        for n in range(steps + 1):
            a = shares[min(n, steps - 1)]
            write_result(d, "result.%04d" % n, cells, [a * q for q in base] + ([Q] if n < remade else []),
                         step * min(n + 1, steps))
            bedres(os.path.join(d, "bedres.%04d" % n), levels(rises[min(n, steps)]))
        koosurf(os.path.join(d, "koosurf.t"), levels(rises[-1]))
        sweep.keep_steps(d, 0, step)
        return d, orc.read_result(os.path.join(d, "result.end"))

    def test_transient_sections_are_the_water_passed_over_the_run(self):
        # The sections of a transient run are judged by the water that passed each grid line over
        # the run against what the groups brought less what the columns up to it gained, as any
        # right answer keeps it. The old oracle took the last step's flux against the run's mean
        # storage, or the last step alone: both part from the balance of a rule that takes up a
        # column's balance over some steps (rbank, F 36 11, 120 s: 5.2 % and 4.6 % where the
        # water passed over the run keeps 1.1 %).
        import sweep
        b = dict(q=Q / 1000.0)
        row = dict(lines=["F 36 11", "F 33 10 20", "K 1 3"])
        area = NY * DX * DY  # the first column's plan area; the inflow line's points are half its corners
        # 1.05, 0.98, 0.94 of the inflow, 0.99 over the run: the first column gains 1 % of the
        # inflow over the 30 s, all of it in the last step (the levels lag the flux)
        gained = 0.01 * Q * 30.0 / 1000.0
        d, res = self.transient_run("lags", [1.05, 0.98, 0.94], [0.0, 0.0, 0.0, 2.0 * gained / area])
        self.assertEqual(sorted(f for f in os.listdir(d) if sweep.NUMBERED.match(f)), [])
        self.assertTrue(os.path.exists(os.path.join(d, "bedres.laststep")))
        v = sweep.discharge(d, orc.read_unstruc(os.path.join(d, "unstruc")), res, b, row, False)
        self.assertTrue(v.ok, v.cell())
        self.assertLess(v.figure, 1e-6)
        self.assertIn("last step 3.00e-02", v.note)
        # the old oracle: the last step's sections against the run's mean storage, 5 % off
        pts = sweep.bed_points(d)
        cols = orc.cell_columns(self.g, pts)
        secs = orc.grid_line_sections(self.g, res.flux, cols)
        old = orc.section_verdict(secs, Q, 2e-2, True, {line: 0.01 * Q for line, _ in secs})
        self.assertFalse(old.ok)
        self.assertAlmostEqual(old.figure, 0.05, places=6)
        # 0.94, 0.96 and 1.00 of the inflow with the levels where they were: 3.3 % of the water lost
        # between the inflow and the sections while the last step carries the inflow (the old
        # oracle: ok)
        d, res = self.transient_run("loses", [0.94, 0.96, 1.0], [0.0, 0.0, 0.0, 0.0])
        v = sweep.discharge(d, orc.read_unstruc(os.path.join(d, "unstruc")), res, b, row, False)
        self.assertFalse(v.ok)
        self.assertAlmostEqual(v.figure, 0.1 / 3.0, places=6)
        self.assertIn("last step 0.00e+00", v.note)
        secs = orc.grid_line_sections(self.g, res.flux, cols)
        self.assertTrue(orc.section_verdict(secs, Q, 2e-2, True, {line: 0.0 for line, _ in secs}).ok)
        # a grid made again after the first step: its faces are numbered otherwise, and the balance
        # covers the two steps since (1.0 and 0.98 of the inflow, the first column gaining the
        # rest), from the levels they start from (the first step's 0.5 counts nowhere)
        gained = 0.01 * Q * 20.0 / 1000.0
        d, res = self.transient_run("remade", [0.5, 1.0, 0.98], [0.0, 0.3, 0.3, 0.3 + 2.0 * gained / area], remade=1)
        v = sweep.discharge(d, orc.read_unstruc(os.path.join(d, "unstruc")), res, b, row, False)
        self.assertTrue(v.ok, v.cell())
        self.assertLess(v.figure, 1e-6)
        self.assertIn("over the last 20.0 s (the grid made again at 10.0 s)", v.note)

    def test_a_grid_made_again_is_judged_over_the_last_minute(self):
        # A run that continues a steady flow keeps its sections over its whole run and over its
        # last minute. Where the grid was made again the files give neither the whole run nor its
        # start: the steps since the grid was made again began inside the flow's first swing (20 %
        # lent in the first step, given back in the next two), and judged over them a run whose
        # whole run and last minute both close came out 2.5 % off. The last minute is judged,
        # the steps since are a figure. Nine steps of 10 s, the grid made again after the first.
        import sweep
        b = dict(q=Q / 1000.0)
        row = dict(lines=["F 36 11", "F 33 10 20", "K 1 9"])
        cases = [
            # name, shares of the inflow per step, ok, figure (last minute), figure since the grid
            ("swing given back", [0.8, 1.12, 1.08] + [1.0] * 6, True, 0.0, 0.025),
            ("off over the last minute", [1.0] * 3 + [1.03] * 6, False, 0.03, 0.0225),
            ("off over the last minute, closed since", [1.0, 0.94, 0.94] + [1.025] * 6, False, 0.025, 0.00375),
        ]
        for name, shares, ok, figure, since in cases:
            with self.subTest(name):
                d, res = self.transient_run(name.replace(" ", "_").replace(",", ""), shares, [0.0] * 10, remade=1)
                self.assertTrue(os.path.exists(os.path.join(d, "flux.minute")))
                v = sweep.discharge(d, orc.read_unstruc(os.path.join(d, "unstruc")), res, b, row, False)
                self.assertEqual(v.ok, ok, v.cell())
                self.assertAlmostEqual(v.figure, figure, places=6)
                self.assertIn("over the last minute, 60.0 s (the grid made again at 10.0 s; over the 80.0 s "
                              "since %.2e" % since, v.note)

    def test_the_steps_of_a_run_are_its_numbered_results_one_a_time(self):
        # The end's write at the last step's time is no step; a step covers the time since the one
        # before; a run that stopped without its end's write keeps no "result.end".
        import sweep
        paths = []
        for n, t in enumerate([0.8, 1.6, 2.4, 2.4, 2.4]):
            paths.append(os.path.join(self.d, "result.%04d" % n))
            write_result(self.d, "result.%04d" % n, flow_cells(self.g), [float(n)] * 3, t)
        steps = orc.step_files(paths, 0.8)
        self.assertEqual([os.path.basename(p) for p, _ in steps], ["result.0000", "result.0001", "result.0002"])
        self.assertTrue(all(abs(dt - 0.8) < 1e-9 for _, dt in steps))
        flux, seconds = orc.mean_flux(steps)
        self.assertAlmostEqual(seconds, 2.4)
        self.assertAlmostEqual(flux[1], 1.0)
        stopped = os.path.join(self.d, "stopped")
        os.makedirs(stopped)
        for n, t in enumerate([0.8, 1.6]):
            write_result(stopped, "result.%04d" % n, flow_cells(self.g), [1.0] * 3, t)
        sweep.keep_steps(stopped, -1, 0.8)
        self.assertEqual(os.listdir(stopped), [])

    def test_finite_and_refusal(self):
        good, bad = os.path.join(self.d, "good"), os.path.join(self.d, "bad")
        with open(good, "w") as f:
            f.write("C 1 1.0 2.0 inflow\n")
        with open(bad, "w") as f:
            f.write("C 1 nan 2.0\n")
        self.assertTrue(orc.finite([good]).ok)
        self.assertFalse(orc.finite([good, bad]).ok)
        self.assertTrue(orc.refusal(1, "In kread\nError for F 37 in control\n", ("F 37",)).ok)
        self.assertTrue(orc.refusal(255, "Iter: 3\nCannot open file 'unstruc' for reading\n").ok)
        # A dump of numbers is no message, nor a bare sentence without a cause.
        self.assertFalse(orc.refusal(255, "In kread\nError 2, Cap(1) = 1.994783e+88\n").ok)
        # the lines a failed run writes at its end name a file, not the cause: the dump is still the last word
        self.assertFalse(orc.refusal(255, "Error 2, Cap(1) = 1.994783e+88\nWater level: 1.000000e+01\n"
                                          "The computation failed: its state is written to 'result.csh'; the restart "
                                          "file keeps the last good state\nThe computation failed: its state is not "
                                          "written to 'bedres.t', which keeps the last good state\n"
                                          "Have checked grid from cell 1 to 336\n").ok)
        self.assertTrue(orc.refusal(255, "Error 2, Cap(1) = 1.994783e+88\nThe water-flow computation diverged in "
                                         "iteration 4: the central coefficient of cell 1 in the U equation is "
                                         "1.994783e+88\nThe computation failed: its state is written to 'result.csh'\n").ok)
        self.assertFalse(orc.refusal(255, "Iter: 5\n1.0 2.0 3.0 4.0 nan 6.0\n").ok)
        self.assertFalse(orc.refusal(1, "In kread\nError\n").ok)
        self.assertFalse(orc.refusal(1, "In kread\nsomething else\n", ("F 37",)).ok)
        self.assertIsNone(orc.refusal(0, "").ok)

    def test_a_dump_of_cells_is_no_refusal(self):
        # A grid check's dump: a line per cell and face, each with more words than numbers
        dump = "".join("Error %d in grid for cell %d\n" % (code, c) for c in range(26, 146) for code in (4, 7))
        dump += "".join("Grid error for cell %d w, Ftype2[%d] = 0\n" % (c, 3 * c + 4) for c in range(600, 612))
        routine = "Have checked grid from cell 1 to 760\nHave checked grid from surface 1 to 2617\n"
        self.assertGreater(dump.count("\n"), 200)
        cases = [
            ("hundreds of dumped cells and no sentence", dump + routine, (), False),
            ("a sentence naming the data set above the dumped cells",
             "Warning: F 348: column 3 of block 1 lies midway between columns 4 and 5 of block 2\n"
             + "".join(dump.splitlines(True)[-3:]) + routine, ("F 348",), False),
            ("the grid checks' own closing line, which does not name the row's data set",
             dump + routine + "\nError: the generated grid fails the grid checks (480 errors above); no flow is "
             "computed on it\n", ("F 348",), False),
            ("one sentence naming the data set, both sides and what to use instead",
             "Generating grid with F 64 11 algorithm. \nError: F 348 2 joins the east faces of the first column of "
             "block 2 (grid line 2) to the west faces of the last column of block 1 (grid line 10), and these lines "
             "lie 3.978 m apart, so the blocks cannot be joined there; use F 348 1, which joins the last grid line "
             "of block 1 to the first grid line of block 2 (block 2 downstream of block 1)\n\n", ("F 348",), True),
            ("a divergence that names its cell inside the sentence",
             "Error 2, Cap(1) = 1.994783e+88\nThe water-flow computation diverged in iteration 4: the central "
             "coefficient of cell 1 in the U equation is 1.994783e+88\n", (), True),
        ]
        for name, text, keys, ok in cases:
            with self.subTest(name):
                self.assertEqual(orc.refusal(-1, text, keys).ok, ok)

    def test_a_dump_after_the_progress_lines_of_a_run_is_no_refusal(self):
        # The lines a run writes as it goes (the grid's size, a step's continuity, the generator's
        # name, the stop of the iterations) name a grid, a cell or a data set: with a dump of
        # numbers in place of the run's last lines they passed as its refusal
        progress = ("Generating grid with F 64 11 algorithm. \nGrid size: Cells: 558, Surfaces: 2011\n"
                    "Time: 300.000000. Continuity: Bedchange -111.25 kg, Inflow 54.378 kg, Outflow 145.85 kg, "
                    "Volume bed change -0.051333 m3\nSolution not converged after 2000 iterations\n")
        failed = ("The computation failed: its state is written to 'result.csh'; the restart file keeps the "
                  "last good state\n")
        cases = [
            ("a dump after the progress lines", progress + "Error 2, Cap(1) = 1.994783e+88\n", False),
            ("the same before the lines every failed run ends with", progress + "Max residual is 3.818194e+10\n"
             + failed, False),
            ("the control reader's refusal, more numbers than words",
             progress + "Error in control file: F 78 6 solves each size with coefficients of its own, which only "
             "the layered bed of F 37 3 has; F 37 is 2 here\nF 78, F 37: read 6 2, rule broken: F 78 5 to 9 only "
             "with F 37 3\n", True),
            ("a divergence named after the dump", progress + "Error 2, Cap(1) = 1.994783e+88\nError: the flow of "
             "the sediment run diverged in its time step 30 (300.0 s); largest residual 3.82e+10 in cell 107 of "
             "column (21, 3); a bed that fills its water column stops a run this way too\n"
             + failed, True),
        ]
        for name, text, ok in cases:
            with self.subTest(name):
                self.assertEqual(orc.refusal(-1, text).ok, ok)

    def test_a_two_block_row_without_its_program_is_a_sweep_error_not_a_finding(self):
        # A build with korvu-batch alone: the two-block rows came out as twelve "refusal BROKEN
        # (empty boogie)" findings and the sweep ended 0.
        import sweep
        with tempfile.TemporaryDirectory() as build, tempfile.TemporaryDirectory() as d:
            open(os.path.join(d, "koosurf2"), "w").close()
            with self.assertRaises(sweep.SweepCannotRun):
                sweep.run_case(os.path.join(build, "korvu-batch"), d, ["T x"], 10)


# A sediment run's files on a bed of 2 x 2 columns of 2 m x 1 m (points i, j = 1..3, bed 0, water
# 1 m, one cell per column), two sizes, the fixed bottom 0.1 m under the bed. At the start the
# control's bed holds in each column 2 m2 x 0.1 m x 0.5 (solid) x 2650 kg/m3 = 265 kg, half of each
# size: 530 kg of each size in all. At the end column (2, 2) (bed cell 1, cell 1) has gained 1 cm of
# size 1 in its lower layer: 2 m2 x 0.01 m x 0.5 x 2650 = 26.5 kg; the water holds 1e-3 of size 1
# in cell 1 (2 m3: 5.3 kg) and 5e-4 of size 2 in cell 2 (2.65 kg). Size 1: 40 kg in, 8.2 kg out;
# size 2: 10 kg in, 7.35 kg out.
SED_CONTROL = ["T sediment", "S 1 0.0005 0.07", "S 2 0.0002 0.025", "N 0 1 0.5", "N 0 2 0.5", "F 37 2", "F 255 2"]
SED_TABLE = """Time: 500.000000. Continuity: Bedchange 26.5 kg, Inflow 50 kg, Outflow 15.55 kg, Volume bed change 0.02 m3
Defect from erosion under non-movable bed: %s kg
Size  Inflow (kg) Outflow  Suspension BedLayerCh  Bedchange  Defect     Defect2    Def,PST    Def2,PST
   1              40             8.2             5.3            26.5            26.5          0          0          0          0
   2              10            7.35            2.65               0               0          0          0          0          0
"""


def sediment_files(d, move=0.0, scale=None, layers=True):
    """The files of the run above in folder d ("unstruc", "koosurf", "bedres.t", "con2res.new",
    "control", "boogie"): move takes that share of size 1 into size 2 in every layer of "bedres.t"
    (the levels kept), scale = (size, factor) scales a size's concentrations in "con2res.new"."""
    with open(os.path.join(d, "unstruc"), "w") as f:
        f.write(make_channel.channel(2, 2, 1, 2.0, 1.0, 1.0, discharge=100.0))
    with open(os.path.join(d, "koosurf"), "w") as f:
        for i in range(1, 4):
            for j in range(1, 4):
                f.write("%d %d %.6f %.6f 0.000000 1.000000\n" % (i, j, 2.0 * (i - 1), 1.0 * (j - 1)))
    bottom = {(2, 2): 1, (3, 2): 2, (2, 3): 3, (3, 3): 4}
    with open(os.path.join(d, "bedres.t"), "w") as f:
        f.write("Results from KORVU 2.0, iter = 51\nK 4 4 1 2 4    1.00000000000000000 4\n")
        for i in range(1, 4):
            for j in range(1, 4):
                f.write("%d %d %6.1f %20.14f %20.14f %f %f\n" % (i, j, bottom.get((i, j), 0), 0.0, 1.0, -0.1, 0.0))
        for b, col in enumerate(((2, 2), (2, 3), (3, 2), (3, 3)), 1):
            lower = (0.1095, 0.05975 / 0.1095) if b == 1 else (0.0995, 0.5)
            f.write("%d %d 0.000000 0.019771 0.000000 " % (b, bottom[col]))
            if layers:
                for thick, f1 in ((0.0005, 0.5), lower):
                    f.write("%.17g %.17g %.17g " % (thick, f1 * (1 - move), 1 - f1 + f1 * move))
            f.write("\n")
    conc = {1: [1e-3, 0, 0, 0], 2: [0, 5e-4, 0, 0]}
    if scale:
        conc[scale[0]] = [c * scale[1] for c in conc[scale[0]]]
    with open(os.path.join(d, "con2res.new"), "w") as f:
        f.write("4 2\n")
        for c in range(4):
            f.write("%e %e %e \n" % (conc[1][c] + conc[2][c], conc[1][c], conc[2][c]))
    with open(os.path.join(d, "control"), "w") as f:
        f.write("\n".join(SED_CONTROL) + "\n")


class SedimentMassFromFiles(unittest.TestCase):
    def judged(self, admitted="-0.000000", **kw):
        import sweep
        with tempfile.TemporaryDirectory() as d:
            sediment_files(d, **kw)
            text = SED_TABLE % admitted
            return sweep.sediment_mass(d, text, orc.read_mass_balance(text)[0], SED_CONTROL)

    def test_the_masses_of_the_files_by_hand(self):
        with tempfile.TemporaryDirectory() as d:
            sediment_files(d)
            files, why = orc.written_sediment(d, SED_CONTROL)
        self.assertIsNotNone(files, why)
        for name, size, kg in (("bed_start", 1, 530.0), ("bed_start", 2, 530.0), ("bed_end", 1, 556.5),
                               ("bed_end", 2, 530.0), ("water_end", 1, 5.3), ("water_end", 2, 2.65),
                               ("water_start", 1, 0.0)):
            with self.subTest(name=name, size=size):
                self.assertAlmostEqual(files[name][size], kg, places=6)

    def test_files_that_keep_every_size_hold(self):
        v = self.judged()
        self.assertTrue(v.ok, v.note)
        self.assertLess(v.figure, 1e-6)

    def test_sediment_moved_between_sizes_in_the_bed_is_broken_whatever_boogie_says(self):
        # Half of size 1 moved into size 2 in every layer of "bedres.t", the levels kept: the
        # table of "boogie" still closes, the files lose 278 kg of size 1 and gain it on size 2.
        for admitted in ("-0.000000", "-0.250000"):
            with self.subTest(admitted=admitted):
                v = self.judged(admitted=admitted, move=0.5)
                self.assertFalse(v.ok)
                self.assertIn("size 1", v.note)
                self.assertIn("bed", v.note)
                self.assertGreater(v.figure, 0.5)
                if admitted != "-0.000000":
                    self.assertIn("admitted in boogie", v.note)

    def test_a_suspension_short_by_2_percent_is_broken_where_it_shows(self):
        # 2 % of 5.3 kg is 0.106 kg against the 40 kg size 1 moved (2.7e-3); 2 % of 2.65 kg is
        # 0.053 kg against size 2's 10 kg (5.3e-3).
        cases = [((1, 0.98), "size 1", 0.106 / 40), ((2, 0.98), "size 2", 0.053 / 10)]
        for scale, size, figure in cases:
            with self.subTest(scale=scale):
                v = self.judged(scale=scale)
                self.assertFalse(v.ok)
                self.assertIn(size, v.note)
                self.assertIn("suspension", v.note)
                self.assertAlmostEqual(v.figure, figure, delta=1e-5)

    def test_a_run_that_read_its_bed_layers_counts_from_them(self):
        # A run restarted from "fracres": the start bed is what the file gives. The file of the
        # fresh bed (every column 0.0005 m over 0.0995 m, half of each size) holds as the control's
        # bed does; one whose column (2, 2) already holds the 1 cm of size 1 gives no bed change,
        # where the table books 26.5 kg.
        import sweep
        for deposit, ok in ((0.0, True), (0.01, False)):
            with self.subTest(deposit=deposit), tempfile.TemporaryDirectory() as d:
                sediment_files(d)
                with open(os.path.join(d, "fracres"), "w") as f:
                    for i in (2, 3):
                        for j in (2, 3):
                            lower = 0.0995 + (deposit if (i, j) == (2, 2) else 0.0)
                            f1 = (0.04975 + (deposit if (i, j) == (2, 2) else 0.0)) / lower
                            f.write("%d %d 0.0005 0.5 0.5 %.17g %.17g %.17g\n" % (i, j, lower, f1, 1 - f1))
                text = SED_TABLE % "-0.000000"
                v = sweep.sediment_mass(d, text, orc.read_mass_balance(text)[0], SED_CONTROL)
                self.assertEqual(v.ok, ok, v.note)
                self.assertNotIn("from boogie's table", v.note)
                if not ok:
                    self.assertAlmostEqual(v.figure, 26.5 / 40, places=6)
                    self.assertIn("kg in the files, 26.5 kg in the table", v.note)

    def test_a_bed_file_without_layers_falls_back_to_the_table_and_says_so(self):
        v = self.judged(layers=False)
        self.assertTrue(v.ok)
        self.assertIn("from boogie's table", v.note)


class SedimentMirror(unittest.TestCase):
    """The mirror oracle of a sediment run: a run of time steps that never writes "Solution
    converged", judged at its last step as a transient run (its flow within 1e-2 of the mean
    speed), and its bed change at mirrored grid points within 1e-3 of the largest change: on the
    accumulated-movement plane (the last column of the grid-point lines of "bedres.t") where the
    grid's bed is held (F 255 2, F 68 2), on the bed levels where the grid moves. The test grid is
    its own mirror image about y = NY DY / 2 (grid points j -> NY + 2 - j); the bed's change is
    not: deposition along the bank j = 1 up to 25 mm, scour of 10 mm along j = NY + 1."""

    TOP = NY + 1

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.d = self.tmp.name
        self.g = tiny_grid(self.d)
        self.cells = flow_cells(self.g)
        # a bed rising to both banks, its own mirror image
        self.start = {(i, j): 9.0 + 0.1 * abs(2 * j - NY - 2) for i in range(1, NX + 2) for j in range(1, NY + 2)}

    def tearDown(self):
        self.tmp.cleanup()

    def change(self, i, j):
        """The bed's own change at grid point (i, j), not symmetric across the channel."""
        return {1: 0.025 * i / (NX + 1), NY + 1: -0.010}.get(j, 0.002 * (j - 1))

    def run_dir(self, name, held, image, edit=None, u=1.0, copy_of=None):
        """A sediment run's folder: "control" (F 255 2 holds the grid's bed, F 255 1 moves it),
        "result.end" of the test field (u scaled by u), and "bedres.t" of the bed's change on the
        bed (image false) or mirrored onto the image; edit(i, j) adds metres to the change, on
        the plane where the grid's bed is held, else on the levels and the plane alike. copy_of
        writes another run's "bedres.t" as it is."""
        import sweep
        d = os.path.join(self.d, name)
        os.makedirs(d)
        with open(os.path.join(d, "control"), "w") as f:
            f.write("F 33 10 20\nF 255 %d\nK 1 50\n" % (2 if held else 1))
        res = write_result(d, "result.end", [[u * c[0]] + c[1:] for c in self.cells], along_flux(self.g))
        if copy_of is not None:
            shutil.copy(os.path.join(self.d, copy_of, "bedres.t"), os.path.join(d, "bedres.t"))
        else:
            with open(os.path.join(d, "bedres.t"), "w") as f:
                f.write("Results from KORVU 2.0, iter = 51\nK %d %d %d 2 0 1.0 %d\n" % (
                    NX + 1, NY + 1, NZ, NX * NY * NZ))
                for i in range(1, NX + 2):
                    for j in range(1, NY + 2):
                        dz = self.change(i, self.TOP + 1 - j if image else j) + (edit(i, j) if edit else 0.0)
                        level = self.start[(i, j)] + (0.0 if held else dz)
                        f.write("%d %d %6.1f %20.14f %20.14f %f %f\n" % (i, j, 0.0, level, 10.0, -10.0, dz))
        sweep_run = dict(dir=d, bed=name, kind="sediment", grid=self.g, res=res, out=dict(converged=False))
        return sweep_run

    def judged_pair(self, held, image):
        """A fresh run "a" and its image "b" (with `image`'s wrongs), and their mirror verdict."""
        shutil.rmtree(os.path.join(self.d, "a"), ignore_errors=True)
        shutil.rmtree(os.path.join(self.d, "b"), ignore_errors=True)
        a = self.run_dir("a", held, False)
        b = self.run_dir("b", held, True, **image)
        return a, b, self.judged(a, b)

    def judged(self, a, b):
        import sweep
        from unittest import mock
        pts = [(i, j, (i - 1) * DX, (j - 1) * DY, z, 10.0) for (i, j), z in self.start.items()]
        row = dict(id="base-sediment", lines=[], note="", kind="sediment")
        # (the test's bed at the start: its own mirror image, the same on the bed and its image)
        with mock.patch.object(sweep, "bed", lambda name: dict(pts=pts, width=NY * DY)):
            return sweep.mirror_pair(a, b, row, "sediment1", NY * DY)

    def test_sediment_mirror_breaks_where_the_image_leaves_the_bed(self):
        two = lambda i, j: 0.005 if (i, j) in ((2, 2), (4, 3)) else 0.0  # noqa: E731
        for held in (True, False):
            for name, image, ok, figure, said in (
                    ("right", dict(), True, 0.0, None),
                    # u of every cell of the image scaled by 1.05: about 5e-2 of the mean speed,
                    # beyond 1e-2 (it was "not converged" before, never a finding)
                    ("u x1.05", dict(u=1.05), False, None, None),
                    # 5 mm at two points, 20 % of the largest change (25 mm)
                    ("+5 mm at two points", dict(edit=two), False, 0.2, "bed %s 5.00e-03 m apart"),
                    # the bed's file written unmirrored onto the image
                    ("unmirrored", dict(copy_of="a"), False, None, "bed %s")):
                with self.subTest(held=held, image=name):
                    a, b, v = self.judged_pair(held, image)
                    self.assertEqual(v.ok, ok, v.cell())
                    self.assertNotIn("not converged", v.note)
                    if figure is not None:
                        self.assertAlmostEqual(v.figure, figure, delta=1e-6 + 1e-3 * figure)
                    if said:
                        self.assertIn(said % ("plane" if held else "levels"), v.note)
                    if name == "u x1.05":
                        cells = self.cells
                        speed = mean_speed(cells)
                        worst = max(0.05 * abs(c[0]) for c in cells) / speed
                        self.assertAlmostEqual(v.figure, worst, places=6)

    def test_an_ok_sediment_mirror_shows_the_larger_share_and_says_which(self):
        # The bed's share (of the largest change, 25 mm) beside the flow's (of the mean speed):
        # the ok cell gives the larger and names it, the other in its note; the same cell
        # read by `figure` and the mark as any other
        import sweep
        near = lambda i, j: 1e-5 if (i, j) == (3, 2) else 0.0  # noqa: E731
        for held, what in ((True, "bed plane"), (False, "bed levels")):
            for name, image, cell in (
                    ("0.01 mm at a point", dict(edit=near), "ok 4.00e-04 (%s; the flow 0.00e+00)"),
                    # u of the image x1.005: 5e-3 of the mean speed, more than the bed's share
                    ("u x1.005 and 0.01 mm", dict(edit=near, u=1.005), "ok %s (the flow; %s 4.00e-04)")):
                with self.subTest(held=held, image=name):
                    a, b, v = self.judged_pair(held, image)
                    self.assertIs(v.ok, True, v.cell())
                    if "u x" in name:
                        flow = orc.mirror(a["grid"], a["res"], b["grid"], b["res"], NY * DY, 1e-2).figure
                        self.assertGreater(flow, 4e-4)
                        self.assertEqual(v.cell(), cell % ("%.2e" % flow, what))
                    else:
                        self.assertEqual(v.cell(), cell % what)
                    self.assertIsNone(sweep.figure(v.cell()))  # (an ok cell gives no broken figure)

    def test_a_held_bed_whose_plane_differs_by_its_last_written_digit_holds(self):
        # The plane is written to 1e-6 m: a point one digit off on the image, within the half
        # units of the two written figures and 1e-3 of the change, holds; 0.05 mm (2e-3) does not.
        for off, ok in ((1e-6, True), (5e-5, False)):
            with self.subTest(off=off):
                shutil.rmtree(os.path.join(self.d, "a"), ignore_errors=True)
                shutil.rmtree(os.path.join(self.d, "b"), ignore_errors=True)
                a = self.run_dir("a", True, False)
                b = self.run_dir("b", True, True, edit=lambda i, j: off if (i, j) == (3, 2) else 0.0)
                self.assertEqual(self.judged(a, b).ok, ok)


    def test_a_restart_row_judged_again_reads_its_continued_runs_files(self):
        # --tabulate --rejudge judges a restart row's restart and mirror cells again from the
        # files: the continued run ("-halves") of the bed made wrong in a copy is found, where
        # the cells were kept as they were before. A file missing keeps the record's cell.
        import sweep
        from unittest import mock
        pts = [(i, j, (i - 1) * DX, (j - 1) * DY, z, 10.0) for (i, j), z in self.start.items()]
        row = dict(id="restart-sediment", kind="restart", base="sediment", lines=[], note="")
        out = os.path.join(self.d, "out")

        def layers(path, edit=0.0):
            # every bed cell of two layers (thickness, fraction of the one size); edit adds metres to
            # the top layer's thickness of the first
            with open(path) as f:
                lines = f.read().rstrip("\n").split("\n")
            head = lines[1].split()
            n = len(orc.bed_cell_columns(orc.read_unstruc(os.path.join(self.d, "unstruc")))) - 1
            head[4], head[5] = "1", str(n)
            lines[1] = " ".join(head)
            lines += ["%d %d 0.000000 0.019771 0.088215 %r 1 9.8 1" % (b, b, 0.004 + (edit if b == 1 else 0.0))
                      for b in range(1, n + 1)]
            with open(path, "w") as f:
                f.write("\n".join(lines) + "\n")

        def runs(wrong=None):
            shutil.rmtree(out, ignore_errors=True)
            for name, image in (("sediment1", False), ("sediment1_mirror", True)):
                for part in ("", "-halves"):
                    run = "out/restart-sediment-%s%s" % (name, part)
                    edit = wrong[1] if wrong and part and not image and wrong[0] not in ("layer", "fracres") else None
                    # (the plane wrong alone where the grid's bed is held, F 255 2)
                    self.run_dir(run, bool(wrong) and wrong[0] == "plane", image, edit=edit)
                    shutil.copy(os.path.join(self.d, "unstruc"), os.path.join(self.d, run, "unstruc"))
                    layers(os.path.join(self.d, run, "bedres.t"),
                           wrong[1] if wrong and part and not image and wrong[0] == "layer" else 0.0)
                    if part:
                        # the layers the continued run writes for a later restart, its own at its end
                        top = wrong[1] if wrong and not image and wrong[0] == "fracres" else 0.0
                        cols = orc.bed_cell_columns(orc.read_unstruc(os.path.join(self.d, "unstruc")))
                        with open(os.path.join(self.d, run, "fracres.new"), "w") as f:
                            for b in range(1, len(cols)):
                                f.write("%d %d %r 1 9.8 1\n" % (cols[b][0], cols[b][1], 0.004 + (top if b == 1 else 0.0)))

        def rejudged():
            rec = dict(id="restart-sediment", bed="sediment1", code="0/0/0/0/0/0",
                       mirror="ok 1.00e-12 (the continued runs)", restart="ok 1.00e-09")
            with mock.patch.object(sweep, "bed", lambda name: dict(pts=pts, width=NY * DY)):
                sweep.rejudge_restart(out, rec, row)
            return rec
        runs()
        rec = rejudged()
        # judged again from the files: the same files, nothing apart (a continued run's
        # "fracres.new", the layers a later restart reads, as its bed's own)
        self.assertEqual(rec["restart"], "ok 0.00e+00")
        self.assertTrue(rec["mirror"].startswith("ok ") and "the continued runs" in rec["mirror"], rec["mirror"])
        self.assertEqual(rec["verdict"], "ok")
        for wrong, said in ((("level", lambda i, j: -0.001 if (i, j) == (3, 2) else 0.0), "1.00e-03 (bed 1.00e-03 m"),
                            (("plane", lambda i, j: 2e-5 if (i, j) == (3, 2) else 0.0), "2.00e-05 (bed movement 2.00e-05 m"),
                            (("layer", 1e-4), "1.00e-04 (layers 1.00e-04"),
                            (("fracres", 1e-4), "1.00e-04 ('fracres.new' layers 1.00e-04")):
            with self.subTest(wrong=wrong[0]):
                runs(wrong)
                rec = rejudged()
                self.assertTrue(rec["restart"].startswith("BROKEN " + said), rec["restart"])
                self.assertTrue(rec["verdict"].startswith("FINDING: ") and "restart" in rec["verdict"], rec["verdict"])
                if wrong[0] == "level":
                    # 1 mm apart at a point of the continued runs: 4e-2 of the bed's change (25 mm)
                    self.assertTrue(rec["mirror"].startswith("BROKEN"), rec["mirror"])
        # the continued run asked for its layers (F 329's 16th switch) and wrote none: broken
        runs()
        halves = os.path.join(out, "restart-sediment-sediment1-halves")
        with open(os.path.join(halves, "control"), "a") as f:
            f.write(sweep.FRACRES_WRITE + "\n")
        os.remove(os.path.join(halves, "fracres.new"))
        rec = rejudged()
        self.assertTrue(rec["restart"].startswith("BROKEN inf") and "'fracres.new' not read" in rec["restart"],
                        rec["restart"])
        # a file missing (the image's continued "result.end"): the cells as they were
        runs(("level", lambda i, j: -0.001 if (i, j) == (3, 2) else 0.0))
        os.remove(os.path.join(out, "restart-sediment-sediment1_mirror-halves", "result.end"))
        rec = rejudged()
        self.assertEqual((rec["restart"], rec["mirror"]), ("ok 1.00e-09", "ok 1.00e-12 (the continued runs)"))



class TiedPairsOfTheTable(unittest.TestCase):
    """F 78 5 to 9 are taken only with F 37 3: alone the program refuses them on every bed, so
    their settings are judged only on rows that pair them with F 37 3 (and F 134 3, as every
    F37-3+F78 row); F 78 1, 4 and 10 are paired alike. The rows alone stay (their refusal)."""

    PAIRED = (1, 4, 5, 6, 7, 8, 9, 10)

    @staticmethod
    def unpaired(rows):
        """The F 78 settings of PAIRED without a row F37-3+F78-N of the sediment kind on the
        kind's beds whose lines hold F 37 3, F 134 3 and F 78 N, or without their own row F78-N."""
        by_id = {r["id"]: r for r in rows}
        base = by_id["base-sediment"]["beds"]
        out = []
        for n in TiedPairsOfTheTable.PAIRED:
            r = by_id.get("F37-3+F78-%d" % n)
            ok = r is not None and r["kind"] == "sediment" and r["beds"] == base \
                and "F 37 3" in r["lines"] and "F 134 3" in r["lines"] \
                and any(l.split()[:3] == ["F", "78", str(n)] for l in r["lines"]) \
                and r["note"] == "F 37 with F 78" and "F78-%d" % n in by_id
            if not ok:
                out.append(n)
        return out

    def test_every_f78_setting_taken_only_with_f37_3_has_its_pair_row(self):
        import copy
        import sweep
        rows = sweep.read_table(os.path.join(HERE, "sweep_options.tsv"))
        self.assertEqual(self.unpaired(rows), [])
        # made wrong on purpose: a pair row left out, one without F 134 3, one on a fixed bed only,
        # an old row alone left out
        for wrong, n in (("left out", 7), ("no F 134 3", 5), ("one bed", 9), ("alone left out", 6)):
            with self.subTest(wrong=wrong):
                table = copy.deepcopy(rows)
                rid = ("F78-%d" if wrong == "alone left out" else "F37-3+F78-%d") % n
                r = [x for x in table if x["id"] == rid][0]
                if wrong in ("left out", "alone left out"):
                    table.remove(r)
                elif wrong == "no F 134 3":
                    r["lines"] = [l for l in r["lines"] if l != "F 134 3"]
                else:
                    r["beds"] = r["beds"][:1]
                self.assertEqual(self.unpaired(table), [n])

@unittest.skipUnless(os.environ.get("KORVU_BATCH"), "KORVU_BATCH names no korvu-batch to run")
class SedimentMassOfARealRun(unittest.TestCase):
    """The base sediment row on the fixed bed "sed2" run by the program (KORVU_BATCH) in a temporary
    folder: its files as written hold every size, and the same files made wrong do not."""

    def test_a_real_runs_files_hold_and_the_same_files_made_wrong_do_not(self):
        import sweep
        row = dict(id="base-sediment", kind="sediment", lines=[], note="", refused=False)
        with tempfile.TemporaryDirectory() as work:
            r = sweep.one_run(os.path.abspath(os.environ["KORVU_BATCH"]), work, row, "sed2")
            self.assertEqual(r["code"], 0)
            d = r["dir"]
            text = sweep.boogie(d)
            table = orc.read_mass_balance(text)[0]
            with open(os.path.join(d, "control")) as f:
                control = f.read().split("\n")
            v = sweep.sediment_mass(d, text, table, control)
            self.assertTrue(v.ok, v.note)
            self.assertNotIn("from boogie's table", v.note)
            # half of size 1 moved into size 2 in every layer of "bedres.t", the levels kept
            with open(os.path.join(d, "bedres.t")) as f:
                lines = f.read().split("\n")
            nbed = int(lines[1].split()[5])
            for n in range(len(lines) - nbed - 1, len(lines)):
                t = lines[n].split()
                if len(t) < 8:
                    continue
                for k in range(5, len(t), 3):
                    f1, f2 = float(t[k + 1]), float(t[k + 2])
                    t[k + 1], t[k + 2] = repr(f1 / 2), repr(f2 + f1 / 2)
                lines[n] = " ".join(t)
            shutil.copy(os.path.join(d, "bedres.t"), os.path.join(d, "bedres.right"))
            with open(os.path.join(d, "bedres.t"), "w") as f:
                f.write("\n".join(lines))
            v = sweep.sediment_mass(d, text, table, control)
            self.assertFalse(v.ok)
            self.assertIn("size 1", v.note)
            # the suspension of size 1 scaled by 0.98 in "con2res.new"
            shutil.copy(os.path.join(d, "bedres.right"), os.path.join(d, "bedres.t"))
            with open(os.path.join(d, "con2res.new")) as f:
                rows = [l.split() for l in f.read().split("\n") if l.strip()]
            one = [r for r in table if r["size"] == 1][0]
            lost = 0.02 * one["suspension"] / max(abs(one["inflow"]), abs(one["outflow"]), abs(one["suspension"]),
                                                  abs(one["layers"]))
            for t in rows[1:]:
                t[1] = "%e" % (0.98 * float(t[1]))
            with open(os.path.join(d, "con2res.new"), "w") as f:
                f.write("\n".join(" ".join(t) for t in rows) + "\n")
            v = sweep.sediment_mass(d, text, table, control)
            # 2 % of the suspension of size 1 against the largest term of its balance
            self.assertAlmostEqual(v.figure, lost, delta=0.05 * lost)
            self.assertEqual(v.ok, lost <= 1e-3)
            if not v.ok:
                self.assertIn("suspension", v.note)

    def test_a_real_runs_sections_hold_and_a_section_scaled_by_098_does_not(self):
        import sweep
        row = dict(id="base-sediment", kind="sediment", lines=[], note="", refused=False)
        with tempfile.TemporaryDirectory() as work:
            r = sweep.one_run(os.path.abspath(os.environ["KORVU_BATCH"]), work, row, "sed2")
            self.assertEqual(r["code"], 0)
            d, b = r["dir"], sweep.bed("sed2")
            with open(os.path.join(d, "control")) as f:
                control = f.read().split("\n")
            self.assertIn("F 255 2", control)  # the base holds the grid's bed
            grid = orc.read_unstruc(os.path.join(d, "unstruc"))
            v = sweep.sediment_discharge(d, grid, orc.read_result(os.path.join(d, "result.end")), b, control)
            self.assertTrue(v.ok, v.note)
            self.assertLess(v.figure, 1e-3)
            # the faces between the columns of i = 3 and 4 scaled by 0.98 in "result.end"
            cols = orc.cell_columns(grid, sweep.bed_points(d))
            across = {s for s in range(1, len(grid.surfaces)) if grid.surfaces[s][4] and grid.surfaces[s][5]
                      and {cols[grid.surfaces[s][4]][0], cols[grid.surfaces[s][5]][0]} == {3, 4}}
            self.assertTrue(across)
            with open(os.path.join(d, "result.end")) as f:
                lines = f.read().split("\n")
            for n, line in enumerate(lines):
                t = line.split()
                if len(t) == 3 and t[0] == "F" and int(t[1]) in across:
                    lines[n] = "F %s %.8e" % (t[1], 0.98 * float(t[2]))
            with open(os.path.join(d, "result.end"), "w") as f:
                f.write("\n".join(lines))
            res = orc.read_result(os.path.join(d, "result.end"))
            v = sweep.sediment_discharge(d, grid, res, b, control)
            self.assertFalse(v.ok)
            self.assertAlmostEqual(v.figure, 0.02, delta=2e-3)
            self.assertIn("line 3", v.note)
            # where the grid moves with the bed the last step's sections are a figure, no verdict
            moving = [l for l in control if not l.startswith("F 255 ")] + ["F 255 1"]
            v = sweep.sediment_discharge(d, grid, res, b, moving)
            self.assertIsNone(v.ok)
            self.assertAlmostEqual(v.figure, 0.02, delta=2e-3)


if __name__ == "__main__":
    unittest.main()
