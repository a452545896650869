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


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in CASES:
        sys.exit("usage: river_beds.py %s DIR" % "|".join(CASES))
    rivers.CASES.update(CASES)
    rivers.write(sys.argv[1], sys.argv[2])
