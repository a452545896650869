#include "sediment/water_quality.h"

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "control/timei.h"
#include "flow/eddy_viscosity.h"
#include "flow/nested_boundary.h"
#include "grid/grid_services.h"
#include "grid/read_unstruc.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/equations.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/surfaces.h"
#include "model/timeseries_arrays.h"
#include "solver/active_range.h"
#include "solver/coefficients.h"
#include "solver/equation_finishing.h"
#include "solver/gauss_seidel.h"

namespace {

// A value fixed by a huge central coefficient.
constexpr double kFixed = 1e30;

bool ValidCell(int c) { return c >= 1 && c <= NoCells; }
bool ValidSurface(int f) { return f >= 1 && f <= NoSurfaces; }
bool IsTop(int c) { return !ValidCell(Ccellt[c]); }
bool IsBottom(int c) { return !ValidCell(Ccellb[c]); }
double FaceArea(int f) { return ValidSurface(f) ? Fareas[f] : 0.0; }
double TopArea(int c) { return FaceArea(Csurft[c]); }
double BottomArea(int c) { return FaceArea(Csurfb[c]); }
// Full height of a cell (Ckdist is the half length along the column).
double Height(int c) { return 2.0 * Ckdist[c]; }

bool Transient() { return TimeStep > 1e-8; }

// Value of constituent x in cell c; 0 for a constituent the case does not carry.
double Conc(int x, int c) {
  if (!Cwq || x < 0 || x >= NoConstituents || !Cwq[x]) return 0.0;
  return Cwq[x][c];
}

// The per-step change (exp(x dt) - 1) / dt of a first-order rate x (1/s); its limit x in a
// steady computation.
double StepRate(double x) { return Transient() ? std::expm1(x * TimeStep) / TimeStep : x; }

// ---------------------------------------------------------------- time series of "timei"

// Position in the series at the present time: value = w v[j-1] + (1 - w) v[j].
struct SeriesPoint {
  bool ok = false;
  int j = 0;
  double w = 0.0;
};

SeriesPoint SeriesNow() {
  SeriesPoint p;
  const int n = NoTimeiSteps;
  if (n < 1 || !TimeiTime) return p;
  p.ok = true;
  if (n == 1) return p;  // one step: its values hold throughout
  int j = 1;
  while (j < n - 1 && !(TimeiTime[j] > stimet)) ++j;
  p.j = j;
  p.w = std::max(TimeiTime[j] - stimet, 0.0) / (TimeiTime[j] - TimeiTime[j - 1] + 1e-20);
  return p;
}

template <class Get>
double SeriesValue(const SeriesPoint& p, Get get) {
  if (p.j == 0) return get(0);
  return p.w * get(p.j - 1) + (1.0 - p.w) * get(p.j);
}

double Irradiance() {
  const SeriesPoint p = SeriesNow();
  if (!p.ok || !TimeiIrradiance) {
    LogOnce("wq-irradiance", "No irradiance in timei: the water-quality codes take 0\n");
    return 0.0;
  }
  return SeriesValue(p, [](int i) { return TimeiIrradiance[i]; });
}

double AirTemperature() {
  const SeriesPoint p = SeriesNow();
  if (!p.ok || !TimeiQ1060) {
    LogOnce("wq-airtemp", "No air temperature in timei: code 1060 takes 0\n");
    return 0.0;
  }
  return SeriesValue(p, [](int i) { return TimeiQ1060[i]; });
}

double WindSpeed() {
  const SeriesPoint p = SeriesNow();
  if (!p.ok || !TimeiWind || !(Wind[0] > 1e-10)) {
    LogOnce("wq-wind", "No wind in timei: code 1060 takes 0\n");
    return 0.0;
  }
  return SeriesValue(p, [](int i) { return TimeiWind[i][0]; });
}

// ---------------------------------------------------------------- building blocks

// Fraction of the surface irradiance that reaches the centre of cell k through water of
// extinction coefficient e (1/m): half the top cell, every cell between, half of k.
double LightFraction(int k, double e) {
  double path = Ckdist[k];
  int c = k;
  for (int guard = 0; !IsTop(c) && guard < NoCells; ++guard) {
    c = Ccellt[c];
    path += IsTop(c) ? Ckdist[c] : Height(c);
  }
  return std::exp(-e * path);
}

double LightLimit(double lambda, double I, double Is) {
  return 1.0 - std::exp(-std::max(std::min(lambda, 1.0) * I, 0.0) / (Is + 1e-30));
}
double LightAt(double lambda, double I) { return std::max(std::min(lambda, 1.0) * I, 0.0); }

double Monod(double C, double K) { return C / (K + C); }

// θ^(T - 20) with the water temperature of constituent 0, only when F 67 is 1.
double TemperatureFactor(double theta, int k) {
  if (F67Option != 1) return 1.0;
  return std::pow(theta, Conc(0, k) - 20.0);
}

// Kinematic viscosity of water at temperature t (degrees C).
double WaterViscosity(double t) { return 1e-6 * std::exp(0.55234 - 0.026668 * t); }

// State of the constituent being assembled.
struct Own {
  int m = 0;
  double I = 0.0;  // surface irradiance now
  double C(int k) const { return Conc(m, k); }
};

// A first-order change dC/dt = x C at the rate x (1/s) over the step, in the same implicit
// equation every pass solves again: a loss (x < 0) raises the central coefficient by
// (exp(-x dt) - 1) / dt, a growth adds (1 - exp(-x dt)) / dt times the present value to the
// source, so that the converged step multiplies the value by exp(x dt) (the rate x itself in a
// steady computation). Each pass applies the whole rate: dividing it by the number of passes
// left a decay at that fraction of its rate.
void FirstOrder(const Own& o, int k, double x) {
  const double K = Cvolume[k] * 1000.0;
  if (x < 0.0)
    Cap[k] += (Transient() ? std::expm1(-x * TimeStep) / TimeStep : -x) * K;
  else if (x > 0.0)
    Csource[k] += (Transient() ? -std::expm1(-x * TimeStep) / TimeStep : x) * o.C(k) * K;
}
void Growth(const Own& o, int k, double r) { FirstOrder(o, k, r * kPerDayFactor); }
void Loss(const Own& o, int k, double r, double y) { FirstOrder(o, k, -y * r * kPerDayFactor); }
void SetValue(int k, double v) {
  Cap[k] = kFixed;
  Csource[k] = v * kFixed;
}
void AddValue(int k, double v) {
  Cap[k] += kFixed;
  Csource[k] += v * kFixed;
}

// Moves the explicit flux F (kg/s times value, positive upward) out of cell k into its
// neighbour above or below. Downward out of the bottom cell leaves the water.
void VerticalExchange(int k, double F) {
  if (F > 0.0) {
    const int up = Ccellt[k];
    if (!ValidCell(up)) return;
    Csource[k] -= F;
    Csource[up] += F;
  } else if (F < 0.0) {
    Csource[k] += F;
    const int down = Ccellb[k];
    if (ValidCell(down)) Csource[down] -= F;
  }
}

double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// Relaxation toward a target value over a time scale ts (s): the share of the way covered in
// one step, per second.
double RelaxRate(double ts) {
  const double dt = Transient() ? TimeStep : 0.0;
  const double span = std::max(ts, dt);
  return span > 0.0 ? 1.0 / span : 0.0;
}

template <class F>
void ForRecords(int m, int code, F&& each) {
  const int n = std::clamp(QCount, 0, kQCapacity);
  for (int q = 0; q < n; ++q)
    if (QList[q].s == m && QList[q].n == code) each(QList[q]);
}

template <class F>
void ForCells(F&& each) {
  for (int k = FirstCell; k <= LastCell; ++k)
    if (ValidCell(k)) each(k);
}

// Photosynthesis-respiration balance of the oxygen-like codes 81, 151, 161.
double Balance(double gain, double Isat, double loss_i, double loss, double Ik, double own) {
  const double dt = Transient() ? TimeStep : 0.0;
  return (gain * Ik / (Isat + Ik + 1e-30) - loss_i * Ik - loss) * dt + own;
}

// ---------------------------------------------------------------- source steps

void Releases(const Own& o) {
  if (!(std::fabs(stimet - TimeStep) < 0.001)) return;
  for (const ConstituentRelease& rel : ConstituentReleases) {
    if (rel.constituent != o.m || rel.count <= 0) continue;
    const int n = std::min(rel.count, kReleaseCells);
    double S = 0.0;
    for (int i = 0; i < n; ++i)
      if (ValidCell(rel.cells[i])) S += TopArea(rel.cells[i]);
    for (int i = 0; i < n; ++i) {
      const int c = rel.cells[i];
      if (ValidCell(c)) Csource[c] += rel.amount * TopArea(c) / (S * TimeStep + 1e-30);
    }
  }
}

// Adds the inflow q of every surface of group g at concentration value.
void GroupInflow(const DischargeGroup& grp, double discharge, double value) {
  const int n = std::clamp(grp.surfaces, 0, kGroupMaxSurfaces);
  for (int i = 0; i < n; ++i) {
    const int f = grp.surf[i];
    if (!ValidSurface(f)) continue;
    const int c = ValidCell(Fcell1[f]) ? Fcell1[f] : Fcell2[f];
    if (!ValidCell(c)) continue;
    const double q = discharge * Fareas[f] / (grp.area + 1e-30);
    Cap[c] += q;
    Csource[c] += value * q;
  }
}

void InflowGroups(const Own& o) {
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    if (grp.inflow != 1 || grp.wqcomponent != o.m) continue;
    GroupInflow(grp, GroupDischarge[g], grp.wqconc);
  }
}

void MInflows(const Own& o) {
  if (MCount <= 0 || o.m < 0 || o.m >= 20) return;
  const SeriesPoint p = SeriesNow();
  for (int g = 1; g <= 9; ++g) {
    const DischargeGroup& grp = DischargeGroups[g];
    const int order = MData[g].order[o.m];
    if (grp.inflow != 1 || order < 0) continue;
    double value = MData[g].value[o.m];
    if (p.ok && TimeiConc && order < kTimeiConcWidth)
      value = SeriesValue(p, [order](int i) { return TimeiConc[i][order]; });
    GroupInflow(grp, GroupDischarge[g], value);
  }
}

void SurfaceCodes(const Own& o) {
  for (int code : {1001, 1002, 1003, 1004, 1012})
    ForRecords(o.m, code, [&](const QRecord& r) {
      const double P1 = r.rvalue[0], P2 = r.rvalue[1];
      const int i1 = r.ivalue[0], i2 = r.ivalue[1];
      ForCells([&](int k) {
        if (!IsTop(k)) return;
        const double H = 1000.0 * TopArea(k);
        double s = 0.0;
        switch (code) {
          case 1001: s = P1 * H; break;
          case 1002: s = P1 * H * (P2 - o.C(k)); break;
          case 1003: s = P1 * H * Conc(i1, k) * Conc(i2, k); break;
          case 1004: s = std::max(P1 * Conc(i1, k) * Conc(i2, k), Conc(i2, k)) * H; break;
          default: s = P1 * H * Conc(i1, k); break;
        }
        Csource[k] += s;
      });
    });
}

void BedCodes(const Own& o) {
  for (int code : {2001, 2002, 2003, 2004})
    ForRecords(o.m, code, [&](const QRecord& r) {
      const double P1 = r.rvalue[0];
      const int i1 = r.ivalue[0], i2 = r.ivalue[1];
      ForCells([&](int k) {
        if (!IsBottom(k)) return;
        const double H = 1000.0 * Cvolume[k];
        double s = 0.0;
        switch (code) {
          case 2001: s = P1 * H; break;
          case 2002: s = P1 * H * Conc(i1, k); break;
          case 2003: s = P1 * H * Conc(i1, k) * Conc(i2, k); break;
          default: s = std::max(P1 * Conc(i1, k) * Conc(i2, k), Conc(i2, k)) * H; break;
        }
        Csource[k] += s;
      });
    });
}

void VolumeCodes(const Own& o) {
  for (int code : {1, 2, 3, 4, 120, 230, 340})
    ForRecords(o.m, code, [&](const QRecord& r) {
      const double P1 = r.rvalue[0], P2 = r.rvalue[1], P3 = r.rvalue[2], P4 = r.rvalue[3];
      const int i1 = r.ivalue[0], i2 = r.ivalue[1], i3 = r.ivalue[2];
      const double dt = Transient() ? TimeStep : 0.0;
      // The factor of the step (1 - |P1|)^(dt - 1), the same in every pass: each inner pass
      // solves the same step again, so a factor raised by the number of passes made the
      // source of a converged step depend on how many passes reached it (-17 % at 20 passes
      // against 1 in a still tank).
      const double decay = std::pow(1.0 - std::fabs(P1), dt - 1.0);
      ForCells([&](int k) {
        const double K = 1000.0 * Cvolume[k];
        double s = 0.0;
        switch (code) {
          case 1: s = K * P1 * decay; break;
          case 2: s = K * P1 * decay * Conc(i1, k); break;
          case 3: s = K * P1 * Conc(i1, k) * Conc(i2, k); break;
          case 4: s = std::max(P1 * Conc(i1, k) * Conc(i2, k), Conc(i2, k)) * K; break;
          case 120: s = o.C(k) * K * P1 * Monod(Conc(i1, k), P2); break;
          case 230: s = o.C(k) * K * P1 * std::min(Monod(Conc(i1, k), P2), Monod(Conc(i2, k), P3)); break;
          default:
            s = o.C(k) * K * P1 *
                std::min({Monod(Conc(i1, k), P2), Monod(Conc(i2, k), P3), Monod(Conc(i3, k), P4)});
            break;
        }
        Csource[k] += s;
      });
    });
}

void BedErosion(const Own& o) {
  ForRecords(o.m, 2030, [&](const QRecord& r) {
    const double P1 = r.rvalue[0], P2 = r.rvalue[1], P3 = r.rvalue[2];
    ForCells([&](int k) {
      if (!IsBottom(k)) return;
      // 300 k is the bed shear stress of the bottom cell.
      Csource[k] += std::pow(std::max(300.0 * Ckinen[k] - P1, 0.0), P3) * BottomArea(k) * P2 * 1000.0;
    });
  });
}

void SurfaceHeat(const Own& o) {
  bool any = false;
  ForRecords(o.m, 1060, [&](const QRecord&) { any = true; });
  if (!any) return;
  const double Ta = AirTemperature(), W = WindSpeed(), I = o.I;
  ForRecords(o.m, 1060, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const double sb = 0.0049;  // Stefan-Boltzmann constant per day: 5.67e-8 W/(m2 K4) x 86400 s
    const double R = sb * std::pow(Ta + 273.0, 4) * (0.031 * std::sqrt(P[2]) + P[1]) * (1.0 - P[3]) + P[0] * I;
    ForCells([&](int k) {
      if (!IsTop(k)) return;
      const double T = o.C(k);
      const double flux = R - P[4] * sb * std::pow(T + 273.0, 4) - P[5] * W * (T - Ta) -
                          (P[1] - 4.596 * std::exp(17.27 * T / (T + 237.3))) * W;
      Csource[k] += flux * TopArea(k) * 1000.0;
    });
  });
}

void Code123(const Own& o) {
  ForRecords(o.m, 123, [&](const QRecord& r) {
    const double P1 = r.rvalue[0];
    const int i1 = r.ivalue[0];
    ForCells([&](int k) {
      const double C = o.C(k);
      VerticalExchange(k, P1 * TopArea(k) * 1000.0 * std::max(Conc(i1, k) * C / (C + P1), 0.0));
    });
  });
}

void Code1102(const Own& o) {
  ForRecords(o.m, 1102, [&](const QRecord& r) {
    const double P1 = r.rvalue[0], P2 = r.rvalue[1];
    ForCells([&](int k) {
      if (IsTop(k)) Csource[k] += (P1 - o.C(k)) * Cgamma[k] * P2 * TopArea(k) * 1000.0;
    });
  });
}

// Codes 121 and 122: a second-order reaction with constituent i1. A record without a
// temperature base takes θ = 1 (0^(T - 20) has no value below 20 degrees).
void Reaction(const Own& o, int code) {
  ForRecords(o.m, code, [&](const QRecord& r) {
    const double P1 = r.rvalue[0];
    const double theta = r.rvalue[5] != 0.0 ? r.rvalue[5] : 1.0;
    const int i1 = r.ivalue[0];
    ForCells([&](int k) {
      const double rate = P1 * Conc(i1, k) * o.C(k) * TemperatureFactor(theta, k);
      Csource[k] += StepRate(rate * kPerDayFactor) * Cvolume[k] * 1000.0;
    });
  });
}

void Settling11(const Own& o) {
  ForRecords(o.m, 11, [&](const QRecord& r) {
    const double P1 = r.rvalue[0];
    ForCells([&](int k) { VerticalExchange(k, P1 * TopArea(k) * 1000.0 * std::max(o.C(k), 0.0)); });
  });
}

void Code2149(const Own& o) {
  ForRecords(o.m, 2149, [&](const QRecord&) {
    LogOnce("wq-2149", "Q 2149: the bed exchange of this code is not settled; it adds nothing\n");
  });
}

// Settling velocity from Stokes' law of a particle: P1 diameter-like scale, P2 its divisor,
// (1 - density share) and the water viscosity.
double Stokes(double a, double b, double share, double nu) { return a * a / b * (1.0 - share) * 0.545 / nu; }

}  // namespace

void WaterQualityProcesses() {
  Own o;
  o.m = EquationNo - 8;
  if (o.m < 0 || o.m >= NoConstituents || !Cwq || !Cwq[o.m]) return;
  bool light = false;
  for (int code : {152, 162, 81, 42, 6100, 281, 291, 272, 151, 161, 282, 132, 133, 51})
    ForRecords(o.m, code, [&](const QRecord&) { light = true; });
  o.I = light ? Irradiance() : 0.0;
  const double I = o.I;
  const double dt = Transient() ? TimeStep : 0.0;

  ForRecords(o.m, 152, [&](const QRecord& r) {
    const double* P = r.rvalue;
    ForCells([&](int k) { Growth(o, k, Clamp(P[1] * LightLimit(LightFraction(k, P[0]), I, P[2]), P[3], P[4])); });
  });
  ForRecords(o.m, 162, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0];
    ForCells([&](int k) {
      const double L = LightFraction(k, P[0] * Conc(i1, k) + P[1]);
      Growth(o, k, Clamp(P[2] * LightLimit(L, I, P[3]), P[4], P[5]));
    });
  });
  ForRecords(o.m, 81, [&](const QRecord& r) {
    const double* P = r.rvalue;
    ForCells([&](int k) {
      const double C = o.C(k);
      const double Ik = LightAt(LightFraction(k, P[0] * C + P[1]), I);
      const double rho = Clamp(Balance(P[2], P[5], P[3], P[4], Ik, C), 0.7, 1.5);
      const double nu = F67Option == 1 ? WaterViscosity(Conc(0, k)) : 1e-6;
      VerticalExchange(k, Stokes(P[6], P[7], rho, nu) * 1000.0 * TopArea(k) * std::max(C, 0.0));
    });
  });
  ForRecords(o.m, 42, [&](const QRecord& r) {
    const double* P = r.rvalue;
    ForCells([&](int k) {
      const double L = LightFraction(k, P[0] * o.C(k) + P[1]);
      Growth(o, k, P[2] * LightLimit(L, I, P[3]));
    });
  });
  ForRecords(o.m, 6100, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int pairs = std::clamp(r.ivalue[0], 0, 5);
    ForCells([&](int k) {
      double L = 1.0;
      for (int j = 1; j <= pairs; ++j) {
        L *= LightFraction(k, P[2 * j - 2] * Conc(r.ivalue[j], k) + P[2 * j - 1]);
        L = std::min(L, 1.0);
      }
      AddValue(k, std::max(L * I, 0.0));
    });
  });
  ForRecords(o.m, 281, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0], i2 = r.ivalue[1];
    ForCells([&](int k) {
      const double L = LightFraction(k, P[0] * o.C(k) + P[1]);
      const double rate = std::min({P[2] * LightLimit(L, I, P[3]), P[4] * Monod(Conc(i1, k), P[5]),
                                    P[4] * Monod(Conc(i2, k), P[6])});
      Growth(o, k, rate * TemperatureFactor(P[7], k));
    });
  });
  ForRecords(o.m, 361, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0], i2 = r.ivalue[1], i3 = r.ivalue[2];
    ForCells([&](int k) {
      const double rate = std::min({P[0] * (1.0 - std::exp(-Conc(i1, k) / (P[1] + 1e-30))),
                                    P[2] * Monod(Conc(i2, k), P[3]), P[2] * Monod(Conc(i3, k), P[4])});
      Growth(o, k, rate * TemperatureFactor(P[5], k));
    });
  });
  ForRecords(o.m, 252, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0], i2 = r.ivalue[1];
    ForCells([&](int k) {
      const double rate =
          std::min(P[0] * (1.0 - std::exp(-Conc(i1, k) / (P[1] + 1e-30))), P[2] * Monod(Conc(i2, k), P[3]));
      Growth(o, k, rate * TemperatureFactor(P[4], k));
    });
  });
  ForRecords(o.m, 291, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0], i2 = r.ivalue[1];
    ForCells([&](int k) {
      const double L = LightFraction(k, P[0] * Conc(i1, k) + P[1]);
      const double rate = std::min({P[2] * LightLimit(L, I, P[3]), P[4] * Monod(o.C(k), P[5]),
                                    P[4] * Monod(Conc(i2, k), P[6])});
      Loss(o, k, rate * TemperatureFactor(P[7], k), P[8]);
    });
  });
  ForRecords(o.m, 371, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0], i2 = r.ivalue[1];
    ForCells([&](int k) {
      const double rate = std::min({P[0] * (1.0 - std::exp(-Conc(i1, k) / (P[1] + 1e-30))),
                                    P[2] * Monod(o.C(k), P[3]), P[2] * Monod(Conc(i2, k), P[4])});
      Loss(o, k, rate * TemperatureFactor(P[5], k), P[6]);
    });
  });
  ForRecords(o.m, 261, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0];
    ForCells([&](int k) {
      const double rate =
          std::min(P[0] * (1.0 - std::exp(-Conc(i1, k) / (P[1] + 1e-30))), P[2] * Monod(o.C(k), P[3]));
      Loss(o, k, rate * TemperatureFactor(P[4], k), P[5]);
    });
  });
  Reaction(o, 121);
  ForRecords(o.m, 272, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0], i2 = r.ivalue[1];
    ForCells([&](int k) {
      const double L = LightFraction(k, P[0] * Conc(i1, k) + P[1]);
      const double C2 = Conc(i2, k);
      Growth(o, k, Clamp(std::min(P[2] * LightLimit(L, I, P[3]), C2 / (P[4] + C2 + 1e-30)), P[5], P[6]));
    });
  });
  ForRecords(o.m, 151, [&](const QRecord& r) {
    const double* P = r.rvalue;
    ForCells([&](int k) {
      const double Ik = LightAt(LightFraction(k, P[0]), I);
      SetValue(k, Clamp(Balance(P[1], P[4], P[2], P[3], Ik, o.C(k)), 0.7, 1.5));
    });
  });
  ForRecords(o.m, 161, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0];
    ForCells([&](int k) {
      const double Ik = LightAt(LightFraction(k, P[0] * Conc(i1, k) + P[1]), I);
      SetValue(k, Clamp(Balance(P[2], P[5], P[3], P[4], Ik, o.C(k)), 0.7, 1.5));
    });
  });
  ForRecords(o.m, 282, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0], i2 = r.ivalue[1];
    ForCells([&](int k) {
      const double Ik = LightAt(LightFraction(k, P[0] * Conc(i1, k) + P[1]), I);
      const double v = (P[2] * Ik / (P[5] + Ik + 1e-30) - P[3] * Conc(i2, k) - P[4]) * dt + o.C(k);
      SetValue(k, Clamp(v, P[6], P[7]));
    });
  });
  ForRecords(o.m, 132, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0];
    const double a = P[2] > 0.0 ? std::min(dt / P[2], 1.0) : 1.0;
    ForCells([&](int k) {
      const double Ik = LightAt(LightFraction(k, P[0] * Conc(i1, k) + P[1]), I);
      SetValue(k, a * Ik + (1.0 - a) * o.C(k));
    });
  });
  ForRecords(o.m, 133, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0];
    ForCells([&](int k) {
      const double Ik = LightAt(LightFraction(k, P[0] * Conc(i1, k) + P[1]), I);
      Csource[k] += (Ik - o.C(k)) * RelaxRate(P[2]) * Cvolume[k] * 1000.0;
    });
  });
  ForRecords(o.m, 113, [&](const QRecord& r) {
    // The Q 113 data set gives no time scale (third number 0): the relaxation completes in
    // one step.
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0];
    ForCells([&](int k) { Csource[k] += (Conc(i1, k) - o.C(k)) * RelaxRate(P[2]) * Cvolume[k] * 1000.0; });
  });
  ForRecords(o.m, 221, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0], i2 = r.ivalue[1];
    ForCells([&](int k) {
      const double nu = WaterViscosity(Conc(i2, k));
      VerticalExchange(k, Stokes(P[0], P[1], Conc(i1, k), nu) * 1000.0 * TopArea(k) * std::max(o.C(k), 0.0));
    });
  });
  ForRecords(o.m, 131, [&](const QRecord& r) {
    const double* P = r.rvalue;
    const int i1 = r.ivalue[0];
    const double nu = WaterViscosity(P[2]);
    ForCells([&](int k) {
      // Never more than one cell height per time step.
      const double wmax = Height(k) / (dt + 1e-30);
      const double w = Clamp(Stokes(P[0], P[1], Conc(i1, k), nu), -wmax, wmax);
      VerticalExchange(k, TopArea(k) * 1000.0 * w * std::max(o.C(k), 0.0));
    });
  });
  ForRecords(o.m, 51, [&](const QRecord& r) {
    const double* P = r.rvalue;
    ForCells([&](int k) {
      const double C = o.C(k);
      const double Ik = LightAt(LightFraction(k, P[0] * C + P[1]), I);
      const double w = P[3] * Clamp((P[2] - Ik) / P[4], -1.0, 1.0);
      VerticalExchange(k, w * 1000.0 * TopArea(k) * std::max(C, 0.0));
    });
  });
}

void AddScalarSources() {
  Own o;
  o.m = EquationNo - 8;
  if (o.m < 0 || o.m >= NoConstituents || !Cwq || !Cwq[o.m]) return;
  Releases(o);
  InflowGroups(o);
  MInflows(o);
  SurfaceCodes(o);
  BedCodes(o);
  VolumeCodes(o);
  WaterQualityProcesses();
  BedErosion(o);
  bool heat = false;
  ForRecords(o.m, 1060, [&](const QRecord&) { heat = true; });
  if (heat) o.I = Irradiance();
  SurfaceHeat(o);
  Code123(o);
  Code1102(o);
  Reaction(o, 122);
  Settling11(o);
  Code2149(o);
}

void SolveWaterQuality() {
  EquationNo = 8;
  ComputeEddyViscosity(FirstCell, LastCell);
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  ComputeCoefficients(FirstSurface, LastSurface);
  if (!Cwq) return;
  for (int m = 0; m < NoConstituents; ++m) {
    if (!Cwq[m]) continue;
    for (int k = FirstCell; k <= LastCell; ++k) Cap[k] = Csource[k] = 0.0;
    const int eq = 8 + m;
    SumNeighbourCoefficients(FirstCell, LastCell, eq <= kMaxEquationNo && EquationScheme[eq] == 1);
    EquationNo = 8 + m;
    if (Transient() && Cwq_old && Cwq_old[m]) {
      Cf_old = Cwq_old[m];
      for (int k = FirstCell; k <= LastCell; ++k) {
        const double a = Cvolume[k] * 1000.0 / TimeStep;
        Cap[k] += a;
        Csource[k] += a * Cwq_old[m][k];
      }
    }
    if (NoNestSurf > 0) ApplyNestedBoundary();
    AddScalarSources();
    Cf = Cwq[m];
    SolveCurrentEquation();
    SolveCurrentEquation();
  }
}
