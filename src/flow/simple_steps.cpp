// The reusable SIMPLE steps: velocity, pressure correction, one turbulence equation.
#include "flow/simple_steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "flow/driver_internal.h"
#include "flow/driver_shared.h"
#include "flow/driver_state.h"
#include "flow/eddy_viscosity.h"
#include "flow/flow_state.h"
#include "flow/inflow.h"
#include "flow/nested_boundary.h"
#include "flow/pressure_gradient_sources.h"
#include "flow/turbulence_sources.h"
#include "flow/vegetation.h"
#include "flow/velocity_sources.h"
#include "flow/wall_laws.h"
#include "grid/nested.h"
#include "model/bedcells.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/pause.h"
#include "model/runstate.h"
#include "model/solver_options.h"
#include "model/surface_options.h"
#include "model/surfaces.h"
#include "model/nested_options.h"
#include "model/cell_shape_options.h"
#include "solver/active_range.h"
#include "solver/interface_lists.h"
#include "solver/block_correction.h"
#include "solver/coefficients.h"
#include "solver/column_corrections.h"
#include "solver/density.h"
#include "solver/equation_checks.h"
#include "solver/equation_finishing.h"
#include "solver/equation_start.h"
#include "solver/flux_corrections.h"
#include "solver/fluxes.h"
#include "solver/gauss_seidel.h"
#include "solver/multigrid_correction.h"
#include "solver/pressure_apply.h"
#include "solver/pressure_coefficients.h"
#include "solver/pressure_limits.h"
#include "solver/pressure_source.h"
#include "solver/residual.h"
#include "solver/schemes.h"
#include "solver/sources.h"
#include "solver/transient.h"

namespace {

using flowdriver::Transient;

// Cells and surfaces per chunk of the parallel regions of one step call.
struct Chunks {
  int cells = 0, surfaces = 0;
};
Chunks StepChunks() {
  Chunks k;
  if (NoThreads > 0) {
    k.cells = (LastCell - FirstCell + 1) / NoThreads;
    k.surfaces = (LastSurface - FirstSurface + 1) / NoThreads;
  }
  return k;
}

// A G 50 switch (1-based position) that makes a phase serial: 1 (or, with `any`, any value
// other than 0); without threads every phase is serial.
bool Serial(int g50, bool any = false) { return flowdriver::SerialPhase(g50, any); }

bool DueEvery(int option, int base, int n) {
  return option == base || (option == base + 1 && n == 1) || (option == base + 2 && n == 1 && Iter.load() == 1);
}

double* Velocity(int e) { return e == 1 ? Cxvel : e == 2 ? Cyvel : Czvel; }
double* VelocityOld(int e) { return e == 1 ? Cxvel_old : e == 2 ? Cyvel_old : Czvel_old; }
double* VelocityOlder(int e) { return e == 1 ? Cxvel_older : e == 2 ? Cyvel_older : Czvel_older; }

void BugTrap(int n) {
  if (Iter.load() == F218_1 + 1 && cellno != 0 && n <= 2) BugtrapCell(n);
}

// ---- Velocity step.

void VelocityStart(const Chunks& k) {
  const bool second = EquationScheme[1] == 1;
  if (Serial(2)) {
    ComputeEddyViscosity(FirstCell, LastCell);
    ClearNeighbourCoefficients(FirstCell, LastCell, second);
    if (F223Option > 0) PresetNeighbourCoefficients(FirstCell, LastCell);
    if (RecomputeFluxes == 1) ComputeSurfaceFluxes(FirstSurface, LastSurface);
    if (TriangleFluxesBlended()) BlendTrekantFluxes(FirstCell, LastCell);
    if (second) ComputeCoefficientsSou(FirstSurface, LastSurface);
    else ComputeCoefficients(FirstSurface, LastSurface);
    return;
  }
  StartRecord rec{k.cells};
#pragma omp parallel
  StartVelocityEquationParallel(&rec);
  int chunk = k.surfaces;
  if (RecomputeFluxes == 1) ComputeSurfaceFluxesParallel2(&chunk);
  if (TriangleFluxesBlended()) BlendTrekantFluxes(FirstCell, LastCell);
  if (second) ComputeCoefficientsSouParallel(&chunk);
  else ComputeCoefficientsParallel2(&chunk);
}

// Pressure forces of the serial path: with slides, block 1 by option 5 and block 2 by
// option 6 of F 114, whatever the active range.
void SerialPressureForces() {
  if (SlideOption == 0) {
    AddPressureForces(FirstCell, LastCell);
    return;
  }
  const int saved = F114Option;
  for (int b = 1; b <= 2 && b <= NoBlocks; ++b) {
    F114Option = b == 1 ? 5 : 6;
    const int first = std::max(1, BlockTable[b].firstcell), last = std::min(BlockTable[b].lastcell, NoCells);
    if (first <= last) AddPressureForces(first, last);
  }
  F114Option = saved;
}

void SerialVelocityFinishing(int e) {
  const int first = FirstCell, last = LastCell;
  for (int c = first; c <= last; ++c) Cap[c] = Csource[c] = 0.0;
  ApplyWallLaws(first, last);
  SerialPressureForces();
  AddVelocitySources();
  Cf = Velocity(e);
  if (F74_1 == 0 && Transient()) AddTransientTerm(first, last);
  SumNeighbourCoefficients(first, last, EquationScheme[e] == 1);
  // The dead-end terms of the threaded finishing (FinishVelocity) too, so that both paths
  // solve the same equations.
  AddNetOutflowToCentral(first, last);
  if (F382Option > 0) RaiseCornerCellCoefficient(first, last);
  RelaxVelocityEquation(first, last, Velocity(e));
  if (F74_1 != 0 && Transient()) AddTransientTerm(first, last);
  if (e == 1) StoreInverseCentral(first, last);
  RelaxDeadEndVelocities(first, last, Velocity(e));
  MaxResidual[e] = 0.0;
  ComputeResidual(first, last);
}

void ThreadedVelocityFinishing(int e, const Chunks& k) {
  WallAndPressureTermsParallel(k.cells);
  AddVelocitySources();
  StampTiming(6);
  Cf = Velocity(e);
  FinishRecord rec{0.0, k.cells};
#pragma omp parallel
  FinishVelocityEquationParallel(&rec);
  MaxResidual[e] = 0.0;
  AddChunkedResidual(rec.sum);
}

// After the solve of component e: F 235 10 blending of triangular cells, F 291 damping of
// cells with a reduced bottom area, F 261 1..9 nested-block coupling.
void AfterVelocitySolve() {
  double* phi = Cf;
  if (CellShapeIs(kTriangleTimeBlend) && Cf_old && Ctrekant) {
    const double w = F244_1;
    for (int c = FirstCell; c <= LastCell; ++c)
      if (Ctrekant[c] > 0) phi[c] = w * Cf_old[c] + (1.0 - w) * phi[c];
  }
  if (Cf_old && (F291_1 == 1 || F291_1 == 2))
    for (int c = FirstCell; c <= LastCell; ++c) {
      if (!SteepCell(c)) continue;
      if (F291_1 == 1) phi[c] = 0.5 * phi[c] + 0.5 * Cf_old[c];
      else if (!Ccellt[c] && !Ccellb[c]) phi[c] = 0.2 * phi[c] + 0.8 * Cf_old[c];
    }
  if (NestedCoupledAfterSolve()) CoupleNestedBlocks();
}

// ---- Pressure-correction step.

double BottomFaceAreaZ(int c) {
  const int s = Csurfb[c];
  return (s >= 1 && s <= NoSurfaces) ? Faz[s] : 0.0;
}

// F 296: free-surface storage terms of the serial finishing.
void FreeSurfaceStorage() {
  const int first = FirstCell, last = LastCell;
  switch (F296_1) {
    case 1:
      for (int c = first; c <= last; ++c) Csource[c] *= 0.5;
      break;
    case 2:
    case 3: {
      if (!ReferencedSurface() || !Bdepth) break;
      double x = 0.0;
      for (int c = first; c <= last; ++c) {
        if (!Ccellb[c]) {
          const int b = Cbedcell[c];
          const double depth = (b >= 1 && b <= NoBedCells) ? Bdepth[b] : 0.0;
          const double den = 9810.0 * TimeStep * depth;
          x = den != 0.0 ? 2.0 * BottomFaceAreaZ(c) / den : 0.0;
          if (F296_1 == 3) x *= static_cast<double>(NoInnerIter) * SurfaceInterval;
        }
        Cap[c] += Ckdist[c] * x;
      }
      break;
    }
    case 4:
      if (Relaxation[4] == 0.0) break;
      for (int c = first; c <= last; ++c)
        if (!Ccellt[c]) Cap[c] += BottomFaceAreaZ(c) * 9.81 * 1000.0 / Relaxation[4];
      break;
    default:
      break;
  }
}

void SerialPressureFinishing() {
  const int first = FirstCell, last = LastCell;
  for (int c = first; c <= last; ++c)
    Cap[c] = std::max(Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c] + InterfaceListSum(c, false), 1e-10);
  const double add = F316Option == 4 ? 1e-6 : F316Option == 5 ? 0.001 : F316Option == 6 ? 1.0 : 0.0;
  if (add != 0.0)
    for (int c = first; c <= last; ++c) Cap[c] += add;
  // The top cells take the surface condition whenever F 181 asks for it, as in the default
  // driver: F 36 1 and 11 to 19 set it. Left to 13 to 19 alone, the surface cells of F 36 11
  // and 12 kept a closed top in the pressure correction while surface_tfs moved their levels,
  // and the two mirror images of one reach ended up to 0.28 m apart.
  if (F181Option > 0) SetTopCellCondition(first, last);
  if (FreeSurface()) FreeSurfaceStorage();
  if (F104_1 != 0)
    for (int c = first; c <= last; ++c) {
      const int h = (Ccelle[c] > 0) + (Ccells[c] > 0) + (Ccelln[c] > 0) + (Ccellw[c] > 0);
      if (!Ccellt[c] && !Ccellb[c] && h <= 1) Cap[c] += F104_1 * Cvolume[c];
    }
  MaxResidual[4] = 0.0;
  ComputeResidual(first, last);
  for (int c = first; c <= last; ++c) Cf[c] = 0.0;
}

void RecordContinuity() {
  const MassDefect d = PressureSourceDefect();
  ContinuityDefect = d.sum;
  DefectMax = d.max;
  DefectMaxCell = d.cell;
}

}  // namespace

int K5CorrectionsDue(int option, int n) {
  int due = 0;
  if (MultigridCorrections() && DueEvery(option, 10, n)) due |= kMultigridDue;
  if (DueEvery(option, 1, n)) due |= kBlockDue;
  return due;
}

void ApplyK5Corrections(int option, int n) {
  const int due = K5CorrectionsDue(option, n);
  if (due & kMultigridDue) MultigridCorrection();
  if (due & kBlockDue) BlockCorrection();
}

void PressureStepCheckpoint3() {
  PauseCheckpointWithText(3, "PauseFlag = 3");
  if (PauseFlag.load() == 100) PauseFlag = 3;
  if (PauseFlag.load() == 101) PauseFlag = 1;
}

void PressureStepCheckpoint4() { PauseCheckpointWithText(4, "PauseFlag = 4"); }

void SolveVelocityStep(int n) {
  const Chunks k = StepChunks();
  EquationNo = 1;
  if (TurbDensFlag > 0) {
    StratAlpha = F82_1;
    StratBeta = F82_2;
  }
  VelocityStart(k);
  StampTiming(3);
  if (F223Option == 1) CheckCoefficients();
  for (int e = 1; e <= 3; ++e) {
    EquationNo = e;
    if (e == 3 && F69Option4 != 0) break;
    Cf = Velocity(e);
    Cf_old = VelocityOld(e);
    if (F208Option > 0) Cf_older = VelocityOlder(e);
    if (e > 1 && EquationScheme[e] != EquationScheme[e - 1]) {
      if (Serial(2) || EquationScheme[e] == 1) {
        ComputeCoefficients(FirstSurface, LastSurface);
      } else {
        int chunk = k.surfaces;
        ComputeCoefficientsParallel3(&chunk);
      }
    }
    StampTiming(4);
    if (!Serial(3, true)) ThreadedVelocityFinishing(e, k);
    else SerialVelocityFinishing(e);
    if (NestedTermsBeforeSolve()) CoupleNestedBlockTerms();
    StampTiming(7);
    RecomputeFluxes = 1;
    BugTrap(n);
    ApplyK5Corrections(K5[e], n);
    StampTiming(8);
    SolveCurrentEquation();
    AfterVelocitySolve();
  }
}

void PressureCorrectionStep(int n) {
  EquationNo = 4;
  const Chunks k = StepChunks();
  if (Serial(4)) {
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
  } else {
    int chunk = k.surfaces;
    ComputeSurfaceFluxesParallel(&chunk);
  }
  StampTiming(10);
  ComputePressureCorrectionCoefficients();
  ComputePressureCorrectionSource();
  if (CellShapeIs(kTrianglePressureSourceHalved) && Ctrekant)
    for (int c = 1; c <= NoCells; ++c)
      if (Ctrekant[c] != 0) Csource[c] *= 0.5;
  StampTiming(11);
  if (NoNestSurf >= 1) ApplyNestedBoundary();
  StampTiming(12);
  if (Serial(8)) {
    SerialPressureFinishing();
  } else {
    FinishRecord rec{0.0, k.cells};
#pragma omp parallel
    FinishPressureCorrectionParallel(&rec);
    MaxResidual[4] = 0.0;
    AddChunkedResidual(rec.sum);
  }
  ApplyK5Corrections(K5[4], n);
  StampTiming(13);
  if (F258Option == 0) SolveCurrentEquation();
  StampTiming(14);
  BugTrap(n);
  if (F183Option >= 1 && F183Option <= 99) DebugPressureCorrection();
  if (F181Option == 0 && F183Option == 0 && F258Option == 0 && FirstCell <= LastCell) {
    // Referred to cell NoCells, or to the last active cell when NoCells lies outside the
    // active range (an unsolved cell would otherwise shift the whole correction). With F 258
    // nothing was solved: p' stays 0.
    double* pc = Cf;
    const int ref = LastCell < NoCells ? LastCell : NoCells;
    const double shift = pc[ref] + 0.001;
    for (int c = FirstCell; c <= LastCell; ++c) pc[c] -= shift;
  }
  if (F93Given) AverageSupercriticalColumns();
  PressureStepCheckpoint3();
  StampTiming(15);
  if (Serial(5)) {
    ApplyPressureCorrection(n, FirstSurface, LastSurface, FirstCell, LastCell);
  } else {
    PressureCorrectionChunks rec{n, k.cells, k.surfaces};
    ApplyPressureCorrectionParallel(&rec);
  }
  ApplyFlowLimiters();
  StampTiming(16);
  PressureStepCheckpoint4();
  if (F69Option4 >= 1) ComputeVerticalFluxes();
  // As in the default driver: the surface-cell rules that move the levels by a mass balance
  // (F 36 12 by its column's, 13 to 19 by their top cell's) take the pressure to zero at the
  // surface.
  if (ZeroSurfacePressureRule())
    for (int c = FirstCell; c <= LastCell; ++c) {
      const int b = Ccellb[c];
      if (Ccellt[c] || !b) continue;
      const double den = 2.0 * Ckdist[c] + Ckdist[b];
      if (den != 0.0) Cpres[c] = Ckdist[c] * Cpres[b] / den;
    }
  if (SlideOption > 0 && F289Option4 > 0) LimitSlideVelocities();
  BlendNestedVelocities();
  RecordContinuity();
}

void SolveTurbulenceEquation(int equation) {
  const Chunks k = StepChunks();
  if (TurbDensFlag > 0) {
    StratAlpha = F82_3;
    StratBeta = F82_4;
  }
  const bool kin = equation == 5;
  EquationNo = equation;
  const double a = Relaxation[equation];
  double* field = kin ? Ckinen : Cepsilon;
  Cf_old = kin ? Ckinen_old : Cepsilon_old;
  if (F208Option > 0) Cf_older = Cf_old;
  const int t0 = kin ? 18 : 27;
  StampTiming(t0);
  Cxvel[0] = Cyvel[0] = Czvel[0] = 0.0;
  Cf = field;
  if (Serial(6)) {
    ComputeEddyViscosity(FirstCell, LastCell);
    ClearNeighbourCoefficients(FirstCell, LastCell, EquationScheme[equation] == 1);
    ComputeTurbulenceSources(FirstCell, LastCell);
    ApplyWallLaws(FirstCell, LastCell);
    Cidist[0] = Cjdist[0] = 0.0;
    Fflux[0] = 0.0;
    ComputeCoefficients(FirstSurface, LastSurface);
  } else {
    StartRecord rec{k.cells};
#pragma omp parallel
    StartTurbulenceEquationParallel(&rec);
    Cidist[0] = Cjdist[0] = 0.0;
    Fflux[0] = 0.0;
    if (OpenMPOptions[0] != 0) {
      ComputeCoefficientsStructured(FirstSurface, LastSurface);
    } else {
      int chunk = k.surfaces;
      ComputeCoefficientsParallel(&chunk);
    }
  }
  StampTiming(t0 + 1);
  ApplyInflowBoundary();
  StampTiming(t0 + 2);
  if (F115Option > 0) ApplyVegetation();
  if (NoNestSurf > 0) ApplyNestedBoundary();
  if (F96_1 == 1) AddMarkedCellDamping();
  if (Wind[0] > 1e-10) AddWindStress(equation);
  StampTiming(t0 + 3);
  Cf = field;
  if (NoThreads > 0 && OpenMPOptions[9] == 0) {
    FinishScalarRecord rec{a, 0.0, k.cells};
#pragma omp parallel
    FinishScalarEquationParallel(&rec);
    MaxResidual[equation] = 0.0;
    AddChunkedResidual(rec.sum);
  } else {
    if (Transient()) AddTransientTerm(FirstCell, LastCell);
    SumNeighbourCoefficients(FirstCell, LastCell, EquationScheme[equation] == 1);
    // Epsilon fixed at the walls (a central coefficient of 1e20) keeps its value, as in the
    // default driver: relaxed like a free cell, the wall value lagged behind the flow, and on a
    // reach cut by a line left wet at two points the driver settled into a cycle (largest
    // residual 4.6e3 for 10 000 iterations) where the default driver converged in 600.
    RelaxScalarEquation(FirstCell, LastCell, a, field, !kin);
    RelaxDeadEndTurbulence(FirstCell, LastCell, a, field, !kin);
    MaxResidual[equation] = 0.0;
    ComputeResidual(FirstCell, LastCell);
  }
  if (K5[equation] == 10 && MultigridCorrections()) MultigridCorrection();
  StampTiming(t0 + 4);
  SolveCurrentEquation();
  StampTiming(t0 + 5);
  if (NestedCouplingIs(kNestedTurbulenceAfterSolve)) CoupleNestedBlocks();
  if (kin)
    for (int c = FirstCell; c <= LastCell; ++c) Ckinen[c] = std::max(Ckinen[c], F138_1);
  StampTiming(t0 + 6);
}
