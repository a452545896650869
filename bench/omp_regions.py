#!/usr/bin/env python3
"""Table of an outer iteration's threaded steps from the counts of omp_regions.c.

Usage: omp_regions.py ITERATIONS BINARY COUNTS [BINARY COUNTS ...]
One column group per run: regions and waits (barriers) per outer iteration, and in ms per
outer iteration the wall time of the regions, the work of a thread (its busy time less its
waits, mean over the threads), its waits at barriers and the delay until the last thread
of a region started (the wake-up).
"""
import subprocess
import sys

STEPS = {
    'a': 'U, V, W: start (eddy viscosity, cleared coefficients), face fluxes, coefficients',
    'b': 'U, V, W: wall laws, pressure forces, sources, finishing, sweeps',
    'c': 'pressure correction: face fluxes, coefficients, source, finishing',
    'd': 'pressure correction: block correction (K 5)',
    'e': 'pressure correction: sweeps (with the finishing and block correction where they share its region)',
    'f': 'pressure correction applied (pressure, velocities, fluxes)',
    'g': 'k, epsilon: start (eddy viscosity, sources, wall laws), coefficients',
    'h': 'k, epsilon: finishing, sweeps, floors',
}


def load(path, binary, iterations):
    lines = open(path).read().split('\n')
    head = lines[0].split()
    threads = int(head[-1])
    rows = [l.split() for l in lines[1:] if l.startswith('R ')]
    gaps = [l.split() for l in lines[1:] if l.startswith('G ')]
    addresses = sorted({r[3] for r in rows} | {r[4] for r in rows})
    out = subprocess.run(['addr2line', '-f', '-C', '-e', binary] + addresses, capture_output=True,
                         text=True).stdout.split('\n')
    name = {a: out[2 * i] for i, a in enumerate(addresses)}
    k = 1000.0 / iterations
    regions = {}
    for r in rows:
        regions[int(r[1])] = dict(prev=int(r[2]), fn=name[r[3]], n=int(r[5]) / iterations, wall=float(r[6]) * k,
                                  waits=int(r[7]) / iterations, waiting=float(r[8]) / threads * k,
                                  busy=float(r[9]) / threads * k, lag=float(r[10]) * k)
    serial = sum(float(g[3]) for g in gaps) * k
    return regions, serial, float(head[2]) * k


def step(regions, i):
    fn = regions[i]['fn']
    prev = regions.get(regions[i]['prev'], {'fn': ''})['fn']
    if 'CommonStart' in fn or 'StartInOneRegion' in fn:
        return 'a'
    if 'ChunkedFluxes' in fn:
        return 'a' if 'CommonStart' in prev else 'c'
    if 'RunChunked<void' in fn:
        return 'a' if 'ChunkedFluxes' in prev else 'g'
    if 'SourcesAnd' in fn:
        return 'b'
    if 'FinishCorrectAndSolve' in fn:
        return 'e'
    if 'SolveCurrentEquation' in fn or 'Solve(' in fn:
        if 'SourcesAndFinishing' in prev:
            return 'b'
        return 'e' if 'Planes' in prev or 'FinishingTerms' in prev else 'h'
    if 'SurfaceRegion' in fn or 'MassImbalance' in fn or 'FinishingTerms' in fn:
        return 'c'
    if 'Planes' in fn:
        return 'd'
    if 'RunChunks' in fn:
        return 'f'
    return 'g' if 'TurbulenceStart' in fn else 'h'


def main():
    iterations = float(sys.argv[1])
    runs = [load(sys.argv[i + 1], sys.argv[i], iterations) for i in range(2, len(sys.argv), 2)]
    sums = []
    for regions, serial, total in runs:
        s = {key: [0.0] * 6 for key in STEPS}
        for i, r in regions.items():
            if r['n'] < 0.5:  # the start-up's regions
                continue
            x = s[step(regions, i)]
            for j, v in enumerate((r['n'], r['waits'], r['wall'], r['busy'] - r['waiting'], r['waiting'], r['lag'])):
                x[j] += v
        sums.append((s, serial, total))
    print('| step | ' + ' | '.join(f'run {n + 1}: regions, waits, wall, work, waiting, wake-up (ms)' for n in range(len(runs))) + ' |')
    print('|---|' + '---|' * len(runs))
    for key, label in STEPS.items():
        print(f'| {label} | ' + ' | '.join('%.0f, %.0f, %.1f, %.1f, %.1f, %.1f' % tuple(s[key]) for s, _, _ in sums) + ' |')
    for n, (s, serial, total) in enumerate(sums):
        t = [sum(s[key][j] for key in STEPS) for j in range(6)]
        print(f'run {n + 1}: {t[0]:.0f} regions, {t[1]:.0f} waits; in regions {t[2]:.1f} ms (work {t[3]:.1f}, waiting {t[4]:.1f},'
              f' wake-up {t[5]:.1f}), serial between them {serial:.2f} ms; {total:.1f} ms per outer iteration')


if __name__ == '__main__':
    main()
