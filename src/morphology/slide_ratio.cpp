#include "morphology/slide_ratio.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "morphology/slide_block.h"
#include "solver/coefficients.h"
#include "solver/gauss_seidel.h"

using namespace slides;

namespace {

constexpr const char* kRoutine = "FailureRatio";

enum Variant { kSlope = 0, kEquation = 1, kSmoothed = 2, kPressure = 3 };

// Bounds of the block's cells, within the cells that exist.
struct Range {
  int first = 0, last = -1;
};

Range CellsOf(int block) {
  if (block < 1 || block > BlockCount()) return {};
  const BlockRecord& r = BlockTable[block];
  return {std::max(r.firstcell, 1), std::min(r.lastcell, NoCells)};
}

double Distance3(int a, int b) {
  const double dx = Cxcenter[a] - Cxcenter[b], dy = Cycenter[a] - Cycenter[b], dz = Czcenter[a] - Czcenter[b];
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
double DistanceH(int a, int b) {
  const double dx = Cxcenter[a] - Cxcenter[b], dy = Cycenter[a] - Cycenter[b];
  return std::sqrt(dx * dx + dy * dy);
}

// Calls each(top) for the top cell of every column of the block, in cell order.
template <class F>
void ForColumnTops(const Range& r, F&& each) {
  for (int c = r.first; c <= r.last; ++c)
    if (Ccellt[c] == 0 || Ccellt[c] < r.first) each(c);
}

// Calls each(l) for the cells of the column from its top cell down.
template <class F>
void WalkDown(int top, F&& each) {
  const int limit = ColumnWalkLimit();
  int n = 0;
  for (int l = top; l > 0; l = Ccellb[l]) {
    if (++n > limit) ColumnWalkError(kRoutine, top);
    each(l);
  }
}

// Vertical pressure and level differences across cell l.
void VerticalDifferences(const Range& r, int l, Variant v, double* dp, double* dz) {
  const double* p = Cpres;
  const double* z = Czcenter;
  const int t = Ccellt[l], b = Ccellb[l];
  const bool t_in = t >= r.first && t > 0;
  if (t_in && b > 0) {
    *dp = p[t] - p[b];
    *dz = z[t] - z[b];
    if (v == kSmoothed) {
      // Two cell distances blended in, above and below.
      const int bb = Ccellb[b];
      if (bb > 0) {
        *dp = 0.67 * *dp + 0.33 * (p[t] - p[bb]);
        *dz = 0.67 * *dz + 0.33 * (z[t] - z[bb]);
      }
      const int tt = Ccellt[t];
      if (tt > 0) {
        *dp = 0.67 * *dp + 0.33 * (p[tt] - p[b]);
        *dz = 0.67 * *dz + 0.33 * (z[tt] - z[b]);
      }
    }
  } else if (b == 0 && t_in) {
    *dp = p[t] - p[l];
    *dz = z[t] - z[l];
  } else if (!t_in && b > 0) {
    *dp = p[l] - p[b];
    *dz = z[l] - z[b];
  } else {
    *dp = 0.0;
    *dz = 1e-20;
  }
}

// Shear force on the bottom face of cell l from the slope of the pressure field; false when
// the cell has no horizontal neighbour (it adds nothing).
bool CellShearForce(const Range& r, int l, Variant v, double* force) {
  const double* p = Cpres;
  const double* z = Czcenter;
  const int w = Ccellw[l], e = Ccelle[l];
  double dph, L3, Lh, s;
  if (w > 0 && e > 0) {
    dph = p[e] - p[w];
    L3 = Distance3(e, w);
    Lh = 0.5 * DistanceH(e, w);
    s = (z[e] - z[w]) / L3;
  } else if (e > 0) {
    dph = p[e] - p[l];
    L3 = Distance3(e, l);
    Lh = DistanceH(e, l);
    s = (z[e] - z[l]) / L3;
  } else if (w > 0) {
    dph = p[l] - p[w];
    L3 = Distance3(l, w);
    Lh = DistanceH(l, w);
    s = (z[l] - z[w]) / L3;
  } else {
    return false;
  }
  if (!(L3 > 0.0)) {
    LogOnce("FailureRatio L3", "Slide failure ratio: two cell centres coincide; the cell adds no shear force\n");
    return false;
  }
  double dp, dz;
  VerticalDifferences(r, l, v, &dp, &dz);
  const double alpha = std::asin(std::clamp(s, -1.0, 1.0));
  const double beta = kRightAngle - alpha;
  const double dpp = dp + 1e-20;
  const double theta = std::atan(((dph * dz) / (L3 * dpp) - std::cos(beta)) / std::sin(beta));
  const double tau = dpp / (dz * std::cos(theta)) * std::sin(theta) * Lh;
  double area = 4.0 * Ckdist[l] * Cjdist[l];
  if (Ccellt[l] == 0) area *= 0.5;
  const double add = tau * area;
  if (std::isfinite(add)) {
    *force += add;
  } else {
    LogOnce("FailureRatio force", "Slide failure ratio: a shear force that is not finite is left out\n");
  }
  return true;
}

// Vertical area of the bottom face of cell l; 0 when it has none.
double BottomArea(int l) {
  const int f = Csurfb[l];
  return f > 0 ? Faz[f] : 0.0;
}

double Strength(int l) { return Cpres[l] * SlideFriction + SlideCohesion + 1e-20; }

double Inertia(int l) {
  if (!Cxvel_old) return 0.0;
  return 2.0 * Ckdist[l] * Cxvel_old[l] * 1000.0 / TimeStep;
}

// Ratio smoothing toward the horizontal neighbours as they are at this moment.
void SmoothEastWest(int l) {
  const int w = Ccellw[l], e = Ccelle[l];
  double* q = Cslideratio;
  if (w > 0 && e > 0)
    q[l] = 0.75 * q[l] + 0.125 * q[e] + 0.125 * q[w];
  else if (e > 0)
    q[l] = 0.875 * q[l] + 0.125 * q[e];
  else if (w > 0)
    q[l] = 0.875 * q[l] + 0.125 * q[w];
}

// Horizontal pressure-load difference of the columns beside the column of top cell `top`,
// evaluated down to the level zc.
double LoadDifference(int top, double zc) {
  const int w = Ccellw[top], e = Ccelle[top];
  if (w > 0 && e > 0) return PressureLoadAboveWater(w, zc) - PressureLoadAboveWater(e, zc);
  if (w > 0) return 2.0 * (PressureLoadAboveWater(w, zc) - PressureLoadAboveWater(top, zc));
  if (e > 0) return 2.0 * (PressureLoadAboveWater(top, zc) - PressureLoadAboveWater(e, zc));
  return 0.0;
}

// The ratios of every column of the block.
void ColumnRatios(const Range& r, Variant v) {
  ForColumnTops(r, [&](int top) {
    double force = 0.0;
    WalkDown(top, [&](int l) {
      if (v != kPressure) CellShearForce(r, l, v, &force);
      const double area = BottomArea(l);
      if (!(area > 0.0)) {
        LogOnce("FailureRatio area", "Slide failure ratio: a cell without a bottom area keeps its ratio\n");
        return;
      }
      const double S = Strength(l);
      const double N = std::fabs(force) / area;
      switch (v) {
        case kSlope:
          Cslideratio[l] = 0.9 * Cslideratio[l] + 0.1 * (N + Inertia(l)) / S;
          SmoothEastWest(l);
          break;
        case kSmoothed:
          Cslideratio[l] = 0.95 * Cslideratio[l] + 0.05 * N / S;
          SmoothEastWest(l);
          break;
        case kEquation: {
          const double ap = Caw[l] + Cae[l] + Can[l] + Cas[l] + Cat[l] + Cab[l];
          Cap[l] = ap;
          Csource[l] = (N / S - 1.0) * (ap + 1e-20);
          break;
        }
        case kPressure: {
          const double o = LoadDifference(top, Czcenter[l]);
          Cslideratio[l] = (std::fabs(o) * Cjdist[l] / area + Inertia(l)) / S;
          break;
        }
      }
    });
  });
}

// Failure levels smoothed between neighbouring columns: no peak above both neighbours, no pit
// deeper than one bottom-cell height below the lower one.
void SmoothLevels(const Range& r) {
  const int first = Cbedcell[r.first] + 1, last = Cbedcell[r.last] - 1;
  double* z = Bslidelevel;
  for (int k = std::max(first, 2); k <= std::min(last, NoBedCells - 1); ++k) {
    if (z[k] > z[k - 1] && z[k] > z[k + 1]) z[k] = std::max(z[k - 1], z[k + 1]);
    const int c = Bcellb[k];
    const double floor = std::min(z[k - 1], z[k + 1]) - 2.0 * (c > 0 ? Ckdist[c] : 0.0);
    if (z[k] < floor) z[k] = floor;
  }
}

int BedOf(int c) { return Cbedcell[c]; }

// Counters and failure levels of the variants that count (0 and 3).
void BookkeepingCounts(const Range& r, Variant v) {
  int* n = Cslidecount;
  const double* q = Cslideratio;
  // 1. Counters, top to bottom.
  ForColumnTops(r, [&](int top) {
    WalkDown(top, [&](int l) {
      if (Ccellb[l] == 0) {
        n[l] = 0;
        return;
      }
      const int above = Ccellt[l];
      if (q[l] > 1.1 && (above <= 0 || Czcenter[above] > Bslidelevel[BedOf(l)]))
        n[l] += v == kSlope ? 1 : static_cast<int>(q[l]);
      else if (q[l] < 0.9)
        n[l] -= 1;
    });
  });
  // 2. A failing cell lifts the cell above it.
  ForColumnTops(r, [&](int top) {
    int bottom = top;
    WalkDown(top, [&](int l) { bottom = l; });
    WalkColumnUp(kRoutine, bottom, [&](int l) {
      if (l == bottom || l < r.first) return;
      const int below = Ccellb[l];
      if (n[l] <= 1 && n[below] > 1) n[l] = 2;
    });
  });
  // 3. Failure level at the lowest face of the failing zone.
  const int need = v == kSlope ? 2 : 1;
  for (int c = r.first; c <= r.last; ++c) {
    if (n[c] > 1) continue;
    double& level = Bslidelevel[BedOf(c)];
    const int above = Ccellt[c];
    if (above <= 0)
      level = 0.9 * level + 0.1 * (Czcenter[c] + Ckdist[c]);
    else if (n[above] >= need)
      level = 0.9 * level + 0.05 * (Czcenter[c] + Czcenter[above]);
  }
  // 4.
  SmoothLevels(r);
  // 5. Counters follow the level.
  for (int c = r.first; c <= r.last; ++c) {
    const double level = Bslidelevel[BedOf(c)];
    if (Czcenter[c] > level && n[c] <= 1)
      n[c] += 1;
    else if (Czcenter[c] < level && n[c] > 0)
      n[c] -= 1;
  }
}

// Failure levels where the ratio crosses 1, and counters by the level (variants 1 and 2).
void BookkeepingLevels(const Range& r, Variant v) {
  double* q = Cslideratio;
  // 1. A ratio peak between two horizontal neighbours is capped.
  if (v == kSmoothed) {
    const int first = std::max(BedOf(r.first), 1), last = std::min(BedOf(r.last), NoBedCells);
    for (int b = first; b <= last; ++b) {
      if (Bcellb[b] <= 0) continue;
      WalkColumnUp(kRoutine, Bcellb[b], [&](int l) {
        const int w = Ccellw[l], e = Ccelle[l];
        if (w > 0 && e > 0 && q[l] > q[w] && q[l] > q[e]) q[l] = std::min(q[l], 0.525 * (q[w] + q[e]));
      });
    }
  }
  // 2. The ratio never falls upward in a column.
  ForColumnTops(r, [&](int top) {
    int bottom = top;
    WalkDown(top, [&](int l) { bottom = l; });
    WalkColumnUp(kRoutine, bottom, [&](int l) {
      if (l != bottom) q[l] = std::max(q[l], q[Ccellb[l]]);
    });
  });
  // 3. Failure level where the ratio crosses 1.
  for (int c = r.first; c <= r.last; ++c) {
    if (!(q[c] < 1.0)) continue;
    double& level = Bslidelevel[BedOf(c)];
    const int above = Ccellt[c];
    if (above <= 0) {
      level = 0.9 * level + 0.1 * (Czcenter[c] + Ckdist[c]);
    } else if (q[above] > 1.0) {
      const double f = (1.0 - q[c]) / (q[above] - q[c]);
      const double zf = (1.0 - f) * Czcenter[c] + f * Czcenter[above];
      level = 0.9 * level + 0.1 * zf;
    }
  }
  // 4.
  SmoothLevels(r);
  // 5.
  for (int c = r.first; c <= r.last; ++c) Cslidecount[c] = Czcenter[c] >= Bslidelevel[BedOf(c)] ? 2 : 0;
}

void FailureRatio(int block, Variant v) {
  const Range r = CellsOf(block);
  if (r.first > r.last || !Cslideratio || !Cslidecount || !Bslidelevel) return;
  Cslidecount[0] = 0;
  Cslideratio[0] = 0.0;
  if (v == kEquation) {
    const BlockRecord& b = BlockTable[block];
    ComputeCoefficients(std::max(b.firstsurface, 1), std::min(b.lastsurface, NoSurfaces));
  }
  ColumnRatios(r, v);
  if (v == kEquation) {
    double* saved = Cf;
    Cf = Cslideratio;
    SolveCurrentEquation();
    Cf = saved;
  }
  if (v == kSlope || v == kPressure)
    BookkeepingCounts(r, v);
  else
    BookkeepingLevels(r, v);
}

}  // namespace

void FailureRatioSlope(int block) { FailureRatio(block, kSlope); }
void FailureRatioEquation(int block) { FailureRatio(block, kEquation); }
void FailureRatioSlopeSmoothed(int block) { FailureRatio(block, kSmoothed); }
void FailureRatioPressure(int block) { FailureRatio(block, kPressure); }

double PressureLoadAboveWater(int cell, double zref) {
  double sum = 0.0;
  const int limit = ColumnWalkLimit();
  int n = 0;
  for (int c = cell; c > 0; c = Ccellb[c]) {
    if (++n > limit) ColumnWalkError("PressureLoadAboveWater", cell);
    const double zc = Czcenter[c], h = Ckdist[c];
    if (zc - h > WaterLevel)
      sum += Cpres[c] * 2.0 * h;
    else if (zc + h > WaterLevel)
      sum += (zc + h - zref) * Cpres[c];
    else
      break;
  }
  return sum;
}
