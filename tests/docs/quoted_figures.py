#!/usr/bin/env python3
"""Runs the example cases the docs pages quote and checks the figures they quote.

The pages say what cases/channel, cases/free_surface_channel and cases/sediment_channel print
and compute: the iteration the flow converges at (the channel also with the lines for straight
reaches and with the settings shipped before), the free surface's updates and depths, the
balance of the written state, the sediment run's bed change and what settles once the
suspension has filled; getting-started's riffle reach gives the exit codes of its reference
column F 91 (dry, in no block, none). Each case runs as shipped in a temporary folder (a few seconds each);
every figure is compared to the digits the page prints, a figure given as a bound ("below
1e-10 kg") as that bound.

Usage: quoted_figures.py SOURCE_DIR KORVU_BATCH
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

# The rounding rules of the getting-started check: a figure agrees to the digits the page gives.
from getting_started import close, close_e


def run_case(src, batch, name, root, extra="", label=None):
    """Copies cases/NAME to a folder of its own under root, adds the lines extra to its control
    and runs korvu-batch there."""
    folder = os.path.join(root, label or name)
    shutil.copytree(os.path.join(src, "cases", name), folder)
    if extra:
        with open(os.path.join(folder, "control"), "a") as f:
            f.write(extra)
    env = dict(os.environ, OMP_NUM_THREADS="1")
    code = subprocess.run([batch], cwd=folder, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL).returncode
    log = open(os.path.join(folder, "boogie"), encoding="utf-8", errors="replace").read()
    return folder, code, log


def said(page, pattern, faults, what):
    """The groups of pattern on page, or None with a fault when the page no longer says it."""
    m = re.search(pattern, page, re.S)
    if not m:
        faults.append("%s: the page no longer says it (pattern %r)" % (what, pattern))
    return m


def reference_codes(page, batch, root, faults):
    """The exit codes getting-started gives for the reference column of F 91 on its riffle reach:
    a dry column, a point in no block, no reference at all. The bed of section 4.1 is made by
    the page's own command; the flow of 4.2 runs with the F 91 line changed, each ending before
    its first iteration."""
    bed = re.search(r"### 4\.1.*?```sh\n(.*?)```", page, re.S)
    control = re.search(r"### 4\.2.*?cat > control <<'EOF'\n(.*?)\nEOF\n", page, re.S)
    quoted = re.search(r"a dry one \(as `F 91 (\d+) (\d+)`.*?exit\s+(-?\d+);\s+a point in no block of the grid "
                       r"\(as `F 91 (\d+) (\d+)`.*?ends with exit (-?\d+).*?with neither F 91 nor a G 6 reference.*?"
                       r"exit (-?\d+)\)", page, re.S)
    if not bed or not control or not quoted:
        faults.append("getting-started.md: the page no longer gives the riffle case or the codes of F 91")
        return
    home = os.path.join(root, "riffle_home")
    os.makedirs(home)
    subprocess.run(["bash", "-c", bed.group(1)], cwd=home, env=dict(os.environ, HOME=home),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    koosurf = os.path.join(home, "myriffle", "flow", "koosurf")
    q = quoted.groups()
    for label, line, code in (("dry", "F 91 %s %s" % q[0:2], q[2]), ("no block", "F 91 %s %s" % q[3:5], q[5]),
                              ("none", "", q[6])):
        folder = os.path.join(root, "riffle_" + label.replace(" ", "_"))
        os.makedirs(folder)
        shutil.copy(koosurf, folder)
        text = re.sub(r"^F 91 .*$", line, control.group(1), flags=re.M)
        text = re.sub(r"^K 1 .*$", "K 1 40 20", text, flags=re.M)
        with open(os.path.join(folder, "control"), "w") as f:
            f.write(text + "\n")
        got = subprocess.run([batch], cwd=folder, env=dict(os.environ, OMP_NUM_THREADS="1"),
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode
        if got != int(code) & 0xFF:
            faults.append("getting-started.md: the riffle case with %r (%s) ends %d, the page says %s" %
                          (line, label, got - 256 if got > 127 else got, code))


def bedres_points(folder):
    """The grid-point lines of bedres.t: i, j, bed level, water level, bed movement."""
    points = []
    for line in open(os.path.join(folder, "bedres.t")).read().splitlines()[2:]:
        f = line.split()
        if len(f) == 7:
            points.append((int(f[0]), int(f[1]), float(f[3]), float(f[4]), float(f[6])))
    return points


def main():
    src, batch = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    pages = {}
    for name in ("flow", "free-surface", "sediment", "cases", "tasks", "getting-started"):
        pages[name] = open(os.path.join(src, "docs", name + ".md"), encoding="utf-8").read()
    faults = []
    root = tempfile.mkdtemp(prefix="korvu-quoted-figures-")
    try:
        reference_codes(pages["getting-started"], batch, root, faults)

        channel, code, log = run_case(src, batch, "channel", root)
        if code != 0:
            faults.append("cases/channel ended %d" % code)
        it = re.search(r"^Converged at iteration (\d+),", log, re.M)
        water = re.search(r"^water sections\s+(\S+) %", log, re.M)
        m = said(pages["flow"], r'"Solution converged" in "boogie", (\d+) iterations', faults, "flow.md")
        if m and (not it or it.group(1) != m.group(1)):
            faults.append("flow.md: cases/channel converges at iteration %s, the page says %s" %
                          (it.group(1) if it else "-", m.group(1)))
        m = said(pages["tasks"], r"cases/channel (\S+) % of the inflow", faults, "tasks.md")
        if m and (not water or not close_e(water.group(1), m.group(1))):
            faults.append("tasks.md: cases/channel's water sections %s %%, the page says %s %%" %
                          (water.group(1) if water else "-", m.group(1)))

        # The channel with the lines for straight reaches, and with the settings shipped before.
        straight = open(os.path.join(src, "cases", "channel", "straight_reach")).read()
        m = said(pages["flow"], r"On the example channel they take (\d+) outer iterations\s+instead of (\d+)", faults,
                 "flow.md")
        _, code, log = run_case(src, batch, "channel", root, straight, "channel_straight")
        fast = re.search(r"^Converged at iteration (\d+),", log, re.M)
        if m and (not fast or not it or (fast.group(1), it.group(1)) != m.groups()):
            faults.append("flow.md: the straight-reach lines converge the channel at iteration %s (its own lines %s), "
                          "the page says %s instead of %s" % (fast.group(1) if fast else "-",
                                                              it.group(1) if it else "-", *m.groups()))
        former = re.search(r'\("(K 3 [0-9. ]+)", "(K 4 [0-9 ]+)"\), converge this channel in\s+(\d+) iterations',
                           pages["flow"])
        if not former:
            faults.append("flow.md: the page no longer gives the former settings' iterations")
        else:
            _, code, log = run_case(src, batch, "channel", root, former.group(1) + "\n" + former.group(2) + "\n",
                                    "channel_former")
            got = re.search(r"^Converged at iteration (\d+),", log, re.M)
            if not got or got.group(1) != former.group(3):
                faults.append("flow.md: the former settings converge the channel at iteration %s, the page says %s" %
                              (got.group(1) if got else "-", former.group(3)))

        surface, code, log = run_case(src, batch, "free_surface_channel", root)
        if code != 0:
            faults.append("cases/free_surface_channel ended %d" % code)
        it = re.search(r"^Converged at iteration (\d+),", log, re.M)
        updates = re.search(r"^Free surface: (\d+) updates", log, re.M)
        water = re.search(r"^water sections\s+(\S+) %", log, re.M)
        m = said(pages["free-surface"], r"It converges after about (\d+)\s+iterations \((\d+) updates", faults,
                 "free-surface.md")
        if m and (not it or not updates or (it.group(1), updates.group(1)) != m.groups()):
            faults.append("free-surface.md: cases/free_surface_channel converges at iteration %s after %s updates, "
                          "the page says %s and %s" % (it.group(1) if it else "-",
                                                       updates.group(1) if updates else "-", *m.groups()))
        m = said(pages["free-surface"], r"at ([0-9.]+) to ([0-9.]+) m on the lines 4 to 17", faults, "free-surface.md")
        depths = [w - b for i, j, b, w, _ in bedres_points(surface) if 4 <= i <= 17]
        if m and (not depths or not close(min(depths), m.group(1)) or not close(max(depths), m.group(2))):
            faults.append("free-surface.md: depths %s to %s m on the lines 4 to 17, the page says %s to %s" %
                          (min(depths) if depths else "-", max(depths) if depths else "-", *m.groups()))
        m = said(pages["tasks"], r"cases/free_surface_channel (\S+) %", faults, "tasks.md")
        if m and (not water or not close_e(water.group(1), m.group(1))):
            faults.append("tasks.md: cases/free_surface_channel's water sections %s %%, the page says %s %%" %
                          (water.group(1) if water else "-", m.group(1)))

        sediment, code, log = run_case(src, batch, "sediment_channel", root)
        if code != 0:
            faults.append("cases/sediment_channel ended %d" % code)
        steps = {float(t): (float(b), float(i), float(v)) for t, b, i, v in re.findall(
            r"^Time: (\S+)\. Continuity: Bedchange (\S+) kg, Inflow (\S+) kg, Outflow \S+ kg, "
            r"Volume bed change (\S+) m3$", log, re.M)}
        last = steps[max(steps)] if steps else None
        m = said(pages["cases"], r'"Volume bed change" of the continuity lines \((\S+) m3\)', faults, "cases.md")
        if m and (not last or not close(last[2], m.group(1))):
            faults.append("cases.md: the last Volume bed change is %s m3, the page says %s m3" %
                          (last[2] if last else "-", m.group(1)))
        m = said(pages["cases"], r"\(([0-9.]+) m of erosion at the inflow\)", faults, "cases.md")
        inflow = [mv for i, j, b, w, mv in bedres_points(sediment) if i == 1]
        if m and (not inflow or not close(-min(inflow), m.group(1))):
            faults.append("cases.md: the bed movement at the inflow is %s m, the page says %s m of erosion" %
                          (min(inflow) if inflow else "-", m.group(1)))
        said(pages["cases"], r'the line of "boogie" before the balance table that ends it, "Total change in bed\s+'
             r'levels".*?reads 0', faults, "cases.md")
        if not re.search(r"^Total change in bed levels: 0\.000000e\+00 .*\nBalance of the written state ", log, re.M):
            faults.append("cases.md: \"Total change in bed levels\" reading 0 is not the line before the balance table")
        m = said(pages["sediment"], r"after the suspension has filled \((\d+) s\) ([0-9.]+) % of the sand fed\s+settles",
                 faults, "sediment.md")
        if m:
            filled = float(m.group(1))
            if filled not in steps or not last:
                faults.append("sediment.md: no balance line at %s s or at the end" % m.group(1))
            else:
                settled = 100.0 * (last[0] - steps[filled][0]) / (last[1] - steps[filled][1])
                if not close(settled, m.group(2)):
                    faults.append("sediment.md: %.4f %% of the sand fed after %s s settles, the page says %s %%" %
                                  (settled, m.group(1), m.group(2)))
        size = re.search(r"^sediment size 1\s+(\S+) kg", log, re.M)
        bed = re.search(r"^bed volume\s+(\S+) m3", log, re.M)
        m = said(pages["tasks"], r"cases/sediment_channel to round-off \(below (\S+) kg of\s+(\d+) kg fed, below (\S+) m3 "
                 r"of bed\)", faults, "tasks.md")
        if m:
            if not size or abs(float(size.group(1))) >= float(m.group(1)):
                faults.append("tasks.md: the sediment defect is %s kg, not below %s kg" %
                              (size.group(1) if size else "-", m.group(1)))
            if not last or not close(last[1], m.group(2)):
                faults.append("tasks.md: %s kg fed, the page says %s kg" % (last[1] if last else "-", m.group(2)))
            if not bed or abs(float(bed.group(1))) >= float(m.group(3)):
                faults.append("tasks.md: the bed volume defect is %s m3, not below %s m3" %
                              (bed.group(1) if bed else "-", m.group(3)))
    finally:
        if faults:
            print("kept", root)
        else:
            shutil.rmtree(root, ignore_errors=True)
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
