#!/usr/bin/env python3
"""The option families read through named predicates: F 24, F 137, F 235, F 78, F 261 and F 157.

Each family's numbers mean something only through the predicates of its header in src/model
(turbulence_options.h, neighbour_options.h, cell_shape_options.h, slope_options.h,
nested_options.h, correction_options.h). Outside those headers no source compares the option,
its number accessor (TurbulenceModelNumber(), PressureCorrectionFormNumber()) or a local copy
of either with a bare number, and no switch over them has a numbered case label. Prints each
offence with file and line.

Usage: option_predicates.py SOURCE_DIR
"""
import os
import re
import sys

NAMES = ["TurbulenceModel", "F137Option", "F235Option", "F78Option", "F261Option", "F157_1"]
ACCESSORS = ["TurbulenceModelNumber()", "PressureCorrectionFormNumber()"]
HEADERS = {"turbulence_options.h", "neighbour_options.h", "cell_shape_options.h", "slope_options.h",
           "nested_options.h", "correction_options.h"}
OPS = r"(?:==|!=|<=|>=|<|>)"
NUM = r"[-+]?\d+(?:\.\d*)?"


def code_of(line):
    return line.split("//")[0]


def offences(path):
    lines = open(path, encoding="utf-8", errors="replace").read().split("\n")
    text = "\n".join(code_of(l) for l in lines)
    exprs = [r"(?<![\w.>])" + re.escape(n) + r"\b" for n in NAMES] + \
            [r"(?<![\w.>])" + re.escape(a) for a in ACCESSORS]
    found = []
    # A local copy of the option or its accessor carries the same numbers.
    for m in re.finditer(r"\b(?:const\s+)?(?:int|auto)\s+(\w+)\s*=\s*(?:%s)\s*;" % "|".join(exprs), text):
        exprs.append(r"\b" + re.escape(m.group(1)) + r"\b")
    for i, line in enumerate(lines):
        code = code_of(line)
        for e in exprs:
            if re.search(e + r"\s*" + OPS + r"\s*" + NUM + r"(?![\w.])", code) or \
                    re.search(r"(?<![\w.])" + NUM + r"\s*" + OPS + r"\s*" + e, code):
                found.append((i + 1, line.strip()))
                break
            if re.search(r"switch\s*\(\s*" + e, code):
                depth, started = 0, False
                for j in range(i, len(lines)):
                    body = code_of(lines[j])
                    if started and re.search(r"\bcase\s+[-+]?\d", body):
                        found.append((j + 1, lines[j].strip()))
                    depth += body.count("{") - body.count("}")
                    started = started or "{" in body
                    if started and depth <= 0:
                        break
                break
    return found


def main():
    root = os.path.abspath(sys.argv[1])
    count = 0
    for d, _, files in os.walk(os.path.join(root, "src")):
        for f in sorted(files):
            if not f.endswith((".cpp", ".h")) or f in HEADERS:
                continue
            path = os.path.join(d, f)
            for line, text in offences(path):
                print("%s:%d: %s" % (os.path.relpath(path, root), line, text))
                count += 1
    if count:
        print("%d comparison(s) of F 24, F 137, F 235, F 78, F 261 or F 157 with a bare number outside their headers"
              % count)
    return 1 if count else 0


if __name__ == "__main__":
    sys.exit(main())
