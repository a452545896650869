// The interface of blocks 1 and 2 (F 348): where the columns of the two blocks do not match
// one to one along their common line, every cell of one side is linked to the nearest cell of
// the other side, first by position along the line, then by height. The two sides keep their
// own faces, and the fluxes through them are scaled to a common total so that the mass
// leaving one block enters the other.
#include <cmath>
#include <vector>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"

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

// The cells of column (i, j) from the bottom up: all of them, or only those with a cell above.
void ColumnCells(int i, int j, bool belowTopOnly, std::vector<int>* cells) {
  cells->clear();
  int c = BottomCell(i, j);
  for (int steps = 0; ValidCell(c) && steps <= znumber + 2; ++steps) {
    if (!belowTopOnly || ValidCell(Ccellt[c])) cells->push_back(c);
    c = Ccellt[c];
  }
}

// Position of every column of a block along grid line `line`: the mid-point of its segment,
// measured from the block's first grid point on that line.
void Positions(const BlockRecord& r, int line, std::vector<double>* pos) {
  pos->assign(StructCols, 0.0);
  double run = 0.0;
  for (int j = r.jstart; j <= r.jend; ++j) {
    const double dx = xcoord[line][j] - xcoord[line][j - 1], dy = ycoord[line][j] - ycoord[line][j - 1];
    const double d = std::sqrt(dx * dx + dy * dy);
    (*pos)[j] = run + 0.5 * d;
    run += d;
  }
}

double MeanZ(int p1, int p2, int p3, int p4) { return 0.25 * (Pz[p1] + Pz[p2] + Pz[p3] + Pz[p4]); }
// Height of a cell at the interface: the centre of its face on the line.
double HeightE(int c) { return MeanZ(Cpoint2[c], Cpoint3[c], Cpoint6[c], Cpoint7[c]); }
double HeightW(int c) { return MeanZ(Cpoint1[c], Cpoint4[c], Cpoint5[c], Cpoint8[c]); }

// The candidate nearest in height; the lower one wins a tie.
int Nearest(double h, const std::vector<int>& candidates, double (*height)(int)) {
  int best = 0;
  double diff = 1e20;
  for (int c : candidates) {
    const double d = std::fabs(height(c) - h);
    if (d < diff) {
      diff = d;
      best = c;
    }
  }
  return best;
}

bool ColumnsInRange(const BlockRecord& r, int line) {
  return line >= 1 && line < StructRows && r.jstart >= 1 && r.jend < StructCols && r.jstart <= r.jend;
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
  static std::vector<double> posA, posB;
  static std::vector<int> cellsA, cellsB;
  Positions(ra, lineA, &posA);
  Positions(rb, lineB, &posB);
  for (int j = ra.jstart; j <= ra.jend; ++j) {
    int jB = 0;
    double diff = 1e20;
    for (int k = rb.jstart; k <= rb.jend; ++k) {
      const double d = std::fabs(posB[k] - posA[j]);
      if (d < diff) {
        diff = d;
        jB = k;
      }
    }
    if (jB == 0) continue;
    ColumnCells(A.line, j, true, &cellsA);
    ColumnCells(B.line, jB, true, &cellsB);
    // A column with no cell below its top cell has nothing to link or to be linked to.
    if (cellsA.empty() || cellsB.empty()) continue;
    for (int a : cellsA) {
      const int b = Nearest(HeightE(a), cellsB, HeightW);
      Ccelle[a] = b;
      if (const int s = Csurfe[a]; s >= 1 && s <= NoSurfaces) Fcell2[s] = b;
    }
    for (int b : cellsB) {
      const int a = Nearest(HeightW(b), cellsA, HeightE);
      Ccellw[b] = a;
      if (const int s = Csurfw[b]; s >= 1 && s <= NoSurfaces) Fcell1[s] = a;
    }
  }
}

void BalanceInterfaceFluxes() {
  InterfaceSide A, B;
  InterfaceSides(&A, &B);
  static std::vector<int> cells;
  auto sum = [](const InterfaceSide& side, int* faces) {
    const BlockRecord& r = BlockTable[side.block];
    double s = 0.0;
    for (int j = r.jstart; j <= r.jend; ++j) {
      ColumnCells(side.line, j, false, &cells);
      for (int c : cells)
        if (const int f = faces[c]; f >= 1 && f <= NoSurfaces) s += Fflux[f];
    }
    return s;
  };
  auto scale = [](const InterfaceSide& side, int* faces, double factor) {
    const BlockRecord& r = BlockTable[side.block];
    for (int j = r.jstart; j <= r.jend; ++j) {
      ColumnCells(side.line, j, false, &cells);
      for (int c : cells)
        if (const int f = faces[c]; f >= 1 && f <= NoSurfaces) Fflux[f] *= factor;
    }
  };
  const double sa = sum(A, Csurfe), sb = sum(B, Csurfw);
  const double m = 0.5 * (sa + sb);
  // A side without any net flux cannot be scaled to the mean: it is left as it is.
  if (sa != 0.0)
    scale(A, Csurfe, m / sa);
  else
    LogOnce("interface-balance-a", "Warning: no flux through the interface side of block %d; not balanced\n",
            A.block);
  if (sb != 0.0)
    scale(B, Csurfw, m / sb);
  else
    LogOnce("interface-balance-b", "Warning: no flux through the interface side of block %d; not balanced\n",
            B.block);
}
