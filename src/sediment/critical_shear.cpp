#include "sediment/critical_shear.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "control/control_table.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "sediment/column.h"

namespace {

constexpr double kWaterWeight = 9810.0; // specific weight of water, N/m3

// Thickness of layer l of bed cell b.
double Thickness(int l, int b) { return BSedDistrib[l][0][b]; }
double Fraction(int l, int s, int b) { return BSedDistrib[l][s][b]; }

// The angle alpha over the friction angle phi; a bed without slope has none of it whatever phi.
double AngleRatio(double alpha, double phi) { return alpha <= 0.0 ? 0.0 : alpha / phi; }

// Mean cosine of the bed slope over the columns within F 204 metres of c: west from c and
// east from its east neighbour weighted by the half lengths in i, south from c and north from
// its north neighbour weighted by the half lengths in j.
double AveragedBedCosine(int c) {
  double sum = 0.0, dist_sum = 0.0;
  auto walk = [&](int start, const int* next, const double* half, int limit) {
    double dist = 0.0;
    int steps = 0;
    for (int cell = start; cell > 0 && cell <= NoCells && dist < F204_1 && steps <= limit; cell = next[cell], ++steps) {
      const int f = Csurfb[cell];
      if (f <= 0 || f > NoSurfaces) break;
      sum += Fvec_z[f] * half[cell];
      dist += 2.0 * half[cell];
    }
    dist_sum += dist;
  };
  walk(c, Ccellw, Cidist, inumber + 2);
  walk(Ccelle[c], Ccelle, Cidist, inumber + 2);
  walk(c, Ccells, Cjdist, jnumber + 2);
  walk(Ccelln[c], Ccelln, Cjdist, jnumber + 2);
  return sum / (0.5 * dist_sum + 1e-20);
}

// Slope factor of options 1 to 4: the grain on a slope of angle alpha, with the flow at
// cosine beta to the steepest descent, and h_phi = 1 / tan of the friction angle.
double SlopeFactorAngle(double S, double beta, double h_phi, double lower) {
  const double alpha = std::acos(Limit(S, -1.0, 1.0));
  const double sa = std::sin(alpha), ca = std::cos(alpha), ta = std::tan(alpha);
  const double a = sa * beta * h_phi;
  const double root = std::sqrt(std::max(a * a + ca * ca * (1.0 - (ta * h_phi) * (ta * h_phi)), 0.01));
  return std::max(root - a, lower);
}

}  // namespace

double ShieldsParameter(int curve, double Re) {
  if (curve == 0) {
    if (Re > 500.0) return 0.0624927;
    if (Re < 0.2) return 0.6;
    const double x = std::log10(Re);
    return std::pow(10.0, -0.99863612 - 0.92539586 * x + 0.54283631 * x * x - 0.084544063 * x * x * x);
  }
  const double R = Limit(Re, 0.01, 100000.0);
  const double e = std::exp(-0.015 * R);
  switch (curve) {
    case 1:
      return 0.03 * (1.0 - 0.699 * e) + 0.075 / (0.5 + R);
    case 2:
      return 0.075 * (1.0 - 0.699 * e) + 0.028 / (1.2 + R);
    default:
      return 0.0475 * (1.0 - 0.699 * e) + 0.188 / (R + 1.0);
  }
}

double CosAngle2D(double a, double b, double c, double d) {
  return (a * c + b * d) / (std::sqrt((a * a + b * b) * (c * c + d * d)) + 1e-20);
}

double HidingFactor(int b, int s, double d50, int L) {
  const double Ds = SedimentSize[s];
  const bool several = NoSizes > 1;
  if (F169_1 == 2 && several) {
    if (NoLayers == 2) return d50 > 0.0 ? std::pow(Ds / d50, F169_2) : 1.0;
    if (NoLayers > 2) {
      // Mean diameter of the top layers down to the averaging thickness of F 106.
      double weighted = 0.0, thick = 0.0;
      for (int l = L; l >= 1; --l) {
        double mean = 0.0;
        for (int i = 1; i <= NoSizes; ++i) mean += Fraction(l, i, b) * SedimentSize[i];
        weighted += Thickness(l, b) * mean;
        thick += Thickness(l, b);
        if (thick > LayerThickness) break;
      }
      const double dm = weighted / (thick + 1e-30);
      return dm > 0.0 ? std::pow(Ds / dm, F169_2) : 1.0;
    }
    return 1.0;
  }
  if (F169_1 == 4) {
    double exposed = 0.0, sheltered = 0.0;
    if (NoLayers == 2 && several) {
      for (int i = 1; i <= NoSizes; ++i) {
        const double Di = SedimentSize[i], f = Fraction(L, i, b);
        exposed += f * Ds / (Di + Ds);
        sheltered += f * Di / (Di + Ds);
      }
    } else if (NoLayers > 2) {
      double thick = 0.0;
      for (int l = L; l >= 1; --l) {
        const double t = Thickness(l, b);
        for (int i = 1; i <= NoSizes; ++i) {
          const double Di = SedimentSize[i], f = Fraction(l, i, b);
          exposed += t * f * Ds / (Di + Ds);
          sheltered += t * f * Di / (Di + Ds);
        }
        thick += t;
        if (thick > LayerThickness) break;
      }
    } else {
      return 1.0;
    }
    // A layer without material has no mixture to hide in.
    if (exposed <= 0.0) return 1.0;
    return std::pow(exposed / (sheltered + 1e-30), F169_2);
  }
  return 1.0;
}

// The slope factor when an option of F 182 applies at bed cell b: true and K set; otherwise
// false and K = 1.
static bool SlopeFactorApplies(int b, int c, int n_dry, double* K) {
  *K = 1.0;
  const int option = F182Option;
  if (option < 1 || option > 10) return false;
  // Less loose material than one coarsest grain: the bed is not a grain heap.
  if (Thickness(1, b) + Thickness(0, b) <= SedimentSize[1]) return false;
  if (option % 2 == 0 && n_dry <= 0) return false;
  const int f = Csurfb[c];
  if (f <= 0 || f > NoSurfaces) return false;

  double up = F109Value1, down = F109Value2, lower = F109Value3;
  if ((option == 1 || option == 2) && F274Option > 1 && Bbedangle1 && Bbedangle2 && Bbedangle3) {
    up = Bbedangle1[b];
    down = Bbedangle2[b];
    lower = Bbedangle3[b];
  }
  const double beta = CosAngle2D(Fvec_x[f], Fvec_y[f], Cxvel[c], Cyvel[c]);
  const double q = (beta + 1.0) / 2.0;
  const double h_phi = (1.0 - q) * up + q * down;
  const double alpha = std::acos(Limit(Fvec_z[f], -1.0, 1.0));
  switch (option) {
    case 1:
    case 2: {
      const double S = F204_1 >= 1e-7 ? AveragedBedCosine(c) : Fvec_z[f];
      *K = SlopeFactorAngle(S, beta, h_phi, lower);
      break;
    }
    case 3:
    case 4:
      *K = SlopeFactorAngle(Fvec_z[f], beta, h_phi, lower);
      break;
    case 5:
    case 6: {
      const double phi = std::atan(1.0 / h_phi);
      const double ab = std::fabs(beta);
      const double k = 0.954 * std::pow(std::max(1.0 - ab * AngleRatio(alpha, phi), 0.0), 0.745) *
                       std::pow(std::max(1.0 - (1.0 - ab) * AngleRatio(alpha, phi), 0.0), 0.372);
      *K = std::min(std::max(k, lower), 1.0);
      break;
    }
    case 7:
    case 8:
      *K = std::max(std::cos(alpha) * std::sqrt(std::max(1.0 - std::tan(alpha) * h_phi, 0.0)), lower);
      break;
    default: {
      const double phi = std::atan(up);
      const double k = std::pow(std::max(1.0 - AngleRatio(alpha, phi), 0.0), 0.372);
      *K = std::min(std::max(k, lower), 1.0);
      break;
    }
  }
  return true;
}

double SlopeFactor(int b, int c, int n_dry) {
  double K = 1.0;
  SlopeFactorApplies(b, c, n_dry, &K);
  return K;
}

CriticalShear CriticalShearStress(int b, int c, int s, double tau, double d50, int L, int n_dry) {
  CriticalShear r;
  const double Ds = SedimentSize[s];
  const double gp = SedimentDensity - 1.0;
  const double ustar = std::sqrt(0.001 * std::max(tau, 0.0));
  const double theta = CriticalShields > 0.0 ? std::fabs(CriticalShields)
                                             : ShieldsParameter(F251_1, ustar * Ds / kWaterViscosity);
  r.factor = theta * gp * kWaterWeight;
  r.tau_c = r.factor * Ds + 1e-20;
  if (F84Option == 7) {
    // Mixed beds with fines: one critical shear for every size, from the d50 of the bed.
    const double theta50 = ShieldsParameter(0, ustar * d50 / kWaterViscosity);
    r.tau_c = theta50 * d50 * gp * kWaterWeight + 1e-20;
  }
  r.H = HidingFactor(b, s, d50, L);
  r.tau_c *= r.H;
  if (SlopeFactorApplies(b, c, n_dry, &r.K)) r.tau_c = r.factor * Ds * r.K * r.H + 1e-20;

  if (s < static_cast<int>(std::size(CohesiveShear)) && CohesiveShear[s] > 1e-10) r.tau_c += CohesiveShear[s];
  if ((CohesionOption > 0 || F330Count > 0) && Bcohesion) r.tau_c += Bcohesion[L][b];
  if (F411_1 > 1e-20 && n_dry > 0) r.tau_c += F411_1;
  return r;
}

void CheckSedimentFormulaOptions() {
  if (F251_1 > 3) {
    Log("Error in control file: F 251 = %d, there is no Shields curve for this value (0 to 3)\n", F251_1);
    RecordCheck("F 251", {F251_1}).Value(1, Range(0, 3)).Refuse(1);
  }
  if (F476_1 > 3) {
    Log("Error in control file: F 476 = %d, there is no bed-form height formula for this value (0 to 3)\n", F476_1);
    RecordCheck("F 476", {F476_1}).Value(1, Range(0, 3)).Refuse(1);
  }
}
