// The Tecplot ASCII files. The plan file is one ordered zone (I x J points in POINT layout)
// over the plan points of a block; the finite-element file is one FEPOINT zone of bricks over
// the unstructured grid, with node values averaged over the cells that touch each node.
#include "output/tecplot.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "control/params.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "output/catalogue.h"
#include "output/file_names.h"
#include "output/out_file.h"
#include "output/plan_points.h"

namespace {

constexpr int kQuote = 34;  // the double quote around Tecplot names

// A text placed between double quotes: a quote inside it would end the name early.
std::string Quotable(std::string s) {
  std::replace(s.begin(), s.end(), '"', '\'');
  return s;
}

int EntryCount() { return std::clamp(G24Count, 0, kG24Capacity); }

bool ValidCell(int c) { return c >= 1 && c <= NoCells && c < CellCapacity; }
int BedCellOfCell(int c) { return Cbedcell && c >= 0 && c < CellCapacity ? Cbedcell[c] : 0; }

// The VARIABLES line: the fixed columns, then one quoted name per G 24 entry.
void PrintVariables(OutFile& out, const char* fixed, ResultWriter writer) {
  out.Print("%s", fixed);
  for (int n = 0; n < EntryCount(); ++n)
    out.Print(",%c%s%c", kQuote, Quotable(ScalarName(G24Items[n], writer)).c_str(), kQuote);
  out.Print("\n");
}

// ---- plan file ----

// The value of a G 24 entry at the plan point of column (ci, cj).
double PlanEntryValue(const G24Item& item, const PlanIndex& I, const PlanIndex& J) {
  if (IsPlaneLetter(item.letter))
    return PlanMean(I, J, [&](int i, int j) { return PlaneQuantity(item.letter, i, j); });
  if (item.letter == 'o' || item.letter == 'm') {
    const int b = BedCellOfCell(ColumnBottomCell(I.col, J.col));
    return CellLetterValue(item, 0, b, ResultWriter::TecplotPlan, ViewZCode);
  }
  const int e = ColumnCell(I.col, J.col, item.level);
  const int b = BedCellOfCell(e);
  if (item.letter == 'N') {
    ViewBedLayer = item.level;
    return CellLetterValue(item, e, b, ResultWriter::TecplotPlan, ViewZCode);
  }
  SelectEntry(item);
  return CellLetterValue(item, e, b, ResultWriter::TecplotPlan, ViewZCode);
}

// ---- finite-element file ----

// Grid-point quantities of the plane letters at the structured grid point nearest to a node,
// blended with the next nearest one when the node lies off the grid points.
struct PlaneBlend {
  int i1 = 0, j1 = 0, i2 = 0, j2 = 0;
  double a = 0.0;       // weight of the second point
  bool found = false;   // no grid point within the search distance: the values are 0
  bool second = false;
  double Value(char letter) const {
    if (!found) return 0.0;
    const double q1 = PlaneQuantity(letter, i1, j1);
    if (!second) return q1;
    return (1.0 - a) * q1 + a * PlaneQuantity(letter, i2, j2);
  }
};

PlaneBlend NearestGridPoints(double x, double y) {
  // The nearest grid point other than (si, sj), searching from a distance of 1000 and keeping
  // only strictly nearer ones (the first of equal distances in i-major order).
  auto nearest = [&](int si, int sj, int* bi, int* bj, double* best) {
    bool found = false;
    *best = 1000.0;
    for (int i = 1; i <= inumber; ++i)
      for (int j = 1; j <= jnumber; ++j) {
        if (!InStructGrid(i, j) || (i == si && j == sj)) continue;
        const double d = std::fabs(xcoord[i][j] - x) + std::fabs(ycoord[i][j] - y);
        if (d < *best) {
          *best = d;
          *bi = i;
          *bj = j;
          found = true;
        }
      }
    return found;
  };
  PlaneBlend r;
  double d1 = 0.0, d2 = 0.0;
  r.found = nearest(-1, -1, &r.i1, &r.j1, &d1);
  if (!r.found || d1 < 0.001) return r;
  r.second = nearest(r.i1, r.j1, &r.i2, &r.j2, &d2);
  if (r.second) r.a = d1 / (d2 + d1);
  return r;
}

// The point and cell ranges of the file by F 268, and the number subtracted from the corner
// numbers so that the nodes of the range count from 1.
struct FeRange {
  int firstPoint = 1, lastPoint = 0, firstCell = 1, lastCell = 0, offset = 0;
};

int LastMainBlock() {
  int last = 0;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b)
    if (BlockTable[b].level == 0) last = b;
  return last;
}

FeRange ChooseRange() {
  FeRange r;
  r.lastPoint = NoPoints;
  r.lastCell = NoCells;
  if (F268_1 == 1) {
    const int k = LastMainBlock();
    if (k > 0) {
      r.lastPoint = std::min(BlockTable[k].lastpoint, NoPoints);
      r.lastCell = std::min(BlockTable[k].lastcell, NoCells);
    }
  } else if (F268_1 == 2) {
    // From the last nested block that directly follows a main block to the last nested block.
    int first = 0, last = 0;
    for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b) {
      if (BlockTable[b].level <= 0) continue;
      last = b;
      if (b > 1 && BlockTable[b - 1].level == 0) first = b;
    }
    if (first > 0) {
      r.firstPoint = std::max(1, BlockTable[first].firstpoint);
      r.lastPoint = std::min(BlockTable[last].lastpoint, NoPoints);
      r.firstCell = std::max(1, BlockTable[first].firstcell);
      r.lastCell = std::min(BlockTable[last].lastcell, NoCells);
      r.offset = r.firstPoint - 1;
    } else {
      LogOnce("tecplot-fe-no-nested", "F 268 2: the grid has no nested block; the Tecplot finite-element file holds the whole grid\n");
    }
  }
  r.lastPoint = std::min(r.lastPoint, PointCapacity - 1);
  r.lastCell = std::min(r.lastCell, CellCapacity - 1);
  return r;
}

const int* const* Corners() {
  static const int* corners[8];
  corners[0] = Cpoint1; corners[1] = Cpoint2; corners[2] = Cpoint3; corners[3] = Cpoint4;
  corners[4] = Cpoint5; corners[5] = Cpoint6; corners[6] = Cpoint7; corners[7] = Cpoint8;
  return corners;
}

// The bottom cell of column (i, j); for a column without one in a grid of several blocks, the
// diagonal neighbour reached from the bottom cell of column (i0, j0) through two neighbour
// steps (first, then second; or second, then first when that gives no cell).
int ProbeColumn(int i, int j, int i0, int j0, const int* first, const int* second, bool tryBoth) {
  int b = ColumnBottomCell(i, j);
  if (b != 0 || NoBlocks <= 1) return b;
  const int c0 = ColumnBottomCell(i0, j0);
  if (c0 == 0) return 0;
  auto step = [](const int* a, int c) { return ValidCell(c) ? a[c] : 0; };
  b = step(second, step(first, c0));
  if (!ValidCell(b) && tryBoth) b = step(first, step(second, c0));
  return ValidCell(b) ? b : 0;
}

}  // namespace

void WriteTecplot2D(int block) {
  std::string name;
  FILE* f;
  const std::string mpi = MPIBlocks != 0 ? Format(".mpi%d", MPIBlocks) : "";
  if (NumberedOutput()) {
    if (block >= 1)
      f = CreateNumberedOrExit(Format("tec2_n%d_", block), 5, ".dat", &name);
    else
      f = CreateNumberedOrExit(MPIBlocks != 0 ? Format("tec2.mpi%d.", MPIBlocks) : "tec2_", 5, ".dat", &name);
  } else if (block >= 1) {
    f = CreateOrExit(name = Format("tecplot2_n%d%s.dat", block, mpi.c_str()));
  } else {
    f = CreateOrExit(name = "tecplot2" + mpi + ".dat");
  }
  OutFile out(f, name);

  int K = 1;
  if (F268_1 >= 2 && F268_1 <= NoBlocks && F268_1 < kBlockTableSize && BlockTable[F268_1].lastcell >= 2) K = F268_1;
  const BlockRecord& r = BlockTable[K];

  out.Print("TITLE = %cPLAN-%d_%s %s%c\n", kQuote, P3Option2, Quotable(GetTitle()).c_str(),
            Quotable(GetWriteReasonText()).c_str(), kQuote);
  PrintVariables(out, "VARIABLES=\"X1\",\"X2\",\"X3\",\"Ux\",\"Uy\"", ResultWriter::TecplotPlan);
  // The zone holds exactly the points written: one per boundary grid line and per column.
  out.Print("ZONE I=%d,J=%d,F=POINT\n", r.iend - r.istart + 3, r.jend - r.jstart + 3);
  out.Print("SOLUTIONTIME=%lf\n", out.Value(stimet));

  for (int jj = r.jstart - 1; jj <= r.jend + 1; ++jj)
    for (int ii = r.istart - 1; ii <= r.iend + 1; ++ii) {
      const PlanIndex I = PlanIndexOf(ii, r.istart, r.iend), J = PlanIndexOf(jj, r.jstart, r.jend);
      const int plan = ColumnCell(I.col, J.col, P3Option3);
      double x3;
      if (P3Option3 == znumber + 1)
        x3 = PlanMean(I, J, [](int i, int j) { return GridLevel(i, j, znumber); });
      else if (P3Option3 == 1 || plan == 0)
        x3 = PlanMean(I, J, [](int i, int j) { return GridLevel(i, j, 1); });
      else
        x3 = Czcenter[plan];
      out.Print("%lf %lf %lf %lf %lf", out.Value(PlanMean(I, J, [](int i, int j) { return GridAt(xcoord, i, j); })),
                out.Value(PlanMean(I, J, [](int i, int j) { return GridAt(ycoord, i, j); })), out.Value(x3),
                out.Value(Cxvel[plan]), out.Value(Cyvel[plan]));
      for (int n = 0; n < EntryCount(); ++n) out.Print(" %le", out.Value(PlanEntryValue(G24Items[n], I, J)));
      out.Print("\n");
    }
  out.Close();
}

void WriteTecplot3D() {
  std::string name;
  FILE* f;
  if (NumberedOutput())
    f = CreateNumberedOrExit("tec3_", 5, ".dat", &name);
  else
    f = CreateOrExit(name = MPIBlocks != 0 ? Format("tecplfe.mpi%d.dat", MPIBlocks) : "tecplfe.dat");
  OutFile out(f, name);

  int* PointI = PointList1;
  int* PointJ = PointList2;
  int* PointMap = PointList3;
  for (int p = 1; p <= NoPoints && p < PointCapacity; ++p) PointI[p] = PointJ[p] = 0;
  IndexColumnCorners(2, inumber, 2, jnumber, PointI, PointJ);

  out.Print("TITLE = %cFE_%s %lf sec. %c\n", kQuote, Quotable(GetTitle()).c_str(), out.Value(stimet), kQuote);
  PrintVariables(out, "VARIABLES=\"X1\",\"X2\",\"X3\",\"Ux\",\"Uy\",\"No\"", ResultWriter::TecplotFE);

  const FeRange range = ChooseRange();
  const int N = std::max(0, range.lastPoint - range.firstPoint + 1);
  // A cell with a corner outside the points of the range would name a node the zone lacks.
  const int* const* corners = Corners();
  std::vector<int> cells;
  for (int c = range.firstCell; c <= range.lastCell; ++c) {
    bool inside = true;
    for (int k = 0; k < 8; ++k) inside = inside && corners[k][c] - range.offset >= 1 && corners[k][c] - range.offset <= N;
    if (inside)
      cells.push_back(c);
    else
      LogOnce("tecplot-fe-corner", "Error: cell %d has a corner outside the points %d .. %d of the file '%s'; such cells are left out\n",
              c, range.firstPoint, range.lastPoint, name.c_str());
  }
  out.Print("ZONE T=%cDischarge: %lf l/s, time: %lf sec%c N=%d,E=%d,F=FEPOINT, ET=BRICK\n", kQuote,
            out.Value(GroupDischarge[1]), out.Value(stimet), kQuote, N, static_cast<int>(cells.size()));

  // Linked surface pairs of nested blocks: a point takes its values from its partner's cells.
  for (int p = range.firstPoint; p <= range.lastPoint; ++p) PointMap[p] = p;
  const int* fp[4] = {Fpoint1, Fpoint2, Fpoint3, Fpoint4};
  for (int k = 1; k <= NoLinkedPairs && k < LinkedPairCapacity; ++k) {
    const int s1 = LinkedPairs[k][0], s2 = LinkedPairs[k][1];
    if (s1 < 1 || s1 > NoSurfaces || s2 < 1 || s2 > NoSurfaces) continue;
    for (const int* a : fp)
      if (a[s1] >= 1 && a[s1] < PointCapacity) PointMap[a[s1]] = a[s2];
  }

  const int mainLast = LastMainBlock() > 0 ? BlockTable[LastMainBlock()].lastpoint : NoPoints;
  const int entries = EntryCount();
  bool planeLetters = false;
  for (int n = 0; n < entries; ++n) planeLetters = planeLetters || IsPlaneLetter(G24Items[n].letter);

  std::vector<double> sums(entries);
  for (int p = range.firstPoint; p <= range.lastPoint; ++p) {
    const int q = PointMap[p], I = PointI[p], J = PointJ[p];
    double su = 0.0, sv = 0.0;
    int count = 0;
    std::fill(sums.begin(), sums.end(), 0.0);
    // The four columns around grid point (I, J), each with the corners that lie on it.
    struct Probe {
      int i, j, i0, j0;
      const int *a, *b, *first, *second;
      bool tryBoth;
    };
    const Probe probes[4] = {{I + 1, J + 1, I, J, Cpoint1, Cpoint5, Ccelln, Ccelle, false},
                             {I, J, I + 1, J + 1, Cpoint3, Cpoint7, Ccells, Ccellw, true},
                             {I, J + 1, I + 1, J, Cpoint2, Cpoint6, Ccelln, Ccellw, true},
                             {I + 1, J, I, J + 1, Cpoint4, Cpoint8, Ccells, Ccelle, true}};
    for (const Probe& pr : probes) {
      const int b = ProbeColumn(pr.i, pr.j, pr.i0, pr.j0, pr.first, pr.second, pr.tryBoth);
      if (b < 1) continue;
      for (int c = b; c <= b + znumber && c <= NoCells && c < CellCapacity; ++c) {
        if (pr.a[c] != q && pr.b[c] != q) continue;
        su += Cxvel[c];
        sv += Cyvel[c];
        ++count;
        for (int n = 0; n < entries; ++n) {
          SelectEntry(G24Items[n]);
          sums[n] += CellLetterValue(G24Items[n], c, BedCellOfCell(c), ResultWriter::TecplotFE, ViewZCode);
        }
      }
    }
    // Node values: each counting cell with equal weight; the plane letters from the grid.
    const double inv = count > 0 ? 1.0 / count : 0.0;
    for (double& s : sums) s *= inv;
    if (planeLetters) {
      const PlaneBlend blend = NearestGridPoints(Px[p], Py[p]);
      for (int n = 0; n < entries; ++n)
        if (IsPlaneLetter(G24Items[n].letter)) sums[n] = blend.Value(G24Items[n].letter);
    }
    out.Print("%lf %lf %lf %lf %lf %d", out.Value(Px[p]), out.Value(Py[p]), out.Value(Pz[p]), out.Value(su * inv),
              out.Value(sv * inv), p > mainLast ? 1 : 0);
    for (int n = 0; n < entries; ++n) out.Print(" %le", out.Value(sums[n]));
    out.Print("\n");
  }

  for (int c : cells)
    out.Print("%d %d %d %d %d %d %d %d\n", Cpoint1[c] - range.offset, Cpoint2[c] - range.offset,
              Cpoint3[c] - range.offset, Cpoint4[c] - range.offset, Cpoint5[c] - range.offset,
              Cpoint6[c] - range.offset, Cpoint7[c] - range.offset, Cpoint8[c] - range.offset);
  out.Close();
}
