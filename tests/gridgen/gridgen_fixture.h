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
#include "run/run_reset.h"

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

// A second block of 5 x 3 points, 4 m by 2 m apart, whose south line lies on the north line
// (y = 4) of the block Koosurf(5, 3, 4.0, 2.0, ...): flat bed at 0, water level `surface`.
inline std::string NorthBlockKoosurf(double surface) {
  std::string north;
  char line[160];
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 3; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, 4.0 * (i - 1), 4.0 + 2.0 * (j - 1), 0.0,
                    surface);
      north += line;
    }
  return north;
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
    // The state a run starts from, as the run start puts it: a case generated after another in
    // the same process inherits none of its grid, marks or sums.
    ResetRunState();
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

// A generation that makes no cell ends the run, its warning in "boogie", with exit code 1.
inline void ExpectNoCellsEndTheRun() {
  EXPECT_EXIT(Unstructure(), ::testing::ExitedWithCode(1), "");
}

// The lines of the grid checks' errors (GridSoundness::checkErrors) besides those allowed:
// "Error <code> in grid for cell <c>" where allowedCell(code, c) holds (codes 100 .. 113, for
// instance, mark side faces that lead nowhere beside a column of another cell count), and
// "Grid error for surface <s>, ..." where allowedSurface(s) holds.
inline std::string ErrorsBesides(const std::string& errors, bool (*allowedCell)(int code, int cell),
                                 bool (*allowedSurface)(int surface) = nullptr) {
  std::string rest;
  size_t pos = 0;
  while (pos < errors.size()) {
    size_t end = errors.find('\n', pos);
    if (end == std::string::npos) end = errors.size();
    const std::string line = errors.substr(pos, end - pos);
    int code = 0, cell = 0, surface = 0;
    const bool cellOk =
        std::sscanf(line.c_str(), "Error %d in grid for cell %d", &code, &cell) == 2 && allowedCell(code, cell);
    const bool surfaceOk = allowedSurface && std::sscanf(line.c_str(), "Grid error for surface %d,", &surface) == 1 &&
                           allowedSurface(surface);
    if (!cellOk && !surfaceOk) rest += line + "\n";
    pos = end + 1;
  }
  return rest;
}
inline bool UnequalColumnCode(int code, int) { return code >= 100 && code <= 113; }
// Cell c and its neighbour on the side of code 1 (S), 2 (N), 3 (W) or 4 (E) name each other,
// but on sides that are not opposite: a link across a corner where two sides of the grid meet.
inline bool CornerLink(int code, int c) {
  int* const side[5] = {nullptr, Ccells, Ccelln, Ccellw, Ccelle};
  if (code < 1 || code > 4) return false;
  const int n = side[code][c];
  if (n < 1 || n > NoCells) return false;
  for (int* t : {Ccells, Ccelle, Ccelln, Ccellw})
    if (t[n] == c) return true;
  return false;
}
// One of the two surfaces of a linked pair of the connection pass: each names both cells, so the
// surface check finds the other surface on the far cell's side.
inline bool LinkedPairSurface(int s) {
  for (int k = 1; k <= NoLinkedPairs; ++k)
    if (LinkedPairs[k][0] == s || LinkedPairs[k][1] == s) return true;
  return false;
}
