/*
 * Finds where soil slides by solving for a strength deficit in plan and turning it into a deeper
 * slide surface or a bed change. Both searches borrow the solver arrays Cae to Cap and Csource,
 * gather the deficit in Bslidework2, fix the columns without one and let SlideRegions label the
 * rest. ComputeSlideLocationB then relaxes the levels toward each slide's target depth, while
 * ComputeSlideLocationC moves the bed by each column's deviation from its slide's mean deficit.
 * Bslidelevel carries the slide surface between calls, and the first-call counters decide when it
 * is initialised. The last two routines judge one slot: whether the slide comes to rest, and its
 * strength over its drive.
 */
#include "morphology/slide_variants.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "grid/bedmake.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "morphology/slide_block.h"
#include "morphology/slide_location.h"
#include "morphology/slide_regions.h"

using namespace slides;

namespace {

constexpr const char* kRoutine = "ComputeSlideLocationB";
constexpr double kStiffness = 2e8;       // fixed soil modulus of these searches (Pa)
constexpr double kSourceWeight = 13500;  // unit weight of the force-based sources (N/m3)
constexpr int kRounds = 201;
constexpr int kSmoothSweeps = 21;
constexpr int kDepthIterations = 101;
constexpr int kDepthSweeps = 30;
constexpr int kLastSlot = kSlideSlots - 1;
constexpr int kStressPause = 4;
constexpr int kPauseNext = 101;

// While a counter is zero, the next search takes its starting levels from the soil instead of
// Bslidelevel. The function handed to kFreshRun clears both.
int FirstCallB = 0;
int FirstCallC = 0;
const RunStartReset kFreshRun([] {
  FirstCallB = FirstCallC = 0;
});

// The default range is empty until Take fills it. Columns skips beds without a bottom cell, so
// callbacks can index the cell arrays with c directly.
struct Block {
  const BlockRecord* r = nullptr;
  int fb = 1, lb = 0;
  template <class F>
  void Columns(F&& each) const {
    for (int k = fb; k <= lb; ++k)
      if (const int c = Bottom(k)) each(k, c);
  }
};

// False means that there is no slide block or a needed array is missing, and the searches then
// return at once. An empty bed numbering is built before the bed range is read from it.
bool Take(Block* b) {
  const int n = LastSlideBlock();
  if (n == 0 || !Bslidelevel || !Bflag || !Bslidework2) return false;
  if (NoBedCells == 0) BedMake();
  b->r = &BlockTable[n];
  b->fb = FirstBed(*b->r);
  b->lb = LastBed(*b->r);
  return true;
}

// Leaves a pure plan problem: the vertical links are zero, and a missing neighbour gets no link.
// Cap is the sum of the links, so a column without source takes the weighted mean of its
// neighbours; the floor of 1 keeps the division defined for a column with no neighbours.
void FixedStiffness(const Block& b) {
  b.Columns([](int, int c) {
    Cae[c] = Ccelle[c] > 0 ? kStiffness * Cjdist[c] : 0.0;
    Caw[c] = Ccellw[c] > 0 ? kStiffness * Cjdist[c] : 0.0;
    Cas[c] = Ccells[c] > 0 ? kStiffness * Cidist[c] : 0.0;
    Can[c] = Ccelln[c] > 0 ? kStiffness * Cidist[c] : 0.0;
    Cap[c] = std::max(Cae[c] + Caw[c] + Cas[c] + Can[c], 1.0);
    Cat[c] = Cab[c] = 0.0;
  });
}

// Makes source over coefficient equal to the value. Later loops recognise such a column by a Cap
// of at least 1e19 and leave its source alone.
void Fix(int c, double value) {
  Cap[c] = kFixed;
  Csource[c] = value * kFixed;
}

double Groundwater(int cell) {
  if (cell <= 0 || !Bgroundwater) return 0.0;
  return Bgroundwater[Cbedcell[cell]];
}

// Force-based source of a free column of ComputeSlideLocationB.
double ForceSource(int k, int c) {
  const int top = TopCell(kRoutine, c);
  const int ft = Csurft[top];
  const double nx = ft > 0 ? Fvec_x[ft] : 0.0, ny = ft > 0 ? Fvec_y[ft] : 0.0, nz = ft > 0 ? Fvec_z[ft] : 1.0;
  const double A = Csurft[c] > 0 ? Faz[Csurft[c]] : 0.0;
  // The root is the sine of the surface slope, guarded against rounding below zero. Drive enters
  // as negative and strength as positive, so a negative source marks a column loaded beyond its
  // strength.
  double s = -std::fabs(kSourceWeight * std::sqrt(std::max(1.0 - nz * nz, 0.0)));
  if (GroundwaterOption > 0 && Bgroundwater) {
    const double nxy = std::sqrt(nx * nx + ny * ny + 1e-20);
    // Four half-widths are the distance between the two neighbour centres on an even grid.
    const double gi = kWaterWeight * (Groundwater(Ccellw[c]) - Groundwater(Ccelle[c])) / (4.0 * Cidist[c]);
    const double gj = kWaterWeight * (Groundwater(Ccelln[c]) - Groundwater(Ccells[c])) / (4.0 * Cjdist[c]);
    s -= std::fabs(A * std::hypot(nx / nxy * gi, ny / nxy * gj));
  }
  s += SlideFriction * kSourceWeight * A;
  double H = HeightAbove(kRoutine, c);
  // Bflag holds the labels from before this search's own SlideRegions call. Labelled soil keeps
  // 0.3 of its cohesion: at a height of 2 its factor f / H is 0.15, against 1 / 2.1 = 0.48 for an
  // unlabelled column, so an existing slide fails again more easily.
  double f = 0.3;
  if (Bflag[k] <= 0) {
    f = 1.0;
    H += 0.1;
  }
  const double area = Csurfb[c] > 0 ? Fareas[Csurfb[c]] : 0.0;
  if (H > 0.0) s += SlideCohesion * area * f / H;
  return s;
}

void EndPause() {
  PauseCheckpointWithText(kStressPause, "PauseFlag = 4");
  if (WaterOnly()) {
    // The exchange succeeds only while PauseFlag still equals kPauseNext, so another value set in
    // the meantime is kept.
    int next = kPauseNext;
    PauseFlag.compare_exchange_strong(next, kStressPause);
  }
}

// Closes the gap, because readers stop at the first zero in BVal and would miss the slides behind
// it.
void RemoveSlot(int m) {
  for (int v = m; v < kLastSlot; ++v) BVal[v] = BVal[v + 1];
  BVal[kLastSlot] = 0;
}

// Source of ComputeSlideLocationC: the strength source of the slide search with slopes taken
// along the soil surface and the cohesion over the soil height.
void SourceC(const Block& b, const std::vector<double>& level) {
  const bool ground = GroundwaterOption > 0 && Bgroundwater;
  b.Columns([&](int k, int c) {
    // A fixed column must keep the source that holds its level.
    if (Cap[c] >= 1e19) return;
    const int i = Bkooi[k], j = Bkooj[k];
    if (i < 1 || j < 1 || !PointOk(i, j)) return;
    const int top = TopCell("ComputeSlideLocationC", c);
    const double nzb = Csurfb[c] > 0 ? std::fabs(Fvec_z[Csurfb[c]]) : 1.0;
    const double nzt = Csurft[top] > 0 ? std::fabs(Fvec_z[Csurft[top]]) : 1.0;
    // With vertical normals di is two cell widths, matching the two corner differences summed in
    // Gi: half-width 5 and tops 3, 3 against 1, 1 give (6 - 2) / 20 = 0.2, a rise of 2 over 10.
    // Inclined faces shorten the distance and steepen the gradient.
    const double di = 2.0 * Cidist[c] * (nzb + nzt), dj = 2.0 * Cjdist[c] * (nzb + nzt);
    // Written as a negation so that a NaN spacing is turned away too.
    if (!(di > 0.0) || !(dj > 0.0)) return;
    double Gi = kSoilWeight * (TopAt(i, j - 1) + TopAt(i, j) - TopAt(i - 1, j - 1) - TopAt(i - 1, j)) / di;
    double Gj = kSoilWeight * (TopAt(i, j) + TopAt(i - 1, j) - TopAt(i - 1, j - 1) - TopAt(i, j - 1)) / dj;
    if (ground) {
      const int w = Ccellw[c], e = Ccelle[c], s = Ccells[c], n = Ccelln[c];
      if (w > 0 && e > 0) {
        const double L = std::hypot(Cxcenter[e] - Cxcenter[w], Cycenter[e] - Cycenter[w]);
        if (L > 0.0) Gi += kWaterWeight * (Groundwater(e) - Groundwater(w)) / L;
      }
      if (s > 0 && n > 0) {
        const double L = std::hypot(Cxcenter[n] - Cxcenter[s], Cycenter[n] - Cycenter[s]);
        if (L > 0.0) Gj += kWaterWeight * (Groundwater(n) - Groundwater(s)) / L;
      }
    }
    const double G = std::hypot(Gi, Gj) + 1e-20;
    const double ztop = Czcenter[top] + Ckdist[top];
    // Taking the largest of three heights bounds the cohesion term, which would otherwise grow
    // without limit as the soil gets thin.
    const double H = std::max({HeightAbove("ComputeSlideLocationC", c), 8.0 * SlideCohesion / kCohesionScale,
                               ztop - level[k]});
    double movable = 0.0;
    for (int a = i - 1; a <= i; ++a)
      for (int q = j - 1; q <= j; ++q) movable += TopAt(a, q) - (SurfacesPlanes > 3 ? Surfaces[3][a][q] : 0.0);
    movable *= 0.25;
    // Soil below the thickness limit that SlideRegions also uses gets no source. Elsewhere the
    // source turns negative once the gradient G exceeds friction plus cohesion.
    Csource[c] = movable < 1.5 * F403Value ? 0.0 : kSoilWeight * SlideFriction - G + SlideCohesion / (H + 1e-20);
  });
  Csource[0] = 0.0;
}

}  // namespace

// The levels are relaxed in a local copy. Apart from the first-call setup and the reset of stopped
// slides, Bslidelevel changes only after the depth iteration has converged, so a failed search
// leaves the earlier surface in place.
void ComputeSlideLocationB() {
  SetRoutineText(kRoutine);
  Block b;
  if (!Take(&b)) return;
  // 1. and 2.
  FixedStiffness(b);
  std::vector<double> level(static_cast<size_t>(BedCellCapacity), 0.0);
  b.Columns([&](int k, int c) {
    if (FirstCallB == 0) {
      const double h = ColumnHeight(kRoutine, c);
      level[k] = h;
      Bslidelevel[k] = h;
      Bslidework2[k] = 0.0;
    } else {
      level[k] = Bslidelevel[k];
    }
    if (Cslideratio) Cslideratio[c] = level[k];
    // Edge columns are held at zero deficit and give the plan solve its boundary values. The north
    // and south edges count only when F159Option1 is 1.
    const bool edge = Ccelle[c] <= 0 || Ccellw[c] <= 0 || (F159Option1 == 1 && (Ccelln[c] <= 0 || Ccells[c] <= 0));
    if (edge) {
      Cap[c] = kFixed;
      Csource[c] = 0.0;
    }
  });
  FirstCallB = 1;
  // 3. Plan solve of the force deficit.
  for (int round = 0; round < kRounds; ++round) {
    b.Columns([&](int k, int c) {
      if (Cap[c] < 1e19) Csource[c] = ForceSource(k, c);
    });
    SlideHorizontalSweeps(Bslidework2, b.fb, b.lb, 0.0);
  }
  // 4.
  double dmin = 0.0;
  // Must come before SlideRegions: the large Cap of a column without deficit keeps it from
  // becoming a new candidate there. dmin keeps the most negative deficit for the stiffness weights
  // further down.
  b.Columns([&](int k, int c) {
    if (Bslidework2[k] >= -1e-6)
      Fix(c, Bslidelevel[k]);
    else
      dmin = std::min(dmin, Bslidework2[k]);
  });
  SlideRegions();
  // 5. Labelled levels smoothed over their labelled neighbours, then the depth equations.
  auto labelled = [](int cell) { return cell > 0 && Bflag[Cbedcell[cell]] > 0; };
  // Takes the plain mean of the labelled neighbours, so 4, 6 and 8 give 18000 / 3000 = 6. A column
  // without such neighbours keeps its level.
  auto smooth = [&](int k) {
    const int c = Bottom(k);
    if (c == 0 || Bflag[k] <= 0) return;
    double sum = 0.0, weight = 0.0;
    for (int n : {Ccelle[c], Ccellw[c], Ccelln[c], Ccells[c]})
      if (labelled(n)) {
        sum += 1000.0 * level[Cbedcell[n]];
        weight += 1000.0;
      }
    if (weight > 0.0) level[k] = sum / weight;
  };
  // Values are replaced in place, so each sweep runs both ways to avoid favouring one end of the
  // numbering.
  for (int sweep = 0; sweep < kSmoothSweeps; ++sweep) {
    for (int k = b.fb; k <= b.lb; ++k) smooth(k);
    for (int k = b.lb; k >= b.fb; --k) smooth(k);
  }
  b.Columns([&](int k, int c) {
    if (Bflag[k] <= 0) {
      Fix(c, Bslidelevel[k]);
      return;
    }
    // The deficit relative to the worst one sets the stiffness: dmin = -8 and a deficit of -2 give
    // 0.25 + 0.5 = 0.75, and the worst column gets 1.5. Stiffer links let the same source shift
    // the level less.
    const double w = dmin < 0.0 ? Bslidework2[k] / dmin + 0.5 : 0.5;
    Cae[c] = Ccelle[c] > 0 ? kStiffness * w * Cjdist[c] : 0.0;
    Caw[c] = Ccellw[c] > 0 ? kStiffness * w * Cjdist[c] : 0.0;
    Cas[c] = Ccells[c] > 0 ? kStiffness * w * Cidist[c] : 0.0;
    Can[c] = Ccelln[c] > 0 ? kStiffness * w * Cidist[c] : 0.0;
    Cap[c] = std::max(Cae[c] + Caw[c] + Cas[c] + Can[c], 1.0);
  });
  // One Gauss-Seidel step, which uses neighbours already updated in the same sweep. Unlabelled
  // columns are passed over and act as fixed boundary levels.
  auto pass = [&](int k) {
    const int c = Bottom(k);
    if (c == 0 || Bflag[k] <= 0) return;
    auto at = [&](int n) { return n > 0 ? level[Cbedcell[n]] : 0.0; };
    level[k] = (Cae[c] * at(Ccelle[c]) + Caw[c] * at(Ccellw[c]) + Can[c] * at(Ccelln[c]) + Cas[c] * at(Ccells[c]) +
                Csource[c]) /
               Cap[c];
  };
  // Negative options solve once and option 0 repeats without correction; both count as converged.
  // Above 0 the sources are tuned until the centre columns reach their targets.
  const int iterations = F325Option < 0 ? 1 : kDepthIterations;
  bool converged = F325Option <= 0;
  for (int it = 0; it < iterations; ++it) {
    for (int sweep = 0; sweep < kDepthSweeps; ++sweep) {
      for (int k = b.fb; k <= b.lb; ++k) pass(k);
      for (int k = b.lb; k >= b.fb; --k) pass(k);
    }
    if (F325Option <= 0) continue;
    double largest = 0.0;
    for (int m = 0; m < kSlideSlots && BVal[m] != 0; ++m) {
      // A slide without height has no centre column, and its height could not serve as divisor.
      if (BCen[m] <= 0 || !(SlideHeight[m] > 0.0)) continue;
      // A level of 5 against a target of 2 with height 10 gives u = -0.15, so the sources of this
      // slide grow by 15 percent. The limits hold one step to 20 percent, and the iteration ends
      // when the largest u is below 0.02, a gap under 4 percent of the height.
      const double u = std::clamp(0.5 * (SlideTargetLevel[m] - level[BCen[m]]) / SlideHeight[m], -0.2, 0.2);
      largest = std::max(largest, std::fabs(u));
      b.Columns([&](int k, int c) {
        if (Bflag[k] == BVal[m]) Csource[c] *= 1.0 - u;
      });
    }
    if (largest < 0.02) {
      converged = true;
      break;
    }
  }
  // 6.
  if (converged && BVal[0] != 0) {
    // The minimum lets the slide surface only deepen here. Unlabelled columns still carry their
    // starting level and do not change.
    b.Columns([&](int k, int) { Bslidelevel[k] = std::min(Bslidelevel[k], level[k]); });
  } else if (!converged && DebugLetter == 'D' && BVal[0] != 0) {
    const double diff = BCen[0] > 0 ? (SlideTargetLevel[0] - level[BCen[0]]) / (SlideHeight[0] + 1e-20) : 0.0;
    Log("Sand slide not converged, BVal = %d, diff = %lf\n", BVal[0], diff);
  }
  if (DebugLetter == 'D')
    for (int m = 0; m < kSlideSlots && BVal[m] != 0; ++m) {
      const double diff = BCen[m] > 0 ? (SlideTargetLevel[m] - level[BCen[m]]) / (SlideHeight[m] + 1e-20) : 0.0;
      Log("Sand slide data, BVal = %d, diff = %lf, kLevel = %lf kHeight = %lf, kLength = %lf\n\n", BVal[m], diff,
          SlideTargetLevel[m], SlideHeight[m], SlideLength[m]);
    }
  // 7. Slides that stop are removed.
  if (F325Option > 0)
    for (int m = 0; m < kSlideSlots && BVal[m] != 0;) {
      // A removal moves the next slide into slot m, so m advances only when the slide stays.
      if (SlideStopTest(m) != 1) {
        ++m;
        continue;
      }
      const int label = BVal[m];
      b.Columns([&](int k, int c) {
        if (Bflag[k] != label) return;
        // With its level back at the soil top, the column has no soil above the slide surface.
        Bslidelevel[k] = TopLevel(kRoutine, c);
        Bflag[k] = 0;
      });
      if (DebugLetter == 'D') Log("Stopped slide no. %d\n", m);
      RemoveSlot(m);
    }
  // 8.
  EndPause();
}

void ComputeSlideLocationC() {
  SetRoutineText("ComputeSlideLocationC");
  Block b;
  if (!Take(&b)) return;
  // 1.
  FixedStiffness(b);
  std::vector<double> level(static_cast<size_t>(BedCellCapacity), 0.0);
  b.Columns([&](int k, int c) {
    // Later calls continue from the stored slide level, so the soil top serves as start only once.
    if (FirstCallC == 0) {
      const double top = TopLevel("ComputeSlideLocationC", c);
      level[k] = top;
      Bslidelevel[k] = top;
      if (Bslidework1) Bslidework1[k] = top;
      Bslidework2[k] = 0.0;
      if (Bsolidfraction && LayerRows > 1 && Bsolidfraction[1]) Bsolidfraction[1][k] = 0.5;
    } else {
      level[k] = Bslidelevel[k];
    }
    if (Cslideratio) Cslideratio[c] = level[k];
  });
  FirstCallC = 1;
  // 2. and 3.
  SourceC(b, level);
  for (int n = 0; n < kRounds; ++n) SlideHorizontalSweeps(Bslidework2, b.fb, b.lb, 0.0);
  // Columns without a deficit are fixed before SlideRegions picks its candidates. The deficits are
  // then cleared so that the second solve starts from zero.
  b.Columns([&](int k, int c) {
    if (Bslidework2[k] > -1e-8) Fix(c, Bslidelevel[k]);
    Bslidework2[k] = 0.0;
  });
  SlideRegions();
  SourceC(b, level);
  for (int n = 0; n < kRounds; ++n) SlideHorizontalSweeps(Bslidework2, b.fb, b.lb, 10000.0);
  // 4. The deficits of every slide become bed movement around its mean.
  if (!Bedmove) return;
  for (int k = b.fb + 1; k <= b.lb; ++k) Bedmove[k] = 0.0;
  for (int m = 0; m < kSlideSlots && BVal[m] != 0; ++m) {
    double sum = 0.0, largest = 0.0;
    int n = 0;
    b.Columns([&](int k, int) {
      if (Bflag[k] != BVal[m]) return;
      sum += Bslidework2[k];
      largest = std::max(largest, std::fabs(Bslidework2[k]));
      ++n;
    });
    if (n == 0) continue;
    SlideExtra[m] = largest;
    // Subtracting the mean makes the movements of a slide sum to zero. Deficits of -2 and -6 have
    // mean -4 and largest size 6, so with a height of 12 the columns move by 2 / 6 * 1.2 = 0.4 and
    // by -0.4.
    const double mean = sum / n;
    b.Columns([&](int k, int) {
      if (Bflag[k] != BVal[m]) return;
      Bedmove[k] = (Bslidework2[k] - mean) / (largest + 1e-20) * 0.1 * SlideHeight[m];
      const int i = Bkooi[k], j = Bkooj[k];
      for (int a = i - 1; a <= i; ++a)
        for (int q = j - 1; q <= j; ++q) {
          // Each corner point takes a quarter of the movement, and a point shared by several
          // columns adds up their quarters.
          if (!PointOk(a, q)) continue;
          if (SurfacesPlanes > 6) Surfaces[6][a][q] += 0.25 * Bedmove[k];
          zval[a][q][znumber] += 0.25 * Bedmove[k];
        }
    });
  }
}

// Returns 1 when the slide comes to rest and 0 when it goes on. An invalid slot, a missing block
// or a slide without soil above its bottom cells also gives 0, so nothing is stopped in those
// cases.
int SlideStopTest(int m) {
  const int block = LastSlideBlock();
  if (block == 0 || m < 0 || m >= kSlideSlots || !Bflag) return 0;
  const BlockRecord& r = BlockTable[block];
  double hg = -1e30, lg = 1e30, hsum = 0.0, asum = 0.0, ksum = 0.0;
  int n = 0;
  for (int k = FirstBed(r) + 1; k <= LastBed(r); ++k) {
    if (Bflag[k] != BVal[m]) continue;
    const int c0 = Bottom(k);
    if (c0 == 0) continue;
    if (Bgroundwater) {
      hg = std::max(hg, Bgroundwater[k]);
      lg = std::min(lg, Bgroundwater[k]);
    }
    // Thickness and motion are summed from the cell above the bottom cell upward. A column with
    // nothing there adds no area, though its groundwater level has already been counted.
    const int c = Ccellt[c0];
    if (c <= 0) continue;
    const double A = Csurft[c] > 0 ? Faz[Csurft[c]] : 0.0;
    double h = 0.0;
    WalkColumnUp("SlideStopTest", c, [&](int d) {
      h += 2.0 * Ckdist[d];
      ksum += (Cxvel[d] * Cxvel[d] + Cyvel[d] * Cyvel[d]) * Cvolume[d];
    });
    hsum += h;
    asum += A;
    ++n;
  }
  if (n == 0) return 0;
  // Equal levels cancel the groundwater term, which would otherwise be computed from the start
  // values of 1e30.
  if (!Bgroundwater) hg = lg = 0.0;
  const double hm = hsum / n;
  const double L = SlideLength[m] + 1e-20, Hs = SlideHeight[m];
  // Adds the weight drive along the slope Hs / L, the groundwater drive and the motion of the
  // soil, and subtracts friction and cohesion over the area. The slide rests when the sum is not
  // positive, unless its mean thickness is practically zero.
  const double energy = Hs / L * hm * kDryRelativeWeight * 1000.0 * 9.81 * asum + (hg - lg) / L * hm * kWaterWeight * asum -
                        (kWaterWeight * kDryRelativeWeight * hm * SlideFriction + 0.8 * SlideCohesion) * asum +
                        1000.0 * ksum;
  return (energy > 0.0 || hm < 1e-6) ? 0 : 1;
}

// Differs from SlideSafetyFactor in taking the gravity drive from the slope of the soil surface
// instead of the slide surface, so it needs no level difference between neighbouring columns for
// that part.
double SlideSafetyFactorSurface(int m) {
  double cohesion = 0.0, friction = 0.0, dx = 0.0, dy = 0.0, area = 1e-20;
  if (m < 0 || m >= kSlideSlots) return 0.0;
  const bool ground = GroundwaterOption > 0 && Bgroundwater;
  ForSlotColumns(m, [&](const BlockRecord& r, int i, int j, int b, int c0, double w) {
    area += w;
    const int top = TopCell("SlideSafetyFactorSurface", c0);
    const double ztop = Czcenter[top] + Ckdist[top];
    const double zs = Bslidelevel[b];
    const double Dw = ground ? std::max(Bgroundwater[b] - zs, 0.0) : 0.0;
    const double Dd = ztop - zs - Dw;
    // Dd turns negative when the groundwater stands above the soil top, so it is cut to zero
    // before it enters the weight.
    const double T = kWetRelativeWeight * Dw + kDryRelativeWeight * std::max(Dd, 0.0);
    friction += SlideFriction * w * kWaterWeight * T;
    const int ft = Csurft[top];
    const double nx = ft > 0 ? Fvec_x[ft] : 0.0, ny = ft > 0 ? Fvec_y[ft] : 0.0, nz = ft > 0 ? Fvec_z[ft] : 1.0;
    if (nz != 0.0) {
      // For an upward normal nx / nz is the fall of the surface per unit of x: components of 0.6
      // and 0.8 give 0.75, directed downhill.
      dx += nx / nz * w * kWaterWeight * T;
      dy += ny / nz * w * kWaterWeight * T;
    } else {
      LogOnce("SlideSafetyFactorSurface", "SlideSafetyFactorSurface: a vertical soil surface adds no drive\n");
    }
    if (ground) {
      // The end columns of the block lack a neighbour on one side, so they add no groundwater
      // gradient in that direction.
      const double gi =
          (r.istart < i && i < r.iend) ? 0.25 * (GroundwaterAt(i + 1, j) - GroundwaterAt(i - 1, j)) / Cidist[c0] : 0.0;
      const double gj =
          (r.jstart < j && j < r.jend) ? 0.25 * (GroundwaterAt(i, j + 1) - GroundwaterAt(i, j - 1)) / Cjdist[c0] : 0.0;
      auto nxf = [](int f) { return f > 0 ? Fvec_x[f] : 0.0; };
      auto nyf = [](int f) { return f > 0 ? Fvec_y[f] : 0.0; };
      // The side-face normals turn the gradients along the grid lines into x and y parts. A
      // gradient points toward rising groundwater, so it is subtracted to act downhill like the
      // surface term.
      dx -= kWaterWeight * w * Dw * (gi * (nxf(Csurfe[c0]) + nxf(Csurfw[c0])) + gj * (nxf(Csurfn[c0]) + nxf(Csurfs[c0])));
      dy -= kWaterWeight * w * Dw * (gi * (nyf(Csurfe[c0]) + nyf(Csurfw[c0])) + gj * (nyf(Csurfn[c0]) + nyf(Csurfs[c0])));
    }
    cohesion += ColumnCohesion(r, b) * w;
  });
  const double sf = (cohesion + friction) / (std::hypot(dx, dy) + 1e-20);
  SlideFrictionTerm[m] = friction / area;
  SlideCohesionTerm[m] = cohesion / area;
  SlideSafety[m] = sf;
  // These means are not worked out here, so values that SlideSafetyFactor may have stored for the
  // same slot are cleared instead of being left beside the new factor.
  SlideGravityX[m] = SlideGravityY[m] = SlideGroundwaterX[m] = SlideGroundwaterY[m] = 0.0;
  SlideThickness[m] = SlideWetThickness[m] = SlideDryThickness[m] = 0.0;
  return sf;
}
