// Nested blocks: cell maps and coupling.
#include "grid/nested.h"

#include <omp.h>

#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "model/shared_values.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/nested_options.h"

namespace {

double Sq(double v) { return v * v; }

// Cells of a block, clamped to the grid (a block record never makes a loop leave the arrays).
int FirstCellOf(const BlockRecord& r) { return std::max(r.firstcell, 1); }
int LastCellOf(const BlockRecord& r) { return std::min(r.lastcell, NoCells); }

// Calls fn(c) for every cell of the blocks 1 .. lastBlock whose record `take` accepts.
template <class Take, class Fn>
void ForBlockCells(int lastBlock, Take take, Fn fn) {
  for (int b = 1; b <= lastBlock; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (!take(r)) continue;
    for (int c = FirstCellOf(r); c <= LastCellOf(r); ++c) fn(c);
  }
}

// Calls fn(c, p) for every cell c of the blocks of level minLevel and above that has a
// nearest coarser cell p.
template <class Fn>
void ForNestedCells(int minLevel, Fn fn) {
  // CellNearest holds 0 for a cell without a coarser cell, so such cells drop out here and the
  // coupling sums never touch entry 0.
  ForBlockCells(NoBlocks, [&](const BlockRecord& r) { return r.level >= minLevel; }, [&](int c) {
    const int p = CellNearest[c];
    if (p > 0) fn(c, p);
  });
}

// One step along a column (next = Ccellt or Ccellb), 0 at its end or on a bad number.
int Next(const int* next, int c) {
  const int n = next[c];
  return n >= 1 && n <= NoCells ? n : 0;
}

// Nearest coarser cell of cell c among the blocks one level below `level`; the vertical
// term of the first bound is weighted by kfactor.
void NearestCoarserCell(int c, int level, double kfactor) {
  // The bound is a squared distance built from the cell's full lengths, since Cidist, Cjdist and
  // Ckdist are half lengths. With halves 0.5, 0.5 and 0.1 and kfactor 10 it is 1 + 1 + 10 * 0.04 =
  // 2.4, so only a coarser centre closer than about 1.55 counts. When none is that close,
  // CellNearest[c] keeps the value it had.
  double g = Sq(2 * Cidist[c]) + Sq(2 * Cjdist[c]) + kfactor * Sq(2 * Ckdist[c]);
  ForBlockCells(NoBlocks - 1, [&](const BlockRecord& r) { return r.level == level - 1; }, [&](int l) {
    const double t = Sq(Cxcenter[l] - Cxcenter[c]) + Sq(Cycenter[l] - Cycenter[c]) + Sq(Czcenter[l] - Czcenter[c]);
    if (t < g) {
      CellNearest[c] = l;
      g = t;
    }
  });
}

int BottomCell(int i, int j) {
  // Level 0 of zval stores the number of the column's bottom cell as a floating-point value. A
  // number outside the grid becomes 0, which callers treat as a column without cells.
  const int c = static_cast<int>(zval[i][j][0]);
  return c >= 1 && c <= NoCells ? c : 0;
}

// The search radius of parent block p: the half sizes of its middle column's bottom cell,
// or the side of its column area when that is larger. Returns false without a middle cell.
bool SearchRadius(const BlockRecord& p, double& u) {
  const int mid = BottomCell((p.istart + p.iend) / 2, (p.jstart + p.jend) / 2);
  u = Cidist[mid] + Cjdist[mid];
  // The clamps keep both indexes inside ColumnArea even when the block record reaches past the
  // structured grid.
  const int ai = std::clamp(p.iend / 2 + 1, 0, inumber + 1);
  const int aj = std::clamp(p.jend - p.jstart + 1, 0, jnumber + 1);
  u = std::max(u, std::sqrt(std::max(ColumnArea[ai][aj], 0.0)));
  return mid > 0;
}

}  // namespace

// Each thread writes CellNearest only for the cells of its own range and just reads the geometry,
// so no locking is needed. That holds as long as NearestCoarserCell writes nothing but the entry
// of the cell it is given.
void MapNestedCellsParallel(int block) {
  const BlockRecord& r = BlockTable[block];
  const int first = FirstCellOf(r), n = LastCellOf(r) - first + 1;
  if (n <= 0) return;
#pragma omp parallel
  {
    const int T = omp_get_num_threads(), t = omp_get_thread_num();
    const int q = n / T, rem = n % T;
    // The first rem threads take one extra cell, so the ranges join without gap or overlap. With
    // 10 cells on 4 threads q is 2 and rem is 2: the counts are 3, 3, 2, 2 and the offsets 0, 3,
    // 6, 8.
    const int begin = first + (t < rem ? t * (q + 1) : rem + t * q);
    const int count = t < rem ? q + 1 : q;
    for (int c = begin; c < begin + count; ++c) NearestCoarserCell(c, r.level, 1.0);
  }
}

// Without bed cells every nested cell searches all cells one level coarser. With bed cells the
// search goes column by column through Bparent, so MapNestedBedCells must have filled that table
// before this call.
void MapNestedCells() {
  if (NoBedCells < 1) {
    for (int b = 1; b <= NoBlocks; ++b) {
      const BlockRecord& r = BlockTable[b];
      if (r.level <= 0) continue;
      if (NoThreads > 0 && F269_2 != 1) {
        MapNestedCellsParallel(b);
        continue;
      }
      for (int c = FirstCellOf(r); c <= LastCellOf(r); ++c) NearestCoarserCell(c, r.level, 10.0);
    }
    return;
  }
  if (Bparent == nullptr) return;
  // These start values give an empty range when no block is nested, so the loop below does not
  // run.
  int firstbed = NoBedCells, lastbed = 0;
  for (int b = 1; b <= NoBlocks; ++b)
    if (BlockTable[b].level > 0) {
      firstbed = std::min(firstbed, BlockTable[b].firstbed);
      lastbed = std::max(lastbed, BlockTable[b].lastbed);
    }
  firstbed = std::max(firstbed, 1);
  lastbed = std::min(lastbed, NoBedCells);
  for (int n = firstbed; n <= lastbed; ++n) {
    const int q = BottomCell(Bkooi[n], Bkooj[n]);
    const int parent = Bparent[n];
    // The range spans from the first nested bed cell to the last and may take in bed cells of
    // other blocks. Their Bparent is 0, which skips them here.
    if (q == 0 || parent < 1 || parent > NoBedCells) continue;
    const int p = BottomCell(Bkooi[parent], Bkooj[parent]);
    if (p == 0) continue;
    // Bparent was found by comparing grid points, and point (i, j) is the corner shared by the
    // cell itself and its north, east and north-east neighbours. Any of these four can have the
    // centre nearest to the nested column, so all are compared. The diagonal cell is reached
    // through the north neighbour, or through the east one when that route gives none.
    int ne = Ccelle[Ccelln[p]];
    if (ne == 0) ne = Ccelln[Ccelle[p]];
    const int candidates[4] = {p, Ccelln[p], Ccelle[p], ne};
    int chosen = p;
    double best = 1e30;
    for (int k = 0; k < 4; ++k) {
      const int c = candidates[k];
      const double d = (c >= 1 && c <= NoCells) ? Sq(Cxcenter[c] - Cxcenter[q]) + Sq(Cycenter[c] - Cycenter[q]) : 1e30;
      if (d < best) {
        best = d;
        chosen = c;
      }
    }
    int c = q;
    // The step limit ends the walk even if the Ccellt links form a loop.
    for (int steps = 0; c > 0 && steps <= znumber + 2; ++steps, c = Next(Ccellt, c)) {
      double diff = 1e300;
      int l = chosen;
      for (int s = 0; l > 0 && s <= znumber + 2; ++s, l = Next(Ccellt, l)) {
        const double dz = std::fabs(Czcenter[l] - Czcenter[c]);
        // The strict comparison lets the lower cell win a tie: a nested centre at 1.0 between
        // parent centres at 0.5 and 1.5 takes the one at 0.5.
        if (dz < diff) {
          diff = dz;
          CellNearest[c] = l;
        }
      }
    }
  }
}

// A face midway across the parent's columns (a nested column centred on a parent column, say)
// lies as near to a parent on its left as to one on its right. When the nearest four end in
// such a tie, taking the first by cell number made the interpolation lean to one side, so a
// bed and its mirror image gave different flows (0.2 % against 0.09 % more water in the block
// on a bed tilting across). A parent as near as the nearest one left out is dropped, so the
// parents of a face are the same on the mirror image.
static void DropTiedParents(int m, int first, int last, double xf, double yf, double sign) {
  const int s = NestSurface[m];
  double left = 1e30;
  for (int c = first; c <= last; ++c) {
    if (Ccellt[c] != 0) continue;
    bool taken = false;
    for (int e = 0; e < 4; ++e) taken = taken || NestParent[m][e] == c;
    if (taken) continue;
    const double dx = Cxcenter[c] - xf, dy = Cycenter[c] - yf;
    if (sign * (dx * Fvec_x[s] + dy * Fvec_y[s]) <= 0.0) continue;
    left = std::min(left, dx * dx + dy * dy);
  }
  // No column was left out on this side of the face, so there is no tie to resolve.
  if (!(left < 1e29)) return;
  for (int k = 0; k < 4; ++k) {
    const int c = NestParent[m][k];
    if (c <= 0) continue;
    const double d = Sq(Cxcenter[c] - xf) + Sq(Cycenter[c] - yf);
    // The tolerance is relative to the squared distance, because mirrored positions rarely give
    // bit-identical sums. The floor of 1e-12 keeps it above zero for very small distances.
    if (std::fabs(d - left) <= 1e-9 * std::max(left, 1e-12)) NestParent[m][k] = 0;
  }
}

// Parents come from block 1 only. A face gets either one cell above it or up to four columns
// beside it; unused slots are 0 and get a zero vector, so users of NestParent must test for that.
void FindNestBoundaryParents() {
  if (NoBlocks < 1) return;
  const BlockRecord& b1 = BlockTable[1];
  const int first = FirstCellOf(b1), last = LastCellOf(b1);
  for (int m = 1; m <= NoNestSurf; ++m) {
    const int s = NestSurface[m];
    if (s < 1 || s > NoSurfaces) continue;
    const int pts[4] = {Fpoint1[s], Fpoint2[s], Fpoint3[s], Fpoint4[s]};
    double xf = 0, yf = 0, zf = 0;
    for (int p : pts) {
      xf += 0.25 * Px[p];
      yf += 0.25 * Py[p];
      zf += 0.25 * Pz[p];
    }
    // A top face takes a single parent, the nearest cell in three dimensions whose centre lies
    // strictly above the face centre.
    if (F241Option > 0 && Ftype1[s] == 6) {
      int parent = 0;
      double best = 1e30;
      for (int c = first; c <= last; ++c) {
        if (!(Czcenter[c] > zf)) continue;
        const double d = Sq(Cxcenter[c] - xf) + Sq(Cycenter[c] - yf) + Sq(Czcenter[c] - zf);
        if (d < best) {
          best = d;
          parent = c;
        }
      }
      NestParent[m][0] = parent;
      NestParent[m][1] = NestParent[m][2] = NestParent[m][3] = 0;
    } else {
      // The nested cell lies on side 1 of its boundary surface when it is Fcell1.
      const double sign = Fcell1[s] > 0 ? 1.0 : -1.0;
      for (int k = 0; k < 4; ++k) {
        int parent = 0;
        double best = 1e30;
        for (int c = first; c <= last; ++c) {
          // Only the top cell of each column is a candidate, so one column cannot fill several
          // slots. The four passes pick the columns in order of increasing horizontal distance;
          // the height is settled afterwards.
          if (Ccellt[c] != 0) continue;
          bool taken = false;
          for (int e = 0; e < k; ++e) taken = taken || NestParent[m][e] == c;
          if (taken) continue;
          const double dx = Cxcenter[c] - xf, dy = Cycenter[c] - yf;
          // Keeps only cells on one side of the face plane: the side the area vector points to
          // when Fcell1 is set, the opposite side otherwise. A centre exactly in the plane is
          // refused.
          if (sign * (dx * Fvec_x[s] + dy * Fvec_y[s]) <= 0.0) continue;
          const double d = dx * dx + dy * dy;
          if (d < best) {
            best = d;
            parent = c;
          }
        }
        NestParent[m][k] = parent;
      }
      DropTiedParents(m, first, last, xf, yf, sign);
      // Down each parent column to the cell nearest the face centre in height.
      for (int k = 0; k < 4; ++k) {
        int c = NestParent[m][k];
        if (c <= 0) continue;
        double best = std::fabs(Czcenter[c] - zf);
        for (int steps = 0; steps <= znumber + 2; ++steps) {
          c = Next(Ccellb, c);
          if (c == 0) break;
          const double d = std::fabs(Czcenter[c] - zf);
          if (d < best) {
            best = d;
            NestParent[m][k] = c;
          }
        }
      }
    }
    for (int k = 0; k < 4; ++k) {
      const int c = NestParent[m][k];
      if (c <= 0) {
        NestVector[m][k][0] = NestVector[m][k][1] = NestVector[m][k][2] = 0.0;
        continue;
      }
      const double dx = Cxcenter[c] - xf, dy = Cycenter[c] - yf, dz = Czcenter[c] - zf;
      // The small term keeps the division defined when a cell centre coincides with the face
      // centre; the vector is then zero.
      const double len = std::sqrt(dx * dx + dy * dy + dz * dz + 1e-20);
      NestVector[m][k][0] = dx / len;
      NestVector[m][k][1] = dy / len;
      NestVector[m][k][2] = dz / len;
    }
  }
}

// Fills two tables in opposite directions: Bparent leads from a nested bed cell to a coarser one,
// ParentPoint from a coarser grid point to a nested one. Bparent is cleared first because later
// code reads 0 as "no parent".
void MapNestedBedCells() {
  if (Bparent != nullptr)
    for (int b = 1; b <= NoBedCells; ++b) Bparent[b] = 0;

  for (int qb = 1; qb <= NoBlocks && Bparent != nullptr; ++qb) {
    const BlockRecord& q = BlockTable[qb];
    if (q.level <= 0) continue;
    for (int i = q.istart; i <= q.iend; ++i)
      for (int j = q.jstart; j <= q.jend; ++j) {
        const int own = Cbedcell[BottomCell(i, j)];
        for (int pb = 1; pb <= NoBlocks; ++pb) {
          const BlockRecord& p = BlockTable[pb];
          if (p.level != q.level - 1) continue;
          double u;
          SearchRadius(p, u);
          double best = 1e20;
          int found = 0;
          for (int A = p.istart; A <= p.iend; ++A)
            for (int C = p.jstart; C <= p.jend; ++C) {
              const int cell = BottomCell(A, C);
              if (cell == 0) continue;
              const double d = std::hypot(xcoord[A][C] - xcoord[i][j], ycoord[A][C] - ycoord[i][j]);
              if (d < best) {
                best = d;
                found = cell;
              }
            }
          // A match counts only within the search radius of the parent block. If several coarser
          // blocks match, the one with the highest number stays.
          if (found > 0 && best < u && own > 0) Bparent[own] = Cbedcell[found];
        }
      }
  }

  if (ParentPoint == nullptr) return;
  for (int b = 1; b <= NoBlocks; ++b) {
    const BlockRecord& r = BlockTable[b];
    // Grid points include the line before the first cell in each direction, hence the start at
    // istart - 1 and jstart - 1.
    for (int i = std::max(r.istart - 1, 0); i <= r.iend; ++i)
      for (int j = std::max(r.jstart - 1, 0); j <= r.jend; ++j) ParentPoint[i][j][0] = ParentPoint[i][j][1] = 0;
  }
  for (int pb = 1; pb <= NoBlocks; ++pb) {
    const BlockRecord& p = BlockTable[pb];
    if (p.level > 1) continue;
    double u;
    if (!SearchRadius(p, u)) continue;
    for (int i = std::max(p.istart - 1, 0); i <= p.iend; ++i)
      for (int j = std::max(p.jstart - 1, 0); j <= p.jend; ++j)
        for (int qb = 1; qb <= NoBlocks; ++qb) {
          const BlockRecord& q = BlockTable[qb];
          if (q.level != p.level + 1) continue;
          // The search starts again at the radius for each nested block, so a later block with a
          // point in reach replaces an earlier match even if that one was nearer.
          double best = u;
          for (int A = std::max(q.istart - 1, 0); A <= q.iend; ++A)
            for (int C = std::max(q.jstart - 1, 0); C <= q.jend; ++C) {
              const double d = std::hypot(xcoord[A][C] - xcoord[i][j], ycoord[A][C] - ycoord[i][j]);
              if (d < best) {
                best = d;
                ParentPoint[i][j][0] = A;
                ParentPoint[i][j][1] = C;
              }
            }
        }
  }
}

// Uses Cap and Csource as work sums, so the equation terms held there for coarse cells are lost.
// Example: a cell of volume 10 and value 1, with nested cells of total volume 4 and value 3, gets
// the mean (12 + 6) / 10 = 1.8; with w = 0.5 its new value is 1.4.
void CoupleNestedBlocks() {
  const double w = F261_2;
  auto coarse = [](const BlockRecord& r) { return r.level < MaxBlockLevel; };
  ForBlockCells(NoBlocks, coarse, [](int c) { Cap[c] = Csource[c] = 0.0; });
  ForNestedCells(1, [](int c, int p) {
    Csource[p] += Cf[c] * Cvolume[c];
    Cap[p] += Cvolume[c];
  });
  ForBlockCells(NoBlocks, coarse, [&](int c) {
    // The part of the volume that no nested cell covers counts with the cell's own value. A cell
    // without nested cells therefore keeps its value.
    const double t = std::max(Cvolume[c] - Cap[c], 0.0);
    Cap[c] += t;
    Csource[c] += t * Cf[c];
    if (Cap[c] > 0.0) Cf[c] = w * Csource[c] / Cap[c] + (1.0 - w) * Cf[c];
  });
}

// Unlike CoupleNestedBlocks this leaves Cf alone and changes the equation terms, so Cap and
// Csource must already hold the terms of the current variable.
void CoupleNestedBlockTerms() {
  const double w = F261_2;
  if (NestedScaledTerms()) {
    if (w >= 1.0) {
      LogOnce("nested coupling weight", "The coupling weight of F 261 must be below 1: no coupling terms\n");
      return;
    }
    ForNestedCells(1, [&](int c, int p) {
      // Raising Cap and adding the matching source pulls the solution towards the nested value
      // with weight w. With Cap 6 and w = 0.25, Cap becomes 8 and the source grows by 2 * Cf[c].
      // The division is why w must stay below 1.
      Cap[p] = Cap[p] / (1.0 - w);
      Csource[p] += Cf[c] * w * Cap[p];
    });
  } else if (NestedVolumeWeightedTerms()) {
    const int minLevel = NestedCouplingIs(kNestedVolumeTerms) ? 1 : 2;
    ForNestedCells(minLevel, [&](int c, int p) {
      if (Cvolume[p] <= 0.0) return;
      // The nested cell adds its volume share of the coefficient: volume 2 in a parent of 8 with
      // Cap 4 gives d = 1.
      const double d = Cvolume[c] * Cap[p] / Cvolume[p];
      Cap[p] += d;
      Csource[p] += d * Cf[c] * w;
    });
  } else if (NestedCouplingIs(kNestedBoundaryMean) || NestedCouplingIs(kNestedSourceReplacement)) {
    if (TdmaWork1 == nullptr || TdmaWork2 == nullptr) {
      LogOnce("nested coupling work", "The work fields of the F 261 coupling do not exist: no coupling terms\n");
      return;
    }
    const bool boundary_mean = NestedCouplingIs(kNestedBoundaryMean);
    auto coarse = [&](const BlockRecord& r) { return boundary_mean ? r.level < MaxBlockLevel : r.level <= 0; };
    ForBlockCells(NoBlocks - 1, coarse, [](int c) { TdmaWork1[c] = TdmaWork2[c] = 0.0; });
    if (boundary_mean) {
      for (int m = 1; m <= NoNestSurf; ++m) {
        const int parent = NestParent[m][0], cell = NestCell[m];
        if (!(NestWeight[m][0] < -1e-20) || parent <= 0 || cell <= 0 || parent > NoCells || cell > NoCells) continue;
        TdmaWork1[parent] += Cf[cell];
        TdmaWork2[parent] += 1.0;
      }
    } else {
      ForNestedCells(2, [](int c, int p) {
        TdmaWork1[p] += Csource[c];
        TdmaWork2[p] += Cvolume[c];
      });
    }
    ForBlockCells(NoBlocks - 1, coarse, [&](int c) {
      if (boundary_mean) {
        // TdmaWork2 is a count here, so 0.5 separates none from at least one. The source moves the
        // cell towards the mean: mean 3, own value 1, w = 0.5 and Cap 4 add 4.
        if (TdmaWork2[c] > 0.5) Csource[c] += (TdmaWork1[c] / TdmaWork2[c] - Cf[c]) * w * Cap[c];
      } else if (Cvolume[c] > 0.0) {
        // The covered share of the cell's source is replaced by the nested sources. With volume
        // 10, source 5 and nested cells of volume 4 and source 3 the result is 3 - 0.4 * 5 + 5 =
        // 6.
        Csource[c] = TdmaWork1[c] - TdmaWork2[c] / Cvolume[c] * Csource[c] + Csource[c];
      }
    });
  }
}

// Gives the mapped cells of a nested block the same plain mean pressure as their coarser cells,
// counting a parent once per nested cell. Sums of 30 and 18 over 4 cells shift the block by 3.
// Every cell moves equally, mapped or not, so pressure differences inside the block stay as they
// were.
void ShiftNestedBlockPressure() {
  for (int b = 1; b <= NoBlocks; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.level <= 0) continue;
    double parentSum = 0.0, ownSum = 0.0;
    int count = 0;
    for (int c = FirstCellOf(r); c <= LastCellOf(r); ++c) {
      const int p = CellNearest[c];
      if (p <= 0) continue;
      parentSum += Cpres[p];
      ownSum += Cpres[c];
      ++count;
    }
    // Without mapped cells both sums are 0, and the divisor 1 gives a shift of 0 instead of an
    // undefined value.
    const double shift = (parentSum - ownSum) / (count > 0 ? count : 1);
    for (int c = FirstCellOf(r); c <= LastCellOf(r); ++c) Cpres[c] += shift;
  }
}

// Recognises the block by its level and size, not by a stored number. For F 130 values 3, 7, 2, 5
// it looks for iend = 3 * 4 + 10 = 22 and a j span of 3 * 3 + 8 = 17. The first match wins, block
// 1 is never considered, and 0 means there is none.
int RefinedBlockNumber() {
  const int i1 = F130_1, i2 = F130_2, j1 = F130_3, j2 = F130_4;
  if (i1 <= 0) return 0;
  const int iend = 3 * (i2 - i1) + 10, jspan = 3 * (j2 - j1) + 8;
  for (int b = 2; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.level == kRefinedBlockLevel && r.istart == 2 && r.iend == iend && r.jend - r.jstart == jspan &&
        r.appendkind == 0)
      return b;
  }
  return 0;
}
