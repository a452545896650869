#!/usr/bin/env python3
"""Runs the commands of docs/getting-started.md as written and checks what the page says.

The shell blocks of the page run in order in one bash, in a temporary home folder whose
~/KORVU holds the checkout's scripts and the build's programs, so "export KORVU=~/KORVU" of
the page finds them. Then, for the straight channel: the flow converged and "boogie" names the
iteration as the page shows it; the sediment balance is the page's. For the reach of one's own
bed: "koosurf" begins with the lines the page shows; the free-surface flow converged, its
levels at the inlet, over the riffle and at the outlet are the page's to the digits it prints;
the two-size balance is the page's to the digits it prints; the ParaView file opens in the VTK
library's own reader with the cell count and the arrays the page names. Every data set of the
page's controls and of cases/sediment_channel/control has its section in docs/data-sets.md and
is explained on the page.

Usage: getting_started.py SOURCE_DIR KORVU_BATCH
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile


def blocks(text, kind):
    return re.findall(r"^```%s\n(.*?)^```$" % kind, text, re.S | re.M)


def close(got, want):
    """True when got, rounded to the decimals of the text want, is want."""
    decimals = len(want.split(".")[1]) if "." in want else 0
    return abs(float(got) - float(want)) <= 0.5 * 10 ** -decimals * (1 + 1e-9)


def close_e(got, want):
    """True when got and want, numbers in %e form, agree to the digits of want."""
    mantissa = want.lower().split("e")[0]
    digits = len(mantissa.split(".")[1]) if "." in mantissa else 0
    return abs(float(got) - float(want)) <= 0.5 * 10 ** -digits * abs(float(want)) / abs(float(mantissa)) * (1 + 1e-9)


def same_line(got, want):
    """True when the line got reads as the line want: the same words, each number to the digits
    want prints (runs of blanks count as one)."""
    g, w = got.split(), want.split()
    if len(g) != len(w):
        return False
    for a, b in zip(g, w):
        if a == b:
            continue
        try:
            float(a), float(b)
        except ValueError:
            return False
        if not (close_e(a, b) if "e" in b.lower() else close(a, b)):
            return False
    return True


def tail_faults(page, log, block, label):
    """The page runs "tail -n N boogie" and shows the N lines: they are the log's last N."""
    n = len(block.splitlines())
    if "tail -n %d boogie" % n not in page:
        return ["%s: the page shows %d lines but runs no \"tail -n %d boogie\"" % (label, n, n)]
    last = log.splitlines()[-n:]
    if len(last) != n or not all(same_line(a, b) for a, b in zip(last, block.splitlines())):
        return ["%s: \"tail -n %d boogie\" shows\n%s\nnot the page's\n%s" % (label, n, "\n".join(last), block)]
    return []


def vtk_scalars(path, name):
    """The values of the point scalar NAME in a legacy ASCII VTK file."""
    lines = open(path).read().split("\n")
    for i, line in enumerate(lines):
        if line.startswith("SCALARS %s " % name):
            values = []
            for v in lines[i + 2:]:
                if not v.strip() or v[0].isalpha():
                    break
                values.append(float(v))
            return values
    return []


def vtk_report(path, src):
    """What the VTK library's legacy reader finds in the file (tests/output/vtk_check.py), run by
    the first Python that has the library; None when none has it."""
    for py in ("/usr/bin/python3", sys.executable, "python3"):
        if not shutil.which(py) and not os.path.exists(py):
            continue
        if subprocess.run([py, "-c", "import vtk"], capture_output=True).returncode != 0:
            continue
        run = subprocess.run([py, os.path.join(src, "tests", "output", "vtk_check.py"), path],
                             capture_output=True, text=True)
        return run.stdout
    return None


def riffle_faults(home, page, shown, src):
    """The checks of section 4, the reach of one's own bed."""
    faults = []
    flow = os.path.join(home, "myriffle", "flow")
    sediment = os.path.join(home, "myriffle", "sediment")
    said = [b for b in shown if b.startswith("1 1 0.000")]
    koosurf = os.path.join(flow, "koosurf")
    if not said or not os.path.exists(koosurf):
        faults.append("no koosurf in myriffle/flow or no koosurf lines on the page")
    elif "".join(open(koosurf).readlines()[:3]) != said[0]:
        faults.append("koosurf does not begin with the page's lines")
    log = open(os.path.join(flow, "boogie")).read() if os.path.exists(os.path.join(flow, "boogie")) else ""
    m = re.search(r"^Free surface: (\d+) updates, (\d+) regrids.*\nSolution converged\n"
                  r"Converged at iteration (\d+), largest residual (\S+)\n", log, re.M)
    want = [b for b in shown if b.startswith("Free surface:")]
    if want and log:
        faults += tail_faults(page, log, want[0], "the riffle's flow")
    w = want and re.search(r"iteration (\d+)", want[0])
    if not m or not w:
        faults.append("the riffle's flow did not converge with its free surface, or the page does not show it")
    else:
        said = re.search(r"Free surface: (\d+) updates, (\d+) regrids, last level change (\S+) m\n.*\n"
                         r"Converged at iteration (\d+), largest residual (\S+)", want[0])
        got = re.search(r"^Free surface: .*last level change (\S+) m$", log, re.M)
        if (m.group(1), m.group(2), m.group(3)) != (said.group(1), said.group(2), said.group(4)) or \
                not close(got.group(1), said.group(3)) or not close_e(m.group(4), said.group(5)):
            faults.append("the riffle's flow: %s updates, %s regrids, iteration %s, residual %s; the page shows %s" %
                          (m.group(1), m.group(2), m.group(3), m.group(4), want[0]))
    levels = {}
    bedres = os.path.join(flow, "bedres.t")
    if os.path.exists(bedres):
        for line in open(bedres).read().splitlines()[2:]:
            f = line.split()
            if len(f) == 7 and f[1] == "4":
                levels[int(f[0])] = f[4]
    inlet = re.search(r"rises\s+to ([0-9.]+) m at the inlet", page)
    riffle = re.search(r"over the riffle it drops to ([0-9.]+) m", page)
    outlet = re.search(r"The level is ([0-9.]+) m at the outlet", page)
    if not levels or not inlet or not riffle or not outlet:
        faults.append("no levels of the riffle's line j = 4, or the page does not give them")
    else:
        if not close(levels[1], inlet.group(1)):
            faults.append("the inlet level is %s, the page says %s" % (levels[1], inlet.group(1)))
        if not close(min(float(levels[i]) for i in range(9, 15)), riffle.group(1)):
            faults.append("the lowest level over the riffle is not the page's %s" % riffle.group(1))
        if not close(levels[21], outlet.group(1) + "0"):
            faults.append("the outlet level is %s, not the page's %s" % (levels[21], outlet.group(1)))
    log = open(os.path.join(sediment, "boogie")).read() if os.path.exists(os.path.join(sediment, "boogie")) else ""
    lines = re.findall(r"^Continuity: Bedchange (\S+) kg, Inflow (\S+) kg, Outflow (\S+) kg$", log, re.M)
    steps = re.findall(r"^Time: \S+\. Continuity: Bedchange", log, re.M)
    said = [re.search(r"Continuity: Bedchange (\S+) kg, Inflow (\S+) kg, Outflow (\S+) kg", b) for b in shown]
    said = [x for x in said if x]
    if not lines or len(said) < 2:
        faults.append("no Continuity line in the riffle's sediment run or on the page")
    else:
        for got, want in zip(lines[-1], said[1].groups()):
            if not close(got, want):
                faults.append("riffle: Continuity %s kg where the page says %s kg" % (got, want))
    told = re.search(r"here (\d+) of the 30", page)
    if not told or len(steps) != int(told.group(1)):
        faults.append("F 1 J gave %d balances of a time step, not the page's count" % len(steps))
    vtk_file = os.path.join(sediment, "ParaView3U.vtk")
    if not os.path.exists(vtk_file):
        faults.append("the riffle's sediment run wrote no ParaView3U.vtk")
    else:
        report = vtk_report(vtk_file, src)
        names = re.search(r"an unstructured grid of (\d+) cells.*?the point arrays (.*?)\.\n", page, re.S)
        if report is None:
            faults.append("no Python with the VTK library to open ParaView3U.vtk")
        elif not names:
            faults.append("the page does not name the cells and arrays of the ParaView file")
        else:
            if "cells %s\n" % names.group(1) not in report or "badcells 0\n" not in report:
                faults.append("the ParaView file does not hold %s good cells:\n%s" % (names.group(1), report))
            wanted = re.findall(r'"([A-Za-z0-9_]+)"', names.group(2))
            found = re.findall(r"^array (\S+) \d+ \d+ finite$", report, re.M)
            if sorted(wanted) != sorted(found):
                faults.append("the ParaView file holds the arrays %s, the page names %s" % (found, wanted))
            if "message" in report:
                faults.append("the VTK reader reported: %s" % report)
            told = re.search(r"here from ([0-9.]+) to ([0-9.]+) after 300 s", page)
            values = vtk_scalars(vtk_file, "Bed_sediment_fraction_layer_1_size_2")
            if not told or not values or not close(min(values), told.group(1)) or not close(max(values), told.group(2)):
                faults.append("the top layer's fraction of size 2 runs from %s to %s, not as the page says" %
                              (min(values) if values else "-", max(values) if values else "-"))
    return faults


def main():
    src, batch = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    page = open(os.path.join(src, "docs", "getting-started.md"), encoding="utf-8").read()
    sets_page = open(os.path.join(src, "docs", "data-sets.md"), encoding="utf-8").read()
    faults = []

    home = tempfile.mkdtemp(prefix="korvu-getting-started-")
    kept = False
    try:
        os.makedirs(os.path.join(home, "KORVU"))
        os.symlink(os.path.join(src, "scripts"), os.path.join(home, "KORVU", "scripts"))
        os.symlink(os.path.dirname(batch), os.path.join(home, "KORVU", "build"))
        script = "set -euo pipefail\n" + "".join(blocks(page, "sh"))
        env = dict(os.environ, HOME=home, OMP_NUM_THREADS="1")
        run = subprocess.run(["bash", "-c", script], cwd=home, env=env, capture_output=True, text=True)
        if run.returncode != 0:
            faults.append("the page's commands ended %d:\n%s%s" % (run.returncode, run.stdout, run.stderr))
        flow = os.path.join(home, "mychannel", "flow", "boogie")
        sediment = os.path.join(home, "mychannel", "sediment", "boogie")
        shown = blocks(page, "text")
        if os.path.exists(flow):
            log = open(flow, encoding="utf-8").read()
            m = re.search(r"^Solution converged\nConverged at iteration (\d+), largest residual (\S+)\n", log, re.M)
            if not m:
                faults.append("the flow's boogie has no \"Solution converged\" with its iteration")
            elif not shown or not re.search(r"Converged at iteration (\d+), largest residual", shown[0]):
                faults.append("the page does not show the converged iteration line")
            else:
                faults += tail_faults(page, log, shown[0], "the channel's flow")
                said = re.search(r"iteration (\d+), largest residual (\S+)", shown[0])
                if m.group(1) != said.group(1) or not close_e(m.group(2), said.group(2)):
                    faults.append("converged at iteration %s, residual %s, not at the page's %s, %s" %
                                  (m.group(1), m.group(2), said.group(1), said.group(2)))
        else:
            faults.append("no boogie in mychannel/flow")
        if os.path.exists(sediment) and len(shown) > 1:
            log = open(sediment, encoding="utf-8").read()
            lines = re.findall(r"^Continuity: Bedchange (\S+) kg, Inflow (\S+) kg, Outflow (\S+) kg$", log, re.M)
            said = re.search(r"Continuity: Bedchange (\S+) kg, Inflow (\S+) kg, Outflow (\S+) kg", shown[1])
            if not lines or not said:
                faults.append("no Continuity line in the sediment run or on the page")
            else:
                for got, want in zip(lines[-1], said.groups()):
                    if not close(got, want):
                        faults.append("Continuity %s kg where the page says %s kg" % (got, want))
        else:
            faults.append("no boogie in mychannel/sediment")
        faults += riffle_faults(home, page, shown, src)
    finally:
        if faults:
            kept = True
            print("kept", home)
        else:
            shutil.rmtree(home, ignore_errors=True)

    # Every data set of the controls: a section in data-sets.md, a line of its own on this page.
    controls = [c for c in re.findall(r"cat > control <<'EOF'\n(.*?)^EOF$", page, re.S | re.M)]
    shipped = open(os.path.join(src, "cases", "sediment_channel", "control"), encoding="utf-8").read()
    sections = set(re.findall(r"^### (.+)$", sets_page, re.M))
    for text in controls + [shipped]:
        for line in text.splitlines():
            f = line.split()
            if not f:
                continue
            name = f[0] if f[0] in "TQHILMNS" and len(f[0]) == 1 else "%s %s" % (f[0], f[1])
            if name not in sections:
                faults.append("data set %s of a control has no section in docs/data-sets.md" % name)
            if text is not shipped and not re.search(r"`%s[ `]|^- %s,| %s (and|as)" % (re.escape(name), re.escape(name), re.escape(name)), page, re.M) \
                    and "`%s`" % line not in page and not re.search(r"^- `%s" % re.escape(line), page, re.M):
                faults.append("line \"%s\" of a control is not explained on the page" % line)
    if len(controls) != 4:
        faults.append("the page holds %d controls, not the flow's and the sediment run's of both cases" % len(controls))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
