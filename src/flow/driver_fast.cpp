// The fast coupled water-flow driver: per inner iteration one eddy viscosity and one set of
// convection-diffusion coefficients (those of U) serve U, V, W, k and epsilon, which are
// assembled into five central coefficients and sources and solved together by one coupled
// Gauss-Seidel; a SIMPLE pressure correction follows. It writes its own residual lines and
// decides convergence, divergence and continuity errors itself (no flushing).
#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "control/timei.h"
#include "flow/alternative_drivers.h"
#include "flow/column_statistics.h"
#include "flow/driver_internal.h"
#include "flow/driver_shared.h"
#include "flow/driver_state.h"
#include "flow/eddy_viscosity.h"
#include "flow/fast_wall_laws.h"
#include "flow/flow_state.h"
#include "flow/inflow.h"
#include "flow/init_flow.h"
#include "flow/monitor.h"
#include "flow/nested_boundary.h"
#include "output/output.h"
#include "flow/simple_steps.h"
#include "flow/turbulence_sources.h"
#include "grid/appended_blocks.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/surface_options.h"
#include "model/turbulence_options.h"
#include "solver/divergence_note.h"
#include "solver/active_range.h"
#include "solver/interface_lists.h"
#include "solver/coefficients.h"
#include "solver/coupled_gauss_seidel.h"
#include "solver/column_corrections.h"
#include "solver/equation_checks.h"
#include "solver/equation_finishing.h"
#include "solver/equation_start.h"
#include "solver/gauss_seidel.h"
#include "solver/pressure_apply.h"
#include "solver/pressure_coefficients.h"
#include "solver/pressure_limits.h"
#include "solver/pressure_source.h"
#include "solver/residual.h"
#include "surface/surface.h"

namespace {

using flowdriver::Multiple;
using flowdriver::Transient;

constexpr int kVariables = 5;

double* Field(int v) {
  switch (v) {
    case 0: return Cxvel;
    case 1: return Cyvel;
    case 2: return Czvel;
    case 3: return Ckinen;
    default: return Cepsilon;
  }
}

double* OldField(int v) {
  switch (v) {
    case 0: return Cxvel_old;
    case 1: return Cyvel_old;
    case 2: return Czvel_old;
    case 3: return Ckinen_old;
    default: return Cepsilon_old;
  }
}

void WholeGrid() {
  FirstCell = 1;
  FirstSurface = 1;
  LastCell = NoCells;
  LastSurface = NoSurfaces;
}

// Active range of an inner iteration: the whole grid, or with nested blocks up to the last
// block (in table order) that is no first-level nested block and no appended block.
void InnerRange() {
  FirstCell = 1;
  FirstSurface = 1;
  if (NoNestSurf < 1) {
    LastCell = NoCells;
    LastSurface = NoSurfaces;
    return;
  }
  for (int b = std::min(NoBlocks, kBlockTableSize - 1); b >= 1; --b) {
    const BlockRecord& r = BlockTable[b];
    if (r.level == 1 || r.appendkind != 0) continue;
    LastCell = r.lastcell;
    LastSurface = r.lastsurface;
    return;
  }
}

void DecideQuiet() {
  const int it = Iter.load();
  const bool logged = DebugLetter == 'D' || DebugLetter == 'E' || it <= 9 || it == iterGlobalMax ||
                      (it <= 99 && Multiple(it, 10)) || Multiple(it, PrintInterval);
  QuietIteration = logged ? 0 : 1;
}

// Steps C4 to C12: the coupled assembly and solve of U, V, W, k and epsilon.
void CoupledMomentumAndTurbulence() {
  const int first = FirstCell, last = LastCell;
  EquationNo = 1;
  const bool second = EquationScheme[1] == 1;
  ComputeEddyViscosity(first, last);
  ClearNeighbourCoefficients(first, last, second);
  ComputeCoefficients(FirstSurface, LastSurface);

  for (int v = 0; v < kVariables; ++v) {
    const double* f = Field(v);
    for (int c = 1; c <= NoCells; ++c) Cf5[v][c] = f[c];
    for (int c = first; c <= last; ++c) Cap5[v][c] = Csourcem[v][c] = 0.0;
  }
  ComputeTurbulenceSourcesFast();
  if (!NoTurbulenceEquations()) ApplyFastWallLaws();
  AddPressureForcesFast();
  ApplyInflowBoundaryFast();

  if (Transient())
    for (int v = 0; v < kVariables; ++v) {
      const double* old = OldField(v);
      if (!old) continue;
      for (int c = first; c <= last; ++c) {
        const double d = 1000.0 * Cvolume[c] / TimeStep;
        Cap5[v][c] += d;
        Csourcem[v][c] += d * old[c];
      }
    }
  const bool second_sum = second && Caee && Caww && Cann && Cass && Catt && Cabb;
  for (int c = first; c <= last; ++c) {
    double s = Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c];
    if (second_sum) s += Cann[c] + Cass[c] + Caee[c] + Caww[c] + Catt[c] + Cabb[c];
    for (int v = 0; v < kVariables; ++v) Cap5[v][c] += s;
  }
  // The velocities' central coefficients take a cell's net outflow where the segregated
  // drivers' do (a dead end under a rigid lid; any cell whose net outflow exceeds its whole
  // central coefficient): the corner cell of a dry bar whose inflow faces have gone while the
  // pressure catches up would otherwise answer it without bound, faster after every regrid.
  for (int v = 0; v < 3; ++v) {
    for (int c = first; c <= last; ++c) Cap[c] = Cap5[v][c];
    AddNetOutflowToCentral(first, last);
    for (int c = first; c <= last; ++c) Cap5[v][c] = Cap[c];
  }
  const double relax[kVariables] = {VelocityRelaxation, VelocityRelaxation, VelocityRelaxation, KinenRelaxation,
                                    EpsilonRelaxation};
  for (int v = 0; v < kVariables; ++v) {
    const double a = relax[v];
    const double* phi = Field(v);
    for (int c = first; c <= last; ++c) {
      Cap5[v][c] /= a;
      Csourcem[v][c] += (1.0 - a) * phi[c] * Cap5[v][c];
    }
  }
  // Reciprocals: a central coefficient of 0 in an active cell has no equation to solve, a
  // numerical breakdown that ends the run with the cell's state in the log. Cells outside the
  // active range are never read by the solver; a 0 there stays 0.
  for (int v = 0; v < kVariables; ++v)
    for (int c = 1; c <= NoCells; ++c) {
      const double a = Cap5[v][c];
      if (a == 0.0) {
        if (c >= first && c <= last) {
          Log("Error: central coefficient 0 of variable %d in cell %d of the coupled solve\n", v + 1, c);
          Cap[c] = a;
          CapErrorExit(c);
        }
        continue;
      }
      Cap5[v][c] = 1.0 / a;
    }
  for (int c = first; c <= last; ++c) CinvAp[c] = Cap5[0][c];
  ComputeResidualsFast();
  EquationNo = 1;
  CoupledFiveSolve = 1;
  SolveCurrentEquation();
  CoupledFiveSolve = 0;
  for (int v = 0; v < kVariables; ++v) {
    double* f = Field(v);
    for (int c = 1; c <= NoCells; ++c) f[c] = Cf5[v][c];
  }
  for (int c = first; c <= last; ++c) {
    Ckinen[c] = std::max(Ckinen[c], F138_1);
    Cepsilon[c] = std::max(Cepsilon[c], 1e-16);
  }
}

// Steps C15 to C23: the reduced pressure correction (no floor above 1 for an isolated cell,
// always serial, the defect kept in locals).
MassDefect PressureCorrection(int n) {
  const int first = FirstCell, last = LastCell;
  ComputePressureCorrectionCoefficients();
  ComputePressureCorrectionSource();
  if (NoNestSurf >= 1) ApplyNestedBoundary();
  for (int c = first; c <= last; ++c) {
    const double s = Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c] + InterfaceListSum(c, false);
    Cap[c] = s < 1e-30 ? 1.0 : s;
  }
  if (F104_1 != 0)
    for (int c = first; c <= last; ++c) {
      const int h = (Ccelle[c] > 0) + (Ccellw[c] > 0) + (Ccelln[c] > 0) + (Ccells[c] > 0);
      if (h <= 1 && !Ccellt[c] && !Ccellb[c]) Cap[c] += F104_1 * Cvolume[c];
    }
  MaxResidual[4] = 0.0;
  ComputeResidual(first, last);
  for (int c = first; c <= last; ++c) {
    Cf[c] = 0.0;
    Cf_new[c] = 0.0;
  }
  ApplyK5Corrections(K5[4], n);
  SolveCurrentEquation();
  if (F93Given) AverageSupercriticalColumns();
  PressureStepCheckpoint3();
  ApplyPressureCorrection(n, FirstSurface, LastSurface, FirstCell, LastCell);
  ApplyFlowLimiters();
  PressureStepCheckpoint4();
  if (F69Option4 >= 1) ComputeVerticalFluxes();
  BlendNestedVelocities();
  return PressureSourceDefect();
}

enum Step { kGoOn, kEnd, kLeaveInner };

// Steps C26 to C34 after the equations of inner iteration n.
Step Monitor(int n, const MassDefect& d, double* resmax, int* shown_eq) {
  Cf = flowdriver::EntryCf;
  Cf_old = flowdriver::EntryCfOld;
  int eq = 0;
  ResMaxPrevious = ResMax;
  *resmax = LargestResidual(&eq);
  ResMax = *resmax;
  if (eq > 0) *shown_eq = eq;
  if (n == NoInnerIter && QuietIteration == 0) {
    Log("Iter: %d, Resid: %8.2e %8.2e %8.2e %8.2e %8.2e %8.2e\n", Iter.load(), MaxResidual[1].load(), MaxResidual[2].load(),
        MaxResidual[3].load(), MaxResidual[4].load(), MaxResidual[5].load(), MaxResidual[6].load());
    const int c = d.cell >= 1 && d.cell <= NoCells ? d.cell : 0;
    Log("Cont: %8.2e, DefMax: %8.2e, U,V,W(%d): %8.2e %8.2e %8.2e\n", d.sum, d.max, d.cell, Cxvel[c], Cyvel[c],
        Czvel[c]);
    if (P11_1 >= 1 && P11_1 <= 4) MonitorLine(P11_1);
  }
  char text[kStatusTextSize];
  std::snprintf(text, sizeof text, "%d ResMax: %8.2e for eq: %d", Iter.load(), *resmax, *shown_eq);
  SetStatusText(text);
  if (*resmax < kConvergenceLimit && !Transient() && SurfaceLevelsSettled(true)) {
    ReportConverged(Iter.load(), *resmax);
    SetStatusText("Solution converged  ");
    FlowStopReason = kFlowStopConverged;
    WriteOutputFiles();
    return kEnd;
  }
  // A residual that is not a finite number is divergence: it would otherwise drop out of the
  // largest residual and let a run of NaN fields pass for converged.
  if (!std::isfinite(*resmax) || *resmax > F301_1) {
    Log("Solution diverged\n");
    // Where: the cell of the largest residual, or of the largest mass defect of this pressure step.
    if (!(DefectMaxCell >= 1 && DefectMaxCell <= NoCells) && d.cell >= 1 && d.cell <= NoCells) DefectMaxCell = d.cell;
    ReportStalledCell();
    LogDivergenceSentence(RunawayResidualCause(*shown_eq, *resmax));
    SetStatusText("Solution diverged  ");
    ErrorBreak = 1;
    FlowStopReason = kFlowStopDiverged;
    return kEnd;
  }
  const double ref = ReferenceFlux[4];
  if (ref > 0.0 && std::fabs(d.sum) / ref > 1e-6 && RigidLid() && F85_1 == 0) {
    Log("Error in continuity\n");
    SetStatusText("Error in continuity  ");
    ErrorBreak = 1;
    FlowStopReason = kFlowStopContinuity;
    return kEnd;
  }
  if (Multiple(Iter.load(), K1Option2) && RefCellNo > 0 && RefResidual > *resmax && RigidLid() &&
      K2Option2 == 1)
    surface();
  if (Transient() && F54_1 > *resmax) return kLeaveInner;
  return kGoOn;
}

Step InnerIteration(int n, double* resmax, int* shown_eq) {
  char text[kRoutineTextSize];
  std::snprintf(text, sizeof text, " MB-Flow fast %d          ", n);
  SetRoutineText(text);
  if (NoGridLevels == 0) InnerRange();
  if (RegridPending.load() == 1) RefreshAfterRegrid();
  CoupledMomentumAndTurbulence();

  EquationNo = 4;
  Cf = flowdriver::EntryCf;
  Cf_old = flowdriver::EntryCfOld;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  if (SurfaceMethodIs(kFluxLevelsInInnerLoop) && *resmax < 1e6 && K2Option2 == 1 && n == NoInnerIter &&
      (WaterOnly() || (Iter.load() != 0 && Multiple(Iter.load(), SurfaceInterval)))) {
    surface();
    return kEnd;
  }
  const MassDefect d = PressureCorrection(n);
  if (NoConstituents >= 1) flowdriver::WaterQualityStep(n);
  if (n == NoInnerIter && ((P10Option != 0 && Multiple(Iter.load() + 1, P10Option)) ||
                           (P15Option != 0 && Iter.load() > P15Option))) {
    SetWriteReasonText("Written from watersolve_fast");
    WriteOutputFiles();
  }
  return Monitor(n, d, resmax, shown_eq);
}

}  // namespace

void watersolve_fast() {
  // The coupled solve has no wind stress and no Coriolis term (both are named as not used
  // when the driver is chosen): the wind must not count in the residual reference either.
  struct WithoutWind {
    WithoutWind() { WindNotApplied = true; }
    ~WithoutWind() { WindNotApplied = false; }
  } without_wind;
  // The coupled driver's start of a run (flow/driver_shared.h).
  static constexpr FlowRunStart kCoupledStart{.full_checks = false,
                                              .bed_cells = FlowRunStart::BedCells::kByRoughness,
                                              .active_range = false,
                                              .clear_statistics = nullptr,
                                              .level_bed_cells = true,
                                              .reference_from_group = false,
                                              .slide_reset_time = -1.0,
                                              .total_concentration = false,
                                              .note_surface_method = true};
  StartFlowRun(kCoupledStart);
  RefuseNarrowGapLine("F 170 1 (the fast coupled driver)", false);
  const int outer = OuterStepCount();
  const bool transient = Transient();
  StartOuterSteps(transient);
  if (!CoupledFiveArraysExist()) {
    Log("Error for F 170 in control: the coupled five-variable arrays do not exist\n");
    EndProcess(1);
  }

  double resmax = 10000.0;
  int shown_eq = 0;
  for (int s = 1; s <= outer; ++s) {
    if (WaterOnly() && NoGridLevels == 0) Iter = s;
    if (NoGridLevels == 0) WholeGrid();
    if (WaterOnly()) DecideQuiet();
    if (transient) BeginTimeStep(false);
    for (int n = 1; n <= NoInnerIter; ++n) {
      const Step r = InnerIteration(n, &resmax, &shown_eq);
      if (r == kEnd) return;
      if (r == kLeaveInner) break;
    }
    if (F143Option > 0) AccumulateColumnStatistics();
    if (SurfaceAfterInnerLoop() && resmax < 1e6 && K2Option2 == 1) {
      if (WaterOnly()) surface();
      else if (Iter.load() != 0 && Multiple(Iter.load(), SurfaceInterval)) surface();
    }
    TimeSeriesLineWhenDue();
  }
  if (NoGridLevels == 0) FinishFlowRun(Iter.load(), resmax);
}
