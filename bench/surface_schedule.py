"""The reference-cell update (F 36 0) on the river cases of bench/surface_rivers.py: how many
iterations, updates and regrids it takes to a steady surface, and how far its levels end from
the normal depth (Strickler's and Keulegan's, bench/channel_case.py) or from a standard step.

Every case runs from a horizontal start at the outlet's level ("flat") and from a start 0.5 m
above the reference ("high"); the issue's 12 m channel also from its own horizontal start at
10.616 (the outlet held there: a backwater curve). Settings:
  def      the data sets' defaults (no K 3, K 4 or K 5 line, G 6 RefRelax 0.1);
  K        the K 3 and K 5 lines of cases/channel/control;
  K5       the defaults with the block correction of the pressure correction only (K 5 0 0 0 1 0 0);
  K5 R1    K5 with G 6 RefRelax 1.0.
Each run: "K 1 <BENCH_ITER> 20" (200000 by default), "F 91 ni 2", "G 6 1 0 0 <RefRelax> 0.01".

Usage: python3 bench/surface_schedule.py; BENCH_JOBS parallel runs (3, each OMP_NUM_THREADS=1),
BENCH_ONLY=<substring of "case start setting">, BENCH_ITER the iteration cap, BENCH_KEEP=1 keeps
the case directories.
"""
import concurrent.futures as cf
import os
import re
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import channel_case  # noqa: E402
import surface_rivers as sr  # noqa: E402

ITER = int(os.environ.get("BENCH_ITER", "200000"))
SETTINGS = {
    "def": "",
    "K": sr.SETTINGS["K"],
    "K5": "K 5 0 0 0 1 0 0\n",
    "K5 R1": "K 5 0 0 0 1 0 0\nG 6 1 0 0 1.0 0.01\n",
}
# name -> (channel of sr.CHANNELS, kind, discharge)
CASES = {
    "nd_w4": ("w4_s500_k40", "normal", 7.155),
    "nd_w10": ("w10_s1024_k50", "normal", 15.625),
    "nd_w20": ("w20_s2000_k30", "normal", 13.416),
    "nd_w12": ("w12_s500_k40", "normal", 14.799245),
    "bank_w10": ("w10_s1024_k50", "bank", 12.0),
    "res_w10": ("w10_s1024_k50", "reservoir", 3.0),
    "bw_w12": ("w12_s500_k40", "held", 14.799245),
}


def run(job):
    name, start, setting = job
    channel, kind, q = CASES[name]
    level = 10.616 if kind == "held" else None
    case = sr.Case(name, channel, kind, q, start, "F 36 0", setting, iterations=ITER, law="strickler", level=level)
    ni, nj, dx, dy, fall, K = sr.geometry(case)
    d = tempfile.mkdtemp(prefix="surface_schedule_")
    mode = {"flat": "free", "high": "high"}[start]
    ref, hn, bed = channel_case.write(d, mode, fall, K, q, kind, "strickler", ni=ni, nj=nj, dx=dx, dy=dy, rise=0.5,
                                      level=level)
    lines = ["T %s" % name, "G 1 %d %d 6 1" % (ni + 2, nj + 2), "W 1 %g" % K, "F 70 1", "F 314 1 1",
             "F 237 1 %g" % q, "F 237 2 %g" % q, "K 1 %d 20" % ITER, "F 2 YW", "F 36 0", "F 91 %d 2" % ni,
             "G 6 1 0 0 0.1 0.01"]
    lines += [l for l in SETTINGS[setting].splitlines() if l]  # a later G 6 replaces the first
    with open(d + "/control", "w") as f:
        f.write("\n".join(lines) + "\n")
    t = time.time()
    p = subprocess.run([sr.TOOL], cwd=d, env=dict(os.environ, OMP_NUM_THREADS="1"), capture_output=True, text=True)
    seconds = time.time() - t
    log = open(d + "/boogie", errors="replace").read() if os.path.exists(d + "/boogie") else ""
    r = sr.evaluate(case, d, p.stdout, p.returncode, log, ref, hn, bed, ni, nj)
    # The same levels against Keulegan's log law (the friction the 3D flow's wall law follows).
    kd = tempfile.mkdtemp(prefix="surface_schedule_k_")
    kref, khn, _ = channel_case.write(kd, mode, fall, K, q, kind, "keulegan", ni=ni, nj=nj, dx=dx, dy=dy, rise=0.5,
                                      level=level)
    kcase = sr.Case(name, channel, kind, q, start, "F 36 0", setting, iterations=ITER, law="keulegan", level=level)
    rk = sr.evaluate(kcase, kd, p.stdout, p.returncode, log, kref, khn, bed, ni, nj)
    subprocess.run(["rm", "-rf", kd])
    if not os.environ.get("BENCH_KEEP"):
        subprocess.run(["rm", "-rf", d])
    m = re.search(r"Free surface: (\d+) updates, (\d+) regrids", log)
    return (name + (" at 10.616" if level else ""), start, setting, p.returncode, r["conv"], r["iter"],
            m.group(1) if m else "-", m.group(2) if m else "-", sr.show_worst(r), sr.show_worst(rk),
            "%.0f" % seconds + (" " + d if os.environ.get("BENCH_KEEP") else ""))


def main():
    jobs = []
    for setting in SETTINGS:
        for name, (_, kind, _) in CASES.items():
            for start in (("flat",) if kind == "held" else ("flat", "high")):
                jobs.append((name, start, setting))
    only = os.environ.get("BENCH_ONLY")
    if only:
        jobs = [j for j in jobs if only in " ".join(j)]
    with cf.ThreadPoolExecutor(int(os.environ.get("BENCH_JOBS", "3"))) as ex:
        rows = list(ex.map(run, jobs))
    sr.table("F 36 0 to a steady surface (levels: % of the normal depth, cm on the backwater curve)",
             ["case", "start", "set", "exit", "end", "iter", "updates", "regrids", "vs Strickler", "vs Keulegan",
              "s (shared machine)"], rows)


if __name__ == "__main__":
    main()
