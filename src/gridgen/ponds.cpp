// Ponds: wet columns of block 1 that the water cannot reach from the inflow and outflow
// boundaries (water left in bed depressions behind dry land) are emptied before the cells are
// built. The connection spreads from the deep enough columns at the discharge-group
// boundaries through neighbouring columns with cells.
#include <algorithm>

#include "control/params.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "model/arrays.h"
#include "model/runstate.h"

using namespace gridgen;

// PondMark1[i][j]: the edge between columns (i, j) and (i + 1, j), on grid line i from point
// (i, j - 1) to point (i, j); PondMark2[i][j]: the edge between columns (i, j) and (i, j + 1),
// on grid line j from point (i - 1, j) to point (i, j). An edge is open when one of its end
// points is wet.
void FlagPondGridLines() {
  if (!PondMark1 || !PondMark2) return;
  for (int i = 0; i <= inumber + 1 && i < StructRows; ++i)
    for (int j = 0; j <= jnumber + 1 && j < StructCols; ++j) PondMark1[i][j] = PondMark2[i][j] = 0;
  if (NoBlocks < 1) return;
  const BlockRecord& r = BlockTable[1];
  // Every edge of a column of block 1: those between two of its columns, its last row and
  // line included, and those leading out of it at its last row and line.
  for (int j = r.jstart; j <= r.jend; ++j)
    for (int i = r.istart; i <= r.iend; ++i) {
      if (!InTables(i, j)) continue;
      PondMark1[i][j] = WetEdge(i, j - 1, i, j) ? 1 : 0;
      PondMark2[i][j] = WetEdge(i - 1, j, i, j) ? 1 : 0;
    }
}

namespace {

bool EdgeOpen(int** map, int i, int j) { return InTables(i, j) && map[i][j] == 1; }

int BedCell(int i, int j) {
  if (!InTables(i, j)) return 0;
  const int b = BedCellOf[i][j];
  return b >= 1 && b <= NoBedCells && b < BedCellCapacity ? b : 0;
}

// Marks the four side neighbours of a marked column that have cells (across an open edge
// when the maps are in use).
void Spread(int i, int j, bool maps) {
  const int b = BedCell(i, j);
  if (b == 0 || Bponds[b] != 1) return;
  struct Step {
    int ni, nj;
    int** map;
    int mi, mj;
  };
  const Step steps[4] = {{i + 1, j, PondMark1, i, j},
                         {i - 1, j, PondMark1, i - 1, j},
                         {i, j + 1, PondMark2, i, j},
                         {i, j - 1, PondMark2, i, j - 1}};
  for (const Step& s : steps) {
    const int nb = BedCell(s.ni, s.nj);
    if (nb == 0 || !HasCells(s.ni, s.nj)) continue;
    if (maps && !EdgeOpen(s.map, s.mi, s.mj)) continue;
    Bponds[nb] = 1;
  }
}

}  // namespace

void removePonds() {
  SetStatusText("Function removePonds");
  if (NoBlocks < 1 || !Bponds || !Bdepth || !BedCellOf) {
    SetStatusText("End removePonds");
    return;
  }
  // Without listed bed cells of group 1 there is nothing to start from.
  if (DischargeGroups[1].bedcells[0] <= 0) {
    SetStatusText("End removePonds");
    return;
  }
  const int nb = std::min(NoBedCells, BedCellCapacity - 1);
  for (int b = 0; b <= nb; ++b) Bponds[b] = 0;
  const BlockRecord& r = BlockTable[1];
  for (int j = r.jstart; j <= r.jend; ++j)
    for (int i = r.istart; i <= r.iend; ++i)
      if (const int b = BedCell(i, j)) Bdepth[b] = MeanDepth(i, j);
  // The groups' bed cells, each read within its list.
  auto forListed = [nb](auto f) {
    for (int g = 1; g <= 9; ++g) {
      const DischargeGroup& grp = DischargeGroups[g];
      if (grp.surfaces <= 0) continue;
      const int n = std::min(grp.bedcells[0], kGroupMaxBedCells - 1);
      for (int k = 1; k <= n; ++k) {
        const int b = grp.bedcells[k];
        if (b >= 1 && b <= nb) f(b);
      }
    }
  };
  double deepest = -1e7;
  forListed([&](int b) { deepest = std::max(deepest, Bdepth[b]); });
  const double t = deepest * F491_1;
  forListed([&](int b) {
    if (t < 0.01 || Bdepth[b] > t) Bponds[b] = 1;
  });
  const bool maps = F394Option > 1000 && PondMark1 && PondMark2;
  const int passes = F394Option > 1000 ? F394Option - 1000 : F394Option;
  for (int p = 0; p < passes; ++p) {
    for (int j = r.jstart; j <= r.jend; ++j)
      for (int i = r.istart; i <= r.iend; ++i) Spread(i, j, maps);
    for (int j = r.jend; j >= r.jstart; --j)
      for (int i = r.iend; i >= r.istart; --i) Spread(i, j, maps);
  }
  for (int j = r.jstart; j <= r.jend; ++j)
    for (int i = r.istart; i <= r.iend; ++i)
      if (Bponds[BedCell(i, j)] == 0) NoCellsColumn[i][j] = 0;
  SetStatusText("End removePonds");
}
