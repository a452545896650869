/*
 * Finds the failing soil columns of the slide block, groups them into slides and lowers the slide
 * level beneath them. ComputeSlideLocation drives the steps in a fixed order: plan equations,
 * start levels, strength minus drive, plan sweeps for the deficit, labelling by SlideRegions,
 * depth solve, and finally removal of stable slides. The cell arrays Cae, Caw, Cas, Can, Cap and
 * Csource hold the plan equations first and are then overwritten with the depth equations, so the
 * plan solve must be finished before DepthEquations runs. Bslidelevel, Bslidework1, Bslidework2
 * and SlideLocationInit carry results from one call to the next, while Search holds the working
 * data of a single call.
 */
#include "morphology/slide_location.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "grid/bedmake.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "morphology/slide_block.h"
#include "morphology/slide_regions.h"

using namespace slides;

int SlideLocationInit = 0;
double SlideSolverTime = 0.0;

namespace {

constexpr const char* kRoutine = "ComputeSlideLocation";
constexpr int kDepthSweeps = 30;
constexpr int kLastSlot = kSlideSlots - 1;
constexpr int kStablePause = 49;
constexpr int kStressPause = 4;
constexpr int kPauseNext = 101;

// Safety factor of the last slide the depth method 5 evaluated.
double LastEvaluatedSafety = 10.0;
// The lambda puts back the three values that otherwise survive from call to call. With
// SlideLocationInit at 0 the next search starts its levels from the column tops again.
const RunStartReset kFreshRun([] {
  SlideLocationInit = 0;
  SlideSolverTime = 0.0;
  LastEvaluatedSafety = 10.0;
});

void Routine(const char* fmt, int n) {
  char text[kRoutineTextSize];
  std::snprintf(text, sizeof text, fmt, n);
  SetRoutineText(text);
}

double PlanNorm(double x, double y) { return std::sqrt(x * x + y * y); }

struct Search {
  const BlockRecord* r = nullptr;
  // The defaults form an empty range, so Columns visits nothing until both bounds are set.
  int fb = 1, lb = 0;
  bool layered = false;
  std::vector<double> level;  // working level per bed cell
  std::vector<int> slot;      // slot of each label, -1 for none

  double Top(int k) const { return TopLevel(kRoutine, Bcellb[k]); }
  // Upper face of the bottom cell, since Ckdist is half a cell height. DepthPass uses it as the
  // ceiling of the slide level.
  double BottomTop(int k) const {
    const int c = Bcellb[k];
    return Czcenter[c] + Ckdist[c];
  }
  template <class F>
  void Columns(F&& each) const {
    // Columns without a bottom cell (Bottom gives 0) are skipped, so callers may index the cell
    // arrays with c unchecked.
    for (int k = fb; k <= lb; ++k)
      if (const int c = Bottom(k)) each(k, c);
  }
};

// 2. Stiffness of the plan equations.
void Stiffness(const Search& s) {
  const double E = ElasticModulus;
  const double Eew = F410_3 == 1 ? ElasticModulus2 : E;
  s.Columns([&](int, int c) {
    // A side without a neighbour gets coefficient 0, which the sweeps rely on to leave out the
    // value of a missing cell.
    Cae[c] = Ccelle[c] > 0 ? 2.0 * Eew * Cjdist[c] : 0.0;
    Caw[c] = Ccellw[c] > 0 ? 2.0 * Eew * Cjdist[c] : 0.0;
    Cas[c] = Ccells[c] > 0 ? 2.0 * E * Cidist[c] : 0.0;
    Can[c] = Ccelln[c] > 0 ? 2.0 * E * Cidist[c] : 0.0;
    // The floor of 1.0 keeps the division by Cap defined for a column that has no neighbours at
    // all.
    Cap[c] = std::max(Cas[c] + Can[c] + Cae[c] + Caw[c], 1.0);
    Cat[c] = Cab[c] = 0.0;
  });
}

// 3. Working levels: the column tops at the first call, the slide levels later.
void StartLevels(Search& s) {
  s.Columns([&](int k, int c) {
    if (SlideLocationInit == 0) {
      const double top = s.Top(k);
      s.level[k] = top;
      Bslidelevel[k] = top;
      if (Bslidework1) Bslidework1[k] = top;
      // Zeroed on the first call. Later calls leave the array as it is, and the plan sweeps start
      // from its contents.
      if (Bslidework2) Bslidework2[k] = 0.0;
      if (Bsolidfraction && LayerRows > 1 && Bsolidfraction[1]) Bsolidfraction[1][k] = 0.5;
    } else {
      s.level[k] = Bslidelevel[k];
    }
    if (Cslideratio) Cslideratio[c] = s.level[k];
  });
}

void Fix(int c, double value) {
  // Makes the equation return a prescribed value: with neighbour terms N the sweep computes (N +
  // value * kFixed) / kFixed, which is value plus a negligible N / kFixed. Code that needs to
  // recognise such a column tests Cap against 1e19.
  Cap[c] = kFixed;
  Csource[c] = value * kFixed;
}

// 4. Edge columns (F 408 1).
void FixEdges(const Search& s) {
  const BlockRecord& r = *s.r;
  s.Columns([&](int, int c) {
    bool edge;
    // In a block one column wide the cross direction has no neighbours anywhere, so testing it
    // would turn every column into an edge. Only the long direction decides there.
    if (r.istart == r.iend)
      edge = Ccells[c] <= 0 || Ccelln[c] <= 0;
    else if (r.jstart == r.jend)
      edge = Ccelle[c] <= 0 || Ccellw[c] <= 0;
    else
      edge = Ccells[c] <= 0 || Ccelln[c] <= 0 || Ccelle[c] <= 0 || Ccellw[c] <= 0;
    if (edge) {
      // Holds the deficit at 0, which step 7 then treats as stable. This must follow Stiffness,
      // which writes Cap, and precede StrengthSource, which skips columns fixed here.
      Cap[c] = kFixed;
      Csource[c] = 0.0;
    }
  });
}

// 5. Strength minus drive of every free column, and its safety factor in plane 7.
void StrengthSource(const Search& s) {
  const bool plane7 = SurfacesPlanes > 7;
  const bool ground = GroundwaterOption > 0 && Bgroundwater;
  auto water = [](int i, int j) {
    const int b = BedAt(i, j);
    return b > 0 ? Bgroundwater[b] : 0.0;
  };
  s.Columns([&](int k, int c) {
    const int i = Bkooi[k], j = Bkooj[k];
    // The corner formulas below read i - 1 and j - 1, so both indices must be at least 1.
    if (!PointOk(i, j) || i < 1 || j < 1) return;
    if (Cap[c] >= 1e19) {
      if (plane7) Surfaces[7][i][j] = 0.0;
      return;
    }
    // Adds the two opposite edges along i, giving twice their mean length. The level differences
    // below also sum two edges, so the quotient is a true slope: edges 4 long that both rise by 1
    // give 2 / 8 = 0.25.
    const double Li = PlanNorm(xcoord[i][j] - xcoord[i - 1][j] + xcoord[i][j - 1] - xcoord[i - 1][j - 1],
                               ycoord[i][j] - ycoord[i - 1][j] + ycoord[i][j - 1] - ycoord[i - 1][j - 1]);
    const double Lj = PlanNorm(xcoord[i][j] + xcoord[i - 1][j] - xcoord[i][j - 1] - xcoord[i - 1][j - 1],
                               ycoord[i][j] + ycoord[i - 1][j] - ycoord[i][j - 1] - ycoord[i - 1][j - 1]);
    // Written as a negated comparison so that a NaN length is caught together with zero.
    if (!(Li > 0.0) || !(Lj > 0.0)) {
      LogOnce("ComputeSlideLocation extent", "ComputeSlideLocation: a column without plan extent is held fixed\n");
      Fix(c, Bslidelevel[k]);
      return;
    }
    double Gi = kSoilWeight * (TopAt(i, j - 1) + TopAt(i, j) - TopAt(i - 1, j - 1) - TopAt(i - 1, j)) / Li;
    double Gj = kSoilWeight * (TopAt(i, j) + TopAt(i - 1, j) - TopAt(i - 1, j - 1) - TopAt(i, j - 1)) / Lj;
    if (ground) {
      // Needs neighbours on both sides, because water() returns 0 where there is no bed cell and
      // that would pass for a real water level. The difference spans two columns, which matches
      // the doubled length in Li.
      if (Ccellw[c] > 0 && Ccelle[c] > 0) Gi += kWaterWeight * (water(i + 1, j) - water(i - 1, j)) / Li;
      if (Ccells[c] > 0 && Ccelln[c] > 0) Gj += kWaterWeight * (water(i, j + 1) - water(i, j - 1)) / Lj;
    }
    // The tiny addition keeps the safety factor finite on level ground, where both gradients
    // vanish.
    const double G = std::sqrt(Gi * Gi + Gj * Gj) + 1e-20;
    const double lowest = Bslidework1 ? Bslidework1[k] : Bslidelevel[k];
    // Depth over which cohesion is spread; the largest of the three is taken, so a thin column
    // does not get an exaggerated cohesion term. Without cohesion the second candidate is 0, hence
    // the guard in Hp.
    const double H = std::max({HeightAbove(kRoutine, c), 8.0 * SlideCohesion / kCohesionScale, s.Top(k) - lowest});
    const double Hp = H + 1e-20;
    // Cohesion is scaled by F334_2 where the present slide level lies more than 0.01 above the
    // lowest level reached so far.
    const double d = s.layered && Bslidework1 && Bslidelevel[k] > Bslidework1[k] + 0.01 ? F334_2 : 1.0;
    // Negative means the drive exceeds the strength. With a friction term of 10, a cohesion term
    // of 2 and G = 15 the source is -3, and the safety factor stored below is 12 / 15 = 0.8.
    Csource[c] = kSoilWeight * SlideFriction - G + SlideCohesion * d / Hp;
    if (plane7) Surfaces[7][i][j] = (SlideCohesion * d / Hp + kSoilWeight * SlideFriction) / G;
  });
  Csource[0] = 0.0;
}

// 9. Depth equations: the labelled columns are averaged over their neighbours and pulled
// down by their slide's source; the others stay at their slide level.
void DepthEquations(Search& s) {
  s.Columns([&](int k, int c) {
    s.level[k] = Bslidelevel[k];
    if (Bflag[k] > 0) {
      Cae[c] = Ccelle[c] > 0 ? 0.25 : 0.0;
      Caw[c] = Ccellw[c] > 0 ? 0.25 : 0.0;
      Cas[c] = Ccells[c] > 0 ? 0.25 : 0.0;
      Can[c] = Ccelln[c] > 0 ? 0.25 : 0.0;
      // Cap is the sum of the weights present, so a column with three neighbours (0.75) still gets
      // their plain average.
      Cap[c] = Cae[c] + Caw[c] + Cas[c] + Can[c];
      Csource[c] = 0.0;
    } else {
      Fix(c, Bslidelevel[k]);
    }
  });
  const double e = F159Option1 == 0 ? 1.4 : 0.77;
  std::fill(s.slot.begin(), s.slot.end(), -1);
  // The list of slides ends at the first zero in BVal; the other loops over the slots depend on
  // the same rule.
  for (int m = 0; m < kSlideSlots && BVal[m] != 0; ++m) {
    SlideSafety[m] = 1000.0;
    SlideSourceFactor[m] = 1.2;
    // When two slots carry the same label, the first one keeps it. Labels outside the table are
    // not entered.
    if (BVal[m] > 0 && BVal[m] < static_cast<int>(s.slot.size()) && s.slot[BVal[m]] < 0) s.slot[BVal[m]] = m;
    // The pull per column weakens as the slide gets more columns. For length 20 and 100 columns, e
    // = 0.77 gives about -0.029 and e = 1.4 about -0.0016.
    const double source = -0.05 * SlideLength[m] / std::pow(SlideNoColumns[m] + 1e-20, e);
    s.Columns([&](int k, int c) {
      if (Bflag[k] == BVal[m]) Csource[c] = source;
    });
  }
}

// One forward or backward pass of the depth equations over the labelled columns.
void DepthPass(Search& s, int k) {
  const int c = Bottom(k);
  // Handles the single column k and writes its level in place, so columns visited later in the
  // same sweep already use it. Unlabelled columns are left alone and act as the fixed rim around a
  // slide.
  if (c == 0 || Bflag[k] <= 0) return;
  if (!(Cap[c] > 0.0)) {
    LogOnce("ComputeSlideLocation cap", "ComputeSlideLocation: a slide column without neighbours keeps its level\n");
    return;
  }
  auto at = [&](int n) { return n > 0 ? s.level[Cbedcell[n]] : 0.0; };
  const double v =
      (Cae[c] * at(Ccelle[c]) + Caw[c] * at(Ccellw[c]) + Can[c] * at(Ccelln[c]) + Cas[c] * at(Ccells[c]) + Csource[c]) /
      Cap[c];
  // The level may not rise above the top of the bottom cell.
  s.level[k] = std::min(v, s.BottomTop(k));
}

// Add does not raise n, so a method that calls Add without counting leaves n at 0 while max is
// still filled.
struct Correction {
  int n = 0;
  double sum = 0.0, max = 0.0;
  void Add(double a) {
    sum += a;
    max = std::max(max, a);
  }
};

// Scales (or shifts) the sources of every column of slot m.
template <class F>
void EachColumnOf(const Search& s, int m, F&& each) {
  s.Columns([&](int k, int c) {
    if (Bflag[k] == BVal[m]) each(k, c);
  });
}

Correction AdjustSources(Search& s) {
  Correction out;
  // Runs after a round of sweeps and changes nothing but the sources, which take effect in the
  // next round. Methods 1 to 4 scale them; 6 and 7 shift them by the miss divided by the number of
  // columns.
  const int method = F325Option;
  if (method == 7) {
    // Every labelled column must belong to a slot.
    s.Columns([&](int k, int) {
      const int label = Bflag[k];
      if (label > 0 && (label >= static_cast<int>(s.slot.size()) || s.slot[label] < 0)) {
        Log("Error in ComputeSlideLocation: column %d carries slide label %d, which is in no slot\n", k, label);
        EndProcess(-88);
      }
    });
  }
  for (int m = 0; m < kSlideSlots && BVal[m] != 0; ++m) {
    if (method == 7) {
      double diff = 0.0;
      EachColumnOf(s, m, [&](int k, int c) {
        diff = std::max(diff, SlidePlaneLevel(m, Cxcenter[c], Cycenter[c]) - s.level[k]);
      });
      SlidePlaneDiff[m] = diff;
      // Positive when the surface lies deeper below the slide plane than wanted. With diff 3,
      // length 20 and depth factor 0.1, d is 1; over 50 columns the step is 0.02, so a source of
      // -0.03 becomes -0.01.
      const double d = diff - SlideLength[m] * SlideDepthFactor[m];
      const double step = SlideNoColumns[m] > 0 ? d / SlideNoColumns[m] : 0.0;
      EachColumnOf(s, m, [&](int, int c) {
        const double v = Csource[c] + step;
        // A source may weaken to 0 but not turn positive, since that would lift the surface above
        // its neighbours' average.
        Csource[c] = v < 0.0 ? v : 0.0;
      });
      ++out.n;
      out.Add(std::fabs(d));
    } else if (method == 6) {
      if (BCen[m] <= 0 || SlideNoColumns[m] <= 0) continue;
      // Negative while the centre column is still above its target, which strengthens the downward
      // pull.
      const double d = SlideTargetLevel[m] - s.level[BCen[m]];
      EachColumnOf(s, m, [&](int, int c) { Csource[c] += d / SlideNoColumns[m]; });
      ++out.n;
      out.Add(std::fabs(d));
    } else if (method == 5) {
      const double sf = SlideSafetyFactor(m);
      const double factor = SlideSourceFactor[m];
      const double h = sf > SlideSafety[m] ? (factor > 1.0 ? 1.02 : 0.98) / factor : factor;
      if (SlideSafety[m] - sf > 1e-8 && sf > 1e-8) EachColumnOf(s, m, [&](int, int c) { Csource[c] *= h; });
      out.Add(std::fabs(SlideSafety[m] - sf));
      SlideSafety[m] = sf;
      SlideSourceFactor[m] = h;
      LastEvaluatedSafety = sf;
    } else if (method >= 1 && method <= 4) {
      if (!(SlideLength[m] > 1e-7) || BCen[m] <= 0) continue;
      // Half the miss relative to the slide length. Target 2, level 4 and length 10 give u = -0.1,
      // so the sources grow by a factor of 1.1. The clamp keeps that factor between 0.5 and 1.5,
      // so a source cannot change sign.
      const double u =
          std::clamp(0.5 * (SlideTargetLevel[m] - s.level[BCen[m]]) / (SlideLength[m] + 1e-15), -0.5, 0.5);
      EachColumnOf(s, m, [&](int, int c) { Csource[c] *= 1.0 - u; });
      ++out.n;
      out.Add(std::fabs(u));
    }
  }
  return out;
}

// 10. Depth solve; returns the mean correction of the last iteration (0 when the method makes
// no correction) and the largest in *diffmax.
double DepthSolve(Search& s, double* diffmax) {
  double diffav = 0.0;
  *diffmax = 0.0;
  for (int l = 0; l < F465_2; ++l) {
    for (int n = 0; n < kDepthSweeps; ++n) {
      // Sweeping in both directions carries a change quickly to either end of the numbering.
      for (int k = s.fb; k <= s.lb; ++k) DepthPass(s, k);
      for (int k = s.lb; k >= s.fb; --k) DepthPass(s, k);
    }
    const Correction c = AdjustSources(s);
    *diffmax = c.max;
    // These methods leave after a single round, and so does a round in which no slide was
    // corrected. The caller reads the returned 0 as converged.
    if (F325Option <= 0 || F325Option == 5 || F325Option > 7 || c.n == 0) return 0.0;
    diffav = c.sum / c.n;
    // The sources have already been adjusted at this point, but the levels kept are those of the
    // sweeps before that adjustment.
    if (diffav < 0.01) break;
    Routine("ComputeSlideLocation - depth solver %d", l);
  }
  return diffav;
}

// 13. Slides whose safety factor exceeds the threshold are removed.
void RemoveStableSlides(const Search& s) {
  // A zero in the last slot guarantees an end mark, which the shift below copies down.
  BVal[kLastSlot] = 0;
  const double threshold = s.layered ? F334Value1 : 1.0;
  // Runs backwards so that closing a gap moves up only slots already examined. With labels 5, 9,
  // 7, removing 9 brings 7 into slot 1 after 7 was tested in slot 2.
  for (int m = kLastSlot - 1; m >= 0; --m) {
    if (BVal[m] <= 0) continue;
    const double sf = SlideSafetyFactor(m);
    if (DebugLetter == 'S') {
      Log("Slide no. %d, sf = %lf, Cohesion, Friction, Gravity, Groundw = %lf %lf %lf %lf %lf %lf", m, sf,
          SlideCohesionTerm[m], SlideFrictionTerm[m], SlideGravityX[m], SlideGravityY[m], SlideGroundwaterX[m],
          SlideGroundwaterY[m]);
      Log(" Heights: %lf %lf %lf\n", SlideThickness[m], SlideWetThickness[m], SlideDryThickness[m]);
    }
    // A slide also goes when its length is practically zero, whatever its safety factor. A NaN
    // factor alone does not remove it.
    if (!(sf > threshold) && !(SlideLength[m] < 1e-4)) continue;
    const int label = BVal[m];
    s.Columns([&](int k, int) {
      if (Bflag[k] != label) return;
      // The columns return to their surface level and lose their label, while the lowest level in
      // Bslidework1 is kept.
      Bslidelevel[k] = s.Top(k);
      Bflag[k] = 0;
    });
    if (SlideOption == 3) {
      // With this option the slot stays in the list and the others keep their positions. Zero
      // drives make SetSlideBodyVelocities compute no excess for it.
      SlideGravityX[m] = SlideGravityY[m] = SlideGroundwaterX[m] = SlideGroundwaterY[m] = 0.0;
    } else {
      for (int v = m; v < kLastSlot; ++v) BVal[v] = BVal[v + 1];
    }
  }
}

}  // namespace

void SlideHorizontalSweeps(double* values, int first, int last, double cap) {
  first = std::max(first, 1);
  last = std::min(last, NoBedCells);
  auto update = [&](int k) {
    const int c = Bottom(k);
    if (c == 0) return;
    // A zero coefficient skips the read, so the neighbour index need not be meaningful at the ends
    // of a row.
    auto at = [&](double a, int b) { return a != 0.0 ? a * values[b] : 0.0; };
    const int e = Ccelle[c] > 0 ? Cbedcell[Ccelle[c]] : 0, w = Ccellw[c] > 0 ? Cbedcell[Ccellw[c]] : 0;
    // South and north neighbours are taken as the adjacent bed numbers, whereas east and west are
    // looked up through the cells. Cap must be nonzero for the division that follows.
    const double sum = at(Cas[c], k - 1) + at(Can[c], std::min(k + 1, BedCellCapacity - 1)) + at(Cae[c], e) +
                       at(Caw[c], w) + Csource[c];
    values[k] = std::min(sum / Cap[c], cap);
  };
  for (int pass = 0; pass < 3; ++pass) {
    for (int k = first; k <= last; ++k) update(k);
    for (int k = last; k >= first; --k) update(k);
  }
}

void ComputeSlideLocation() {
  SetRoutineText(kRoutine);
  const bool timed = DebugLetter == 'P';
  const double t0 = timed ? omp_get_wtime() : 0.0;
  // 1. The soil block.
  const int block = LastSlideBlock();
  // Returning here leaves SlideLocationInit as it was, so the first search that really runs still
  // starts from the column tops.
  if (block == 0 || !Bslidelevel || !Bflag) return;
  if (NoBedCells == 0) BedMake();
  Search s;
  s.r = &BlockTable[block];
  s.fb = FirstBed(*s.r);
  s.lb = LastBed(*s.r);
  // True once a search has run and the block does not have exactly one cell per column. It
  // switches on the cohesion scaling and the other stability threshold.
  s.layered = SlideLocationInit != 0 && (s.r->lastcell - s.r->firstcell) != (s.r->lastbed - s.r->firstbed);
  s.level.assign(static_cast<size_t>(BedCellCapacity), 0.0);
  // Labels are bed cell numbers (SetSlideBodyVelocities passes them to Bottom), so the table must
  // reach index NoBedCells. Hence BedMake has to come first.
  s.slot.assign(static_cast<size_t>(NoBedCells + 1), -1);
  // Read before DepthSolve overwrites it, so the log of step 12 shows the value left by the
  // previous call.
  const double sf1 = F325Option == 5 ? LastEvaluatedSafety : 10.0;
  // 2. to 5.
  Stiffness(s);
  StartLevels(s);
  if (F408_1 == 1) FixEdges(s);
  StrengthSource(s);
  // 6. Plan solve of the deficit.
  const double t1 = timed ? omp_get_wtime() : 0.0;
  if (Bslidework2) {
    for (int n = 0; n < F465_1; ++n) {
      Routine("ComputeSlideLocation - horiz solver %d", n);
      // The cap of 0 stops columns with spare strength from taking positive values and passing
      // that surplus on to failing neighbours.
      SlideHorizontalSweeps(Bslidework2, s.fb, s.lb, 0.0);
    }
  }
  const double t2 = timed ? omp_get_wtime() : 0.0;
  // 7. Stable columns are fixed at their slide level.
  s.Columns([&](int k, int c) {
    // Without the work array the deficit counts as 0, and every column is held as stable.
    const double deficit = Bslidework2 ? Bslidework2[k] : 0.0;
    if (deficit > -1e-8 || ColumnHeight(kRoutine, c) < F94Value1) Fix(c, Bslidelevel[k]);
  });
  // 8. and 9.
  SlideRegions();
  DepthEquations(s);
  const double t3 = timed ? omp_get_wtime() : 0.0;
  // 10.
  double diffmax = 0.0;
  const double diffav = DepthSolve(s, &diffmax);
  const double t4 = timed ? omp_get_wtime() : 0.0;
  // 11. Result.
  SlideLocationInit = 1;
  if (BVal[0] != 0) {
    // Levels are accepted up to a mean correction of 0.1, looser than the 0.01 that ends the
    // iteration early. Beyond that the slide levels of the previous search stay.
    if (std::fabs(diffav) < 0.1) {
      s.Columns([&](int k, int) {
        // Must come before Bslidelevel is overwritten below, because the old level takes part in
        // the minimum. The solved level enters here without the floor.
        if (Bslidework1) Bslidework1[k] = std::min({Bslidework1[k], Bslidelevel[k], s.level[k]});
        const int i = Bkooi[k], j = Bkooj[k];
        // The floor is the mean of plane 3 at the four corners of the column; without that plane
        // the solved level serves as its own floor.
        const double floor = SurfacesPlanes > 3 ? 0.25 * (Surfaces[3][i][j] + Surfaces[3][i - 1][j] +
                                                          Surfaces[3][i][j - 1] + Surfaces[3][i - 1][j - 1])
                                                : s.level[k];
        Bslidelevel[k] = std::max(s.level[k], floor);
      });
    } else if (DebugLetter == 'D') {
      const double diff = BCen[0] > 0 ? (SlideTargetLevel[0] - s.level[BCen[0]]) / (1e-20 + SlideHeight[0]) : 0.0;
      Log("Sand slide not converged, BVal = %d, diff = %lf, diffav = %lf, diffmax = %lf\n", BVal[0], diff, diffav,
          diffmax);
    }
  }
  // 12. Logs.
  if (DebugLetter == 'D') {
    int n = 0;
    while (n < kLastSlot && BVal[n] != 0) ++n;
    Log("Sand slide data, noslides = %d, diffmax = %lf, diffav = %lf, sf1 = %lf\n", n, diffmax, diffav, sf1);
  }
  if (timed) {
    // Accumulates only while timing is on, since the clock is not read otherwise.
    SlideSolverTime += t4 - t3;
    Log("Slides time: Intro: %lf, HorSolver: %lf, IntroVert: %lf, VertSolver: %lf seconds\n", t1 - t0, t2 - t1,
        t3 - t2, t4 - t3);
  }
  // 13.
  if (F325Option > 0) RemoveStableSlides(s);
  // 14. Pause at the end of the search.
  if (BVal[0] > 1) PauseCheckpointWithText(kStablePause, "End computeSlideLocation");
  if (WaterOnly()) {
    // The exchange succeeds only if PauseFlag still holds kPauseNext, so any other pause state is
    // left untouched.
    int next = kPauseNext;
    PauseFlag.compare_exchange_strong(next, kStressPause);
  }
  SetRoutineText("End ComputeSlideLocation");
}
