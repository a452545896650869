#!/usr/bin/env python3
"""CPU time of an outer iteration by equation and step, from `perf script` of a run.

Usage: phase_profile.py ITERATIONS PERF_SCRIPT_OUTPUT [PERF_SCRIPT_OUTPUT ...]
Every sample of perf (cpu-clock, all threads, call chains by frame pointers) is put under the
equation whose driver function is on its chain (the momentum step, the pressure correction,
k and epsilon; the rest is start-up, output and the steps between) and under the step of the
innermost function of the chain that names one. Prints ms of CPU per outer iteration (all
threads together), one column per run.
"""
import bisect
import collections
import re
import sys

EQUATIONS = [
    ('U, V, W', ('MomentumStep', 'CommonStart', 'StartInOneRegion', 'SourcesAndSolveInOneRegion',
                 'SourcesAndFinishing', 'StartVelocityEquation', 'FinishVelocityEquation')),
    ('pressure correction', ('PressureCorrectionStep', 'FinishCorrectAndSolveInOneRegion', 'BlockCorrection',
                             'ApplyPressureCorrection', 'PressureCorrectionCoefficients', 'MassImbalance')),
    ('k, epsilon', ('TurbulenceSteps', 'SolveTurbulenceEquation', 'FinishAndSolve', 'TurbulenceStart',
                    'StartTurbulenceEquation', 'FinishScalarEquation')),
]

# Innermost match wins: (step, patterns of the function names).
STEPS = [
    ('waiting: runtime and kernel', ('gomp_', 'futex', 'do_wait', 'schedule', 'finish_task_switch',
                                     '_raw_spin', 'GOMP_barrier', 'GOMP_parallel', 'pthread_cond')),
    ('sweeps', ('NewValue', 'SolveGaussSeidel', 'ChunkPasses', 'SymmetricSweeps', 'UpdateCell', 'RaiseToFloor',
                'RaiseOwnChunks', 'ChunkStretches')),
    ('block correction', ('AddColumn', 'Follows', 'ShiftColumn', 'BlockCorrection', 'PlaneSums')),
    ('face fluxes', ('FluxLoop', 'PostSteps', 'ChunkedFluxes', 'SurfaceFlux', 'ComputeSurfaceFluxes')),
    ('wall laws', ('ApplyWallLaws', 'AddShear', 'WallShearCoefficient', 'ShearVelocity', 'AddNearWallK',
                   'FixNearWallEpsilon', 'ColumnBottomCell', 'BedConcentration', 'AddK', 'HasWallFace')),
    ('turbulence sources, eddy viscosity', ('ComputeTurbulenceSources', 'FaceValue', 'VelocityGradients',
                                            'StrainBracket', 'ComputeEddyViscosity', 'LimitedK', 'Standard(',
                                            'HoldEpsilon', '__ieee754_pow', '__ieee754_log', 'pow@', 'log@')),
    ('pressure forces', ('AddPressureForces', 'FacesOf', 'First(')),
    ('pressure coefficients, source', ('FaceInvAp', 'ComputePressureCorrectionCoefficients', 'StoreFace',
                                       'PressureFaceCoefficient', 'PressureCentralCoefficients', 'MassImbalance',
                                       'PressureSourceDefect')),
    ('correction applied', ('Correct(', 'Across', 'FaceFluxCorrection', 'ApplyPressureCorrection',
                            'CorrectCellVelocities')),
    ('residuals', ('Imbalance', 'ImbalanceSum', 'ComputeResidual', 'AddChunkedResidual')),
    ('coefficients, finishing', ('FaceConductance', 'FaceViscosity', 'FirstOrderLoop', 'Assemble',
                                 'ClearNeighbourCoefficients', 'SumNeighbourCoefficients', 'Relax',
                                 'AddNetOutflowToCentral', 'StoreInverseCentral', 'DeadEnd', 'Coefficients',
                                 'Finish', 'ApplyInflowBoundary', 'memset')),
]


def parse(path):
    """Yields (thread, time, frames innermost first) of each sample."""
    frames = []
    head = None
    for line in open(path, errors='replace'):
        line = line.rstrip('\n')
        if not line.strip():
            if head and frames:
                yield head[0], head[1], frames
            frames = []
            head = None
            continue
        if not line.startswith((' ', '\t')):
            m = re.match(r'\s*\S+\s+(\d+)\s+([0-9.]+):', line)
            head = (int(m.group(1)), float(m.group(2))) if m else None
            frames = []
            continue
        m = re.match(r'\s+[0-9a-f]+\s+(.*?)(\+0x[0-9a-f]+)?\s+\((.*)\)$', line)
        if m:
            frames.append(m.group(1))
    if head and frames:
        yield head[0], head[1], frames


def equation_of(frames):
    for name, pats in EQUATIONS:
        if any(p in f for f in frames for p in pats):
            return name
    return None


def step_of(frames):
    for f in frames:
        hit = next((s for s, pats in STEPS if any(p in f for p in pats)), None)
        if hit:
            return hit
    return 'other'


def profile(path):
    """Counts of samples by (equation, step), and the total."""
    samples = list(parse(path))
    # A sample whose chain names no equation (a region of a generic helper, or a chain cut at
    # the OpenMP runtime) takes the equation of the main thread's nearest sample in time that
    # names one, when that is within 10 ms: the team works in the same region. The main thread
    # is the first to run of those with at least 5 % of the samples (the program may start
    # anew in a process of its own to choose the barrier wait).
    per_tid = collections.Counter(tid for tid, t, fr in samples)
    first = {}
    for tid, t, fr in samples:
        first[tid] = min(first.get(tid, t), t)
    busy = [tid for tid, n in per_tid.items() if n >= 0.05 * len(samples)]
    main_tid = min(busy, key=lambda tid: first[tid]) if busy else 0
    timeline = [(t, equation_of(fr)) for tid, t, fr in samples if tid == main_tid]
    timeline = [(t, e) for t, e in timeline if e]
    begin, end = (timeline[0][0], timeline[-1][0]) if timeline else (0.0, 0.0)
    times = [t for t, e in timeline]
    counts = collections.Counter()
    for tid, t, frames in samples:
        e = equation_of(frames)
        if e is None and times and begin <= t <= end:
            i = bisect.bisect_left(times, t)
            near = [j for j in (i - 1, i) if 0 <= j < len(times)]
            j = min(near, key=lambda j: abs(times[j] - t))
            if abs(times[j] - t) < 0.01:
                e = timeline[j][1]
        if e is None:
            e = START if t < begin else END if t > end else BETWEEN
        counts[(e, step_of(frames))] += 1
    return counts, len(samples)


START = 'start-up (grid, start field)'
END = 'end (output)'
BETWEEN = 'between the steps (convergence test, copies)'
LOOP = 'outer iteration (all but start-up and output)'


def main():
    iterations = int(sys.argv[1])
    runs = sys.argv[2:]
    # cpu-clock samples every 250 us of CPU (perf's default 4000 Hz).
    ms = 0.25 / iterations
    tables = []
    for path in runs:
        counts, total = profile(path)
        row = collections.Counter()
        for (e, s), n in counts.items():
            row[(e, '')] += n
            row[(e, s)] += n
            if e not in (START, END):
                row[(LOOP, '')] += n
        row[('all', '')] = total
        tables.append(row)
    keys = collections.Counter()
    for row in tables:
        keys.update(row)
    order = [LOOP] + [e for e, _ in EQUATIONS] + [BETWEEN, START, END]
    names = ' | '.join(runs)
    print(f'ms of CPU per outer iteration (every thread), {iterations} outer iterations: {names}')
    print('| equation | step | ' + ' | '.join(f'run {i + 1}' for i in range(len(runs))) + ' |')
    print('|---|---|' + '---|' * len(runs))
    for e in order:
        if not any(row[(e, '')] for row in tables):
            continue
        print(f'| {e} | all steps | ' + ' | '.join(f'{row[(e, "")] * ms:.2f}' for row in tables) + ' |')
        steps = sorted({s for (e2, s) in keys if e2 == e and s}, key=lambda s: -keys[(e, s)])
        for s in steps:
            if max(row[(e, s)] for row in tables) * ms >= 0.1:
                print(f'| | {s} | ' + ' | '.join(f'{row[(e, s)] * ms:.2f}' for row in tables) + ' |')
    print('| whole run, s of CPU | | ' + ' | '.join(f'{row[("all", "")] * 0.25 / 1000:.2f}' for row in tables) + ' |')


if __name__ == '__main__':
    main()
