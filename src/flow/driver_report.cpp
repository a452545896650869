// The divergence report of the residual monitor.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "control/params.h"
#include "flow/driver_state.h"
#include "flow/monitor.h"
#include "output/output.h"
#include "grid/grid_checks.h"
#include "grid/grid_index.h"
#include "model/bedcells.h"
#include "model/blocks.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/groups.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/structured.h"
#include "model/surfaces.h"
#include "solver/active_range.h"
#include "solver/divergence_note.h"
#include "solver/residual.h"

namespace {

// A null array or a surface number outside 1 to NoSurfaces yields 0, so a report line still prints
// when a cell has no such face or an array was not made.
double SurfaceValue(const double* a, int s) { return (a && s >= 1 && s <= NoSurfaces) ? a[s] : 0.0; }

// Prints the state around DefectMaxCell. When that is no valid cell number, entry 0 of the cell
// arrays is read instead, so the lines appear anyway but describe no real cell.
void CellLines() {
  const int c = (DefectMaxCell >= 1 && DefectMaxCell <= NoCells) ? DefectMaxCell : 0;
  Log("Iter: %d, Resid: %8.2le %8.2le %8.2le %8.2le %8.2le %8.2le\n", Iter.load(), MaxResidual[1].load(), MaxResidual[2].load(),
      MaxResidual[3].load(), MaxResidual[4].load(), MaxResidual[5].load(), MaxResidual[6].load());
  Log("Cont: %14.8e, DefMax: %4.8e, U,V,W(%d): %14.8e %14.8e %14.8e\n", ContinuityDefect, DefectMax, DefectMaxCell,
      Cxvel[c], Cyvel[c], Czvel[c]);
  // Cbedcell is indexed directly below, so the location line is left out when one of these arrays
  // is missing.
  if (Bkooi && Bkooj && Cbedcell) {
    int i = 0, j = 0;
    CellColumn(c, &i, &j);
    Log("Largest residual is in cell b=%d, c=%d, i=%d, j=%d\n", Cbedcell[c], c, i, j);
  }
  if (TimeStep > 1e-8) {
    Log("Time: %lf seconds\n", stimet.load());
    // The list ends at the first group without a positive discharge: with groups 1, 2 and 4 set,
    // two lines are printed.
    for (int g = 1; g <= 9 && GroupDischarge[g] > 0.0; ++g) Log("Water discharge (l/s), group %d: %lf\n", g, GroupDischarge[g]);
  }
  Log("Debugging information: Cell height: %lf meters\n", 2.0 * Ckdist[c]);
  Log("Horizontal cell distances: %lf %lf meters\n", 2.0 * Cidist[c], 2.0 * Cjdist[c]);
  Log("Roughness %lf meters, Neighbour cells (wsentb): %d %d %d %d %d %d\n", Croughness[c], Ccellw[c], Ccells[c], Ccelle[c],
      Ccelln[c], Ccellt[c], Ccellb[c]);
  Log("Neighbour areas (wsen): %lf %lf %lf %lf\n", SurfaceValue(Fareas, Csurfw[c]), SurfaceValue(Fareas, Csurfs[c]),
      SurfaceValue(Fareas, Csurfe[c]), SurfaceValue(Fareas, Csurfn[c]));
  const int b = Csurfb[c];
  Log("Bed surface vector components: %lf %lf %lf\n", SurfaceValue(Fvec_x, b), SurfaceValue(Fvec_y, b), SurfaceValue(Fvec_z, b));
  Log("Bed area components: %lf %lf %lf\n", SurfaceValue(Fareax, b), SurfaceValue(Fareay, b), SurfaceValue(Faz, b));
}

// Inclination of a face against the horizontal, in degrees (0 for a horizontal layer face).
double Inclination(int s) {
  // Written as a negated comparison so that an area that is not a number is turned away along with
  // zero, before the division.
  if (s < 1 || s > NoSurfaces || !(Fareas[s] > 0.0)) return 0.0;
  // Rounding can lift the ratio just above 1, where acos has no value; the clamp prevents that. A
  // vertical component of 0.5 on an area of 1 gives 60 degrees, whichever way the face points.
  return std::acos(std::clamp(std::fabs(Faz[s]) / Fareas[s], 0.0, 1.0)) * 180.0 / M_PI;
}

// The cell whose share of the residual of equation eq is largest in the per-cell residual
// field, 0 when the field is missing or holds no imbalance.
int LargestResidualCell(int eq) {
  const double* field = ResidualField(eq);
  if (!field) return 0;
  int cell = 0;
  double largest = 0.0;
  // The active range is cut to the valid cell numbers. The strict comparison keeps the lowest cell
  // number among equals and passes over values that are not numbers.
  for (int c = std::max(FirstCell, 1); c <= std::min(LastCell, NoCells); ++c) {
    const double r = std::fabs(field[c]);
    if (r > largest) {
      largest = r;
      cell = c;
    }
  }
  return cell;
}

// Drops the item silently when the list is full or its count is negative, so that the write stays
// inside G24Items.
void AddItem(char letter, int level) {
  if (G24Count < 0 || G24Count >= kG24Capacity) return;
  G24Items[G24Count] = G24Item{level, 0, 0, letter};
  ++G24Count;
}

}  // namespace

// Takes the equation with the largest residual first and then the cell that contributes most to
// it, and logs that cell's position, neighbours and shape. Nothing is logged when no cell can be
// named.
void ReportStalledCell() {
  int eq = 0;
  LargestResidual(&eq);
  int c = eq >= 1 ? LargestResidualCell(eq) : 0;
  // Without a usable per-cell field the cell of the largest mass defect stands in, reported under
  // equation 4, the pressure correction.
  if (c == 0 && DefectMaxCell >= 1 && DefectMaxCell <= NoCells) {
    eq = 4;
    c = DefectMaxCell;
  }
  if (c == 0) return;
  static const char* const kNames[7] = {"", "U", "V", "W", "pressure correction", "k", "epsilon"};
  int i = 0, j = 0;
  CellColumn(c, &i, &j);
  int cells = 1;
  const int layer = CellLayerInColumn(c, &cells);
  const double residual = ResidualField(eq) ? ResidualField(eq)[c] : 0.0;
  Log("Largest residual of the %s equation in cell %d (column i=%d, j=%d, cell %d of %d from the bed): %e\n",
      kNames[eq], c, i, j, layer, cells, residual);
  Log("Neighbour cells (wsentb): %d %d %d %d %d %d\n", Ccellw[c], Ccells[c], Ccelle[c], Ccelln[c], Ccellt[c],
      Ccellb[c]);
  Log("Neighbour areas (wsen): %lf %lf %lf %lf\n", SurfaceValue(Fareas, Csurfw[c]), SurfaceValue(Fareas, Csurfs[c]),
      SurfaceValue(Fareas, Csurfe[c]), SurfaceValue(Fareas, Csurfn[c]));
  Log("Cell height %lf m, volume %lf m3, bottom and top faces inclined at %.1f and %.1f degrees\n", 2.0 * Ckdist[c],
      Cvolume[c], Inclination(Csurfb[c]), Inclination(Csurft[c]));
}

void ReportDivergence() {
  // The equation that ran away, taken before the output files are written.
  int eq = 0;
  const double largest = LargestResidual(&eq);
  CellLines();
  // The option is raised to 2 before the three writers run and is left at 2 afterwards.
  if (F257Option > 0) {
    F257Option = 2;
    WriteUnstruc();
    WriteAlldataNumbered();
    WriteFailureOutputFiles();
  }
  // A list the case already holds is kept; the nine default letters go in just when it is empty.
  if (G24Count == 0)
    for (char letter : {'y', 'v', 'm', 'p', 's', 'u', 'w', 'i', 'z'}) AddItem(letter, 0);
  // Added behind a list of either origin: after the nine default items the count becomes 11.
  if (F153Option == 1 && G24Count <= 294) {
    AddItem('R', 1);
    AddItem('K', 1);
  }
  // Set before the writer is called, and not put back here.
  ResultFormat = 91;
  WriteFailureOutputFiles();
  // The plan file just written, by the name it got (numbered when the dispatcher writes it).
  if (!LastPlanViewFile().empty())
    Log("Please look at the %s file to find out where the problem is\n\n", LastPlanViewFile().c_str());
  CheckGridConnectivity();
  // Uses the equation and residual saved on entry, so the file writing and grid check in between
  // cannot change the cause that is named.
  LogDivergenceSentence(RunawayResidualCause(eq, largest));
}
