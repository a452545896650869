// The grid reader: the unstructured grid file "unstruc" with its level files.
#pragma once

// UnstrucFormat (model/shared_values.h) holds the format number of the grid file read.
#include "model/shared_values.h"

// A release of a water-quality constituent, read from the grid file.
constexpr int kReleaseCells = 100;
constexpr int kReleases = 10;
struct ConstituentRelease {
  int constituent;  // water-quality constituent m (equation 8 + m)
  int count;        // cells listed, 0 .. kReleaseCells
  double amount;
  int cells[kReleaseCells];
};
extern ConstituentRelease ConstituentReleases[kReleases];

// Reads "unstruc" (or "unstruc.mpi%d") and the level files and brings the derived state up
// to date. Returns 0 when read, 1 when the grid file cannot be opened, -1 when the arrays
// cannot be allocated, -54 / -55 when a block's j / i range does not fit G 1, -58 when a
// "koomin" or "koomink" point does not match the grid. Faulty data end the process.
int ReadUnstructure();
