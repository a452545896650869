// One-dimensional backwater levels along the main block: the standard-step march from the
// downstream cross-section upstream, line by line, each step raising the level by the
// Manning-Strickler friction slope over the length of the column between the two lines,
// optionally held at a limiting Froude number. It gives the level rise over the reach that the
// scaling factors compare with the pressure field, the levels of F 36 30 and the start values
// of the level-correction equation. Also here the relaxed pressure-to-level update of F 323 2.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "flow/driver_state.h"  // Timings
#include "grid/references.h"
#include "model/arrays.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/sediment_options.h"
#include "model/surface_options.h"
#include "model/surface_state.h"
#include "surface/level_equations.h"
#include "surface/surface.h"
#include "surface/surface_internal.h"

using namespace surfacework;

namespace {

constexpr double kGravity = 9.81;
constexpr double kGravityPressure = 9810.0;  // Pa per m of water
constexpr double kStricklerGrain = 26.0;     // Strickler value of a bed of grain size 1 m
constexpr double kD90Fraction = 0.9;
// 25 / 7.3: the decay of the bed-form roughness with the ratio of form height to depth.
constexpr double kFormDecay = 6.8493150684931505;
constexpr double kFrictionExponent = 4.0 / 3.0;  // Strickler: R^(4/3)

// Bed cell of column (i, j), 0 for a dry column or one without a bed cell.
int ColumnBedCell(int i, int j) {
  if (!InStructuredTables(i, j)) return 0;
  const int c = Bottom(i, j);
  if (c < 1) return 0;
  const int b = Cbedcell[c];
  return b >= 1 && b <= NoBedCells ? b : 0;
}

// d90 of the top bed layer of bed cell b: the cumulative fraction walked from the finest size,
// interpolated between the midpoints of the size classes.
double BedD90(int b) {
  const int layer = (NoLayers == 2 && !LayeredMorphology()) || !BlayerTop ? 1 : BlayerTop[b];
  const int n = NoSizes;
  if (n < 1 || layer < 0 || layer > NoLayers) return SedimentSize[1];
  auto f = [&](int s) { return BSedDistrib[layer][s][b]; };
  double sum = 0.0;
  for (int s = n; s >= 1; --s) {
    sum += 0.5 * f(s);
    if (sum > kD90Fraction) {
      if (s == n) return SedimentSize[n];
      const double t = 2.0 * (sum - kD90Fraction) / (f(s + 1) + f(s));
      return t * SedimentSize[s + 1] + (1.0 - t) * SedimentSize[s];
    }
    sum += 0.5 * f(s);
  }
  return SedimentSize[1];
}

void ComputeBedD90(const BlockRecord& r) {
  if (!Bd90 || !BSedDistrib) return;
  for (int i = r.iend; i >= r.istart - 1; --i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      const int b = ColumnBedCell(i, j);
      if (b < 1) continue;
      Bd90[b] = BedD90(b);
      if (F475_1 == 2 && Bformheight) Bformheight[b] = 0.0;
    }
}

// Strickler value of line h from the d90 (and bed forms) of the columns downstream of it;
// `wet` tells which points j of the line are wet on both sides.
double LineStrickler(const BlockRecord& r, int h, double e) {
  if (F475_1 == 0) return Strickler;
  const double finest = SedimentSize[std::max(NoSizes, 1)];
  double sum = 0.0;
  int count = 0;
  for (int j = r.jstart; j <= r.jend; ++j) {
    const double d1 = e - Zb(h, j), d2 = e - Zb(h, j - 1);
    if (!(d1 > 0.0 && d2 > 0.0)) continue;
    const int b = ColumnBedCell(h + 1, j);
    if (b < 1 || !Bd90 || !(Bd90[b] > 0.5 * finest)) continue;
    double d = Bd90[b];
    if (F475_1 == 2) {
      const double H = Bformheight ? Bformheight[b] : 0.0;
      d += 1.1 * H * (1.0 - std::exp(-kFormDecay * H / (d1 + d2))) * 0.33333333;
    }
    sum += d;
    ++count;
  }
  double d = sum / (count + 1e-20);
  if (F475_1 == 1) d = std::max(d, finest);
  return kStricklerGrain / (std::pow(d, 0.166666667) + 1e-20);
}

// A cross-section at position x along block 1: grid line h = floor(x), or a fraction t of the
// way from line h to line h + 1 (the centre of a column lies half way), its bed and its points
// taken linearly between the two lines.
struct Section {
  int h;
  double t;
};

double SectionBed(const Section& x, int j) {
  return x.t > 0.0 ? (1.0 - x.t) * Zb(x.h, j) + x.t * Zb(x.h + 1, j) : Zb(x.h, j);
}

void SectionPoint(const Section& x, int j, double* px, double* py) {
  *px = xcoord[x.h][j];
  *py = ycoord[x.h][j];
  if (x.t > 0.0) {
    *px += x.t * (xcoord[x.h + 1][j] - xcoord[x.h][j]);
    *py += x.t * (ycoord[x.h + 1][j] - ycoord[x.h][j]);
  }
}

// Wetted area, perimeter and top width of a cross-section at level e.
void WettedSection(const BlockRecord& r, const Section& x, double e, double* A, double* P, double* B = nullptr) {
  *A = *P = 0.0;
  double width = 0.0;
  for (int j = r.jstart; j <= r.jend; ++j) {
    const double d1 = e - SectionBed(x, j), d2 = e - SectionBed(x, j - 1);
    double x1, y1, x2, y2;
    SectionPoint(x, j, &x1, &y1);
    SectionPoint(x, j - 1, &x2, &y2);
    const double s = std::hypot(x1 - x2, y1 - y2);
    if (d1 > 0.0 && d2 > 0.0) {
      *P += std::sqrt(s * s + (d1 - d2) * (d1 - d2));
      *A += s * (d1 + d2) / 2.0;
      width += s;
    } else if (d1 > 0.0 || d2 > 0.0) {
      const double d = d1 > 0.0 ? d1 : d2, other = d1 > 0.0 ? d2 : d1;
      const double w = d / (d - other) * s;
      *P += std::sqrt(w * w + d * d);
      *A += w * d / 2.0;
      width += w;
    }
  }
  if (B) *B = width;
}

// Plan distance between two cross-sections along the middle grid line of the block, or the mean
// along the two grid lines about the middle where the lines across number even (points
// jstart - 1 .. jend). A single line off the middle made the step on a bend as long as the line
// nearer one bank: a bed and its mirror image (the bend turned the other way) took their steps
// along lines of different radii and their levels parted (F 36 30 on a drawn bend of 8 lines
// across, steady, 1.21e-3 of the mean speed apart).
double SectionDistance(const BlockRecord& r, const Section& a, const Section& b) {
  const int j1 = (r.jstart - 1 + r.jend) / 2, j2 = r.jstart - 1 + r.jend - j1;
  double L = 0.0;
  for (const int jm : {j1, j2}) {
    double xa, ya, xb, yb;
    SectionPoint(a, jm, &xa, &ya);
    SectionPoint(b, jm, &xb, &yb);
    L += 0.5 * std::hypot(xa - xb, ya - yb);
  }
  return L;
}

// Energy level (level plus velocity head) and friction slope of a cross-section at level e;
// false where it is dry.
struct Hydraulics {
  double energy = 0.0, slope = 0.0, radius = 0.0;
};
bool SectionHydraulics(const BlockRecord& r, const Section& x, double e, double Q, Hydraulics* out) {
  double A, P;
  WettedSection(r, x, e, &A, &P);
  if (!(A > 0.0 && P > 0.0)) return false;
  const double R = A / P, V = Q / A;
  // The roughness of the columns downstream of a line (the last line: of the columns before it).
  const int line = std::min(x.h, r.iend - 1);
  const double K = LineStrickler(r, line, e);
  out->radius = R;
  out->energy = e + V * V / (2.0 * kGravity);
  out->slope = V * V / (K * K * std::pow(R, kFrictionExponent));
  return true;
}

// The level at which a cross-section passes Q at its critical depth, Q^2 B = g A^3 (B the top
// width), by bisection from its lowest bed point up; false where no level up to 100 m above it
// does.
bool CriticalSectionLevel(const BlockRecord& r, const Section& x, double Q, double* level) {
  double lowest = 1e300;
  for (int j = r.jstart - 1; j <= r.jend; ++j) lowest = std::min(lowest, SectionBed(x, j));
  auto subcritical = [&](double z) {
    double A, P, B;
    WettedSection(r, x, z, &A, &P, &B);
    return B > 0.0 && Q * Q * B <= kGravity * A * A * A;
  };
  double lo = lowest, hi = lowest + 1.0;
  for (int k = 0; k < 60 && !subcritical(hi) && hi - lowest < 100.0; ++k) hi += hi - lo;
  if (!subcritical(hi)) return false;
  for (int k = 0; k < 80; ++k) {
    const double m = 0.5 * (lo + hi);
    (subcritical(m) ? hi : lo) = m;
  }
  *level = hi;
  return true;
}

// One standard step: the level at section `to` whose energy differs from that of section
// `from` (level e) by the length of the step times the mean of the two friction slopes, rising
// upstream and falling downstream; the subcritical root, found by bisection between the
// section's critical level and a level above the root. Where even the critical level holds more
// energy than the step asks for (upstream of a crest that the flow passes at its critical
// depth), the section takes its critical level: the flow chokes there, and the reach above it
// stands on the crest's critical energy. A root searched for by Newton's method from below the
// critical level, where none exists, ended wherever its iterations did: on a drawn reach with a
// sill across three of its four columns (2.16 m3/s) the crest took a level 7 cm under its
// critical level, 0.13 m under the mean of its neighbours, and the reach above it 3 cm too high.
// A dry section carries the level on.
double StandardStep(const BlockRecord& r, const Section& from, double e, const Section& to, double Q,
                    bool* choked = nullptr) {
  if (choked) *choked = false;
  Hydraulics a, b;
  const bool upstream = to.h + to.t < from.h + from.t;
  const double L = SectionDistance(r, from, to), sign = upstream ? 1.0 : -1.0;
  const bool wetFrom = SectionHydraulics(r, from, e, Q, &a);
  if (!SectionHydraulics(r, to, e, Q, &b)) {
    LogOnce("BackwaterSurface dry line",
            "BackwaterSurface: grid line %d has no wet point at level %lf; the level is carried on\n", to.h, e);
    return e;
  }
  // Where the known section is dry, its energy is its level and the slope that of the other.
  auto residual = [&](double z, bool* wet) {
    Hydraulics h;
    *wet = SectionHydraulics(r, to, z, Q, &h);
    if (!*wet) return -1e300;
    const double e1 = wetFrom ? a.energy : e, s1 = wetFrom ? a.slope : h.slope;
    return h.energy - e1 - sign * L * 0.5 * (s1 + h.slope);
  };
  double critical = 0.0;
  if (!CriticalSectionLevel(r, to, Q, &critical)) return e;
  bool wet = false;
  double lo = critical;
  if (!(residual(lo, &wet) < 0.0) && wet) {  // chokes: the critical level
    if (choked) *choked = true;
    return critical;
  }
  double hi = std::max(critical, e) + std::max(0.1, std::fabs(e - critical));
  for (int k = 0; k < 60 && residual(hi, &wet) < 0.0; ++k) hi += hi - lo;
  for (int k = 0; k < 80; ++k) {
    const double m = 0.5 * (lo + hi);
    (residual(m, &wet) < 0.0 ? lo : hi) = m;
  }
  return hi;
}

// Line h and the columns downstream of it at level e (F 36 30, F 343 30). A point left
// shallower than the critical depth of its discharge by a shallow start rises by at most its
// depth (LimitShallowRise); least holds the points' least levels, taken before any moved.
void SetLine(const BlockRecord& r, int h, double e, const std::vector<double>& least) {
  for (int j = r.jstart - 1; j <= r.jend; ++j) {
    const double z = Z(h, j) + LimitShallowRise(h, j, least[j - (r.jstart - 1)], e - Z(h, j));
    Z(h, j) = Zc(h, j) = z;
  }
}
void SetColumnStarts(const BlockRecord& r, int h) {
  for (int j = r.jstart; j <= r.jend; ++j) {
    const int c = InStructuredTables(h + 1, j) ? Bottom(h + 1, j) : 0;
    if (c >= 1) Cf[c] = 0.25 * (Z(h, j) + Z(h, j - 1) + Z(h + 1, j) + Z(h + 1, j - 1));
  }
}

}  // namespace

double CrossSectionFroude(int r, double Q, double z) {
  if (NoBlocks < 1) return 0.0;
  const BlockRecord& b = BlockTable[1];
  if (!InStructuredTables(r, b.jend) || !InStructuredTables(r - 1, b.jstart - 1)) return 0.0;
  double A = 0.0, W = 0.0;
  for (int j = b.jstart; j <= b.jend; ++j) {
    const double d1 = z - 0.5 * (Zb(r, j) + Zb(r - 1, j));
    const double d2 = z - 0.5 * (Zb(r, j - 1) + Zb(r - 1, j - 1));
    if (!(d1 > 0.0) && !(d2 > 0.0)) continue;
    const double x1 = 0.5 * (xcoord[r][j] + xcoord[r - 1][j]), y1 = 0.5 * (ycoord[r][j] + ycoord[r - 1][j]);
    const double x2 = 0.5 * (xcoord[r][j - 1] + xcoord[r - 1][j - 1]);
    const double y2 = 0.5 * (ycoord[r][j - 1] + ycoord[r - 1][j - 1]);
    const double w = std::hypot(x1 - x2, y1 - y2);
    if (d1 > 0.0 && d2 > 0.0) {
      W += w;
      A += w * (d1 + d2) / 2.0;
    } else {
      const double d = d1 > 0.0 ? d1 : d2, other = d1 > 0.0 ? d2 : d1;
      const double wet = d / (d - other) * w;
      W += wet;
      A += wet * d / 2.0;
    }
  }
  return Q / (A + 1e-20) / std::sqrt(kGravity * A / (W + 1e-20) + 1e-20);
}

void BackwaterSurface() {
  if (NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  if (!InStructuredTables(r.iend, r.jend) || !InStructuredTables(r.istart - 1, r.jstart - 1)) {
    LogOnce("BackwaterSurface lines", "BackwaterSurface: block 1 lies outside the grid tables; no backwater levels\n");
    return;
  }
  const double Q = GroupDischarge[1] < 1e-10 ? W1_2 : 0.001 * GroupDischarge[1];
  if (F475_1 > 0 && Iter.load() <= 1) ComputeBedD90(r);
  const bool writeLevels = SurfaceMethodIs(kBackwaterLevels) || F343Option == 30;

  // The start: the reference level is measured at the top of the reference column, half way
  // between its two grid lines; the W 1 level (no reference yet) stands on the downstream line.
  Section start{r.iend, 0.0};
  double e0 = WaterLevel;
  if (GlobZRef >= -1000.0) {
    e0 = GlobZRef;
    if (iPres >= r.istart && iPres <= r.iend) start = Section{iPres - 1, 0.5};
  }
  std::vector<double> level(r.iend + 1, e0);
  // Downstream of the start (only when the reference column is not the last one, and the half
  // step to the last line). A line there that the energy arriving from the start cannot carry
  // the discharge through (less than the energy of its critical depth) is a control: it passes
  // the flow at its critical level, and the reach below it stands on that level's energy.
  int control = -1;
  {
    Section at = start;
    double e = e0;
    for (int h = start.h + 1; h <= r.iend; ++h) {
      const Section to{h, 0.0};
      bool choked = false;
      e = StandardStep(r, at, e, to, Q, &choked);
      if (choked) control = h;
      level[h] = e;
      at = to;
    }
    if (start.t == 0.0) level[start.h] = e0;
  }
  // The reach above such a control stands on its critical energy as well, the start and the
  // reference column included: the energy of a steady flow only falls along it. Held at the
  // start's level, the reach between start and control had a lower energy than the control
  // below it, and the lines below the control stood higher than those above it (a dry stub
  // across half a drawn reach under a reference column two lines upstream, 2.78 m3/s: the
  // line after the stub 14 cm over the stub's critical level and 4 cm over the reference,
  // the energy 4.3 cm higher there than two lines upstream).
  double eUp = e0;
  if (control > start.h) {
    LogOnce("BackwaterSurface control",
            "BackwaterSurface: grid line %d below the reference column passes the discharge (%g m3/s) at its "
            "critical level %.4f m only, whose energy lies above that of the reference level %.4f m: the reach "
            "above the line, the reference column included, stands on the line's critical energy\n",
            control, Q, level[control], e0);
    start = Section{control, 0.0};
    eUp = level[control];
  }
  // Upstream of it, line by line, with the Froude limit of F 351 (the first line has no row
  // before it and keeps the energy balance; a control keeps its critical level, from which the
  // reach below it was marched).
  {
    Section at = start;
    double e = eUp;
    for (int h = start.h; h >= r.istart - 1; --h) {
      const Section to{h, 0.0};
      if (!(to.h == at.h && at.t == 0.0)) e = StandardStep(r, at, e, to, Q);
      if (F351Option > 0 && h > r.istart - 1 && h != control) {
        const double F1 = CrossSectionFroude(h, Q, e);
        if (F1 > F351Value) {
          double A, P;
          WettedSection(r, to, e, &A, &P);
          const double R = P > 0.0 ? A / P : 0.0;
          const double F2 = CrossSectionFroude(h, Q, e + R / 2.0);
          e += (F1 - F351Value) / (F1 - std::min(F2, F351Value) + 1e-20) * R / 2.0;
        }
      }
      level[h] = e;
      at = to;
    }
  }
  for (int j = r.jstart - 1; j <= r.jend; ++j) Z(r.iend, j) = Zc(r.iend, j) = level[r.iend];
  if (writeLevels) {
    std::vector<std::vector<double>> least(r.iend + 1);
    for (int h = r.iend - 1; h >= r.istart - 1; --h)
      for (int j = r.jstart - 1; j <= r.jend; ++j) least[h].push_back(LeastPointLevel(h, j));
    for (int h = r.iend - 1; h >= r.istart - 1; --h) SetLine(r, h, level[h], least[h]);
    for (int h = r.iend - 1; h >= r.istart - 1; --h) SetColumnStarts(r, h);
  }
  BackwaterRise = level[r.istart - 1] - level[r.iend];
}

void surface3() {
  if (NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  const int ref = InStructuredTables(iPres, jPres) ? Bottom(iPres, jPres) : 0;
  const int i2 = iPres2 > 0 ? iPres2 : r.istart, j2 = iPres2 > 0 ? jPres2 : r.jend / 2;
  const int second = InStructuredTables(i2, j2) ? Bottom(i2, j2) : 0;
  // The default second column is not the mirror of itself across the channel: say once which
  // column the levels follow, so that a bed and its mirror image are known to move them by
  // different columns.
  if (iPres2 <= 0 && SecondColumnNoted == 0) {
    SecondColumnNoted = 1;
    Log("Note: F 323 2 takes column %d %d as its second column, column jend / 2 of block 1's first grid line "
        "(no second reference cell), one column or one and a half off the middle towards j = 1: it is not the "
        "mirror of itself, so a bed and its mirror image across the channel move their levels by different "
        "columns\n",
        i2, j2);
  }
  if (ref < 1 || second < 1) {
    // Say which column stands dry and where it was taken from: the second column defaults to
    // column jend / 2 of the first grid line (columns jstart = 2 .. jend), one column or one and
    // a half off the middle towards j = 1 and never the mirror of itself, which a bank there
    // leaves without cells while the mirror image of the same bed runs. G 6 gives the second column only to F 36 2 to 10: with
    // another F 36 the default stands, and advice to give one there would change nothing.
    // A second cell given on G 6 is looked for only with F 36 2 to 10 and when the grid is read
    // from "unstruc" or "alldata"; on a grid generated in the run (task Y) it is never found.
    const bool refDry = ref < 1;
    const int i = refDry ? iPres : i2, j = refDry ? jPres : j2;
    char where[400], advice[400];
    if (refDry)
      std::snprintf(where, sizeof where, " (F 91, or the reference cell of G 6)");
    else if (iPres2 > 0)
      std::snprintf(where, sizeof where, " (the column of the second reference cell, second value of G 6)");
    else if (RefCellNo2 > 0)
      std::snprintf(where, sizeof where,
                    " (column jend / 2 of block 1's first grid line: the second reference cell of G 6, cell %d, was "
                    "not looked for, which is done with F 36 2 to 10 on a grid read from \"unstruc\" or \"alldata\")",
                    RefCellNo2);
    else
      std::snprintf(where, sizeof where, " (without a second reference cell, column jend / 2 of block 1's first grid line)");
    if (refDry)
      std::snprintf(advice, sizeof advice, "Put the reference cell in a wet column");
    else if (BedCellLevelMethod())
      std::snprintf(advice, sizeof advice,
                    "Give a second reference cell in a wet column on the G 6 line, with the grid read from \"unstruc\" "
                    "or \"alldata\"");
    else
      std::snprintf(advice, sizeof advice,
                    "G 6 gives a second reference cell with F 36 2 to 10 only, so with F 36 = %d this column is the "
                    "second one: take a bed that holds water there, or F 36 2 to 10 with a second reference cell in a "
                    "wet column on the G 6 line",
                    SurfaceMethod());
    Log("Error, dry upstream/downstream surface3: F 323 2 moves the levels only while the reference column and a "
        "second column both hold water, and the %s, column %d %d%s, holds no cells: it is dry or lies outside the "
        "grid. %s\n\n",
        refDry ? "reference column" : "second column", i, j, where, advice);
    EndProcess(-1);
  }
  // The pressures are read before any level moves, so the order of the points does not matter.
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) {
      double sum = 0.0;
      int k = 0;
      for (int di = 0; di <= 1; ++di)
        for (int dj = 0; dj <= 1; ++dj) {
          if (!InStructuredTables(i + di, j + dj)) continue;
          const int c = Bottom(i + di, j + dj);
          if (c < 1) continue;
          sum += Cpres[Top(c)];
          ++k;
        }
      if (k > 0) Z(i, j) += 0.1 * (sum / k) / kGravityPressure;
    }
  FinishSurfaceUpdate();
}
