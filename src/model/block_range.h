// The close of a block once its cells are built.
#pragma once

#include "model/blocks.h"
#include "model/counts.h"

// The block's last cell, surface and point are the last ones made.
inline void CloseBlockRange(BlockRecord& r) {
  r.lastcell = NoCells;
  r.lastsurface = NoSurfaces;
  r.lastpoint = NoPoints;
}
