// Pressure-correction step of the default water-flow driver and its F 171 variants.
//
// The equation (SIMPLE). The momentum step leaves velocities u* and face mass fluxes F*_f
// (kg/s) that do not satisfy continuity, sum_f F_f = 0 over the faces of each cell. With
// u = u* + u', p = p* + p' and the momentum equation's u'_P ~ -(V / a_P) grad p' (the
// neighbour corrections dropped), continuity becomes a Poisson equation for p':
//   a_P p'_P = sum_nb a_nb p'_nb + b
// - a_nb = rho (1/a_P)_f A_f^2 (solver/pressure_coefficients.cpp): the flux that a unit
//   difference of p' drives through face f, (1/a_P)_f the distance-weighted 1/a_P of U of the
//   two cells (`CinvAp`; the SIMPLEC values with F 171 1). F 184 varies the face area or
//   1/a_P, F 271 1 adds the storage of the water columns, and F 137 faces with several
//   neighbours on one side go through the neighbour lists.
// - a_P = sum a_nb (1 for a cell without neighbours); with a free surface the surface storage
//   A_top / (g dt) (F 419 1..3) or the depth terms of F 296; F 316 adds a constant.
// - b = -sum_f F*_f, the mass imbalance of the cell (solver/pressure_source.cpp), less the
//   storage of the water columns whose level moves (G 26, F 271).
// The corrections (solver/pressure_apply.cpp, solver/pressure_velocity.cpp), after the solve:
// - fluxes: F_f += a_nb (p'_1 - p'_2) on every interior face (F 157 and F 69 third value
//   choose the faces that take it);
// - velocities: u_P -= (1/a_P) sum_d A_d^2 (dx/dd) dp'_d / V, dp'_d the central difference of
//   p' along grid direction d (one-sided at a line's end), A_d the cell's area across d and
//   dx/dd its metric: U and V from the i and j directions, W from all three, times F 388;
//   W keeps its value where F 69 third value leaves it to continuity;
// - pressure: p += alpha_p p' (K 3 fourth value, alpha_p = 0.2), for F 171 0 and 1.
// Without F 181 and F 183, p' is shifted so that the last cell of the range holds -0.001:
// only the differences of p' act, and the shift keeps its level bounded. F 171 3 adds a
// second corrector (PISO-like) from the corrected fluxes; F 36 6 replaces the step by the
// free-surface routine on surface steps.
#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "flow/driver_internal.h"
#include "flow/driver_shared.h"
#include "flow/driver_state.h"
#include "flow/eddy_viscosity.h"
#include "flow/flow_state.h"
#include "flow/inflow.h"
#include "flow/nested_boundary.h"
#include "flow/section_helpers.h"
#include "flow/pressure_gradient_sources.h"
#include "flow/wall_laws.h"
#include "model/bedcells.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/solver_options.h"
#include "model/surface_options.h"
#include "model/surfaces.h"
#include "solver/active_range.h"
#include "solver/block_correction.h"
#include "solver/multigrid_correction.h"
#include "solver/coefficients.h"
#include "solver/column_corrections.h"
#include "solver/equation_checks.h"
#include "solver/equation_finishing.h"
#include "solver/flux_corrections.h"
#include "solver/fluxes.h"
#include "solver/gauss_seidel.h"
#include "solver/pressure_apply.h"
#include "solver/pressure_coefficients.h"
#include "solver/pressure_limits.h"
#include "solver/pressure_source.h"
#include "solver/pressure_state.h"
#include "solver/residual.h"
#include "solver/sources.h"
#include "solver/transient.h"
#include "surface/surface.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/cell_shape_options.h"


namespace flowdriver {

namespace {

bool EveryOrFirst(int option, int base, int n) {
  return option == base || (option == base + 1 && n == 1) || (option == base + 2 && n == 1 && Iter.load() == 1);
}

// Pause checkpoint of the pressure step: the worker waits (1 ms per pass) while PauseFlag
// holds n, showing "PauseFlag = n" in the status line. The window thread never waits.
void PressureCheckpoint(int n) {
  if (PauseFlag.load() != n) return;
  char text[32];
  std::snprintf(text, sizeof text, "PauseFlag = %d", n);
  SetStatusText(text);
  PauseCheckpoint(n);
}

void SlideVelocityLimit() {
  if (NoBlocks < 2 || !Bflag || !Bslidelevel) return;
  const BlockRecord& b2 = BlockTable[2];
  const double dt = TimeStep > 0.0 ? TimeStep : 1e-20;
  for (int b = std::max(1, b2.firstbed); b <= std::min(b2.lastbed, NoBedCells); ++b) {
    if (Bflag[b] <= 0) continue;
    const int c0 = Bcellb[b];
    if (c0 < 1 || c0 > NoCells) continue;
    const int t = ColumnTopCell(c0);
    const double d = std::min(Cidist[c0], Cjdist[c0]);
    const double kt = Ckdist[t], h = Czcenter[t] + kt - Bslidelevel[b];
    const double lim = std::min(d, std::max(h, kt)) / dt;
    int c = c0;
    for (int k = 0; c >= 1 && c <= NoCells && k <= znumber + 2; ++k, c = Ccellt[c]) {
      Cxvel[c] = std::clamp(Cxvel[c], -lim, lim);
      Cyvel[c] = std::clamp(Cyvel[c], -lim, lim);
      Czvel[c] = std::clamp(Czvel[c], -lim, lim);
      if (!Ccellt[c]) break;
    }
  }
}

double BottomAreaZ(int c) {
  const int s = Csurfb[c];
  return (s >= 1 && s <= NoSurfaces) ? Faz[s] : 0.0;
}
double TopArea(int c) {
  const int s = Csurft[c];
  return (s >= 1 && s <= NoSurfaces) ? Fareas[s] : 0.0;
}

// Cap = the neighbour sum and the free-surface and option terms over the active cells.
// The finishing body of the team has none of the single-thread options (F 316, F 184 4, the
// free-surface terms of F 296 and F 419, F 104); with any of them the calling thread finishes
// the equation.
bool OwnFinishingTerms() {
  const double add316 = F316Option == 4 ? 1e-6 : F316Option == 5 ? 0.001 : F316Option == 6 ? 1.0 : 0.0;
  return add316 != 0.0 || F184Option == 4 || F104_1 != 0 ||
         (FreeSurface() && ((F296_1 >= 1 && F296_1 <= 4) || (F419_1 >= 1 && F419_1 <= 3)));
}

void FinishingTerms(bool parallel) {
  const int first = FirstCell, last = LastCell;
  const double add316 = F316Option == 4 ? 1e-6 : F316Option == 5 ? 0.001 : F316Option == 6 ? 1.0 : 0.0;
  const bool own_terms = OwnFinishingTerms();
  if (parallel && !own_terms) {
    FinishSumRecord rec{0.0};
#pragma omp parallel
    FinishPressureCorrectionLimitedParallel(&rec);
    MaxResidual[4] = 0.0;
    AddChunkedResidual(rec.sum);
    return;
  }
  PressureCentralCoefficients(first, last);
  if (add316 != 0.0)
    for (int c = first; c <= last; ++c) Cap[c] += add316;
  if (F184Option == 4)
    for (int c = first; c <= last; ++c) {
      if (Ccellt[c] || Ccellb[c]) continue;
      auto capOf = [](int x) { return x ? 0.1 * Cap[x] : 0.0; };
      if (!Ccelle[c]) {
        if (!Ccells[c]) Cap[c] = std::max({Cap[c], capOf(Ccelln[c]), capOf(Ccellw[c])});
        else if (!Ccelln[c]) Cap[c] = std::max({Cap[c], capOf(Ccellw[c]), capOf(Ccells[c])});
      } else if (!Ccellw[c]) {
        if (!Ccells[c]) Cap[c] = std::max({Cap[c], capOf(Ccelle[c]), capOf(Ccelln[c])});
        else if (!Ccelln[c]) Cap[c] = std::max({Cap[c], capOf(Ccelle[c]), capOf(Ccells[c])});
      }
    }
  if (F181Option > 0) SetTopCellCondition(FirstCell, LastCell);
  if (FlowSlideFlag.load() == 1 && NoBlocks >= 1 && BlockTable[NoBlocks].special > 0 &&
      BlockTable[NoBlocks].firstcell < LastCell)
    SetTopCellCondition(BlockTable[NoBlocks].firstcell, BlockTable[NoBlocks].lastcell);
  const double dt = TimeStep;
  if (FreeSurface()) {
    const int f296 = F296_1;
    if (f296 == 1 && !SurfaceMethodIs(kTopPressureCells)) {
      for (int c = first; c <= last; ++c) Csource[c] *= 0.5;
    } else if (f296 == 4 && Relaxation[4] != 0.0) {
      for (int c = first; c <= last; ++c)
        if (!Ccellt[c]) Cap[c] += 9810.0 * BottomAreaZ(c) / Relaxation[4];
    } else if ((f296 == 2 || f296 == 3) && !SurfaceMethodIs(kTopPressureCells) && Bdepth) {
      double q = 0.0;
      for (int c = first; c <= last; ++c) {
        if (!Ccellb[c]) {
          const int b = Cbedcell[c];
          const double depth = (b >= 1 && b <= NoBedCells) ? Bdepth[b] : 0.0;
          const double den = dt * 9810.0 * depth;
          q = den != 0.0 ? 2.0 * BottomAreaZ(c) / den : 0.0;
          if (f296 == 3) q *= NoInnerIter * SurfaceInterval;
        }
        Cap[c] += Ckdist[c] * q;
      }
    }
    if (dt > 0.0) {
      if (F419_1 == 1) {
        for (int c = first; c <= last; ++c) Cap[c] += TopArea(c) / (dt * 9.81);
      } else if (F419_1 == 2) {
        for (int c = first; c <= last; ++c)
          if (!Ccellt[c]) Cap[c] += TopArea(c) / (dt * 9.81);
      } else if (F419_1 == 3) {
        for (int c = first; c <= last; ++c) {
          if (Ccellb[c]) continue;
          int count = 0, top = c;
          for (int x = c; x >= 1 && x <= NoCells && count <= znumber + 2; x = Ccellt[x]) {
            ++count;
            top = x;
            if (!Ccellt[x]) break;
          }
          const double add = TopArea(top) / (dt * 9.81 * count);
          int k = 0;
          for (int x = c; x >= 1 && x <= NoCells && k < count; x = Ccellt[x], ++k) Cap[x] += add;
        }
      }
    }
  }
  if (F104_1 != 0)
    for (int c = first; c <= last; ++c) {
      const int h = (Ccelle[c] != 0) + (Ccellw[c] != 0) + (Ccelln[c] != 0) + (Ccells[c] != 0);
      if (h < 2 && !Ccellt[c] && !Ccellb[c]) Cap[c] += F104_1 * Cvolume[c];
    }
  EquationResidual(false);
  double* pc = Cf;
  for (int c = first; c <= last; ++c) pc[c] = 0.0;
}

// The finishing, the block correction (K 5) and the sweeps of the pressure correction in one
// region, when the team finishes the equation, no multigrid correction comes between and the
// sweeps are the chunked ones: the finishing by chunks, a wait, the block correction's passes
// (their sums and shifts by the team, each recursion in one thread), the sweeps. The same
// steps in the same order as FinishingTerms, BlockCorrection and SolveCurrentEquation, so the
// same numbers. False when the steps are to be taken one after the other.
bool FinishCorrectAndSolveInOneRegion(int n) {
  if (SerialPhase(8) || OwnFinishingTerms() || F258Option != 0 || !ChunkedSweepsSolve()) return false;
  if (FlowSlideFlag.load() == 0 && MultigridCorrections() && EveryOrFirst(K5[4], 10, n)) return false;
  const bool block = EveryOrFirst(K5[4], 1, n);
  if (block && !PrepareBlockCorrectionInTeam()) return false;
  const GaussSeidelChunksRecord sweeps = ChunkedSweepsRecord(nullptr);
  FinishSumRecord rec{0.0};
#pragma omp parallel
  {
    FinishPressureCorrectionLimitedParallel(&rec);
    // The finishing clears Cf, which the corrections and the sweeps' copies read everywhere.
#pragma omp barrier
    if (block) BlockCorrectionInTeam();
    SolveGaussSeidelChunks(&sweeps);
  }
  MaxResidual[4] = 0.0;
  AddChunkedResidual(rec.sum);
  return true;
}

// F 171 1: the pressure-correction coefficients and source are built with the SIMPLEC
// coefficients of the momentum step in place of 1 / a_p.
void SwapRelaxedInverse() {
  if (!CinvApRelax) return;
  std::swap(CinvAp, CinvApRelax);
}

}  // namespace

int PressureCorrectionStep(int n, double previous_resmax) {
  if (FlowSlideFlag.load() == 1) SlideVelocityLimit();
  EquationNo = 4;
  Cf = EntryCf;
  Cf_old = EntryCfOld;
  if (SerialPhase(4)) ComputeSurfaceFluxes(FirstSurface, LastSurface);
  else ComputeSurfaceFluxesParallel4();
  StampTiming(10);
  if (F360Option > 0 && NoBlocks >= 1) CorrectSectionFluxes(BlockTable[1].istart, BlockTable[1].iend);
  if (FlowSlideFlag.load() == 1)
    for (int c = FirstCell; c <= LastCell; ++c) {
      const int b = Cbedcell[c];
      if (b >= 1 && b <= NoBedCells && Bcellb[b] == c && Csurft[c] >= 1 && Csurft[c] <= NoSurfaces) Fflux[Csurft[c]] = 0.0;
    }
  const bool surface_step = previous_resmax < 1e6 && K2Option2 == 1 && n == NoInnerIter &&
                            (WaterOnly() || Multiple(Iter.load(), SurfaceInterval)) && Iter.load() != 0;
  if (SurfaceMethodIs(kFluxLevelsInInnerLoop) && surface_step) {
    surface();
    return 1;
  }
  if (SimplecCoupling()) SwapRelaxedInverse();
  if (SurfaceMethodIs(kColumnChangeLevels) && surface_step) {
    ComputePressureCorrectionSource();
    AssembleDepthIntegratedContinuity();
  }
  ComputePressureCorrectionCoefficients();
  ComputePressureCorrectionSource();
  StampTiming(11);
  if (CellShapeIs(kTrianglePressureSourceHalved) && Ctrekant)
    for (int c = 1; c <= NoCells; ++c)
      if (Ctrekant[c] != 0) Csource[c] *= 0.5;
  if (SimplecCoupling()) SwapRelaxedInverse();
  if (NoNestSurf > 0) ApplyNestedBoundary();
  StampTiming(12);
  if (FinishCorrectAndSolveInOneRegion(n)) {
    StampTiming(13);
  } else {
    FinishingTerms(!SerialPhase(8));
    if (FlowSlideFlag.load() == 0 && MultigridCorrections() && EveryOrFirst(K5[4], 10, n)) MultigridCorrection();
    if (EveryOrFirst(K5[4], 1, n)) BlockCorrection();
    StampTiming(13);
    if (F258Option == 0) SolveCurrentEquation();
  }
  StampTiming(14);
  double* pc = Cf;
  if (CellShapeIs(kTrianglePressureSmoothed) && Ctrekant) {
    pc[0] = 0.0;
    for (int c = 1; c <= NoCells; ++c)
      if (Ctrekant[c] != 0)
        pc[c] = 0.75 * pc[c] + 0.125 * (pc[Ccells[c]] + pc[Ccelln[c]] + pc[Ccelle[c]] + pc[Ccellw[c]]);
  }
  if (Iter.load() == F218_1 + 1 && cellno != 0 && n < 3) BugtrapCell(n);
  if (F183Option >= 1 && F183Option <= 99) DebugPressureCorrection();
  if (F181Option == 0 && F183Option == 0 && LastCell >= FirstCell) {
    // The correction is referred to the last cell of the active range (cell NoCells when
    // the range reaches it), which ends at -0.001.
    const int ref = LastCell < NoCells ? LastCell : NoCells;
    const double shift = pc[ref] + 0.001;
    for (int c = FirstCell; c <= LastCell; ++c) pc[c] -= shift;
  }
  if (F93Given) AverageSupercriticalColumns();
  PressureCheckpoint(3);
  if (PauseFlag.load() == 100) PauseFlag = 3;
  else if (PauseFlag.load() == 101) PauseFlag = 1;
  StampTiming(15);
  if (SerialPhase(5)) {
    ApplyPressureCorrection(n, FirstSurface, LastSurface, FirstCell, LastCell);
  } else {
    PressureCorrectionChunks rec{n, CellChunkSize, SurfaceChunkSize};
    ApplyPressureCorrectionParallel2(&rec);
  }
  ApplyFlowLimiters();
  StampTiming(16);
  PressureCheckpoint(4);
  if (F69Option4 > 0) ComputeVerticalFluxes();
  auto topRule = [](int c) {
    const int b = Ccellb[c];
    if (Ccellt[c] || !b) return;
    const double k = Ckdist[c], kb = Ckdist[b];
    const double den = 2.0 * k + kb;
    if (den != 0.0) Cpres[c] = Cpres[b] * k / den;
  };
  // The surface-cell rules that move the levels by a mass balance (F 36 12 by its column's,
  // 13 to 19 by their top cell's fluxes or velocities) carry the weight of the water in the levels, so the pressure
  // goes to zero at the surface. With the pressure of a lid left under the moved surface as
  // well, the column rule lowered the outflow line to the minimum depth on a plain channel and
  // diverged on a dry bank.
  if (ZeroSurfacePressureRule())
    for (int c = FirstCell; c <= LastCell; ++c) topRule(c);
  if (F426_1 > 0) LimitBedPressure();
  if (NoBlocks >= 1 && BlockTable[NoBlocks].special > 0 && BlockTable[NoBlocks].firstcell < LastCell)
    for (int c = std::max(1, BlockTable[NoBlocks].firstcell); c <= std::min(BlockTable[NoBlocks].lastcell, NoCells); ++c)
      topRule(c);
  if (FlowSlideFlag.load() > 0 && F289Option4 > 0) LimitSlideVelocities();
  if (F413Option == 3) NormaliseSectionDischarge();
  BlendNestedVelocities();
  // Continuity diagnostics of this step.
  const MassDefect d = PressureSourceDefect();
  ContinuityDefect = d.sum;
  DefectMax = d.max;
  DefectMaxCell = d.cell;
  StampTiming(17);
  return 0;
}

void SecondCorrector(int n) {
  double* pc = EntryCf;
  for (int c = FirstCell; c <= LastCell; ++c) Cpres[c] += pc[c] * PressureRelaxation;
  EquationNo = 1;
  ComputeCoefficients(FirstSurface, LastSurface);
  EquationNo = 4;
  Cf = EntryCf;
  auto flux = [](int s) { return (s >= 1 && s <= NoSurfaces) ? Fflux[s] : 0.0; };
  for (int c = FirstCell; c <= LastCell; ++c) {
    Csource[c] = -(flux(Csurfe[c]) - flux(Csurfw[c]) + flux(Csurfn[c]) - flux(Csurfs[c]) + flux(Csurft[c]) - flux(Csurfb[c]));
    pc[c] = 0.0;
  }
  ComputePressureCorrectionCoefficients();
  ComputePressureCorrectionSource();
  if (MultigridCorrections() && EveryOrFirst(K5[4], 10, n)) MultigridCorrection();
  if (EveryOrFirst(K5[4], 1, n)) BlockCorrection();
  SolveCurrentEquation();
  ApplyPressureCorrection(n, FirstSurface, LastSurface, FirstCell, LastCell);
  ApplyFlowLimiters();
  for (int c = FirstCell; c <= LastCell; ++c) Cpres[c] += pc[c] * PressureRelaxation;
}

}  // namespace flowdriver
