/*
 * Adjusts the shared cell and face arrays in place. ComputeVerticalFluxes turns the defects
 * already present in Csource into vertical fluxes and W, gathering a column once, from its top or
 * bottom cell. AverageSupercriticalColumns gathers columns upward from the bed cells, while
 * LimitSlideVelocities works cell by cell on one block. The three do not call each other and meet
 * only in the model arrays.
 */
#include "solver/column_corrections.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "solver/active_range.h"
#include "solver/pressure_state.h"

namespace {

// Cells of a column from c downward (c first) or upward, bounded.
std::vector<int> Down(int c) {
  std::vector<int> cells;
  // The size test ends the walk after at most znumber + 3 cells, even if the links form a loop.
  for (int k = c; k > 0 && k <= NoCells && (int)cells.size() <= znumber + 2; k = Ccellb[k]) cells.push_back(k);
  return cells;
}
std::vector<int> Up(int c) {
  std::vector<int> cells;
  for (int k = c; k > 0 && k <= NoCells && (int)cells.size() <= znumber + 2; k = Ccellt[k]) cells.push_back(k);
  return cells;
}

double TopArea(int c) { return Fareas[Csurft[c]]; }

// Bottom fluxes from the summed defects (relax: weight of the new value), walking down.
void BottomFluxesFromDefects(const std::vector<int>& down, double relax) {
  double sum = 0.0;
  for (int c : down) {
    // Defects 2 and -1 from the top down give sums -2 and -1; with relax 0.2 and an old flux of 5
    // the first face gets 0.2 * -2 + 0.8 * 5 = 3.6.
    sum -= Csource[c];
    const int b = Csurfb[c];
    if (b > 0) Fflux[b] = relax * sum + (1.0 - relax) * Fflux[b];
  }
}

void WFromFaces(const std::vector<int>& cells, double factor, double keep) {
  for (int c : cells) {
    const double A = TopArea(c);
    if (!(A > 0.0)) {
      LogOnce("cc-area", "Warning: cell %d without top area keeps its W\n", c);
      continue;
    }
    Czvel[c] = (Fflux[Csurft[c]] + Fflux[Csurfb[c]]) * factor / A + keep * Czvel[c];
  }
}

}  // namespace

void ComputeVerticalFluxes() {
  const int v = F69Option4;
  if (v < 1 || v > 5) return;
  for (int c = FirstCell; c <= LastCell; ++c) {
    if (v == 1 || v == 3 || v == 4) {
      if (Ccellt[c] != 0 || Ccellb[c] == 0) continue;
      const std::vector<int> down = Down(c);
      if (v == 4) {
        double g = 0.0, d = 0.0;
        for (int k : down) {
          if (Csource[k] > 0.0) g += Csource[k];
          else d += -Csource[k];
        }
        // Both signs are scaled to their mean total so that they cancel: defects 3 and -1 give e =
        // 2 and become 2 and -2. Csource itself is changed.
        const double e = (d + g) / 2;
        for (int k : down) {
          if (Csource[k] > 0.0) Csource[k] *= e / (g + 1e-10);
          else if (Csource[k] < 0.0) Csource[k] *= e / (d + 1e-10);
        }
      }
      BottomFluxesFromDefects(down, v == 3 ? 1.0 : 0.2);
      // 1e-4 is 0.2 * 5e-4, so variant 1 blends 0.2 of the new W with 0.8 of the old.
      if (v == 1) WFromFaces(down, 1e-4, 0.8);
      else WFromFaces(down, 5e-4, 0.0);
    } else if (v == 2) {
      if (Ccellb[c] != 0 || Ccellt[c] == 0) continue;
      const std::vector<int> up = Up(c);
      for (int k : up) {
        const double A = TopArea(k);
        if (A > 0.0) Czvel[k] = -0.001 * Csource[k] / A;
      }
      // This needs a second loop, because a face also reads the updated W of the cell above it.
      for (int k : up) {
        const int a = Ccellt[k];
        if (a > 0 && Csurft[k] > 0) Fflux[Csurft[k]] = (Czvel[k] + Czvel[a]) * 500.0 * TopArea(k);
      }
    } else {  // 5
      if (Ccellb[c] != 0 || Ccellt[c] == 0) continue;
      const std::vector<int> up = Up(c);
      double sum = 0.0;
      for (int k : up) {
        // The top cell is skipped, so the flux through the column's top face stays as it was.
        if (Ccellt[k] == 0) continue;
        sum += Csource[k];
        if (Csurft[k] > 0) Fflux[Csurft[k]] = sum;
      }
      WFromFaces(up, 5e-4, 0.0);
    }
  }
  Fflux[0] = 0.0;
}

void AverageSupercriticalColumns() {
  for (int b = std::max(FirstBedCell, 1); b <= LastBedCell && b <= NoBedCells; ++b) {
    const int bottom = Bcellb[b];
    if (bottom <= 0) continue;
    const std::vector<int> col = Up(bottom);
    const double n = static_cast<double>(col.size());
    double um = 0.0, h = 0.0, p = 0.0, f = 0.0;
    for (int c : col) {
      um += std::hypot(Cxvel[c], Cyvel[c]);
      h += Ckdist[c];
      p += Cpres[c];
      f += Cf[c];
    }
    um /= n;
    h *= 2.0;
    // True for a Froude number above 1: a mean speed of 3 over a depth of 0.5 gives 9 > 4.905 and
    // the column is averaged; over a depth of 1 it gives 9 < 9.81 and is left.
    if (!(um * um > 9.81 * h)) continue;
    for (int c : col) {
      Cpres[c] = p / n;
      Cf[c] = f / n;
    }
  }
}

void LimitSlideVelocities() {
  int blk = 0;
  if (NoBlocks >= 1 && BlockTable[1].special >= 1) blk = 1;
  else if (NoBlocks >= 2 && BlockTable[2].special >= 1) blk = 2;
  if (blk == 0) return;
  const int opt = F289Option4;
  const BlockRecord& r = BlockTable[blk];
  if ((opt >= 2 && opt <= 5 && !Cslideratio) || (opt == 1 && !Cslidecount) || (opt == 6 && !Bslidelevel)) {
    LogOnce("cc-slide", "Warning: slide state missing, F 289 slide velocities not limited\n");
    return;
  }
  auto stop = [](int c) { Cxvel[c] = Cyvel[c] = Czvel[c] = 0.0; };
  auto scale = [](int c, double m) {
    Cxvel[c] *= m;
    Cyvel[c] *= m;
    Czvel[c] *= m;
  };
  for (int c = std::max(r.firstcell, 1); c <= r.lastcell && c <= NoCells; ++c) {
    switch (opt) {
      case 1: if (Cslidecount[c] < 1) stop(c); break;
      case 2: if (Cslideratio[c] < 0.0) stop(c); break;
      case 3: if (Cslideratio[c] < 1.0) stop(c); break;
      case 4: scale(c, std::min(1.0, Cslideratio[c])); break;
      case 5: {
        double q = std::min(1.0, Cslideratio[c]);
        const double fw = Fflux[Csurfw[c]];
        // Of the west and east neighbours only the upstream one counts, told by the sign of the
        // west face flux; south and north count whenever they exist.
        if (fw < 0.0 && Ccelle[c] > 0) q = std::min(q, Cslideratio[Ccelle[c]]);
        if (fw > 0.0 && Ccellw[c] > 0) q = std::min(q, Cslideratio[Ccellw[c]]);
        if (Ccells[c] > 0) q = std::min(q, Cslideratio[Ccells[c]]);
        if (Ccelln[c] > 0) q = std::min(q, Cslideratio[Ccelln[c]]);
        // The smallest ratio rules, sharpened by the fourth power: 0.5 gives a factor of 0.0625.
        scale(c, q * q * q * q);
        break;
      }
      case 6: {
        const int b = Cbedcell[c];
        if (b > 0 && Bslidelevel[b] > Czcenter[c]) stop(c);
        break;
      }
      case 7: if (Ccellb[c] == 0) stop(c); break;
      default: return;
    }
  }
}
