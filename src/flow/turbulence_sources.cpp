#include "flow/turbulence_sources.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/control_table.h"
#include "control/params.h"
#include "flow/flow_state.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/turbulence_options.h"
#include "solver/active_range.h"
#include "solver/density.h"

namespace {

// Value of field f on the face between cell c and neighbour n, interpolated by the half
// lengths d of the two cells; the cell's own value when there is no neighbour.
double FaceValue(const double* f, const double* d, int c, int n) {
  if (n <= 0) return f[c];
  const double sum = d[c] + d[n];
  if (!(sum > 0.0)) return f[c];
  return f[c] + (f[n] - f[c]) * d[c] / sum;
}

// The kept strain production (see KeepStrainProduction): 0 nothing kept, 1 the k sources keep
// it, 2 the epsilon sources read it.
std::vector<double> KeptProduction;
int ProductionMode = 0;
int KeptFirst = 0, KeptLast = -1;

const RunStartReset kFreshRun([] {
  KeptProduction.clear();
  ProductionMode = 0;
  KeptFirst = 0;
  KeptLast = -1;
});

}  // namespace

void KeepStrainProduction() {
  ProductionMode = 0;
  if (NoTurbulenceSources()) return;
  if (static_cast<int>(KeptProduction.size()) < LastCell + 1) KeptProduction.resize(LastCell + 1);
  KeptFirst = FirstCell;
  KeptLast = LastCell;
  ProductionMode = 1;
}

void ReuseStrainProduction() {
  ProductionMode = ProductionMode == 1 && KeptFirst == FirstCell && KeptLast == LastCell ? 2 : 0;
}

void ForgetStrainProduction() { ProductionMode = 0; }

bool HasWallFace(int c) {
  const int faces[6] = {Csurfe[c], Csurfw[c], Csurfs[c], Csurfn[c], Csurft[c], Csurfb[c]};
  for (int s : faces)
    if (s > 0 && Fflagflow[s] == -1) return true;
  return false;
}

void VelocityGradients(int c, double g[3][3]) {
  const double* vel[3] = {Cxvel, Cyvel, Czvel};
  const int sp[3] = {Csurfe[c], Csurfn[c], Csurft[c]};
  const int sm[3] = {Csurfw[c], Csurfs[c], Csurfb[c]};
  const int np[3] = {Ccelle[c], Ccelln[c], Ccellt[c]};
  const int nm[3] = {Ccellw[c], Ccells[c], Ccellb[c]};
  const double* dist[3] = {Cidist, Cjdist, Ckdist};
  for (int i = 0; i < 3; ++i) {
    double gx = 0.0, gy = 0.0, gz = 0.0;
    for (int d = 0; d < 3; ++d) {
      const double diff = FaceValue(vel[i], dist[d], c, np[d]) - FaceValue(vel[i], dist[d], c, nm[d]);
      gx += diff * 0.5 * (Fareax[sp[d]] + Fareax[sm[d]]);
      gy += diff * 0.5 * (Fareay[sp[d]] + Fareay[sm[d]]);
      if (d == 2) gz = diff * 0.5 * (Faz[sp[d]] + Faz[sm[d]]);
    }
    g[i][0] = gx;
    g[i][1] = gy;
    g[i][2] = gz;
  }
}

double StrainBracket(const double g[3][3]) {
  const double a = g[0][1] + g[1][0], b = g[0][2] + g[2][0], e = g[1][2] + g[2][1];
  return 2.0 * (g[0][0] * g[0][0] + g[1][1] * g[1][1] + g[2][2] * g[2][2]) + a * a + b * b + e * e;
}

void ComputeTurbulenceSources(int first, int last) {
  if (NoTurbulenceSources()) return;
  const int eq = EquationNo;
  const int mode = ProductionMode;
  for (int c = first; c <= last; ++c) {
    if (HasWallFace(c)) {
      Csource[c] = 0.0;
      continue;
    }
    const double V = Cvolume[c];
    double P;
    if (mode == 2) {
      P = KeptProduction[c];
    } else {
      double g[3][3];
      VelocityGradients(c, g);
      const double sq = StrainBracket(g);
      P = sq / V;
      if (TurbDensFlag <= 0 && F272_1 != 0) {
        const double a = g[0][1] - g[1][0], b = g[0][2] - g[2][0], e = g[1][2] - g[2][1];
        const double oq = a * a + b * b + e * e;
        P = std::sqrt(std::fabs(sq * oq)) / V;
      }
      if (mode == 1) KeptProduction[c] = P;
    }
    if (TurbDensFlag >= 4 && TurbDensFlag <= 6) {
      const int below = Ccellb[c] > 0 ? Ccellb[c] : c;
      const int above = Ccellt[c] > 0 ? Ccellt[c] : c;
      const double gb = V * std::min(BuoyancyGradient(below, above), 0.0);
      if ((TurbDensFlag == 4 || TurbDensFlag == 6) && eq == 5) {
        P += std::max({gb, -F525_1 * P, -0.001 * P});
      } else if (TurbDensFlag == 6 && eq == 6) {
        P += F534_1 * gb;
      } else if (TurbDensFlag == 5 && eq == 5 && Cdamping) {
        const double num = std::max(1e-20, P + gb);
        const double den = std::max(1e-40, std::max(1e-20, P + F534_1 * gb) * std::max(1e-20, P));
        Cdamping[c] = std::max(0.001, std::pow(num * num / den, F525_1));
      }
    }
    Csource[c] = Cgamma[c] * P;
  }
  if (F121_1 > 0 && (eq == 5 || eq == 6)) return;
  if (eq == 5) {
    for (int c = first; c <= last; ++c) {
      const double V = Cvolume[c];
      // With omega in place of epsilon the sink of k is beta* k omega (beta* = 0.09 = C_mu):
      // epsilon / k of the other models would read omega / k, a rate of another dimension.
      Cap[c] = KOmegaModel() ? V * 1000.0 * 0.09 * Cepsilon[c] : V * 1000.0 * Cepsilon[c] / (Ckinen[c] + 1e-20);
    }
  } else if (eq == 6) {
    for (int c = first; c <= last; ++c) {
      const double V = Cvolume[c], k = Ckinen[c], eps = Cepsilon[c];
      const double r = eps / (k + 1e-20);
      if (KOmegaModel()) {
        Cap[c] = V * 1000.0 * 0.072 * eps;
        Csource[c] = 0.52 * r * Csource[c];
      } else if (RngModel()) {
        const double eta =
            std::sqrt(std::max(0.0, Csource[c]) / (V * Cgamma[c] + 1e-20)) * k / (eps + 1e-20);
        const double e3 = eta * eta * eta;
        // Where the strain parameter eta exceeds about 5.4, the RNG correction would make C2*
        // negative: the sink of epsilon would turn into a source and its central coefficient
        // negative, which no iteration survives (eta is in the hundreds while a small start
        // epsilon develops). C2* is kept at 0 or above: no destruction, never creation.
        const double c2 = std::max(0.0, 1.68 + 0.0845 * e3 * (1.0 - eta / 4.38) / (1.0 + 0.012 * e3));
        Cap[c] = c2 * 1000.0 * eps * V / (k + 1e-20);
        Csource[c] = 1.42 * r * Csource[c];
      } else {
        Csource[c] = F275_1 * r * 1.3 * Csource[c];
        Cap[c] = r * V * F275_2 * 1000.0;
      }
    }
  }
}

void ComputeTurbulenceSourcesFast() {
  if (NoTurbulenceSources()) return;
  if (!Cap5 || !Csourcem || CsourcemRows < 5) return;
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (HasWallFace(c)) continue;
    double g[3][3];
    VelocityGradients(c, g);
    Csourcem[3][c] = Cgamma[c] * StrainBracket(g) / Cvolume[c];
  }
  for (int c = FirstCell; c <= LastCell; ++c) {
    const double V = Cvolume[c];
    const double r = Cepsilon[c] / (Ckinen[c] + 1e-20);
    Cap5[3][c] = V * 1000.0 * r;
    // C1 eps / k times the k production. The segregated epsilon equation multiplies by 1.3
    // to undo the 1 / 1.3 of its own eddy viscosity; the fast solver's viscosity is that of U,
    // not divided, so a factor 1.3 here would make C1 1.87, next to C2 1.92, and starve k.
    Csourcem[4][c] = Csourcem[3][c] * r * 1.44;
    Cap5[4][c] = r * V * 1920.0;
  }
  if (RngModel())
    for (int c = FirstCell; c <= LastCell; ++c) Csourcem[3][c] *= 0.719;
}

void SetEpsilonFromK() {
  const bool ok = TurbulenceModelIs(kAlgebraicEpsilonViscosity) ||
                  (TurbulenceModelIs(kAlgebraicEpsilonLayerDepth) && ColumnDepth) ||
                  (TurbulenceModelIs(kAlgebraicEpsilonDepth) && Bdepth);
  if (!ok) {
    Log("Error in combination of F 24 and F 328 in control file\n\n");
    RecordCheck("F 24, F 328, F 71", {TurbulenceModel, F328Option, TurbDensFlag})
        .Rule(false, TurbulenceModelIs(kAlgebraicEpsilonLayerDepth)
                         ? "F 24 19 only with F 71 above 0, whose flow-layer depths it takes"
                         : "F 24 18, 19 or 20 (epsilon from k) with the depth arrays of its model")
        .Refuse(-8);
  }
  for (int c = FirstCell; c <= LastCell; ++c) {
    const double k = Ckinen[c];
    if (TurbulenceModelIs(kAlgebraicEpsilonViscosity)) {
      Cepsilon[c] = F527_1 * k * k / (Cgamma[c] + 1e-20);
    } else {
      const double* depth = TurbulenceModelIs(kAlgebraicEpsilonLayerDepth) ? ColumnDepth : Bdepth;
      const int b = Cbedcell[c];
      Cepsilon[c] = F527_1 * std::pow(k, 1.5) / (depth[b] + 1e-20);
    }
  }
}
