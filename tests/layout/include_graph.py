#!/usr/bin/env python3
"""Checks the include structure of src/: the lower floors never include a header of a floor
above them, and no two units (a .cpp with its .h) include each other's headers, directly or
around a longer circle.  Prints each offence and exits 1 when there is one."""
import os
import re
import sys

# The floors from the bottom up; a file may include headers of its own floor and below.
# Only the floors that every subsystem stands on are held to it.
FLOORS = ["model", "control", "grid"]
ALL = ["model", "control", "grid", "solver", "flow", "gridgen", "surface", "sediment",
       "morphology", "output", "run", "gui", "app"]

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def floor_of(path):
    top = path.split("/", 1)[0]
    return ALL.index(top) if top in ALL else None


def main(src):
    units = {}  # unit ("grid/metric") -> set of included units
    offences = []
    for root, _, files in os.walk(src):
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            full = os.path.join(root, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            unit = rel.rsplit(".", 1)[0]
            deps = units.setdefault(unit, set())
            mine = floor_of(rel)
            with open(full, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    other = target.rsplit(".", 1)[0]
                    if other != unit:
                        deps.add(other)
                    theirs = floor_of(target)
                    if (rel.split("/", 1)[0] in FLOORS and mine is not None and theirs is not None
                            and theirs > mine):
                        offences.append(f"{rel}:{number}: includes {target}, a floor above")
    # Circles between units: depth-first search for back edges.
    state = {}
    stack = []

    def visit(u):
        state[u] = 1
        stack.append(u)
        for v in sorted(units.get(u, ())):
            if v not in units:
                continue
            if state.get(v) == 1:
                circle = stack[stack.index(v):] + [v]
                offences.append("include circle: " + " -> ".join(circle))
            elif v not in state:
                visit(v)
        stack.pop()
        state[u] = 2

    sys.setrecursionlimit(100000)
    for u in sorted(units):
        if u not in state:
            visit(u)
    for line in offences:
        print(line)
    print(f"{len(units)} units read, {len(offences)} offences")
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "../../src")))
