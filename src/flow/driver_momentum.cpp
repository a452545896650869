// Momentum step of the default water-flow driver: U, V and W assembled on the shared
// coefficients of one start, with every source term, under-relaxed and solved.
#include <cmath>

#include "control/params.h"
#include "flow/driver_internal.h"
#include "flow/driver_services.h"
#include "flow/driver_state.h"
#include "flow/eddy_viscosity.h"
#include "flow/flow_state.h"
#include "flow/inflow.h"
#include "flow/pressure_gradient_sources.h"
#include "flow/wall_laws.h"
#include "grid/nested.h"
#include "model/bedcells.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/runstate.h"
#include "model/surfaces.h"
#include "solver/active_range.h"
#include "solver/coefficients.h"
#include "solver/density.h"
#include "solver/equation_checks.h"
#include "solver/flux_corrections.h"
#include "solver/fluxes.h"
#include "solver/gauss_seidel.h"
#include "solver/pressure_state.h"
#include "solver/schemes.h"
#include "solver/sources.h"
#include "solver/transient.h"

namespace flowdriver {

namespace {

double* Component(int c) { return c == 1 ? Cxvel : c == 2 ? Cyvel : Czvel; }
double* ComponentOld(int c) { return c == 1 ? Cxvel_old : c == 2 ? Cyvel_old : Czvel_old; }
double* ComponentOlder(int c) { return c == 1 ? Cxvel_older : c == 2 ? Cyvel_older : Czvel_older; }

void CommonStart() {
  EquationNo = 1;
  StampTiming(2);
  const bool second = EquationScheme[1] == 1;
  if (SerialPhase(2)) {
    ComputeEddyViscosity(FirstCell, LastCell);
    ClearNeighbourCoefficients(second, false);
    if (F223Option > 0) PresetNeighbourCoefficients(FirstCell, LastCell);
    if (RecomputeFluxes == 1) ComputeSurfaceFluxes(FirstSurface, LastSurface);
    if (F235Option >= 8 && F235Option <= 23) BlendTrekantFluxes(FirstCell, LastCell);
    if (F436_1 > 0) SmoothCornerFluxes();
    if (second) ComputeCoefficientsSou(FirstSurface, LastSurface);
    else ComputeCoefficients(FirstSurface, LastSurface);
  } else {
    // The start region: eddy viscosity and cleared coefficients, then the flux and
    // coefficient regions.
    ComputeEddyViscosity(FirstCell, LastCell);
    ClearNeighbourCoefficients(second, true);
    if (F223Option > 0) PresetNeighbourCoefficients(FirstCell, LastCell);
    if (RecomputeFluxes == 1) ComputeSurfaceFluxesParallel3();
    if (F235Option >= 8 && F235Option <= 23) BlendTrekantFluxes(FirstCell, LastCell);
    if (F436_1 > 0) SmoothCornerFluxes();
    if (second) ComputeCoefficientsSouParallel2();
    else ComputeCoefficientsParallel4();
  }
  StampTiming(3);
  if (F223Option == 1) CheckCoefficients();
}

bool SteepCell(int c) {
  const int b = Cbedcell ? Cbedcell[c] : 0;
  const int s = Csurfb[c];
  if (!Barea || b < 1 || b > NoBedCells || s < 1 || s > NoSurfaces || Faz[s] == 0.0) return false;
  return Barea[b] / Faz[s] > 1.1;
}

void DoubleCentral(int c, const double* phi) {
  Cap[c] *= 2.0;
  Csource[c] += 0.5 * phi[c] * Cap[c];
}

// Temperature buoyancy of the W equation.
void TemperatureBuoyancy() {
  if (!Cwq || !Cwq[0]) return;
  const double ref = WaterDensity(F75_1);
  for (int c = FirstCell; c <= LastCell; ++c) Csource[c] += 1000.0 * Cvolume[c] * (ref - WaterDensity(Cwq[0][c]));
}

// Sources and finishing of component c; identical terms whatever the thread setting, only
// the per-cell loops and the pressure forces run on the team when `parallel`.
void SourcesAndFinishing(int comp, bool parallel) {
  double* phi = Component(comp);
  const int first = FirstCell, last = LastCell;
#pragma omp parallel for schedule(static) if (parallel)
  for (int c = first; c <= last; ++c) Cap[c] = Csource[c] = 0.0;
  ApplyWallLaws(FirstCell, LastCell);
  const int saved114 = F114Option;
  if (SlideOption == 0 || FlowSlideFlag.load() == 0) {
  } else {
    if (!parallel) FLOW_SERVICE(AddSpecialBlockDamping);
    F114Option = 6;
  }
  if (parallel) {
    ForEachChunk(FirstCell, LastCell, NoThreads, CellChunkSize > 0 ? CellChunkSize : LastCell - FirstCell + 1,
                 [](int from, int to) { AddPressureForces(from, to); });
  } else {
    AddPressureForces(FirstCell, LastCell);
  }
  F114Option = saved114;
  if (F189Option > 0) FLOW_SERVICE(AddRoughnessLayerDrag, FirstCell, LastCell);
  ApplyInflowBoundary();
  if (F115Option > 0) FLOW_SERVICE(ApplyVegetation);
  if (F498_1 == 1) FLOW_SERVICE(AddBedFormDrag);
  StampTiming(5);
  if (F181Option > 0 || F135Option > 0) AddGravityTerms(comp, FirstCell, LastCell);
  if (NoNestSurf > 0) FLOW_SERVICE(ApplyNestedBoundary);
  if (Wind[0] > 1e-10 && comp != 3) AddWindStress(comp);
  if (F67Option == 1 && BuoyancyOn == 0) FLOW_SERVICE(AddBaroclinicForces);
  if (BuoyancyOn == 1 && comp == 3) TemperatureBuoyancy();
  if (CoriolisOn == 1) AddCoriolisTerms();
  if (F18_1 > 0.001 && comp == 3) FLOW_SERVICE(AddSedimentBuoyancy);
  if (EquationScheme[comp] > 9) AddTvdCorrection(FirstSurface, LastSurface);
  StampTiming(6);
  const bool transient = Transient();
  if (F74_1 == 0 && transient) AddTransientTerm(FirstCell, LastCell);
  if (F96_1 == 1 && Cmark)
    for (int c = FirstCell; c <= LastCell; ++c)
      if (Cmark[c] == 1) Cap[c] += 1000.0 * Cvolume[c];
  // F 171 1 (SIMPLEC): the pressure correction takes d = relax / (a_p / relax - sum a_nb) in
  // place of 1 / a_p, that is relax / (S_p + (1 - relax) sum a_nb) with S_p the central
  // coefficient of the source terms alone. Where no source term acts (an interior cell of a
  // steady flow) S_p is 0, so relax / S_p alone would be infinite: the neighbour part keeps
  // the coefficient finite, and it is relax / S_p wherever the neighbour sum vanishes.
  const bool simplec = F171Option == 1 && comp == 1 && CinvApRelax;
  if (simplec)
    for (int c = FirstCell; c <= LastCell; ++c) CinvApRelax[c] = Cap[c];
  Cf = phi;
  AddNeighbourSums(EquationScheme[comp] == 1, parallel);
  if (simplec)
    for (int c = FirstCell; c <= LastCell; ++c) {
      const double sources = CinvApRelax[c], neighbours = Cap[c] - sources;
      double d = sources + (1.0 - VelocityRelaxation) * neighbours;
      // Without relaxation and without a source term SIMPLEC has no finite coefficient: such a
      // cell keeps the plain SIMPLE value relax / a_p.
      if (!(d > 1e-30 * Cap[c])) d = Cap[c];
      CinvApRelax[c] = VelocityRelaxation / d;
    }
  if (F382Option > 0) RaiseCornerCellCoefficient(FirstCell, LastCell);
  const double relax = VelocityRelaxation, inv = InvVelocityRelaxation;
#pragma omp parallel for schedule(static) if (parallel)
  for (int c = first; c <= last; ++c) {
    Cap[c] *= inv;
    Csource[c] += (1.0 - relax) * phi[c] * Cap[c];
  }
  if (F235Option == 11 && Ctrekant)
    for (int c = FirstCell; c <= LastCell; ++c)
      if (Ctrekant[c] > 0) DoubleCentral(c, phi);
  if (F291_2 >= 1 && F291_2 <= 3) {
    for (int c = FirstCell; c <= LastCell; ++c) {
      if (!SteepCell(c)) continue;
      if (F291_2 == 1 && (Ccellb[c] || Ccellt[c])) continue;
      DoubleCentral(c, Cf);
      if (F291_2 == 3)
        for (int nb : {Ccellw[c], Ccells[c], Ccelle[c], Ccelln[c]})
          if (nb >= 1 && nb <= NoCells) DoubleCentral(nb, Cf);
    }
  }
  if (F74_1 != 0 && transient) AddTransientTerm(FirstCell, LastCell);
  if (F261Option >= 11 && F261Option <= 19) CoupleNestedBlockTerms();
  if (comp == 1) {
    for (int c = FirstCell; c <= LastCell; ++c) {
      if (!(Cap[c] >= 1e-30 && Cap[c] <= 1e20)) CapErrorExit(c);
      CinvAp[c] = 1.0 / Cap[c];
    }
  }
  EquationResidual(parallel);
}

bool EveryOrFirst(int option, int base, int n) {
  return option == base || (option == base + 1 && n == 1) || (option == base + 2 && n == 1 && Iter.load() == 1);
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
    SourcesAndFinishing(comp, !SerialPhase(3, true));
    StampTiming(7);
    RecomputeFluxes = 1;
    if (F413Option == 2 && comp == 1) FLOW_SERVICE(NormaliseSectionDischarge);
    if (Iter.load() == F218_1 + 1 && cellno != 0 && n < 3) BugtrapCell(n);
    if (MultigridOption > 0 && EveryOrFirst(K5[comp], 10, n)) FLOW_SERVICE(MultigridCorrection);
    if (EveryOrFirst(K5[comp], 1, n)) FLOW_SERVICE(BlockCorrection);
    StampTiming(8);
    SolveCurrentEquation();
    StampTiming(9);
    double* phi = Cf;
    if (F235Option == 10 && Cf_old && Ctrekant)
      for (int c = FirstCell; c <= LastCell; ++c)
        if (Ctrekant[c] > 0) phi[c] = (1.0 - F244_1) * phi[c] + F244_1 * Cf_old[c];
    if (Cf_old && (F291_1 == 1 || F291_1 == 2))
      for (int c = FirstCell; c <= LastCell; ++c) {
        if (!SteepCell(c)) continue;
        if (F291_1 == 1) phi[c] = 0.5 * phi[c] + 0.5 * Cf_old[c];
        else if (!Ccellb[c] && !Ccellt[c]) phi[c] = 0.2 * phi[c] + 0.8 * Cf_old[c];
      }
    if (F261Option >= 1 && F261Option <= 9) CoupleNestedBlocks();
    if (FlowSlideFlag.load() == 1)
      for (int c = FirstCell; c <= LastCell; ++c) {
        const int b = Cbedcell[c];
        if (b >= 1 && b <= NoBedCells && Bcellb[b] == c) phi[c] = 0.0;
      }
  }
}

}  // namespace flowdriver
