// The block table: structured blocks of the grid and the appended column and level blocks.
#pragma once

struct BlockRecord {
  int istart;      // first column index i
  int iend;        // last column index i
  int jstart;      // first column index j
  int jend;        // last column index j
  int firstbed;    // first and last bed cell
  int lastbed;
  int level;       // nesting level: 0 main block, 1 and above nested
  int appendkind;  // 0 computational grid, 1 column block, 2 multigrid level block
  int ownlevels;   // 1: vertical grid from nlayers, height and toplevel
  int nlayers;
  int gridlevel;   // 0 computational grid, 2 and above an appended level
  int active;
  int visible;
  int special;     // slide or groundwater block (the last block)
  int editorflag1;
  int editorflag2;
  int refsearch;   // searched for the reference cells of G 6 and G 62
  int firstcell;
  int lastcell;
  int firstsurface;
  int lastsurface;
  int firstpoint;
  int lastpoint;
  double height;
  double toplevel;
};

struct BlockConnection {
  int ia;  // i of the first point
  int ib;  // i of the second point
  int ja;  // j of the first point
  int jb;  // j of the second point
  int blocka;
  int blockb;
};

constexpr int kBlockTableSize = 100;        // records 0..99; record 0 unused, blocks 1..99
constexpr int kBlockConnectionsSize = 200;  // records 0..199

extern BlockRecord BlockTable[kBlockTableSize];
extern BlockConnection BlockConnections[kBlockConnectionsSize];
extern int NoBlocks;           // blocks 1..NoBlocks, appended column and level blocks included
extern int NoBlocksGrid;       // blocks of the grid as read or generated
extern int NoConnections;      // records 0..NoConnections-1 in use
extern int NoConnectionsGrid;
// 1 for a block of nesting level above 0, else 0 (rewritten by the nested-boundary coupling at
// every call for blocks 1..NoBlocks).
extern int NestedBlockFlag[kBlockTableSize];

// Every record to zero, with visible = 1 (the counts are left as they are).
void ResetBlockRecords();
// Raises NoBlocks by one and returns the new block number; the record keeps what it held.
// Refused beyond record 99: logs "Error: too many blocks, at most 99\n" and returns -1.
int AppendBlockRecord();
// Appends a connection and returns its index; refused beyond record 199 (logged, -1).
int AppendBlockConnection(int ia, int ib, int ja, int jb, int blocka, int blockb);
