#!/usr/bin/env python3
"""The transient level methods against a channel's mirror images and against a restart.

Every right answer of the level methods keeps two symmetries, whatever the option:
  - a channel and its mirror image give mirrored levels and currents. Three images of the bank
    channel below: "j" mirrored across its centre line (the bank on the other side, the lines
    across walked from the other bank), "i" mirrored across its middle section with the
    discharge groups changed over (the flow runs from the last grid line to the first, so every
    walk along the channel meets it the other way), and "ij" both (the channel turned round);
  - a transient run of 2N steps ends where N steps, a restart (task R from "result.end" and
    "bedres.t") and N steps more end.

The channel: 12 x 6 grid points 10 m x 2 m apart, bed slope 1/1000, a pool 0.3 m deeper on the
lines j = 2 and 3 from i = 5 to 7, a bank line 0.4 m and a dry one 1.2 m up (j = 5 and 6), 5 m3/s
in and out, started 1 m deep over the deepest line, the solver lines of cases/channel. Each
method runs K 1 steps of F 33 (0.9 s, under the wave limit of the 1.3 m deep pool, 25 inner iterations by default).

Per method the table gives the largest level difference between a run and each image (m, and
as a share of the depth of the point), the largest current difference of the images (over the
mean speed, by the oracle `mirror` of bench/sweep_oracles.py) and of the restart (each field
over its largest magnitude, by the oracle `restart`), and the restart's largest level
difference.

Usage: surface_mirror.py [--batch build/korvu-batch] [--work /tmp/surface_mirror]
                         [--methods 5,11,...] [--steps 300] [--inner 25] [--jobs 4] [--lines "F 179 0 0"]
"""
import argparse
import os
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import sweep_oracles as orc  # noqa: E402

NI, NJ, DX, DY = 12, 6, 10.0, 2.0
LENGTH, WIDTH = (NI - 1) * DX, (NJ - 1) * DY


def bed(i, j):
    b = 10.0 - (i - 1) * DX / 1000.0
    if j == 5:
        b += 0.4
    if j == 6:
        b += 1.2
    if 5 <= i <= 7 and j in (2, 3):
        b -= 0.3
    return b


def source(i, j, image):
    """The grid point of the channel that point (i, j) of an image stands for."""
    if "i" in image:
        i = NI + 1 - i
    if "j" in image:
        j = NJ + 1 - j
    return i, j


def koosurf(image):
    lines = []
    for i in range(1, NI + 1):
        for j in range(1, NJ + 1):
            a, b = source(i, j, image)
            lines.append("%d %d %.6f %.6f %.7f %.7f\n" % (i, j, (i - 1) * DX, (j - 1) * DY, bed(a, b), bed(a, 1) + 1.0))
    return "".join(lines)


def control(tasks, extra, steps, inner, image):
    # The reference column at the outlet, mirrored with the channel.
    ri = 2 if "i" in image else NI
    rj = NJ + 2 - 3 if "j" in image else 3
    return ("T surface mirror\nG 1 %d %d 6 1\nW 1 50\nF 70 1\nF 237 1 5\nF 237 2 5\nF 91 %d %d\n"
            "K 1 %d 20\nF 33 0.9 %d\nF 2 %s\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 5 0 0 0 1 0 0\n%s"
            % (NI + 2, NJ + 2, ri, rj, steps, inner, tasks, extra))


def swap_groups(path):
    """Changes the discharge groups 1 and 2 of an "unstruc" over: the inflow on the last grid
    line, the outflow on the first."""
    with open(path) as f:
        lines = f.read().split("\n")
    starts = [n for n, l in enumerate(lines) if len(l.split()) == 9 and l.split()[4] == "999"][:2]
    if len(starts) != 2:
        raise SystemExit("%s: discharge groups 1 and 2 not found" % path)

    def record(n):
        # The head line, the line of surfaces and one line per plan point.
        return n, 2 + int(lines[n].split()[6])

    (a, la), (b, lb) = record(starts[0]), record(starts[1])
    ga, gb = lines[a:a + la], lines[b:b + lb]
    fa, fb = ga[0].split(), gb[0].split()
    fa[0], fb[0] = fb[0], fa[0]
    ga[0], gb[0] = " ".join(fa), " ".join(fb)
    lines[a:b + lb] = gb + lines[a + la:b] + ga
    with open(path, "w") as f:
        f.write("\n".join(lines))


def run(batch, d, text):
    with open(os.path.join(d, "control"), "w") as f:
        f.write(text)
    with open(os.path.join(d, "stdout"), "w") as out:
        return subprocess.call([batch], cwd=d, stdout=out, stderr=subprocess.STDOUT, timeout=1800)


def make_grid(batch, d, image):
    shutil.rmtree(d, ignore_errors=True)
    os.makedirs(d)
    with open(os.path.join(d, "koosurf"), "w") as f:
        f.write(koosurf(image))
    code = run(batch, d, "T grid\nG 1 %d %d 6 1\nF 70 1\nF 314 1 1\nF 237 1 5\nF 237 2 5\nF 2 YHX\n" % (NI + 2, NJ + 2))
    if code != 0:
        raise SystemExit("%s: the grid run ended %d" % (d, code))
    if "i" in image:
        swap_groups(os.path.join(d, "unstruc"))


def one(batch, work, method, image, args, half=0):
    name = "F36-%d-%s%s" % (method, image or "o", "-h%d" % half if half else "")
    d = os.path.join(work, name)
    make_grid(batch, d, image)
    lines = "F 36 %d\n%s" % (method, "".join(l + "\n" for l in args.lines))
    if half == 0:
        code = run(batch, d, control("UWMHX", lines, args.steps, args.inner, image))
    else:
        n = args.steps // 2
        code = run(batch, d, control("UWMX", lines, n, args.inner, image))
        if code == 0:
            os.replace(os.path.join(d, "result.end"), os.path.join(d, "result"))
            os.replace(os.path.join(d, "bedres.t"), os.path.join(d, "bedres"))
            os.rename(os.path.join(d, "boogie"), os.path.join(d, "boogie.first"))
            code = run(batch, d, control("URWMHX", lines, args.steps - n, args.inner, image))
    return dict(dir=d, code=code, image=image)


def levels(d):
    return orc.read_koosurf(os.path.join(d, "koosurf.t"))


def state(d):
    return orc.read_unstruc(os.path.join(d, "unstruc")), orc.read_result(os.path.join(d, "result.end"))


def judge(method, runs):
    base = runs[""]
    row = {"method": method, "codes": "/".join(str(runs[k]["code"]) for k in ("", "j", "i", "ij", "r"))}
    if base["code"] != 0:
        return row
    za = levels(base["dir"])
    ga, ra = state(base["dir"])
    for image in ("j", "i", "ij"):
        r = runs[image]
        if r["code"] != 0:
            continue
        zb = levels(r["dir"])
        row["level_" + image] = orc.mirror_levels(za, zb, lambda i, j, m=image: source(i, j, m))
        gb, rb = state(r["dir"])
        row["vel_" + image] = orc.mirror(ga, ra, gb, rb, WIDTH, axes=image, length=LENGTH)
    r = runs["r"]
    if r["code"] == 0:
        gb, rb = state(r["dir"])
        row["restart"] = orc.restart(ra, rb)
        row["level_r"] = orc.mirror_levels(za, levels(r["dir"]), lambda i, j: (i, j))
    return row


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--batch", default="build/korvu-batch")
    ap.add_argument("--work", default="/tmp/surface_mirror")
    ap.add_argument("--methods", default="5,11,12,13,14,15,16,17,18,19")
    ap.add_argument("--steps", type=int, default=300)
    ap.add_argument("--inner", type=int, default=25)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--lines", action="append", default=[], help="a control line added to every run")
    args = ap.parse_args()
    batch = os.path.abspath(args.batch)
    os.makedirs(args.work, exist_ok=True)
    methods = [int(m) for m in args.methods.split(",")]
    jobs = [(m, image, half) for m in methods for image, half in (("", 0), ("j", 0), ("i", 0), ("ij", 0), ("", 1))]
    with ThreadPoolExecutor(args.jobs) as pool:
        done = list(pool.map(lambda t: one(batch, args.work, t[0], t[1], args, t[2]), jobs))
    print("| F 36 | exits o/j/i/ij/restart | level j (m, depth share) | level i | level ij | current j | current i "
          "| current ij | restart fields | restart level (m) |")
    print("|---|---|---|---|---|---|---|---|---|---|")
    for m in methods:
        runs = {}
        for (mm, image, half), r in zip(jobs, done):
            if mm == m:
                runs["r" if half else image] = r
        row = judge(m, runs)

        def cell(k):
            v = row.get(k)
            if v is None:
                return "-"
            if k.startswith("level"):
                return "%.2e (%.1e)%s" % (v.figure, v.share, "" if v.ok else " BROKEN")
            return v.cell()

        print("| %d | %s | %s |" % (m, row["codes"], " | ".join(cell(k) for k in (
            "level_j", "level_i", "level_ij", "vel_j", "vel_i", "vel_ij", "restart", "level_r"))))


if __name__ == "__main__":
    main()
