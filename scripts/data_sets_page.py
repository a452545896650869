#!/usr/bin/env python3
"""Writes docs/data-sets.md: every data set the control reader takes, with its values.

The values, their order, types, defaults and accepted ranges come from the control table as
the program holds it (printed by the test tool control_table_dump, built with the tests); the
meaning of each value, with its unit, comes from the declaration comment of the parameter it
fills (src/model/params_f001_299.h, params_f300_534.h, params_gkpw.h and the other model
headers). Data sets with a reader of their own (lists, records, text) are described by the
declaration comments that name them.

Usage: data_sets_page.py [--dump build/control_table_dump] [-o docs/data-sets.md]
       data_sets_page.py --dump TOOL --check docs/data-sets.md
With --check it writes nothing and ends 1 when the page differs from the one it would write.
"""
import argparse
import difflib
import glob
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
HEADERS = ["src/model/params_f001_299.h", "src/model/params_f300_534.h", "src/model/params_gkpw.h"]
ORDINALS = {1: "1st", 2: "2nd", 3: "3rd"}
KEY_ORDER = "TFGKWPSNMQHILB"


def ordinal(n):
    return ORDINALS.get(n, "%dth" % n)


def read_table(tool):
    """The rows of the control table: [(key, number, mincount, own_reader, [values])]."""
    out = subprocess.run([tool], check=True, capture_output=True, text=True).stdout
    rows = []
    for line in out.splitlines():
        f = line.split(" ")
        if f[0] == "set":
            rows.append({"key": f[1], "number": f[2], "mincount": int(f[4]), "own": f[5] == "1",
                         "values": [], "rules": [], "note": None})
        elif f[0] == "rule":
            rows[-1]["rules"].append(line[len("rule "):])
        elif f[0] == "note":
            rows[-1]["note"] = line[len("note "):]
        elif f[0] == "value":
            rows[-1]["values"].append({"pos": int(f[1]), "name": f[2], "type": f[3], "default": f[4],
                                       "range": f[5], "allowed": f[6]})
    return rows


DECL = re.compile(r"^\s*extern\s+[\w:<> ]+?\s+\**(\w+)\s*(\[[^;]*\])?\s*;\s*//\s*(.*)$")
COMMENT = re.compile(r"^\s*//\s*(.*)$")
FIELD = re.compile(r"^\s+([\w:<> ]+?)\s+([\w, \[\]]+);\s*(//\s*(.*))?$")
NAMED = re.compile(r"\b([A-Z])(?: (\d+))?\b")


def named_sets(comment):
    """The data sets a comment opens with: "G 6 4th, G 62 5th: ..." names G 6 and G 62."""
    head = comment.split(":", 1)[0]
    if head == comment or len(head) > 60:
        return []
    found = []
    for key, number in NAMED.findall(head):
        if key in KEY_ORDER:
            found.append((key, number or "*"))
    return found


def read_comments():
    """Declaration comments by parameter name, and the comments that name each data set."""
    by_name, by_set = {}, {}
    files = [os.path.join(ROOT, h) for h in HEADERS]
    files += sorted(set(glob.glob(os.path.join(ROOT, "src/model/*.h"))) - set(files))
    for path in files:
        lines = open(path, encoding="utf-8").read().splitlines()
        i = 0
        while i < len(lines):
            line = lines[i]
            m = DECL.match(line)
            if m:
                name, text = m.group(1), m.group(3).strip()
                by_name.setdefault(name, text)
                for s in named_sets(text):
                    by_set.setdefault(s, []).append((name, text))
            else:
                c = COMMENT.match(line)
                if c and not c.group(1).startswith("----") and named_sets(c.group(1)):
                    text = c.group(1).strip()
                    # A comment goes on over the comment lines below that name no data set.
                    while i + 1 < len(lines):
                        more = COMMENT.match(lines[i + 1])
                        if not more or more.group(1).startswith("----") or named_sets(more.group(1)):
                            break
                        text += " " + more.group(1).strip()
                        i += 1
                    # A record's comment is followed by its structure: name its fields.
                    if i + 1 < len(lines) and lines[i + 1].startswith("struct "):
                        fields, j = [], i + 2
                        while j < len(lines) and not lines[j].startswith("};"):
                            f = FIELD.match(lines[j])
                            if f:
                                what = f.group(2).strip()
                                fields.append(what + (" (" + f.group(4).strip() + ")" if f.group(4) else ""))
                            j += 1
                        if fields:
                            text += " Fields of a record: " + "; ".join(fields) + "."
                    for s in named_sets(text):
                        by_set.setdefault(s, []).append((None, text))
            i += 1
    return by_name, by_set


def cell(text):
    return text.replace("|", "\\|")


def allowed_text(v):
    if v["type"] == "char":
        return "one of " + " ".join(v["allowed"]) if v["allowed"] != "-" else "any character"
    r = v["range"]
    return "any" if r == "-" else r.replace("v", "value").replace("|value|", "\\|value\\|")


def default_text(v):
    if v["default"] == "-":
        return "kept (not reset)"
    return v["default"]


def page(rows, by_name, by_set):
    out = []
    w = out.append
    w("# The data sets of \"control\"")
    w("")
    w("<!-- Written by scripts/data_sets_page.py from the control table and the declaration comments")
    w("     of the parameters; do not edit by hand. After a change to the table or to the comments:")
    w("     python3 scripts/data_sets_page.py --dump build/control_table_dump -->")
    w("")
    w("Every data set the control reader takes, in the order of its letters, with the values it reads.")
    w("A line of \"control\" is a key letter, a data-set number and the values, separated by blanks;")
    w("a line whose letter the reader does not take is passed over. Each value fills one parameter of")
    w("the model (named in the table, as the code names it); its meaning, with its unit, is the")
    w("parameter's declaration comment; \"default\" is the value the reader assigns before every")
    w("reading of \"control\" (\"kept\": no default, the value stays as it was); \"allowed\" is the range")
    w("the reader accepts (outside it the run ends with the data set's message in \"boogie\", mostly")
    w("\"Error for F n in control\", and exit code 1). The message is followed by a line with the value")
    w("read and its range, or the values read and the rule they break, for instance")
    w("")
    w("    Error for F 20 in control")
    w("    F 20, 1st value: read 0, allowed value > 0")
    w("")
    w("A data set given with fewer values than its \"at least\" count is refused, the message followed")
    w("by the count read (\"F 78: read 1 value, allowed at least 2 values\"): a default in its table")
    w("is the value used when the data set is not given at all. Rules between the values of a data")
    w("set, or with data sets read before it, are listed under its table. Data sets with a reader of")
    w("their own (lists, records, text) are described by the comments that name them.")
    w("")
    w("Those readers, and the checks between data sets made once the whole file is read, add the")
    w("same line after their own message: the value read with the bound it broke and where a bound")
    w("comes from, a value that was no number, a list longer than it holds, or the values of the data")
    w("sets read and the rule they break, for instance")
    w("")
    w("    Input error for G 13 in control")
    w("    G 13, 3rd value: read 12, allowed value <= 11 (inumber + 1, G 1)")
    w("")
    w("    Error in control file: F 296 data set only works for F 206 0")
    w("")
    w("    F 296, F 206: read 1 2, rule broken: F 296 above 0 only with F 206 0")
    w("")
    w("The title (T) keeps at most 68 characters: the 69th is dropped and the rest of its line is read")
    w("as data sets, so a capital F, G, K, P or W followed by a number there starts one, and so does a")
    w("capital H, I, L, M, N, Q, S or T (a B in the title from its 31st character on is read as a B data")
    w("set as well). \"boogie\" then holds one warning line with the characters kept, the one dropped,")
    w("the rest of the line and the data sets it starts:")
    w("")
    w("    Warning for T in control: the title is longer than 68 characters; kept \" Pool-riffle reach of")
    w("    my own, 60 m x 6 m, two sizes, rigid lid run (\", dropped \"t\"; the rest of its line (\"o compare")
    w("    with F 24 4 later)\") is read as data sets: F 24")
    w("")
    w("(one line in \"boogie\"; broken here). Keep titles short, or put notes on lines of their own")
    w("without capital key letters.")
    w("")
    w("A walk from a grid of one's own to a flow and a sediment run, explaining the data sets of")
    w("both controls line by line: [getting-started.md](getting-started.md).")
    w("")

    def sort_key(r):
        k = KEY_ORDER.index(r["key"]) if r["key"] in KEY_ORDER else len(KEY_ORDER)
        n = {"*": -1, "other": 10 ** 6}.get(r["number"])
        return (k, n if n is not None else int(r["number"]))

    rows = sorted(rows, key=sort_key)
    key = None
    for r in rows:
        if r["key"] != key:
            key = r["key"]
            w("## %s" % key)
            w("")
        if r["number"] == "*":
            title = r["key"]
        elif r["number"] == "other":
            title = "%s, other numbers" % r["key"]
        else:
            title = "%s %s" % (r["key"], r["number"])
        w("### %s" % title)
        w("")
        shown = set()
        if r["values"]:
            w("| value | parameter | type | default | allowed | meaning |")
            w("|---|---|---|---|---|---|")
            for v in r["values"]:
                base = v["name"].split("[", 1)[0]
                if base == "?":
                    v = dict(v, name="(the reader's own)")
                meaning = by_name.get(base, "")
                shown.add(meaning)
                allowed = allowed_text(v)
                # A value that a rule below names (or the only value of a row with rules).
                if any(re.search(r"\b%s\b" % ordinal(v["pos"]), rule) for rule in r["rules"]) or \
                        (r["rules"] and len(r["values"]) == 1):
                    allowed += ", and the rules below"
                w("| %s | %s | %s | %s | %s | %s |" % (ordinal(v["pos"]), v["name"] if v["name"].startswith("(") else "`%s`" % v["name"], v["type"],
                                                      default_text(v), cell(allowed), cell(meaning)))
            w("")
            if r["mincount"] > 0:
                w("At least %d value%s." % (r["mincount"], "" if r["mincount"] == 1 else "s"))
                w("")
        if r["rules"]:
            w("Rules checked once the values are read (a value that breaks one is refused):")
            w("")
            for rule in r["rules"]:
                w("- " + rule)
            w("")
        if r["note"]:
            w("After reading: " + r["note"])
            w("")
        notes = []
        for name, text in by_set.get((r["key"], r["number"]), []):
            if text in shown or text in notes:
                continue
            notes.append(text if name is None else "`%s`: %s" % (name, text))
        if r["own"] and not r["values"]:
            w("Read by a reader of its own.")
            w("")
        elif r["own"]:
            w("Read by a reader of its own with the values above.")
            w("")
        for text in notes:
            w("- " + text)
        if notes:
            w("")
        if not r["values"] and not notes:
            w("Read and checked; no parameter of the model holds it.")
            w("")
    return "\n".join(out).rstrip("\n") + "\n"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--dump", default=os.path.join(ROOT, "build", "control_table_dump"),
                    help="the control_table_dump program of a build")
    ap.add_argument("-o", "--output", default=os.path.join(ROOT, "docs", "data-sets.md"))
    ap.add_argument("--check", metavar="PAGE", help="compare PAGE with the page the table gives")
    a = ap.parse_args()
    by_name, by_set = read_comments()
    text = page(read_table(a.dump), by_name, by_set)
    if a.check:
        have = open(a.check, encoding="utf-8").read()
        if have != text:
            sys.stdout.writelines(difflib.unified_diff(have.splitlines(True), text.splitlines(True),
                                                       a.check, "from the control table"))
            print("%s differs from the control table and the declaration comments: "
                  "run scripts/data_sets_page.py" % a.check)
            return 1
        return 0
    with open(a.output, "w", encoding="utf-8", newline="\n") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
