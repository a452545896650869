#!/usr/bin/env python3
"""Checks the README and the pages of docs/: the README opens with its title and a sentence,
then the two set-up commands, within 160 lines; every relative link and picture of the README
and of docs/*.md names a file that exists (and a heading that exists, for a link with #).

Usage: links.py SOURCE_DIR
"""
import glob
import os
import re
import sys

LINK = re.compile(r"!?\[[^\]]*\]\(([^)\s]+)\)")


def anchors(path):
    text = open(path, encoding="utf-8").read()
    out = set()
    for h in re.findall(r"^#+ (.+)$", text, re.M):
        a = re.sub(r"[^\w\- ]", "", h.strip().lower()).replace(" ", "-")
        out.add(a)
    return out


def main():
    src = sys.argv[1]
    faults = []
    readme = os.path.join(src, "README.md")
    lines = open(readme, encoding="utf-8").read().splitlines()
    if len(lines) > 160:
        faults.append("README.md has %d lines, more than 160" % len(lines))
    if not lines or not lines[0].startswith("# "):
        faults.append("README.md does not start with its title")
    elif len(lines) < 3 or not lines[2].strip() or lines[2].startswith(("#", "    ")):
        faults.append("README.md's title is not followed by a sentence")
    commands = ["    bash scripts/install-deps.sh && bash scripts/build.sh && bash scripts/run-example.sh",
                "    bash .ci/run"]
    first_command = next((i for i, l in enumerate(lines) if l.startswith("    ")), None)
    if first_command is None or lines[first_command:first_command + 2] != commands:
        faults.append("README.md's first block is not the two set-up commands")
    elif any(l.startswith("#") for l in lines[1:first_command]):
        faults.append("README.md has a heading before its set-up commands")
    for page in [readme] + sorted(glob.glob(os.path.join(src, "docs", "*.md"))):
        text = open(page, encoding="utf-8").read()
        text = re.sub(r"^```.*?^```$", "", text, flags=re.S | re.M)
        for target in LINK.findall(text):
            if re.match(r"^[a-z]+:", target):
                continue
            path, _, anchor = target.partition("#")
            full = os.path.normpath(os.path.join(os.path.dirname(page), path)) if path else page
            name = os.path.relpath(page, src)
            if not os.path.exists(full):
                faults.append("%s: link %s names no file" % (name, target))
            elif anchor and full.endswith(".md") and anchor not in anchors(full):
                faults.append("%s: link %s names no heading" % (name, target))
    for f in faults:
        print(f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
