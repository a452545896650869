// The ParaView unstructured file: the cells of block 1 as hexahedra, the velocity and the
// G 24 variables as point values (the mean of the cells that share the point).
#include <vector>

#include "control/params.h"
#include "control/timei.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/log.h"
#include "model/runstate.h"
#include "output/catalogue.h"
#include "output/file_names.h"
#include "output/out_file.h"
#include "output/output.h"
#include "output/plan_points.h"
#include "output/vtk_names.h"

namespace {

bool InGrid(int i, int j) { return i >= 0 && i < StructRows && j >= 0 && j < StructCols; }

// Level 0 of zval holds the column's bottom cell number as a double; anything outside 1 .. NoCells
// becomes 0, which ends ForColumn before its first call.
int BottomCellOf(int i, int j) {
  if (!InGrid(i, j) || !zval) return 0;
  const int c = static_cast<int>(zval[i][j][0]);
  return c >= 1 && c <= NoCells ? c : 0;
}

// Calls fn for every cell of column (i, j), bottom to top.
template <class Fn>
void ForColumn(int i, int j, Fn fn) {
  int c = BottomCellOf(i, j);
  // The step limit stops a circular chain in Ccellt from looping for ever: znumber 11 allows at
  // most 14 cells.
  for (int steps = 0; c >= 1 && c <= NoCells && steps <= znumber + 2; ++steps) {
    fn(c);
    c = Ccellt[c];
  }
}

std::string CaseTitle() { return GetTitle(); }

}  // namespace

// Overwrites PointList1 to PointList3 as work space and refills row 0 of the shared Cconc with the
// sum over the sizes. The geometry is written first, then the contributing cells of each point are
// listed, and the velocity and cell values are averaged through that list.
void WriteParaViewUnstructured() {
  const bool numbered = NumberedOutput() || TimeiOutputCount > 0;
  std::string name;
  FILE* f;
  if (numbered)
    f = CreateNumberedOrExit(MPIBlocks > 0 ? Format("paru.mpi%d.", MPIBlocks) : "paru3_", 5, ".vtk", &name);
  else
    f = CreateOrExit(name = MPIBlocks > 0 ? Format("ParaView3U.mpi%d.vtk", MPIBlocks) : "ParaView3U.vtk");
  OutFile out(f, name);

  const BlockRecord& blk = BlockTable[1];
  int NP = std::min(blk.lastpoint, NoPoints);
  int NC = std::min(blk.lastcell, NoCells);
  if (NP < 0) NP = 0;
  if (NC < 0) NC = 0;
  // A cell whose corner lies outside the points written would make the file unreadable:
  // write only the cells before the first such cell.
  const int* corners[8] = {Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
  for (int c = 1; c <= NC; ++c)
    for (const int* cp : corners)
      if (cp[c] < 1 || cp[c] > NP) {
        Log("Error: cell %d of block 1 has a corner point %d outside 1 .. %d; the file '%s' ends before it\n", c,
            cp[c], NP, name.c_str());
        // Lowering NC also ends the outer loop, since the break leaves only the inner one: a bad
        // corner in cell 57 gives NC = 56.
        NC = c - 1;
        break;
      }

  // Grid indices of the points.
  int* PointI = PointList1;
  int* PointJ = PointList2;
  int* PointMap = PointList3;
  IndexColumnCorners(blk.istart, blk.iend, blk.jstart, blk.jend, PointI, PointJ);

  out.Print("# vtk DataFile Version 2.0\n");
  out.Print("KORVU 2 %s %lf seconds\n", CaseTitle().c_str(), out.Value(stimet));
  out.Print("ASCII\n");
  out.Print("DATASET UNSTRUCTURED_GRID\n");
  out.Print("POINTS %d float\n", NP);
  for (int p = 1; p <= NP; ++p) out.Print("%lf %lf %lf\n", out.Value(Px[p]), out.Value(Py[p]), out.Value(Pz[p]));
  out.Print("\n");
  // Nine integers per cell, the count 8 and its eight points. VTK numbers points from 0, hence the
  // - 1 below.
  out.Print("CELLS %d %d\n", NC, 9 * NC);
  for (int c = 1; c <= NC; ++c)
    out.Print("8 %d %d %d %d %d %d %d %d\n", Cpoint1[c] - 1, Cpoint2[c] - 1, Cpoint3[c] - 1, Cpoint4[c] - 1,
              Cpoint5[c] - 1, Cpoint6[c] - 1, Cpoint7[c] - 1, Cpoint8[c] - 1);
  for (int c = 1; c <= NC; ++c) {
    double sum = 0.0;
    for (int s = 1; s <= NoSizes && s < SizeRows; ++s) sum += Cconc[s][c];
    Cconc[0][c] = sum;
  }
  out.Print("CELL_TYPES %d\n", NC);
  for (int c = 1; c <= NC; ++c) out.Print("12\n");

  // Point map of the linked surface pairs.
  for (int p = 1; p <= NP; ++p) PointMap[p] = p;
  const int* fp[4] = {Fpoint1, Fpoint2, Fpoint3, Fpoint4};
  // Each corner of the first surface is mapped to the same corner of the second, one way only;
  // where pairs share a point on their first surfaces, the last pair wins.
  for (int k = 1; k <= NoLinkedPairs && k < LinkedPairCapacity; ++k) {
    const int s1 = LinkedPairs[k][0], s2 = LinkedPairs[k][1];
    if (s1 < 1 || s1 > NoSurfaces || s2 < 1 || s2 > NoSurfaces) continue;
    for (const int* a : fp)
      if (a[s1] >= 1 && a[s1] <= NP) PointMap[a[s1]] = a[s2];
  }

  // Contributing cells of every point, from the four columns around its grid point.
  std::vector<int> first(static_cast<size_t>(NP) + 2, 0), cells;
  for (int p = 1; p <= NP; ++p) {
    // The cells of p stand at positions first[p] to first[p + 1] - 1: 2 cells for point 1 and 4
    // for point 2 give 0, 2, 6. The closing entry first[NP + 1] lets the last point be read the
    // same way.
    first[p] = static_cast<int>(cells.size());
    const int q = PointMap[p], I = PointI[p], J = PointJ[p];
    struct Side { int di, dj; const int* a; const int* b; };
    // Each column around the point touches it with a different pair of corners, lower and upper. A
    // point at (4, 7) is corner 1 or 5 of column (5, 8), because those corners lie at (i-1, j-1).
    const Side sides[4] = {{1, 1, Cpoint1, Cpoint5}, {0, 0, Cpoint3, Cpoint7}, {0, 1, Cpoint2, Cpoint6},
                           {1, 0, Cpoint4, Cpoint8}};
    for (const Side& sd : sides)
      ForColumn(I + sd.di, J + sd.dj, [&](int c) {
        // Cells past NC are left out because the value vectors end at NC.
        if (c <= NC && (sd.a[c] == q || sd.b[c] == q)) cells.push_back(c);
      });
  }
  first[NP + 1] = static_cast<int>(cells.size());
  auto mean = [&](int p, const std::vector<double>& v) {
    double sum = 0.0;
    for (int k = first[p]; k < first[p + 1]; ++k) sum += v[cells[k]];
    // The 1e-20 makes the mean 0 for a point without cells, and is lost in rounding for a count of
    // 1 or more.
    return sum / ((first[p + 1] - first[p]) + 1e-20);
  };

  std::vector<double> u(NC + 1), v(NC + 1), w(NC + 1);
  for (int c = 1; c <= NC; ++c) {
    u[c] = Cxvel[c];
    v[c] = Cyvel[c];
    w[c] = Czvel[c];
  }
  out.Print("POINT_DATA %d\n", NP);
  out.Print("VECTORS Velocity float\n");
  for (int p = 1; p <= NP; ++p)
    out.Print("%lf %lf %lf\n", out.Value(mean(p, u)), out.Value(mean(p, v)), out.Value(mean(p, w)));

  VtkNames names;
  std::vector<double> value(NC + 1);
  for (int n = 0; n < G24Count && n < kG24Capacity; ++n) {
    const G24Item& item = G24Items[n];
    out.Print("\nSCALARS ");
    SelectEntry(item);
    out.Print("%s float\n", names.Unique(ScalarName(item, ResultWriter::ParaViewUnstructured)).c_str());
    out.Print("LOOKUP_TABLE default\n");
    // These are grid-point quantities, so they are read at the point's own grid indices without
    // averaging over cells.
    if (IsPlaneLetter(item.letter) || item.letter == 'X') {
      for (int p = 1; p <= NP; ++p) {
        const double z = item.letter == 'X' ? GridPlane(5, PointI[p], PointJ[p]) : PlaneQuantity(item.letter, PointI[p], PointJ[p]);
        out.Print("%lf\n", out.Value(z));
      }
      continue;
    }
    for (int c = 1; c <= NC; ++c) {
      const int b = Cbedcell ? Cbedcell[c] : 0;
      // M comes out as 0 at every point here, whereas the plan file reads it from plane 6.
      value[c] = item.letter == 'M' ? 0.0 : CellLetterValue(item, c, b, ResultWriter::ParaViewUnstructured, item.zcode);
    }
    for (int p = 1; p <= NP; ++p) out.Print("%lg\n", out.Value(mean(p, value)));
  }
  out.Close();
}
