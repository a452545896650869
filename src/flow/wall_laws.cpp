/*
 * Turns the friction of solid walls into Cap and Csource entries of the velocity, k and epsilon
 * equations. ApplyWallLaws chooses the path: the compact laws when F305_1 is 1, a separate set for
 * one turbulence model, otherwise shear face by face followed by the near-wall turbulence terms. A
 * face is a wall when its Fflagflow is -1. The face-by-face and compact paths first clear both
 * arrays in cells with a wall face, so they must run before other terms are added to those cells.
 */
#include "flow/wall_laws.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "control/params.h"
#include "flow/flow_state.h"
#include "flow/near_wall.h"
#include "flow/turbulence_sources.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/turbulence_options.h"

namespace {

const char* const kRoutine = "ApplyWallLaws";

// Viscous sublayer: C = 31.62 q A / y+ (the viscous coefficient 0.001 A / y when y+ is 0).
double ViscousC(double q, double yplus, double A, double y) {
  // 31.62 is the root of 1000, so 31.62 q is density times shear velocity. With y+ = u* y 1e6 the
  // first form reduces to the second, and the two agree as long as q and y+ come from the same k.
  return yplus > 0.0 ? 31.62 * q * A / yplus : 0.001 * A / y;
}

// Adds the coefficient C of wall face s to cell c: implicit on the whole velocity component,
// the normal part returned in the source. Side faces count only the horizontal parts.
void AddShear(int c, int s, double C, bool side) {
  const double nx = Fvec_x[s], ny = Fvec_y[s], nz = Fvec_z[s];
  double un = Cxvel[c] * nx + Cyvel[c] * ny;
  if (!side) un += Czvel[c] * nz;
  double nc = 0.0;
  switch (EquationNo) {
    case 1: nc = nx; break;
    case 2: nc = ny; break;
    case 3: nc = side ? 0.0 : nz; break;
    default: break;
  }
  Cap[c] += C;
  // Together with Cap this leaves -C (u - un n), drag on the flow along the wall only. For U at a
  // wall with normal (1, 0, 0) the two parts cancel; the sign of the normal does not matter, as it
  // enters twice.
  Csource[c] += C * un * nc;
}

// Along-wall pressure gradient |p_a - p_b| / (4 d_a); false when a neighbour is missing.
bool AlongWallGradient(int c, char side, double* gp) {
  // Takes the two neighbours along the wall, not across it. With cells of equal size their centres
  // lie four half lengths apart, hence the divisor below.
  int a, b;
  double da;
  if (side == 'E' || side == 'W') {
    a = Ccelln[c];
    b = Ccells[c];
    da = Cjdist[c];
  } else {
    a = Ccelle[c];
    b = Ccellw[c];
    da = Cidist[c];
  }
  if (a <= 0 || b <= 0) return false;
  *gp = std::fabs(Cpres[a] - Cpres[b]) / (4.0 * da);
  return true;
}

double HalfLength(int c, char side) {
  if (side == 'E' || side == 'W') return Cidist[c];
  if (side == 'S' || side == 'N') return Cjdist[c];
  return Ckdist[c];
}

// Extra bed friction of a single-cell column thinner than F 397 (third value) x ks (F 397
// first value 1): it holds back the flow in very thin columns.
void ThinColumnFriction(int c, int s) {
  if (F397_1 != 1 || Ccellt[c] != 0) return;
  const double y = std::min(Ckdist[c], 1000.0), ks = Croughness[c];
  if (!(y < F397_3 * ks)) return;
  // Equals 0.01 ks / y, so 0.1 for y / ks = 0.1, and the cap of 1 acts below y / ks = 0.01. Above
  // that ratio y cancels and the friction is 1e5 ks per unit area; below it, it shrinks with y.
  const double r = std::pow(10.0, -std::log10(y / ks) - 2.0);
  Cap[c] += Fareas[s] * 1000.0 * y * 1e-6 / 1e-10 * std::min(1.0, r);
}

}  // namespace

// The returned C times the velocity is the shear force on the face, in general 31.62 q A / u+. The
// laws differ only in how they find u+, and an unknown law gives 0.
double WallShearCoefficient(int c, int s, char side, const WallConstants& w) {
  const double kappa = w.kappa;
  const double d = HalfLength(c, side);
  const double y = std::min(d, 1000.0);
  const double kl = LimitedK(c);
  const double ustar = ShearVelocity(c, w);
  // Uses k without the lower limit, unlike q below, so y+ can be 0 while q is not; ViscousC
  // handles that case.
  const double yplus = ustar * y * 1e6;
  const double q = std::sqrt(w.S * kl);
  const double A = Fareas[s];
  const bool wallside = side == 'E' || side == 'W' || side == 'S' || side == 'N';
  const int law = F15_1;
  switch (law) {
    case 0:
    case 11:
    case 19: {
      if (wallside) {
        double gp = 0.0;
        const bool both = AlongWallGradient(c, side, &gp);
        const double P = (F273_1 == 1 && both) ? gp * y : 0.0;
        const double qf = std::sqrt(w.S * kl + P);
        double ke = kappa;
        if (F273_1 == 4 && both) {
          // Pressure gradient made dimensionless with viscosity, density and the cube of the shear
          // velocity. It moves kappa from 0.4 at pp = 0 through 0.5 at pp = 1 towards 0.6.
          const double pp = 3.16228e-5 / (qf * qf * qf) * gp;
          ke = (0.6 * pp + 0.4) / (pp + 1.0);
        }
        if (law == 19) {
          if (yplus < 11.63) return ViscousC(qf, yplus, A, y);
          return 31.62 * qf * ke * A / std::log(9.0 * yplus);
        }
        if (F397_1 == 3 && yplus < 11.63) return ViscousC(qf, yplus, A, y);
        // Limiting the logarithm to F139_1 x ke is the same as limiting u+ to F139_1. Without it
        // the logarithm would be 0 at y = roughness / 30 and negative closer to the wall.
        const double L = std::max(std::log(30.0 * y / w.roughness), F139_1 * ke);
        return 31.62 * qf * ke * A / L;
      }
      if (side == 'T') {
        if (F397_1 == 3 && yplus < 11.63) return ViscousC(q, yplus, A, y);
        if (F397_1 == 5 && Cgamma[c] < 0.0011) return law == 19 ? ViscousC(q, yplus, A, y) : 0.001 * A / y;
        const double L = std::max(std::log(30.0 * y / w.roughness), F139_1 * kappa);
        return 31.62 * q * kappa * A / L;
      }
      const double ks = Croughness[c];
      if (law == 19) {
        if (F397_1 == 3 && yplus < 11.63) return ViscousC(q, yplus, A, y);
        return 31.62 * q * kappa * A / std::max(std::log(30.0 * y / ks), F139_1 * kappa);
      }
      double up = std::max(std::log(30.0 * y / ks) / kappa, F139_1);
      if (F397_1 == 4 && y < F397_3 * ks) up = y / (F397_3 * ks) * w.ln30;
      if (F397_1 == 6 && y < 0.5 * ks) up = std::max(up, 11.5 * y / ks + 1.0);
      const double conc = BedConcentration(c);
      // Sediment raises u+ and so lowers the friction; a concentration of 0.1 gives the factor
      // 1.25. Laws 8 and 9 reach a similar effect by dividing kappa by this factor.
      if (F494_1 == 1 && conc > 0.0) up *= 1.0 + 2.5 * conc;
      if (F397_1 == 3 && yplus < 11.63) return ViscousC(q, yplus, A, y);
      return 31.62 * q * A / up;
    }
    case 5:
      if (yplus < 11.626) return ViscousC(q, yplus, A, y);
      return 31.62 * q * kappa * A / std::log(9.0 * yplus);
    case 8:
    case 9: {
      const double ks = Croughness[c];
      const double usl = std::sqrt(w.S * kl * 0.001);
      const double yp = ustar * d * 1e6;
      const bool bed = side == 'B';
      const double kb = (bed && F494_1 == 1) ? kappa / (1.0 + 2.5 * BedConcentration(c)) : kappa;
      double up = CebeciBradshaw(yp, usl, ks, kb);
      if (law == 9 && bed) {
        const double un = Cxvel[c] * Fvec_x[s] + Cyvel[c] * Fvec_y[s] + Czvel[c] * Fvec_z[s];
        // The clamp bounds the correction: for up = 10 the next line gives 20 at r = 0.4 and 7.5
        // at r = -0.1.
        const double r = std::clamp(un / usl, -0.1, 0.4);
        up += 0.25 * r * up * up;
      }
      // The lower limit keeps the division finite when y+, and with it u+, is 0.
      return 31.62 * q * A / std::max(0.025, up);
    }
    default:
      return 0.0;
  }
}

void ApplyWallLaws(int first, int last) {
  if (F305_1 == 1) {
    ApplyCompactWallLaws(first, last);
    return;
  }
  WallConstants w = MakeWallConstants();
  // Every thread of the wall-law sweep stores the same constant.
  std::atomic_ref<double>(Kappa).store(w.kappa, std::memory_order_relaxed);
  // Replaces the value taken in MakeWallConstants, which may still be 0 and would then be a
  // divisor in the side and top wall laws.
  w.roughness = RaiseRoughness(1e-6);
  const int eq = EquationNo;
  if (TurbulenceModelIs(kWallSetKEpsilon) && (eq == 5 || eq == 6)) {
    SetModel3Terms(first, last, w);
    return;
  }
  const int law = F15_1;
  const bool known = law == 0 || law == 11 || law == 5 || law == 8 || law == 9 || law == 19;
  const bool shear = known && eq >= 1 && eq <= 3;
  // A wall cell's own terms are cleared and, for the velocities, replaced by the wall
  // shear of each of its wall faces: one pass over the cells reads their faces once.
  const char sides[6] = {'E', 'W', 'S', 'N', 'T', 'B'};
  for (int c = first; c <= last; ++c) {
    // Also clears thin cells without a wall face, because the shallow-column pass below may add
    // bed shear to them.
    if (F92Option == 1 && Ckdist[c] < F86Value) Cap[c] = Csource[c] = 0.0;
    const int faces[6] = {Csurfe[c], Csurfw[c], Csurfs[c], Csurfn[c], Csurft[c], Csurfb[c]};
    bool wall[6], any = false;
    for (int k = 0; k < 6; ++k) {
      wall[k] = faces[k] > 0 && Fflagflow[faces[k]] == -1;
      any = any || wall[k];
    }
    if (!any) continue;
    // Applies to every equation: k and epsilon cells are emptied here and get their near-wall
    // terms after the loop.
    Cap[c] = Csource[c] = 0.0;
    if (!shear) continue;
    for (int k = 0; k < 6; ++k) {
      if (!wall[k]) continue;
      AddShear(c, faces[k], WallShearCoefficient(c, faces[k], sides[k], w), k < 4);
      if (k == 5 && (law == 0 || law == 11)) ThinColumnFriction(c, faces[k]);
    }
  }
  if (!known) return;
  if (eq >= 1 && eq <= 3) {
    if ((law == 0 || law == 11) && F92Option == 1) {
      // Each cell of a shallow column gets bed friction from its own distance yc, but with the
      // roughness of the bottom cell b.
      ForShallowColumnCells(first, last, [&](int c, double yc, int b) {
        const int s = Csurfb[c];
        if (s <= 0) return;
        const double q = std::sqrt(w.S * LimitedK(c));
        const double yplus = ShearVelocity(c, w) * yc * 1e6;
        const double A = Fareas[s];
        double C;
        if (F397_1 == 3 && yplus < 11.63) C = ViscousC(q, yplus, A, yc);
        else C = 31.62 * q * w.kappa * A / std::max(std::log(30.0 * yc / Croughness[b]), F139_1 * w.kappa);
        AddShear(c, s, C, false);
      });
    }
  } else if (eq == 5) {
    AddNearWallK(first, last, w);
    if ((law == 0 || law == 11) && F92Option == 1) AddShallowColumnTurbulence(first, last, w);
  } else if (eq == 6) {
    FixNearWallEpsilon(first, last, w);
    if ((law == 0 || law == 11) && F92Option == 1) AddShallowColumnTurbulence(first, last, w);
  }
}

// ---- Compact laws (F 305 = 1).

double WallVelocityRatio(double yplus, double ratio, double fallback) {
  switch (F15_1) {
    case 0: return std::max(2.5 * std::log(30.0 * ratio), F139_1);
    case 5: return yplus < 11.63 ? yplus : 2.5 * std::log(9.0 * yplus);
    case 8: {
      // Dividing y+ by y / ks leaves the roughness in wall units: y+ 1000 at a ratio of 20 gives
      // 50, in the transitional range.
      const double ksp = ratio > 0.0 ? yplus / ratio : 0.0;
      double up;
      if (ksp < 2.25) {
        up = 2.5 * std::log(9.0 * yplus);
      } else if (ksp > 90.0) {
        up = 2.5 * std::log(30.0 * ratio);
      } else {
        const double lk = std::log(ksp);
        up = 2.5 * std::log(yplus) + 5.5 + (3.0 - 2.5 * lk) * std::sin(0.4258 * (lk - 0.811));
      }
      if (yplus < 11.7) up = up * yplus / 11.7;
      return std::max(up, 0.025);
    }
    default: return fallback;
  }
}

namespace {

// u+ of the compact laws for cell i at wall distance y; the laws without a formula take the
// rough-wall ratio of law 0.
double CompactRatio(int i, double y) {
  // 300 is 1000 x sqrt(0.09); the compact laws keep this constant for every turbulence model,
  // unlike WallConstants::S.
  const double yplus = std::sqrt(std::max(0.0, 300.0 * Ckinen[i] * 0.001)) * y * 1e6;
  const double ratio = y / (1e-20 + Croughness[i]);
  return WallVelocityRatio(yplus, ratio, std::max(2.5 * std::log(30.0 * ratio), F139_1));
}

bool WallAt(int s) { return s > 0 && Fflagflow[s] == -1; }

}  // namespace

void AddFaceWallShear(int i, const int* faces, const double* distances) {
  const int s = faces[i];
  const double y = std::min(distances[i], 1000.0);
  const double q = std::sqrt(300.0 * LimitedK(i));
  const double C = 31.62 * q * Fareas[s] / CompactRatio(i, y);
  // The vertical parts count at side walls too, which AddShear leaves out.
  const double nx = Fvec_x[s], ny = Fvec_y[s], nz = Fvec_z[s];
  const double nc = EquationNo == 1 ? nx : (EquationNo == 2 ? ny : nz);
  Cap[i] += C;
  Csource[i] += C * (Cxvel[i] * nx + Cyvel[i] * ny + Czvel[i] * nz) * nc;
}

void AddWallTurbulenceProduction(int i, const double* distances) {
  const double y = std::min(distances[i], 1000.0);
  const double kl = LimitedK(i);
  const double up = CompactRatio(i, y);
  const double u2 = Cxvel[i] * Cxvel[i] + Cyvel[i] * Cyvel[i] + Czvel[i] * Czvel[i];
  // Dissipation of k divided by k, so that it acts as an implicit sink; 164.3 is 1000 x 0.09^0.75.
  // The source below is wall stress times velocity over y.
  Cap[i] += 164.31676725154983 * std::sqrt(kl) * up / y * Cvolume[i];
  Csource[i] += 31.62 * std::sqrt(300.0 * kl) / up * u2 / y * Cvolume[i];
}

void FixWallEpsilon(int i, const double* distances) {
  if (TurbulenceModelIs(kKDiffusionKEpsilon)) return;
  const double y = std::min(distances[i], 1000.0);
  // So large that other terms vanish and the cell takes the value source / Cap: k = 0.01 and y =
  // 0.1 give an epsilon of 0.0041. With walls in two directions both pairs add up, and the result
  // is the mean of the two values.
  Cap[i] += 1e30;
  if (KOmegaModel()) {
    // The log-layer value of omega, u* / (sqrt(C_mu) kappa y) with u* = C_mu^0.25 sqrt(k):
    // sqrt(k) / (C_mu^0.25 kappa y), 0.21908 = 0.09^0.25 x 0.4. Without a wall value omega
    // has no level to develop from and the model does not converge.
    Csource[i] += 1e30 * std::sqrt(LimitedK(i)) / (0.21908 * y + 1e-20);
  } else {
    Csource[i] += 1.643e29 * std::pow(LimitedK(i), 1.5) / (0.4 * y);
  }
}

void ApplyCompactWallLaws(int first, int last) {
  for (int c = first; c <= last; ++c)
    if (HasWallFace(c)) Cap[c] = Csource[c] = 0.0;
  const int eq = EquationNo;
  if (eq >= 1 && eq <= 3) {
    const int* faces[6] = {Csurfe, Csurfw, Csurfs, Csurfn, Csurft, Csurfb};
    const double* dist[6] = {Cidist, Cidist, Cjdist, Cjdist, Ckdist, Ckdist};
    for (int c = first; c <= last; ++c)
      for (int k = 0; k < 6; ++k)
        if (WallAt(faces[k][c])) AddFaceWallShear(c, faces[k], dist[k]);
  } else if (eq == 5 || eq == 6) {
    for (int c = first; c <= last; ++c) {
      // Opposite walls share one flag, so a cell between two of them gets the turbulence terms of
      // that direction once, while the velocity branch above adds shear for each face.
      const bool dir[3] = {WallAt(Csurfe[c]) || WallAt(Csurfw[c]), WallAt(Csurfs[c]) || WallAt(Csurfn[c]),
                           WallAt(Csurft[c]) || WallAt(Csurfb[c])};
      const double* dist[3] = {Cidist, Cjdist, Ckdist};
      for (int d = 0; d < 3; ++d) {
        if (!dir[d]) continue;
        if (eq == 5) AddWallTurbulenceProduction(c, dist[d]);
        else FixWallEpsilon(c, dist[d]);
      }
    }
  }
}
