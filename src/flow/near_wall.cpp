/*
 * Imposes wall laws on the turbulence equations by changing the coefficient Cap and the source
 * Csource of cells first to last. A wall distance and the current k give a velocity ratio up, from
 * which the k terms follow; epsilon, or omega, is instead pinned to a value through a huge
 * coefficient. AddNearWallK, FixNearWallEpsilon and AddShallowColumnTurbulence add to what Cap and
 * Csource already hold, so those must be filled beforehand, whereas SetModel3Terms overwrites
 * them. F15_1 selects the law in the first two, and EquationNo selects the equation in the last
 * two.
 */
#include "flow/near_wall.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/turbulence_options.h"

namespace {

// Face number 0 means no face and is rejected before the flag array is read.
bool Wall(int s) { return s > 0 && Fflagflow[s] == -1; }

double Speed2(int c) { return Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c] + Czvel[c] * Czvel[c]; }

// Along-wall neighbours of a wall direction: N and S cells for the E/W direction, E and W
// cells for the S/N direction, with the cell's half length along the wall.
struct AlongWall {
  // Neighbour numbers are 0 where there is no cell; gp then stays 0, so callers must look at both
  // before taking it as a real gradient.
  int a = 0, b = 0;
  double da = 0.0;
  bool both = false;
  double gp = 0.0;  // |p_a - p_b| / (4 d_a)
};

AlongWall Along(int c, int dir) {
  AlongWall r;
  if (dir == 0) {
    r.a = Ccelln[c];
    r.b = Ccells[c];
    r.da = Cjdist[c];
  } else {
    r.a = Ccelle[c];
    r.b = Ccellw[c];
    r.da = Cidist[c];
  }
  r.both = r.a > 0 && r.b > 0;
  // With equal cells the two neighbour centres lie four half lengths apart. Pressures 120 and 100
  // with da = 0.5 give 20 / 2 = 10; the sign is lost here.
  if (r.both) r.gp = std::fabs(Cpres[r.a] - Cpres[r.b]) / (4.0 * r.da);
  return r;
}

// Adds the k terms of one wall direction of cell c with the velocity ratio up, wall distance
// y and the extra production factor extra (pressure-gradient term).
void AddK(int c, double up, double y, double extra, const WallConstants& w) {
  // The floor F138_1 keeps a vanishing or negative k out of the square roots. up and y are
  // divisors, so callers must pass both above zero.
  const double kl = std::max(Ckinen[c], F138_1);
  const double G = 31.62 * std::sqrt(w.S * kl) / up + extra;
  // The loss of k goes into the coefficient and the production into the source, so a larger up
  // strengthens the loss and weakens the production.
  Cap[c] += w.M * std::sqrt(kl) * up / y * Cvolume[c];
  Csource[c] += G * Speed2(c) / y * Cvolume[c];
}

// The huge coefficient swamps the other terms of the cell's equation, so the solution comes out as
// v. Calls for the same cell accumulate: fixing 2 and then 4 with equal factors gives 6e30 / 2e30
// = 3, the mean, not the last value.
void Fix(int c, double v, double factor = 1e30) {
  Cap[c] += factor;
  Csource[c] += factor * v;
}

// One wall direction with the velocity ratio up: law 11 fixes k at (u / up)^2 / 0.3, the
// other laws add the k terms.
void ApplyWallK(int c, int law, double up, double y, double extra, const WallConstants& w) {
  if (law == 11) {
    // A speed of 1 with up = 20 gives ww = 0.05 and fixes k at about 0.0083.
    const double ww = std::sqrt(Speed2(c)) / up;
    Fix(c, 3.33333 * ww * ww, 1e20);
  } else {
    AddK(c, up, y, extra, w);
  }
}

// kappa lowered by the pressure rise along the wall (F 273 = 4 or 5); k15 = k^1.5.
double PressureRiseKappa(double gp, double k15) {
  // Without a gradient the result is 0.4, at pp = 1 it is 0.5, and it approaches 0.6 as pp grows.
  // k15 must be above zero.
  const double pp = gp * 3.16228e-5 / (5196.1 * k15);
  return (0.6 * pp + 0.4) / (pp + 1.0);
}

double Conc(int c) { return BedConcentration(c); }

// Water depth of the column below and at cell c: twice the half heights of c and every cell
// below it.
double DepthTo(int c) {
  double h = 0.0;
  // Half heights 0.1, 0.2 and 0.2 give a depth of 1.0. The counter n ends the walk even if the
  // links downwards never reach 0.
  for (int x = c, n = 0; x > 0 && n <= znumber + 2; x = Ccellb[x], ++n) h += Ckdist[x];
  return 2.0 * h;
}

// u+ of the transitional law of the k equation (laws 8 and 9) in one direction.
double CebeciK(int c, double d, double ks, double kappa_b, const WallConstants& w) {
  const double kl = std::max(Ckinen[c], F138_1);
  const double usl = std::sqrt(w.S * kl * 0.001);
  // The first argument is the dimensionless wall distance: d = 0.02 and usl = 0.05 give 1000.
  return CebeciBradshaw(d * usl * 1e6, usl, ks, kappa_b);
}

}  // namespace

void AddNearWallK(int first, int last, const WallConstants& w) {
  const int law = F15_1;
  const double kappa = w.kappa;
  for (int c = first; c <= last; ++c) {
    // Index 0 is the E/W direction, 1 is S/N and 2 is T/B. Walls on both sides of a direction
    // count once here, while a corner cell collects terms from each of its directions.
    const bool dir[3] = {Wall(Csurfe[c]) || Wall(Csurfw[c]), Wall(Csurfs[c]) || Wall(Csurfn[c]),
                         Wall(Csurft[c]) || Wall(Csurfb[c])};
    if (!dir[0] && !dir[1] && !dir[2]) continue;
    const double kl = std::max(Ckinen[c], F138_1);
    const double ustar = ShearVelocity(c, w);
    const double dist[3] = {Cidist[c], Cjdist[c], Ckdist[c]};
    for (int d = 0; d < 3; ++d) {
      if (!dir[d]) continue;
      const double y = std::min(dist[d], 1000.0);
      const double yplus = ustar * y * 1e6;
      if (law == 8 || law == 9) {
        const double ks = Croughness[c];
        if (d < 2) {
          // The floor 0.025 keeps the divisor in AddK positive whatever the transitional law
          // returns.
          AddK(c, std::max(0.025, CebeciK(c, dist[d], ks, kappa, w)), dist[d], 0.0, w);
        } else if (law == 8) {
          // Sediment near the bed lowers kappa: a concentration of 0.1 divides it by 1.25, so 0.4
          // becomes 0.32.
          const double kb = (Wall(Csurfb[c]) && F494_1 == 1) ? kappa / (1.0 + 2.5 * Conc(c)) : kappa;
          AddK(c, std::max(0.025, CebeciK(c, dist[d], ks, kb, w)), dist[d], 0.0, w);
        } else {
          // Law 9 treats top and bottom separately, so a cell with walls on both adds its terms
          // twice, and only the bottom gets the corrections for concentration and normal flow.
          if (Wall(Csurft[c])) AddK(c, std::max(0.025, CebeciK(c, dist[d], ks, kappa, w)), dist[d], 0.0, w);
          const int s = Csurfb[c];
          if (Wall(s)) {
            const double kb = F494_1 == 1 ? kappa / (1.0 + 2.5 * Conc(c)) : kappa;
            double up = CebeciK(c, dist[d], ks, kb, w);
            const double usl = std::sqrt(w.S * kl * 0.001);
            const double un = Cxvel[c] * Fvec_x[s] + Cyvel[c] * Fvec_y[s] + Czvel[c] * Fvec_z[s];
            // The limits bound the correction below: up = 20 becomes 60 at r = 0.4 and 10 at r =
            // -0.1. At r = -0.1 an up of 40 or more would reach zero or less, which the floor then
            // catches.
            const double r = std::clamp(un / usl, -0.1, 0.4);
            up += 0.25 * r * up * up;
            AddK(c, std::max(0.025, up), dist[d], 0.0, w);
          }
        }
        continue;
      }
      if (d < 2) {
        // Side directions.
        const AlongWall aw = Along(c, d);
        double beta = 2.5;
        if ((law == 0 || law == 19) && F273_1 == 4 && aw.both) {
          const double pp = 3.16228e-5 / std::pow(w.S * kl, 1.5) * aw.gp;
          // The inverse of a kappa that varies with the gradient: 2.5 at pp = 0, 2.0 at pp = 1.
          beta = (1.0 + pp) / (0.6 * pp + 0.4);
        }
        double extra = (F273_1 == 1 && aw.both) ? aw.gp * y : 0.0;
        double up;
        switch (law) {
          case 0:
          case 11:
            // Below y+ = 11.63 the viscous layer applies, where the ratio equals y+ itself.
            // Otherwise the log law with y equal to the roughness gives 2.5 ln 30 = 8.5, and
            // F139_2 bounds it from below when y is small.
            if (F397_2 == 3 && yplus < 11.63) up = yplus;
            else up = std::max(F139_2, (law == 0 ? beta : 2.5) * std::log(30.0 * y / w.roughness));
            break;
          case 5:
            up = yplus < 11.63 ? yplus : 2.5 * std::log(9.0 * yplus);
            if (d == 0) extra = 0.0;  // the smooth law adds the pressure term in S/N only
            break;
          case 19:
            up = yplus < 11.63 ? yplus : std::max(F139_2, beta * std::log(9.0 * yplus));
            break;
          // This leaves the switch and goes to the next direction, so an unknown law adds nothing.
          default: continue;
        }
        // The ratio can be zero at y+ = 0, or negative if F139_2 permits it; such a direction is
        // skipped because up is a divisor.
        if (up > 0.0) ApplyWallK(c, law, up, y, extra, w);
        continue;
      }
      // Bed direction (T or B).
      const double ks = Croughness[c];
      const double conc = Conc(c);
      double up;
      switch (law) {
        case 0:
          if ((F397_2 == 3 || F397_2 == 5) && yplus < 11.63) {
            up = yplus;
          } else {
            up = std::max(F139_2, 2.5 * std::log(30.0 * y / ks));
            // The straight line takes over only very close to the bed: at y = 0.05 ks it gives
            // 1.575 against 1.01 from the log law, and at 0.5 ks the two nearly meet (6.75 and
            // 6.77).
            if (F397_2 == 6 && y < 0.5 * ks) up = std::max(up, 11.5 * y / ks + 1.0);
            // Takes the full cell height 2y as the depth, and only in a surface cell. A height of
            // 1 and a Strickler value of 40 give 12.8.
            if (F397_2 == 1 && Ccellt[c] == 0 && y < F397_4 * ks)
              up = std::max(up, 0.31927 * Strickler * std::pow(2.0 * y, 1.0 / 6.0));
            if (F397_2 == 2 && y < F397_4 * ks && Bdepth && Cbedcell[c] > 0)
              up = std::max(up, 0.31927 * Strickler * std::pow(Bdepth[Cbedcell[c]], 1.0 / 6.0));
          }
          if (F494_1 == 1 && conc > 0.0) up *= 1.0 + 2.5 * conc;
          break;
        case 11:
          if ((F397_2 == 3 || F397_2 == 5) && yplus < 11.63) up = yplus;
          else up = 2.5 * std::log(30.0 * y / ks);
          if (F494_1 == 1 && conc > 0.0) up *= 1.0 + 2.5 * conc;
          // In this law the floor comes after the concentration factor and also covers the viscous
          // value; law 0 applies it to the log value alone, before that factor.
          up = std::max(F139_2, up);
          break;
        case 5: up = yplus < 11.63 ? yplus : 2.5 * std::log(9.0 * yplus); break;
        case 19:
          if ((F397_1 == 3 || F397_1 == 5) && yplus < 11.63) up = yplus;
          else up = 2.5 * std::log(30.0 * y / ks);
          if (F494_1 == 1) up *= 1.0 + 2.5 * conc;
          up = std::max(F139_2, up);
          break;
        default: continue;
      }
      if (up > 0.0) ApplyWallK(c, law, up, y, 0.0, w);
    }
  }
}

namespace {

// kappa of the epsilon value of a side direction of laws 0 and 11 by F 273.
double SideKappa(int c, int d, double y, const WallConstants& w) {
  const AlongWall aw = Along(c, d);
  if (!aw.both) return w.kappa;
  const int opt = F273_1;
  const double kl = std::max(Ckinen[c], F138_1);
  if (opt == 2) {
    // Adverse pressure rise along the wall, signed by the flow direction.
    double g = (Cpres[aw.a] - Cpres[aw.b]) * y / (2.0 * aw.da) * 300.0 * Ckinen[c];
    const int fa = d == 0 ? Csurfn[c] : Csurfe[c];
    const int fb = d == 0 ? Csurfs[c] : Csurfw[c];
    const double s = (Fvec_x[fa] + Fvec_x[fb]) * Cxvel[c] + (Fvec_y[fa] + Fvec_y[fb]) * Cyvel[c];
    // Only one sign of the pressure difference counts, chosen by the flow direction s; the other
    // gives g = 0 and leaves kappa unchanged.
    g = s > 0.0 ? std::max(g, 0.0) : std::max(-g, 0.0);
    return w.kappa / (1.0 + F273_2 * g);
  }
  if (opt == 4 || opt == 5) return PressureRiseKappa(aw.gp, std::pow(kl, 1.5));
  return w.kappa;
}

}  // namespace

void FixNearWallEpsilon(int first, int last, const WallConstants& w) {
  const int law = F15_1;
  if (TurbulenceModelIs(kKDiffusionKEpsilon)) return;
  const bool known = law == 0 || law == 11 || law == 5 || law == 8 || law == 9 || law == 19;
  // Under any other law the equation is left untouched, including the surface values at the end.
  if (!known) return;
  const double cmu75 = std::pow(w.cmu, 0.75);
  for (int c = first; c <= last; ++c) {
    const bool dir[3] = {Wall(Csurfe[c]) || Wall(Csurfw[c]), Wall(Csurfs[c]) || Wall(Csurfn[c]),
                         Wall(Csurft[c]) || Wall(Csurfb[c])};
    const double k15 = std::pow(std::max(Ckinen[c], F138_1), 1.5);
    const double dist[3] = {Cidist[c], Cjdist[c], Ckdist[c]};
    const double conc = Conc(c);
    for (int d = 0; d < 3; ++d) {
      if (!dir[d]) continue;
      double y = std::min(dist[d], 1000.0);
      if (KOmegaModel()) {
        // omega at the wall cell from the log law, sqrt(k) / (C_mu^0.25 kappa y)
        const double k05 = std::sqrt(std::max(Ckinen[c], F138_1));
        // The tiny addend prevents a division by zero. For k = 0.01 and y = 0.1 without sediment,
        // omega is 0.1 / 0.021908, about 4.56.
        Fix(c, (d == 2 ? k05 * (1.0 + 2.5 * conc) : k05) / (0.21908 * y + 1e-20));
        continue;
      }
      if (law == 5 || law == 8 || law == 9) {
        // With cmu 0.09, kappa 0.4, k = 0.01 and y = 0.1 a side wall gives 0.1643 * 0.001 / 0.04,
        // about 0.0041. These laws apply the bed concentration factor without asking F494_1.
        Fix(c, cmu75 * k15 * (d == 2 ? 1.0 + 2.5 * conc : 1.0) / (w.kappa * y));
        continue;
      }
      if (d == 2) {
        Fix(c, cmu75 * k15 / (w.kappa * y) * (F494_1 == 1 ? 1.0 + 2.5 * conc : 1.0));
        continue;
      }
      double ke = w.kappa;
      if (law == 19) {
        const AlongWall aw = Along(c, d);
        if ((F273_1 == 4 || F273_1 == 5) && aw.both) ke = PressureRiseKappa(aw.gp, k15);
        if (F312_1 > 0) {
          int n = d == 0 ? (Ccelle[c] > 0 ? Ccelle[c] : Ccellw[c]) : (Ccells[c] > 0 ? Ccells[c] : Ccelln[c]);
          if (n > 0) {
            const double dot = Cxvel[c] * Cxvel[n] + Cyvel[c] * Cyvel[n];
            // A negative product means the neighbour flows against this cell; it also means
            // neither speed is zero, so the division below is defined.
            if (dot < 0.0) {
              const double cs = dot / std::sqrt((Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c]) *
                                                (Cxvel[n] * Cxvel[n] + Cyvel[n] * Cyvel[n]));
              // Directly opposed flow (cs = -1) stretches the distance by 2.1 and so lowers
              // epsilon by the same factor. y is local to this direction, so the others keep their
              // own distance.
              if (cs < -0.7) y *= 1.1 - cs;
            }
          }
        }
      } else {
        if (d == 1 && F409_1 == 1) y = std::max(y, F409_2);
        ke = SideKappa(c, d, y, w);
      }
      Fix(c, cmu75 * k15 / (ke * y));
    }
  }
  // Surface values of F 185 (laws 0, 11, 5 and 19 for model 16; laws 0 and 11 otherwise).
  const bool surface_laws = TurbulenceModelIs(kKOmegaWallOmega) ? (law == 0 || law == 11 || law == 5 || law == 19) : (law == 0 || law == 11);
  if (!surface_laws) return;
  if (F185_1 == 1) {
    for (int c = first; c <= last; ++c) {
      if (Ccellt[c] != 0) continue;
      const double k15 = std::pow(std::max(Ckinen[c], F138_1), 1.5);
      // If the surface cell was also fixed as a wall cell above, the two values average, since
      // both use the same factor.
      Fix(c, k15 / (F185_2 * DepthTo(c) + 1e-20));
    }
  } else if (F185_1 == 3 && !TurbulenceModelIs(kKOmegaWallOmega)) {
    for (int c = first; c <= last; ++c) {
      if (Ccellt[c] != 0) continue;
      const int b = Ccellb[c];
      const int bb = b > 0 ? Ccellb[b] : 0;
      // The difference below needs two cells under the surface cell; shallower columns get no
      // surface value.
      if (b <= 0 || bb <= 0) continue;
      // The exchange of k between the top two cells minus that between the next two. Cgammav of
      // 0.1 throughout and k of 4, 2, 1 from the top give 0.5 * (0.4 - 0.2) = 0.1; a negative
      // result is fixed at 0.
      const double v = 0.5 * ((Cgammav[c] + Cgammav[b]) * (Ckinen[c] - Ckinen[b]) -
                              (Cgammav[b] + Cgammav[bb]) * (Ckinen[b] - Ckinen[bb]));
      Fix(c, std::max(0.0, v));
    }
  }
}

void SetModel3Terms(int first, int last, const WallConstants& w) {
  const double cmu75 = std::pow(w.cmu, 0.75);
  for (int c = first; c <= last; ++c) {
    const double V = Cvolume[c];
    // Volume over height is the plan area, and y3 is half the side of a square of that area: V = 8
    // and Ckdist = 1 give area 4, side 2 and y3 = 1.
    const double y3 = std::min(0.5 * std::sqrt(V / (2.0 * Ckdist[c] + 1e-20)), 1000.0);
    const double kl = std::max(Ckinen[c], F138_1);
    if (EquationNo == 5) {
      const double yplus = ShearVelocity(c, w) * y3 * 1e6;
      double up;
      if (F397_1 == 3 && yplus < 11.63) up = yplus;
      else up = std::max(F139_2, 2.5 * std::log(30.0 * y3 / w.roughness));
      // Plain assignment for every cell of the range, near a wall or not: terms assembled earlier
      // are discarded, so additions must come after this call.
      Cap[c] = w.M * std::sqrt(kl) * up / y3 * V;
      Csource[c] = 31.62 * std::sqrt(w.S * kl) / up * Speed2(c) / y3 * V;
    } else {
      Cap[c] = 1e30;
      Csource[c] = 1e30 * cmu75 * std::pow(kl, 1.5) / (w.kappa * y3);
    }
  }
}

void AddShallowColumnTurbulence(int first, int last, const WallConstants& w) {
  const double cmu75 = std::pow(w.cmu, 0.75);
  // Roughness and concentration are read at cell b, while k, the speed and the changed terms
  // belong to c.
  ForShallowColumnCells(first, last, [&](int c, double yc, int b) {
    const double kl = std::max(Ckinen[c], F138_1);
    const double conc = Conc(b);
    if (EquationNo == 5) {
      const double yplus = ShearVelocity(c, w) * yc * 1e6;
      double up;
      if (F397_1 == 3 && yplus < 11.63) up = yplus;
      else up = 2.5 * std::log(30.0 * yc / Croughness[b]);
      if (F494_1 == 1 && conc > 0.0) up *= 1.0 + 2.5 * conc;
      up = std::max(up, F139_2);
      // Leaves only this call of the lambda, so the cell gets no terms and the walk can continue.
      if (up <= 0.0) return;
      AddK(c, up, yc, 0.0, w);
    } else {
      Fix(c, cmu75 * std::pow(kl, 1.5) * (1.0 + 2.5 * conc) / (w.kappa * yc));
    }
  });
}
