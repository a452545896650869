#!/usr/bin/env python3
"""Holds the include structure of src/ to docs/architecture.md.

The document's floor table numbers the folders from the bottom up; a file may include
headers of its own folder and of the folders below it. An include that runs up a floor is
allowed only where the document's table of upward includes names the file and the header,
with the reason.  Offences: a folder the floor table does not place, an upward include the
document does not list, a listed include the sources no longer have (or that does not go
up), a routine of grid/grid_services.h the document does not name, and include circles
between units (a .cpp with its .h).  Prints each offence and exits 1 when there is one.

Arguments: the src folder, then the document."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
CELLS = re.compile(r'^\s*\|(.*)\|\s*$')
TICKED = re.compile(r'`([^`]+)`')
# A routine declared at the top level of a header: "int Unstructure();", "void F(int a,".
DECLARED = re.compile(r'^[A-Za-z_][\w:<>]*(?:[\s*&]+[A-Za-z_][\w:<>]*)*?[\s*&]+(\w+)\s*\(')


def table_rows(text):
    for line in text.splitlines():
        m = CELLS.match(line)
        if m:
            yield [c.strip() for c in m.group(1).split("|")]


def read_document(path):
    """The floors {folder: number} and the upward includes {(file, header): reason}."""
    with open(path, encoding="utf-8") as f:
        text = f.read()
    floors = {}
    upward = {}
    for cells in table_rows(text):
        if len(cells) >= 2 and cells[0].isdigit():
            for folder in TICKED.findall(cells[1]):
                floors[folder.rstrip("/")] = int(cells[0])
        elif len(cells) >= 3 and TICKED.fullmatch(cells[0]) and cells[0].strip("`").endswith((".cpp", ".h")):
            source = cells[0].strip("`")
            for header in TICKED.findall(cells[1]):
                upward[(source, header)] = cells[2]
    return text, floors, upward


def folder_of(path, floors):
    """The longest floor folder that holds path ("gui/shell/x.cpp" -> "gui/shell")."""
    parts = path.split("/")[:-1]
    while parts:
        name = "/".join(parts)
        if name in floors:
            return name
        parts.pop()
    return None


def main(src, document):
    text, floors, listed = read_document(document)
    offences = []
    if not floors:
        offences.append(f"{document}: no floor table (rows '| <number> | `folder/` | ... |')")
    units = {}  # unit ("grid/metric") -> set of included units
    found = set()  # upward includes met in the sources
    unplaced = set()
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".cpp", ".h", ".inc")):
                continue
            rel = os.path.relpath(os.path.join(root, name), src).replace(os.sep, "/")
            unit = rel.rsplit(".", 1)[0]
            deps = units.setdefault(unit, set())
            mine = folder_of(rel, floors)
            if mine is None:
                unplaced.add(os.path.dirname(rel) or ".")
            with open(os.path.join(root, name), encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1)
                    other = target.rsplit(".", 1)[0]
                    if other != unit:
                        deps.add(other)
                    theirs = folder_of(target, floors)
                    if mine is None or theirs is None or floors[theirs] <= floors[mine]:
                        continue
                    found.add((rel, target))
                    if not listed.get((rel, target)):
                        offences.append(f"{rel}:{number}: includes {target}, a floor above "
                                        f"({mine}/ is floor {floors[mine]}, {theirs}/ floor "
                                        f"{floors[theirs]}), and {os.path.basename(document)} "
                                        f"does not list it with its reason")
    for folder in sorted(unplaced):
        offences.append(f"src/{folder}: a folder the floor table of {os.path.basename(document)} does not place")
    for source, header in sorted(set(listed) - found):
        offences.append(f"{os.path.basename(document)} lists {source} -> {header} as an upward include, "
                        f"but the sources have no such include running up")

    # Every routine the grid floor calls up through its own declarations is named.
    services = os.path.join(src, "grid", "grid_services.h")
    if os.path.exists(services):
        with open(services, encoding="utf-8") as f:
            for line in f:
                m = DECLARED.match(line)
                if m and f"`{m.group(1)}`" not in text:
                    offences.append(f"grid/grid_services.h declares {m.group(1)}, which "
                                    f"{os.path.basename(document)} does not name")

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
    print(f"{len(units)} units read, {len(floors)} floors, {len(listed)} upward includes listed, "
          f"{len(found)} found, {len(offences)} offences")
    return 1 if offences else 0


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    sys.exit(main(sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "../../src"),
                  sys.argv[2] if len(sys.argv) > 2 else os.path.join(here, "../../docs/architecture.md")))
