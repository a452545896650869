#!/usr/bin/env python3
"""Probes link_floors.py on a two-floor tree of its own, compiled and archived here.

The lower file includes the one header of the upper floor the page lists and calls a routine
of that header: no offence. It then also calls a second routine of the upper floor through a
declaration written in the lower file itself: the checker must name that call and fail, though
the file has a listed include into the floor.

Arguments: the C++ compiler, then the archiver."""
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

PAGE = """# Probe

| floor | folder | owns |
|---|---|---|
| 2 | `upper/` | the routines called from below |
| 1 | `lower/` | the caller |

| file | includes | why it goes up |
|---|---|---|
| `lower/caller.cpp` | `upper/listed.h` | the caller needs the listed routine |
"""

FILES = {
    "src/upper/listed.h": "#pragma once\nint Listed();\n",
    "src/upper/upper.cpp": '#include "upper/listed.h"\nint Listed() { return 1; }\nint Unlisted() { return 2; }\n',
}


def run_probe(cxx, ar, caller):
    with tempfile.TemporaryDirectory(prefix="korvu-layout-probe-") as root:
        for path, text in {**FILES, "src/lower/caller.cpp": caller, "docs/architecture.md": PAGE}.items():
            os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as f:
                f.write(text)
        build = os.path.join(root, "build")
        os.makedirs(build)
        for folder, source in (("upper", "upper.cpp"), ("lower", "caller.cpp")):
            obj = os.path.join(build, source + ".o")
            subprocess.run([cxx, "-c", "-I", os.path.join(root, "src"), os.path.join(root, "src", folder, source),
                            "-o", obj], check=True)
            subprocess.run([ar, "rc", os.path.join(build, f"libkorvu_{folder}.a"), obj], check=True)
        done = subprocess.run([sys.executable, os.path.join(HERE, "link_floors.py"), build,
                               os.path.join(root, "docs", "architecture.md")], capture_output=True, text=True)
        return done.returncode, done.stdout


def main(cxx, ar):
    failures = []
    code, out = run_probe(cxx, ar, '#include "upper/listed.h"\nint Caller() { return Listed(); }\n')
    if code != 0:
        failures.append(f"a call of the listed header's routine was refused:\n{out}")
    code, out = run_probe(cxx, ar, '#include "upper/listed.h"\nint Unlisted();\n'
                                   'int Caller() { return Listed() + Unlisted(); }\n')
    if code != 1 or "lower/caller.cpp: uses Unlisted()" not in out:
        failures.append(f"a routine of the floor that the listed header does not declare passed (exit {code}):\n{out}")
    for line in failures:
        print(line)
    print(f"{len(failures)} failures")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
