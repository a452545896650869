#!/usr/bin/env python3
"""Writes the grid file "unstruc" (format 3) of a straight rectangular channel.

nx x ny water columns of nz cells each in one block, flat water surface, discharge
group 1 (inflow) on the west faces and group 2 (outflow) on the east faces.
The numbering is the one of tests/common/channel_case.cpp (same bytes for the same input).

Usage: make_channel.py NX NY NZ [--dx 2] [--dy 1] [--depth 1] [--bed 0] [--slope 0]
                       [--discharge 1000] [-o unstruc]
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
        if istart <= i <= iend and jstart <= j <= jend and 1 <= k <= nz:
            return ((i - istart) * ny + (j - jstart)) * nz + k
        return 0

    def point(i, j, l):
        return ((i - (istart - 1)) * (ny + 1) + (j - (jstart - 1))) * (nz + 1) + l + 1

    def X(i):
        return x0 + (i - (istart - 1)) * dx

    def Y(j):
        return y0 + (j - (jstart - 1)) * dy

    def Bed(i):
        return bed - slope * (X(i) - x0)

    surface = bed + depth

    def Z(i, l):
        return Bed(i) + (surface - Bed(i)) * l / nz

    out = ["3 %d %d 1 0 0 0 %d\n" % (ncells, nsurf, npoints)]
    for i in range(istart - 1, iend + 1):
        for j in range(jstart - 1, jend + 1):
            for l in range(nz + 1):
                out.append("%.10f %.10f %.10f\n" % (X(i), Y(j), Z(i, l)))

    surfaces, cells = [], []
    faces = {}

    def face(p1, p2, p3, p4, c1, c2):
        surfaces.append("%d %d %d %d %d %d\n" % (p1, p2, p3, p4, c1, c2))
        return len(surfaces)

    for i in range(istart, iend + 1):
        for j in range(jstart, jend + 1):
            for k in range(1, nz + 1):
                c = cell(i, j, k)
                p = [0, point(i - 1, j - 1, k - 1), point(i, j - 1, k - 1), point(i, j, k - 1),
                     point(i - 1, j, k - 1), point(i - 1, j - 1, k), point(i, j - 1, k),
                     point(i, j, k), point(i - 1, j, k)]
                w, e = cell(i - 1, j, k), cell(i + 1, j, k)
                s, n = cell(i, j - 1, k), cell(i, j + 1, k)
                b, t = cell(i, j, k - 1), cell(i, j, k + 1)
                f = [0] * 6  # W S B E N T
                f[0] = faces[w][3] if w else face(p[1], p[4], p[8], p[5], 0, c)
                f[1] = faces[s][4] if s else face(p[1], p[5], p[6], p[2], 0, c)
                f[2] = faces[b][5] if b else face(p[1], p[2], p[3], p[4], 0, c)
                f[3] = face(p[2], p[3], p[7], p[6], c, e)
                f[4] = face(p[4], p[8], p[7], p[3], c, n)
                f[5] = face(p[5], p[6], p[7], p[8], c, t)
                faces[c] = f
                cells.append("%d %d %d %d %d %d %d %d " % tuple(p[1:9]))
                cells.append("%d %d %d %d %d %d " % (f[1], f[3], f[4], f[0], f[2], f[5]))
                cells.append("%d %d %d %d %d %d\n" % (s, e, n, w, b, t))
    out += cells
    out += surfaces
    out.append("%d %d %d %d 0 0 %d 1 0 1 1 %d 1 %d 1 %d 0 0.000000 0.000000\n"
               % (istart, iend, jstart, jend, nz + 1, ncells, nsurf, npoints))

    for g in range(1, 10):
        if not (discharge > 0.0 and g <= 2):
            out.append("0 0 0 0 0 0 0 0.000000 0.000000\n\n")
            continue
        i = istart if g == 1 else iend
        side = 0 if g == 1 else 3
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
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("nx", type=int)
    ap.add_argument("ny", type=int)
    ap.add_argument("nz", type=int)
    ap.add_argument("--dx", type=float, default=2.0)
    ap.add_argument("--dy", type=float, default=1.0)
    ap.add_argument("--depth", type=float, default=1.0)
    ap.add_argument("--bed", type=float, default=0.0)
    ap.add_argument("--slope", type=float, default=0.0)
    ap.add_argument("--discharge", type=float, default=1000.0, help="l/s of groups 1 and 2")
    ap.add_argument("-o", "--output", default="unstruc")
    a = ap.parse_args()
    if min(a.nx, a.ny, a.nz) < 1:
        ap.error("nx, ny and nz must be at least 1")
    text = channel(a.nx, a.ny, a.nz, a.dx, a.dy, a.depth, a.bed, a.slope, discharge=a.discharge)
    with open(a.output, "w", newline="\n") as f:
        f.write(text)
    print("G 1 %d %d %d 1" % (max(2 + a.nx, 4), max(2 + a.ny, 4), a.nz + 1), file=sys.stderr)


if __name__ == "__main__":
    main()
