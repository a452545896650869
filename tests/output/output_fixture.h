// In-process cases for the output tests: a channel grid read into a fresh model state in a
// new case directory.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "common/batch.h"
#include "common/channel_case.h"
#include "control/kread.h"
#include "control/params.h"
#include "grid/read_unstruc.h"
#include "model/arrays.h"
#include "model/runstate.h"

class OutputCase : public ::testing::Test {
 protected:
  // Reads the channel with the extra control lines; the grid is in memory afterwards.
  void LoadChannel(const ChannelCase& c, const std::string& extra = "",
                   const std::map<std::string, std::string>& files = {}) {
    LoadCase(ChannelControl(c, extra), ChannelUnstruc(c), files);
  }
  // The same with a "control" of its own; beforeGrid runs once the arrays exist, before the
  // grid is read.
  void LoadCase(const std::string& control, const std::string& unstruc,
                const std::map<std::string, std::string>& files = {}, const std::function<void()>& beforeGrid = {}) {
    dir_ = MakeTempCase("output");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    WriteFile("control", control);
    WriteFile("unstruc", unstruc);
    for (const auto& [name, text] : files) WriteFile(name, text);
    ResetState();
    kread();
    ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
    if (beforeGrid) beforeGrid();
    ASSERT_EQ(ReadUnstructure(), 0) << ReadFile("boogie");
  }
  static void ResetState() {
    ResetArrayPointers();
    ResetBlockRecords();
    NoBlocks = NoBlocksGrid = NoConnections = NoConnectionsGrid = 0;
    NoCells = NoSurfaces = NoPoints = NoBedCells = NoNestSurf = NoLinkedPairs = 0;
    MPIBlocks = 0;
    SlideOption = 0;
    RestartLoaded = 0;
    ResultFileRead = 0;
    Iter = 0;
    stimet = 0.0;
    for (auto& r : MaxResidual) r = 0.0;
  }
  // A flow field that differs in every cell and surface.
  static void FillFlow() {
    for (int c = 1; c <= NoCells; ++c) {
      Cxvel[c] = 0.5 + 0.01 * c;
      Cyvel[c] = -0.02 * c;
      Czvel[c] = 1e-3 * std::sin(c);
      Ckinen[c] = 1e-3 * (1 + c % 7);
      Cepsilon[c] = 2e-4 * (1 + c % 5);
      Cpres[c] = 100.0 * c - 3.25;
    }
    for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 12.5 * std::cos(s);
  }
  std::string Log() const { return ReadFile(dir_ + "/boogie"); }
  std::string dir_;
  // Back to the directory the test started in when it ends (the tests after it in the same
  // program wrote their files and their log in "/").
  KeepWorkingDir back_;
};

// Number of lines of a text that begin with the prefix.
inline int CountLines(const std::string& text, const std::string& prefix) {
  int n = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string::npos) end = text.size();
    if (text.compare(pos, prefix.size(), prefix) == 0) ++n;
    pos = end + 1;
  }
  return n;
}
