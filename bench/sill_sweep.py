#!/usr/bin/env python3
"""Steady flow over a sill: one grid line (or two side by side) raised under the water across
the whole width of a reach, by driver and by the share of the depth left over the sill.

Each row: the exit code, converged ("conv"), not converged ("nc") or refused before the first
iteration (the refusal's first words), the last iteration logged and its largest residual, the
largest section discharge off the inflow, the field against its mirror image (the run itself
on a bed symmetric across the reach, the run of the mirrored bed with --mirror) over the mean
speed (the oracle `mirror` of bench/sweep_oracles.py), and the columns whose cells' mean u runs
upstream ("back_cols") and the cells with u < 0.

Reaches: "reach" 30 x 7 points at 2 m x 1 m, bed 9.4 - 0.001 x, water 10.0, 1 m3/s, line 15,
4 cells a column ("reach7" 7 cells); "fine", "finex", "finey" the same reach on 1 m x 0.5 m,
1 m x 1 m and 2 m x 0.5 m cells; "own" 24 x 9 points at 1.5 m x 0.75 m, 1 m deep, 2 m3/s,
8 cells a column; "bank" 26 x 9 points at 1.5 m x 0.6 m, bed 9.3 - 0.001 x + 0.12 y (run it
with --mirror). The solver lines are those of the reach of the sill findings (K 1 from --k).

Usage: sill_sweep.py [--batch build/korvu-batch] [--reach reach] [--lines 1] [--mirror]
                     [--drivers def,328,152,170,68-1,68-3] [--shares 0.15,...] [--k 300]
                     [--extra "K 3 0.3 0.3 0.3 0.05 0.3 0.3"] [--work /tmp/sill_sweep]
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sweep_oracles as orc
WIDTH = 1
BATCH = "build/korvu-batch"

REACHES = {
  # grid points, their spacing (m), the bed, the water level, the (first) sill line, Q (m3/s), G 1 levels
  "reach": dict(ni=30, nj=7, dx=2.0, dy=1.0, bed=lambda x, y: 9.4 - 0.001 * x, water=10.0, line=15, q=1.0, z=6),
  "reach7": dict(ni=30, nj=7, dx=2.0, dy=1.0, bed=lambda x, y: 9.4 - 0.001 * x, water=10.0, line=15, q=1.0, z=8),
  "fine": dict(ni=59, nj=13, dx=1.0, dy=0.5, bed=lambda x, y: 9.4 - 0.001 * x, water=10.0, line=29, q=1.0, z=6),
  "finex": dict(ni=59, nj=7, dx=1.0, dy=1.0, bed=lambda x, y: 9.4 - 0.001 * x, water=10.0, line=29, q=1.0, z=6),
  "finey": dict(ni=30, nj=13, dx=2.0, dy=0.5, bed=lambda x, y: 9.4 - 0.001 * x, water=10.0, line=15, q=1.0, z=6),
  "own": dict(ni=24, nj=9, dx=1.5, dy=0.75, bed=lambda x, y: 9.0 - 0.0005 * x, water=10.0, line=12, q=2.0, z=9),
  # a sloped bank: the bed rises across, the sill over the bank stays the same height above the bank
  "bank": dict(ni=26, nj=9, dx=1.5, dy=0.6, bed=lambda x, y: 9.3 - 0.001 * x + 0.12 * y, water=10.0, line=13, q=0.8, z=6),
}

def write_case(d, r, share, opts, image, kiter):
    os.makedirs(d, exist_ok=True)
    ni, nj = r["ni"], r["nj"]
    W = (nj - 1) * r["dy"]
    with open(os.path.join(d, "koosurf"), "w") as f:
        for i in range(1, ni + 1):
            for j in range(1, nj + 1):
                x = (i - 1) * r["dx"]; y = (j - 1) * r["dy"]
                ys = W - y if image == "j" else y
                b = r["bed"](x, ys)
                if r["line"] <= i < r["line"] + WIDTH:
                    # leave `share` of the depth over the line at every point
                    b = r["water"] - share * (r["water"] - b)
                f.write("%d %d %.6f %.6f %.6f %.6f\n" % (i, j, x, y, b, r["water"]))
    ctl = ("T sill\nG 1 %d %d %d 1\nF 2 YWHX\nF 314 1 1\nF 237 1 %.3f\nF 237 2 %.3f\nW 1 40\nK 1 %d\n"
           "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n%s" % (ni + 2, nj + 2, r["z"], r["q"], r["q"], kiter, opts))
    open(os.path.join(d, "control"), "w").write(ctl)

def run(d):
    env = dict(os.environ, OMP_NUM_THREADS="1")
    p = subprocess.run([BATCH], cwd=d, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=3000)
    return p.returncode

def judge(d, r):
    log = open(os.path.join(d, "boogie"), errors="replace").read()
    out = {}
    out["conv"] = "conv" if "Solution converged" in log else ("nc" if "not converged" in log else ("div" if "iverge" in log else "?"))
    m = re.findall(r"Iter: (\d+), Resid: (\S+) (\S+) (\S+) (\S+) (\S+) (\S+)", log)
    out["iters"] = int(m[-1][0]) if m else 0
    out["res"] = max(float(v) for v in m[-1][1:]) if m else float("nan")
    if not os.path.exists(os.path.join(d, "result.end")):
        return out, None, None
    g = orc.read_unstruc(os.path.join(d, "unstruc"))
    res = orc.read_result(os.path.join(d, "result.end"))
    q = r["q"] * 1000.0
    secs = orc.section_discharges(g, res.flux)
    out["sec"] = max(abs(s - q) / q for _, s in secs) if secs else float("nan")
    return out, g, res

def backflow(g, res):
    """columns whose mean u is against the flow, and cells with u < 0 in columns."""
    cols = {}
    for c in range(1, len(g.cells)):
        x, y, z = g.centre(c)
        cols.setdefault((round(x, 3), round(y, 3)), []).append(res.fields["u"][c])
    neg_cols = sum(1 for v in cols.values() if sum(v) / len(v) < 0)
    neg_cells = sum(1 for c in range(1, len(g.cells)) if res.fields["u"][c] < 0)
    return neg_cols, neg_cells

def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--reach", default="reach", choices=sorted(REACHES))
    ap.add_argument("--shares", default="0.15,0.2,0.22,0.24,0.26,0.3,0.35,0.4,0.5,0.6")
    ap.add_argument("--drivers", default="def,328,152,170,68-1,68-3")
    ap.add_argument("--k", type=int, default=300)
    ap.add_argument("--extra", default="")
    ap.add_argument("--work", default="/tmp/sill_sweep")
    ap.add_argument("--mirror", action="store_true")
    ap.add_argument("--lines", type=int, default=1, help="sill lines side by side")
    ap.add_argument("--batch", default="build/korvu-batch")
    a = ap.parse_args()
    global WIDTH, BATCH
    WIDTH, BATCH = a.lines, os.path.abspath(a.batch)
    r = REACHES[a.reach]
    drv = {"def": "", "328": "F 328 1\n", "152": "F 152 1\n", "170": "F 170 1\n", "68-1": "F 68 1\n", "68-3": "F 68 3\n"}
    W = (r["nj"] - 1) * r["dy"]
    for dname in a.drivers.split(","):
        for sh in [float(s) for s in a.shares.split(",")]:
            tag = "%s%d_%s_%s_%g_k%d" % (a.reach, WIDTH, dname, re.sub(r"\W", "", a.extra), sh, a.k)
            d = os.path.join(a.work, tag)
            shutil.rmtree(d, ignore_errors=True)
            write_case(d, r, sh, drv[dname] + a.extra.replace(";", "\n") + "\n", "", a.k)
            rc = run(d)
            o, g, res = judge(d, r)
            line = "%-6s %5.2f rc=%-3d %-4s it=%-5d res=%.1e" % (dname, sh, rc, o["conv"], o["iters"], o["res"])
            if g is None:
                err = [l for l in open(os.path.join(d, "boogie"), errors="replace") if "Error" in l]
                line += " " + (err[0].strip()[:150] if err else "")
                print(line, flush=True); continue
            # self-mirror (bed symmetric) or run the mirror image
            if a.mirror:
                d2 = d + "_m"
                shutil.rmtree(d2, ignore_errors=True)
                write_case(d2, r, sh, drv[dname] + a.extra.replace(";", "\n") + "\n", "j", a.k)
                run(d2)
                o2, g2, res2 = judge(d2, r)
                mv = orc.mirror(g, res, g2, res2, W) if g2 else None
            else:
                mv = orc.mirror(g, res, g, res, W)
            nc, ncell = backflow(g, res)
            line += " sec=%.1e mir=%s back_cols=%d back_cells=%d" % (o["sec"], "%.1e" % mv.figure if mv else "-", nc, ncell)
            print(line, flush=True)

main()
