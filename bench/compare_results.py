#!/usr/bin/env python3
"""Compares two "result.end" files of the example channel (columns j outer, i inner, each
column from its bottom cell up): prints the largest U, V, W difference over the mean
velocity, the largest k and epsilon differences over their largest values, and the
difference of the pressure fall between the columns a quarter and three quarters down the
channel (mean of their bottom cells) in percent.
Usage: compare_results.py REFERENCE OTHER NX NY NZ"""
import sys


def read(name):
    cells = {}
    with open(name) as f:
        for line in f:
            if line.startswith("C "):
                p = line.split()
                cells[int(p[1])] = [float(v) for v in p[2:8]]
    return cells


def fall(cells, nx, ny, nz):
    def bottom_mean(i):
        return sum(cells[(j * nx + i) * nz + 1][5] for j in range(ny)) / ny
    return bottom_mean(nx // 4) - bottom_mean(3 * nx // 4)


ref, other = read(sys.argv[1]), read(sys.argv[2])
nx, ny, nz = (int(v) for v in sys.argv[3:6])
umean = sum(abs(v[0]) for v in ref.values()) / len(ref)
kmax = max(v[3] for v in ref.values())
emax = max(v[4] for v in ref.values())
duvw = max(max(abs(a[k] - b[k]) for k in range(3)) for a, b in ((ref[c], other[c]) for c in ref)) / umean
dk = max(abs(ref[c][3] - other[c][3]) for c in ref) / kmax
de = max(abs(ref[c][4] - other[c][4]) for c in ref) / emax
f0 = fall(ref, nx, ny, nz)
dp = 100.0 * abs(fall(other, nx, ny, nz) - f0) / abs(f0)
print("%10.2e %10.2e %10.2e %11.4f" % (duvw, dk, de, dp))
