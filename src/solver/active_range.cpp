#include "solver/active_range.h"

#include "control/params.h"
#include "model/arrays.h"
#include "model/sediment_options.h"

void SetActiveRange() {
  if (NoGridLevels != 0) return;
  const bool last_special =
      NoBlocks >= 1 && NoBlocks < kBlockTableSize && BlockTable[NoBlocks].special > 0;
  const bool last_flag_zero =
      NoBlocks < 1 || NoBlocks >= kBlockTableSize || BlockTable[NoBlocks].special == 0;
  if (G25Count == 0 && (WaterOnly() || last_flag_zero)) {
    FirstCell = 1;
    LastCell = NoCells;
    FirstSurface = 1;
    LastSurface = NoSurfaces;
  } else if (last_special && !(G25Count >= NoBlocks && G25Flags[NoBlocks] > 0)) {
    // Every block but the appended last one, unless the G 25 list asks for that block itself:
    // the slide step selects its soil block so, and a case whose only block is the soil block
    // would otherwise get an empty range and compute nothing.
    const BlockRecord& before = BlockTable[NoBlocks - 1];
    FirstCell = 1;
    LastCell = NoBlocks >= 2 ? before.lastcell : 0;
    FirstSurface = 1;
    LastSurface = NoBlocks >= 2 ? before.lastsurface : 0;
  } else if (G25Count > 0) {
    int fc = NoCells, lc = 1, fs = NoSurfaces, ls = 1;
    const int n = G25Count < kBlockTableSize ? G25Count : kBlockTableSize - 1;
    for (int b = 1; b <= n; ++b) {
      if (G25Flags[b] <= 0) continue;
      const BlockRecord& r = BlockTable[b];
      if (r.firstcell < fc) fc = r.firstcell;
      if (r.lastcell > lc) lc = r.lastcell;
      if (r.firstsurface < fs) fs = r.firstsurface;
      if (r.lastsurface > ls) ls = r.lastsurface;
    }
    FirstCell = fc;
    LastCell = lc;
    FirstSurface = fs;
    LastSurface = ls;
  }
}

void SetChunkSizes() {
  if (NoThreads <= 0) return;
  CellChunkSize = (LastCell - FirstCell + 1) / NoThreads;
  SurfaceChunkSize = (LastSurface - FirstSurface + 1) / NoThreads;
}

void ChunkBySize(int first, int last, int nchunks, int size, int chunk, int* from, int* to) {
  *from = first + (chunk - 1) * size;
  *to = chunk >= nchunks ? last : first + chunk * size - 1;
}
