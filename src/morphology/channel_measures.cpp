/*
 * Walks the cross-sections of block 1, feeding each column's bed shear to a run counter to get
 * channels per section; a separate pass over the grid points averages the positive depths.
 */
#include "morphology/channel_measures.h"

#include <algorithm>

#include "control/params.h"
#include "grid/grid_index.h"
#include "model/arrays.h"

int FirstChannelSection() { return std::max(F368_1, 0); }
int LastChannelSection() { return std::min(BlockTable[1].iend, StructRows - 1); }

double ColumnShear(const char* routine, int i, int j) { return 300.0 * Ckinen[ColumnBottomCell(routine, i, j)]; }

double CountChannels() {
  if (NoBlocks < 1 || !zval || !Ckinen) return 0.0;
  const BlockRecord& r = BlockTable[1];
  Ckinen[0] = 0.0;
  int channels = 0, sections = 0;
  for (int i = FirstChannelSection(); i <= LastChannelSection(); ++i) {
    ++sections;
    ChannelRun run;
    for (int j = r.jstart; j <= r.jend; ++j) {
      const double tau = ColumnShear("CountChannels", i, j);
      // Stress between the two limits neither lengthens nor ends a run: with limits 1 and 2,
      // stresses 3, 1.5, 3, 0.5 close one run of length 2.
      run.Column(tau > F368_3, tau <= F368_2, F368_6);
    }
    run.Close(F368_6);
    channels += run.channels;
  }
  return channels / (sections + 1e-20);
}

double MeanWaterDepth() {
  if (NoBlocks < 1 || !zval) return 0.0;
  const BlockRecord& r = BlockTable[1];
  double sum = 0.0;
  int n = 0;
  // Starts one grid line early because a column's corners lie on lines i - 1 and i.
  for (int i = std::max(r.istart - 1, 0); i <= r.iend; ++i)
    for (int j = std::max(r.jstart - 1, 0); j <= r.jend; ++j) {
      const double d = zval[i][j][znumber] - zval[i][j][1];
      if (d > 0.0) {
        sum += d;
        ++n;
      }
    }
  return sum / (n + 1e-20);
}
