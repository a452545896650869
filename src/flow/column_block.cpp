/*
 * Searches the block table from its end, clamped to the table size.
 */
#include "flow/column_block.h"

int ColumnBlock() {
  for (int b = NoBlocks < kBlockTableSize ? NoBlocks : kBlockTableSize - 1; b >= 1; --b)
    if (BlockTable[b].appendkind == 1) return b;
  return 0;
}
