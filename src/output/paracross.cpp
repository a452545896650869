/*
 * Writes a cross-section of one block along grid line i as a legacy VTK polygon file, one
 * quadrilateral per cell. WriteParaCross first collects the cells of each column from the bottom
 * up, then passes over that same list for the points, the velocity vectors and each G 24 variable.
 * The order of the list is the only link between a polygon and its data, so each pass must visit
 * the cells alike.
 */
#include "output/paracross.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "control/params.h"
#include "control/timei.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "output/catalogue.h"
#include "output/file_names.h"
#include "output/out_file.h"
#include "output/plan_points.h"
#include "output/vtk_names.h"

namespace {

bool ValidCell(int c) { return c >= 1 && c <= NoCells && c < CellCapacity; }
bool InGrid(int i, int j) { return i >= 0 && i < StructRows && j >= 0 && j < StructCols; }

// The cells of column (i, j) from its bottom cell up.
std::vector<int> ColumnCells(int i, int j) {
  std::vector<int> cells;
  if (!zval || !InGrid(i, j)) return cells;
  int c = static_cast<int>(zval[i][j][0]);
  // The step limit ends the walk even if the links upward should form a loop; at most znumber + 3
  // cells are taken.
  for (int steps = 0; ValidCell(c) && steps <= znumber + 2; ++steps) {
    cells.push_back(c);
    c = Ccellt[c];
  }
  return cells;
}

std::string SectionName(int block, int i) {
  // Numbered names keep a series of files; otherwise the name is fixed by block, line and
  // MPIBlocks, and a later write of the section uses it again.
  const bool numbered = NumberedOutput() || TimeiOutputCount > 0;
  if (numbered)
    return MPIBlocks > 0 ? FirstFreeName(Format("parc.mpi%d.", MPIBlocks), 5, ".vtk")
                         : FirstFreeName(Format("parc%d_%d_", block, i), 5, ".vtk");
  return MPIBlocks > 0 ? Format("ParaCross_%d_%d.mpi%d.vtk", block, i, MPIBlocks)
                       : Format("ParaCross_%d_%d.vtk", block, i);
}

// The value of a cell for the cross-section: plane letters as the mean of the column's four
// corner grid points, the letters of the catalogue at the cell and its bed cell.
double SectionValue(const G24Item& item, int c, int i, int j) {
  if (IsPlaneLetter(item.letter))
    return 0.25 * (PlaneQuantity(item.letter, i, j) + PlaneQuantity(item.letter, i - 1, j) +
                   PlaneQuantity(item.letter, i, j - 1) + PlaneQuantity(item.letter, i - 1, j - 1));
  if (item.letter == 'M') return 0.0;
  const int b = Cbedcell ? Cbedcell[c] : 0;
  return CellLetterValue(item, c, b, ResultWriter::CrossSection, ViewZCode);
}

}  // namespace

void WriteParaCross(int block, int i) {
  if (block < 1 || block >= kBlockTableSize) return;
  const BlockRecord& r = BlockTable[block];
  const std::string name = SectionName(block, i);
  OutFile out(CreateOrExit(name), name);

  std::vector<std::vector<int>> columns;
  // Counted before anything is written, because the POINTS line must give the total ahead of the
  // coordinates.
  int k = 0;
  for (int j = r.jstart; j <= r.jend; ++j) {
    // An empty column is stored too, so that columns[n] stays the column at jstart + n.
    columns.push_back(ColumnCells(i, j));
    k += static_cast<int>(columns.back().size());
  }
  out.Print("# vtk DataFile Version 2.0\n");
  out.Print("KORVU 2 2D cross-section file %s \n", GetTitle().c_str());
  out.Print("ASCII\n");
  out.Print("DATASET POLYDATA\n");
  out.Print("POINTS %d float\n", 4 * k);

  // Each cell's face on grid line i - 1 drawn against the distance along grid line i.
  double D = 0.0, SU = 0.0, SV = 0.0;
  auto z = [&](const int* corner, int c) { return Get(Pz, corner[c], PointCapacity); };
  for (int j = r.jstart, n = 0; j <= r.jend; ++j, ++n) {
    // Without a grid point at j - 1 the column gets no width and D does not advance.
    double D2 = D;
    if (InGrid(i, j) && InGrid(i, j - 1) && xcoord && ycoord)
      D2 = D + std::hypot(xcoord[i][j] - xcoord[i][j - 1], ycoord[i][j] - ycoord[i][j - 1]);
    for (int c : columns[n]) {
      // Bottom corners 1 and 4, then top corners 8 and 5, go round the face in order. Neighbouring
      // cells repeat their shared points, so cell n owns points 4n to 4n + 3.
      out.Print("%lf %lf %lf  ", out.Value(D), 0.0, out.Value(z(Cpoint1, c)));
      out.Print("%lf %lf %lf  ", out.Value(D2), 0.0, out.Value(z(Cpoint4, c)));
      out.Print("%lf %lf %lf  ", out.Value(D2), 0.0, out.Value(z(Cpoint8, c)));
      out.Print("%lf %lf %lf\n", out.Value(D), 0.0, out.Value(z(Cpoint5, c)));
      SU += Cxvel[c];
      SV += Cyvel[c];
    }
    D = D2;
  }
  out.Print("\n");
  // The second number counts the integers that follow, five per polygon: the corner count 4 and
  // four point numbers. Three cells give 12 points and 15 integers.
  out.Print("POLYGONS %d %d\n", k, 5 * k);
  for (int n = 0; n < k; ++n) out.Print("4 %d %d %d %d\n", 4 * n, 4 * n + 1, 4 * n + 2, 4 * n + 3);
  out.Print("\n");

  out.Print("CELL_DATA %d\n", k);
  out.Print("VECTORS Velocity float\n");
  // Scales the summed velocity to unit length; the small term avoids a division by zero when the
  // sum is zero. With SU = 3 and SV = 4, f is 0.2, and a cell velocity of (1, 2) has the cross
  // component 2*3*0.2 - 1*4*0.2 = 0.4. Velocity parallel to the sum gives 0.
  const double f = 1.0 / std::sqrt(SU * SU + SV * SV + 1e-20);
  for (const std::vector<int>& column : columns) {
    for (int c : column) {
      double a;
      if (r.special != 0) {
        // Along the normal of the cell's north face.
        const int s = Csurfn[c];
        a = Cxvel[c] * Get(Fvec_x, s, SurfaceCapacity) + Cyvel[c] * Get(Fvec_y, s, SurfaceCapacity);
      } else {
        // Across the mean flow direction of the section.
        a = Cyvel[c] * SU * f - Cxvel[c] * SV * f;
      }
      // The vector lies in the plane of the drawing: the sideways component along the distance
      // axis, 0 across it, and the vertical velocity upward.
      out.Print("%lf 0.0 %lf   ", out.Value(a), out.Value(Czvel[c]));
    }
    if (!column.empty()) out.Print("\n");
  }

  VtkNames names;
  for (int e = 0; e < G24Count && e < kG24Capacity; ++e) {
    const G24Item& item = G24Items[e];
    out.Print("\nSCALARS ");
    SelectEntry(item);
    out.Print("%s float\n", names.Unique(ScalarName(item, ResultWriter::CrossSection)).c_str());
    out.Print("LOOKUP_TABLE default\n");
    for (int n = 0; n < static_cast<int>(columns.size()); ++n) {
      for (int c : columns[n]) {
        const double v = out.Value(SectionValue(item, c, i, r.jstart + n));
        // Magnitudes below 1e-14 are written as plain zero, so 3e-15 becomes 0.0.
        if (std::fabs(v) < 1e-14)
          out.Print("0.0 ");
        else
          out.Print("%lg ", v);
      }
      if (!columns[n].empty()) out.Print("\n");
    }
  }
  out.Close();
  SetStatusText("have written ParaCross file  ");
}
