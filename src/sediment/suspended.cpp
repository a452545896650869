// The suspended-sediment equation and its coupling to the bed. For each size s, with c_s the
// volume concentration `Cconc`[s] and w_s its fall velocity (S data set, `FallVelocity`):
//   d(rho c_s)/dt + div(rho (U - w_s e_z) c_s) = div((mu_t / Sc) grad c_s)
// rho = 1000 kg/m3 (coefficients in kg/s of water; a sediment mass is c times that times the
// relative density F 11). Discretised per cell P as a_P c_P = sum a_nb c_nb + b: the
// morphology loop assembles the face coefficients (sediment/sediment_coefficients.cpp) as
// for momentum but with the face flux F_f - rho w_s A_z,f on vertical-flux faces and the
// diffusivity mu_t / Sc (Sc = F 12), upwind or second-order upwind by K 6 of equation 7, and
// adds the time term: a_P = sum a_nb + rho V / dt, b = rho V / dt c_old + inflow sources.
// The faces at the water surface and the bed carry no water, only the settling, which
// enters a_P: the top cell loses rho w A_z c_P to the cell below, and in the bottom cell the
// same term is the deposition rho w A_z c_P into the bed. This file solves the equation for F 4
// (second value) inner iterations and couples the bottom cell of every column to the bed,
// by F 37 (tau = 300 k, the bed shear rho C_mu^0.5 k of the wall law):
// - F 37 1 (SolveConcLimited*): the bottom cell is fixed at the capacity concentration
//   c_eq f_s (`Bconc` times the size's fraction in the active layer), not below the value
//   with no pick-up, N / (rho w A_z + a), and not above what the bed can give in the step,
//   (M phi / dt + N) / a, with N the neighbour sum and a the bottom cell's central
//   coefficient.
// - F 37 2 (SedimentIterations*): the bottom cell is free and gains the pick-up
//   E = min(rho w A_z c_eq f_s, M phi / dt + rho w A_z c_P) as a source, M the sediment of
//   the active layer (F 160 averaged with the neighbours, deeper layers where the shear
//   reaches them) and phi the solid fraction F 26; no pick-up below the cohesive shear F 131.
//   F 304 takes max(c_eq f_s, c_P), F 484 shares the capacity between the sizes.
// - F 37 3 (SedimentSolverV3): the same pick-up with the composition of the layers the step
//   erodes, and the bed change (D - E) dt / (rho phi A_bed) of every column renewed after each
//   iteration (computeBedmove).
// The net exchange with the bed is thus rho w A_z c_P - E per size; the bed change it gives
// is the Exner balance written at the head of morphology/bed_change.cpp.
#include "sediment/suspended.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "grid/nested.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "model/nested_options.h"
#include "model/slope_options.h"
#include "model/neighbour_options.h"
#include "morphology/erosion_limit.h"
#include "sediment/bed_exchange.h"
#include "sediment/bed_layers.h"
#include "sediment/sediment_coefficients.h"
#include "sediment/sediment_state.h"
#include "solver/gauss_seidel.h"
#include "solver/pressure_state.h"
#include "solver/sediment_fractions.h"

namespace {

constexpr double kFixed = 1e30;          // central coefficient of a fixed cell
constexpr double kLowerShearRatio = 485.595;  // tau / D below which a deeper layer is not reached

bool ValidCell(int c) { return c >= 1 && c <= NoCells; }
double At(const double* f, int c) { return ValidCell(c) ? f[c] : 0.0; }

int FirstBed() { return std::max(FirstBedCell, 1); }
int LastBed() { return std::min(LastBedCell, NoBedCells); }

// Bottom cell of bed cell b, 0 when the column has none.
int Bottom(int b) {
  const int c = Bcellb[b];
  return ValidCell(c) ? c : 0;
}

double Fraction(int layer, int s, int b) { return BSedDistrib[layer][s][b]; }
double Thickness(int layer, int b) { return BSedDistrib[layer][0][b]; }

// Bed face area of the bottom cell c.
double BedFaceArea(int c) {
  const int f = Csurfb[c];
  return f >= 1 && f <= NoSurfaces ? Faz[f] : 0.0;
}

// Sum of coefficient x value over the consecutive cells of one F 137 list of cell c.
double ListSum(const int* count, int* const* cells, double* const* coef, int c, const double* f) {
  if (!count || !cells || !coef) return 0.0;
  const int n = std::min(count[c], InterfaceWidth);
  double sum = 0.0;
  for (int k = 0; k < n; ++k) {
    const int m = cells[c][0] + k;
    if (ValidCell(m)) sum += coef[c][k] * f[m];
  }
  return sum;
}

double NeighbourSum(int s, int b, int c) { return BottomNeighbourSum(s, b, c, MultiNeighbourGrid()); }

// What layer 1 (and, with several layers, the deeper layers) of bed cell b can supply of size
// s, kg of bulk layer volume x 1000; `weighted` allows the F 160 mean over the neighbours.
double PlainSupply(int s, int b) {
  const double f = NoSizes == 1 ? 1.0 : Fraction(1, s, b);
  return Barea[b] * Thickness(1, b) * f * 1000.0;
}

double Supply(int s, int b, int c) {
  if (NoSizes == 1) return PlainSupply(s, b);
  double M;
  if (F160_1 != 0) {
    double sum = 4.0 * PlainSupply(s, b), weights = 4.0;
    auto add = [&](int cell, double w) {
      if (!ValidCell(cell)) return;
      const int nb = Cbedcell[cell];
      if (nb < 1 || nb > NoBedCells) return;
      sum += w * PlainSupply(s, nb);
      weights += w;
    };
    const int e = Ccelle[c], w = Ccellw[c], n = Ccelln[c], so = Ccells[c];
    add(e, 2.0);
    add(n, 2.0);
    add(so, 2.0);
    add(w, 2.0);
    auto diagonal = [&](int a, const int* via_a, int d, const int* via_d) {
      int cell = ValidCell(a) ? via_a[a] : 0;
      if (!ValidCell(cell)) cell = ValidCell(d) ? via_d[d] : 0;
      add(cell, 1.0);
    };
    diagonal(e, Ccells, so, Ccelle);  // south-east
    diagonal(w, Ccelln, n, Ccellw);   // north-west
    diagonal(w, Ccells, so, Ccellw);  // south-west
    diagonal(e, Ccelln, n, Ccelle);   // north-east
    M = sum / weights;
  } else {
    M = PlainSupply(s, b);
  }
  if (NoLayers > 2) {
    const double tau = 300.0 * Ckinen[c];
    for (int L = 2; L < NoLayers; ++L) {
      if (tau < kLowerShearRatio * SedimentSize[1] && Fraction(L, 1, b) > 0.01) break;
      if (NoSizes >= 2 && tau < kLowerShearRatio * SedimentSize[2] && Fraction(L, 2, b) > 0.01) break;
      M += Barea[b] * Thickness(L, b) * Fraction(L, s, b) * 1000.0;
    }
  }
  return M;
}

// Capacity share of size s at bed cell b.
double CapacityFraction(int s, int b) {
  if (NoSizes == 1) return Bconc[1][b] * Fraction(1, 1, b);
  const int L = NoLayers == 2 ? 1 : std::clamp(BlayerTop[b], 0, NoLayers);
  return Bconc[s][b] * Fraction(L, s, b);
}

bool NoErosion(int s, double tau) {
  return s <= 20 && CohesiveShear[s] > 1e-10 && tau < CohesiveShear[s];
}

double* CentralRow(int s) { return NoSizes == 1 ? Cap : Capm[s]; }
double* SourceRow(int s) { return NoSizes == 1 ? Csource : Csourcem[s]; }

void FixBottomCell(int s, int c, double v) {
  Cconc[s][c] = v;
  CentralRow(s)[c] = kFixed;
  SourceRow(s)[c] = v * kFixed;
}

void IterationText(const char* fmt, int i) {
  char text[64];
  std::snprintf(text, sizeof text, fmt, i);
  SetStatusText(text);
}

void Clip(int s) {
  double* f = Cconc[s];
  for (int c = std::max(FirstCell, 1); c <= std::min(LastCell, NoCells); ++c)
    if (f[c] < 1e-30) f[c] = 0.0;
}

// Solves size s (one size with the ordinary solver, several with the per-size rows) and clips.
void SolveSize(int s) {
  CurrentSize = s;
  Cf = Cconc[s];
  if (NoSizes == 1)
    SolveCurrentEquation();
  else
    SolveSedimentFraction(s);
  Clip(s);
}

void Transfer(int s) { TransverseSlopeTransfer(s); }

bool TransferNow(int i) {
  return (SlopeTransportIs(kSlopeTransferFirst) && i == 1) || (SlopeTransportIs(kSlopeTransferHalfway) && i == F4_2 / 2);
}

void CoupleSize(int s) {
  Cf = Cconc[s];
  CoupleNestedBlocks();
}

// F 37 1: the bottom cell fixed between the no-pick-up value and what the bed can give.
void LimitBottomCells(int s) {
  const double dt = TimeStep;
  const double w = FallVelocity[s];
  for (int b = FirstBed(); b <= LastBed(); ++b) {
    const int c = Bottom(b);
    if (!c) continue;
    const double a = Bcapm[s][b];
    const double N = NeighbourSum(s, b, c);
    const double A = BedFaceArea(c);
    const double tau = 300.0 * Ckinen[c];
    double upper = (Supply(s, b, c) * SolidFraction / dt + N) / a;
    if (NoErosion(s, tau)) upper = N / (a + 1e-20);
    const double lower = N / (w * A * 1000.0 + a);
    double v = std::max(lower, std::min(upper, CapacityFraction(s, b)));
    if (v < 1e-30) v = 0.0;
    FixBottomCell(s, c, v);
  }
}

}  // namespace

// The second-order scheme's limiter follows the concentrations of the inner iterations: on
// those the step starts from alone, a front that the step moves undershot and the clipping made
// sediment.
void LimitAgain(int i, bool held) {
  if (i == 0 || EquationScheme[7] != 1 || NoSizes != 1) return;
  LimitSecondOrderAgain(Cap, held ? Bcapm[1] : nullptr, Cbedcell);
}

void SolveConcLimitedOneSize() {
  for (int i = 0; i < F4_2; ++i) {
    IterationText("Iter, %d   ", i);
    LimitAgain(i, true);
    SolveSize(1);
    LimitBottomCells(1);
  }
}

namespace {

// The suspended sediment of size s in the cells (m3 of sediment).
double SuspendedVolume(int s) {
  double m = 0.0;
  for (int c = std::max(FirstCell, 1); c <= std::min(LastCell, NoCells); ++c) m += std::fabs(Cconc[s][c]) * Cvolume[c];
  return m;
}

// Solves size s with its bottom cells held by pass, until a further pass moves the suspension by
// less than a part in 1e10 (at most kLimitedPasses passes). The bed of each column takes what its
// bottom cell's row receives less what it lets out at the concentrations the rows end with; the
// rows above a bottom cell that the last limit moved were left short of their sources by that
// much, and it was in neither the water nor the bed.
constexpr int kLimitedPasses = 400;

void SettleLimitedSize(int s) {
  const int first = std::max(FirstCell, 1), last = std::min(LastCell, NoCells);
  std::vector<double> before(static_cast<size_t>(std::max(last, 0)) + 1, 0.0);
  for (int pass = 0; pass < kLimitedPasses; ++pass) {
    for (int c = first; c <= last; ++c) before[c] = Cconc[s][c];
    SolveSize(s);
    LimitBottomCells(s);
    double moved = 0.0;
    for (int c = first; c <= last; ++c) moved += std::fabs(Cconc[s][c] - before[c]) * Cvolume[c];
    if (!(moved > 1e-10 * SuspendedVolume(s))) return;
  }
}

// The same for the free bottom cells of F 37 2, whose pick-up the last inner iteration fixed
// before its solve: the bed takes what the bottom cells settle at the concentrations the rows end
// with and that pick-up.
void SettleFreeSize(int s) {
  const int first = std::max(FirstCell, 1), last = std::min(LastCell, NoCells);
  std::vector<double> before(static_cast<size_t>(std::max(last, 0)) + 1, 0.0);
  for (int pass = 0; pass < kLimitedPasses; ++pass) {
    for (int c = first; c <= last; ++c) before[c] = Cconc[s][c];
    SolveSize(s);
    double moved = 0.0;
    for (int c = first; c <= last; ++c) moved += std::fabs(Cconc[s][c] - before[c]) * Cvolume[c];
    if (!(moved > 1e-10 * SuspendedVolume(s))) return;
  }
}

}  // namespace

void SolveConcLimitedSizes() {
  for (int i = 0; i < F4_2; ++i) {
    IterationText("Iter, %d   ", i);
    for (int s = 1; s <= NoSizes; ++s) {
      if (TransferNow(i)) Transfer(s);
      if (i == F4_2 - 1) {
        SettleLimitedSize(s);
      } else {
        SolveSize(s);
        LimitBottomCells(s);
      }
    }
  }
}

void SedimentIterationsSingleSize() {
  const double dt = TimeStep, w = FallVelocity[1];
  for (int i = 0; i < F4_2; ++i) {
    const bool last = i == F4_2 - 1;
    for (int b = FirstBed(); b <= LastBed(); ++b) {
      const int c = Bottom(b);
      if (!c) continue;
      const double c1 = Cconc[1][c], A = BedFaceArea(c);
      double limit = Barea[b] * Thickness(1, b) * 1000.0 * SolidFraction / dt + c1 * w * A * 1000.0;
      if (NoErosion(1, 300.0 * Ckinen[c])) limit = 0.0;
      const double x = F304_1 == 1 ? std::max(c1, Bconc[1][b]) : Bconc[1][b];
      const double p = std::min(limit, w * A * 1000.0 * x);
      Csource[c] = p + Bsource[1][b];
      if (last) Bsource[1][b] = p;
    }
    IterationText("Iter, %d   ", i);
    LimitAgain(i, false);
    if (SlopeTransportIs(kSlopeTransferHalfway) && i == F4_2 / 2) Transfer(1);
    if (NestedCouplingIs(kNestedSedimentBeforeSolve)) CoupleSize(1);
    SolveSize(1);
  }
  if (NestedCouplingIs(kNestedSedimentAfterSolve)) CoupleSize(1);
}

double CapacitySharingFactor(int b) {
  const int c = Bottom(b);
  if (!c) return 1.0;
  double sum = 0.0;
  for (int s = 1; s <= NoSizes; ++s)
    if (Bconc[s][b] > 1e-8) sum += Cconc[s][c] / Bconc[s][b];
  return sum > 0.02 && sum < 1.0 ? 1.0 / sum : 1.0;
}

void SedimentIterationsV2() {
  const double dt = TimeStep;
  for (int i = 0; i < F4_2; ++i) {
    const bool last = i == F4_2 - 1;
    IterationText(" Sediment iter %d         ", i);
    for (int s = 1; s <= NoSizes; ++s) {
      const double w = FallVelocity[s];
      for (int b = FirstBed(); b <= LastBed(); ++b) {
        const int c = Bottom(b);
        if (!c) continue;
        if (F484_1 == 2) {
          double total = 1e-30;
          for (int k = 1; k <= NoSizes; ++k) total += Cconc[k][c];
          Cconc[0][c] = total;
        }
        const double cs = Cconc[s][c], A = BedFaceArea(c);
        double limit = Supply(s, b, c) * SolidFraction / dt + cs * w * A * 1000.0;
        if (NoErosion(s, 300.0 * Ckinen[c])) limit = 0.0;
        double O = CapacityFraction(s, b);
        if (F484_1 == 1)
          O *= CapacitySharingFactor(b);
        else if (F484_1 == 2)
          O = std::max(O, cs / Cconc[0][c] * Bconc[s][b]);
        else if (F484_1 == 3)
          O = Bconc[s][b];
        double x = O;
        if (F304_1 == 1)
          x = std::max(O, cs);
        else if (F304_1 >= 2)
          x = std::min(std::max(O, cs), Bconc[s][b]);
        double p = std::min(limit, w * A * 1000.0 * x);
        if (p < 1e-30) p = 0.0;
        Csourcem[s][c] = Bsource[s][b] + p;
        if (last) Bsource[s][b] = p;
      }
    }
    for (int s = 1; s <= NoSizes; ++s) {
      if (TransferNow(i)) Transfer(s);
      if (last)
        SettleFreeSize(s);
      else
        SolveSize(s);
    }
  }
  if (NestedCouplingIs(kNestedSedimentAfterSolve))
    for (int s = 1; s <= NoSizes; ++s) CoupleSize(s);
}

namespace {

struct SideSlopeGain {
  int s, from, to;
  double rate;
  double given = 0.0;  // kg/s in the source of `to` during the present solve
};
std::vector<SideSlopeGain> gSideSlopeGains;
const RunStartReset kFreshRun([] {
  gSideSlopeGains.clear();
});

}  // namespace

void ClearSideSlopeGains() { gSideSlopeGains.clear(); }

void ApplySideSlopeGains(int s, int sign) {
  for (SideSlopeGain& g : gSideSlopeGains) {
    if (g.s != s) continue;
    if (sign > 0) g.given = g.rate * Cconc[s][g.from];
    Csourcem[s][g.to] += sign * g.given;
  }
}

void AddSideSlopeGain(int s, int from, int to, double rate) {
  if (s < 1 || s > NoSizes || !ValidCell(from) || !ValidCell(to) || !(rate > 0.0)) return;
  gSideSlopeGains.push_back({s, from, to, rate});
}

namespace {

// The per-size rows of an inner iteration, solved on until a further pass moves the
// suspension by less than a part in 1e10 (at most kSettlePasses passes). The bed of each column
// takes what its bottom cell settles and picks up at the concentrations the rows end with; an
// unsettled solve left each size's rows short of their sources, and that much sediment was in
// neither the water nor the bed: a drawn bed with a bank beside a dry line (29 x 8 points, three
// sizes of 0.5 / 0.2 / 0.1 mm, 50 steps of 10 s) ended with size 2 at 95 % of its limit and its
// mirror image at 119 % (-13), the rows of 50 inner iterations 0.1 to 0.2 kg short each step.
constexpr int kSettlePasses = 400;

double SuspendedMass(int s) {
  double m = 0.0;
  for (int c = std::max(FirstCell, 1); c <= std::min(LastCell, NoCells); ++c) m += std::fabs(Cconc[s][c]) * Cvolume[c];
  return m;
}

void SolveRows(int s) {
  ApplySideSlopeGains(s, 1);
  if (SizeSlopeTerms())
    SolveSedimentFractionFull(s);
  else
    SolveSedimentFraction(s);
  ApplySideSlopeGains(s, -1);
}

void SettleRows(int s) {
  const int first = std::max(FirstCell, 1), last = std::min(LastCell, NoCells);
  std::vector<double> before(static_cast<size_t>(last) + 1, 0.0);
  for (int pass = 0; pass < kSettlePasses; ++pass) {
    for (int c = first; c <= last; ++c) before[c] = Cconc[s][c];
    SolveRows(s);
    double moved = 0.0;
    for (int c = first; c <= last; ++c) moved += std::fabs(Cconc[s][c] - before[c]) * Cvolume[c];
    if (!(moved > 1e-10 * SuspendedMass(s))) return;
  }
}

}  // namespace

double SedimentSolverV3() {
  const double a = LayerThickness > 0.0 ? LayerThickness : *std::max_element(SedimentSize + 1, SedimentSize + NoSizes + 1);
  const double dt = TimeStep;
  for (int b = FirstBed(); b <= LastBed(); ++b) {
    Bedmove[b] = 0.0;
    for (int s = 1; s <= NoSizes; ++s) Bupflux[s][b] = 0.0;
  }
  std::vector<double> q(NoSizes + 1, 0.0);
  for (int i = 0; i < F4_2; ++i) {
    IterationText("Iter, %d   ", i);
    double previous = 0.0;
    for (int b = FirstBed(); b <= LastBed(); ++b) {
      const int c = Bottom(b);
      if (!c) continue;
      double T = 0.0;
      for (int l = 0; l <= std::clamp(BlayerTop[b], 0, NoLayers); ++l) T += Thickness(l, b);
      double e = F447_1 != 0 ? BedChangeLimit(b, a, previous) : Bedmove[b] - a;
      previous = e;
      e = std::max(e, -T);
      ErodedComposition(b, q.data(), e);
      double Q = 1e-30;
      for (int s = 1; s <= NoSizes; ++s) Q += q[s];
      const double A = BedFaceArea(c), tau = 300.0 * Ckinen[c];
      for (int s = 1; s <= NoSizes; ++s) {
        const double w = FallVelocity[s], cs = Cconc[s][c];
        double H = cs * w * A * 1000.0;
        const double D = q[s] * Barea[b] * 1000.0 / dt;
        H = F441_1 == 1 ? H + D : std::max(D, H);
        if (Bedmove[b] < 0.0) {
          if (NoErosion(s, tau)) H = 0.0;
          if (CohesionOption == 2 && Bcohesion && tau < Bcohesion[std::clamp(BlayerTop[b], 0, NoLayers)][b]) H = 0.0;
        }
        double K = q[s] / Q * Bconc[s][b];
        if (F304_1 > 0) K = std::max(K, cs);
        if (F304_1 >= 2) K = std::min(K, Bconc[s][b]);
        double p = std::min(H, w * A * 1000.0 * K);
        if (p < 1e-30) p = 0.0;
        Csourcem[s][c] = Bsource[s][b] + p;
        Bupflux[s][b] = p;
      }
    }
    // Every inner iteration's rows are settled, not only the last one's: the next iteration takes
    // its decisions from the bed change these concentrations give (a column that rose by more
    // than the reference thickness has no bed left within reach and picks up nothing), and rows
    // left after a fixed number of sweeps are short by what the sweeps' order leaves, which is
    // not the same on a bed and on its mirror image. On a drawn bed with a bank and a dry line
    // (25 x 7 points, sizes 0.5 / 0.2 / 0.1 mm, F 134 3, steps of 10 s) a column beside the bank
    // near the outflow rose 5.0001e-4 m in the first iteration of step 18 on the bed and 4.9979e-4
    // m on its image, about the reference of 5e-4 m; each kept its side through the 49 iterations
    // that followed (no pick-up and 7.4e-4 m on the bed, pick-up and 2.6e-4 m on the image) and
    // the two images ended 4.2e-4 m of bed movement apart at that point.
    for (int s = 1; s <= NoSizes; ++s) {
      if (SlopeTransportIs(kSlopeTransferFirst) && i == 1) Transfer(s);
      CurrentSize = s;
      Cf = Cconc[s];
      SettleRows(s);
      Clip(s);
    }
    BedchangeMassStep = 0.0;
    for (int b = FirstBed(); b <= LastBed(); ++b) computeBedmove(b);
  }
  BedchangeMassTotal += BedchangeMassStep;
  return BedchangeMassTotal;
}

double BottomNeighbourSum(int s, int b, int c, bool lists) {
  const double* f = Cconc[s];
  const double aT = NoSizes == 1 ? Cat[c] : Catm[s][c];
  double N = Can[c] * At(f, Ccelln[c]) + Cas[c] * At(f, Ccells[c]) + Caw[c] * At(f, Ccellw[c]) +
             Cae[c] * At(f, Ccelle[c]) + aT * At(f, Ccellt[c]) + Bsource[s][b];
  if (lists)
    N += ListSum(Cnbno_e, Cnbcell_e, Cae_k, c, f) + ListSum(Cnbno_w, Cnbcell_w, Caw_k, c, f) +
         ListSum(Cnbno_n, Cnbcell_n, Can_k, c, f) + ListSum(Cnbno_s, Cnbcell_s, Cas_k, c, f);
  // The second-order scheme brings the cell the sediment of the cells one further on too (its
  // second-upwind coefficients, negative).
  if (NoSizes == 1 && EquationScheme[7] == 1 && Caee && Caww && Cann && Cass && Catt && Cabb) {
    auto second = [&](const int* nb) {
      const int n = nb[c];
      return ValidCell(n) ? At(f, nb[n]) : 0.0;
    };
    N += Caee[c] * second(Ccelle) + Caww[c] * second(Ccellw) + Cann[c] * second(Ccelln) + Cass[c] * second(Ccells) +
         Catt[c] * second(Ccellt) + Cabb[c] * second(Ccellb);
  }
  return N;
}

void sumConcGridMove() {
  for (int s = 1; s <= NoSizes; ++s) {
    double sum = 1e-30;
    for (int c = 1; c <= NoCells; ++c) sum += Cconc[s][c] * Cvolume[c];
    ConcMassTotal[s] = sum;
  }
}

void scaleConcGridMove2() {
  for (int s = 1; s <= NoSizes; ++s) {
    double S = 1e-30;
    for (int c = 1; c <= NoCells; ++c) {
      S += Cconc[s][c] * Cvolume[c];
      if (std::isnan(S)) LogAndExit(-99, "Error in scaleConcGridMove2, l=%d\n\n", s);
    }
    double f = ConcMassTotal[s] / S;
    if (F448Option > 0) {
      const double d = SizeMassDefect[s];
      const double g = d > -0.1 && d < 0.1 ? 1.0 + d : d <= -0.1 ? 0.9 : 1.1;
      // The grid's factor keeps the suspended mass; what the correction's own factor adds to it
      // (or takes from it) came through no boundary and left no bed, and is booked as such.
      SizeCorrectionMass[s] += (g - 1.0) * f * (S - 1e-30) * 1000.0 * SedimentDensity;
      f *= g;
    }
    for (int c = 1; c <= NoCells; ++c) {
      Cconc[s][c] *= f;
      if (Cconc_old) Cconc_old[s][c] *= f;
    }
  }
}

void SelectBlockRange(int group) {
  const int nb = std::min(NoBlocks, kBlockTableSize - 1);
  if (G25Count == 0) {
    const bool special_last = nb >= 1 && BlockTable[nb].special != 0;
    if (!special_last || nb < 2) {
      FirstCell = FirstSurface = FirstBedCell = 1;
      LastCell = NoCells;
      LastSurface = NoSurfaces;
      LastBedCell = NoBedCells;
      for (int n = 1; n <= nb; ++n) BlockTable[n].active = BlockTable[n].gridlevel == 0;
    } else {
      const BlockRecord& before = BlockTable[nb - 1];
      FirstCell = FirstSurface = FirstBedCell = 1;
      LastCell = before.lastcell;
      LastSurface = before.lastsurface;
      LastBedCell = before.lastbed;
      for (int n = 1; n < nb; ++n) BlockTable[n].active = BlockTable[n].gridlevel == 0;
      BlockTable[nb].active = 0;
    }
    return;
  }
  // A group that no block carries is skipped by the caller; the ranges stay as they were.
  SelectMarkedBlocks([group](int n) { return n <= G25Count && G25Flags[n] == group; });
}

bool SelectMarkedBlocks(const std::function<bool(int)>& member) {
  bool any = false;
  for (int n = 1; n <= std::min(NoBlocks, kBlockTableSize - 1); ++n) {
    BlockRecord& r = BlockTable[n];
    r.active = member(n) ? 1 : 0;
    if (!r.active) continue;
    if (!any) {
      FirstCell = r.firstcell;
      FirstSurface = r.firstsurface;
      FirstBedCell = r.firstbed;
      any = true;
    }
    LastCell = r.lastcell;
    LastSurface = r.lastsurface;
    LastBedCell = r.lastbed;
  }
  if (!any) FirstCell = 0;
  return any;
}

double SedimentTimeStepFromDischarge() {
  const double q = GroupDischarge[1];
  // Without a discharge the formula has no finite value: the previous step stays.
  if (!(q > 1e-20)) {
    LogOnce("sediment-step-no-discharge", "No discharge in group 1: the sediment time step stays %lf s\n",
            std::max(TimeStep, F350_2));
    TimeStep = std::max(TimeStep, F350_2);
    return TimeStep;
  }
  TimeStep = std::max(F350_1 * std::pow(1000.0 * F350_3 / q, F350_4), F350_2);
  return TimeStep;
}
