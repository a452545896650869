// Index guards of the grid routines. A cell, surface, point or bed-cell number outside its
// count is a fault of the grid: it is reported in "boogie" and the run ends with exit code -1,
// before any array is addressed with it. Column walks are bounded as well.
#pragma once

#include "model/cells.h"

// Logs "Grid error in <routine>: <what> <owner> refers to <kind> <value>, outside 0 to <hi>"
// and ends the process with exit code -1.
[[noreturn]] void GridIndexError(const char* routine, const char* what, int owner, const char* kind,
                                 int value, int hi);

// Checks that every number of the unstructured topology lies in its table: the counts within
// the capacities, every neighbour and Fcell1/Fcell2 in 0..NoCells, every face in
// 0..NoSurfaces, every corner point in 0..NoPoints. Ends the process with -1 on the first
// number outside (element 0 is the spare element that stands for "none").
void CheckGridIndexes(const char* routine);

// The bottom-cell number of column (i, j) (zval[i][j][0] truncated), checked against the
// cell count; (i, j) must lie inside the structured tables.
int ColumnBottomCell(const char* routine, int i, int j);

// True when (i, j) addresses an element of the [i][j] tables (margins included).
bool InStructuredTables(int i, int j);

// The longest column walk: a column has at most znumber + 2 cells. A walk that goes on
// is a loop or a broken neighbour chain in the grid.
int ColumnWalkLimit();
[[noreturn]] void ColumnWalkError(const char* routine, int first_cell);

// Checks the column ranges of a computational block against the structured tables:
// 1 <= istart, iend <= inumber, the same for j, and ranges that are not reversed (an empty
// block has iend = istart - 1). Ends the process with -1 otherwise.
void CheckBlockColumns(const char* routine, int block);

// NoBlocks checked against the block table (records 1..99); ends the process with -1 otherwise.
int CheckedNoBlocks(const char* routine);

// Calls f(c) for every cell of a column, from cell `bottom` upward along Ccellt; returns the
// number of cells. Ends the process with -1 when the column is longer than ColumnWalkLimit().
// The neighbour numbers must have passed CheckGridIndexes.
template <class F>
int WalkColumnUp(const char* routine, int bottom, F&& f) {
  const int limit = ColumnWalkLimit();
  int n = 0;
  for (int c = bottom; c > 0; c = Ccellt[c]) {
    if (++n > limit) ColumnWalkError(routine, bottom);
    f(c);
  }
  return n;
}

// The bottom cell of the column of cell c, following Ccellb (bounded like WalkColumnUp).
int BottomCellOf(const char* routine, int c);

// Grid column (i, j) of cell c: from its bed cell where the bed cells know their column, else
// from the generator's table of the cells of every column and level; false when neither has it.
bool CellColumn(int c, int* i, int* j);

// Place of cell c in its column: returns its layer counted from the bed (1 = the bottom cell)
// and gives the number of cells of the column in `cells`; the walks stop after NoCells steps.
int CellLayerInColumn(int c, int* cells);
