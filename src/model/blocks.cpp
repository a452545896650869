/*
 * Keeps blocks and connections in fixed tables, each with a running count that appending raises; a
 * full table is logged and left unchanged.
 */
#include "model/blocks.h"

#include <cstring>

#include "model/log.h"

BlockRecord BlockTable[kBlockTableSize];
BlockConnection BlockConnections[kBlockConnectionsSize];
int NoBlocks = 0;
int NoBlocksGrid = 0;
int NoConnections = 0;
int NoConnectionsGrid = 0;
int NestedBlockFlag[kBlockTableSize] = {};

void ResetBlockRecords() {
  std::memset(BlockTable, 0, sizeof(BlockTable));
  // Must follow the memset, which clears visible too.
  for (BlockRecord& b : BlockTable) b.visible = 1;
}

int AppendBlockRecord() {
  if (NoBlocks < 0) NoBlocks = 0;
  if (NoBlocks >= kBlockTableSize - 1) {
    Log("Error: too many blocks, at most %d\n", kBlockTableSize - 1);
    return -1;
  }
  // Pre-increment, since blocks count from 1: the first call on an empty table returns 1.
  return ++NoBlocks;
}

int AppendBlockConnection(int ia, int ib, int ja, int jb, int blocka, int blockb) {
  if (NoConnections < 0) NoConnections = 0;
  if (NoConnections >= kBlockConnectionsSize) {
    Log("Error: too many block connections, at most %d\n", kBlockConnectionsSize);
    return -1;
  }
  BlockConnection& c = BlockConnections[NoConnections];
  c.ia = ia;
  c.ib = ib;
  c.ja = ja;
  c.jb = jb;
  c.blocka = blocka;
  c.blockb = blockb;
  // Post-increment returns the index just filled, starting at 0.
  return NoConnections++;
}
