"""The free surface on river-like cases, measured the way a hydraulic engineer checks it; every
case runs with the data sets' default solver settings ("def") and with the K 3, K 4 and K 5
lines of cases/channel/control ("K"). One fresh run of bench_free_surface_levels (the batch
run in process, which shows the flow before and after every regrid) per case.

regrid: every regrid that changes the cell count: the largest speed after it over the largest
  before it (at most 2), and the worst section, |q_after - Q| / Q less the section's relative
  change of wetted area dA/A (at most 1 %); "own": (|q_after - q_before| - dA/A |q_before|) / Q,
  what the regrid itself changed (the issue's figure also counts how far an early regrid's flow
  still was from carrying the inflow Q); then "Solution converged", exit 0. PASS on "own".
levels: the steady level methods from a horizontal start: the worst grid point of the lines 4
  to ni - 3 against the normal depth (% of it, bound 1 %) or a standard step of the energy
  equation on the M1 curve (cm, bound 2 cm), Strickler's law (bench/channel_case.py).
volume: transient runs, equal inflow and outflow, 600 s: the water volume's change (bound 0.5 %),
  the smallest wet depth and NaN levels.
lake: a lake with a dry bank and a through-flow of 1e-3 m3/s: the largest level move (bound
  1 mm), the cell counts of all regrids (kept), the largest current over the through-flow's
  mean speed (bound 3).
warned: F 36 10, 21 and F 323 2 name themselves in "boogie".

Usage: bash bench/surface_rivers.sh [item ...] (or python3 bench/surface_rivers.py)   (items: regrid levels volume lake warned;
all by default). BENCH_JOBS parallel runs (3), each with OMP_NUM_THREADS=1;
BENCH_KEEP=1 keeps the case directories (listed); BENCH_ONLY=<substring> runs the matching rows
("name method setting"); BENCH_REFLAW=keulegan takes Keulegan's log law for the references
(bench/channel_case.py); BENCH_EXTRA="F 224 0.01;..." adds lines to every case's control.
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
SETTINGS = {
    "def": "",
    "K": "".join(l for l in open(os.path.join(ROOT, "cases", "channel", "control")) if re.match(r"K [345] ", l)),
}

# Channels: name -> (ni, nj, dx, dy, fall, strickler, q of the uniform case)
CHANNELS = {
    "w10_s1024_k50": (20, 6, 16.0, 2.0, 1024, 50, 15.625),
    "w4_s500_k40": (20, 3, 16.0, 2.0, 500, 40, 7.155),
    "w20_s2000_k30": (20, 11, 16.0, 2.0, 2000, 30, 13.416),
    "w12_s500_k40": (30, 7, 12.0, 2.0, 500, 40, 14.799245),
}


class Case:
    def __init__(self, name, channel, kind, q, start, method, setting, rise=0.5, transient=None, law=None,
                 iterations=60000, level=None):
        self.name, self.channel, self.kind, self.q, self.start = name, channel, kind, q, start
        self.method, self.setting, self.rise, self.transient = method, setting, rise, transient
        self.law = law or os.environ.get("BENCH_REFLAW", "strickler")
        self.iterations = iterations
        self.level = level  # a horizontal start at this level instead of the outlet's


def geometry(case):
    if case.kind == "lake":
        return 12, 7, 10.0, 5.0, 1, 40
    ni, nj, dx, dy, fall, K, _ = CHANNELS[case.channel]
    return ni, nj, dx, dy, fall, K


def run(case):
    ni, nj, dx, dy, fall, K = geometry(case)
    d = tempfile.mkdtemp(prefix="surface_rivers_")
    ref, hn, bed = channel_case.write(d, {"flat": "free", "high": "high", "lid": "lid"}[case.start], fall, K, case.q, case.kind,
                                      case.law, ni=ni, nj=nj, dx=dx, dy=dy, rise=case.rise, level=case.level)
    lines = ["T %s" % case.name, "G 1 %d %d %d 1" % (ni + 2, nj + 2, 8 if case.kind == "lake" else 6), "W 1 %g" % K,
             "F 70 1", "F 314 1 1", "F 237 1 %g" % case.q, "F 237 2 %g" % case.q]
    if case.transient:
        steps, dt = case.transient
        lines += ["K 1 %d 20" % steps, "F 33 %g 10" % dt]
    else:
        lines += ["K 1 %d 20" % case.iterations]
    if "F 36 6" in case.method.split(";"):
        # F 36 6 moves the levels once a step of the sediment loop: a sediment run (task S) of
        # gravel that this flow does not move, so that the bed stays where it is.
        lines += ["F 2 YS", "F 37 2", "S 1 0.05 0.5", "N 0 1 1.0"]
    else:
        lines += ["F 2 YW"]
    lines += [l for l in SETTINGS[case.setting].splitlines() if l]
    lines += case.method.split(";")
    lines += [l for l in os.environ.get("BENCH_EXTRA", "").split(";") if l.strip()]
    lines += ["F 91 %d 2" % ni]
    if not case.transient:
        lines += ["G 6 1 0 0 0.1 0.01"]
    with open(d + "/control", "w") as f:
        f.write("\n".join(l.strip() for l in lines) + "\n")
    env = dict(os.environ, OMP_NUM_THREADS="1")
    try:
        p = subprocess.run([TOOL], cwd=d, env=env, capture_output=True, text=True, timeout=1800)
        out, rc = p.stdout, p.returncode
    except OSError as e:  # the tool being rebuilt
        out, rc = "", "not started: %s" % e
    except subprocess.TimeoutExpired as e:
        out, rc = (e.stdout or b"").decode() if isinstance(e.stdout, bytes) else (e.stdout or ""), "timeout"
    log = open(d + "/boogie", errors="replace").read() if os.path.exists(d + "/boogie") else ""
    return evaluate(case, d, out, rc, log, ref, hn, bed, ni, nj)


def volume(levels, ni, nj, dx, dy):
    v = 0.0
    for i in range(2, ni + 1):
        for j in range(2, nj + 1):
            dep = sum(max(levels[(p, q)][1] - levels[(p, q)][0], 0.0) for p in (i - 1, i) for q in (j - 1, j))
            v += 0.25 * dep * dx * dy
    return v


def evaluate(case, d, out, rc, log, ref, hn, bed, ni, nj):
    r = {"case": case, "dir": d, "rc": rc}
    r["conv"] = "conv" if "Solution converged" in log else ("div" if "diverged" in log else "no")
    iters = re.findall(r"^iter (\d+)", out, re.M) or re.findall(r"^Iter: (\d+),", log, re.M)
    r["iter"] = iters[-1] if iters else "?"
    # Regrids.
    regrids, cur = [], None
    for line in out.splitlines():
        t = line.split()
        if t and t[0] == "regrid":
            cur = {"it": int(t[1]), "nb": int(t[2]), "na": int(t[3]), "vb": float(t[4]), "va": float(t[5]), "sec": []}
            regrids.append(cur)
        elif t and t[0] == "section" and cur is not None:
            cur["sec"].append(tuple(float(x) for x in t[2:6]))
    r["regrids"] = len(regrids)
    changed = [g for g in regrids if g["nb"] != g["na"]]
    r["changed"] = len(changed)
    r["counts"] = sorted(set([g["nb"] for g in regrids] + [g["na"] for g in regrids]))
    vr, ex, exb = 0.0, -1.0, -1.0
    for g in changed:
        vr = max(vr, g["va"] / g["vb"] if g["vb"] > 0 else float("inf"))
        for qb, ab, qa, aa in g["sec"]:
            da = abs(aa - ab) / ab if ab > 0 else 0.0
            ex = max(ex, abs(qa - case.q) / case.q - da)
            # What the regrid itself did to the section: its change of discharge beyond the
            # change of wetted area, over the inflow (the flow of an early regrid has not
            # yet brought the inflow to every section).
            exb = max(exb, (abs(qa - qb) - da * abs(qb)) / case.q)
    r["vratio"], r["excess"], r["excess_b"] = vr, ex, exb
    # Levels at the end.
    levels = channel_case.end_levels(out)
    r["levels"] = levels
    worst = None
    if levels:
        for i in range(4, ni - 2):
            for j in range(1, nj + 1):
                b, z = levels[(i, j)]
                if z > b + 0.01 and ref[i] > b and math.isfinite(z):
                    e = z - ref[i]
                    if worst is None or abs(e) > abs(worst):
                        worst = e
                elif not math.isfinite(z):
                    worst = float("nan")
    r["worst"] = worst
    r["hn"] = hn
    # Volume and depths.
    start = {}
    for line in open(d + "/koosurf"):
        t = line.split()
        start[(int(t[0]), int(t[1]))] = (float(t[4]), float(t[5]))
    _, _, dx, dy, _, _ = geometry(case)
    r["v0"] = volume(start, ni, nj, dx, dy)
    r["v1"] = volume(levels, ni, nj, dx, dy) if len(levels) == len(start) else float("nan")
    r["nan"] = sum(1 for b, z in levels.values() if not math.isfinite(z))
    wet0 = [k for k, (b, z) in start.items() if z > b + 1e-6]
    r["mindepth"] = min((levels[k][1] - levels[k][0] for k in wet0), default=float("nan")) if levels else float("nan")
    r["move"] = max((abs(levels[k][1] - start[k][1]) for k in wet0), default=float("nan")) if levels else float("nan")
    # Largest current at the end (lake).
    v = re.findall(r"^vmax (\S+)", out, re.M)
    r["vmax"] = float(v[-1]) if v else float("nan")
    r["log"] = log
    return r


def pct(x):
    return "%+.2f %%" % (100 * x) if x is not None and math.isfinite(x) else "-"


def show_regrid(r):
    if r["changed"] == 0:
        return "no count change (%d regrids, %s cells)" % (r["regrids"], "/".join(map(str, r["counts"][:3])))
    ok = r["vratio"] <= 2.0 and r["excess_b"] <= 0.01 and r["conv"] == "conv" and r["rc"] == 0
    return "%d of %d change counts (%d..%d cells); vmax x%.2f; worst section %s (own %s); %s" % (
        r["changed"], r["regrids"], r["counts"][0], r["counts"][-1], r["vratio"], pct(r["excess"]),
        pct(r["excess_b"]), "PASS" if ok else "FAIL")


def table(title, header, rows):
    print("\n### " + title + "\n")
    print("| " + " | ".join(header) + " |")
    print("|" + "---|" * len(header))
    for row in rows:
        print("| " + " | ".join(str(x) for x in row) + " |")
    sys.stdout.flush()


def execute(cases):
    jobs = int(os.environ.get("BENCH_JOBS", "3"))
    only = os.environ.get("BENCH_ONLY")
    if only:
        cases = [c for c in cases if only in c.name + " " + c.method + " " + c.setting]
    with cf.ThreadPoolExecutor(jobs) as ex:
        results = list(ex.map(run, cases))
    if os.environ.get("BENCH_KEEP"):
        for r in results:
            print("kept %s: %s %s %s" % (r["dir"], r["case"].name, r["case"].method, r["case"].setting))
    else:
        for r in results:
            subprocess.run(["rm", "-rf", r["dir"]])
    return results


LEVEL_METHODS = ["F 36 0", "F 36 2", "F 36 4", "F 36 7", "F 36 8", "F 36 9", "F 36 9;F 323 1;F 343 2", "F 36 30",
                 "F 36 4;F 323 1"]


def show_worst(r):
    """The worst level against the reference: % of the normal depth, or cm on a curve."""
    w = r["worst"]
    if w is None or not math.isfinite(w):
        return "-"
    return "%+.1f cm" % (100 * w) if r["case"].kind in ("m1", "held", "reservoir") else pct(w / r["hn"])


def item_levels():
    cases = []
    for setting in SETTINGS:
        for ch, (ni, nj, dx, dy, fall, K, q) in CHANNELS.items():
            for m in LEVEL_METHODS:
                cases.append(Case("nd_" + ch, ch, "normal", q, "flat", m, setting))
        # The 348 m channel from a horizontal start 0.18 m under the upstream normal level
        # (0.62 m deep there), not at the outlet's level (0.10 m deep upstream, Froude 12);
        # the outlet column holds its start level, so the levels follow a backwater curve.
        for m in LEVEL_METHODS:
            cases.append(Case("bw_w12_s500_k40 at 10.616", "w12_s500_k40", "held", 14.799245, "flat", m, setting,
                              level=10.616))
        for ch, q in (("w10_s1024_k50", 10.772), ("w4_s500_k40", 5.0)):
            for m in LEVEL_METHODS:
                cases.append(Case("m1_" + ch, ch, "m1", q, "flat", m, setting))
    rows = []
    for r in execute(cases):
        c = r["case"]
        fig = show_worst(r)
        if c.kind in ("m1", "held"):
            ok = r["worst"] is not None and abs(r["worst"]) <= 0.02
        else:
            ok = r["worst"] is not None and abs(r["worst"]) <= 0.01 * r["hn"]
        ok = ok and r["conv"] == "conv" and r["rc"] == 0
        rows.append((c.name, c.method.replace(";", ", "), c.setting, r["rc"], r["conv"], r["iter"], fig,
                     "PASS" if ok else "FAIL", show_regrid(r)))
    table("Level methods from a horizontal start (bounds: 1 % of the normal depth, 2 cm on M1)",
          ["case", "method", "set", "exit", "end", "iter", "worst", "", "regrids"], rows)


def item_regrid():
    cases = []
    for setting in SETTINGS:
        for m in ("F 36 0", "F 36 2"):
            for ch, (ni, nj, dx, dy, fall, K, q) in CHANNELS.items():
                cases.append(Case("nd_" + ch, ch, "normal", q, "high", m, setting))
            cases.append(Case("bank_w10", "w10_s1024_k50", "bank", 12.0, "flat", m, setting))
            cases.append(Case("bank_w10", "w10_s1024_k50", "bank", 12.0, "high", m, setting))
            cases.append(Case("res_w10", "w10_s1024_k50", "reservoir", 3.0, "flat", m, setting))
            cases.append(Case("res_w10", "w10_s1024_k50", "reservoir", 3.0, "high", m, setting))
    rows = []
    for r in execute(cases):
        c = r["case"]
        rows.append((c.name, c.start, c.method, c.setting, r["rc"], r["conv"], r["iter"], show_worst(r), show_regrid(r)))
    table("Regrids that change the cell count (steady; start horizontal or 0.5 m above the reference)",
          ["case", "start", "method", "set", "exit", "end", "iter", "levels", "regrids"], rows)


VOLUME_METHODS = ["F 36 5", "F 36 6", "F 36 1", "F 36 11", "F 36 12", "F 36 13", "F 36 14", "F 36 15", "F 36 16",
                  "F 36 17", "F 36 18", "F 36 19"]


def item_volume():
    cases = []
    for setting in SETTINGS:
        for m in VOLUME_METHODS:
            cases.append(Case("plain_w10", "w10_s1024_k50", "normal", 15.625, "lid", m, setting, transient=(1200, 0.5)))
            cases.append(Case("bank_w10", "w10_s1024_k50", "bank", 12.0, "lid", m, setting, transient=(1200, 0.5)))
        # Starts 0.5 m too high: the surface falls, layers go and the bank's edge dries; and
        # the reservoir, whose shore line lies on the bank's slope.
        for name, kind, q, start in (("plain_w10", "normal", 15.625, "high"), ("bank_w10", "bank", 12.0, "high"),
                                     ("res_w10", "reservoir", 3.0, "lid"), ("res_w10", "reservoir", 3.0, "high")):
            for m in ("F 36 5", "F 36 6"):
                cases.append(Case(name, "w10_s1024_k50", kind, q, start, m, setting, transient=(1200, 0.5)))
    rows = []
    for r in execute(cases):
        c = r["case"]
        dv = (r["v1"] - r["v0"]) / r["v0"]
        ok = math.isfinite(dv) and abs(dv) <= 0.005 and r["rc"] == 0 and r["nan"] == 0 and r["mindepth"] >= 0
        rows.append((c.name, c.start, c.method, c.setting, r["rc"], r["iter"], pct(dv), "%.3f" % r["mindepth"], r["nan"],
                     "PASS" if ok else "FAIL", show_regrid(r)))
    table("Transient volume over 600 s, equal inflow and outflow (bound 0.5 %)",
          ["case", "start", "method", "set", "exit", "last iter", "volume", "min wet depth m", "NaN", "", "regrids"], rows)


def item_lake():
    cases = []
    for setting in SETTINGS:
        cases.append(Case("lake", None, "lake", 0.001, "lid", "F 36 0", setting, iterations=40000))
        cases.append(Case("lake", None, "lake", 0.001, "lid", "F 36 5", setting, transient=(600, 1.0)))
    rows = []
    for r in execute(cases):
        c = r["case"]
        ni, nj, dx, dy, _, _ = geometry(c)
        lvl = channel_case.LAKE_LEVEL
        area = 0.0  # the wet cross-section, a trapezoid per column
        for j in range(2, nj + 1):
            area += 0.5 * (max(lvl - r["levels"].get((1, j - 1), (lvl, 0))[0], 0) + max(lvl - r["levels"].get((1, j), (lvl, 0))[0], 0)) * dy
        ratio = r["vmax"] / (c.q / area) if area > 0 else float("nan")
        kept = len(r["counts"]) <= 1
        ok = r["move"] <= 0.001 and kept and ratio <= 3.0 and r["rc"] == 0 and (c.transient or r["conv"] == "conv")
        rows.append((c.method + (" transient" if c.transient else " steady"), c.setting, r["rc"], r["conv"], r["iter"],
                     "%.1e m" % r["move"], "%d regrids, cells %s" % (r["regrids"], "/".join(map(str, r["counts"]))),
                     "%.2f" % ratio, "PASS" if ok else "FAIL"))
    table("Lake with a dry bank, through-flow 1e-3 m3/s (bounds: 1 mm, counts kept, 3 x mean speed)",
          ["method", "set", "exit", "end", "iter", "largest level move", "regrids", "vmax / mean speed", ""], rows)


def item_warned():
    cases = []
    for setting in SETTINGS:
        for m in ("F 36 10", "F 36 21", "F 36 4;F 323 2"):
            cases.append(Case("nd_w10_s1024_k50", "w10_s1024_k50", "normal", 15.625, "flat", m, setting, iterations=200))
    rows = []
    for r in execute(cases):
        c = r["case"]
        key = {"F 36 10": "Warning: F 36 10 ", "F 36 21": "Warning: F 36 21 ", "F 36 4;F 323 2": "Warning: F 323 2 "}[c.method]
        line = next((l for l in r["log"].splitlines() if l.startswith(key)), None)
        rows.append((c.method.replace(";", ", "), c.setting, "PASS" if line else "FAIL", (line or "")[:90] + "..."))
    table("Methods that are warned", ["method", "set", "", "boogie"], rows)


def main():
    items = sys.argv[1:] or ["warned", "lake", "regrid", "levels", "volume"]
    for it in items:
        {"levels": item_levels, "regrid": item_regrid, "volume": item_volume, "lake": item_lake,
         "warned": item_warned}[it]()


if __name__ == "__main__":
    main()
