"""Iterations of the steady free-surface methods against their rigid lid, on a straight channel
and on a channel with a dry bank, with the solver lines of cases/free_surface_channel (K 3, K 5,
F 148 0.7) and G 6 RefRelax 0.5 (the example's), from a horizontal start at the outlet's
level (1 m deep at the outlet).

Channels: 20 x 6 grid points 16 m x 2 m apart, bed slope 1/1024, Strickler 50.
  straight  15.625 m3/s (Strickler's normal depth 1 m over the 10 m width);
  bank      the line j = 5 0.5 m and the line j = 6 1.25 m above the rest (dry at the start),
            9 m3/s.
Methods: the rigid lid (no G 6); F 36 0, F 36 2, F 36 30 with G 6 (reference column at the
outlet); the conveyance equation through the switch (F 36 9, F 323 1, F 343 2).
Prints per run: exit code, converged or not, iterations (to the 10 the log prints), updates,
the ratio to the rigid lid, and the depth along the middle line at a quarter, half and three
quarters of the channel.

Usage: python3 bench/surface_steady_cost.py; BENCH_JOBS parallel runs (3, each
OMP_NUM_THREADS=1), BENCH_ITER the iteration cap (20000), BENCH_KEEP=1 keeps the directories.
"""
import concurrent.futures as cf
import os
import re
import shutil
import subprocess
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
BATCH = os.path.join(HERE, "..", "build", "korvu-batch")
ITER = int(os.environ.get("BENCH_ITER", "20000"))
NI, NJ, DX, DY = 20, 6, 16.0, 2.0
LINES = "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 148 0.7\n"
METHODS = {
    "rigid lid": "",
    "F 36 0": "F 36 0\nG 6 1 0 0 0.5 0.01\n",
    "F 36 2": "F 36 2\nG 6 1 0 0 0.5 0.01\n",
    "F 36 30": "F 36 30\nG 6 1 0 0 0.5 0.01\n",
    "F 36 9 switch": "F 36 9\nF 323 1\nF 343 2\nG 6 1 0 0 0.5 0.01\n",
}
CHANNELS = {"straight": 15.625, "bank": 9.0}


def bed(kind, i, j):
    b = 10.0 - (i - 1) * DX / 1024.0
    if kind == "bank":
        b += 0.5 if j == 5 else 1.25 if j == 6 else 0.0
    return b


def run(job):
    kind, method = job
    d = tempfile.mkdtemp(prefix="surface_steady_cost_")
    outlet = bed(kind, NI, 1) + 1.0
    with open(os.path.join(d, "koosurf"), "w") as f:
        for i in range(1, NI + 1):
            for j in range(1, NJ + 1):
                f.write("%d %d %.6f %.6f %.7f %.7f\n" % (i, j, (i - 1) * DX, (j - 1) * DY, bed(kind, i, j), outlet))
    q = CHANNELS[kind]
    with open(os.path.join(d, "control"), "w") as f:
        f.write("T steady cost\nG 1 %d %d 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 %g\nF 237 2 %g\nF 91 %d 4\n"
                "K 1 %d 20\nF 53 1 100 1 1\nF 2 YWHX\n%s%s" % (NI + 2, NJ + 2, q, q, NI, ITER, METHODS[method], LINES))
    env = dict(os.environ, OMP_NUM_THREADS="1")
    rc = subprocess.run([BATCH], cwd=d, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
    log = open(os.path.join(d, "boogie"), errors="replace").read()
    iters = re.findall(r"^Iter: (\d+),", log, re.M)
    updates = re.findall(r"Free surface: (\d+) updates", log)
    depth = {}
    if os.path.exists(os.path.join(d, "koosurf.t")):
        for line in open(os.path.join(d, "koosurf.t")):
            t = line.split()
            if len(t) >= 6 and int(t[1]) == 3:
                depth[int(t[0])] = float(t[5]) - float(t[4])
    r = {"kind": kind, "method": method, "rc": rc, "conv": "Solution converged" in log,
         "iter": int(iters[-1]) if iters else -1, "updates": updates[-1] if updates else "-",
         "depth": [depth.get(i) for i in (NI // 4, NI // 2, 3 * NI // 4)]}
    if os.environ.get("BENCH_KEEP") != "1":
        shutil.rmtree(d, ignore_errors=True)
    else:
        r["dir"] = d
    return r


def main():
    jobs = [(k, m) for k in CHANNELS for m in METHODS]
    with cf.ThreadPoolExecutor(int(os.environ.get("BENCH_JOBS", "3"))) as ex:
        results = list(ex.map(run, jobs))
    lid = {r["kind"]: r["iter"] for r in results if r["method"] == "rigid lid"}
    print("| channel | method | exit | converged | iterations | updates | x rigid lid | depth at 1/4, 1/2, 3/4 (m) |")
    print("|---|---|---|---|---|---|---|---|")
    for r in results:
        ratio = r["iter"] / lid[r["kind"]] if lid.get(r["kind"], 0) > 0 and r["iter"] > 0 else float("nan")
        depth = ", ".join("%.3f" % x if x is not None else "-" for x in r["depth"])
        print("| %s | %s | %d | %s | %d | %s | %.1f | %s |" % (r["kind"], r["method"], r["rc"], "yes" if r["conv"] else "no",
                                                            r["iter"], r["updates"], ratio, depth))


if __name__ == "__main__":
    main()
