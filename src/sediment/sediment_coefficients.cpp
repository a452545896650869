#include "sediment/sediment_coefficients.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/run_start.h"
#include "model/turbulence_options.h"
#include "model/slope_options.h"
#include "model/neighbour_options.h"
#include "solver/density.h"
#include "solver/interface_lists.h"

namespace {

bool Valid(int c) { return c >= 1 && c <= NoCells; }

bool SecondOrder() { return EquationScheme[7] == 1; }

bool Vertical(int f) { return Ftype1[f] == 6 || Ftype2[f] == 6; }

// The arrays a routine writes the six sides into (side codes 1 S, 2 E, 3 N, 4 W, 5 B, 6 T).
struct Sides {
  double* a[7];
  double* Side(int code) const { return code >= 1 && code <= 6 ? a[code] : nullptr; }
};

Sides SharedSides() { return {{nullptr, Cas, Cae, Can, Caw, Cab, Cat}}; }
Sides MultiSides(int s) { return {{nullptr, Cas, Cae, Can, Caw, Cabm[s], Catm[s]}}; }
Sides AltSides(int s) { return {{nullptr, Casm[s], Caem[s], Canm[s], Cawm[s], Cabm[s], Catm[s]}}; }

double FaceFlux(int f, double w) { return Vertical(f) ? Fflux[f] - 1000.0 * w * Faz[f] : Fflux[f]; }

// Distance-weighted viscosity of the two cells of surface f.
double Weighted(const double* nu, int f, int P1, int P2, double h) {
  return (Fdist1[f] * nu[P2] + Fdist2[f] * nu[P1]) * h;
}

// The diffusion D of surface f whose face flux is F.
double Diffusion(int f, double F) {
  const int P1 = Fcell1[f], P2 = Fcell2[f];
  if (!Valid(P1) || !Valid(P2)) return 0.0;
  const bool vertical = Vertical(f);
  const double h = 1.0 / (Fdist1[f] + Fdist2[f] + 1e-20);
  double gamma;
  if (DirectionalViscosity())
    gamma = vertical ? F77Value2 : F77Value1;
  else
    gamma = Weighted(vertical ? Cgammav : Cgamma, f, P1, P2, h);
  if (TurbDensFlag == 3 && vertical) gamma = MinGamma;
  const double D0 = Fareas[f] * gamma * h / F12_1;
  const double Pe = std::fabs(F) / (D0 + 1e-20);
  const double pl = std::max(0.0, std::pow(1.0 - 0.1 * std::min(Pe, 20.0), 5.0));
  double g;
  if (SecondOrder())
    g = pl * (vertical ? F76Value2 : F76Value1);
  else
    g = vertical ? pl * F76Value2 : F76Value1;
  if (TurbDensFlag == 1 && vertical) g *= StratificationFactor(P1, P2);
  return std::max(g, MinGamma / (gamma + 1e-20)) * D0;
}

void Put(double* a, int c, double v) {
  if (a && Valid(c)) a[c] = v;
}
void Add(double* a, int c, double v) {
  if (a && Valid(c)) a[c] += v;
}

// Upwind face loop of one size into the given side arrays.
void UpwindLoop(int first, int last, double w, const Sides& sides) {
  for (int f = first; f <= last; ++f) {
    const int P1 = Fcell1[f], P2 = Fcell2[f];
    if (!Valid(P1) && !Valid(P2)) continue;
    const double F = FaceFlux(f, w);
    const double D = Diffusion(f, F);
    Put(sides.Side(Ftype1[f]), P1, D + std::max(-F, 0.0));
    Put(sides.Side(Ftype2[f]), P2, D + std::max(F, 0.0));
  }
}

// 1 - F 61 on the coefficients of every cell (upwind scheme of a transient run).
void NeighbourWeighting(const Sides& sides) {
  if (!(NeighbourWeight > 1e-8 && TimeStep > 1e-8)) return;
  const double k = 1.0 - NeighbourWeight;
  for (int code = 1; code <= 6; ++code) {
    double* a = sides.Side(code);
    if (!a) continue;
    for (int c = 1; c <= NoCells; ++c) a[c] *= k;
  }
}

bool SecondArrays() { return Caee && Caww && Cann && Cass && Catt && Cabb; }

// d = (2a + b) / (a + b), 1 without the far-upwind cell.
double Weight(double a, double b, bool far) { return far ? (2.0 * a + b) / (a + b) : 1.0; }

// One convection case of the second-order scheme: the downwind cell's coefficient toward U
// gains q d, its second-upwind coefficient becomes (1 - d) q, U's coefficient toward UU
// gains q (d - 1).
// The share of the extrapolation (d - 1)(c_U - c_UU) a face takes: all of it where the face value
// stays between the concentrations of the upwind and the downwind cell, so much of it as reaches
// the downwind one where it would pass it, none where the upwind cell is a peak or a trough.
// Extrapolated past its neighbours the face value went below zero at the edge of a deposit
// (a bank beside a dry line, a plume's flank), the solution undershot, and the clipping of the
// undershoots made sediment. The concentrations are those the step starts from.
double Limited(double d, int down, int U, int UU) {
  const double* c = Cconc ? Cconc[1] : nullptr;
  if (!c || !(d > 1.0)) return d;
  const double ext = (d - 1.0) * (c[U] - c[UU]), ahead = c[down] - c[U];
  if (!(ext * ahead > 0.0)) return 1.0;
  return std::fabs(ext) > std::fabs(ahead) ? 1.0 + (d - 1.0) * ahead / ext : d;
}

// The faces of the second pass whose weight the limiter sets, to be limited again on the
// concentrations of each inner iteration.
struct LimitedFace {
  double q, full, used;
  int down, U, UU;
  double *down_coef, *down_second, *up_coef;
};
std::vector<LimitedFace> gLimitedFaces;
const RunStartReset kFreshRun([] {
  gLimitedFaces.clear();
});

void SecondCase(double q, double a, double b, int UU, double* down_coef, double* down_second, int down,
                double* up_coef, int U) {
  const bool far = Valid(UU);
  const double full = Weight(a, b, far);
  const double d = far ? Limited(full, down, U, UU) : 1.0;
  Add(down_coef, down, q * d);
  Put(down_second, down, (1.0 - d) * q);
  if (far) Add(up_coef, U, q * (d - 1.0));
  if (far && full > 1.0 && down_coef && down_second && up_coef && Valid(down))
    gLimitedFaces.push_back({q, full, d, down, U, UU, down_coef, down_second, up_coef});
}

// The second pass of the second-order scheme for surface f (flux F); horizontal_only skips the
// vertical cases.
void SecondOrderConvection(int f, double F, const Sides& sides, bool horizontal_only) {
  const int P1 = Fcell1[f], P2 = Fcell2[f];
  const double q = std::fabs(F);
  if (F < 0.0) {
    // Flow towards P1: P2 is upwind.
    if (!Valid(P1) || !Valid(P2)) return;
    if (Ftype1[f] == 3 && Valid(Ccelln[P1])) {
      const int UU = Ccelln[P2];
      const double b = Valid(UU) ? (Ftype2[f] == 1 ? Cjdist[UU] : Cidist[UU]) : 0.0;
      SecondCase(q, Cjdist[P2], b, UU, sides.Side(3), Cann, P1, sides.Side(3), P2);
    } else if (Ftype1[f] == 6 && Valid(Ccellt[P1]) && !horizontal_only) {
      const int UU = Ccellt[P2];
      SecondCase(q, Ckdist[P2], Valid(UU) ? Ckdist[UU] : 0.0, UU, sides.Side(6), Catt, P1, sides.Side(6), P2);
    } else if (Ftype1[f] == 2 && Valid(Ccelle[P1])) {
      const int UU = Ccelle[P2];
      const double b = Valid(UU) ? (Ftype2[f] == 4 ? Cidist[UU] : Cjdist[UU]) : 0.0;
      SecondCase(q, Cidist[P2], b, UU, sides.Side(2), Caee, P1, sides.Side(2), P2);
    }
    return;
  }
  // Flow towards P2: P1 is upwind.
  if (!Valid(P1) || !Valid(P2)) return;
  if (Ftype2[f] == 5 && Valid(Ccellb[P2]) && !horizontal_only) {
    const int UU = Ccellb[P1];
    SecondCase(q, Ckdist[P1], Valid(UU) ? Ckdist[UU] : 0.0, UU, sides.Side(5), Cabb, P2, sides.Side(5), P1);
  } else if (Ftype2[f] == 1 && Valid(Ccells[P2])) {
    const int UU = Ccells[P1];
    const double b = Valid(UU) ? (Ftype1[f] == 3 ? Cjdist[UU] : Cidist[UU]) : 0.0;
    SecondCase(q, Cjdist[P1], b, UU, sides.Side(1), Cass, P2, sides.Side(Ftype1[f] == 3 ? 1 : 4), P1);
  } else if (Ftype2[f] == 4 && Valid(Ccellw[P2])) {
    const int UU = Ccellw[P1];
    const double b = Valid(UU) ? (Ftype1[f] == 2 ? Cidist[UU] : Cjdist[UU]) : 0.0;
    SecondCase(q, Cidist[P1], b, UU, sides.Side(4), Caww, P2, sides.Side(Ftype1[f] == 2 ? 4 : 1), P1);
  }
}

void SecondOrderLoop(int first, int last, double w, const Sides& sides) {
  gLimitedFaces.clear();
  for (int f = first; f <= last; ++f) {
    const int P1 = Fcell1[f], P2 = Fcell2[f];
    if (!Valid(P1) && !Valid(P2)) continue;
    const double F = FaceFlux(f, w);
    const double D = Diffusion(f, F);
    // A face with a cell on one side only (the water surface, the bed) has no upwind pair to
    // extrapolate from, and the second pass leaves it alone: it keeps the upwind coefficient.
    // At the surface that coefficient is the settling of the top cell (w times the face's
    // plan area) that every cell below passes on to the next: without it the top cells kept
    // their sediment while the cells below took it in, and a wash load made as much sediment
    // as it laid on the bed.
    const bool one_cell = !Valid(P1) || !Valid(P2);
    Put(sides.Side(Ftype1[f]), P1, D + (one_cell ? std::max(-F, 0.0) : 0.0));
    Put(sides.Side(Ftype2[f]), P2, D + (one_cell ? std::max(F, 0.0) : 0.0));
  }
  if (!SecondArrays()) return;
  for (int f = first; f <= last; ++f) {
    if (!Valid(Fcell1[f]) && !Valid(Fcell2[f])) continue;
    SecondOrderConvection(f, FaceFlux(f, w), sides, false);
  }
}

void ClampRange(int* first, int* last) {
  *first = std::max(*first, 1);
  *last = std::min(*last, NoSurfaces);
}

}  // namespace

void SedimentCoefficients(int first, int last) {
  ClampRange(&first, &last);
  const Sides sides = SharedSides();
  if (SecondOrder()) {
    SecondOrderLoop(first, last, FallVelocity[1], sides);
  } else {
    UpwindLoop(first, last, FallVelocity[1], sides);
    NeighbourWeighting(sides);
  }
  if (MultiNeighbourGrid()) ComputeInterfaceCoefficients();
}

void SedimentCoefficientsMulti(int first, int last) {
  ClampRange(&first, &last);
  for (int s = 1; s <= NoSizes; ++s) {
    const Sides sides = MultiSides(s);
    if (SecondOrder()) {
      SecondOrderLoop(first, last, FallVelocity[s], sides);
    } else {
      UpwindLoop(first, last, FallVelocity[s], sides);
      NeighbourWeighting(sides);
    }
  }
  if (MultiNeighbourGrid()) ComputeInterfaceCoefficients();
}

void SedimentCoefficientsAlt(int first, int last) {
  ClampRange(&first, &last);
  if (SecondOrder()) return;
  for (int s = 1; s <= NoSizes; ++s) UpwindLoop(first, last, FallVelocity[s], AltSides(s));
}

void SedimentSlopeTerms(int first, int last) {
  ClampRange(&first, &last);
  for (int s = 1; s <= NoSizes; ++s) {
    const Sides sides = AltSides(s);
    for (int f = first; f <= last; ++f) {
      const int P1 = Fcell1[f], P2 = Fcell2[f];
      if (!Valid(P1) || !Valid(P2) || Valid(Ccellb[P1]) || Valid(Ccellb[P2])) continue;
      const double slope =
          ((Czcenter[P2] - Ckdist[P2]) - (Czcenter[P1] - Ckdist[P1])) / (Fdist1[f] + Fdist2[f]);
      if (!(std::fabs(slope) > 0.01)) continue;
      const double ux = 0.5 * (Cxvel[P1] + Cxvel[P2]), uy = 0.5 * (Cyvel[P1] + Cyvel[P2]);
      const double u = std::sqrt(ux * ux + uy * uy);
      const double k = 0.5 * (Ckinen[P1] + Ckinen[P2]);
      const double theta = std::max(300.0 * k, 0.0) / ((SedimentDensity - 1.0) * SedimentSize[s] * 9810.0);
      const double theta2 = SlopeTermsRawShields() ? theta : 0.4 * theta + 0.06;
      double E = F78Value / std::sqrt(theta2) * slope;
      // The limit bounds the slope factor's size, whichever way the bed falls: the sign of E
      // only says which cell of the surface is the higher one (it turns with the numbering of
      // the two cells), and a bound on the rise alone let the downhill transport of a surface
      // numbered from its lower cell grow without limit where the same surface numbered from
      // its higher cell was held at the velocity, so a bed and its mirror image parted.
      if (SlopeTermsLimited()) E = std::clamp(E, -1.0, 1.0);
      const double G = -1000.0 * Fareas[f] * u * E;
      if (Ftype1[f] >= 1 && Ftype1[f] <= 4) {
        Add(sides.Side(Ftype1[f]), P1, std::max(-G, 0.0));
        Add(Capm[s], P2, std::max(-G, 0.0));
      }
      if (Ftype2[f] >= 1 && Ftype2[f] <= 4) {
        Add(sides.Side(Ftype2[f]), P2, std::max(G, 0.0));
        Add(Capm[s], P1, std::max(G, 0.0));
      }
    }
  }
}

void SedimentCoefficientTerms(int first, int last) {
  ClampRange(&first, &last);
  const Sides sides = SharedSides();
  const bool second = SecondOrder() && SecondArrays();
  auto diffusion = [](int f) {
    const int P1 = Fcell1[f], P2 = Fcell2[f];
    if (!Valid(P1) || !Valid(P2)) return 0.0;
    const double h = 1.0 / (Fdist1[f] + Fdist2[f] + 1e-20);
    const double gamma = DirectionalViscosity() ? F77Value1 : Weighted(Cgamma, f, P1, P2, h);
    return Fareas[f] * gamma * h * std::max(F76Value1, MinGamma / (gamma + 1e-20));
  };
  if (second)
    for (int f = first; f <= last; ++f) {
      if (Vertical(f)) continue;
      for (int c : {Fcell1[f], Fcell2[f]})
        for (double* a : {Caee, Caww, Cass, Cann}) Put(a, c, 0.0);
    }
  for (int f = first; f <= last; ++f) {
    if (Vertical(f)) continue;
    const int P1 = Fcell1[f], P2 = Fcell2[f];
    if (!Valid(P1) && !Valid(P2)) continue;
    const double D = diffusion(f), F = Fflux[f];
    const int t1 = Ftype1[f], t2 = Ftype2[f];
    if (t1 >= 1 && t1 <= 4) Put(sides.Side(t1), P1, second ? D : D + std::max(-F, 0.0));
    if (t2 >= 1 && t2 <= 4) Put(sides.Side(t2), P2, second ? D : D + std::max(F, 0.0));
  }
  if (second) {
    // The horizontal faces are limited anew on the turned fluxes; the vertical ones keep theirs.
    std::erase_if(gLimitedFaces, [](const LimitedFace& f) { return f.down_second != Catt && f.down_second != Cabb; });
    for (int f = first; f <= last; ++f)
      if (!Vertical(f) && (Valid(Fcell1[f]) || Valid(Fcell2[f]))) SecondOrderConvection(f, Fflux[f], sides, true);
  }
}

void LimitSecondOrderAgain(double* central, double* held, const int* bed_of) {
  for (LimitedFace& f : gLimitedFaces) {
    const double d = Limited(f.full, f.down, f.U, f.UU);
    const double change = f.q * (d - f.used);
    if (change == 0.0) continue;
    f.used = d;
    f.down_coef[f.down] += change;
    f.down_second[f.down] -= change;
    f.up_coef[f.U] += change;
    // The upwind cell lets out the more; a bottom cell held at capacity books it in its bed.
    if (central && central[f.U] < 1e29) central[f.U] += change;
    if (held && bed_of) {
      const int b = bed_of[f.U];
      if (b >= 1 && b <= NoBedCells && Bcellb[b] == f.U) held[b] += change;
    }
  }
}
