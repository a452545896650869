/*
 * Compares the numbers of the grid with the counts and table sizes that bound them, and logs the
 * offending number before ending the run. CheckGridIndexes goes over the whole topology in one
 * pass; after it BottomCellOf can follow Ccellb without testing each number and needs to bound
 * only the length of its walk. CellColumn and CellLayerInColumn are lookups that return an answer
 * instead of ending the run, so they carry their own range tests. Everything reads the shared
 * counts and tables as they stand at the call, so a passed check holds only until the grid
 * changes.
 */
#include "grid/grid_index.h"

#include <algorithm>

#include "control/params.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/process.h"

void GridIndexError(const char* routine, const char* what, int owner, const char* kind, int value,
                    int hi) {
  Log("Grid error in %s: %s %d refers to %s %d, outside 0 to %d\n", routine, what, owner, kind,
      value, hi);
  EndProcess(-1);
}

namespace {

// Element 0 is part of the capacity, so the highest usable number is capacity - 1: arrays of 10
// elements accept counts 0 to 9. With a capacity of 0 even a count of 0 is refused, since no
// element 0 exists.
void CheckCount(const char* routine, const char* name, int count, int capacity) {
  if (count < 0 || count > capacity - 1) {
    Log("Grid error in %s: %s = %d, the arrays hold 0 to %d\n", routine, name, count,
        capacity > 0 ? capacity - 1 : 0);
    EndProcess(-1);
  }
}

inline void CheckRef(const char* routine, const char* what, int owner, const char* kind, int value,
                     int hi) {
  if (value < 0 || value > hi) GridIndexError(routine, what, owner, kind, value, hi);
}

}  // namespace

void CheckGridIndexes(const char* routine) {
  // The counts must pass first: below they are both the loop ends and the upper limits of the
  // references.
  CheckCount(routine, "NoCells", NoCells, CellCapacity);
  CheckCount(routine, "NoSurfaces", NoSurfaces, SurfaceCapacity);
  CheckCount(routine, "NoPoints", NoPoints, PointCapacity);
  const int nc = NoCells, ns = NoSurfaces, np = NoPoints;
  int* const faces[6] = {Csurfs, Csurfe, Csurfn, Csurfw, Csurfb, Csurft};
  const char* const face_names[6] = {"south face of cell", "east face of cell", "north face of cell",
                                     "west face of cell", "bottom face of cell", "top face of cell"};
  int* const nbs[6] = {Ccells, Ccelle, Ccelln, Ccellw, Ccellb, Ccellt};
  const char* const nb_names[6] = {"south neighbour of cell", "east neighbour of cell",
                                   "north neighbour of cell", "west neighbour of cell",
                                   "neighbour below cell", "neighbour above cell"};
  int* const corners[8] = {Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
  for (int c = 1; c <= nc; ++c) {
    for (int k = 0; k < 6; ++k) {
      CheckRef(routine, face_names[k], c, "surface", faces[k][c], ns);
      CheckRef(routine, nb_names[k], c, "cell", nbs[k][c], nc);
    }
    for (int k = 0; k < 8; ++k) CheckRef(routine, "corner of cell", c, "point", corners[k][c], np);
  }
  int* const fpoints[4] = {Fpoint1, Fpoint2, Fpoint3, Fpoint4};
  for (int s = 1; s <= ns; ++s) {
    CheckRef(routine, "Fcell1 of surface", s, "cell", Fcell1[s], nc);
    CheckRef(routine, "Fcell2 of surface", s, "cell", Fcell2[s], nc);
    for (int k = 0; k < 4; ++k) CheckRef(routine, "corner of surface", s, "point", fpoints[k][s], np);
  }
}

bool InStructuredTables(int i, int j) { return i >= 0 && i < StructRows && j >= 0 && j < StructCols; }

int ColumnBottomCell(const char* routine, int i, int j) {
  if (!InStructuredTables(i, j)) {
    Log("Grid error in %s: column (%d, %d) lies outside the grid of %d x %d points\n", routine, i, j,
        StructRows - 2, StructCols - 2);
    EndProcess(-1);
  }
  // The test below is a negated in-range test so that a NaN, which fails both comparisons, is
  // refused too. Its open limits admit just the values that truncate into 0 to NoCells: with 100
  // cells, 100.9 gives cell 100 and -0.5 gives 0, while 101 ends the run.
  const double v = zval[i][j][0];
  // Compare as a double first: a huge or non-finite level must not be converted to int.
  if (!(v > -1.0 && v < static_cast<double>(NoCells) + 1.0)) {
    Log("Grid error in %s: bottom cell %g of column (%d, %d) outside 0 to %d\n", routine, v, i, j,
        NoCells);
    EndProcess(-1);
  }
  const int c = static_cast<int>(v);
  // A result of 0 means a column without cells; BuildColumnLevel skips such a column.
  return c > 0 ? c : 0;
}

int ColumnWalkLimit() { return znumber + 2; }

void ColumnWalkError(const char* routine, int first_cell) {
  Log("Grid error in %s: the column of cell %d has more than %d cells (a broken neighbour chain)\n",
      routine, first_cell, ColumnWalkLimit());
  EndProcess(-1);
}

// `block` itself is not tested here and must already be a valid record number. An empty range
// passes: istart 5 with iend 4 is accepted, iend 3 is not.
void CheckBlockColumns(const char* routine, int block) {
  const BlockRecord& r = BlockTable[block];
  const int imax = StructRows - 2, jmax = StructCols - 2;
  if (r.istart < 1 || r.jstart < 1 || r.iend > imax || r.jend > jmax || r.iend < r.istart - 1 ||
      r.jend < r.jstart - 1) {
    Log("Grid error in %s: block %d has columns i %d to %d, j %d to %d, outside 1 to %d, 1 to %d\n",
        routine, block, r.istart, r.iend, r.jstart, r.jend, imax, jmax);
    EndProcess(-1);
  }
}

// Returns the count so that a caller can use it directly as a loop end, as BuildGridLevels does.
int CheckedNoBlocks(const char* routine) {
  if (NoBlocks < 0 || NoBlocks > kBlockTableSize - 1) {
    Log("Grid error in %s: %d blocks, the block table holds 1 to %d\n", routine, NoBlocks,
        kBlockTableSize - 1);
    EndProcess(-1);
  }
  return NoBlocks;
}

// A `c` of 0 or less comes back unchanged.
int BottomCellOf(const char* routine, int c) {
  const int limit = ColumnWalkLimit();
  int n = 0;
  while (c > 0 && Ccellb[c] > 0) {
    if (++n > limit) ColumnWalkError(routine, c);
    c = Ccellb[c];
  }
  return c;
}

// Grid column (i, j) of cell c: from its bed cell where the bed cells know their column, else
// from the generator's table of the cells of every column and level; false when neither has it.
bool CellColumn(int c, int* i, int* j) {
  // Without bed-cell tables, or with a column number of 0 in them, the search falls through to the
  // level table.
  const int b = Cbedcell ? Cbedcell[c] : 0;
  if (Bkooi && Bkooj && b >= 1 && b <= NoBedCells && Bkooi[b] > 0 && Bkooj[b] > 0) {
    *i = Bkooi[b];
    *j = Bkooj[b];
    return true;
  }
  // Empty table entries hold 0, so a cell number of 0 would match the first empty column.
  if (!LevelCellTable || c < 1) return false;
  // The ranges are clamped to the table because they have not been through CheckBlockColumns here.
  // The first match wins, and a coarse cell entered by BuildGridLevels yields the column it is
  // anchored on.
  for (int bl = 1; bl <= NoBlocks; ++bl) {
    const BlockRecord& r = BlockTable[bl];
    for (int ci = std::max(r.istart, 0); ci <= std::min(r.iend, StructRows - 1); ++ci)
      for (int cj = std::max(r.jstart, 0); cj <= std::min(r.jend, StructCols - 1); ++cj)
        for (int k = 0; k < LevelTableDepth; ++k)
          if (LevelCellTable[ci][cj][k] == c) {
            *i = ci;
            *j = cj;
            return true;
          }
  }
  return false;
}

// Counts down from c first, then continues the same count upward: for the second cell of five, one
// step down gives layer 2 and three steps up give 5 cells. A neighbour number outside 1 to NoCells
// simply ends a walk, but c itself must be valid.
int CellLayerInColumn(int c, int* cells) {
  int layer = 1;
  for (int x = Ccellb[c]; x >= 1 && x <= NoCells && layer <= NoCells; x = Ccellb[x]) ++layer;
  int n = layer;
  for (int x = Ccellt[c]; x >= 1 && x <= NoCells && n <= NoCells; x = Ccellt[x]) ++n;
  *cells = n;
  return layer;
}
