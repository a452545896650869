// The column block of the depth-averaged solvers (one cell per water column, appended behind
// the blocks of the computational grid) and the walks that tie it to the water columns.
#pragma once

#include "control/params.h"
#include "model/blocks.h"
#include "model/cells.h"
#include "model/counts.h"

// The last block of BlockTable whose appendkind is 1; 0 when the grid has none.
int ColumnBlock();

// A block whose columns the column block stands for: an ordinary three-dimensional block
// (level 0, appendkind 0) among blocks 1 .. NoBlocks - 1.
inline bool ColumnSourceBlock(int b) {
  return b >= 1 && b < NoBlocks && b < kBlockTableSize && BlockTable[b].level == 0 && BlockTable[b].appendkind == 0;
}

// Calls fn(top) for the top cell of every water column of the column source blocks, in block
// order and, within a block, in cell number order: the order of the column block's cells.
template <class Fn>
void ForEachColumnTop(Fn fn) {
  for (int b = 1; b < NoBlocks && b < kBlockTableSize; ++b) {
    if (!ColumnSourceBlock(b)) continue;
    const BlockRecord& r = BlockTable[b];
    for (int c = r.firstcell < 1 ? 1 : r.firstcell; c <= r.lastcell && c <= NoCells; ++c)
      if (Ccellt[c] == 0) fn(c);
  }
}

// Calls fn(c) for the cells of the column from its top cell down (at most znumber + 2 cells).
template <class Fn>
void ForEachCellDown(int top, Fn fn) {
  int c = top;
  for (int n = 0; c >= 1 && c <= NoCells && n <= znumber + 2; ++n, c = Ccellb[c]) fn(c);
}
