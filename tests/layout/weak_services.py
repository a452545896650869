#!/usr/bin/env python3
"""Checks that no routine the build has is still declared weak.  A weak declaration stands for a
routine whose subsystem is not built yet: a call logs "... is not available in this build".
A weak reference does not pull an object file out of a static library, so a routine that is
built but still declared weak can stay unreachable.  Arguments: the src folder, then the
static libraries.  Prints each offence and exits 1 when there is one."""
import os
import re
import subprocess
import sys

WEAK = re.compile(r'\b(\w+)\s*\([^;]*\)\s*__attribute__\(\(weak\)\)')


def weak_names(src):
    names = {}
    for root, _, files in os.walk(src):
        for name in files:
            if name.endswith((".h", ".cpp")):
                path = os.path.join(root, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for m in WEAK.finditer(f.read()):
                        names[m.group(1)] = os.path.relpath(path, src)
    return names


def defined_functions(library):
    out = subprocess.run(["nm", "-C", "--defined-only", library], capture_output=True, text=True,
                         check=True).stdout
    found = set()
    for line in out.splitlines():
        parts = line.split(" ", 2)
        if len(parts) == 3 and parts[1] in "TtWw":
            found.add(parts[2].split("(", 1)[0].split("::")[-1])
    return found


def main(src, libraries):
    weak = weak_names(src)
    offences = []
    for library in libraries:
        for name in sorted(defined_functions(library) & set(weak)):
            offences.append(f"{name} is built in {os.path.basename(library)} but still declared "
                            f"weak in {weak[name]}: make its calls ordinary calls")
    for line in offences:
        print(line)
    print(f"{len(weak)} weak declarations, {len(libraries)} libraries, {len(offences)} offences")
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2:]))
