/*
 * Finds the cells or grid corners around an output point and weights them by inverse distance.
 * NearestTopCell supplies the cell from which FourColumns collects its neighbours, while
 * NearestBlockColumn fills CornerWeights for values stored at grid points. Both searches scan
 * their whole range for each point. Walks down a column follow Ccellb and end at an index that
 * fails ValidCell.
 */
#include "output/interres_columns.h"

#include <cmath>

#include "control/params.h"
#include "model/blocks.h"

namespace interres {

int NearestTopCell(double x, double y, double start) {
  int best = 0;
  double nearest = start;
  for (int c = 1; c <= NoCells && c < CellCapacity; ++c) {
    // Only cells with no cell above are candidates; of equally near ones the lowest number wins.
    if (Ccellt[c] != 0) continue;
    const int p = Cpoint1[c];
    if (p < 1 || p >= PointCapacity) continue;
    const double d = std::hypot(Px[p] - x, Py[p] - y);
    if (d < nearest) {
      nearest = d;
      best = c;
    }
  }
  return best;
}

FourColumns::FourColumns(int C, double x, double y) {
  if (!ValidCell(C)) return;
  auto valid = [](int c) { return ValidCell(c) ? c : 0; };
  const int W = valid(Ccellw[C]), S = valid(Ccells[C]);
  int SW = W ? valid(Ccells[W]) : 0;
  // SW is reached through W first and through S if that fails, so one missing neighbour does not
  // lose it.
  if (SW == 0 && S) SW = valid(Ccellw[S]);
  const int cells[4] = {C, S, W, SW};
  for (int k = 0; k < 4; ++k) {
    cell[k] = top[k] = cells[k];
    if (cells[k]) weight[k] = 1.0 / (std::hypot(Cxcenter[cells[k]] - x, Cycenter[cells[k]] - y) + 1e-6);
  }
}

void FourColumns::Down() {
  for (int& c : cell)
    if (c) c = ValidCell(Ccellb[c]) ? Ccellb[c] : 0;
}

int BottomOf(int c) {
  for (int steps = 0; ValidCell(c) && steps <= znumber + 2; ++steps) {
    if (!ValidCell(Ccellb[c])) return c;
    c = Ccellb[c];
  }
  return c;
}

bool NearestBlockColumn(int block, double x, double y, CornerWeights* out) {
  if (block < 1 || block >= kBlockTableSize || !xcoord || !ycoord) return false;
  const BlockRecord& r = BlockTable[block];
  double nearest = 1e20;
  bool found = false;
  for (int k = r.istart; k <= r.iend; ++k)
    for (int l = r.jstart; l <= r.jend; ++l) {
      // These two opposite corners being in the grid implies that all four are.
      if (!InGrid(k, l) || !InGrid(k - 1, l - 1)) continue;
      const double cx = 0.25 * (xcoord[k][l] + xcoord[k - 1][l] + xcoord[k][l - 1] + xcoord[k - 1][l - 1]);
      const double cy = 0.25 * (ycoord[k][l] + ycoord[k - 1][l] + ycoord[k][l - 1] + ycoord[k - 1][l - 1]);
      const double d = std::hypot(cx - x, cy - y);
      if (d < nearest) {
        nearest = d;
        out->k = k;
        out->l = l;
        found = true;
      }
    }
  if (!found) return false;
  const int di[4] = {0, -1, 0, -1}, dj[4] = {0, 0, -1, -1};
  for (int n = 0; n < 4; ++n) {
    out->ci[n] = out->k + di[n];
    out->cj[n] = out->l + dj[n];
    const double dx = xcoord[out->ci[n]][out->cj[n]] - x, dy = ycoord[out->ci[n]][out->cj[n]] - y;
    // A point exactly on a corner gives it weight 1e10, so that corner's value dominates the mean.
    out->w[n] = 1.0 / std::sqrt(dx * dx + dy * dy + 1e-20);
  }
  return true;
}

}  // namespace interres
