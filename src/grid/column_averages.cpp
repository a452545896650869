/*
 * Reduces each water column to single values per bed cell. A walk from the bottom cell up through
 * Ccellt collects sums weighted by Ckdist, and depth, mean velocity and Froude number follow from
 * them. The bed slope term instead uses the corner levels in zval, so it is also set for a dry
 * column. Energy levels blend with their previous values, so they depend on the iteration count
 * and on earlier calls.
 */
#include "grid/column_averages.h"

#include <cmath>

#include "control/params.h"
#include "grid/grid_index.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "model/surface_options.h"

namespace {
const char* const kRoutine = "ComputeColumnAverages";
}

void ComputeColumnAverages(int first, int last) {
  if (first < 1) first = 1;
  if (last > NoBedCells) last = NoBedCells;
  if (first > last) return;
  if (NoBedCells > BedCellCapacity - 1 || NoCells > CellCapacity - 1) {
    Log("Grid error in ComputeColumnAverages: %d bed cells and %d cells exceed the arrays\n",
        NoBedCells, NoCells);
    EndProcess(-1);
  }
  const int zn = znumber;
  const bool energy = F351Option == 1 && Benergy && EnergyLevelMethod();
  const double froude_factor = F351Value * F351Value * 9.81;
  // The negated test also catches NaN. A zero factor would be a divisor below, so Benergy is then
  // left untouched.
  if (energy && !(froude_factor > 0.0))
    LogOnce("column-energy", "ComputeColumnAverages: F 351 second value 0, energy levels kept\n");
  const bool pressure_mean = (F233Option == 6 || F233Option == 7) && Bcolumnaverage;

  for (int b = first; b <= last; ++b) {
    const int bottom = Bcellb[b];
    if (bottom < 0 || bottom > NoCells) GridIndexError(kRoutine, "bed cell", b, "cell", bottom, NoCells);
    double sum_k = 0.0, sum_u = 0.0, sum_v = 0.0, sum_p = 0.0;
    int n = 0;
    auto visit = [&](int c) {
      if (c > NoCells) GridIndexError(kRoutine, "column of bed cell", b, "cell", c, NoCells);
      sum_k += Ckdist[c];
      sum_u += Cxvel[c] * Ckdist[c];
      sum_v += Cyvel[c] * Ckdist[c];
      // Pressure is summed unweighted, so thin and thick cells count equally in the mean, unlike
      // the velocities.
      sum_p += Cpres[c];
      ++n;
    };
    // Bounded walk up the column; the neighbour numbers are checked as they are met.
    const int limit = ColumnWalkLimit();
    // Cell 0 ends the walk, and a dry column never enters it. The step limit catches links that
    // form a loop.
    for (int c = bottom, steps = 0; c > 0;) {
      if (++steps > limit) ColumnWalkError(kRoutine, bottom);
      visit(c);
      const int up = Ccellt[c];
      if (up < 0 || up > NoCells) GridIndexError(kRoutine, "cell", c, "cell", up, NoCells);
      c = up;
    }
    // The small term keeps the divisions finite in a dry column.
    const double h = sum_k + 1e-20;
    const double u = sum_u / h, v = sum_v / h;
    const double speed2 = u * u + v * v;
    // Ckdist is half a cell's height: values 0.25 and 0.5 give h = 0.75 and a depth of 1.5.
    Bdepth[b] = 2.0 * h;
    Bfroude[b] = std::sqrt(speed2) / std::sqrt(9.81 * 2.0 * h);

    const int i = Bkooi[b], j = Bkooj[b];
    // Both indexes must be at least 1 because the corners at i - 1 and j - 1 are read below.
    if (i < 1 || j < 1 || !InStructuredTables(i, j)) {
      Log("Grid error in ComputeColumnAverages: bed cell %d lies at column (%d, %d)\n", b, i, j);
      EndProcess(-1);
    }
    auto zb = [](int a, int e) { return zval[a][e][1]; };
    Bslopediff[b] = 0.5 * (zb(i, j) + zb(i - 1, j - 1) - zb(i, j - 1) - zb(i - 1, j)) /
                    std::sqrt(Barea[b] + 1e-20);

    if (energy && froude_factor > 0.0 && bottom > 0) {
      if (SurfaceMethodIs(kConveyanceLevels)) {
        // The first term is the depth at which this speed has Froude number F351Value; the other
        // two give the bed level.
        const double e = speed2 / froude_factor + Czcenter[bottom] - Ckdist[bottom];
        Benergy[b] = Iter.load() > 1 ? 0.9 * Benergy[b] + 0.1 * e : e;
      } else if (Bfroude[b] < 0.1) {
        // A mark for slow flow, recognised below as less than -9, so that the blend restarts from
        // e instead of mixing it in.
        Benergy[b] = -10.0;
      } else {
        auto depth = [zn](int a, int e) { return zval[a][e][zn] - zval[a][e][1]; };
        // The deepest of the four corners is subtracted, so e is a depth difference here, not a
        // level.
        const double s = std::fmax(std::fmax(depth(i - 1, j - 1), depth(i, j - 1)),
                                   std::fmax(depth(i, j), depth(i - 1, j)));
        const double e = speed2 / froude_factor - s;
        if (Iter.load() > 1)
          Benergy[b] = Benergy[b] < -9.0 ? e : 0.9 * Benergy[b] + 0.1 * e;
        else
          Benergy[b] = e;
      }
    }
    // A dry column has no cells to average: its mean pressure is 0.
    if (pressure_mean) Bcolumnaverage[b] = n > 0 ? sum_p / n : 0.0;
  }
}
