// Filters between the depths and the cells of a block: the point counts are corrected at
// corners, narrow bars and isolated points, and columns that are too shallow, cut off or new
// are emptied before any cell is built.
#include <algorithm>
#include <cmath>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/runstate.h"

namespace gridgen {

bool InTables(int i, int j) { return i >= 0 && j >= 0 && i < StructRows && j < StructCols; }
double Depth(int i, int j) { return InTables(i, j) ? zval[i][j][znumber] - zval[i][j][1] : 0.0; }
int Levels(int i, int j) { return InTables(i, j) ? PointLayers[i][j] : 0; }
int Cells(int i, int j) { return InTables(i, j) ? NoCellsColumn[i][j] : 0; }
bool HasCells(int i, int j) { return Cells(i, j) > 0; }
bool Dry(int i, int j) { return Levels(i, j) <= 1; }
bool WetEdge(int i1, int j1, int i2, int j2) { return !Dry(i1, j1) || !Dry(i2, j2); }
double MeanDepth(int i, int j) {
  return 0.25 * (Depth(i - 1, j - 1) + Depth(i, j - 1) + Depth(i - 1, j) + Depth(i, j));
}
double PositiveMeanDepth(int i, int j) {
  return 0.25 * (std::max(Depth(i - 1, j - 1), 0.0) + std::max(Depth(i, j - 1), 0.0) +
                 std::max(Depth(i - 1, j), 0.0) + std::max(Depth(i, j), 0.0));
}

}  // namespace gridgen

using namespace gridgen;

namespace {

int& P(int i, int j) { return PointLayers[i][j]; }
void SetS(int i, int j, int v) {
  if (SigmaLevelCount) SigmaLevelCount[i][j] = v;
}
int S(int i, int j) { return SigmaLevelCount ? SigmaLevelCount[i][j] : 0; }

// A point that is given a cell is deepened just below the dry threshold, so that its depth
// agrees with its new count.
void LowerBed(int i, int j) {
  zval[i][j][1] = std::min(zval[i][j][1], zval[i][j][znumber] - F94Value1 - 1e-6);
}

// Points istart - 1 .. iend x jstart - 1 .. jend, j outer.
template <class F>
void EveryPoint(int is, int ie, int js, int je, F f) {
  for (int j = js; j <= je; ++j)
    for (int i = is; i <= ie; ++i) f(i, j);
}
template <class F>
void EveryPointBackward(int is, int ie, int js, int je, F f) {
  for (int j = je; j >= js; --j)
    for (int i = ie; i >= is; --i) f(i, j);
}

// A point beside a dry one takes at most the count of the point on its other side.
void FollowOppositeNeighbour(int i, int j) {
  if (Levels(i - 1, j) <= 1 && Levels(i + 1, j) > 0) P(i, j) = std::min(P(i, j), Levels(i + 1, j));
  if (Levels(i + 1, j) <= 1 && Levels(i - 1, j) > 0) P(i, j) = std::min(P(i, j), Levels(i - 1, j));
  if (Levels(i, j - 1) <= 1 && Levels(i, j + 1) > 0) P(i, j) = std::min(P(i, j), Levels(i, j + 1));
  if (Levels(i, j + 1) <= 1 && Levels(i, j - 1) > 0) P(i, j) = std::min(P(i, j), Levels(i, j - 1));
}

// A point between a dry point and a deep one keeps at least one cell.
void KeepOneCellBesideDeep(int i, int j) {
  auto between = [&](int ai, int aj, int bi, int bj) {
    return (Levels(ai, aj) <= 1 && Levels(bi, bj) > 2) || (Levels(bi, bj) <= 1 && Levels(ai, aj) > 2);
  };
  if (between(i - 1, j, i + 1, j) || between(i, j - 1, i, j + 1)) P(i, j) = std::max(P(i, j), 2);
}

// The two ranges of the pair rules: A pairs (i, j) with (i + 1, j), B pairs (i, j) with (i, j + 1).
template <class FA, class FB>
void PairPasses(int is, int ie, int js, int je, FA a, FB b) {
  for (int j = js + 1; j <= je - 1; ++j)
    for (int i = is + 1; i <= ie; ++i) a(i, j);
  for (int j = js + 1; j <= je; ++j)
    for (int i = is + 1; i <= ie - 1; ++i) b(i, j);
}

void OpenPair(int i1, int j1, int i2, int j2) {
  P(i1, j1) = P(i2, j2) = 2;
  LowerBed(i1, j1);
  LowerBed(i2, j2);
}

// A dry pair of points between wet lines on both sides is opened (rules 9 and 10). Points
// beyond the grid's last lines count as dry.
void OpenDryPairs(int is, int ie, int js, int je, bool needDryBeyond) {
  auto dry = [](int i, int j) { return Levels(i, j) <= 1; };
  auto wet = [](int i, int j) { return Levels(i, j) > 1; };
  PairPasses(
      is, ie, js, je,
      [&](int i, int j) {
        if (Levels(i, j) != 1 || Levels(i + 1, j) != 1) return;
        if (needDryBeyond && !(dry(i - 1, j) && dry(i + 2, j))) return;
        if ((wet(i + 1, j + 1) || wet(i, j + 1)) && (wet(i, j - 1) || wet(i + 1, j - 1))) OpenPair(i, j, i + 1, j);
      },
      [&](int i, int j) {
        if (Levels(i, j) != 1 || Levels(i, j + 1) != 1) return;
        if (needDryBeyond && !(dry(i, j - 1) && dry(i, j + 2))) return;
        if ((wet(i - 1, j + 1) || wet(i - 1, j)) && (wet(i + 1, j + 1) || wet(i + 1, j))) OpenPair(i, j, i, j + 1);
      });
}

// A dry point between two wet ones in a line with water above its bed gets one cell.
void FillDryNotch(int i, int j) {
  auto fill = [&](int ai, int aj, int bi, int bj) {
    if (P(i, j) == 1 && Levels(ai, aj) > 1 && Levels(bi, bj) > 1 && Depth(i, j) > 0) {
      P(i, j) = 2;
      SetS(i, j, 2);
    }
  };
  fill(i - 1, j, i + 1, j);
  fill(i, j - 1, i, j + 1);
}

}  // namespace

void CorrectPointLevelCounts(int istart, int iend, int jstart, int jend) {
  const int is = istart, ie = iend, js = jstart, je = jend;
  // Rule 1: a column whose diagonal corners are both dry keeps at most one cell at the others.
  if (F383_1 == 1)
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) {
        if (std::max({P(i - 1, j - 1), P(i, j - 1), P(i - 1, j), P(i, j)}) <= 1) continue;
        if (Depth(i - 1, j - 1) < F94Value1 && Depth(i, j) < F94Value1) {
          P(i, j - 1) = std::min(P(i, j - 1), 2);
          P(i - 1, j) = std::min(P(i - 1, j), 2);
        }
        if (Depth(i - 1, j) < F94Value1 && Depth(i, j - 1) < F94Value1) {
          P(i, j) = std::min(P(i, j), 2);
          P(i - 1, j - 1) = std::min(P(i - 1, j - 1), 2);
        }
      }
  // Rule 2: an inner point keeps at most half of its count plus the smallest count of the
  // columns around it, and one cell beside shallow columns.
  if (F383_1 == 2) {
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i)
        PointLayersMin[i][j] = std::min({P(i - 1, j - 1), P(i, j - 1), P(i - 1, j), P(i, j)});
    for (int j = js; j <= je - 1; ++j)
      for (int i = is; i <= ie - 1; ++i) {
        const int m = std::min({PointLayersMin[i][j], PointLayersMin[i + 1][j], PointLayersMin[i][j + 1],
                                PointLayersMin[i + 1][j + 1]});
        const int c = m + P(i, j);
        P(i, j) = std::min(P(i, j), c < 6 ? 2 : c / 2);
      }
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) PointLayersMin[i][j] = 0;
  }
  // Rules 3 to 6: counts next to dry points follow the point on the other side.
  if (F508_1 == 1) EveryPoint(is - 1, ie, js - 1, je, FollowOppositeNeighbour);
  if (F508_1 == 2) EveryPoint(is, ie - 1, js, je - 1, FollowOppositeNeighbour);
  if (F508_1 == 3) {
    EveryPoint(is - 1, ie, js - 1, je, FollowOppositeNeighbour);
    EveryPointBackward(is - 1, ie, js - 1, je, FollowOppositeNeighbour);
  }
  if (F508_1 == 4) {
    EveryPoint(is - 1, ie, js - 1, je, KeepOneCellBesideDeep);
    EveryPointBackward(is - 1, ie, js - 1, je, KeepOneCellBesideDeep);
  }
  // Rule 7: a dry pair of points inside wet water on both sides is opened.
  if (F159Option2 == 2 || F159Option2 == 3 || F159Option2 == 11) {
    auto wet = [](int i, int j) { return Levels(i, j) > 1; };
    PairPasses(
        is, ie, js, je,
        [&](int i, int j) {
          if (P(i, j) == 1 && P(i + 1, j) == 1 && wet(i, j - 1) && wet(i, j + 1) && wet(i + 1, j - 1) &&
              wet(i + 1, j + 1))
            OpenPair(i, j, i + 1, j);
        },
        [&](int i, int j) {
          if (P(i, j) == 1 && P(i, j + 1) == 1 && wet(i - 1, j) && wet(i + 1, j) && wet(i - 1, j + 1) &&
              wet(i + 1, j + 1))
            OpenPair(i, j, i, j + 1);
        });
  }
  // Rule 8: neighbouring points on either side of the shore line, together hardly wet, are dry.
  if (F159Option2 == 3) {
    const double t = 0.1 * F94Value1;
    auto dryPair = [t](int i1, int j1, int i2, int j2) {
      const double a = Depth(i1, j1), b = Depth(i2, j2);
      if (a * b < 0 && a + b < t) P(i1, j1) = P(i2, j2) = 1;
    };
    PairPasses(
        is, ie, js, je, [&](int i, int j) { dryPair(i, j, i + 1, j); },
        [&](int i, int j) { dryPair(i, j, i, j + 1); });
  }
  // Rules 9 and 10: a dry bar two points wide across a wet line is opened.
  if (F159Option2 == 11 || F159Option2 == 12) OpenDryPairs(is, ie, js, je, true);
  if (F159Option2 == 14) OpenDryPairs(is, ie, js, je, false);
  // The third F 159 value 1 is accepted without changing the counts.
  // Rule 11: an isolated wet point is dried.
  if (F183Option != 2)
    EveryPoint(is - 1, ie, js - 1, je, [](int i, int j) {
      if (P(i, j) > 1 && Dry(i - 1, j) && Dry(i + 1, j) && Dry(i, j - 1) && Dry(i, j + 1)) P(i, j) = 1;
    });
  // Rule 12: a dry point with water above its bed between two wet points gets one cell.
  if (F528_1 == 1 && SigmaLevelCount) {
    EveryPoint(is, ie - 1, js, je - 1, FillDryNotch);
    EveryPointBackward(is, ie - 1, js, je - 1, FillDryNotch);
  }
  // Rule 13: the edge lines of the block carry the counts of the line inside.
  if (F159_4 == 2) {
    for (int j = js; j <= je; ++j) {
      P(is - 1, j) = std::max(P(is - 1, j), P(is, j));
      P(ie, j) = std::max(P(ie, j), P(ie - 1, j));
    }
    for (int i = is; i <= ie; ++i) {
      P(i, js - 1) = std::max(P(i, js - 1), P(i, js));
      P(i, je) = std::max(P(i, je), P(i, je - 1));
    }
  }
  // Rule 14: a column whose corner depths sum below zero keeps at most one cell per corner.
  if (GridAlgorithm == 114)
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) {
        if (!HasCells(i, j)) continue;
        if (Depth(i - 1, j - 1) + Depth(i, j - 1) + Depth(i - 1, j) + Depth(i, j) >= 0) continue;
        for (int a = i - 1; a <= i; ++a)
          for (int b = j - 1; b <= j; ++b) P(a, b) = std::min(P(a, b), 2);
      }
  // Rule 15: the bed-following part never has more points than the whole line.
  if (F488Option >= 1 && SigmaLevelCount)
    EveryPoint(is - 1, ie, js - 1, je, [](int i, int j) { SetS(i, j, std::min(S(i, j), P(i, j))); });
}

void LimitCornerPointCounts() {
  if (!PointLayers || !NoCellsColumn) return;
  auto limit = [](int ti, int tj, int fi, int fj) {
    P(ti, tj) = std::min(P(ti, tj), P(fi, fj));
    if (SigmaLevelCount) SetS(ti, tj, std::min(S(ti, tj), S(fi, fj)));
  };
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.appendkind == 1) continue;
    for (int j = r.jstart + 1; j <= r.jend - 1; ++j)
      for (int i = r.istart + 1; i <= r.iend - 1; ++i) {
        if (!HasCells(i, j)) continue;
        // South-west corner, alone in this column: at most the count of the opposite corner.
        if (!HasCells(i - 1, j - 1) && !HasCells(i - 1, j) && !HasCells(i, j - 1) && P(i, j) <= 2)
          limit(i - 1, j - 1, i, j);
        // South-east corner.
        if (!HasCells(i + 1, j - 1) && !HasCells(i + 1, j) && !HasCells(i, j - 1) && P(i - 1, j) <= 2)
          limit(i, j - 1, i - 1, j);
        // North-west corner: here the opposite corner takes the smaller count. The north-east
        // corner is left as it is.
        if (!HasCells(i - 1, j) && !HasCells(i - 1, j + 1) && !HasCells(i, j + 1) && P(i - 1, j) <= 2)
          limit(i, j - 1, i - 1, j);
      }
  }
}

namespace {

template <class Test>
void RemoveWhere(int istart, int iend, int jstart, int jend, Test test) {
  for (int j = jstart; j <= jend; ++j)
    for (int i = istart; i <= iend; ++i)
      if (HasCells(i, j) && test(i, j)) NoCellsColumn[i][j] = 0;
}

int CountSideNeighbours(int i, int j) {
  int n = 0;
  auto side = [&](int ci, int cj, int ai, int aj, int bi, int bj) {
    if (HasCells(ci, cj) && WetEdge(ai, aj, bi, bj)) ++n;
  };
  side(i + 1, j, i, j - 1, i, j);
  side(i - 1, j, i - 1, j - 1, i - 1, j);
  side(i, j + 1, i - 1, j, i, j);
  side(i, j - 1, i - 1, j - 1, i, j - 1);
  return n;
}

long CellSum(int istart, int iend, int jstart, int jend) {
  long s = 0;
  for (int i = istart; i <= iend; ++i)
    for (int j = jstart; j <= jend; ++j) s += NoCellsColumn[i][j];
  return s;
}

void RemoveIsolated(int i, int j) {
  if (HasCells(i, j) && CountSideNeighbours(i, j) == 0) NoCellsColumn[i][j] = 0;
}

// The roughness scale of a column: its bed cell's roughness or three grains of the finest size.
double RoughnessScale(int i, int j) {
  double ks = 0.0;
  const int b = BedCellOf ? BedCellOf[i][j] : 0;
  if (Broughness && b >= 1 && b < BedCellCapacity) ks = Broughness[b];
  const int n = std::clamp(NoSizes, 0, kSizeTable - 1);
  return std::max(ks, 3.0 * SedimentSize[n]);
}

double PositiveDepthSum(int i, int j) { return 4.0 * PositiveMeanDepth(i, j); }

bool IsNew(int i, int j) { return OldBottomCell[i][j] == 0; }

// The water surface of a new column stays within 2 % of its diagonal of the level at its
// deepest corner. A column without a wet corner is left as it is.
void LimitNewColumnSurface(int i, int j) {
  const double d1 = Depth(i - 1, j - 1), d2 = Depth(i, j - 1), d4 = Depth(i - 1, j), d3 = Depth(i, j);
  const double d3p = std::max(d3, 0.0);
  int ci, cj;
  if (d1 > d2 && d1 > d4 && d1 > d3p) {
    ci = i - 1;
    cj = j - 1;
  } else if (d2 > d4 && d2 > d3p) {
    ci = i;
    cj = j - 1;
  } else if (d4 > d3p) {
    ci = i - 1;
    cj = j;
  } else if (d3 > 0) {
    ci = i;
    cj = j;
  } else {
    return;
  }
  const double L = zval[ci][cj][znumber];
  const double dx = xcoord[i][j] - xcoord[i - 1][j - 1], dy = ycoord[i][j] - ycoord[i - 1][j - 1];
  const double b = 0.02 * std::sqrt(dx * dx + dy * dy);
  for (int a = i - 1; a <= i; ++a)
    for (int c = j - 1; c <= j; ++c) {
      double& s = zval[a][c][znumber];
      s = std::min(std::max(s, L - b), L + b);
    }
}

// A column with more than two corners shallower than the dry threshold: its other corners are
// raised to that threshold, so that the column dries as one.
void RaiseCornersOfDryingColumn(int i, int j) {
  int shallow = 0;
  for (int a = i - 1; a <= i; ++a)
    for (int c = j - 1; c <= j; ++c) shallow += Depth(a, c) < F94Value1;
  if (shallow <= 2) return;
  for (int a = i - 1; a <= i; ++a)
    for (int c = j - 1; c <= j; ++c)
      if (Depth(a, c) >= F94Value1) zval[a][c][1] = std::max(zval[a][c][1], zval[a][c][znumber] - F94Value1);
}

bool ProtrudingColumn(int i, int j) {
  const bool sw = Dry(i - 1, j - 1), se = Dry(i, j - 1), ne = Dry(i, j), nw = Dry(i - 1, j);
  if (sw + se + ne + nw < 3) return false;
  return (HasCells(i + 1, j) && ne && se) || (!HasCells(i - 1, j) && sw && nw) ||
         (!HasCells(i, j + 1) && nw && ne) || (!HasCells(i, j - 1) && sw && se);
}

void Deepen(int i, int j, double h) { zval[i][j][1] = std::min(zval[i][j][1], zval[i][j][znumber] - h); }

// The target depth of an edge from the columns on both sides (variants 5, 6 and 8): a column
// of one cell at the end of the water keeps a quarter of its mean depth across the edge.
double EdgeTarget(int variant, int ai, int aj, int bi, int bj, int di, int dj) {
  const double qA = 0.25 * MeanDepth(ai, aj), qB = 0.25 * MeanDepth(bi, bj);
  if (variant == 6) return std::max(qB, std::max(qA, F94Value1));
  const double h = variant == 5 ? F94Value1 : F94Value2;
  const bool endA = Cells(ai, aj) == 1 && !HasCells(ai - di, aj - dj);
  const bool endB = Cells(bi, bj) == 1 && !HasCells(bi + di, bj + dj);
  const double tA = endA && qA > h ? qA : h;
  return endB && qB > tA ? qB : tA;
}

// Edge (p, q) between column A = (ai, aj) and column B = A + (di, dj).
void DeepenEdge(int variant, int ai, int aj, int di, int dj, int pi, int pj, int qi, int qj) {
  const int bi = ai + di, bj = aj + dj;
  if (!HasCells(ai, aj) || !HasCells(bi, bj)) return;
  const double sum = Depth(pi, pj) + Depth(qi, qj);
  const double h1 = F94Value1, h2 = F94Value2;
  switch (variant) {
    case 1:
      if (sum < 1.6 * h1) Deepen(pi, pj, 0.8 * h1), Deepen(qi, qj, 0.8 * h1);
      return;
    case 4:
      if (sum < 4 * h1) Deepen(pi, pj, 2 * h1), Deepen(qi, qj, 2 * h1);
      return;
    case 7:
      if (sum < h2) Deepen(pi, pj, h2), Deepen(qi, qj, h2);
      return;
    default: {
      const double t = EdgeTarget(variant, ai, aj, bi, bj, di, dj);
      if (0.5 * sum >= t) return;
      if (variant != 8 || !Dry(pi, pj)) Deepen(pi, pj, t);
      if (variant != 8 || !Dry(qi, qj)) Deepen(qi, qj, t);
    }
  }
}

// A corner deeper than the rest of a column standing alone at the shore: the column keeps one cell.
void SingleDeepCorner(int i, int j) {
  struct Corner {
    int pi, pj, n1i, n1j, n2i, n2j;
  };
  const Corner corners[4] = {{i, j, i + 1, j, i, j + 1},
                             {i - 1, j - 1, i - 1, j, i, j - 1},
                             {i, j - 1, i + 1, j, i, j - 1},
                             {i - 1, j, i - 1, j, i, j + 1}};
  for (const Corner& c : corners) {
    if (Levels(c.pi, c.pj) <= 2) continue;
    bool othersLow = true;
    for (const Corner& o : corners)
      if (&o != &c && Levels(o.pi, o.pj) > 2) othersLow = false;
    if (!othersLow || HasCells(c.n1i, c.n1j) || HasCells(c.n2i, c.n2j)) continue;
    P(c.pi, c.pj) = 2;
    NoCellsColumn[i][j] = 1;
  }
}

}  // namespace

void RemoveShallowCells(int istart, int iend, int jstart, int jend) {
  const int is = istart, ie = iend, js = jstart, je = jend;
  // Rules 1 and 2 (F 64 111, 113 and 112).
  if (GridAlgorithm == 111 || GridAlgorithm == 113)
    RemoveWhere(is, ie, js, je, [](int i, int j) { return MeanDepth(i, j) < 0; });
  if (GridAlgorithm == 112) RemoveWhere(is, ie, js, je, [](int i, int j) { return MeanDepth(i, j) < F162_1; });
  // Rules 3 to 10 by F 380.
  if (F380_1 == 1)
    RemoveWhere(is, ie, js, je, [](int i, int j) {
      return (Depth(i, j) < 0 && Depth(i - 1, j - 1) < 0) || (Depth(i - 1, j) < 0 && Depth(i, j - 1) < 0);
    });
  // The bed roughness of new columns is known only from the third iteration on.
  if (F380_1 == 2 && Iter.load() > 1)
    RemoveWhere(is, ie, js, je, [](int i, int j) {
      const double ks = RoughnessScale(i, j);
      return ks > 0 && PositiveDepthSum(i, j) / ks < 0.4;
    });
  if (F380_1 == 3)
    RemoveWhere(is, ie, js, je, [](int i, int j) {
      const double ks = RoughnessScale(i, j);
      return ks > 0 && PositiveMeanDepth(i, j) / ks < 0.1;
    });
  if (F380_1 == 4) RemoveWhere(is, ie, js, je, [](int i, int j) { return MeanDepth(i, j) < F94Value1; });
  if (F380_1 == 5)
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i)
        if (HasCells(i, j) && IsNew(i, j)) LimitNewColumnSurface(i, j);
  if (F380_1 == 6)
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i) RaiseCornersOfDryingColumn(i, j);
  if (F380_1 == 7) RemoveWhere(is, ie, js, je, [](int i, int j) { return MeanDepth(i, j) < 0; });
  if (F380_1 == 8) RemoveWhere(is, ie, js, je, [](int i, int j) { return PositiveMeanDepth(i, j) < F94Value1; });
  // Rule 11: columns that stick out from the water with three dry corners.
  if (F159_4 == 5) RemoveWhere(is, ie, js, je, ProtrudingColumn);
  // Rule 12: dead ends, a blind chain shortening by one column per pass.
  // The columns along the edge of a refined block (its ring, and the coarse columns around
  // it) meet each other across the block edge, where the connection pass joins them later.
  if (F159Option1 == 1 && js < je)
    for (int pass = 0; pass < 30; ++pass)
      for (int j = js; j <= je; ++j)
        for (int i = is; i <= ie; ++i)
          if (CountSideNeighbours(i, j) <= 1 && !RefinedEdgeColumn(i, j)) NoCellsColumn[i][j] = 0;
  // Rule 13: isolated columns, forward and backward until nothing changes.
  if ((F159_4 > 4 || F159_4 == 1) && js < je && is < ie) {
    long before = CellSum(is, ie, js, je);
    for (int rep = 0; rep < 15; ++rep) {
      for (int j = js; j <= je; ++j)
        for (int i = is; i <= ie; ++i) RemoveIsolated(i, j);
      for (int j = je; j >= js; --j)
        for (int i = ie; i >= is; --i) RemoveIsolated(i, j);
      const long after = CellSum(is, ie, js, je);
      if (after == before) break;
      before = after;
    }
  }
  // Rule 14: shallow edges between wet columns are deepened so that the flow path stays open.
  const int v = F159Option2;
  if (v == 1 || (v >= 4 && v <= 8)) {
    for (int j = js; j <= je - 1; ++j)
      for (int i = is; i <= ie; ++i) DeepenEdge(v, i, j, 0, 1, i - 1, j, i, j);
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie - 1; ++i) DeepenEdge(v, i, j, 1, 0, i, j - 1, i, j);
  }
  // Rule 15: every wet corner deepened to the second F 94 value.
  if (F159Option5 == 1)
    for (int i = is - 1; i <= ie; ++i)
      for (int j = js - 1; j <= je; ++j)
        if (P(i, j) > 1) Deepen(i, j, F94Value2);
  // Rule 16: a single deep corner of a column alone at the shore.
  if (F391_1 > 0)
    for (int j = js; j <= je; ++j)
      for (int i = is; i <= ie; ++i)
        if (HasCells(i, j)) SingleDeepCorner(i, j);
  // Rule 17: an inner column whose four side neighbours all are new is not opened.
  if (F430_1 > 0)
    RemoveWhere(is + 1, ie - 1, js + 1, je - 1, [](int i, int j) {
      return IsNew(i + 1, j) && IsNew(i - 1, j) && IsNew(i, j + 1) && IsNew(i, j - 1);
    });
  // Rule 18: a new column shallower than the F 162 value is not opened.
  if (F529_1 == 1)
    RemoveWhere(is, ie, js, je, [](int i, int j) { return IsNew(i, j) && MeanDepth(i, j) < F162_1; });
  // Rule 19 (F 495) is refused by the control reader.
}
