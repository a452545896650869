// In-process grid generation: a fresh case directory with "control" and "koosurf", the
// control read and the model arrays made anew.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "common/batch.h"
#include "control/kread.h"
#include "control/params.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/runstate.h"

// A straight channel of ni x nj grid points, dx by dy apart, bed falling by `drop` per grid
// line in i; the water depth at point (i, j) is depth(i, j).
template <class Depth>
std::string Koosurf(int ni, int nj, double dx, double dy, double drop, Depth depth) {
  std::string text;
  char line[200];
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const double bed = 2.0 - (i - 1) * drop;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, (i - 1) * dx, (j - 1) * dy,
                    bed, bed + depth(i, j));
      text += line;
    }
  return text;
}
// The example channel: 20 x 6 points, 16 m by 2 m, slope 1/1024, 1 m deep.
inline std::string ChannelKoosurf() {
  return Koosurf(20, 6, 16.0, 2.0, 16.0 / 1024.0, [](int, int) { return 1.0; });
}

class GridgenCase : public ::testing::Test {
 protected:
  void Load(const std::string& control, const std::string& koosurf) {
    if (home_.empty()) {
      char cwd[4096];
      if (getcwd(cwd, sizeof cwd)) home_ = cwd;
    }
    dir_ = MakeTempCase("gridgen");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    WriteFile("control", control);
    if (!koosurf.empty()) WriteFile("koosurf", koosurf);
    ResetArrayPointers();
    ResetBlockRecords();
    NoBlocks = NoBlocksGrid = NoConnections = 0;
    NoCells = NoSurfaces = NoPoints = NoBedCells = NoNestSurf = NoLinkedPairs = 0;
    MPIBlocks = 0;
    kread();
    ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
  }
  void TearDown() override {
    if (!home_.empty()) (void)chdir(home_.c_str());
  }
  std::string Log() const { return ReadFile(dir_ + "/boogie"); }
  std::string dir_;
  std::string home_;
};

// The lines of the grid checks' errors (GridSoundness::checkErrors) other than "Error <code>
// in grid for cell ..." with a code from `allowed` (codes 100 .. 113 mark side faces that lead
// nowhere beside a column of another cell count, for instance).
inline std::string ErrorsBesides(const std::string& errors, bool (*allowed)(int code)) {
  std::string rest;
  size_t pos = 0;
  while (pos < errors.size()) {
    size_t end = errors.find('\n', pos);
    if (end == std::string::npos) end = errors.size();
    const std::string line = errors.substr(pos, end - pos);
    int code = 0, cell = 0;
    if (!(std::sscanf(line.c_str(), "Error %d in grid for cell %d", &code, &cell) == 2 && allowed(code)))
      rest += line + "\n";
    pos = end + 1;
  }
  return rest;
}
inline bool UnequalColumnCode(int code) { return code >= 100 && code <= 113; }
