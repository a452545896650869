#!/usr/bin/env python3
"""Mutation runs of korvu-batch on the example cases' input files (driven by bench/mutate.sh).

Each run copies one small base case into a temporary directory, damages one of its input files
(or puts a directory in place of an input or an output file), runs korvu-batch there with a
timeout and judges the end:

  crash      the process died of a signal, or the sanitizers reported (address, undefined
             behaviour, leaks) on standard error
  hang       the run passed the timeout: a "control" that lost its K 1 line runs the default
             thousands of iterations, so each is looked at (the log shows whether it advanced)
  exit0-err  exit 0 although "boogie" holds a refusal or error line, or although a directory
             stood in place of a file the run reads or writes (a failed read or write taken
             as success)
  nan        a file written by the run (not the untouched mutated input, not the log) holds
             a NaN or an infinity

  written-through  a "control" (or any input) replaced by a link whose target is gone, and the
             run created the target: it wrote through a name it only reads

Besides damaging the bytes, a run may put a link in place of the input: a link whose target
does not exist ("dangling") or a link to the null device ("devnull"); either is a file the run
cannot read, so an exit 0 is flagged as with a directory. "bom" puts a UTF-8 byte-order mark
before the first byte (a file saved by an editor): the run should read it as the file without
it. "renumber" moves the first whole number of a line by one (a record that names another
point, cell or column, or a count off by one).

Not a flag, but a column of runs.tsv: "changed" when a run ends 0 and a file the base run
writes ("result.end", "bedres.t", "timeo", ...) differs from the base run's, so that every
exit-0 run whose result the damage changed can be looked at (bench/README.md says why each
was taken).

A flagged run keeps its directory under WORK/findings/<run>; every run is one line of
WORK/runs.tsv. The mutation of run n depends on n and the seed only, so a run is repeated by
its number.
"""
import argparse
import concurrent.futures
import hashlib
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

# The base cases: the example cases with their outer iterations cut to a few steps (the runs
# are about the readers and writers, not the converged flow). Each: case directory, the
# "control" replacements, the input files that are mutated.
BASES = {
    "channel": ("channel", [(r"^K 1 12000$", "K 1 3")], ["control", "unstruc"]),
    "free_surface": ("free_surface_channel", [(r"^K 1 60000 20$", "K 1 6 3")], ["control", "koosurf"]),
    "sediment": ("sediment_channel", [(r"^K 1 60$", "K 1 3")], ["control", "unstruc", "result", "bedres"]),
    "sloping": ("sloping_channel", [], ["control", "koosurf"]),
}

def sloping_geodata(root):
    """Bed points of the sloping channel: one per column, at the mean of its four corners, the
    bed raised or lowered by 2 cm in a pattern, so that task V moves the bed."""
    pts = {}
    for line in open(os.path.join(root, "cases", "sloping_channel", "koosurf")):
        w = line.split()
        if len(w) == 6:
            pts[(int(w[0]), int(w[1]))] = [float(v) for v in w[2:5]]
    out = []
    for (i, j), a in sorted(pts.items()):
        corners = [pts.get((i + di, j + dj)) for di in (0, 1) for dj in (0, 1)]
        if None in corners:
            continue
        x, y, z = (sum(c[k] for c in corners) / 4 for k in range(3))
        out.append(f"E {x:.4f} {y:.4f} {z + 0.02 * ((i + j) % 3 - 1):.4f}\n")
    return "".join(out)


def channel_bedrough(root):
    """A roughness height for every column of the shipped channel (i 2..81, j 2..9)."""
    return "".join(f"B {i} {j} {0.01 + 0.002 * ((3 * i + j) % 7):.4f}\n" for i in range(2, 82) for j in range(2, 10))


# The sediment channel restarted from its result and bed files with the concentration and
# fraction files its own run wrote (task F, and fracres by F 329), read by task O.
SEDIMENT_WRITE = [(r"^K 1 60$", "K 1 3"), (r"^F 2 URSX$", "F 2 URSFMX"),
                  (r"^F 1 J$", "F 1 J\nF 329 1 1 0 0 0 0 0 0 0 0 0 0 0 0 0 1")]
SEDIMENT_READ = [(r"^K 1 60$", "K 1 3"), (r"^F 2 URSX$", "F 2 UROSX")]
CHANNEL_SHORT = [(r"^K 1 12000$", "K 1 3")]
SLOPING = ("T Sloping channel\nG 1 22 8 6 1\nW 1 50\nF 70 1\nF 314 1 1\nF 237 1 10\nF 237 2 10\nK 1 3\n"
           "F 2 YVWX\n")

# Bases made by a run of another base: the full state "alldata" of the sediment channel (read
# by task B), and a short transient series "timei" (read by task C). Each: name, the case it
# starts from, the control lines of the preparation run (None: no run), the renames after it,
# the control of the base itself, the files written before, and the mutated files.
MADE_BASES = {
    "alldata": ("sediment_channel", [(r"^K 1 60$", "K 1 3"), (r"^F 2 URSX$", "F 2 URSJX")], [("alldata.0", "alldata")],
                [(r"^K 1 60$", "K 1 3"), (r"^F 2 URSX$", "F 2 BSX")], {}, ["alldata"]),
    "timei": (None, None, [], None,
              {"control": "T timei series\nG 1 5 5 3 2\nF 17 10\nF 2 C\n",
               "timei": "I 0 0 0 1.5 1.5\nI 100 0 0 1.6 1.6\nI 200 0 0 1.7 1.65\nI 300 0 0 1.5 1.5\n"
                        "D 0 1 2 3 4 5 6 7 8 9\nD 100 1 2 3 4 5 6 7 8 9\nD 200 2 2 3 4 5 6 7 8 9\n"
                        "D 300 2 2 3 4 5 6 7 8 9\nO 0 1\na 1\nA 50\nA 150\n"},
              ["timei"]),
    "restart": ("sediment_channel", SEDIMENT_WRITE, [("con2res.new", "con2res"), ("fracres.new", "fracres")],
                SEDIMENT_READ, {}, ["con2res", "fracres"]),
    "geodata": ("sloping_channel", None, [], None, {"control": SLOPING, "geodata": sloping_geodata}, ["geodata"]),
    "bedrough": ("channel", None, [], CHANNEL_SHORT + [(r"^F 70 1$", "F 70 1\nF 90 1")],
                 {"bedrough": channel_bedrough}, ["bedrough"]),
    "interpol": ("channel", None, [], CHANNEL_SHORT + [(r"^F 2 UWX$", "F 2 UWMX\nF 309 1")],
                 {"interpol": "M 5 1.5\nM 10 2\nN 20 2.5 0.3\nC\nM 30 1\nT 0 35 3\n"}, ["interpol"]),
}


# Numbers put in place of a number of a record.
BAD_NUMBERS = ["nan", "-nan", "inf", "-inf", "NaN", "1e308", "-1e308", "1e999", "2147483648", "-2147483649",
               "99999999999", "4294967296", "-1", "0", "1e-320", "0x7fffffff", "1.#QNAN"]
KINDS = ["flip", "flip", "cut_line", "cut_byte", "drop_lines", "dup_line", "bad_number", "bad_number", "bad_number",
         "swap_lines", "dir_input", "dir_output", "empty", "junk_line", "cut_field", "relink", "bom", "dangling",
         "devnull", "renumber"]
# Kinds that put something else than a damaged file at the input's name: a link whose target is
# gone, and a link to the null device.
LINK_KINDS = {"dangling": "nowhere.{}", "devnull": "/dev/null"}
# Damage that leaves every line whole and every number readable (not in the default mix; asked
# for with --kinds): a line dropped, doubled, or swapped with one a few lines on; two point lines
# of one vertical of a grid file exchanged; a "koosurf" grid point moved past its neighbour.
SHAPE_KINDS = ["drop_one", "dup_line", "swap_near", "swap_lines", "swap_vertical", "past_neighbour"]

REFUSAL = re.compile(r"(?i)error|cannot (read|write)|refus|not a (finite )?number|ends after|does not hold|"
                     r"out of range|unexpected end")
NAN = re.compile(rb"(?i)(?<![a-z_])[-+]?(nan|inf(inity)?)(?![a-z_])")
SANITIZER = re.compile(r"ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:|SUMMARY: UndefinedBehaviorSanitizer")


def edit_control(d, edits):
    text = open(os.path.join(d, "control")).read().split("\n")
    for pat, rep in edits:
        text = [re.sub(pat, rep, line) for line in text]
    open(os.path.join(d, "control"), "w").write("\n".join(text))


def copy_case(root, case, d):
    shutil.rmtree(d, ignore_errors=True)
    if case is None:
        os.makedirs(d)
        return
    shutil.copytree(os.path.join(root, "cases", case), d)
    for f in os.listdir(d):
        if f.endswith(".sh"):
            os.remove(os.path.join(d, f))


def make_base(root, work, batch, timeout, name):
    """Builds a base of MADE_BASES in WORK/bases/NAME; returns its mutated files."""
    case, prep, renames, edits, texts, files = MADE_BASES[name]
    d = os.path.join(work, "bases", name)
    copy_case(root, case, d)
    for f, text in texts.items():
        open(os.path.join(d, f), "w").write(text(root) if callable(text) else text)
    if prep is not None:
        edit_control(d, prep)
        p = subprocess.run([batch], cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout,
                           env=run_env())
        if p.returncode != 0:
            sys.exit(f"preparation of base {name} ends {p.returncode}")
        for a, b in renames:
            os.replace(os.path.join(d, a), os.path.join(d, b))
        # Only the case's own inputs and the renamed files stay.
        keep = set(os.listdir(os.path.join(root, "cases", case))) | {b for _, b in renames} | set(texts)
        for f in os.listdir(d):
            if f not in keep:
                os.remove(os.path.join(d, f))
        shutil.copy(os.path.join(root, "cases", case, "control"), os.path.join(d, "control"))
    if edits is not None:
        edit_control(d, edits)
    return files


def prepare_bases(root, work, batch, timeout, chosen=None):
    bases = {}
    names = list(BASES) + list(MADE_BASES)
    for name in names:
        if chosen and name not in chosen:
            continue
        d = os.path.join(work, "bases", name)
        if name in BASES:
            case, edits, files = BASES[name]
            copy_case(root, case, d)
            edit_control(d, edits)
        else:
            files = make_base(root, work, batch, timeout, name)
        # A clean run gives the files the case writes (the targets of "dir_output") and its time.
        scratch = tempfile.mkdtemp(prefix="korvu-mutate-base-", dir=work)
        shutil.copytree(d, scratch, dirs_exist_ok=True)
        before = set(os.listdir(scratch))
        t0 = time.time()
        p = subprocess.run([batch], cwd=scratch, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout,
                           env=run_env())
        seconds = time.time() - t0
        written = sorted(f for f in os.listdir(scratch) if f not in before)
        written = [f for f in written if not f.startswith("boogie") and os.path.isfile(os.path.join(scratch, f))]
        digests = {f: digest(os.path.join(scratch, f)) for f in written}
        shutil.rmtree(scratch, ignore_errors=True)
        if p.returncode != 0:
            sys.exit(f"base case {name} ends {p.returncode}, not 0:\n{p.stderr.decode(errors='replace')[-2000:]}")
        bases[name] = (d, files, written, digests)
        print(f"base {name:13s} {seconds:6.1f} s  mutated: {' '.join(files)}  written: {' '.join(written)}", flush=True)
    return bases


def run_env():
    env = dict(os.environ)
    env["OMP_NUM_THREADS"] = "1"
    # No ODR check of the globals: one static program, and the check takes half of a short run.
    env["ASAN_OPTIONS"] = "detect_leaks=1:detect_odr_violation=0:halt_on_error=1:abort_on_error=0:exitcode=86:allocator_may_return_null=1"
    env["UBSAN_OPTIONS"] = "print_stacktrace=1:halt_on_error=1:exitcode=87"
    return env


def lines_of(data):
    return data.split(b"\n")


def mutate(rng, data, kind):
    """Returns the damaged bytes and a short description."""
    if kind == "flip" and data:
        n = rng.choice([1, 1, 1, 2, 4, 16])
        b = bytearray(data)
        for _ in range(n):
            i = rng.randrange(len(b))
            b[i] = rng.choice([b[i] ^ (1 << rng.randrange(8)), rng.randrange(256), ord(rng.choice("-.e+0 \n9x"))])
        return bytes(b), f"{n} bytes"
    if kind == "cut_line":
        ls = lines_of(data)
        k = rng.randrange(len(ls) + 1)
        return b"\n".join(ls[:k]) + (b"\n" if k else b""), f"first {k} of {len(ls)} lines"
    if kind == "cut_byte" and data:
        k = rng.randrange(len(data))
        return data[:k], f"first {k} of {len(data)} bytes"
    if kind == "drop_lines":
        ls = lines_of(data)
        i = rng.randrange(len(ls))
        n = rng.choice([1, 1, 1, 2, 5, 50])
        return b"\n".join(ls[:i] + ls[i + n:]), f"lines {i + 1}..{i + n} dropped"
    if kind == "dup_line":
        ls = lines_of(data)
        i = rng.randrange(len(ls))
        return b"\n".join(ls[:i + 1] + ls[i:]), f"line {i + 1} twice"
    if kind == "swap_lines":
        ls = lines_of(data)
        i, j = rng.randrange(len(ls)), rng.randrange(len(ls))
        ls[i], ls[j] = ls[j], ls[i]
        return b"\n".join(ls), f"lines {i + 1} and {j + 1} swapped"
    if kind == "junk_line":
        ls = lines_of(data)
        i = rng.randrange(len(ls) + 1)
        junk = rng.choice([b"x", b"", b"1 2", b"-", b"\x00\x01", b"1e400 1e400 1e400", b" " * 600, b"9" * 400])
        return b"\n".join(ls[:i] + [junk] + ls[i:]), f"junk {junk[:20]!r} before line {i + 1}"
    if kind == "empty":
        return b"", "empty"
    if kind == "bad_number":
        ls = lines_of(data)
        cands = [i for i, l in enumerate(ls) if re.search(rb"[-+]?\d", l)]
        if cands:
            i = rng.choice(cands)
            nums = list(re.finditer(rb"[-+]?(\d+\.?\d*|\.\d+)([eE][-+]?\d+)?", ls[i]))
            m = rng.choice(nums)
            bad = rng.choice(BAD_NUMBERS).encode()
            ls[i] = ls[i][:m.start()] + bad + ls[i][m.end():]
            return b"\n".join(ls), f"line {i + 1}: {m.group(0).decode()} -> {bad.decode()}"
    if kind == "cut_field":
        # A record cut short at a field boundary: the line loses its last value.
        ls = lines_of(data)
        cands = [i for i, l in enumerate(ls) if len(l.split()) >= 2]
        if cands:
            i = rng.choice(cands)
            words = ls[i].split()
            ls[i] = b" ".join(words[:-1])
            return b"\n".join(ls), f"line {i + 1}: last of {len(words)} values dropped"
    if kind == "relink":
        # A link of the topology pointed at another cell within range: a neighbour of a cell
        # line (20 integers) or a cell of a surface line (6 integers).
        ls = lines_of(data)
        head = ls[0].split() if ls else []
        cells = int(head[1]) if len(head) > 1 and head[1].isdigit() else 0
        cands = [i for i, l in enumerate(ls) if len(l.split()) in (6, 20) and all(w.isdigit() for w in l.split())]
        if cells > 1 and cands:
            i = rng.choice(cands)
            words = ls[i].split()
            k = rng.randrange(14, 20) if len(words) == 20 else rng.randrange(4, 6)
            old = words[k]
            words[k] = str(rng.randrange(1, cells + 1)).encode()
            ls[i] = b" ".join(words) + b" "
            return b"\n".join(ls), f"line {i + 1}: value {k + 1} {old.decode()} -> {words[k].decode()}"
    if kind == "bom":
        # The file as a text editor saves it with a UTF-8 byte-order mark.
        return b"\xef\xbb\xbf" + data, "byte-order mark"
    if kind == "renumber":
        # The first whole number of a line moved by one: a record that names another point,
        # cell or column, or a count off by one.
        ls = lines_of(data)
        cands = [i for i, l in enumerate(ls) if re.match(rb"\s*[A-Za-z]?\s*-?\d+(\s|$)", l)]
        if cands:
            i = rng.choice(cands)
            m = re.search(rb"-?\d+(?=\s|$)", ls[i])
            old = int(m.group(0))
            new = old + rng.choice([-1, 1])
            ls[i] = ls[i][:m.start()] + str(new).encode() + ls[i][m.end():]
            return b"\n".join(ls), f"line {i + 1}: {old} -> {new}"
    if kind == "drop_one":
        ls = lines_of(data)
        i = rng.randrange(len(ls))
        return b"\n".join(ls[:i] + ls[i + 1:]), f"line {i + 1} dropped"
    if kind == "swap_near":
        ls = lines_of(data)
        i = rng.randrange(len(ls))
        j = min(len(ls) - 1, i + rng.choice([1, 1, 2, 3]))
        ls[i], ls[j] = ls[j], ls[i]
        return b"\n".join(ls), f"lines {i + 1} and {j + 1} swapped"
    if kind == "swap_vertical":
        # Two point lines of a grid file ("unstruc", "alldata") at the same plan position, that
        # is two levels of one vertical, exchanged.
        ls = lines_of(data)
        head = ls[0].split() if ls else []
        if len(head) >= 8 and all(w.lstrip(b"-").isdigit() for w in head[:8]):
            points = int(head[7])
            # "alldata" has a line of sizes and time ("2 2 0.000000") before its points; the
            # points of "unstruc" (format 3) follow its first line.
            w1 = ls[1].split() if len(ls) > 1 else []
            first = 2 if len(w1) == 3 and w1[0].isdigit() and w1[1].isdigit() else 1
            verticals = {}
            for k in range(first, min(first + points, len(ls))):
                w = ls[k].split()
                if len(w) == 3:
                    verticals.setdefault((w[0], w[1]), []).append(k)
            cands = [v for v in verticals.values() if len(v) >= 2]
            if cands:
                v = rng.choice(cands)
                a, b = rng.sample(v, 2)
                ls[a], ls[b] = ls[b], ls[a]
                return b"\n".join(ls), f"point lines {a + 1} and {b + 1} of one vertical swapped"
    if kind == "past_neighbour":
        # A "koosurf" grid point moved past a neighbour along a grid line.
        ls = lines_of(data)
        pts = {}
        for k, l in enumerate(ls):
            w = l.split()
            if len(w) == 6:
                try:
                    pts[(int(w[0]), int(w[1]))] = (k, float(w[2]), float(w[3]))
                except ValueError:
                    pass
        if pts:
            (i, j) = rng.choice(sorted(pts))
            di, dj = rng.choice([(1, 0), (-1, 0), (0, 1), (0, -1)])
            if (i + di, j + dj) in pts:
                k, x, y = pts[(i, j)]
                _, xn, yn = pts[(i + di, j + dj)]
                f = rng.choice([0.1, 0.5, 1.0])
                w = ls[k].split()
                w[2] = f"{xn + f * (xn - x):.6f}".encode()
                w[3] = f"{yn + f * (yn - y):.6f}".encode()
                ls[k] = b" ".join(w)
                return b"\n".join(ls), f"point ({i}, {j}) moved {f} of a spacing past ({i + di}, {j + dj})"
    if kind in ("swap_vertical", "past_neighbour") and data:
        # A file without such lines: two nearby lines swapped instead.
        return mutate(rng, data, "swap_near")
    return mutate(rng, data, "flip") if data else (b"x", "x")


def digest(path):
    try:
        return hashlib.sha1(open(path, "rb").read()).hexdigest()
    except OSError:
        return None


def one_run(args):
    n, seed, bases, batch, work, timeout, kinds = args
    rng = random.Random(f"{seed}:{n}")
    base = rng.choice(sorted(bases))
    src, files, written, digests = bases[base]
    kind = rng.choice(kinds)
    d = tempfile.mkdtemp(prefix=f"run{n}-", dir=os.path.join(work, "tmp"))
    shutil.copytree(src, d, dirs_exist_ok=True)
    directory = False
    # A numbered output name taken by a directory is no failure: the writer takes the next free
    # number, as it does for any name that exists.
    fixed = [f for f in written if not re.search(r"\.\d+$", f)]
    if kind == "dir_output" and fixed:
        target = rng.choice(fixed)
        os.mkdir(os.path.join(d, target))
        what = "directory in place of the output"
        directory = True
    elif kind == "dir_input":
        target = rng.choice(files)
        os.remove(os.path.join(d, target))
        os.mkdir(os.path.join(d, target))
        what = "directory in place of the input"
        directory = True
    elif kind in LINK_KINDS:
        target = rng.choice(files)
        os.remove(os.path.join(d, target))
        link = LINK_KINDS[kind].format(target)
        os.symlink(link, os.path.join(d, target))
        what = f"link to {link}"
        directory = True  # a file the run reads that cannot be read: never a success
    else:
        target = rng.choice(files)
        path = os.path.join(d, target)
        data = open(path, "rb").read()
        new, what = mutate(rng, data, kind if kind != "dir_output" else "flip")
        open(path, "wb").write(new)
    mutated_digest = digest(os.path.join(d, target))
    t0 = time.time()
    try:
        p = subprocess.run([batch], cwd=d, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=timeout,
                           env=run_env())
        code, err = p.returncode, p.stderr.decode(errors="replace")
    except subprocess.TimeoutExpired as e:
        code, err = "timeout", (e.stderr or b"").decode(errors="replace")
    seconds = time.time() - t0
    try:
        log = open(os.path.join(d, "boogie"), errors="replace").read()
    except OSError:
        log = ""
    flags = []
    if code == "timeout":
        flags.append("hang")
    elif SANITIZER.search(err) or code < 0 or code in (86, 87):
        flags.append("crash")
    if code == 0 and (directory or REFUSAL.search(log)):
        flags.append("exit0-err")
    if kind == "dangling" and os.path.lexists(os.path.join(d, LINK_KINDS[kind].format(target))):
        # The run created the file the link points to: it wrote through a name it only reads.
        flags.append("written-through")
    nan_files = []
    for root_, dirs, names in os.walk(d):
        for f in names:
            p_ = os.path.join(root_, f)
            rel = os.path.relpath(p_, d)
            if rel in ("boogie",) or (rel == target and digest(p_) == mutated_digest):
                continue
            if rel in files and digest(p_) == digest(os.path.join(src, rel)):
                continue
            try:
                with open(p_, "rb") as fh:
                    if NAN.search(fh.read()):
                        nan_files.append(rel)
            except OSError:
                pass
    if nan_files:
        flags.append("nan")
    refusal = next((l for l in log.splitlines() if REFUSAL.search(l)), "")
    changed = [f for f in written if code == 0 and digest(os.path.join(d, f)) != digests[f]]
    line = "\t".join(str(x) for x in (n, base, target, kind, what, code, f"{seconds:.1f}", ",".join(flags) or "-",
                                       ",".join(nan_files), refusal[:160], ",".join(changed) or "-"))
    if flags:
        keep = os.path.join(work, "findings", f"{n}-{base}-{target}-{kind}")
        shutil.rmtree(keep, ignore_errors=True)
        shutil.move(d, keep)
        open(os.path.join(keep, "stderr.txt"), "w").write(err)
    else:
        shutil.rmtree(d, ignore_errors=True)
    return line


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--batch", required=True)
    ap.add_argument("--work", required=True)
    ap.add_argument("--runs", type=int, default=5000)
    ap.add_argument("--first", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--seed", default="1")
    ap.add_argument("--timeout", type=float, default=60)
    ap.add_argument("--only", help="run only these run numbers (comma separated)")
    ap.add_argument("--bases", help="only these bases (comma separated; default all)")
    ap.add_argument("--kinds", help="only these mutations (comma separated; default all)")
    ap.add_argument("--files", help="mutate only these input files (comma separated; default all)")
    a = ap.parse_args()
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    work = os.path.abspath(a.work)
    os.makedirs(os.path.join(work, "tmp"), exist_ok=True)
    os.makedirs(os.path.join(work, "findings"), exist_ok=True)
    bases = prepare_bases(root, work, a.batch, a.timeout, a.bases.split(",") if a.bases else None)
    chosen_kinds = a.kinds.split(",") if a.kinds else KINDS
    if a.files:
        only = a.files.split(",")
        bases = {k: (d, [f for f in files if f in only], w, g) for k, (d, files, w, g) in bases.items()}
        bases = {k: v for k, v in bases.items() if v[1]}
    numbers = [int(x) for x in a.only.split(",")] if a.only else range(a.first, a.first + a.runs)
    t0 = time.time()
    counts, kinds, codes = {}, {}, {}
    with open(os.path.join(work, "runs.tsv"), "a") as out, \
            concurrent.futures.ProcessPoolExecutor(a.jobs) as pool:
        jobs = [(n, a.seed, bases, a.batch, work, a.timeout, chosen_kinds) for n in numbers]
        for k, line in enumerate(pool.map(one_run, jobs, chunksize=4), 1):
            out.write(line + "\n")
            out.flush()
            f = line.split("\t")
            codes[f[5]] = codes.get(f[5], 0) + 1
            kinds[f[3]] = kinds.get(f[3], 0) + 1
            for flag in f[7].split(","):
                counts[flag] = counts.get(flag, 0) + 1
            if f[7] != "-":
                print("FLAG", line, flush=True)
            if k % 250 == 0:
                print(f"{k} runs, {time.time() - t0:.0f} s, flags {counts}", flush=True)
    total = len(numbers)
    print(f"runs {total} in {time.time() - t0:.0f} s ({a.jobs} at a time)")
    print("exit codes: " + ", ".join(f"{c}: {n}" for c, n in sorted(codes.items(), key=lambda x: -x[1])))
    print("mutations: " + ", ".join(f"{c}: {n}" for c, n in sorted(kinds.items())))
    print("flags: " + ", ".join(f"{c}: {n}" for c, n in sorted(counts.items())))
    print("exit 0 with a changed result: see the last column of runs.tsv")
    flagged = total - counts.get("-", 0)
    sys.exit(1 if flagged else 0)


if __name__ == "__main__":
    main()
