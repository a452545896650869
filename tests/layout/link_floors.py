#!/usr/bin/env python3
"""Holds the calls between floors, as the linker sees them, to docs/architecture.md.

include_graph.py reads the includes; a routine of a higher floor can still be called from
below through a declaration written in the lower file itself, which no include shows. This
reads the subsystem libraries with nm instead: every symbol an object file of a floor uses
and a higher floor defines is a call up. It is declared when the object's source file has an
upward include into that floor listed on the page and that header declares the routine (in its
own text or in a header it includes: the generator's header brings the grid services), or when the grid floor reaches it
through grid/grid_services.h and the page names it. Any other call up is an offence, among them
a routine of a floor the file reaches by a listed header that does not declare it (a local
declaration beside the listed include): prints each and exits 1.

Arguments: the build folder (holding the libkorvu_*.a archives), then the document."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from include_graph import INCLUDE, read_document  # noqa: E402

STRONG = set("TDBRGS")  # definitions the linker takes from one object only


def archives(build, floors):
    """{folder: archive path} for every floor folder that builds a library."""
    found = {}
    for root, _, files in os.walk(build):
        for name in files:
            m = re.fullmatch(r"libkorvu_(\w+)\.a", name)
            if not m:
                continue
            folder = m.group(1).replace("gui_", "gui/")
            if folder in floors:
                found[folder] = os.path.join(root, name)
    return found


def symbols(archive):
    """{member: (defined set, undefined set)} of one archive, names demangled."""
    out = subprocess.run(["nm", "-A", "-C", archive], capture_output=True, text=True, check=True).stdout
    members = {}
    for line in out.splitlines():
        # "lib.a:member.cpp.o:0000000000000000 T Name(int)" or "lib.a:member.cpp.o:                 U Name"
        m = re.match(r"^[^:]+:([^:]+):\s*(?:[0-9a-fA-F]+\s+)?([A-Za-z])\s+(.*)$", line)
        if not m:
            continue
        member, kind, name = m.groups()
        defined, used = members.setdefault(member, (set(), set()))
        if kind == "U":
            used.add(name)
        elif kind in STRONG:
            defined.add(name)
    return members


def plain_name(symbol):
    """"ns::Routine(int, double)" -> "Routine"; a variable keeps its name."""
    head = symbol.split("(", 1)[0]
    # A variable of a type with an ABI tag (std::string) demangles as "Name[abi:cxx11]".
    head = re.sub(r"\[abi:\w+\]", "", head)
    return head.rsplit("::", 1)[-1].strip()


def code_words(text):
    """The identifiers of C++ text outside its comments and string literals."""
    text = re.sub(r"//[^\n]*|/\*.*?\*/|\"(?:\\.|[^\"\\])*\"", " ", text, flags=re.S)
    return set(re.findall(r"[A-Za-z_]\w*", text))


def header_names(src, header, cache={}):
    """The names a listed header declares: its own code and that of the headers of src/ it
    includes, read once."""
    if header not in cache:
        names, seen, todo = set(), set(), [header]
        while todo:
            h = todo.pop()
            path = os.path.join(src, h)
            if h in seen or not os.path.exists(path):
                continue
            seen.add(h)
            with open(path, encoding="utf-8") as f:
                text = f.read()
            names |= code_words(text)
            todo += [inc for line in text.splitlines() for inc in INCLUDE.findall(line)]
        cache[header] = names
    return cache[header]


def main(build, document):
    text, floors, listed = read_document(document)
    libs = archives(build, floors)
    if not libs:
        print(f"{build}: no libkorvu_*.a archives of the floor folders (build first)")
        return 1
    tables = {folder: symbols(path) for folder, path in libs.items()}
    owner = {}  # symbol -> folder that defines it
    for folder, members in tables.items():
        for defined, _ in members.values():
            for s in defined:
                owner.setdefault(s, folder)
    src = os.path.join(os.path.dirname(os.path.abspath(document)), "..", "src")
    services_path = os.path.join(src, "grid", "grid_services.h")
    services = open(services_path, encoding="utf-8").read() if os.path.exists(services_path) else ""
    offences = []
    calls_up = 0
    for folder, members in sorted(tables.items()):
        for member, (_, used) in sorted(members.items()):
            source = member[:-2] if member.endswith(".o") else member  # "metric.cpp"
            rel = f"{folder}/{source}"
            for s in sorted(used):
                theirs = owner.get(s)
                if theirs is None or floors[theirs] <= floors[folder]:
                    continue
                calls_up += 1
                name = plain_name(s)
                through_include = any(lower == rel and header.startswith(theirs + "/") and name in header_names(src, header)
                                      for lower, header in listed)
                through_services = (folder == "grid" and re.search(r"\b%s\b" % re.escape(name), services)
                                    and f"`{name}`" in text)
                if not (through_include or through_services):
                    offences.append(f"{rel}: uses {s} of {theirs}/ (floor {floors[theirs]}, {folder}/ is floor "
                                    f"{floors[folder]}) without an upward include declaring it or a service "
                                    f"that {os.path.basename(document)} lists")
    for line in offences:
        print(line)
    print(f"{len(tables)} libraries read, {calls_up} uses of a higher floor, {len(offences)} offences")
    return 1 if offences else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1], sys.argv[2]))
