/*
 * Puts the bed change of a time step into the layer stacks, column by column, and keeps Bedmove
 * equal to what the stacks really gained or lost. Bbedchange and Bedmove are the shared input.
 * CheckBedLayerThickness may hand a column's deposit to a neighbour by editing both, so it affects
 * the layers only when it runs before Morphology_fractions. UpdateAveragedSurfaces reads Bedmove
 * as it stands at the call and keeps time averages in two surface planes.
 */
#include "sediment/bed_fractions.h"

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/runstate.h"
#include "sediment/bed_layers.h"
#include "sediment/sediment_state.h"
#include "solver/pressure_state.h"

namespace {

constexpr double kLn2 = 0.6931471805599453;
// Solid fraction of a layer from the spread of its grain sizes (F 264 -1): 1 - (0.36 - 0.06 v).
constexpr double kBaseSolidFraction = 0.64, kSpreadGain = 0.06;
constexpr double kLowestSolidFraction = 0.05, kHighestSolidFraction = 0.99;

double& Thickness(int l, int b) { return BSedDistrib[l][0][b]; }
double Fraction(int l, int s, int b) { return BSedDistrib[l][s][b]; }
int Top(int b) { return std::clamp(BlayerTop[b], 0, NoLayers); }

bool ValidCell(int c) { return c >= 1 && c <= NoCells; }

// The spread is the variance of log2 of the grain size, weighted by the fractions. Two sizes a
// factor 4 apart, half each, lie 1 either side of the mean, so v = 1 and phi = 0.70; a single size
// gives 0.64.
double SpreadSolidFraction(int l, int b) {
  double m = 0.0;
  for (int s = 1; s <= NoSizes; ++s) m += std::log(SedimentSize[s]) / kLn2 * Fraction(l, s, b);
  double v = 0.0;
  for (int s = 1; s <= NoSizes; ++s) {
    const double d = std::log(SedimentSize[s]) / kLn2 - m;
    v += Fraction(l, s, b) * d * d;
  }
  double phi = kBaseSolidFraction + kSpreadGain * v;
  // Written as a negation so that a NaN also ends at the lowest value.
  if (!(phi > kLowestSolidFraction)) phi = kLowestSolidFraction;
  return std::min(phi, kHighestSolidFraction);
}

// The solid fraction of every layer by F 264; -1 keeps the solid volume of each layer.
void RenewSolidFraction(int b) {
  if (!Bsolidfraction) return;
  if (SolidFractionModel == -2) {
    for (int l = 0; l <= Top(b); ++l) Bsolidfraction[l][b] = SolidFraction;
  } else if (SolidFractionModel == -1) {
    for (int l = Top(b); l >= 0; --l) {
      const double phi = SpreadSolidFraction(l, b);
      // Thickness times solid fraction stays constant, so the old fraction must be used before the
      // next line replaces it: 0.10 m at 0.64 becomes 0.0914 m at 0.70.
      Thickness(l, b) *= Bsolidfraction[l][b] / phi;
      Bsolidfraction[l][b] = phi;
    }
  }
}

// F 264 above 0: the active layer is held at the reference thickness, its excess going into
// the layer below and its lack taken from there, never more than that layer holds.
void HoldActiveLayer(int b, double ref) {
  const int top = Top(b);
  // Without a layer below, or with a stack no thicker than ref, the active layer cannot be held at
  // ref and stays as it is.
  if (top < 1 || !(StackThickness(b) > ref)) return;
  const double d = Thickness(top, b) - ref;
  if (d > 0.0) {
    MoveThicknessBetweenLayers(d, top, top - 1, b);
  } else if (d < 0.0) {
    const double x = std::min(-d, Thickness(top - 1, b));
    if (x > 0.0) MoveThicknessBetweenLayers(x, top - 1, top, b);
  }
}

void ReportFractions(int b) {
  for (int l = Top(b); l >= 0; --l) {
    double sum = 0.0;
    for (int s = 1; s <= NoSizes; ++s) sum += Fraction(l, s, b);
    const double t = Thickness(l, b);
    // A wrong sum counts only in layers thicker than 1e-5 m; a thickness below -1e-10 m is
    // reported whatever the sum.
    if (!((sum < 0.99 || sum > 1.01) && t > 1e-5) && !(t < -1e-10)) continue;
    Log("Error after function morphology3_fractions sum of grain sizes active layer = %lf for bedcell %d\n", sum, b);
    for (int s = 1; s <= NoSizes; ++s) Log("size=%d, fraction=%lg\n", s, Fraction(l, s, b));
    Log("Thickness of layer %d: %lg meters\n", l, t);
  }
}

}  // namespace

void morphology3_fractions(int b, double ref, double* left) {
  for (int s = 1; s <= NoSizes; ++s) Bvolleft[s][b] = 0.0;
  if (ValidCell(Bcellb[b])) {
    const double movement = Bedmove[b];
    // Bedmove serves as the accumulator here: minus the stack before, plus the stack after. It
    // ends as the real change in thickness, including what a new solid fraction adds or removes,
    // which can differ from the requested movement saved above.
    Bedmove[b] = -StackThickness(b);
    ChangeLayers(b, movement);
    RenewSolidFraction(b);
    if (SolidFractionModel > 0) HoldActiveLayer(b, ref);
    if (DebugLetter == 'D') ReportFractions(b);
    Bedmove[b] += StackThickness(b);
  }
  // A threaded caller passes its own row; without one the mass goes straight into the shared
  // Bvollefttot.
  double* total = left ? left : Bvollefttot;
  for (int s = 1; s <= NoSizes; ++s) total[s] += Bvolleft[s][b] * Barea[b] * 1000.0 * SedimentDensity;
}

void Morphology_fractions(double ref) {
  const int first = std::max(FirstBedCell, 1), last = std::min(LastBedCell, NoBedCells);
  if (last < first) return;
  if (NoThreads > 0) {
    const int rows = NoSizes + 1;
    std::vector<double> left(static_cast<size_t>(NoThreads) * rows, 0.0);
    // Contiguous blocks of bed cells, n / T each and one more for the first n mod T threads;
    // every thread sums the erosion its stacks did not hold into its own row.
#pragma omp parallel num_threads(NoThreads)
    {
      // The runtime may grant fewer threads than requested, so the split uses the real team size;
      // rows of absent threads stay 0.
      const int T = omp_get_num_threads(), t = omp_get_thread_num();
      const int n = last - first + 1, q = n / T, r = n % T;
      // Ten cells on 4 threads give q = 2 and r = 2: counts 3, 3, 2, 2 at offsets 0, 3, 6, 8.
      const int from = first + (t < r ? t * (q + 1) : r + t * q);
      const int count = t < r ? q + 1 : q;
      double* mine = left.data() + static_cast<size_t>(t) * rows;
      for (int b = from; b < from + count; ++b) morphology3_fractions(b, ref, mine);
    }
    // Summed after the parallel region, so no two threads write to Bvollefttot.
    for (int t = 0; t < NoThreads; ++t)
      for (int s = 1; s <= NoSizes; ++s) Bvollefttot[s] += left[static_cast<size_t>(t) * rows + s];
    return;
  }
  char text[64];
  for (int b = first; b <= last; ++b) {
    std::snprintf(text, sizeof text, " Morphology_fractions cell b=%d         ", b);
    SetStatusText(text);
    morphology3_fractions(b, ref);
  }
}

namespace {

double CornerMean(double** plane, int i, int j) {
  return 0.25 * (plane[i][j] + plane[i][j - 1] + plane[i - 1][j - 1] + plane[i - 1][j]);
}
double CornerBed(int i, int j) {
  return 0.25 * (zval[i][j][1] + zval[i][j - 1][1] + zval[i - 1][j - 1][1] + zval[i - 1][j][1]);
}
// Indices start at 1 because the corner means also read i - 1 and j - 1.
bool Column(int i, int j) { return i >= 1 && j >= 1 && i < StructRows && j < StructCols; }
int BedOf(int i, int j) {
  if (!Column(i, j)) return 0;
  const int b = BedCellOf[i][j];
  return b >= 1 && b <= NoBedCells ? b : 0;
}

}  // namespace

void CheckBedLayerThickness() {
  if (NoBlocks < 1 || !Bbedchange) return;
  const double ref = ReferenceLayerThickness();
  const BlockRecord& r = BlockTable[1];
  for (int i = std::max(r.istart, 1); i <= std::min(r.iend, StructRows - 2); ++i)
    for (int j = std::max(r.jstart, 1); j <= std::min(r.jend, StructCols - 2); ++j) {
      const int b = BedOf(i, j);
      if (!b) continue;
      const int c = Bcellb[b];
      if (!ValidCell(c)) continue;
      const double K = CornerMean(Surfaces[3], i, j) + StackThickness(b), Z = CornerBed(i, j);
      // Only a depositing column whose layers stand more than two reference thicknesses above the
      // grid's bed passes its deposit on; with ref 0.1 and Z 1.0, K must exceed 1.2.
      if (!(K > Z + 2.0 * ref && Bedmove[b] > 0.0)) continue;
      // West, south, east, north: the neighbour whose layers below its top stand lowest above
      // the bottom of its bottom cell; the first wins a tie.
      const int ni[4] = {i - 1, i, i + 1, i}, nj[4] = {j, j - 1, j, j + 1};
      const int cells[4] = {Ccellw[c], Ccells[c], Ccelle[c], Ccelln[c]};
      int chosen = 0;
      double best = 10000.0;
      for (int k = 0; k < 4; ++k) {
        const int nb = BedOf(ni[k], nj[k]), nc = cells[k];
        if (!nb || !ValidCell(nc) || !Column(ni[k], nj[k])) continue;
        double h = CornerMean(Surfaces[3], ni[k], nj[k]);
        for (int l = 0; l <= Top(nb) - 1; ++l) h += Thickness(l, nb);
        h -= Czcenter[nc] - Ckdist[nc];
        if (h < best) {
          best = h;
          chosen = nb;
        }
      }
      // Unless F414Option is 2, a neighbour within two reference thicknesses of its cell bottom,
      // above or below, is refused: with ref 0.1 a best of 0.15 keeps the deposit here, 0.3 or
      // -0.3 moves it.
      if (!chosen || !(F414Option == 2 || std::fabs(best) > 2.0 * ref)) continue;
      for (int s = 1; s <= NoSizes; ++s) {
        // Sizes and column total move together, so they stay consistent. East and north neighbours
        // come later in the loop and may pass the deposit on again in the same call.
        Bbedchange[s][chosen] += Bbedchange[s][b];
        Bbedchange[s][b] = 0.0;
      }
      Bedmove[chosen] += Bedmove[b];
      Bedmove[b] = 0.0;
    }
}

void UpdateAveragedSurfaces() {
  // Planes 5 and 6 are written below, so at least seven planes must exist.
  if (SurfacesPlanes <= 6) return;
  const double w = F404_2;
  auto blocks = [](auto each) {
    for (int n = 1; n <= std::min(NoBlocks, kBlockTableSize - 1); ++n) {
      const BlockRecord& r = BlockTable[n];
      if (r.appendkind != 0 || r.gridlevel != 0 || r.active != 1) continue;
      each(r);
    }
  };
  // The planes are cleared once, before the first update; clearing them again would lose the
  // averages.
  if (!AveragedSurfacesStarted) {
    blocks([](const BlockRecord& r) {
      for (int i = std::max(r.istart - 1, 0); i <= std::min(r.iend, StructRows - 1); ++i)
        for (int j = std::max(r.jstart - 1, 0); j <= std::min(r.jend, StructCols - 1); ++j)
          Surfaces[5][i][j] = Surfaces[6][i][j] = 0.0;
    });
    AveragedSurfacesStarted = 1;
  }
  blocks([w](const BlockRecord& r) {
    for (int i = std::max(r.istart, 1); i <= std::min(r.iend, StructRows - 2); ++i)
      for (int j = std::max(r.jstart, 1); j <= std::min(r.jend, StructCols - 2); ++j) {
        const int b = BedOf(i, j);
        if (!b) continue;
        // Option 5 keeps a running sum. Otherwise the newest step has weight w: with w 0.1, an old
        // mean of 0.02 and a change of 0.05 give 0.023.
        if (F404Option == 5)
          Surfaces[5][i][j] += Bedmove[b];
        else
          Surfaces[5][i][j] = w * Bedmove[b] + (1.0 - w) * Surfaces[5][i][j];
        const int bottom = Bcellb[b];
        if (!ValidCell(bottom)) continue;
        int top = bottom;
        // Climbs to the highest linked cell; the count bounds the walk if the links do not end.
        for (int k = 0; k <= znumber + 2 && ValidCell(Ccellt[top]); ++k) top = Ccellt[top];
        double angle = 0.0;
        if (top != bottom) {
          const double Ub = Cxvel[bottom], Vb = Cyvel[bottom], Ut = Cxvel[top], Vt = Cyvel[top];
          // The cross product over the product of the speeds is the sine of the angle from bottom
          // to top velocity, positive anticlockwise. The 1e-20 makes still water give 0. The
          // arcsine covers -90 to 90 degrees, so a turn of 150 reads as 30.
          const double x = (Ub * Vt - Ut * Vb) / std::sqrt((Ub * Ub + Vb * Vb) * (Ut * Ut + Vt * Vt) + 1e-20);
          // Rounding can push x just past 1, where asin would return NaN and spoil the average
          // from then on.
          angle = std::asin(std::clamp(x, -1.0, 1.0)) * kDegreesPerRadian;
        }
        Surfaces[6][i][j] = w * angle + (1.0 - w) * Surfaces[6][i][j];
      }
  });
}
