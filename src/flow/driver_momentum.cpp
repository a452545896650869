// Momentum step of the default water-flow driver: U, V and W assembled on the shared
// coefficients of one start, with every source term, under-relaxed and solved.
//
// The equation. Each velocity component u_i (U, V, W = equations 1, 2, 3) of the
// Reynolds-averaged flow, in conservative form over a cell of volume V:
//   d(rho u_i)/dt + div(rho U u_i) = div(mu_eff grad u_i) - dp/dx_i + S_i
// with rho = 1000 kg/m3 (the factor 1000 in the coefficients), mu_eff the eddy viscosity
// `Cgamma` (`Cgammav` across vertical-flux faces) and p the pressure `Cpres` in Pa.
// Discretised per cell P on its six neighbours (twelve with the second-order scheme):
//   a_P u_P = sum_nb a_nb u_nb + b
// - a_nb (solver/coefficients.cpp): D_f + max(-F_f, 0) for the face f to nb, F_f the face's
//   mass flux (kg/s, Rhie-Chow interpolated, solver/fluxes.cpp) and D_f = mu_f A_f / (d1 + d2)
//   times the F 76 scale (horizontal, vertical), in the first-order form weighted by the power
//   law (1 - 0.1 Pe)^5 on vertical-flux faces. K 6 = 1: second-order upwind, the face value
//   extrapolated from the upwind cell C and the cell U beyond it with h = (2 l_C + l_U) /
//   (l_C + l_U), the second neighbour taking a_nnb = (1 - h) |F_f|; K 6 above 9: a TVD
//   correction in b.
// - a_P = sum a_nb + the wall terms + the net outflow of dead-end cells under a rigid lid;
//   the same net outflow of any other cell where it exceeds the whole a_P (its inflow faces
//   gone while the pressure catches up); in a transient run also rho V / dt, with
//   rho V / dt u_old in b (F 74 0: before the relaxation, else after it; F 208:
//   2 u_old - u_older; F 61 mixes old neighbour values).
// - b = the pressure force -V dp/dx_i from central differences of p along the grid lines
//   through the cell's metrics (F 114 0; where the pressure carries the weight of the water
//   the horizontal force is taken from the piezometric p + rho g z; other F 114 values give
//   piezometric, second-order one-sided and slope-resolved forms),
//   the normal part of the wall shear, and the switched sources of AddVelocityForceTerms:
//   inflow values, vegetation (F 115), bed-form drag (F 498), gravity (F 181, F 135), nested
//   blocks, wind, baroclinic forces (F 67), buoyancy, Coriolis, sediment buoyancy (F 18).
// - Wall face s with a wall law (F 15 0: rough, u+ = ln(30 y / ks) / kappa at the half cell
//   height y; 5: smooth, ln(9 y+) / kappa; viscous below y+ = 11.63) adds
//   C = rho C_mu^0.25 k^0.5 A_s / u+ to a_P and C (u.n) n_i to b: only the velocity along the
//   wall is braked. kappa = 0.4, C_mu = 0.09.
// Under-relaxation (K 3 first value, alpha = 0.8): a_P <- a_P / alpha,
// b <- b + (1 - alpha) a_P u_P. After U, 1 / a_P is kept in `CinvAp` for the pressure
// correction and the face fluxes (F 171 1: the SIMPLEC value alpha / (a_P,sources +
// (1 - alpha) sum a_nb)). F 69 fourth value not 0: W is not solved, it comes from continuity.
// Solved by symmetric Gauss-Seidel sweeps (K 4), after the block correction (K 5 1) or
// multigrid (F 168, K 5 10) of the equation.
#include <cmath>

#include "control/params.h"
#include "flow/driver_internal.h"
#include "flow/driver_state.h"
#include "flow/eddy_viscosity.h"
#include "flow/flow_state.h"
#include "flow/inflow.h"
#include "flow/baroclinic.h"
#include "flow/nested_boundary.h"
#include "flow/pressure_gradient_sources.h"
#include "flow/section_helpers.h"
#include "flow/vegetation.h"
#include "flow/velocity_sources.h"
#include "flow/wall_laws.h"
#include "grid/nested.h"
#include "model/bedcells.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/runstate.h"
#include "model/solver_options.h"
#include "model/surfaces.h"
#include "model/nested_options.h"
#include "model/cell_shape_options.h"
#include "solver/active_range.h"
#include "solver/block_correction.h"
#include "solver/multigrid_correction.h"
#include "solver/coefficients.h"
#include "solver/density.h"
#include "solver/equation_checks.h"
#include "solver/equation_finishing.h"
#include "solver/equation_start.h"
#include "solver/flux_corrections.h"
#include "solver/fluxes.h"
#include "solver/gauss_seidel.h"
#include "solver/pressure_state.h"
#include "solver/residual.h"
#include "solver/schemes.h"
#include "solver/sources.h"
#include "solver/transient.h"

namespace flowdriver {

namespace {

double* Component(int c) { return c == 1 ? Cxvel : c == 2 ? Cyvel : Czvel; }
double* ComponentOld(int c) { return c == 1 ? Cxvel_old : c == 2 ? Cyvel_old : Czvel_old; }
double* ComponentOlder(int c) { return c == 1 ? Cxvel_older : c == 2 ? Cyvel_older : Czvel_older; }

// The parallel start of CommonStart in one region: the start of the equations and the face
// fluxes by chunks (neither reads what the other writes), one wait, the whole-grid steps of
// the fluxes and the blends of F 244 and F 436 in one thread, the coefficients by chunks.
// The same terms in the same order as the three regions of the start, so the same numbers.
void StartInOneRegion() {
  const bool fluxes = RecomputeFluxes == 1;
#pragma omp parallel
  {
    StartVelocityEquationParallel2();
    if (fluxes) SurfaceFluxChunksInTeam();
#pragma omp barrier
#pragma omp single
    {
      if (fluxes) SurfaceFluxWholeGridSteps();
      if (TriangleFluxesBlended()) BlendTrekantFluxes(FirstCell, LastCell);
      if (F436_1 > 0) SmoothCornerFluxes();
      PrepareCoefficientsInTeam();
    }
    CoefficientChunksInTeam();
  }
}

void CommonStart() {
  EquationNo = 1;
  StampTiming(2);
  const bool second = EquationScheme[1] == 1;
  // The start of U, V and W (eddy viscosity, cleared coefficients, F 223 markers): one body,
  // run by the team or, serially, by the calling thread alone.
  const bool serial = SerialPhase(2);
  if (!serial && !second && CoefficientsInTeam()) {
    StartInOneRegion();
    StampTiming(3);
    if (F223Option == 1) CheckCoefficients();
    return;
  }
  if (serial) {
    StartVelocityEquationParallel2();
  } else {
#pragma omp parallel
    StartVelocityEquationParallel2();
  }
  if (serial) {
    if (RecomputeFluxes == 1) ComputeSurfaceFluxes(FirstSurface, LastSurface);
    if (TriangleFluxesBlended()) BlendTrekantFluxes(FirstCell, LastCell);
    if (F436_1 > 0) SmoothCornerFluxes();
    if (second) ComputeCoefficientsSou(FirstSurface, LastSurface);
    else ComputeCoefficients(FirstSurface, LastSurface);
  } else {
    if (RecomputeFluxes == 1) ComputeSurfaceFluxesParallel3();
    if (TriangleFluxesBlended()) BlendTrekantFluxes(FirstCell, LastCell);
    if (F436_1 > 0) SmoothCornerFluxes();
    if (second) ComputeCoefficientsSouParallel2();
    else ComputeCoefficientsParallel4();
  }
  StampTiming(3);
  if (F223Option == 1) CheckCoefficients();
}

// Sources and finishing of component c; identical terms whatever the thread setting, only
// the per-cell loops and the pressure forces run on the team when `parallel`.
void SourcesAndFinishing(int comp, bool parallel) {
  double* phi = Component(comp);
  const int saved114 = F114Option;
  const bool slide = !(SlideOption == 0 || FlowSlideFlag.load() == 0);
  if (parallel) {
    // Each cell's coefficients are cleared, take its wall laws and its pressure forces, all
    // of them terms of the cell itself: one chunk of cells after the other in one team, with
    // no wait between the three.
    if (slide) F114Option = 6;
    ForEachChunk(FirstCell, LastCell, NoThreads, CellChunkSize > 0 ? CellChunkSize : LastCell - FirstCell + 1,
                 [](int from, int to) {
                   for (int c = from; c <= to; ++c) Cap[c] = Csource[c] = 0.0;
                   ApplyWallLaws(from, to);
                   AddPressureForces(from, to);
                 });
  } else {
    for (int c = FirstCell; c <= LastCell; ++c) Cap[c] = Csource[c] = 0.0;
    ApplyWallLaws(FirstCell, LastCell);
    if (slide) {
      AddSpecialBlockDamping();
      F114Option = 6;
    }
    AddPressureForces(FirstCell, LastCell);
  }
  F114Option = saved114;
  if (F189Option > 0) AddRoughnessLayerDrag(FirstCell, LastCell);
  AddVelocityForceTerms();
  StampTiming(6);
  if (F96_1 == 1) AddMarkedCellDamping();
  Cf = phi;
  // Terms that act between the relaxation and 1/aP, and read or write other cells than
  // their own, keep the whole finishing in the calling thread.
  const bool between = CellShapeIs(kTriangleRelaxed) || (F291_2 >= 1 && F291_2 <= 3) || NestedTermsBeforeSolve();
  if (parallel && !between) {
    FinishSumRecord rec{0.0};
#pragma omp parallel
    FinishVelocityEquationParallel2(&rec);
    MaxResidual[comp] = 0.0;
    AddChunkedResidual(rec.sum);
    return;
  }
  const bool transient = Transient();
  if (F74_1 == 0 && transient) AddTransientTerm(FirstCell, LastCell);
  const bool simplec = SimplecCoupling() && comp == 1 && CinvApRelax;
  if (simplec) KeepSourceCentral(FirstCell, LastCell);
  SumNeighbourCoefficients(FirstCell, LastCell, EquationScheme[comp] == 1);
  if (simplec) SimplecCoefficients(FirstCell, LastCell);
  AddNetOutflowToCentral(FirstCell, LastCell);
  if (F382Option > 0) RaiseCornerCellCoefficient(FirstCell, LastCell);
  RelaxVelocityEquation(FirstCell, LastCell, phi);
  if (CellShapeIs(kTriangleRelaxed)) RelaxTriangularCells();
  RelaxSteepCells();
  if (F74_1 != 0 && transient) AddTransientTerm(FirstCell, LastCell);
  if (NestedTermsBeforeSolve()) CoupleNestedBlockTerms();
  if (comp == 1) {
    StoreInverseCentral(FirstCell, LastCell);
    if (F327_1 == 1) AverageInverseCentralOfFlatColumns(FirstCell, LastCell);
  }
  RelaxDeadEndVelocities(FirstCell, LastCell, phi);
  EquationResidual(false);
}

bool EveryOrFirst(int option, int base, int n) {
  return option == base || (option == base + 1 && n == 1) || (option == base + 2 && n == 1 && Iter.load() == 1);
}

// Whether component comp of inner iteration n takes SourcesAndSolveInOneRegion: on the team,
// with nothing between its finishing and its sweeps (no discharge normalising, no debug lines
// of a cell, no correction) and nothing in the finishing that the calling thread must do.
bool OneRegion(int comp, int n) {
  if (SerialPhase(3, true) || !ChunkedSweepsSolve()) return false;
  if (!(SlideOption == 0 || FlowSlideFlag.load() == 0)) return false;
  if (CellShapeIs(kTriangleRelaxed) || (F291_2 >= 1 && F291_2 <= 3) || NestedTermsBeforeSolve()) return false;
  if (F413Option == 2 && comp == 1) return false;
  if (Iter.load() == F218_1 + 1 && cellno != 0 && n < 3) return false;
  if (MultigridCorrections() && EveryOrFirst(K5[comp], 10, n)) return false;
  return !EveryOrFirst(K5[comp], 1, n);
}

// SourcesAndFinishing(comp, true) and SolveCurrentEquation in one region: the cells' own terms
// by chunks, one wait, the terms of the inflow and the other switched sources in one thread,
// the finishing by chunks and the chunked sweeps, whose first wait ends the finishing. The
// same terms in the same order as the two steps, so the same numbers.
void SourcesAndSolveInOneRegion(int comp) {
  double* phi = Component(comp);
  Cf = phi;
  const GaussSeidelChunksRecord sweeps = ChunkedSweepsRecord(nullptr);
  FinishSumRecord rec{0.0};
  const int size = CellChunkSize > 0 ? CellChunkSize : LastCell - FirstCell + 1;
#pragma omp parallel
  {
    ForEachChunkInTeam(FirstCell, LastCell, NoThreads, size, [](int from, int to) {
      for (int c = from; c <= to; ++c) Cap[c] = Csource[c] = 0.0;
      ApplyWallLaws(from, to);
      AddPressureForces(from, to);
    });
#pragma omp barrier
#pragma omp single
    {
      if (F189Option > 0) AddRoughnessLayerDrag(FirstCell, LastCell);
      AddVelocityForceTerms();
      StampTiming(6);
      if (F96_1 == 1) AddMarkedCellDamping();
    }
    FinishVelocityEquationParallel2(&rec);
    SolveGaussSeidelChunks(&sweeps);
  }
  MaxResidual[comp] = 0.0;
  AddChunkedResidual(rec.sum);
}

}  // namespace

void MomentumStep(int n) {
  CommonStart();
  for (int comp = 1; comp <= 3; ++comp) {
    if (comp == 3 && F69Option4 != 0) continue;
    EquationNo = comp;
    Cf = Component(comp);
    Cf_old = ComponentOld(comp);
    if (F208Option > 0) Cf_older = ComponentOlder(comp);
    if (comp > 1 && EquationScheme[comp] != EquationScheme[comp - 1]) {
      if (NoThreads == 0 || OpenMPOptions[1] == 1 || EquationScheme[comp] == 1) ComputeCoefficients(FirstSurface, LastSurface);
      else ComputeCoefficientsParallel5();
    }
    StampTiming(4);
    if (OneRegion(comp, n)) {
      SourcesAndSolveInOneRegion(comp);
      RecomputeFluxes = 1;
    } else {
      SourcesAndFinishing(comp, !SerialPhase(3, true));
      StampTiming(7);
      RecomputeFluxes = 1;
      if (F413Option == 2 && comp == 1) NormaliseSectionDischarge();
      if (Iter.load() == F218_1 + 1 && cellno != 0 && n < 3) BugtrapCell(n);
      if (MultigridCorrections() && EveryOrFirst(K5[comp], 10, n)) MultigridCorrection();
      if (EveryOrFirst(K5[comp], 1, n)) BlockCorrection();
      StampTiming(8);
      SolveCurrentEquation();
    }
    StampTiming(9);
    double* phi = Cf;
    if (CellShapeIs(kTriangleTimeBlend) && Cf_old && Ctrekant)
      for (int c = FirstCell; c <= LastCell; ++c)
        if (Ctrekant[c] > 0) phi[c] = (1.0 - F244_1) * phi[c] + F244_1 * Cf_old[c];
    if (Cf_old && (F291_1 == 1 || F291_1 == 2))
      for (int c = FirstCell; c <= LastCell; ++c) {
        if (!SteepCell(c)) continue;
        if (F291_1 == 1) phi[c] = 0.5 * phi[c] + 0.5 * Cf_old[c];
        else if (!Ccellb[c] && !Ccellt[c]) phi[c] = 0.2 * phi[c] + 0.8 * Cf_old[c];
      }
    if (NestedCoupledAfterSolve()) CoupleNestedBlocks();
    if (FlowSlideFlag.load() == 1)
      for (int c = FirstCell; c <= LastCell; ++c) {
        const int b = Cbedcell[c];
        if (b >= 1 && b <= NoBedCells && Bcellb[b] == c) phi[c] = 0.0;
      }
  }
}

}  // namespace flowdriver
