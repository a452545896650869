/*
 * Turns the density difference between two stacked cells into a damping factor for vertical
 * diffusion and a buoyancy gradient, and separately fills the neighbour coefficients of the
 * displacement equations. Both stratification functions go through StackDistance and
 * DensityDifference, so they share one sign: negative means the upper cell is lighter. StratAlpha
 * and StratBeta are shared state that must hold the current equation's values before
 * StratificationFactor is called. The displacement part uses none of this and works surface by
 * surface.
 */
#include "solver/density.h"

#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/run_start.h"
#include "model/sediment_options.h"
#include "solver/coefficients_sides.h"

// With both at zero the factor is (1 + 0)^0 = 1, so nothing is damped until they are set.
double StratAlpha = 0.0;
double StratBeta = 0.0;

namespace {
const RunStartReset kFreshRun([] {
  StratAlpha = StratBeta = 0.0;
});
}  // namespace

namespace {

constexpr double kGravity = 9.81;

bool CellOk(int c) { return c > 0 && c < CellCapacity; }

// Vertical distance between the centres of c1 and c2, bridging one cell between them when
// c2 lies more than one cell number above c1.
double StackDistance(int c1, int c2) {
  // Ckdist is half a cell height, so a bridged cell counts twice: half heights 0.1 and 0.1 around
  // one of 0.2 give 0.1 + 0.1 + 0.4 = 0.6.
  double dz = Ckdist[c1] + Ckdist[c2];
  if (c2 > c1 + 1) {
    const int above = Ccellt[c1];
    if (CellOk(above)) dz += 2.0 * Ckdist[above];
  }
  return dz;
}

// rho(c2) - rho(c1), relative to 1000 kg/m3: from the temperature (first water-quality
// component) without sediment, from the concentration with sediment.
double DensityDifference(int c1, int c2) {
  if (WaterOnly()) {
    if (!Cwq || !Cwq[0]) {
      LogOnce("density-no-temperature",
              "Warning: no water temperature for the density stratification, taken as uniform\n");
      return 0.0;
    }
    return WaterDensity(Cwq[0][c2]) - WaterDensity(Cwq[0][c1]);
  }
  if (!Cconc || !Cconc[0]) return 0.0;
  return (Cconc[0][c2] - Cconc[0][c1]) * SedimentDensity;
}

}  // namespace

double WaterDensity(double t) {
  return 0.9999726 * (1.0 - 9.297173e-6 * std::pow(std::fabs(t - 4.029325), 1.894816));
}

// With drho = -0.001, dz = 0.5 and a time scale of 5 s, Ri is 9.81 * 0.001 / 0.5 * 25 = 0.49;
// StratBeta 10 and StratAlpha -0.5 then give 5.905^-0.5, about 0.41.
double StratificationFactor(int c1, int c2) {
  if (!CellOk(c1) || !CellOk(c2)) return 1.0;
  const double dz = StackDistance(c1, c2);
  if (!(dz > 0.0)) {
    LogOnce("strat-dz", "Warning: zero vertical distance in the stratification factor, cells %d %d\n",
            c1, c2);
    return 1.0;
  }
  const double drho = DensityDifference(c1, c2);
  double length;
  if (F526Option == 1) {
    // A column without a time scale gets 0, which makes Ri 0 and the factor 1.
    const int b = Cbedcell ? Cbedcell[c1] : 0;
    length = (ColumnTimeScale && b > 0 && b < BedCellCapacity) ? ColumnTimeScale[b] : 0.0;
  } else {
    const double du = Cxvel[c1] - Cxvel[c2];
    const double dv = Cyvel[c1] - Cyvel[c2];
    // Despite its name this is a time, distance over velocity difference; a positive F82Value5
    // keeps it finite when both cells move alike.
    length = dz / (std::sqrt(du * du + dv * dv) + F82Value5);
  }
  // fmin drops a denser upper cell, and the test ri > 0 on the next line also turns a NaN into 0.
  const double ri = -kGravity * std::fmin(drho, 0.0) / dz * length * length;
  const double factor = std::pow(1.0 + StratBeta * (ri > 0.0 ? ri : 0.0), StratAlpha);
  if (!std::isfinite(factor)) {
    LogOnce("strat-factor", "Warning: stratification factor not finite between cells %d %d, taken as 1\n",
            c1, c2);
    return 1.0;
  }
  return factor;
}

double BuoyancyGradient(int c1, int c2) {
  if (!CellOk(c1) || !CellOk(c2)) return 0.0;
  const double dz = StackDistance(c1, c2);
  if (!(dz > 0.0)) {
    LogOnce("buoyancy-dz", "Warning: zero vertical distance in the buoyancy gradient, cells %d %d\n",
            c1, c2);
    return 0.0;
  }
  // Not clipped as in the factor, so a stable pair gives a negative value: -0.001 over 0.5 m is
  // -0.0196.
  return kGravity * DensityDifference(c1, c2) / dz;
}

void ComputeElasticCoefficients(int kind, int first, int last) {
  using assembly::PutSide;
  if (!assembly::ClampSurfaceRange(&first, &last)) return;
  Cidist[0] = 0.0;
  Cjdist[0] = 0.0;
  const double e_mod = ElasticModulus;
  const double nu = PoissonRatio;
  if (F259Option == 2) {
    for (int s = first; s <= last; ++s) {
      const int c1 = Fcell1[s], c2 = Fcell2[s];
      const bool interior = c1 > 0 && c2 > 0;
      // A surface with a cell on one side only gets 0, which the tests below turn into a zero side
      // coefficient.
      const double e = interior ? e_mod * Fareas[s] / 2.0 : 0.0;
      const double flux = Fflux[s];
      const int t1 = Ftype1[s], t2 = Ftype2[s];
      if (t1 >= 1 && t1 <= 4) {
        // The flux sign picks the one cell that gets a coefficient: c1 when it is negative, c2
        // when it is positive; the other is given 0.
        PutSide(t1, c1, (e != 0.0 && flux < 0.0) ? e / Fdist1[s] : 0.0);
      } else if (t1 == 6 && c1 > 0) {
        // Cat is written only for kinds 2 and 3 and only where the distance is positive; otherwise
        // it keeps the value it had.
        if (kind == 3) {
          const int above = Ccellt[c1];
          const double dk = Ckdist[c1] + Ckdist[CellOk(above) ? above : 0];
          if (dk > 0.0) Cat[c1] = e_mod * Faz[s] / dk;
        } else if (kind == 2 && flux < 0.0 && Fdist1[s] > 0.0) {
          Cat[c1] = e_mod / 2.0 * std::fabs(Fareay[s]) / Fdist1[s];
        }
      }
      if (t2 >= 1 && t2 <= 4)
        PutSide(t2, c2, (e != 0.0 && flux > 0.0) ? e / Fdist2[s] : 0.0);
      else if (t2 == 5)
        PutSide(5, c2, 0.0);
    }
  } else if (F259Option == 5) {
    if (1.0 + nu == 0.0) {
      LogOnce("elastic-nu", "Error: Poisson ratio -1 gives no elastic coefficients\n");
      return;
    }
    const double shear2 = e_mod / (1.0 + nu);
    for (int s = first; s <= last; ++s) {
      const int c1 = Fcell1[s], c2 = Fcell2[s];
      const double c = (c1 > 0 && c2 > 0) ? Faz[s] * shear2 : 0.0;
      const double d = Fdist1[s] + Fdist2[s];
      const double cd = (c != 0.0 && d > 0.0) ? c / d : 0.0;
      if (Ftype1[s] == 2) PutSide(2, c2, c);
      else if (Ftype1[s] == 1) PutSide(1, c2, c);
      else if (Ftype1[s] == 6) PutSide(6, c1, cd);
      if (Ftype2[s] == 5) PutSide(5, c2, cd);
    }
  } else if (F259Option == 9) {
    // The divisors vanish at ratios of 1 and -1 (q1) and -2 (q2), so these stop before any
    // coefficient is written.
    const double q1 = 1.0 - nu * nu, q2 = nu + 2.0;
    if (q1 == 0.0 || q2 == 0.0) {
      LogOnce("elastic-nu", "Error: Poisson ratio %g gives no elastic coefficients\n", nu);
      return;
    }
    for (int s = first; s <= last; ++s) {
      const int c1 = Fcell1[s], c2 = Fcell2[s];
      const double d = Fdist1[s] + Fdist2[s];
      double m1 = 0.0, m2 = 0.0;
      if (c1 > 0 && c2 > 0 && d > 0.0) {
        m1 = e_mod * Fareas[s] / (q1 * d);
        m2 = e_mod * Fareas[s] / (q2 * d);
      }
      // The larger stiffness goes to the vertical faces for component 3 and to the side faces for
      // the others. With a ratio of 0.3, q1 is 0.91 and q2 is 2.3, so m1 is about 2.5 times m2.
      const double side = EquationNo == 3 ? m2 : m1;
      const double vertical = EquationNo == 3 ? m1 : m2;
      if (Ftype1[s] >= 1 && Ftype1[s] <= 4) PutSide(Ftype1[s], c1, side);
      if (Ftype2[s] >= 1 && Ftype2[s] <= 4) PutSide(Ftype2[s], c2, side);
      if (Ftype1[s] == 6) PutSide(6, c1, vertical);
      if (Ftype2[s] == 5) PutSide(5, c2, vertical);
    }
  }
}
