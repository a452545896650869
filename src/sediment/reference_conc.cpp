/*
 * Computes for each grain size at the bed cells of the active blocks the concentration Bconc, then
 * renews bed-form height and roughness. concRijn checks options and grid indexes, lets the
 * bed-shear routines prepare k and Bshear, and then visits the bed cells. BedCell collects the
 * state of one column in a CellState, and SizeConcentration turns it, with the critical shear of a
 * size, into a concentration by the formula F84Option selects. The excess shear summed on the way
 * feeds the bed-form update. Roughness is smoothed last, when the blocks are done.
 */
#include "sediment/reference_conc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "sediment/bed_forms.h"
#include "sediment/bed_shear.h"
#include "sediment/column.h"
#include "sediment/critical_shear.h"

namespace {

const char* const kRoutine = "concRijn";
constexpr double kPi = 3.141592652;      // pi as the bank and bend factors take it
constexpr double kThirdPower = 0.3333;   // exponent of the dimensionless grain size D*
constexpr double kFinesDiameter = 2e-6;  // grains up to 2 micrometres count as fines (clay)

// ---- Fractions of the surface layer ------------------------------------------------------

void CheckFractions(int b, int c, int i, int j, int L) {
  // These checks only report; the fractions stay as they are and the run goes on.
  const double thickL = BSedDistrib[L][0][b], thick0 = BSedDistrib[0][0][b];
  double sum = 0.0;
  for (int s = 1; s <= NoSizes; ++s) {
    const double f = BSedDistrib[L][s][b];
    sum += f;
    if (f > 1.01) {
      Log("Error 1 in concRijn: One size fraction is above unity\n");
      Log("At iteration %d, bed cell %d, cell %d, size %d, 2d index (%d,%d), Top=%d\n", Iter.load(), b, c, s, i, j, L);
      Log("BSedDistrib[%d,%d] = %lf %lf %lf %lf\n", s, b, f, thickL, BSedDistrib[0][s][b], thick0);
    }
  }
  // A layer without material may have fractions that are all 0, so its sum is not judged.
  if ((sum < 0.99 || sum > 1.01) && thickL > 1e-15) {
    Log("Error 2 in concRijn. Fractions do not sum up to unity but to %lf\n", sum);
    Log("At iteration %d, bed cell %d, cell no %d, 2d cell no (%d,%d)\n", Iter.load(), b, c, i, j);
    for (int s = 1; s <= NoSizes; ++s)
      Log("BSedDistrib[%d], size[%d] = %lf %lf %lf %lf\n", b, s, BSedDistrib[L][s][b], thickL, BSedDistrib[0][s][b],
          thick0);
  }
}

// ---- Bed shear of the column ---------------------------------------------------------------

double Shear300(int c) { return 300.0 * Ckinen[c]; }

// The bed shear of bed cell b with its neighbour options F 279, F 459 and F 507.
double ColumnBedShear(int b, int c, int i, int j, const ColumnSums& col, int n_dry) {
  // With F499Option 0 the map is not consulted and the shear is 300 k of the bottom cell.
  double tau = F499Option > 0 && Bshear ? Bshear[i][j] : Shear300(c);
  const double h = col.h;
  switch (F279_1) {
    case 1:
      if (Ccellt[c] > 0) tau = std::max(tau, Shear300(Ccellt[c]));
      break;
    case 2: {
      const int f = Csurfb[c];
      // The side neighbours count only where Faz of the bed face is under 95 percent of Barea, and
      // they can only raise the shear.
      if (f > 0 && Faz[f] < 0.95 * Barea[b])
        for (int nb : {Ccellw[c], Ccelle[c], Ccelln[c], Ccells[c]})
          if (nb > 0) tau = std::max(tau, Shear300(nb));
      break;
    }
    case 4: {
      const int t = col.top, f = Csurft[t];
      if (f > 0) {
        // Depth times the surface slope along the flow: h = 2 and a slope component of 0.001 give
        // 9810 * 2 * 0.001 = 19.62 Pa. The 1e-10 keeps still water from dividing by 0.
        const double u = Cxvel[t], v = Cyvel[t];
        tau = std::max(tau, 9810.0 * h * (Fvec_x[f] * u + Fvec_y[f] * v) / std::sqrt(u * u + v * v + 1e-10));
      }
      break;
    }
    case 5:
      if (n_dry > 0 && Strickler > 0.0) {
        // The shear of uniform flow by Strickler's law, used as an upper limit beside dry columns:
        // h = 1, speed 1 and Strickler 50 give 9810 / 2500 = 3.924 Pa.
        const double speed = HorizontalSpeed(col.top);
        tau = std::min(tau, 9810.0 * h * speed * speed / (Strickler * Strickler * std::pow(h, 1.33333)));
      }
      break;
    case 6:
      if (n_dry > 0) {
        // Beside a missing neighbour, the shear of the deeper column on the opposite side.
        const int sides[4][2] = {{Ccelle[c], Ccellw[c]}, {Ccellw[c], Ccelle[c]}, {Ccells[c], Ccelln[c]}, {Ccelln[c], Ccells[c]}};
        for (const auto& side : sides) {
          const int opposite = side[1];
          if (side[0] != 0 || opposite <= 0) continue;
          const int ob = Cbedcell[opposite];
          if (ob >= 1 && ob <= NoBedCells && Bdepth[ob] > Bdepth[b]) tau = std::min(tau, Shear300(opposite));
        }
      }
      break;
    default:
      break;
  }
  if (F459_1 >= 1 && F459_1 <= 5) {
    double sum = 0.0, kmax = 0.0;
    int count = 0;
    for (int nb : {Ccellw[c], Ccells[c], Ccelln[c], Ccelle[c]})
      if (nb > 0) {
        sum += Ckinen[nb];
        kmax = std::max(kmax, Ckinen[nb]);
        ++count;
      }
    // Missing neighbours do not count in the mean. With none at all it is 0, and modes 1 to 3 keep
    // just the cell's own share of tau.
    const double kmean = sum / (count + 1e-20);
    switch (F459_1) {
      // With tau = 2 and 300 kmean = 3, modes 1, 2 and 3 give 2.5, 2.667 and 2.8.
      case 1: tau = 0.5 * tau + 0.5 * 300.0 * kmean; break;
      case 2: tau = 0.333 * tau + 0.667 * 300.0 * kmean; break;
      case 3: tau = 0.2 * tau + 0.8 * 300.0 * kmean; break;
      case 4: tau = std::max(tau, 300.0 * kmean); break;
      default: tau = std::max(tau, 300.0 * kmax); break;
    }
  }
  // The first entry is both the switch and the factor of one-cell columns; columns of more than
  // ten cells use the tenth. It comes last, so it scales the blended shear too.
  if (F507Table[1] > 1.0) tau *= F507Table[std::clamp(NoCellsColumn[i][j], 1, 10)];
  return tau;
}

// Effective shear: the bed-form correction of F 172 and the grain-roughness reduction of F 90.
double EffectiveShear(double tau, int b, int c, double h, double d90) {
  double te = tau;
  const double Dh = Bformheight[b];
  // Bed forms as high as the lowered depth allows make the ratio infinite, and the cap F172_2 then
  // takes over. With h = 1 and Dh = 0.4, h / (h - 0.5 Dh) is 1.25.
  auto ratio = [h](double lowered) { return lowered > 0.0 ? h / lowered : HUGE_VAL; };
  switch (F172_1) {
    case 1: te *= std::pow(std::min(ratio(h - 0.5 * (d90 + Dh)), F172_2), F172_3); break;
    case 2: te *= std::pow(std::min(ratio(h - 0.5 * Dh), F172_2), F172_3); break;
    // The 0.25 taken off means that forms raise the shear only once they exceed 0.4 h.
    case 3: te *= std::pow(std::min(std::max(ratio(h - 0.5 * Dh) - 0.25, 1.0), F172_2), F172_3); break;
    default: break;
  }
  if (BedroughFlag == 4 || BedroughFlag == 5) te *= GrainShearFactor(c, d90);
  return te;
}

// ---- Bank and bend factors -----------------------------------------------------------------

struct BankFactors {
  double E = 1.0;  // multiplies the effective shear in the excess shear
  double G = 1.0;  // multiplies the concentration
  double Q = 0.0;  // added to the concentration
};

int TopOfColumn(int c) {
  int top = c;
  WalkColumnUp(kRoutine, c, [&](int x) { top = x; });
  return top;
}

BankFactors BankAndBend(int c, double h) {
  BankFactors f;
  // Room for the cell and eight neighbours. The cell goes in first, so n - 1 is the number of
  // neighbours found.
  int cells[9];
  int n = 0;
  auto add = [&](int x) {
    if (x > 0 && x <= NoCells) cells[n++] = x;
  };
  // A diagonal cell can be reached through either side neighbour, so one missing side does not
  // hide it: south-east is the east cell of S or else the south cell of E.
  auto either = [](int first, int second) { return first > 0 ? first : second; };
  const int S = Ccells[c], E = Ccelle[c], N = Ccelln[c], W = Ccellw[c];
  add(c);
  add(S);
  add(either(S > 0 ? Ccelle[S] : 0, E > 0 ? Ccells[E] : 0));
  add(E);
  add(either(E > 0 ? Ccelln[E] : 0, N > 0 ? Ccelle[N] : 0));
  add(N);
  add(either(N > 0 ? Ccellw[N] : 0, W > 0 ? Ccelln[W] : 0));
  add(W);
  add(either(W > 0 ? Ccells[W] : 0, S > 0 ? Ccellw[S] : 0));

  double dx = 0.0, dy = 0.0, U = 0.0, V = 0.0, speeds = 0.0, angles = 0.0;
  int turns = 0;
  for (int k = 0; k < n; ++k) {
    const int x = cells[k];
    // On a full, even ring these differences cancel; where neighbours are missing the sum points
    // toward the gap, which stands for the bank.
    dx += Cxcenter[c] - Cxcenter[x];
    dy += Cycenter[c] - Cycenter[x];
    double u = Cxvel[x], v = Cyvel[x], speed = HorizontalSpeed(x);
    if (Ccellt[x] > 0) {
      // The turning of the velocity between the bed and the surface of that column.
      const int t = TopOfColumn(x);
      const double ut = Cxvel[t], vt = Cyvel[t];
      const double s2 = u * u + v * v, t2 = ut * ut + vt * vt;
      // Signed angle in radians from the bottom velocity to the top one, positive to the left: (1,
      // 0) below and (0.866, 0.5) above give asin 0.5 = 0.524. The limits keep rounding from
      // pushing asin out of its range.
      angles += std::asin(Limit((u * vt - v * ut) / std::sqrt(s2 * t2 + 1e-20), -1.0, 1.0));
      ++turns;
      speed = 0.5 * (speed + HorizontalSpeed(t));
      u = 0.5 * (u + ut);
      v = 0.5 * (v + vt);
    }
    U += u;
    V += v;
    speeds += speed;
  }
  const double phi = turns > 0 ? angles / turns : 0.0;
  // Sine of the angle from the summed velocity to the direction of the gap: near 1 with the bank
  // on the left of the flow, near -1 with it on the right.
  const double sigma = (U * dy - V * dx) / (std::sqrt((dx * dx + dy * dy) * (U * U + V * V)) + 1e-30);
  // Only a surface flow turned toward the bank relative to the bed flow goes on; otherwise the
  // neutral factors 1, 1 and 0 are returned.
  if (sigma * phi <= 0.0) return f;
  const double w = std::fabs(phi) / 30.0 * std::fabs(sigma);
  const int bed = Csurfb[c];
  if (bed <= 0) return f;
  const double alpha = std::acos(Limit(Fvec_z[bed], -1.0, 1.0));
  const double A = Fareas[bed];
  if (F214_1 >= 1) {
    // Stays at 1 while the slope is below the angle F214_2. With A = 4, h = 2 and 45 degrees above
    // that angle it is (2 * 1 + 2) / 2 = 2.
    double Sb = (std::sqrt(A) * std::tan(std::max(alpha - F214_2 * kPi / 180.0, 0.0)) + h) / (h + 1e-30);
    const int neighbours = n - 1;
    double R = (neighbours > 0 ? speeds / neighbours : 0.0) / (HorizontalSpeed(c) + 1e-30);
    if (F214_1 == 2) {
      Sb *= w;
      R *= w;
    }
    f.G = 1.0 + F214_5 * R;
    f.E = (F214_4 * R * R + 1.0) * (F214_3 * Sb + 1.0);
  }
  if (F215_1 == 1) f.E *= 1.0 + F215_2 * std::fabs(std::sin(phi));
  if (F215_1 == 2) f.E *= 1.0 + F215_2 * std::fabs(std::cos(sigma));
  const double volume = SolidFraction * Cvolume[c];
  // Both bank sources divide by this volume. Leaving here keeps the E and G already found, with Q
  // at 0.
  if ((F216_1 > 0 || F217_1 > 0) && !(volume > 0.0)) {
    LogOnce("concRijn-bank-volume", "concRijn: no bank source where the solid fraction (F 26) or the cell volume is 0\n");
    return f;
  }
  if (F216_1 > 0) {
    // A wedge of height sqrt(A) tan(excess angle) over area A: A = 4 and a tangent of 0.5 give 1 *
    // 4 * 0.5 = 2, which in a volume of 10 is 0.2.
    f.Q = std::sqrt(A) * std::tan(std::max(alpha - F216_2 * kPi / 180.0, 0.0)) * A * 0.5 / volume;
    if (F216_1 == 2) f.Q *= w;
  }
  if (F217_1 > 0) {
    // Unlike the wedge above, this source grows with the time step.
    double q = std::tan(std::max(alpha - F217_3 * kPi / 180.0, 0.0)) * F217_2 * TimeStep * A / volume;
    if (F216_1 == 5) q *= w;
    f.Q += q;
  }
  return f;
}

// ---- Concentration of one size ---------------------------------------------------------------

bool BedLoadVariant(int v) { return v == 6 || v == 8 || v == 9 || v == 11 || v == 12; }

struct CellState {
  int b = 0, c = 0, L = 0, n_dry = 0;
  // tau is the bed shear of the column and te what the bed-form and grain corrections leave of it.
  // kd and uc are the half height and speed of the bottom cell, and r is the depth-averaged speed
  // over uc.
  double tau = 0.0, te = 0.0, h = 0.0, kd = 0.0, uc = 0.0, r = 0.0, grain = 1.0;
  GrainSizes g;
  BankFactors bank;
  bool flagA = false, flagB = false;
};

// Shear at which size D of hiding factor H and slope factor K moves as bed load (with the
// cohesion and dry-neighbour additions when flag B holds).
double BedLoadShear(const CellState& st, double D, double H, double K) {
  const double gp = SedimentDensity - 1.0;
  // For H = K = 1, D = 0.001 and a relative density of 2.65 this is about 16.19 Pa.
  double tau_b = H * K * D * gp * 1000.0 * 9.81;
  if (st.flagB) {
    double add = 0.0;
    if (CohesionOption > 0 && Bcohesion && NoLayers >= 1) add += Bcohesion[1][st.b];
    if (F411_1 > 1e-20 && st.n_dry > 0) add += F411_1;
    tau_b += 21.3 * add;
  }
  return tau_b;
}

// Bed load of the velocity-ratio formula (Engelund and Hansen with the depth-averaged speed
// r |u_c|) as a concentration over the bottom cell.
double VelocityRatioLoad(const CellState& st, double coef, double D, double tau_b) {
  const double gp = SedimentDensity - 1.0;
  // The load grows with the square of r uc. Dividing by the bottom-cell discharge 2 kd uc leaves
  // one uc, so still water yields 0 without a division by speed.
  return coef * st.r * st.r * std::sqrt(D / (gp * 9.81)) * std::pow(st.tau / tau_b, 1.5) * st.uc / (2.0 * st.kd);
}

double SizeConcentration(const CellState& st, int s, const CriticalShear& cs, double* stage_sum) {
  const int variant = F84Option;
  const double D = SedimentSize[s], ws = FallVelocity[s];
  const double gp = SedimentDensity - 1.0;
  // Turns D into the dimensionless size D*, with viscosity 1e-6: at relative density 2.65 a grain
  // of 0.0002 m gets about 5.
  const double C_D = std::pow(gp * 9.81e12, kThirdPower);
  const double C_Q = std::sqrt(gp * 9.81);
  const double tau = st.tau, tau_c = cs.tau_c;

  double v = 0.0;
  // These variants start from the velocity-ratio load. Variants 6 and 11 keep it below the
  // critical shear, 8 and 9 drop it further down, and 12 has its own test here.
  if (BedLoadVariant(variant)) {
    v = VelocityRatioLoad(st, F500_1, D, BedLoadShear(st, D, cs.H, cs.K));
    if (variant == 12 && tau / tau_c < cs.K) v = 0.0;
  }
  if (variant == 7) {
    const int L = st.L, b = st.b;
    // ReferenceConcFines wants the sizes of one layer in a row, indexed from 1; slot 0 stays
    // unused.
    std::vector<double> fractions(NoSizes + 1, 0.0);
    for (int k = 1; k <= NoSizes; ++k) fractions[k] = BSedDistrib[L][k][b];
    FinesInput in;
    in.tau = tau;
    in.tau_c = tau_c;
    in.D = D;
    in.reference = F60_1;
    in.coef = F6_1;
    in.exp_T = F6_2;
    in.exp_D = F6_3;
    in.kd = st.kd;
    in.h = st.h;
    in.C_D = C_D;
    in.ks = Croughness[st.c];
    in.w_s = ws;
    in.d50 = st.g.d50;
    in.solid = Bsolidfraction ? Bsolidfraction[L][b] : SolidFraction;
    in.fractions = fractions.data();
    in.diameters = SedimentSize;
    in.sizes = NoSizes;
    v = ReferenceConcFines(in);
  }

  // Flags 4 and 5 already reduced te in EffectiveShear, so the factor enters the excess only for
  // flag 6 and is not applied twice.
  const double grain = BedroughFlag == 6 ? st.grain : 1.0;
  const double d0 = (tau - tau_c) * grain;
  // The stage uses tau, not te, and sizes at rest add nothing to it.
  if (d0 > 1e-6) *stage_sum += d0 / tau_c;
  double d = (st.te - tau_c) * grain;
  if (F214_1 > 0 || F215_1 > 0) d = st.bank.E * st.te - tau_c;

  if (d > 1e-6) {
    const double T = d / tau_c;
    const double Dstar = C_D * D;
    // The reference level above the bed: d90 = 0.001, a bed form of 0.1 and h = 3 give max(0.003,
    // 0.05, 0.03) = 0.05.
    const double a = F60_1 == 1 ? std::max({3.0 * st.g.d90, 0.5 * Bformheight[st.b], 0.01 * st.h}) : st.kd;
    // Discharge per unit width through the bottom cell; dividing a bed-load rate by it gives a
    // concentration.
    const double flux_height = 2.0 * st.kd * st.uc;
    auto bed_load = [&]() {
      return std::pow(D, F83_4) * F83_1 * std::pow(T, F83_2) * C_Q / (std::pow(Dstar, F83_3) * flux_height + 1e-20);
    };
    switch (variant) {
      case 0:
      case 2:
        v = F6_1 * D * std::pow(T, F6_2) / (std::pow(Dstar, F6_3) * a);
        if (F60_1 == 1) {
          // From the reference level a to the centre of the bottom cell along a Rouse profile.
          const double ustar = std::sqrt(std::max(0.001 * tau + 1e-20, 0.0));
          // The Rouse number ws / (0.4 u*): ws = 0.02 and u* = 0.05 give 1.
          const double z = std::min(F110_1, 2.5 * ws / ustar);
          const double kd = st.kd, h = st.h;
          // A centre above the reference level sees less sediment: h = 2, kd = 0.2, a = 0.05 and z
          // = 1 give 9 * 0.05 / 1.95 = 0.23. Within 1e-5 of the level v is left alone.
          if (kd - a > 1e-5) {
            v *= std::max(std::min(std::pow((h - kd) / kd * a / (h - a), z), 1.0), F110_2);
          } else if (kd - a < -1e-5) {
            // Below the reference level the same profile is read the other way, so v is divided
            // and grows.
            const double base = std::max((h - a) / a * kd / (h - kd), 0.0);
            const double f = std::max(std::min(std::pow(base, z), 1.0), F110_2);
            if (f > 0.0)
              v /= f;
            else
              LogOnce("concRijn-rouse", "concRijn: reference level at or above the water surface, no Rouse conversion (F 110 second value 0)\n");
          }
        }
        if (variant == 2) v += bed_load();
        break;
      case 1:
        v = bed_load();
        break;
      case 3:
        v = 0.0053 * std::pow(T, 2.2) * std::sqrt(D * D * D * gp * 9.81) / (flux_height + 1e-20);
        break;
      case 4:
        v = F83_1 * T;
        break;
      case 5:
        v = std::pow(d, 1.5) / (std::pow(10.0 * F442_1, 1.5) * (gp / SedimentDensity) * 9.81) /
            (SedimentDensity * 1000.0) / (flux_height + 1e-20);
        break;
      // Variants 6 to 9, 11 and 12 already have their value from above the threshold test.
      default:
        break;
    }
    // The argument is 0 at tau = tau_c, which halves v; at tau = 2 tau_c it is 1.11 and the factor
    // about 0.87.
    if (BedroughFlag == 5) v *= NormalProbability(std::fabs((tau_c / std::max(tau, 1e-20) - 1.0) / 0.45));
  } else if (variant == 8 || variant == 9) {
    v = 0.0;
  }
  // Applied after the threshold test, so the bank source Q enters even where the shear moves
  // nothing.
  if (st.flagA) v = v * st.bank.G + st.bank.Q;
  return std::min(v, F256Value);
}

// ---- One bed cell ----------------------------------------------------------------------------

void BedCell(int n, int b, bool flagA, bool flagB) {
  // A bed cell without a cell above it is skipped, and its Bconc stays as it was.
  const int c = Bcellb[b];
  if (c <= 0) return;
  if (c > NoCells) GridIndexError(kRoutine, "bed cell", b, "cell", c, NoCells);
  const int i = Bkooi[b], j = Bkooj[b];
  if (!InStructuredTables(i, j)) {
    Log("Grid error in concRijn: bed cell %d lies at column (%d, %d)\n", b, i, j);
    EndProcess(-1);
  }
  CellState st;
  st.b = b;
  st.c = c;
  st.L = SurfaceLayer(b);
  st.flagA = flagA;
  st.flagB = flagB;
  CheckFractions(b, c, i, j, st.L);
  st.g = GrainStatistics(st.L, b);
  Bd90[b] = st.g.d90;

  const ColumnSums col = SumColumn(kRoutine, c);
  st.h = col.h;
  st.kd = Ckdist[c];
  st.uc = HorizontalSpeed(c);
  st.n_dry = DryNeighbours(n, i, j);
  st.tau = ColumnBedShear(b, c, i, j, col, st.n_dry);
  st.te = EffectiveShear(st.tau, b, c, st.h, st.g.d90);
  st.grain = GrainShearFactor(c, st.g.d90);
  // Away from dry neighbours the bank factors keep their neutral defaults.
  if (flagA && st.n_dry > 0) st.bank = BankAndBend(c, st.h);
  // Depth-averaged speed over the speed of the bottom cell.
  const double V = DepthAveragedSpeed(col);
  // Speeds of 1.2 over the depth and 0.8 at the bottom give 1.5; a nearly still bottom cell under
  // moving water ends at the limit 20.
  st.r = Limit(V / std::max(st.uc, 1e-30), 0.01, 20.0);

  double stage_sum = 0.0;
  // After the loop this holds the result for size NoSizes, whose H and K the scaling to the d50
  // load uses.
  CriticalShear last;
  for (int s = 1; s <= NoSizes; ++s) {
    last = CriticalShearStress(b, c, s, st.tau, st.g.d50, st.L, st.n_dry);
    Bconc[s][b] = SizeConcentration(st, s, last, &stage_sum);
  }
  if ((F84Option == 9 || F84Option == 11) && NoSizes >= 1) {
    // All sizes scaled together so that the mixture carries the bed load of its d50.
    const double q50 = VelocityRatioLoad(st, 0.05, st.g.d50, BedLoadShear(st, st.g.d50, last.H, last.K));
    double sum = 0.0;
    for (int s = 1; s <= NoSizes; ++s) sum += Bconc[s][b] * BSedDistrib[st.L][s][b];
    // A d50 load of 0.002 against a weighted sum of 0.001 doubles all sizes. The limit 10 stops a
    // tiny sum from blowing them up.
    const double factor = std::min(q50 / (sum + 1e-20), 10.0);
    for (int s = 1; s <= NoSizes; ++s) Bconc[s][b] = std::min(Bconc[s][b] * factor, F256Value);
  }

  BedFormInput in;
  in.h = st.h;
  in.dm = st.g.dm;
  in.d90 = st.g.d90;
  // Divides by all sizes, so those at rest lower the mean.
  in.stage = stage_sum / NoSizes;
  in.tau = st.tau;
  in.V = V;
  in.thick = BSedDistrib[st.L][0][b] + BSedDistrib[0][0][b];
  // Comes after the concentrations, so the shear correction and reference level above used the
  // bed-form height of the previous pass.
  UpdateBedFormHeight(b, c, in, st.L);
  UpdateBedRoughness(b, in);
}

}  // namespace

int SurfaceLayer(int b) {
  // Two layers without layered morphology always have layer 1 on top; otherwise BlayerTop tells.
  const int L = (NoLayers != 2 || LayeredMorphology()) ? BlayerTop[b] : 1;
  return std::clamp(L, 0, NoLayers);
}

GrainSizes GrainStatistics(int L, int b) {
  GrainSizes g;
  const int n = NoSizes;
  if (n <= 1) {
    g.d50 = g.d90 = g.dm = SedimentSize[1];
    return g;
  }
  auto f = [&](int s) { return BSedDistrib[L][s][b]; };
  auto D = [](int s) { return SedimentSize[s]; };
  // Walk from the finest size upward; P is the cumulative fraction at the middle of size s.
  auto quantile = [&](double level, double guard, bool at_coarsest) {
    double P = 0.0;
    for (int s = n; s >= 1; --s) {
      P += 0.5 * f(s);
      if (P > level || (at_coarsest && s == 1)) {
        if (s == n) return D(n);
        // t lies in 0..1 whenever the fractions sum to 1; a layer without material (all
        // fractions 0) must not extrapolate beyond the two sizes.
        const double t = Limit(2.0 * (P - level) / (f(s + 1) + f(s) + guard), 0.0, 1.0);
        return (1.0 - t) * D(s) + t * D(s + 1);
      }
      P += 0.5 * f(s);
    }
    return D(1);
  };
  g.d90 = quantile(0.9, 0.0, false);
  // The median always interpolates at size 1, where an empty layer has fractions of 0, hence the
  // guard. d90 divides only after P has risen past its level, so its divisor is above 0.
  g.d50 = quantile(0.5, 1e-30, true);
  for (int s = 1; s <= n; ++s) g.dm += D(s) * f(s);
  return g;
}

// Polynomial approximation of the normal distribution function for x >= 0, which is why the caller
// passes an absolute value; x = 0 gives 0.5.
double NormalProbability(double x) {
  const double t = 1.0 / (1.0 + 0.2316419 * x);
  const double poly =
      t * (0.319381530 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + t * 1.330274429))));
  return 1.0 - std::exp(-0.5 * x * x) / std::sqrt(2.0 * M_PI) * poly;
}

double ReferenceConcFines(const FinesInput& in) {
  // The small negative start puts a share that sits on a limit on its lower side: fines of 0.05
  // still count as sand.
  double p = -1e-7;
  for (int s = 1; s <= in.sizes; ++s)
    if (in.diameters[s] <= kFinesDiameter) p += in.fractions[s];
  // Mud: the critical shear of a consolidated mud bed from its wet density.
  const double rho = 1.0 - in.solid + 2.65 * in.solid;
  const double tau_m =
      (51796.8 * in.d50 + 0.029 * std::pow(std::min(rho, 1.8) / 1.8, 10.0) / in.d50) * 0.012903225806451613;
  const double mud = (in.tau / tau_m - 1.0) * 4e-6 / in.w_s / 2650.0;
  const double mud_or_none = in.tau < tau_m ? 0.0 : mud;

  double result = 0.0;
  // The branch taken, for the message below: 1 mud, 2 mixture, 3 sand.
  int kind = 1;
  if (p > 0.08) {
    result = mud_or_none;
  } else {
    // Sand: van Rijn's reference concentration with Egiazaroff's hiding of the size.
    const double xi = std::pow(1.2787536009528289 / std::log10(19.0 * in.D / in.d50), 2.0);
    const double X = (in.D / in.d50) * in.tau_c;
    const double Th = (in.tau - xi * X) / X;
    const double a = in.reference == 1 ? std::max(in.ks, 0.01 * in.h) : in.kd;
    // Equal to tau (tau - xi X) / (tau - xi X + X). For tau below (xi - 1) X both brackets are
    // negative and the result is positive again, so Th has to be tested as well.
    const double excess = in.tau - X * in.tau / (in.tau - xi * X + X);
    double sand = 0.0;
    if (!(excess < 1e-6) && !(Th < 0.0))
      sand = in.coef * std::max(in.D, 0.001) * std::pow(Th, in.exp_T) / (std::pow(in.C_D * in.D, in.exp_D) * a);
    if (p > 0.05) {
      kind = 2;
      // Weight of the mud, rising from 0 at a fines share of 0.05 to 1 at 0.08; 0.065 gives 0.5.
      const double I = p / 0.03 - 1.6666666666666667;
      result = (1.0 - I) * sand + I * mud_or_none;
    } else {
      kind = 3;
      result = sand;
    }
  }
  // A negative result is noted in the file "test" with its size and branch, and the caller gets 0.
  if (result < 0.0) {
    if (FILE* f = std::fopen("test", "a")) {
      std::fprintf(f, "Achtung: konsform < 0: %.6f size %.6f Fall %i \n ", result, in.D, kind);
      std::fclose(f);
    }
    return 0.0;
  }
  return result;
}

int concRijn() {
  if (DebugTrace == 1) Log("Start concRijn\n");
  CheckSedimentFormulaOptions();
  CheckGridIndexes(kRoutine);
  const bool flagA = F214_1 >= 1 || F215_1 >= 1 || F216_1 >= 1 || F217_1 > 0;
  const bool flagB = F411_1 > 1e-20 || CohesionOption > 0;

  // The order matters: k at the inflow faces is set before the map is computed from it, and the k
  // raised by MinimumInflowK is in place before NearBedKMax looks for the largest.
  if (F320_1 > 0) SetInflowCellK();
  if (F499Option > 0) BedShearForSediment();
  if (F512_1 > 1e-20) MinimumInflowK();
  if (F189Option > 0) NearBedKMax();

  if (NoSizes >= 1) {
    const int blocks = CheckedNoBlocks(kRoutine);
    for (int n = 1; n <= blocks; ++n) {
      if (!FormulaBlock(n)) continue;
      const BlockRecord& r = BlockTable[n];
      const int first = std::max(r.firstbed, 1), last = std::min(r.lastbed, NoBedCells);
      for (int b = first; b <= last; ++b) BedCell(n, b, flagA, flagB);
    }
    // Waits for all blocks, so that the smoothing works on roughness values of one and the same
    // pass.
    SmoothBedRoughness();
  }
  if (DebugTrace == 1) Log("End concRijn\n");
  return 0;
}
