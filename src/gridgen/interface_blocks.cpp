// The interface of blocks 1 and 2 (F 348): where the columns of the two blocks do not match
// one to one along their common line, every cell of one side is linked to the nearest cell of
// the other side, first by position along the line, then by height. The two sides keep their
// own faces, and the fluxes through them are scaled to a common total so that the mass
// leaving one block enters the other.
//
// Every cell of both column lines is linked, the top cells too (a top layer left out would be
// a wall one cell thick along the whole interface, and the flow would be pushed under it), and
// every column of each side looks for its own partner column (a fine column that no coarse
// column picked would otherwise keep a wall). A cell is linked only where the centre of its
// face lies in the water of the partner column: where the bed steps up across the line, the
// cells that face the step keep their wall, so that the open faces of the two sides cover the
// same height.
#include <algorithm>
#include <cmath>
#include <vector>
#include <utility>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"

namespace {

struct InterfaceSide {
  int block;
  int line;  // the column line i
};

// InterfaceSide A is linked through the E faces of its cells, side B through the W faces.
void InterfaceSides(InterfaceSide* a, InterfaceSide* b) {
  if (NoBlocks < 2 || NoBlocks >= kBlockTableSize) {
    Log("Error: F 348 couples blocks 1 and 2, but the grid has %d block%s\n", NoBlocks,
        NoBlocks == 1 ? "" : "s");
    EndProcess(1);
  }
  if (F348Option == 1) {
    *a = {1, BlockTable[1].iend};
    *b = {2, BlockTable[2].istart};
  } else {
    *a = {2, BlockTable[2].istart};
    *b = {1, BlockTable[1].iend};
  }
}

bool ValidCell(int c) { return c >= 1 && c <= NoCells; }

int BottomCell(int i, int j) {
  if (i < 0 || j < 0 || i >= StructRows || j >= StructCols) return 0;
  const double v = zval[i][j][0];
  const int c = v >= 1 && v <= NoCells ? static_cast<int>(v) : 0;
  return c;
}

// The cells of column (i, j) from the bottom up.
void ColumnCells(int i, int j, std::vector<int>* cells) {
  cells->clear();
  int c = BottomCell(i, j);
  for (int steps = 0; ValidCell(c) && steps <= znumber + 2; ++steps) {
    cells->push_back(c);
    c = Ccellt[c];
  }
}

// The columns of one side along its grid line: the mid-point of every column's segment,
// measured from the block's first grid point on that line, and the segment's length.
struct Line {
  std::vector<double> pos, width;
  double length = 0.0;
};

void Positions(const BlockRecord& r, int line, Line* l) {
  l->pos.assign(StructCols, 0.0);
  l->width.assign(StructCols, 0.0);
  double run = 0.0;
  for (int j = r.jstart; j <= r.jend; ++j) {
    const double dx = xcoord[line][j] - xcoord[line][j - 1], dy = ycoord[line][j] - ycoord[line][j - 1];
    const double d = std::sqrt(dx * dx + dy * dy);
    l->pos[j] = run + 0.5 * d;
    l->width[j] = d;
    run += d;
  }
  l->length = run;
}

// Two distances along the line are the same where they differ by less than this share of the
// columns' width (or of a face's height): the grid points come from files written to 1e-6 m, so a column of one side
// that lies midway between two of the other (a side of twice the columns) finds the two a few
// 1e-7 m apart, one way on a bed and the other way on its mirror image.
constexpr double kSameDistance = 1e-4;

double MeanZ(int p1, int p2) { return 0.5 * (Pz[p1] + Pz[p2]); }

// Lower and upper level of a cell's face on the interface line (the mean of its two ends).
struct Span {
  double low, high;
  double Centre() const { return 0.5 * (low + high); }
};
Span SpanE(int c) { return {MeanZ(Cpoint2[c], Cpoint3[c]), MeanZ(Cpoint6[c], Cpoint7[c])}; }
Span SpanW(int c) { return {MeanZ(Cpoint1[c], Cpoint4[c]), MeanZ(Cpoint5[c], Cpoint8[c])}; }

// The candidate nearest in height; the lower one wins a tie. 0 when the centre of the face
// lies outside the water of the other column (below the bed of a higher column, or above the
// surface of a lower one): that face is a wall. Two candidates are as near where their
// distances differ by less than a ten-thousandth of the face's height: a face centred between
// two cells of the other side (at a bed step) found them a few 1e-8 m apart, the lower nearer
// on a bed and the upper on its mirror image, and the bank column behind a step of 0.2 m took
// the flow of different cells on the two images (2.7e-2 of the mean speed apart).
//
// A centre within the files' 1e-6 m of the other column's bed or surface lies in its water: at a
// bank point a fraction of a millimetre under the water the top cell of a column has a face of
// no height at the water level, where the other column's top stands too, and the rounding of
// the two levels kept a wall on a bed and linked the cell on its mirror image (their flows
// converged 0.186 of the mean speed apart in that cell).
constexpr double kLevelDigits = 1e-6;  // m
int Nearest(const Span& span, const std::vector<int>& candidates, Span (*spanOf)(int)) {
  if (candidates.empty()) return 0;
  const double h = span.Centre();
  if (h < spanOf(candidates.front()).low - kLevelDigits || h > spanOf(candidates.back()).high + kLevelDigits) return 0;
  const double same = kSameDistance * std::fabs(span.high - span.low);
  int best = 0;
  double diff = 1e20;
  for (int c : candidates) {
    const double d = std::fabs(spanOf(c).Centre() - h);
    if (d < diff - same) {
      diff = d;
      best = c;
    }
  }
  return best;
}


// Two water depths on the join are the same where they differ by less than this (m): the
// mirrored bed's grid points carry the same levels.
constexpr double kSameDepth = 1e-6;

// The column of `to` whose position along the line is nearest to `at`. Of two equally near (a
// column midway between two), the one nearer the middle of the line: the rule is the same
// seen from either bank, so a bed and its mirror image link mirrored columns. Where both are
// also equally near the middle (the middle column of an odd number, between the two middle
// ones of the other side), the one with the deeper water on the join: on a bed and its mirror
// image that is again the same column seen from either bank (the middle column had been linked
// to the lower j alone, and the two images of a drawn bed stood 8.2e-2 of the mean speed
// apart). Where the two are as deep as each other, the side of the join (lower or higher j,
// `deeperSide` -1 or +1) whose water is deeper in the first of the grid points mirrored across
// the blocks that differ (MirrorDeeperSide). Only on a bed that is its own mirror image
// (`deeperSide` 0) is the lower j taken: `*centred` tells so.
int NearestColumn(double at, double atWidth, const BlockRecord& to, const Line& line, const std::vector<double>& depth,
                  int deeperSide, bool* centred) {
  int best = 0;
  double diff = 1e20;
  *centred = false;
  const double middle = 0.5 * line.length;
  for (int k = to.jstart; k <= to.jend; ++k) {
    const double d = std::fabs(line.pos[k] - at);
    const double same = kSameDistance * std::min(atWidth, line.width[k]);
    if (d < diff - same) {
      diff = d;
      best = k;
      *centred = false;
    } else if (best > 0 && d <= diff + same) {
      const double mk = std::fabs(line.pos[k] - middle), mb = std::fabs(line.pos[best] - middle);
      if (mk < mb - same) {
        diff = std::min(diff, d);
        best = k;
        *centred = false;
      } else if (mk <= mb + same) {
        const bool kDeeper = depth[k] > depth[best] + kSameDepth || (depth[k] >= depth[best] - kSameDepth && deeperSide > 0);
        const bool bestDeeper = depth[best] > depth[k] + kSameDepth || (depth[best] >= depth[k] - kSameDepth && deeperSide < 0);
        if (kDeeper) {
          diff = std::min(diff, d);
          best = k;
        }
        *centred = !kDeeper && !bestDeeper;
      }
    }
  }
  return best;
}

// Which half of the two blocks holds the deeper water, seen across their width: the grid
// points of each block's point lines (from the join outward) are compared with their mirror
// points (j and jstart - 1 + jend - j), nearest the middle first; the first pair whose water
// depths differ decides: -1 the lower j, +1 the higher, 0 where every pair is as deep (the bed
// is its own mirror image). On a bed and its mirror image the answers are opposite, so the
// middle column of an odd number is linked to mirrored columns.
int MirrorDeeperSide(const InterfaceSide& A, const InterfaceSide& B) {
  auto depth = [](int i, int j) {
    if (i < 0 || j < 0 || i >= StructRows || j >= StructCols) return 0.0;
    return std::max(zval[i][j][znumber] - zval[i][j][1], 0.0);
  };
  for (const InterfaceSide* side : {&B, &A}) {
    const BlockRecord& r = BlockTable[side->block];
    const int lo = r.jstart - 1, hi = r.jend;
    const int first = r.istart - 1, last = r.iend;
    // Point lines from the join outward.
    const int join = std::clamp(side->line, first, last);
    for (int d = 0; d <= last - first; ++d)
      for (int e = 0; e < (d == 0 ? 1 : 2); ++e) {
        const int i = e == 0 ? join - d : join + d;
        if (i < first || i > last) continue;
        for (int n = (hi - lo) / 2; n >= 0; --n) {
          const int j1 = lo + n, j2 = hi - n;
          if (j1 >= j2) continue;
          const double a = depth(i, j1), b = depth(i, j2);
          if (a > b + kSameDepth) return -1;
          if (b > a + kSameDepth) return 1;
        }
      }
  }
  return 0;
}

bool ColumnsInRange(const BlockRecord& r, int line) {
  return line >= 1 && line < StructRows && r.jstart >= 1 && r.jend < StructCols && r.jstart <= r.jend;
}

// Linked pairs of the connection pass on the interface lines (where their columns matched in
// plan) are replaced by the links above: the rows are dropped, so that no pair names faces whose
// links were made anew.
void DropPairsOnTheInterface(const InterfaceSide& A, const InterfaceSide& B) {
  if (!LinkedPairs || NoLinkedPairs <= 0) return;
  static std::vector<char> onLine;
  static std::vector<int> cells;
  onLine.assign(NoSurfaces + 1, 0);
  for (const auto& [side, faces] : {std::pair{A, Csurfe}, std::pair{B, Csurfw}}) {
    const BlockRecord& r = BlockTable[side.block];
    for (int j = r.jstart; j <= r.jend; ++j) {
      ColumnCells(side.line, j, &cells);
      for (int c : cells)
        if (const int f = faces[c]; f >= 1 && f <= NoSurfaces) onLine[f] = 1;
    }
  }
  auto on = [](int f) { return f >= 1 && f <= NoSurfaces && onLine[f]; };
  const int n = std::min(NoLinkedPairs, LinkedPairCapacity - 1);
  int kept = 0;
  for (int k = 1; k <= n; ++k) {
    if (on(LinkedPairs[k][0]) || on(LinkedPairs[k][1])) continue;
    ++kept;
    LinkedPairs[kept][0] = LinkedPairs[k][0];
    LinkedPairs[kept][1] = LinkedPairs[k][1];
  }
  for (int k = kept + 1; k <= n; ++k) LinkedPairs[k][0] = LinkedPairs[k][1] = 0;
  NoLinkedPairs = kept;
}

// With any value other than 1 the two sides are block 2's first column, through its faces on grid
// line `istart` of block 2, and block 1's last column, through its faces on grid line `iend` - 1 of
// block 1: one column inside each block, not the line where block 1 ends and block 2 begins.
// Those two lines are one line in plan only where the blocks overlap; where they lie apart (block
// 2 downstream of block 1, or upstream of it) the links would give inner faces of both blocks a
// cell a column or more away, and the grid checks would fail on every cell of both lines. The
// join is refused before any link is made, with what to use instead.
void RefuseSidesApart(const InterfaceSide& A, const InterfaceSide& B, int lineA, int lineB, double length) {
  if (F348Option == 1) return;
  const BlockRecord& ra = BlockTable[A.block];
  const BlockRecord& rb = BlockTable[B.block];
  auto apart = [&](int ja, int jb) {
    return std::hypot(xcoord[lineA][ja] - xcoord[lineB][jb], ycoord[lineA][ja] - ycoord[lineB][jb]);
  };
  const double gap = std::max(apart(ra.jstart - 1, rb.jstart - 1), apart(ra.jend, rb.jend));
  if (gap <= kSameDistance * length + kLevelDigits) return;
  Log("Error: F 348 %d joins the east faces of the first column of block %d (grid line %d) to the west faces of "
      "the last column of block %d (grid line %d), and these lines lie %.3f m apart, so the blocks cannot be "
      "joined there; use F 348 1, which joins the last grid line of block 1 to the first grid line of block 2 "
      "(block 2 downstream of block 1)\n\n",
      F348Option, A.block, lineA, B.block, lineB, gap);
  SetStatusText(" Error: F 348 joins grid lines that lie apart ");
  EndProcess(1);
}

}  // namespace

void ConnectInterfaceBlocks() {
  InterfaceSide A, B;
  InterfaceSides(&A, &B);
  const BlockRecord& ra = BlockTable[A.block];
  const BlockRecord& rb = BlockTable[B.block];
  const int lineA = A.line, lineB = B.line - 1;
  if (!ColumnsInRange(ra, A.line) || !ColumnsInRange(rb, B.line) || lineB < 0) {
    Log("Error: F 348 interface of blocks 1 and 2 lies outside the grid\n");
    EndProcess(1);
  }
  static Line posA, posB;
  static std::vector<int> cellsA, cellsB;
  Positions(ra, lineA, &posA);
  Positions(rb, lineB, &posB);
  RefuseSidesApart(A, B, lineA, lineB, std::min(posA.length, posB.length));
  // The water depth of every column on the join: from the foot of its lowest face on the line
  // to the top of its highest.
  static std::vector<double> depthA, depthB;
  auto depths = [](const InterfaceSide& side, const BlockRecord& r, Span (*spanOf)(int), std::vector<double>* out) {
    out->assign(StructCols, 0.0);
    for (int j = r.jstart; j <= r.jend; ++j) {
      ColumnCells(side.line, j, &cellsA);
      if (!cellsA.empty()) (*out)[j] = spanOf(cellsA.back()).high - spanOf(cellsA.front()).low;
    }
  };
  depths(A, ra, SpanE, &depthA);
  depths(B, rb, SpanW, &depthB);
  const int deeperSide = MirrorDeeperSide(A, B);
  bool centred = false;
  for (int j = ra.jstart; j <= ra.jend; ++j) {
    const int jB = NearestColumn(posA.pos[j], posA.width[j], rb, posB, depthB, deeperSide, &centred);
    if (jB == 0) continue;
    if (centred)
      LogOnce("interface-centred",
              "Warning: F 348: column %d of block %d lies midway between columns %d and %d of block %d at the "
              "middle of the join, both as deep, and is linked to column %d only, so the flow there is not the mirror image of "
              "the flow on the mirrored bed; columns that do not split one of the other side at the middle of "
              "the join (an even number on the coarser side) avoid it\n",
              j, A.block, jB, jB + 1, B.block, jB);
    ColumnCells(A.line, j, &cellsA);
    ColumnCells(B.line, jB, &cellsB);
    for (int a : cellsA) {
      const int b = Nearest(SpanE(a), cellsB, SpanW);
      Ccelle[a] = b;
      if (const int s = Csurfe[a]; s >= 1 && s <= NoSurfaces) Fcell2[s] = b;
    }
  }
  for (int k = rb.jstart; k <= rb.jend; ++k) {
    const int jA = NearestColumn(posB.pos[k], posB.width[k], ra, posA, depthA, deeperSide, &centred);
    if (jA == 0) continue;
    if (centred)
      LogOnce("interface-centred-b",
              "Warning: F 348: column %d of block %d lies midway between columns %d and %d of block %d at the "
              "middle of the join, both as deep, and is linked to column %d only, so the flow there is not the mirror image of "
              "the flow on the mirrored bed; columns that do not split one of the other side at the middle of "
              "the join (an even number on the coarser side) avoid it\n",
              k, B.block, jA, jA + 1, A.block, jA);
    ColumnCells(B.line, k, &cellsB);
    ColumnCells(A.line, jA, &cellsA);
    for (int b : cellsB) {
      const int a = Nearest(SpanW(b), cellsA, SpanE);
      Ccellw[b] = a;
      if (const int s = Csurfw[b]; s >= 1 && s <= NoSurfaces) Fcell1[s] = a;
    }
  }
  DropPairsOnTheInterface(A, B);
}

void BalanceInterfaceFluxes() {
  InterfaceSide A, B;
  InterfaceSides(&A, &B);
  static std::vector<int> cells;
  auto sum = [](const InterfaceSide& side, int* faces) {
    const BlockRecord& r = BlockTable[side.block];
    double s = 0.0;
    for (int j = r.jstart; j <= r.jend; ++j) {
      ColumnCells(side.line, j, &cells);
      for (int c : cells)
        if (const int f = faces[c]; f >= 1 && f <= NoSurfaces) s += Fflux[f];
    }
    return s;
  };
  auto scale = [](const InterfaceSide& side, int* faces, double factor) {
    const BlockRecord& r = BlockTable[side.block];
    for (int j = r.jstart; j <= r.jend; ++j) {
      ColumnCells(side.line, j, &cells);
      for (int c : cells)
        if (const int f = faces[c]; f >= 1 && f <= NoSurfaces) Fflux[f] *= factor;
    }
  };
  const double sa = sum(A, Csurfe), sb = sum(B, Csurfw);
  // Before the first flux (a start from rest) neither side carries water: they balance.
  if (sa == 0.0 && sb == 0.0) return;
  const double m = 0.5 * (sa + sb);
  // A side without any net flux cannot be scaled to the mean: it is left as it is, and only
  // then are the two sides of the interface out of balance.
  if (sa != 0.0)
    scale(A, Csurfe, m / sa);
  else
    LogOnce("interface-balance-a",
            "Warning: the interface side of block %d carries no flux while the side of block %d carries %e kg/s; "
            "the two sides are not balanced\n",
            A.block, B.block, sb);
  if (sb != 0.0)
    scale(B, Csurfw, m / sb);
  else
    LogOnce("interface-balance-b",
            "Warning: the interface side of block %d carries no flux while the side of block %d carries %e kg/s; "
            "the two sides are not balanced\n",
            B.block, A.block, sa);
}
