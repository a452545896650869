#include "sediment/bed_change_cells.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "sediment/bed_layers.h"
#include "sediment/sediment_state.h"
#include "sediment/suspended.h"
#include "solver/pressure_state.h"

namespace {

bool Valid(int c) { return c >= 1 && c <= NoCells; }

enum class Balance { kMassBalance, kBedFlux, kExtra };

// Per-size bed change o[s] of bed cell b with bottom cell c (m of bulk deposit).
double SizeChange(Balance kind, int s, int b, int c) {
  const double A = Barea[b], dt = TimeStep;
  const double* C = Cconc[s];
  if (kind == Balance::kBedFlux) {
    const int f = Csurfb[c];
    const double Az = f >= 1 && f <= NoSurfaces ? Faz[f] : 0.0;
    const double area = NoSizes == 1 ? A : A + 1e-20;
    return (C[c] * Az * FallVelocity[s] - 0.001 * Bsource[s][b]) * dt / (SolidFraction * area);
  }
  const double M = BottomNeighbourSum(s, b, c, kind == Balance::kExtra);
  const double area = kind == Balance::kMassBalance ? A + 1e-20 : A;
  return (M - C[c] * Bcapm[s][b]) * 0.001 * dt / (SolidFraction * area);
}

// Under F 255 4 and 5 the grid is the mean of the layers around each point, so the layers are the
// bed: a change the layers leave out is lost from the grid and from the sediment's books at once,
// while the suspension keeps what the change gave or took.
bool LayersAreTheBed() { return BedChangeAlgorithm == 4 || BedChangeAlgorithm == 5; }

// The smallest change that moves the layers of one size. Elsewhere a change within 1e-9 m leaves
// them alone (the grid takes it from Bedmove, and the one size's books are the grid's bed); where
// the layers are the bed they take every change: left out, the small deposits of the columns where
// the water hardly moves were lost each step, and one size under F 37 1 and F 255 5 on a banked
// bed with a pool ended -13 at 0.3 % of its mass after 30 steps (3.9e-5 kg of 0.013 kg).
double SmallestOneSizeChange() { return LayersAreTheBed() ? 0.0 : 1e-9; }

// Several sizes keep their books in the two layers whatever the bed change rule, so the layers
// take every change. Left out below 1e-9 m, the slow deposits of the fine size in the still water
// beside the banks were lost from the layers each step while the suspension had given them: on a
// straight banked channel (24 x 9 points) with three sizes and no feed, F 37 2 and F 255 0, size 3
// ended 30 steps -13 at 4.4e-5 kg against a limit of 3.9e-6 kg (two sizes: 2.9e-5 kg).
constexpr double kSeveralSizeChange = 0.0;

// One size: the interface between the layers moves; the active layer keeps its thickness
// while an inactive layer exists.
void OneSizeLayers(int b, double g, double ref) {
  double& t1 = BSedDistrib[1][0][b];
  double& t0 = BSedDistrib[0][0][b];
  const double tiny = SmallestOneSizeChange();
  if (g < -tiny) {
    if (t0 > -g) {
      t0 += g;
    } else if (t0 < 1e-15) {
      t0 = 0.0;
      t1 = std::max(t1 + g, 0.0);
    } else {
      t1 = t1 + t0 + g;
      t0 = 0.0;
    }
  } else if (g > tiny) {
    if (t0 > 1e-15) {
      t0 += g;
    } else {
      const double t = t1 + g;
      if (t < ref) {
        t1 = t;
      } else {
        t0 = t - ref;
        t1 = ref;
      }
    }
  }
}

// A step whose sizes trade places in the active layer (one deposits what another erodes) moves
// its bed by nothing (or, with the extra neighbours, by less than 1e-9 m), which leaves the
// thickness as it is, but the layer's composition
// takes the trade: left as it was, each size's deposit and erosion were lost from the bed, 2.9e-6 m
// of each size in one column on a bank beside a scour, and a run whose step passed there ended
// with its mass balance per size failed (0.0038 kg of 0.37 kg each way, exit -13).
void TradeInActiveLayer(int b, const std::vector<double>& o, const std::vector<double>& midA, double S) {
  bool trade = false;
  for (int s = 1; s <= NoSizes; ++s) trade = trade || o[s] != 0.0;
  if (!trade || !(S > 0.0)) return;
  for (int s = 1; s <= NoSizes; ++s) BSedDistrib[1][s][b] = midA[s] / S;
}

// Where the layers are the bed, a size that erodes more than the active layer holds takes the
// rest from the inactive layer under it, as far as that layer holds the size: the inactive layer
// loses that much of the size and of its thickness. Left to the clipping of the active layer
// alone, the suspension gained a size the bed never lost: on a drawn bed with a bank and three
// sizes under F 37 2 and F 255 4 0.13 kg of the coarsest size came from nowhere in
// 50 steps and the run ended -13 where its mirror image, at 0.10 kg, ended 0. Returns the bulk
// thickness taken. Not where the deposit branch without mixing follows: that branch adds each
// size's change to the active layer unclipped.
double TakeShortfallFromInactive(Balance kind, int b, const std::vector<double>& o, double S, double ref) {
  if (!LayersAreTheBed()) return 0.0;
  const int n = NoSizes;
  double& t1 = BSedDistrib[1][0][b];
  double& t0 = BSedDistrib[0][0][b];
  if (!(t0 > 1e-15)) return 0.0;
  const double bedmove = S - t1;
  if (bedmove > 0.0) {
    double B = 0.0;
    for (int s = 1; s <= n; ++s) B = std::min(B, o[s] / (BSedDistrib[1][s][b] + 1e-20));
    if (!(kind == Balance::kBedFlux || bedmove - B > ref)) return 0.0;
  }
  std::vector<double> held(n + 1, 0.0);
  double taken = 0.0;
  for (int s = 1; s <= n; ++s) {
    held[s] = BSedDistrib[0][s][b] * t0;
    const double shortfall = -(BSedDistrib[1][s][b] * t1 + o[s]);
    if (!(shortfall > 0.0)) continue;
    const double x = std::min(shortfall, held[s]);
    held[s] -= x;
    taken += x;
  }
  if (!(taken > 0.0)) return 0.0;
  const double rest = std::max(t0 - taken, 0.0);
  if (rest > 0.0)
    for (int s = 1; s <= n; ++s) BSedDistrib[0][s][b] = std::max(held[s], 0.0) / rest;
  t0 = rest;
  return taken;
}

// Several sizes, F 37 1 and 2: the two-layer update with mixing.
void SeveralSizeLayers(Balance kind, int b, int c, const std::vector<double>& o, const std::vector<double>& midA,
                       double S, double bedmove, double ref) {
  const int n = NoSizes;
  double& t1 = BSedDistrib[1][0][b];
  double& t0 = BSedDistrib[0][0][b];
  auto f1 = [&](int s) -> double& { return BSedDistrib[1][s][b]; };
  auto f0 = [&](int s) -> double& { return BSedDistrib[0][s][b]; };
  double SumG = 1.0, thick2 = 0.0;
  const double tiny = kSeveralSizeChange;
  if (bedmove < -tiny) {
    if (t0 > -bedmove) {
      SumG = 0.0;
      for (int s = 1; s <= n; ++s) {
        f1(s) = (f0(s) * (-bedmove) + midA[s]) / (t1 + 1e-30);
        SumG += f1(s);
      }
      t0 += bedmove;
      thick2 = -bedmove;
    } else if (t0 < 1e-15) {
      t0 = 0.0;
      t1 = std::max(t1 + bedmove, 0.0);
      if (kind == Balance::kMassBalance) {
        std::vector<double> m = midA;
        double sum = S;
        if (sum < 1e-50) {
          m[1] += 1e-50;
          sum += 1e-50;
        }
        for (int s = 1; s <= n; ++s) f1(s) = m[s] / sum;
      } else {
        for (int s = 1; s <= n; ++s) f1(s) = midA[s] / (S + 1e-20);
      }
    } else {
      t1 = t1 + t0 + bedmove;
      double sum = 1e-20;
      std::vector<double> v(n + 1, 0.0);
      for (int s = 1; s <= n; ++s) {
        v[s] = t0 * f0(s) + midA[s];
        sum += v[s];
      }
      for (int s = 1; s <= n; ++s) f1(s) = v[s] / sum;
      t0 = 0.0;
    }
  } else if (bedmove > tiny) {
    double B = 0.0;
    for (int s = 1; s <= n; ++s) B = std::min(B, o[s] / (f1(s) + 1e-20));
    const bool mix = kind == Balance::kBedFlux || bedmove - B > ref;
    if (t0 > 1e-15 && mix) {
      SumG = 0.0;
      for (int s = 1; s <= n; ++s) {
        f1(s) = midA[s] / S;
        f0(s) = (f1(s) * bedmove + f0(s) * t0) / (t0 + bedmove);
        SumG += f0(s);
      }
      t0 += bedmove;
    } else if (t0 > 1e-15) {
      SumG = 0.0;
      for (int s = 1; s <= n; ++s) {
        const double old = f1(s);
        f0(s) = (old * bedmove + f0(s) * t0) / (t0 + bedmove);
        f1(s) = (old * (ref - bedmove) + o[s]) / (t1 + 1e-15);
        SumG += f1(s);
      }
      t0 += bedmove;
    } else if (t1 + bedmove < ref) {
      for (int s = 1; s <= n; ++s) f1(s) = midA[s] / S;
      t1 += bedmove;
    } else {
      for (int s = 1; s <= n; ++s) f1(s) = f0(s) = midA[s] / S;
      t0 = t1 + bedmove - ref;
      t1 = ref;
    }
  } else {
    TradeInActiveLayer(b, o, midA, S);
  }
  for (int s = 1; s <= n; ++s) {
    if (std::fabs(f1(s)) < 1e-15) f1(s) = 0.0;
    if (std::fabs(f0(s)) < 1e-15) f0(s) = 0.0;
  }
  if ((SumG < 0.99 || SumG > 1.01) && std::fabs(Bedmove[b]) > 1e-8) LogSumGWarning(SumG, b, bedmove);
  for (int s = 1; s <= n; ++s)
    if (f1(s) > 1.0 || f1(s) < 0.0) LogTSCFractionError(Iter, b, c, s, bedmove, thick2, SumG, midA[s]);
}

// Several sizes with the extra neighbours and two layers. The layers take every change here too:
// with the changes within 1e-9 m left out (and the active layer's composition taken from the step
// with its thickness kept, which scales the sizes that did not move), the two sizes that did not
// move on the straight banked channel under F 37 1 and F 137 1 lost 7.3e-6 and 9.7e-6 kg from the
// layers in 30 steps (limit 1.0e-6 kg, exit -13).
void ExtraTwoLayers(int b, int c, const std::vector<double>& o, const std::vector<double>& midA, double S,
                    double bedmove, double ref) {
  const int n = NoSizes;
  double& t1 = BSedDistrib[1][0][b];
  double& t0 = BSedDistrib[0][0][b];
  auto f1 = [&](int s) -> double& { return BSedDistrib[1][s][b]; };
  auto f0 = [&](int s) -> double& { return BSedDistrib[0][s][b]; };
  double SumG = 1.0, thick2 = 0.0;
  if (bedmove < -kSeveralSizeChange) {
    thick2 = std::min(t0, -bedmove);
    t1 += std::min(t0 + bedmove, 0.0);
    t0 = std::max(t0 + bedmove, 0.0);
    SumG = 0.0;
    for (int s = 1; s <= n; ++s) {
      f1(s) = std::min((f0(s) * thick2 + midA[s]) / (t1 + 1e-30), 1.0);
      SumG += f1(s);
    }
  } else if (bedmove > kSeveralSizeChange) {
    double a = bedmove;
    if (t1 < ref) {
      const double t = std::min(ref, t1 + bedmove);
      a = t1 - t + bedmove;
      t1 = t;
    }
    for (int s = 1; s <= n; ++s) f1(s) = midA[s] / (S + 1e-30);
    if (a > kSeveralSizeChange) {
      double sum = 0.0;
      for (int s = 1; s <= n; ++s) {
        f0(s) = (f1(s) * a + f0(s) * t0) / (t0 + a);
        sum += f0(s);
      }
      if (sum > 0.0)
        for (int s = 1; s <= n; ++s) f0(s) /= sum;
      SumG = sum > 0.0 ? 1.0 / sum : 0.0;
      t0 += a;
    } else {
      SumG = 0.0;
    }
  } else {
    TradeInActiveLayer(b, o, midA, S);
  }
  if (t1 < 0.0) LogAndExit(-44, "Error, negative bed layer at i,j=%d %d\n", Bkooi[b], Bkooj[b]);
  for (int s = 1; s <= n; ++s)
    if (f1(s) > 1.0 || f1(s) < 0.0) {
      Log("Error in TSC1: Iter=%d, b=%d, c=%d, l=%d, i=%d, j=%d\n", Iter.load(), b, c, s, Bkooi[b], Bkooj[b]);
      Log("BSedDistrib[%d,%d] = %lf %lf %lf %lf\n", s, b, f1(s), t1, f0(s), t0);
      Log("dummy = %lg, thick2=%lg, SumG=%lg, midA[%d]=%lg\n", bedmove, thick2, SumG, s, midA[s]);
    }
}

// More than two layers (F 37 3): the step's change per size goes into the stack as a deposit or
// an erosion of the layered bed, and the top layer is checked like the active layer above.
void ExtraLayerStack(int b, int c, const std::vector<double>& o, const std::vector<double>& midA, double bedmove) {
  double total = 0.0;
  for (int s = 1; s <= NoSizes; ++s) {
    Bbedchange[s][b] = o[s];
    total += o[s];
  }
  if (Bvolleft)
    for (int s = 1; s <= NoSizes; ++s) Bvolleft[s][b] = 0.0;
  ChangeLayers(b, total);
  const int top = std::clamp(BlayerTop[b], 0, NoLayers);
  const double t = BSedDistrib[top][0][b];
  if (t < 0.0) LogAndExit(-44, "Error, negative bed layer at i,j=%d %d\n", Bkooi[b], Bkooj[b]);
  double SumG = 0.0;
  for (int s = 1; s <= NoSizes; ++s) SumG += BSedDistrib[top][s][b];
  const int below = std::max(top - 1, 0);
  for (int s = 1; s <= NoSizes; ++s) {
    const double f = BSedDistrib[top][s][b];
    if (!(f > 1.0 || f < 0.0)) continue;
    Log("Error in TSC1: Iter=%d, b=%d, c=%d, l=%d, i=%d, j=%d\n", Iter.load(), b, c, s, Bkooi[b], Bkooj[b]);
    Log("BSedDistrib[%d,%d] = %lf %lf %lf %lf\n", s, b, f, t, BSedDistrib[below][s][b], BSedDistrib[below][0][b]);
    Log("dummy = %lg, thick2=%lg, SumG=%lg, midA[%d]=%lg\n", bedmove, 0.0, SumG, s, midA[s]);
  }
}

// Size s in the two layers of bed cell b, as bulk thickness (m).
double LayerContent(int b, int s) {
  return BSedDistrib[1][s][b] * BSedDistrib[1][0][b] + BSedDistrib[0][s][b] * BSedDistrib[0][0][b];
}

// Books what the two-layer update left out of each size's change in bed cell b (the balance of
// the run names it when a size's mass does not close): an erosion beyond what the active layer
// held of the size apart, the rest apart.
void BookLayerLeftOut(int b, const std::vector<double>& o, const std::vector<double>& midA,
                      const std::vector<double>& before) {
  const double kg = Barea[b] * 1000.0 * SedimentDensity * SolidFraction;
  for (int s = 1; s <= NoSizes; ++s) {
    const double left = (LayerContent(b, s) - before[s] - o[s]) * kg;
    if (left == 0.0) continue;
    if (midA[s] == 0.0 && o[s] < 0.0 && left > 0.0)
      SizeLayerClipped[s] += left;
    else
      SizeLayerLeftOut[s] += left;
  }
}

void BedChange(Balance kind, double ref) {
  const int first = std::max(FirstBedCell, 1), last = std::min(LastBedCell, NoBedCells);
  std::vector<double> o(NoSizes + 1, 0.0), midA(NoSizes + 1, 0.0), before(NoSizes + 1, 0.0);
  for (int b = first; b <= last; ++b) {
    const int c = Bcellb[b];
    if (!Valid(c)) {
      Bedmove[b] = 0.0;
      continue;
    }
    double total = 0.0;
    for (int s = 1; s <= NoSizes; ++s) {
      o[s] = SizeChange(kind, s, b, c);
      total += o[s];
      BedchangeMass[s] += Barea[b] * o[s] * 1000.0 * SolidFraction;
    }
    Bedmove[b] = total;
    if (NoSizes == 1) {
      if (kind != Balance::kExtra) OneSizeLayers(b, o[1], ref);
      continue;
    }
    // The active layer: layer 1 of the two-layer bed, the top layer of a deeper stack.
    const int act = kind == Balance::kExtra && NoLayers > 2 ? std::clamp(BlayerTop[b], 0, NoLayers) : 1;
    const double t1 = BSedDistrib[act][0][b];
    double S = 0.0;
    for (int s = 1; s <= NoSizes; ++s) {
      midA[s] = std::max(BSedDistrib[act][s][b] * t1 + o[s], 0.0);
      S += midA[s];
    }
    const double bedmove = S - t1;
    if (kind != Balance::kExtra || NoLayers == 2) {
      for (int s = 1; s <= NoSizes; ++s) before[s] = LayerContent(b, s);
      if (kind != Balance::kExtra) {
        const double taken = TakeShortfallFromInactive(kind, b, o, S, ref);
        NonMovableDefect += (Bedmove[b] - bedmove + taken) * Barea[b] * 1000.0 * SedimentDensity * SolidFraction;
        SeveralSizeLayers(kind, b, c, o, midA, S, bedmove, ref);
      } else {
        ExtraTwoLayers(b, c, o, midA, S, bedmove, ref);
      }
      BookLayerLeftOut(b, o, midA, before);
    } else {
      ExtraLayerStack(b, c, o, midA, bedmove);
    }
  }
}

}  // namespace

void LogSumGWarning(double SumG, int b, double bedmove) {
  Log("Warning, SumG = %lf at i,j=%d %d\n", SumG, Bkooi[b], Bkooj[b]);
  Log("Bedmove = %lf, bedmove = %lf, InactiveThickness = %lf\n", Bedmove[b], bedmove, BSedDistrib[0][0][b]);
}

void LogTSCFractionError(int iter, int b, int c, int s, double bedmove, double thick2, double SumG, double midA) {
  Log("TSC error, fractions: Iter=%d, b=%d, c=%d, l=%d, i=%d, j=%d\n", iter, b, c, s, Bkooi[b], Bkooj[b]);
  Log("BSedDistrib[l=%d,b=%d] = %lf %lf %lf %lf\n", s, b, BSedDistrib[1][s][b], BSedDistrib[1][0][b],
      BSedDistrib[0][s][b], BSedDistrib[0][0][b]);
  Log("bedmove = %lg, thick2=%lg, SumG=%lg, midA[%d]=%lg\n", bedmove, thick2, SumG, s, midA);
}

void BedChangeFromMassBalance(double ref) { BedChange(Balance::kMassBalance, ref); }
void BedChangeFromBedFlux(double ref) { BedChange(Balance::kBedFlux, ref); }
void BedChangeFromMassBalanceExtra(double ref) { BedChange(Balance::kExtra, ref); }
