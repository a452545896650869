#!/usr/bin/env python3
"""Writes the grid file "unstruc" (format 3) of a straight rectangular channel.

nx x ny water columns of nz cells each in one block, flat water surface, discharge
group 1 (inflow) on the west faces and group 2 (outflow) on the east faces.
The numbering is the one the grid generator gives the block (so a grid regenerated from its
levels is the same grid) and the one of tests/common/channel_case.cpp (same bytes for the
same input).

Usage: make_channel.py NX NY NZ [--dx 2] [--dy 1] [--depth 1] [--bed 0] [--slope 0]
                       [--discharge 1000] [-o unstruc]
Units: --dx, --dy (column length and width), --depth and --bed (level of the bed at the inlet)
in metres, --slope in metres per metre (the bed falls along x), --discharge in litres per
second (l/s: 1500 is 1.5 m3/s) of inflow group 1 and outflow group 2.
It prints the G 1 line that holds the grid on standard error.
"""
import argparse
import sys


def channel(nx, ny, nz, dx=2.0, dy=1.0, depth=1.0, bed=0.0, slope=0.0, x0=0.0, y0=0.0,
            discharge=1000.0, istart=2, jstart=2, levels=200):
    iend, jend = istart + nx - 1, jstart + ny - 1
    ncells = nx * ny * nz
    nsurf = 3 * ncells + ny * nz + nx * nz + nx * ny
    npoints = (nx + 1) * (ny + 1) * (nz + 1)

    def cell(i, j, k):
        # Columns j outer, i inner, as the grid generator numbers them.
        if istart <= i <= iend and jstart <= j <= jend and 1 <= k <= nz:
            return ((j - jstart) * nx + (i - istart)) * nz + k
        return 0

    def X(i):
        return x0 + (i - (istart - 1)) * dx

    def Y(j):
        return y0 + (j - (jstart - 1)) * dy

    def Bed(i):
        return bed - slope * (X(i) - x0)

    surface = bed + depth

    def Z(i, l):
        return Bed(i) + (surface - Bed(i)) * l / nz

    # The grid built as the generator builds it: each cell takes over the faces of its west,
    # south and lower neighbours with their points and makes its other faces in the order
    # S, E, N, W, B, T, new points in ascending corner order of each face.
    slot = [None, (1, 5, 6, 2), (2, 3, 7, 6), (4, 8, 7, 3), (1, 4, 8, 5), (1, 2, 3, 4), (5, 6, 7, 8)]
    ascending = [None, (1, 2, 5, 6), (2, 3, 6, 7), (3, 4, 7, 8), (1, 4, 5, 8), (1, 2, 3, 4), (5, 6, 7, 8)]
    points, surfaces, cells = [], [], []
    faces = {}
    for j in range(jstart, jend + 1):
        for i in range(istart, iend + 1):
            for k in range(1, nz + 1):
                c = cell(i, j, k)
                gi = [0, i - 1, i, i, i - 1, i - 1, i, i, i - 1]
                gj = [0, j - 1, j - 1, j, j, j - 1, j - 1, j, j]
                nb = [0, cell(i, j - 1, k), cell(i + 1, j, k), cell(i, j + 1, k),
                      cell(i - 1, j, k), cell(i, j, k - 1), cell(i, j, k + 1)]
                given = [0] * 7
                if nb[1]:
                    given[1] = faces[nb[1]][3]
                if nb[4]:
                    given[4] = faces[nb[4]][2]
                if nb[5]:
                    given[5] = faces[nb[5]][6]
                p = [0] * 9
                for side in range(1, 7):
                    if given[side]:
                        for n in range(4):
                            p[slot[side][n]] = surfaces[given[side] - 1][n]
                f = [0] * 7
                for side in range(1, 7):
                    if given[side]:
                        f[side] = given[side]
                        continue
                    for corner in ascending[side]:
                        if p[corner] == 0:
                            level = k - 1 if corner <= 4 else k
                            points.append((X(gi[corner]), Y(gj[corner]), Z(gi[corner], level)))
                            p[corner] = len(points)
                    second = side in (1, 4, 5)
                    surfaces.append([p[slot[side][0]], p[slot[side][1]], p[slot[side][2]],
                                     p[slot[side][3]], nb[side] if second else c,
                                     c if second else nb[side]])
                    f[side] = len(surfaces)
                faces[c] = f
                cells.append("%d %d %d %d %d %d %d %d " % tuple(p[1:9]))
                cells.append("%d %d %d %d %d %d " % tuple(f[1:7]))
                cells.append("%d %d %d %d %d %d\n" % tuple(nb[1:7]))

    out = ["3 %d %d 1 0 0 0 %d\n" % (ncells, nsurf, npoints)]
    out += ["%.10f %.10f %.10f\n" % pt for pt in points]
    out += cells
    out += ["%d %d %d %d %d %d\n" % tuple(sf) for sf in surfaces]
    out.append("%d %d %d %d 0 0 %d 1 0 1 1 %d 1 %d 1 %d 0 0.000000 0.000000\n"
               % (istart, iend, jstart, jend, nz + 1, ncells, nsurf, npoints))

    for g in range(1, 10):
        if not (discharge > 0.0 and g <= 2):
            out.append("0 0 0 0 0 0 0 0.000000 0.000000\n\n")
            continue
        i = istart if g == 1 else iend
        side = 4 if g == 1 else 2  # the W faces of the first column, the E faces of the last
        out.append("%d 0 0 1 %d %d %d %.6f 0.000000\n"
                   % (1 if g == 1 else 0, levels, ny * nz, ny, discharge))
        out.append(" ".join("%d" % faces[cell(i, j, k)][side]
                            for j in range(jstart, jend + 1) for k in range(1, nz + 1)) + "\n")
        line = istart - 1 if g == 1 else iend
        for j in range(jstart, jend + 1):
            out.append("%.10f %.10f\n" % (X(line), 0.5 * (Y(j - 1) + Y(j))))

    out += ["0 0 0.000000\n"] * 10
    for i in range(istart - 1, iend + 1):
        for j in range(jstart - 1, jend + 1):
            out.append("%d %.10f %.10f %.10f %.10f\n"
                       % (cell(i, j, 1), Bed(i), surface, X(i), Y(j)))
    return "".join(out)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0],
                                 epilog="Discharge in l/s; lengths and levels in m.")
    ap.add_argument("nx", type=int)
    ap.add_argument("ny", type=int)
    ap.add_argument("nz", type=int)
    ap.add_argument("--dx", type=float, default=2.0, help="column length in m along x")
    ap.add_argument("--dy", type=float, default=1.0, help="column width in m along y")
    ap.add_argument("--depth", type=float, default=1.0, help="water depth in m")
    ap.add_argument("--bed", type=float, default=0.0, help="bed level in m at the inlet")
    ap.add_argument("--slope", type=float, default=0.0, help="bed slope in m/m (falling along x)")
    ap.add_argument("--discharge", type=float, default=1000.0, help="discharge in l/s (litres per second) of groups 1 and 2")
    ap.add_argument("-o", "--output", default="unstruc")
    a = ap.parse_args()
    if min(a.nx, a.ny, a.nz) < 1:
        ap.error("nx, ny and nz must be at least 1")
    text = channel(a.nx, a.ny, a.nz, a.dx, a.dy, a.depth, a.bed, a.slope, discharge=a.discharge)
    with open(a.output, "w", newline="\n") as f:
        f.write(text)
    # The grid generator gives the deepest column znumber - 2 cells: with nz + 2 levels a grid
    # regenerated from the levels (a restart from "bedres") is this grid again.
    print("G 1 %d %d %d 1" % (max(2 + a.nx, 4), max(2 + a.ny, 4), a.nz + 2), file=sys.stderr)


if __name__ == "__main__":
    main()
