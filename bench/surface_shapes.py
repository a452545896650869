"""The free surface on the shapes real rivers have, each run with the shipped settings of
cases/free_surface_channel ("ship": F 36 2, G 6 RefRelax 0.5, F 148 0.7, its K 3 and K 5) and
with the data sets' defaults ("def": F 36 0, RefRelax 0.1, no K 3/K 4/K 5), steady, and the
transient ones with the flux level equation F 36 5 or the surface-cell method F 36 16.

Shapes (grids of 20 x 9 points, 10 m along and 2.5 m across unless said):
  island   a dry island 2 m high on the lines 8-12 across 4-6 in the middle of the channel
  banks    dry banks 2 m high on both sides, a shallow margin 0.2 m deep beside each
  bend     a 90 degree bend of 40 m centre radius between two straight reaches
  face     a reservoir 4.5 m deep whose bed rises 3 m over one grid line to a reach 1.5 m deep
  shoal    a bed that rises 0.6 m over five lines and falls again, from a horizontal start
  drawdown the face case, transient, F 36 5, outflow above inflow for 300 s then equal ("timei")
  filling  the face case, transient, F 36 5, an inflow hydrograph with the outflow held
  still    the face case, transient, equal inflow and outflow (F 36 5 and F 36 16)

Prints per run: exit, end ("Solution converged" or not), iterations, the largest section
discharge error against the inflow at the end, the water against its start plus the groups'
net inflow (transient), the least depth of a wet point, the largest water depth over a point
that starts dry ("above dry"), and the shape's own hand figure.

Usage: python3 bench/surface_shapes.py [shape ...]; BENCH_JOBS (3), BENCH_KEEP=1, BENCH_ITER
(60000, the iteration cap of the steady runs).
"""
import concurrent.futures as cf
import math
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import channel_case  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
TOOL = os.path.join(ROOT, "build", "bench_free_surface_levels")
# The shipped settings: the example's level method, its G 6 and F 148, then its solver lines
# (the transient runs take SHIP[3:], the solver lines alone).
with open(os.path.join(ROOT, "cases", "free_surface_channel", "control")) as _f:
    _example = _f.read().splitlines()
SHIP = ([l for k in ("F 36 ", "G 6 ", "F 148 ") for l in _example if l.startswith(k)] +
        [l for l in _example if l.startswith(("K 3 ", "K 4 ", "K 5 "))])
DEF = ["F 36 0", "G 6 1 0 0 0.1 0.01"]
K = 40.0


class Shape:
    """A grid of ni x nj points: plan (x, y), bed z and start level of every point, the
    discharge and the reference column."""

    def __init__(self, name, ni, nj, q, xy, bed, level, ref, hand=None):
        self.name, self.ni, self.nj, self.q = name, ni, nj, q
        self.xy, self.bed, self.level, self.ref, self.hand = xy, bed, level, ref, hand


def straight(dx=10.0, dy=2.5):
    return lambda i, j: ((i - 1) * dx, (j - 1) * dy)


def strickler_depth(q, widths, S, rises):
    """Normal depth over the lowest bed of a section of verticals (width, bed rise) by Strickler."""
    lo, hi = 0.001, 10.0
    for _ in range(100):
        h = 0.5 * (lo + hi)
        qq = sum(w * K * max(h - r, 0) ** (5 / 3) * math.sqrt(S) for w, r in zip(widths, rises))
        lo, hi = (h, hi) if qq < q else (lo, h)
    return 0.5 * (lo + hi)


def shapes():
    S = 1e-3
    out = {}
    # Island: 20 m wide, 1 m deep at the normal depth (Strickler 40: 25.3 m3/s).
    q = 25.3
    out["island"] = Shape("island", 20, 9, q, straight(),
                          lambda i, j: 10 - (i - 1) * 10 * S + (2.0 if 8 <= i <= 12 and 4 <= j <= 6 else 0.0),
                          lambda i, j: 11 - 19 * 10 * S, (20, 2),
                          "normal depth 1.000 m without the island")
    # Dry banks both sides (2 m), a margin 0.8 m high beside each.
    rise = {1: 2.0, 2: 0.8, 8: 0.8, 9: 2.0}
    hn = strickler_depth(15.0, [1.25, 1.25] + [2.5] * 5 + [1.25, 1.25], S, [2.0, 0.8, 0, 0, 0, 0, 0, 0.8, 2.0])
    out["banks"] = Shape("banks", 20, 9, 15.0, straight(), lambda i, j: 10 - (i - 1) * 10 * S + rise.get(j, 0.0),
                         lambda i, j: 10 - 19 * 10 * S + hn, (20, 5),
                         "Strickler normal depth %.3f m (verticals)" % hn)
    # Bend: 5 straight lines, a quarter circle of 10 lines, 5 straight lines; 10 m wide.
    R, W = 40.0, 10.0

    def bend_xy(i, j):
        n = W / 2 - (j - 1) * W / 8  # across, from the centre line (positive outwards: j = 1 the outer bank)
        s = (i - 1) * 10.0  # along the centre line (the arc: 10 lines of pi R / 2 / 10)
        if i <= 5:
            return (s, -(R + n))
        arc = math.pi * R / 2
        if i <= 15:
            th = (i - 5) * (math.pi / 2) / 10
            return (40.0 + (R + n) * math.sin(th), -(R + n) * math.cos(th))
        return (40.0 + (R + n), (i - 15) * 10.0)
    Lc = 40 + math.pi * R / 2 + 50  # centre-line length

    def bend_s(i):
        return (i - 1) * 10.0 if i <= 5 else (40 + (i - 5) * math.pi * R / 20 if i <= 15 else 40 + math.pi * R / 2 + (i - 15) * 10)
    qb = 10 * K * 1.0 * math.sqrt(S)  # 1 m deep, 12.65 m3/s
    U = qb / 10.0
    out["bend"] = Shape("bend", 20, 9, qb, bend_xy, lambda i, j: 10 - bend_s(i) * S,
                        lambda i, j: 11 - bend_s(20) * S, (20, 5),
                        "superelevation U^2 W / (g R) = %.3f m" % (U * U * W / 9.81 / R))
    # Face: reservoir bed 7 on lines 1-10, 10 from line 11 on; level 11.5; 5 m3/s.
    out["face"] = Shape("face", 20, 9, 5.0, straight(), lambda i, j: (7.0 if i <= 10 else 10.0) + (2.0 if j in (1, 9) else 0.0),
                        lambda i, j: 11.5, (20, 5), "still level 11.5 m, losses small")
    # Shoal: bed rising 0.25 m over lines 6-10, falling over 11-15; 20 m wide, 1 m deep; the
    # sill the same 0.6 m high, which chokes the flow (critical depth 0.55 m over its crest).
    def shoal_bed(top):
        def bed(i, j):
            b = 10 - (i - 1) * 10 * S
            if 6 <= i <= 10:
                b += top * (i - 5) / 5
            elif 11 <= i <= 15:
                b += top * (15 - i) / 5
            return b
        return bed
    out["shoal"] = Shape("shoal", 20, 9, 25.3, straight(), shoal_bed(0.25), lambda i, j: 11 - 19 * 10 * S, (20, 5),
                         "standard step")
    out["sill"] = Shape("sill", 20, 9, 25.3, straight(), shoal_bed(0.6), lambda i, j: 11 - 19 * 10 * S, (20, 5),
                        "critical over the crest")
    return out


def write_case(d, sh, lines, timei=None):
    with open(d + "/koosurf", "w") as f:
        for i in range(1, sh.ni + 1):
            for j in range(1, sh.nj + 1):
                x, y = sh.xy(i, j)
                b = sh.bed(i, j)
                f.write("%d %d %.6f %.6f %.7f %.7f\n" % (i, j, x, y, b, sh.level(i, j) if os.environ.get("BENCH_UNDER") else max(sh.level(i, j), b)))
    base = ["T %s" % sh.name, "G 1 %d %d 6 1" % (sh.ni + 2, sh.nj + 2), "W 1 %g" % K, "F 70 1", "F 314 1 1",
            "F 237 1 %g" % sh.q, "F 237 2 %g" % sh.q, "F 91 %d %d" % sh.ref]
    with open(d + "/control", "w") as f:
        f.write("\n".join(base + lines) + "\n")
    if timei:
        with open(d + "/timei", "w") as f:
            f.write(timei)


def run(job):
    sh, label, lines, timei, net = job
    d = tempfile.mkdtemp(prefix="shape_%s_" % sh.name)
    write_case(d, sh, lines, timei)
    try:
        p = subprocess.run([TOOL], cwd=d, env=dict(os.environ, OMP_NUM_THREADS="2"), capture_output=True, text=True,
                           timeout=3000)
        out, rc = p.stdout, p.returncode
    except subprocess.TimeoutExpired as e:
        out, rc = (e.stdout or b"").decode() if isinstance(e.stdout, bytes) else (e.stdout or ""), "timeout"
    log = open(d + "/boogie", errors="replace").read() if os.path.exists(d + "/boogie") else ""
    return evaluate(sh, label, d, out, rc, log, net)


def evaluate(sh, label, d, out, rc, log, net):
    r = {"shape": sh.name, "label": label, "rc": rc, "dir": d}
    r["end"] = "conv" if "Solution converged" in log else ("div" if "diverg" in log else "-")
    r["errors"] = len(re.findall(r"^Error", log, re.M))
    it = re.findall(r"^iter (\d+)", out, re.M)
    r["iter"] = int(it[-1]) if it else -1
    secs = [(int(t[1]), float(t[2]), float(t[3])) for t in (l.split() for l in out.splitlines()) if t and t[0] == "endsection"]
    r["qerr"] = max((abs(q - sh.q) / sh.q for _, q, a in secs if a > 0), default=float("nan"))
    r["secs"] = secs
    w0 = re.findall(r"^water0 (\S+) (\d+)", out, re.M)
    w1 = re.findall(r"^water (\S+) (\d+)", out, re.M)
    r["dv"] = (float(w1[-1][0]) - float(w0[0][0]) - net) / float(w0[0][0]) if w0 and w1 else float("nan")
    r["cells"] = "%s->%s" % (w0[0][1] if w0 else "?", w1[-1][1] if w1 else "?")
    lv = channel_case.end_levels(out)
    r["levels"] = lv
    r["nan"] = sum(1 for b, z in lv.values() if not math.isfinite(z))
    wet0, dry0 = [], []
    for i in range(1, sh.ni + 1):
        for j in range(1, sh.nj + 1):
            (wet0 if sh.level(i, j) > sh.bed(i, j) + 1e-6 else dry0).append((i, j))
    r["mindep"] = min((lv[k][1] - lv[k][0] for k in wet0 if k in lv), default=float("nan"))
    r["abovedry"] = max((lv[k][1] - lv[k][0] for k in dry0 if k in lv), default=0.0)
    r["regrids"] = len(re.findall(r"^regrid ", out, re.M))
    r["log"] = log
    return r


def steady(sh, setting, iters):
    return (sh, "steady " + setting, ["K 1 %d 20" % iters, "F 2 YW"] + (SHIP if setting == "ship" else DEF), None, 0.0)


def jobs_for(names):
    S = shapes()
    iters = int(os.environ.get("BENCH_ITER", "60000"))
    jobs = []
    for n in names:
        if n in S:
            for setting in ("ship", "def"):
                jobs.append(steady(S[n], setting, iters))
        face = S["face"]
        solver = {"ship": SHIP[3:], "def": []}
        if n == "still":
            for m in ("F 36 5", "F 36 16"):
                for setting in ("ship", "def"):
                    jobs.append((face, "transient %s %s" % (m, setting), ["K 1 600 20", "F 33 1 10", "F 2 YW", m] + solver[setting], None, 0.0))
        if n == "drawdown":
            # Outflow 8 m3/s against 5 in for 300 s, then 5 and 5: 900 m3 out, 600 s.
            t = "D 0 5 8 0 0 0 0 0 0 0\nD 300 5 8 0 0 0 0 0 0 0\nD 301 5 5 0 0 0 0 0 0 0\nD 100000 5 5 0 0 0 0 0 0 0\n"
            for setting in ("ship", "def"):
                jobs.append((face, "drawdown F 36 5 %s" % setting, ["K 1 600 20", "F 33 1 10", "F 2 YW", "F 36 5"] + solver[setting], t, -901.5))
        if n == "filling":
            # Inflow 5 -> 10 m3/s over 200 s, back to 5 at 400 s; outflow 5: 1000 m3 in.
            t = "D 0 5 5 0 0 0 0 0 0 0\nD 200 10 5 0 0 0 0 0 0 0\nD 400 5 5 0 0 0 0 0 0 0\nD 100000 5 5 0 0 0 0 0 0 0\n"
            for setting in ("ship", "def"):
                jobs.append((face, "filling F 36 5 %s" % setting, ["K 1 600 20", "F 33 1 10", "F 2 YW", "F 36 5"] + solver[setting], t, 1000.0))
    return jobs


def main():
    names = sys.argv[1:] or ["island", "banks", "bend", "face", "shoal", "sill", "still", "drawdown", "filling"]
    with cf.ThreadPoolExecutor(int(os.environ.get("BENCH_JOBS", "3"))) as ex:
        results = list(ex.map(run, jobs_for(names)))
    S = shapes()
    print("| shape | run | exit | errors | end | iter | regrids | cells | max section dQ/Q | volume | least wet depth | above dry | NaN |")
    print("|---|---|---|---|---|---|---|---|---|---|---|---|---|")
    for r in results:
        print("| %s | %s | %s | %d | %s | %d | %d | %s | %.2f %% | %s | %.3f | %.3f | %d |" % (
            r["shape"], r["label"], r["rc"], r["errors"], r["end"], r["iter"], r["regrids"], r["cells"], 100 * r["qerr"],
            "%+.3f %%" % (100 * r["dv"]) if math.isfinite(r["dv"]) else "-", r["mindep"], r["abovedry"], r["nan"]))
        if os.environ.get("BENCH_KEEP"):
            print("  kept", r["dir"])
        else:
            subprocess.run(["rm", "-rf", r["dir"]])
    sys.stdout.flush()


if __name__ == "__main__":
    main()
