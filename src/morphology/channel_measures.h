// Measures of the river in block 1 by its cross-sections (grid lines i from the F 368 first
// value to iend, columns jstart..jend): the channels counted as runs of active columns, and the
// mean water depth. Read by the water-surface trace and the braiding statistics.
#pragma once

// A run of columns along a cross-section that counts as one channel when it ends at least
// `minimum` columns long (an empty run never counts, even with a minimum of 0).
struct ChannelRun {
  int length = 0;
  int channels = 0;
  // One column: a growing column lengthens the run, an ending column then closes it.
  void Column(bool grows, bool ends, int minimum) {
    if (grows) ++length;
    if (ends) Close(minimum);
  }
  // The run closes (at an ending column, or at the last column of the section).
  void Close(int minimum) {
    if (length >= minimum && length > 0) ++channels;
    length = 0;
  }
};

// The first and the last cross-section of the channel measures: F 368 first value (at least
// 0) to iend of block 1, bounded by the structured tables.
int FirstChannelSection();
int LastChannelSection();
// Bed shear stress of column (i, j): 300 k of its bottom cell, 0 for a dry column (k of the
// spare cell 0 is set to 0 by the callers).
double ColumnShear(const char* routine, int i, int j);

// Mean number of channels per cross-section of block 1: along each, runs of columns whose bed
// shear stress exceeds the F 368 third value; a run ends where the stress is at or below the
// second value and counts when it is at least F 368 sixth value columns long (also at the last
// column). The count divided by the number of cross-sections (+ 1e-20).
double CountChannels();
// Mean of the positive water depths (surface minus bed level) over the grid points of
// block 1; 0 when all are dry.
double MeanWaterDepth();
