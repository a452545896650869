// k, epsilon and the water-quality constituents in the inner iteration of the default
// water-flow driver, and the F 171 pressure-equation variants.
//
// The equations (standard k-epsilon, F 24 0; equations 5 and 6):
//   d(rho k)/dt + div(rho U k) = div(mu_t / sigma_k grad k) + P_k - rho eps
//   d(rho eps)/dt + div(rho U eps) = div(mu_t / sigma_eps grad eps)
//                                    + C1 (eps / k) P_k - C2 rho eps^2 / k
//   mu_t = rho C_mu k^2 / eps (`Cgamma`, flow/eddy_viscosity.cpp),
//   P_k = mu_t [2 (u_x^2 + v_y^2 + w_z^2) + (u_y + v_x)^2 + (u_z + w_x)^2 + (v_z + w_y)^2]
// (F 272 not 0: P_k = mu_t |S| |Omega|, Kato-Launder), C_mu = 0.09, sigma_k = 1.0,
// sigma_eps = 1.3, C1 = 1.44 and C2 = 1.92 (F 275). Each is discretised as the momentum
// equation, a_P phi_P = sum a_nb phi_nb + b, on the same face coefficients with the
// equation's diffusivity (flow/turbulence_sources.cpp, ComputeTurbulenceSources):
// - k: b = P_k V (velocity gradients from the face values of the cell), the sink
//   linearised as rho V eps / k in a_P;
// - eps: b = C1 (eps / k) P_k V, a_P += C2 rho V eps / k (the eps diffusivity is mu_t / 1.3,
//   and its production multiplies by 1.3 to undo that in P_k);
// - in a transient run rho V / dt in a_P and rho V / dt phi_old in b; relaxation as for the
//   velocities with K 3 fifth and sixth values (0.5), fixed eps values left unrelaxed.
// Wall cells (a face with a wall law; flow/near_wall.cpp) drop the strain terms. For k,
// per wall direction with the law's u+ (F 15 0: ln(30 y / ks) / kappa, y the half cell
// height) the log-law cell averages: production tau_w U / y = rho C_mu^0.25 k^0.5 U^2 /
// (u+ y) times V in b, dissipation rho C_mu^0.75 k^0.5 u+ / y times V in a_P. Eps is fixed
// there at C_mu^0.75 k^1.5 / (kappa y) (F 494: times 1 + 2.5 c at the bed). F 185 sets eps
// at the water surface. After each solve k >= F 138 and eps >= 1e-16; a cell whose eps
// equation pulls below that floor is held at it. Other models of F 24: 1 RNG (C_mu 0.0845,
// C1 1.42, C2 by the strain parameter), 15 and 16 k-omega, 17 realizable C_mu.
// The F 171 2, 4 and 5 pressure equation (PressureEquationStep): pseudo-velocities
// u^ = (sum a_nb u_nb + b) / a_P of the momentum equation without its pressure force; the
// pressure itself solves a_P p_P = sum a_nb p_nb + b on the pressure-correction coefficients,
// b the mass imbalance of the fluxes of u^ - (V / a_P) grad p_old plus a_P p_old -
// sum a_nb p_old,nb, so p is p_old and the change that balances those fluxes. F 171 5 then
// takes u = u^ - (V / a_P) grad p (VelocityReconstruction).
#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "flow/driver_internal.h"
#include "flow/driver_state.h"
#include "flow/eddy_viscosity.h"
#include "flow/flow_state.h"
#include "flow/inflow.h"
#include "flow/monitor.h"
#include "flow/pressure_gradient_sources.h"
#include "flow/turbulence_sources.h"
#include "flow/baroclinic.h"
#include "flow/nested_boundary.h"
#include "flow/vegetation.h"
#include "flow/velocity_sources.h"
#include "flow/wall_laws.h"
#include "grid/grid_index.h"
#include "grid/nested.h"
#include "output/restart_files.h"
#include "sediment/water_quality.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/solver_options.h"
#include "model/surfaces.h"
#include "model/nested_options.h"
#include "model/neighbour_options.h"
#include "solver/active_range.h"
#include "solver/interface_lists.h"
#include "solver/block_correction.h"
#include "solver/column_tdma.h"
#include "solver/multigrid_correction.h"
#include "solver/coefficients.h"
#include "solver/density.h"
#include "solver/equation_checks.h"
#include "solver/equation_finishing.h"
#include "solver/equation_start.h"
#include "solver/fluxes.h"
#include "solver/gauss_seidel.h"
#include "solver/pressure_coefficients.h"
#include "solver/pressure_source.h"
#include "solver/pressure_state.h"
#include "solver/residual.h"
#include "solver/schemes.h"
#include "solver/sources.h"
#include "solver/stencil.h"
#include "solver/transient.h"

namespace flowdriver {

namespace {

bool EveryOrFirst(int option, int base, int n) {
  return option == base || (option == base + 1 && n == 1) || (option == base + 2 && n == 1 && Iter.load() == 1);
}

// Start of k (5) or epsilon (6): one body, run by the team or by the calling thread alone.
// On the team, when the coefficients can be dealt to it, the body and the coefficients share
// one region (a wait between them), and the copies of k and epsilon that `keep` asks for
// (TurbulenceHistory below) are made there too; the spare elements are cleared before it.
void TurbulenceStart(int eq, bool serial, double* keep_k = nullptr, double* keep_eps = nullptr) {
  void (*body)() = eq == 5 ? StartTurbulenceEquationParallel2 : StartTurbulenceEquationParallel3;
  if (!serial && CoefficientsInTeam()) {
    Cidist[0] = Cjdist[0] = 0.0;
    Fflux[0] = 0.0;
    PrepareCoefficientsInTeam();
    const int n = NoCells;
#pragma omp parallel
    {
      if (keep_k && keep_eps) {
#pragma omp for schedule(static) nowait
        for (int c = 0; c <= n; ++c) {
          keep_k[c] = Ckinen[c];
          keep_eps[c] = Cepsilon[c];
        }
      }
      body();
#pragma omp barrier
      CoefficientChunksInTeam();
    }
    return;
  }
  if (keep_k && keep_eps)
    for (int c = 0; c <= NoCells; ++c) {
      keep_k[c] = Ckinen[c];
      keep_eps[c] = Cepsilon[c];
    }
  if (serial) {
    body();
  } else {
#pragma omp parallel
    body();
  }
  Cidist[0] = Cjdist[0] = 0.0;
  Fflux[0] = 0.0;
  if (serial) ComputeCoefficients(FirstSurface, LastSurface);
  else ComputeCoefficientsParallel6();
}

// The velocity that the pressure force of `Cpres` gives each component, CinvAp times the
// force, added (sign 1) to or taken off (sign -1) the arrays of `vel`.
void AddPressureVelocities(double* const* vel, double sign) {
  for (int comp = 1; comp <= 3; ++comp) {
    if (comp == 3 && F69Option4 != 0) continue;
    EquationNo = comp;
    for (int c = FirstCell; c <= LastCell; ++c) Csource[c] = 0.0;
    AddPressureForces(FirstCell, LastCell);
    double* u = vel[comp - 1];
    for (int c = FirstCell; c <= LastCell; ++c) u[c] += sign * Csource[c] * CinvAp[c];
  }
}

// Sum over the neighbours of cell c of coefficient times f, as the solver forms it.
double NeighbourTerms(const double* f, int c) {
  double sum = Cat[c] * f[Ccellt[c]] + Cab[c] * f[Ccellb[c]];
  if (MultiNeighbourGrid() && Cnbno_e) {
    // The interface lists' sides as the solver's own update takes them.
    using solver_detail::SideTerms;
    sum = SideTerms(sum, f, c, Cnbno_e, Ccelle[c], Ccelle, Cae, nullptr, Cnbcell_e, Cae_k, nullptr, false);
    sum = SideTerms(sum, f, c, Cnbno_w, Ccellw[c], Ccellw, Caw, nullptr, Cnbcell_w, Caw_k, nullptr, false);
    sum = SideTerms(sum, f, c, Cnbno_n, Ccelln[c], Ccelln, Can, nullptr, Cnbcell_n, Can_k, nullptr, false);
    sum = SideTerms(sum, f, c, Cnbno_s, Ccells[c], Ccells, Cas, nullptr, Cnbcell_s, Cas_k, nullptr, false);
  } else {
    sum += Cae[c] * f[Ccelle[c]] + Caw[c] * f[Ccellw[c]] + Can[c] * f[Ccelln[c]] + Cas[c] * f[Ccells[c]];
  }
  return sum;
}

// Epsilon is kept at or above kEpsilonFloor after every solve. Where the turbulence of a
// still water has died out (k and epsilon at their floors, as in a lake at rest) the
// destruction term C2 eps^2 / k drives the assembled equation below the floor: its
// solution lies under the limit, the limit lifts it back, and the cell keeps an imbalance
// of the destruction rate that no iteration can remove. Such a cell is a bound that is
// active, not an unsettled value: it is held at the floor as a fixed value before the
// equation is finished, so the solver returns the floor and the residual leaves it out
// like every fixed cell. A cell whose equation lifts it above the floor stays free.
constexpr double kEpsilonFloor = 1e-16;

inline void HoldEpsilonCell(const double* f, int c) {
  if (Cap[c] >= 1e15 || f[c] > kEpsilonFloor) return;
  const double sum_a = Caw[c] + Cae[c] + Cas[c] + Can[c] + Cab[c] + Cat[c];
  const double pull = Csource[c] + NeighbourTerms(f, c) - (Cap[c] + sum_a) * kEpsilonFloor;
  if (pull >= 0.0) return;
  Cap[c] += 1e30;
  Csource[c] += 1e30 * kEpsilonFloor;
}

// The cells first..last: each changes its own coefficients only, so the finishing of a chunk
// can follow at once.
void HoldEpsilonCells(int first, int last) {
  const double* f = Cepsilon;
  for (int c = first; c <= last; ++c) HoldEpsilonCell(f, c);
}

void HoldEpsilonAtActiveFloor() {
  const int first = FirstCell, last = LastCell;
  const double* f = Cepsilon;
#pragma omp parallel for schedule(static) if (NoThreads > 0)
  for (int c = first; c <= last; ++c) HoldEpsilonCell(f, c);
}

// Finishing of k (5) or epsilon (6): transient term, neighbour sums, under-relaxation (not of
// fixed epsilon values), the nested-block terms of k, residual. The team runs the finishing
// body unless the nested-block terms must come between the relaxation and the residual.
// Epsilon first holds the cells at the active floor (HoldEpsilonAtActiveFloor below); on the
// team each chunk in the finishing's own region.
void TurbulenceFinishing(int eq, bool parallel) {
  const bool nested = eq == 5 && NestedCouplingIs(kNestedTurbulenceTerms);
  if (parallel && !nested) {
    FinishSumRecord rec{0.0};
    if (eq == 5) {
#pragma omp parallel
      FinishKEquationParallel(&rec);
    } else {
#pragma omp parallel
      FinishEpsEquationParallelAfter(&rec, HoldEpsilonCells);
    }
    MaxResidual[eq] = 0.0;
    AddChunkedResidual(rec.sum);
    return;
  }
  if (eq == 6) HoldEpsilonAtActiveFloor();
  if (Transient()) AddTransientTerm(FirstCell, LastCell);
  SumNeighbourCoefficients(FirstCell, LastCell, EquationScheme[eq] == 1);
  if (eq == 5) {
    RelaxScalarEquation(FirstCell, LastCell, KinenRelaxation, Ckinen, false);
    RelaxDeadEndTurbulence(FirstCell, LastCell, KinenRelaxation, Ckinen, false);
  } else {
    RelaxScalarEquation(FirstCell, LastCell, EpsilonRelaxation, Cepsilon, true);
    RelaxDeadEndTurbulence(FirstCell, LastCell, EpsilonRelaxation, Cepsilon, true);
  }
  if (nested) CoupleNestedBlockTerms();
  EquationResidual(false);
}

// Whether k (5) or epsilon (6) takes FinishAndSolveInOneRegion: the finishing on the team,
// nothing between it and the sweeps (no nested-block terms, no correction), the chunked
// sweeps on the equation's own field.
bool OneRegion(int eq, bool finish_parallel, int n) {
  if (!finish_parallel || !ChunkedSweepsSolve()) return false;
  if (eq == 5 && NestedCouplingIs(kNestedTurbulenceTerms)) return false;
  if (K5[eq] == 10 && MultigridCorrections()) return false;
  if (EveryOrFirst(K5[eq], 1, n)) return false;
  return Cf == (eq == 5 ? Ckinen : Cepsilon);
}

// TurbulenceFinishing(eq, true) and SolveCurrentEquationAtLeast(floor) in one region: the
// first wait of the sweeps ends the finishing. The same numbers as the two steps.
void FinishAndSolveInOneRegion(int eq, double floor) {
  const GaussSeidelChunksRecord sweeps = ChunkedSweepsRecord(&floor);
  FinishSumRecord rec{0.0};
#pragma omp parallel
  {
    if (eq == 5) FinishKEquationParallel(&rec);
    else FinishEpsEquationParallelAfter(&rec, HoldEpsilonCells);
    SolveGaussSeidelChunks(&sweeps);
  }
  MaxResidual[eq] = 0.0;
  AddChunkedResidual(rec.sum);
}

// k finished, corrected, solved and kept at or above F 138. The floor goes with the sweeps
// unless the nested blocks' coupling or the debug lines of a cell come between them.
void FinishAndSolveK(int n, bool finish_parallel) {
  const double kmin = F138_1;
  const bool between = NestedCouplingIs(kNestedTurbulenceAfterSolve) || (Iter.load() == F218_1 + 1 && cellno != 0 && n < 3);
  if (!between && OneRegion(5, finish_parallel, n)) {
    FinishAndSolveInOneRegion(5, kmin);
    StampTiming(22);
    StampTiming(23);
    StampTiming(24);
    return;
  }
  TurbulenceFinishing(5, finish_parallel);
  if (K5[5] == 10 && MultigridCorrections()) MultigridCorrection();
  if (EveryOrFirst(K5[5], 1, n)) BlockCorrection();
  StampTiming(22);
  if (between || Cf != Ckinen) {
    SolveCurrentEquation();
    StampTiming(23);
    if (NestedCouplingIs(kNestedTurbulenceAfterSolve)) CoupleNestedBlocks();
    if (Iter.load() == F218_1 + 1 && cellno != 0 && n < 3) BugtrapCell(n);
    const int first = FirstCell, last = LastCell;
#pragma omp parallel for schedule(static) if (NoThreads > 0)
    for (int c = first; c <= last; ++c) Ckinen[c] = std::max(Ckinen[c], kmin);
  } else {
    SolveCurrentEquationAtLeast(kmin);
    StampTiming(23);
  }
  StampTiming(24);
}

// Epsilon finished, corrected, solved (F 186 1: by columns) and kept at or above its floor.
void FinishAndSolveEpsilon(int n, bool finish_parallel) {
  if (F186Option != 1 && OneRegion(6, finish_parallel, n)) {
    FinishAndSolveInOneRegion(6, kEpsilonFloor);
    return;
  }
  TurbulenceFinishing(6, finish_parallel);
  if (K5[6] == 10 && MultigridCorrections()) MultigridCorrection();
  if (EveryOrFirst(K5[6], 1, n)) BlockCorrection();
  if (F186Option == 1 || Cf != Cepsilon) {
    if (F186Option == 1) SolveVerticalTdma();
    else SolveCurrentEquation();
    const int first = FirstCell, last = LastCell;
#pragma omp parallel for schedule(static) if (NoThreads > 0)
    for (int c = first; c <= last; ++c) Cepsilon[c] = std::max(Cepsilon[c], kEpsilonFloor);
  } else {
    SolveCurrentEquationAtLeast(kEpsilonFloor);
  }
}

// k and epsilon of the two inner iterations before the present one, in a steady run. The
// point-implicit turbulence sources (production explicit, dissipation through the central
// coefficient with the previous k and epsilon) overshoot where they outweigh convection and
// diffusion unless the relaxation damps them: with the k and epsilon relaxation much above
// 0.7 such cells can settle into a flip-flop between two states, one each inner iteration.
// The fields then repeat every second iteration and the residuals stay at the same values
// for thousands of iterations though nothing converges. What is kept here lets the end of an
// unconverged run say so.
struct TurbulenceHistory {
  std::vector<double> k1, e1, k2, e2;  // at the start of the present and the previous step
  int kept = 0;                        // steps kept so far, counted up to 2
};
TurbulenceHistory History;
const RunStartReset kFreshRun([] { History = TurbulenceHistory(); });

// Makes room for the copies of k and epsilon of the present step and returns where they go
// (null when none are kept); the start of k copies them (TurbulenceStart).
bool KeepTurbulenceHistory(double** k, double** eps) {
  *k = *eps = nullptr;
  if (Transient() || SedimentComputed() || NoCells <= 0) return false;
  TurbulenceHistory& h = History;
  h.k2.swap(h.k1);
  h.e2.swap(h.e1);
  h.k1.resize(static_cast<size_t>(NoCells) + 1);
  h.e1.resize(static_cast<size_t>(NoCells) + 1);
  h.kept = std::min(h.kept + 1, 2);
  *k = h.k1.data();
  *eps = h.e1.data();
  return true;
}

// A value alternates when it moved by more than 0.1 % in the last iteration and is back, to
// within 1 % of that move, where it was two iterations ago.
bool Alternates(double now, double one_back, double two_back) {
  const double step = std::fabs(now - one_back);
  return step > 1e-3 * std::fabs(now) && std::fabs(now - two_back) < 0.01 * step;
}

}  // namespace

}  // namespace flowdriver

void ReportAlternatingTurbulence() {
  const flowdriver::TurbulenceHistory& h = flowdriver::History;
  const size_t size = static_cast<size_t>(NoCells) + 1;
  if (h.kept < 2 || h.k1.size() != size || h.k2.size() != size) return;
  int count = 0, worst = 0;
  double largest = 0.0;
  for (int c = 1; c <= NoCells; ++c) {
    const bool eps = flowdriver::Alternates(Cepsilon[c], h.e1[c], h.e2[c]);
    if (!eps && !flowdriver::Alternates(Ckinen[c], h.k1[c], h.k2[c])) continue;
    ++count;
    const double step = std::fabs(Cepsilon[c] - h.e1[c]) / (std::fabs(Cepsilon[c]) + 1e-30);
    if (step > largest) {
      largest = step;
      worst = c;
    }
  }
  if (count == 0) return;
  int i = 0, j = 0;
  CellColumn(worst, &i, &j);
  int column = 1;
  const int layer = CellLayerInColumn(worst, &column);
  Log("k and epsilon alternate between two states from one iteration to the next in %d cells, so the residuals "
      "repeat without falling; the largest swing is in cell %d (column i=%d, j=%d, cell %d of %d from the bed): "
      "epsilon %e and %e, k %e and %e\n",
      count, worst, i, j, layer, column, Cepsilon[worst], h.e1[worst], Ckinen[worst], h.k1[worst]);
  // Relaxed above the default, the swing is the iteration's own and lower factors let it settle.
  // At or below the default it is not: on a bank with k at its lower limit epsilon went on
  // flipping between its floor and 6.5e-5 under 0.5 and 0.5, so lowering them is no cure.
  if (std::max(KinenRelaxation, EpsilonRelaxation) > 0.5 + 1e-12) {
    Log("The relaxation factors of k and epsilon (K 3 fifth and sixth values, %g and %g) are too large for the "
        "turbulence sources of these cells; lower values, such as the default 0.5, let them settle\n",
        KinenRelaxation, EpsilonRelaxation);
    return;
  }
  Log("The relaxation factors of k and epsilon (K 3 fifth and sixth values, %g and %g) are not above the default "
      "0.5, so the swing does not come from too large a relaxation: the turbulence of these cells has no steady "
      "state under this turbulence model on this grid; the field there is one of the two states, not a solution. "
      "A finer grid around the cell named, or a transient run, shows whether the flow there settles\n",
      KinenRelaxation, EpsilonRelaxation);
}

namespace flowdriver {

void TurbulenceSteps(int n) {
  double *keep_k, *keep_eps;
  KeepTurbulenceHistory(&keep_k, &keep_eps);
  // k.
  EquationNo = 5;
  Cf_old = Ckinen_old;
  if (F208Option > 0) Cf_older = Ckinen_old;
  if (TurbDensFlag > 0) {
    StratAlpha = F82_3;
    StratBeta = F82_4;
  }
  StampTiming(18);
  Cxvel[0] = Cyvel[0] = Czvel[0] = 0.0;
  Cf = Ckinen;
  const bool kparallel = !SerialPhase(6);
  KeepStrainProduction();
  TurbulenceStart(5, !kparallel, keep_k, keep_eps);
  StampTiming(19);
  ApplyInflowBoundary();
  StampTiming(20);
  if (F115Option > 0) ApplyVegetation();
  if (NoNestSurf > 0) ApplyNestedBoundary();
  if (F96_1 == 1) AddMarkedCellDamping();
  if (Wind[0] > 1e-10) AddWindStress(5);
  StampTiming(21);
  Cf = Ckinen;
  const bool finish_parallel = !SerialPhase(10, true);
  FinishAndSolveK(n, finish_parallel);

  // Epsilon.
  EquationNo = 6;
  Cf = Cepsilon;
  Cf_old = Cepsilon_old;
  if (F208Option > 0) Cf_older = Cepsilon_old;
  ReuseStrainProduction();
  TurbulenceStart(6, SerialPhase(7));
  ForgetStrainProduction();
  ApplyInflowBoundary();
  if (F115Option > 0) ApplyVegetation();
  if (NoNestSurf > 0) ApplyNestedBoundary();
  if (F96_1 == 1) AddMarkedCellDamping();
  if (Wind[0] > 1e-10) AddWindStress(6);
  Cf = Cepsilon;
  FinishAndSolveEpsilon(n, finish_parallel);
  if (Iter.load() == F218_1 + 1 && cellno != 0 && n < 3) BugtrapCell(n);
}

void WaterQualityStep(int n) {
  FirstCell = 1;
  LastCell = NoCells;
  FirstSurface = 1;
  LastSurface = NoSurfaces;
  if (NoNestSurf > 0 && CellNearest)
    for (int c = 1; c <= NoCells; ++c) {
      const int nb = CellNearest[c];
      if (nb < 1 || nb > NoCells) continue;
      Cxvel[c] = Cxvel[nb];
      Cyvel[c] = Cyvel[nb];
      Czvel[c] = Czvel[nb];
      Ckinen[c] = Ckinen[nb];
      Cepsilon[c] = Cepsilon[nb];
      Cpres[c] = Cpres[nb];
      Cgamma[c] = Cgamma[nb];
    }
  EquationNo = 8;
  ComputeEddyViscosity(1, NoCells);
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  ComputeCoefficients(FirstSurface, LastSurface);
  if (!Cwq) return;
  for (int m = 0; m < NoConstituents; ++m) {
    if (!Cwq[m]) continue;
    // The scheme of the equation numbered last (8 for the first two constituents); the
    // scheme table is read up to equation 9, so later constituents take that of 8.
    const int scheme_eq = (m <= 1 || 8 + m - 1 > 9) ? 8 : 8 + m - 1;
    const bool second = scheme_eq <= kMaxEquationNo && EquationScheme[scheme_eq] == 1;
    for (int c = 1; c <= NoCells; ++c) Cap[c] = Csource[c] = 0.0;
    AddNeighbourSums(second, false);
    EquationNo = 8 + m;
    if (NoNestSurf > 0) ApplyNestedBoundary();
    AddScalarSources();
    if (Transient() && Cwq_old && Cwq_old[m]) {
      Cf_old = Cwq_old[m];
      for (int c = 1; c <= NoCells; ++c) {
        const double a = 1000.0 * Cvolume[c] / TimeStep;
        Cap[c] += a;
        Csource[c] += a * Cf_old[c];
      }
    }
    Cf = Cwq[m];
    SolveCurrentEquation();
    SolveCurrentEquation();
  }
  if (WaterOnly() && P9Option != 0 && n == NoInnerIter && Multiple(Iter.load(), P9Option)) WriteCompres();
}

void PressureEquationStep(int n) {
  (void)n;
  EquationNo = 1;
  ComputeEddyViscosity(FirstCell, LastCell);
  ComputeCoefficients(FirstSurface, LastSurface);
  double* pseudo[3] = {F171Work1, F171Work2, F171Work3};
  double* vel[3] = {Cxvel, Cyvel, Czvel};
  double* old[3] = {Cxvel_old, Cyvel_old, Czvel_old};
  double* older[3] = {Cxvel_older, Cyvel_older, Czvel_older};
  if (!pseudo[0] || !pseudo[1] || !pseudo[2]) {
    Log("The F 171 pressure equation needs its work arrays\n");
    EndProcess(1);
  }
  for (int comp = 1; comp <= 3; ++comp) {
    if (comp == 3 && F69Option4 != 0) continue;
    EquationNo = comp;
    Cf_old = old[comp - 1];
    if (F208Option > 0) Cf_older = older[comp - 1];
    if (comp > 1 && EquationScheme[comp] != EquationScheme[comp - 1]) ComputeCoefficients(FirstSurface, LastSurface);
    double* phi = vel[comp - 1];
    Cf = phi;
    for (int c = FirstCell; c <= LastCell; ++c) Cap[c] = Csource[c] = 0.0;
    ApplyWallLaws(FirstCell, LastCell);
    ApplyInflowBoundary();
    if (F115Option > 0) ApplyVegetation();
    if (F498_1 == 1) AddBedFormDrag();
    if (F181Option > 0) AddGravityTerms(comp, FirstCell, LastCell);
    if (NoNestSurf > 0) ApplyNestedBoundary();
    if (comp != 3 && Wind[0] > 1e-10) AddWindStress(comp);
    if (F67Option == 1 && BuoyancyOn == 0) AddBaroclinicForces();
    if (BuoyancyOn == 1 && comp == 3) AddTemperatureBuoyancy();
    if (CoriolisOn == 1) AddCoriolisTerms();
    if (F74_1 == 0 && Transient()) AddTransientTerm(FirstCell, LastCell);
    if (F96_1 == 1) AddMarkedCellDamping();
    AddNeighbourSums(EquationScheme[comp] == 1, false);
    for (int c = FirstCell; c <= LastCell; ++c) {
      Cap[c] *= InvVelocityRelaxation;
      Csource[c] += (1.0 - VelocityRelaxation) * phi[c] * Cap[c];
    }
    if (comp == 1)
      for (int c = FirstCell; c <= LastCell; ++c) {
        if (!(Cap[c] >= 1e-30 && Cap[c] <= 1e20)) CapErrorExit(c);
        CinvAp[c] = 1.0 / Cap[c];
      }
    if (F74_1 != 0 && Transient()) AddTransientTerm(FirstCell, LastCell);
    const bool second = EquationScheme[comp] == 1 && Caee && Caww && Cann && Cass && Catt && Cabb;
    double* out = pseudo[comp - 1];
    for (int c = FirstCell; c <= LastCell; ++c) {
      double s = Cae[c] * phi[Ccelle[c]] + Caw[c] * phi[Ccellw[c]] + Can[c] * phi[Ccelln[c]] + Cas[c] * phi[Ccells[c]] +
                 Cat[c] * phi[Ccellt[c]] + Cab[c] * phi[Ccellb[c]];
      if (second) {
        auto far = [](const int* a, int c) { const int x = a[c]; return x ? a[x] : 0; };
        s += Caee[c] * phi[far(Ccelle, c)] + Caww[c] * phi[far(Ccellw, c)] + Cann[c] * phi[far(Ccelln, c)] +
             Cass[c] * phi[far(Ccells, c)] + Catt[c] * phi[far(Ccellt, c)] + Cabb[c] * phi[far(Ccellb, c)];
      }
      out[c] = (s + Csource[c]) * CinvAp[c];
    }
    if (VelocityReconstructionCoupling()) {
      // No momentum step forms the residual of the component: it is taken here, with the
      // pressure force of the last iteration, so convergence is not declared while the
      // velocities still change.
      AddPressureForces(FirstCell, LastCell);
      EquationResidual(false);
    }
  }
  if (F69Option4 != 0) {
    // W comes from continuity: its pseudo-velocity is the current W, with no pressure part.
    for (int c = FirstCell; c <= LastCell; ++c) pseudo[2][c] = Czvel[c];
  }
  // The source: the mass imbalance of the velocities that the pressure of the last iteration
  // would give, the pseudo-velocities plus their pressure-gradient part, with the fluxes
  // formed as every other flux of the driver (Rhie-Chow coupling, its faces beside a
  // boundary included). Plain pseudo-velocity fluxes lack the Rhie-Chow term and the
  // interpolated pressure part of cells with different 1/a_p; the pressure then balances
  // fluxes other than those the momentum step and the correction see, and the iteration
  // stops at a defect of about one percent of the discharge instead of converging.
  AddPressureVelocities(pseudo, 1.0);
  double* su = Cxvel;
  double* sv = Cyvel;
  double* sw = Czvel;
  Cxvel = pseudo[0];
  Cyvel = pseudo[1];
  Czvel = pseudo[2];
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  Cxvel = su;
  Cyvel = sv;
  Czvel = sw;
  AddPressureVelocities(pseudo, -1.0);
  EquationNo = 4;
  Cf = Cpres;
  ComputePressureCorrectionCoefficients();
  ComputePressureCorrectionSource();
  if (NoNestSurf > 0) ApplyNestedBoundary();
  for (int c = FirstCell; c <= LastCell; ++c)
    Cap[c] = std::max(Can[c] + Cas[c] + Cae[c] + Caw[c] + Cat[c] + Cab[c] + InterfaceListSum(c, false), 1e-10);
  // Continuity residual of the predicted velocities: with F 171 4 no correction step forms
  // one, and convergence must not be declared on the momentum and turbulence residuals alone.
  MaxResidual[4] = 0.0;
  ComputeResidual(FirstCell, LastCell);
  // Those fluxes hold the pressure of the last iteration; the equation for the pressure
  // itself takes that coupling back into the source, so the solved pressure is the last one
  // plus the correction that balances them.
  for (int c = FirstCell; c <= LastCell; ++c) Csource[c] += Cap[c] * Cpres[c] - NeighbourTerms(Cpres, c);
  if (EveryOrFirst(K5[4], 1, n)) BlockCorrection();
  SolveCurrentEquation();
  Cf = EntryCf;
}

void VelocityReconstruction() {
  double* pseudo[3] = {F171Work1, F171Work2, F171Work3};
  double* vel[3] = {Cxvel, Cyvel, Czvel};
  for (int comp = 1; comp <= 3; ++comp) {
    if (comp == 3 && F69Option4 != 0) continue;
    std::copy(pseudo[comp - 1] + FirstCell, pseudo[comp - 1] + LastCell + 1, vel[comp - 1] + FirstCell);
  }
  AddPressureVelocities(vel, 1.0);
  EquationNo = 4;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  // The continuity residual takes in the discharges of the inflow and outflow groups: no
  // flux crosses a boundary face, so the net outflow alone would count the discharge once
  // at the inlet and once at the outlet and never fall below twice the inflow.
  ComputePressureCorrectionSource();
  EquationResidual(false);
}

}  // namespace flowdriver
