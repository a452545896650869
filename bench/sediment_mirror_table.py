#!/usr/bin/env python3
"""The mirror oracle of the sweep judged again on the sediment runs of finished sweeps, without
running anything: every sediment row and bed whose two images ended 0/0, the way --rejudge builds
its runs for `mirror_pair`; a line per pair (the flow's figure, the bed levels' and the
accumulated-movement plane's share of their change, the verdict) and a summary.

    python3 bench/sediment_mirror_table.py SWEEP_DIR [SWEEP_DIR ...] > table.tsv

A sweep's folder is named after its seed (sweep_<seed>), which the repro lines name."""
import contextlib
import json
import math
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import sweep  # noqa: E402
import sweep_oracles as orc  # noqa: E402


def shares(ca, cb, sa, sb):
    """(levels, plane): the largest distance at mirrored points over the largest change of either
    run (nan where nothing moves)."""
    top = max(j for _, j in cb)
    pairs = [(ca[(i, top + 1 - j)], c, (i, top + 1 - j), (i, j)) for (i, j), c in cb.items() if (i, top + 1 - j) in ca]
    out = []
    for col, start in ((1, True), (4, False)):
        ch = max([abs(a[col] - (sa[ka] if start else 0.0)) for a, b, ka, kb in pairs] +
                 [abs(b[col] - (sb[kb] if start else 0.0)) for a, b, ka, kb in pairs])
        apart = max(abs(a[col] - b[col]) for a, b, _, _ in pairs)
        out.append((apart / ch if ch > 0 else float("nan"), apart, ch))
    return out


def main():
    table = {r["id"]: r for r in sweep.read_table(os.path.join(HERE, "sweep_options.tsv"))}
    print("\t".join(("sweep", "row", "bed", "plane", "flow", "levels", "levels_m", "change_m", "plane_share",
                     "plane_m", "plane_change_m", "verdict", "before")))
    counts = {}
    for out_dir in sys.argv[1:]:
        # (the seed is the last run of digits of the folder's name: "sweep_123", "sweep19_123")
        m = re.search(r"(\d+)$", os.path.basename(out_dir.rstrip("/")))
        seed = m.group(1) if m else "?"
        recs = {}
        for line in open(os.path.join(out_dir, "runs.jsonl")):
            r = json.loads(line)
            recs[(r["id"], r["bed"])] = r
        for (rid, bedname), r in sorted(recs.items()):
            row = table.get(rid)
            if row is None or row["kind"] != "sediment" or str(r["code"]) != "0/0":
                continue
            d = os.path.join(out_dir, "%s-%s" % (rid, bedname))
            with contextlib.redirect_stdout(sys.stderr):
                image, width = sweep.mirror_of(bedname)
            e = os.path.join(out_dir, "%s-%s" % (rid, image))
            try:
                mine = dict(dir=d, bed=bedname, kind="sediment", grid=orc.read_unstruc(os.path.join(d, "unstruc")),
                            res=orc.read_result(os.path.join(d, "result.end")),
                            out=dict(converged="Solution converged" in sweep.boogie(d)))
                its = dict(dir=e, bed=image, kind="sediment", grid=orc.read_unstruc(os.path.join(e, "unstruc")),
                           res=orc.read_result(os.path.join(e, "result.end")),
                           out=dict(converged="Solution converged" in sweep.boogie(e)))
            except (OSError, ValueError, IndexError) as err:
                print("# %s %s %s: not read (%s)" % (seed, rid, bedname, err), file=sys.stderr)
                counts["not read"] = counts.get("not read", 0) + 1
                continue
            with contextlib.redirect_stdout(sys.stderr):  # (the drawn beds' own lines)
                v = sweep.mirror_pair(mine, its, row, bedname, width)
            flow = orc.mirror(mine["grid"], mine["res"], its["grid"], its["res"], width, 1e-2).figure
            ca, cb = (orc.read_bedres(os.path.join(x, "bedres.t"))[0] for x in (d, e))
            sa, sb = ({(i, j): z for i, j, x, y, z, w in sweep.bed(n)["pts"]} for n in (bedname, image))
            (ls, lm, lc), (ps, pm, pc) = shares(ca, cb, sa, sb)
            control = open(os.path.join(d, "control")).read()
            plane = orc.grid_bed_held(control)
            key = "ok" if v.ok else "BROKEN" if v.ok is False else "-"
            counts[key] = counts.get(key, 0) + 1
            print("\t".join([seed, rid, bedname, "plane" if plane else "levels", "%.2e" % flow,
                             "%.2e" % ls, "%.2e" % lm, "%.3g" % lc, "%.2e" % ps, "%.2e" % pm, "%.3g" % pc,
                             v.cell(), r.get("mirror", "")]), flush=True)
    print("# " + ", ".join("%s %d" % kv for kv in sorted(counts.items())), file=sys.stderr)


if __name__ == "__main__":
    main()
