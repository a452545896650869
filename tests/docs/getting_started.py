#!/usr/bin/env python3
"""Runs the commands of docs/getting-started.md as written and checks what the page says.

The shell blocks of the page run in order in one bash, in a temporary home folder whose
~/KORVU holds the checkout's scripts and the build's programs, so "export KORVU=~/KORVU" of
the page finds them. Then: the flow converged and "boogie" names the iteration as the page
shows it; the sediment balance is the page's; every data set of the page's controls and of
cases/sediment_channel/control has its section in docs/data-sets.md and is explained on the
page.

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
            elif abs(int(m.group(1)) - int(re.search(r"iteration (\d+)", shown[0]).group(1))) > 0.1 * int(m.group(1)):
                faults.append("converged at iteration %s, not at the page's" % m.group(1))
            elif float(m.group(2)) >= 0.001:
                faults.append("converged with a largest residual of %s" % m.group(2))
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
                    if abs(float(got) - float(want)) > 0.05 * abs(float(want)):
                        faults.append("Continuity %s kg where the page says %s kg" % (got, want))
        else:
            faults.append("no boogie in mychannel/sediment")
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
    if len(controls) != 2:
        faults.append("the page holds %d controls, not the flow's and the sediment run's" % len(controls))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
