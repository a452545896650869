/*
 * Groups the soil columns that may slide into numbered slides, measures each slide and rates it by
 * its strength over its drive. SlideRegions gives a candidate column its own bed number as label,
 * so lowering labels to the smallest one in reach leaves one number per connected group. These
 * labels fill the zero-ended list BVal, whose index m addresses the per-slide arrays shared by the
 * geometry, plane and safety routines. Cap must hold the column coefficients before SlideRegions
 * runs, because fixed columns are recognised by a large Cap. SlideSafetyFactor reads Bslidelevel,
 * so the slide levels must be set before it is called.
 */
#include "morphology/slide_regions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "flow/discharge_surfaces.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "morphology/slide_block.h"

using namespace slides;

namespace {

constexpr const char* kRoutine = "SlideRegions";
constexpr int kLastSlot = kSlideSlots - 1;
constexpr int kCloseSweeps = 50;     // label spreading along the grid lines (F 159 0)
constexpr int kSpreadSweeps = 5000;  // label spreading in plan

// Bed numbers outside the array count as unlabelled, so callers can ask for k - 1 and k + 1 at
// either end.
int LabelOf(int k) { return k >= 0 && k < BedCellCapacity ? Bflag[k] : 0; }

// Mean movable thickness of the column (i, j) over its four corners.
double MovableThickness(int i, int j) {
  double t = 0.0;
  for (int a = i - 1; a <= i; ++a)
    for (int b = j - 1; b <= j; ++b) t += TopAt(a, b) - (SurfacesPlanes > 3 ? Surfaces[3][a][b] : 0.0);
  return 0.25 * t;
}

// The depth factor of the slides by F 325.
double DepthFactor() {
  double f;
  // Option 3 gives 0.3 for a cohesion of 10; a cohesion of 100 gives 0.6, which is cut to 0.5, and
  // one below 1 ends at 0.01. For options 4, 6 and 7 SlideGeometry replaces the 0.2 returned here.
  if (F325Option == 2)
    f = F418_1;
  else if (F325Option == 3)
    f = 0.3 * std::log10(std::max(SlideCohesion, 1.0));
  else
    return 0.2;
  return f <= 0.01 ? 0.01 : std::min(f, 0.5);
}

// Label of the column (i, j) when it is labelled, else 0.
int LabelAt(int i, int j) {
  const int b = BedAt(i, j);
  return b > 0 ? Bflag[b] : 0;
}

// Zero means unlabelled, so it must not win as the smallest number.
void TakeSmaller(int* label, int other) {
  if (other > 0 && other < *label) *label = other;
}

// Works in place with rising k, so a small label can run along a whole line of columns within one
// sweep. Unlabelled columns are skipped and therefore separate the groups.
void Spread(const BlockRecord& r, int fb, int lb) {
  if (F159Option1 == 0) {
    for (int sweep = 0; sweep < kCloseSweeps; ++sweep)
      for (int k = fb + 1; k <= lb; ++k) {
        if (Bflag[k] <= 0) continue;
        TakeSmaller(&Bflag[k], Bflag[k - 1]);
        // The west neighbour carries labels across grid lines, which k - 1 alone does not do.
        const int c = Bottom(k);
        const int w = c > 0 ? Ccellw[c] : 0;
        if (w > 0) TakeSmaller(&Bflag[k], Bflag[Cbedcell[w]]);
      }
    return;
  }
  for (int sweep = 0; sweep < kSpreadSweeps; ++sweep) {
    bool changed = false;
    for (int k = fb + 1; k <= lb; ++k) {
      if (Bflag[k] <= 0) continue;
      const int before = Bflag[k];
      const int i = Bkooi[k], j = Bkooj[k];
      // At the ends of a grid line k - 1 or k + 1 lies on another line, so the j limits keep
      // labels from jumping there.
      if (j > r.jstart) TakeSmaller(&Bflag[k], LabelOf(k - 1));
      if (j < r.jend) TakeSmaller(&Bflag[k], LabelOf(k + 1));
      TakeSmaller(&Bflag[k], LabelAt(i + 1, j));
      TakeSmaller(&Bflag[k], LabelAt(i - 1, j));
      changed = changed || Bflag[k] != before;
    }
    // Once a sweep changes nothing, the remaining sweeps would not either.
    if (!changed) break;
  }
  // Clearing lone columns in place cannot isolate another one, because a lone column has no
  // labelled neighbour that could lose it.
  for (int k = fb + 1; k <= lb; ++k) {
    if (Bflag[k] <= 0) continue;
    const int i = Bkooi[k], j = Bkooj[k];
    if (LabelAt(i, j - 1) <= 0 && LabelAt(i, j + 1) <= 0 && LabelAt(i - 1, j) <= 0 && LabelAt(i + 1, j) <= 0)
      Bflag[k] = 0;
  }
}

// Growth of the candidates along the grid lines (F 159 above 0, F 401 at most 2).
void Grow(const BlockRecord& r, int fb, int lb) {
  // The loop also visits the column k + 1 that it has just labelled, but growth stops there
  // because its neighbour k is labelled. A lone column thus widens to at most three.
  for (int k = fb + 1; k <= lb; ++k) {
    if (Bflag[k] <= 0) continue;
    const int j = Bkooj[k];
    const bool up = k + 1 < BedCellCapacity, down = k - 1 >= 0;
    if (j == r.jstart && up && Bflag[k + 1] <= 0) {
      Bflag[k + 1] = k + 1;
    } else if (j == r.jend && down && Bflag[k - 1] <= 0) {
      Bflag[k - 1] = k - 1;
    } else if (up && down && Bflag[k - 1] <= 0 && Bflag[k + 1] <= 0) {
      if (F289Option2 == 0) {
        Bflag[k - 1] = k - 1;
        Bflag[k + 1] = k + 1;
      } else if (F289Option2 == 1) {
        // The side with the smaller value joins: -5 at k - 1 against -2 at k + 1 labels k - 1. A
        // tie or a missing array also picks k - 1.
        if (Bslidework2 && Bslidework2[k - 1] > Bslidework2[k + 1])
          Bflag[k + 1] = k + 1;
        else
          Bflag[k - 1] = k - 1;
      }
    }
  }
}

// Slots in rising label order; labels beyond slot 2998 share the last slot.
void FillSlots(int fb, int lb) {
  // Readers stop at the first zero in BVal, so the old labels are cleared before new ones are
  // stored.
  std::fill(BVal, BVal + kSlideSlots, 0);
  std::vector<char> seen(static_cast<size_t>(std::max(NoBedCells, lb) + 1), 0);
  int used = 0;
  bool crowded = false;
  for (int k = fb; k <= lb; ++k) {
    const int label = Bflag[k];
    if (label <= 0 || label >= static_cast<int>(seen.size()) || seen[label]) continue;
    seen[label] = 1;
    if (used < kLastSlot) {
      BVal[used++] = label;
    } else {
      BVal[kLastSlot] = label;
      crowded = true;
    }
  }
  if (crowded) Log("More than %d slides: the extra slide labels share slot %d\n", kLastSlot, kLastSlot);
}

// Does not return, so SlideGeometry can use BCen[m] as a column number after the test.
[[noreturn]] void CentreNotFound(int m, double ztop, double zbot) {
  Log("Error setting BCen[%d] for stimet = %lf ", m, stimet.load());
  Log("zTop = %lf, zBot = %lf, BVal[%d] = %d\n", ztop, zbot, m, BVal[m]);
  EndProcess(-4);
}

// Geometry of the slide in slot m.
void SlideGeometry(int m, int fb, int lb, double f) {
  SlideNoColumns[m] = 0;
  SlideExtra[m] = 0.0;
  // Bed number 0 means not found yet, so the first column sets both levels whatever their sign.
  // The strict comparisons keep the first of several equal columns, so a slide with a level top
  // ends with high == low.
  int high = 0, low = 0;
  double ztop = 0.0, zbot = 0.0;
  for (int k = fb + 1; k <= lb; ++k) {
    if (Bflag[k] != BVal[m]) continue;
    const int c = Bottom(k);
    if (c == 0) continue;
    ++SlideNoColumns[m];
    const double zt = TopLevel(kRoutine, c);
    if (high == 0 || zt > ztop) {
      high = k;
      ztop = zt;
    }
    if (low == 0 || zt < zbot) {
      low = k;
      zbot = zt;
    }
  }
  // Without a height there is no direction for a plane. The zero height and centre 0 make the
  // depth iteration of ComputeSlideLocationB pass over the slot.
  if (high == 0 || low == 0 || high == low) {
    SlideHeight[m] = SlideLength[m] = SlideTargetLevel[m] = 0.0;
    BCen[m] = 0;
    return;
  }
  SlideHeight[m] = ztop - zbot;
  const int ch = Bcellb[high], cl = Bcellb[low];
  if (F159Option1 == 0) {
    const double dx = Cxcenter[ch] - Cxcenter[cl], dy = Cycenter[ch] - Cycenter[cl];
    SlideLength[m] = std::sqrt(dx * dx + dy * dy);
  } else {
    // Each extent is the cell width times the columns spanned, and the smaller one counts:
    // half-widths of 5 with di = 3 and dj = 1 give 40 and 20, so the length is 20.
    const int di = std::abs(Bkooi[high] - Bkooi[low]), dj = std::abs(Bkooj[high] - Bkooj[low]);
    SlideLength[m] = std::min(2.0 * Cidist[cl] * (di + 1), 2.0 * Cjdist[cl] * (dj + 1));
  }
  if (F325Option == 4 || F325Option == 6 || F325Option == 7) {
    // The factor falls as friction times length outgrows cc: 30 against cc = 10 gives 0.5 *
    // 0.25^0.56, about 0.23. The test on q avoids dividing zero by zero.
    const double cc = 10.0 * SlideCohesion / kCohesionScale;
    const double q = SlideFriction * SlideLength[m] + cc;
    f = q > 0.0 ? 0.5 * std::pow(cc / q, 0.56) : 0.0;
  }
  SlideDepthFactor[m] = f;
  const double zmid = 0.5 * (ztop + zbot);
  // Levels of 12 and 4, a length of 30 and f = 0.2 give 8 - 6 = 2.
  SlideTargetLevel[m] = zmid - SlideLength[m] * f;
  BCen[m] = FindNearestLevelColumn(m, zmid);
  if (BCen[m] == 0) CentreNotFound(m, ztop, zbot);
  const int cc = Bcellb[BCen[m]];
  // The target may not lie above the top of the bottom cell in the centre column.
  SlideTargetLevel[m] = std::min(SlideTargetLevel[m], Czcenter[cc] + Ckdist[cc]);
  SlidePlane(m, high, low, ztop, zbot);
}

}  // namespace

void SlideRegions() {
  const int block = LastSlideBlock();
  if (block == 0 || !Bflag) return;
  const BlockRecord& r = BlockTable[block];
  const int fb = FirstBed(r), lb = LastBed(r);
  Bflag[0] = 0;
  // 1. Candidates: free columns (or labelled before) with movable soil.
  for (int k = fb; k <= lb; ++k) {
    // Bflag still holds the earlier label here, so a column of an existing slide stays a candidate
    // even when its coefficient has been fixed.
    const int c = Bottom(k);
    const bool free = c > 0 && (Cap[c] < 1e10 || Bflag[k] > 0);
    Bflag[k] = free && MovableThickness(Bkooi[k], Bkooj[k]) > 1.5 * F403Value ? k : 0;
  }
  // 2. Gaps of one column closed, single columns dropped.
  if (F159Option1 == 0) {
    for (int k = fb; k <= lb; ++k)
      if (Bflag[k] == 0 && LabelOf(k - 1) > 0 && LabelOf(k + 1) > 0) Bflag[k] = k;
    for (int k = fb; k <= lb; ++k)
      if (Bflag[k] > 0 && LabelOf(k - 1) == 0 && LabelOf(k + 1) == 0) Bflag[k] = 0;
  }
  // 3.
  if (F159Option1 > 0 && F401_1 <= 2) Grow(r, fb, lb);
  // 4. Each label becomes the smallest label it reaches.
  Spread(r, fb, lb);
  // 5. Columns outside every slide are held at their slide level.
  for (int k = fb; k <= lb; ++k) {
    const int c = Bottom(k);
    if (Bflag[k] > 0 || c == 0) continue;
    // Source over coefficient gives back the slide level, and the size of kFixed outweighs the
    // links to the neighbours.
    Csource[c] = (Bslidelevel ? Bslidelevel[k] : 0.0) * kFixed;
    Cap[c] = kFixed;
  }
  // 6. and 7.
  FillSlots(fb, lb);
  const double f = DepthFactor();
  // 8. Geometry per slide.
  for (int m = 0; m < kSlideSlots && BVal[m] != 0; ++m) SlideGeometry(m, fb, lb, f);
}

// Stores A x + B y + C z + D = 0 with E as -1 / C. A lower column at (0, 0) with level 2 and an
// upper one at (10, 0) with level 7 give A = -50, C = 100 and D = -200, so the level at x = 4 is
// -400 * -0.01 = 4.
void SlidePlane(int m, int upper, int lower, double zupper, double zlower) {
  if (upper == lower || m < 0 || m >= kSlideSlots) return;
  const int cu = Bcellb[upper], cl = Bcellb[lower];
  const double x1 = Cxcenter[cu], y1 = Cycenter[cu], x2 = Cxcenter[cl], y2 = Cycenter[cl];
  const double dx = x1 - x2, dy = y1 - y2, dz = zupper - zlower;
  // The plane rises by dz from the lower to the upper column along the line between them.
  // (With +dy dz the plane of a slide running along j fell from the lower column instead:
  // it passed through the upper column only for slides along i.)
  SlidePlaneA[m] = -dx * dz;
  SlidePlaneB[m] = -dy * dz;
  SlidePlaneC[m] = dx * dx + dy * dy;
  SlidePlaneD[m] = -(SlidePlaneA[m] * x2 + SlidePlaneB[m] * y2 + zlower * SlidePlaneC[m]);
  SlidePlaneE[m] = -1.0 / (SlidePlaneC[m] + 1e-10);
}

double SlidePlaneLevel(int m, double x, double y) {
  return (SlidePlaneA[m] * x + SlidePlaneB[m] * y + SlidePlaneD[m]) * SlidePlaneE[m];
}

double SlideSafetyFactor(int m) {
  double cohesion = 0.0, friction = 0.0, gx = 0.0, gy = 0.0, wx = 0.0, wy = 0.0, d = 0.0, dw = 0.0, dd = 0.0;
  // Keeps the means finite for a slot without columns, for which the function returns 0.
  double area = 1e-20;
  if (m < 0 || m >= kSlideSlots) return 0.0;
  const bool ground = GroundwaterOption > 0 && Bgroundwater;
  auto level = [](int i, int j) {
    const int b = BedAt(i, j);
    return b > 0 ? Bslidelevel[b] : 0.0;
  };
  ForSlotColumns(m, [&](const BlockRecord& r, int i, int j, int b, int c0, double w) {
    // 1. to 3.
    area += w;
    const double ztop = TopLevel("SlideSafetyFactor", c0);
    // Capping both levels at the soil top keeps the parts from going negative: top 10, slide level
    // 4 and groundwater 7 give D = 6, Dw = 3 and Dd = 3. Without groundwater zg equals zs and the
    // soil counts as dry.
    const double zs = std::min(Bslidelevel[b], ztop);
    const double D = ztop - zs;
    const double zg = ground ? std::min(Bgroundwater[b], ztop) : zs;
    const double Dw = std::max(zg - zs, 0.0), Dd = std::max(D - Dw, 0.0);
    d += D * w;
    dw += Dw * w;
    dd += Dd * w;
    // 4. and 5. Drives from the slope of the slide surface and of the groundwater table.
    const int we = Ccellw[c0], ea = Ccelle[c0];
    // The slope is taken across both neighbours. A column lacking one adds no drive in this
    // direction but still adds area and resistance.
    if (we > 0 && ea > 0) {
      const double L = std::hypot(Cxcenter[ea] - Cxcenter[we], Cycenter[ea] - Cycenter[we]);
      if (L > 0.0) {
        gx += (level(i + 1, j) - level(i - 1, j)) * kSoilWeight / L * D * w;
        if (ground) wx += (GroundwaterAt(i + 1, j) - GroundwaterAt(i - 1, j)) * kWaterWeight / L * D * w;
      }
    }
    const int so = Ccells[c0], no = Ccelln[c0];
    if (so > 0 && no > 0) {
      const double L = std::hypot(Cxcenter[no] - Cxcenter[so], Cycenter[no] - Cycenter[so]);
      if (L > 0.0) {
        gy += (level(i, j + 1) - level(i, j - 1)) * kSoilWeight / L * D * w;
        if (ground) wy += (GroundwaterAt(i, j + 1) - GroundwaterAt(i, j - 1)) * kWaterWeight / L * D * w;
      }
    }
    // 6. and 7. Resistance.
    friction += SlideFriction * w * kWaterWeight * (kWetRelativeWeight * Dw + kDryRelativeWeight * Dd);
    cohesion += ColumnCohesion(r, b) * w;
  });
  // Both sums carry the same area weights, so the totals can be divided directly. Above 1 the
  // strength exceeds the drive; without any drive the small term yields a very large factor.
  const double sf = (cohesion + friction) / (std::hypot(gx + wx, gy + wy) + 1e-20);
  SlideCohesionTerm[m] = cohesion / area;
  SlideFrictionTerm[m] = friction / area;
  SlideGravityX[m] = gx / area;
  SlideGravityY[m] = gy / area;
  SlideGroundwaterX[m] = wx / area;
  SlideGroundwaterY[m] = wy / area;
  SlideThickness[m] = d / area;
  SlideWetThickness[m] = dw / area;
  SlideDryThickness[m] = dd / area;
  SlideSafety[m] = sf;
  return sf;
}
