// In-process cases for the grid tests: a fresh directory with "control" and side files,
// the control read and the model arrays created anew.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <functional>
#include <string>

#include "common/batch.h"
#include "control/kread.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/runstate.h"

class GridCase : public ::testing::Test {
 protected:
  // Writes the files, reads "control" and allocates the arrays in a new case directory.
  // preset runs before the reading: options whose data sets this build does not read yet.
  void Load(const std::string& control, const std::map<std::string, std::string>& files = {},
            void (*preset)() = nullptr) {
    if (home_.empty()) {
      char cwd[4096];
      if (getcwd(cwd, sizeof cwd)) home_ = cwd;
    }
    dir_ = MakeTempCase("grid");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    WriteFile("control", control);
    for (const auto& [name, text] : files) WriteFile(name, text);
    ResetArrayPointers();
    ResetBlockRecords();
    NoBlocks = NoBlocksGrid = NoConnections = 0;
    NoCells = NoSurfaces = NoPoints = NoBedCells = NoNestSurf = NoLinkedPairs = 0;
    ResetPendingOptions();
    if (preset) preset();
    kread();
    if (preset) preset();
    ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
  }
  // Defaults of the options the tests set directly (their data sets may not be read yet, so
  // a value set by one test must not reach the next).
  static void ResetPendingOptions() {
    SlideOption = 0;
    F249_1 = 0;
    F399_1 = 0;
    F450_1 = 0;
    F450_2 = 0.0;
    F354_1 = F354_2 = 0;
    F349_1 = 0;
    F518_1 = 0;
    F147_1 = 20;
    F147Option2 = 2;
    F147_3 = 2;
    F147_4 = 0.2;
    F147_5 = 1.0;
    F147_6 = 1.0;
    F490_1 = 1;
    F490_2 = 0.2;
    F417Option = 0;
    F339Option = 0;
    F261Option = 0;
    F261_2 = 0.5;
    MPIBlocks = 0;
    RefCellNo = RefCellNo2 = RefGroup = 0;
    iPres = jPres = 0;
  }
  // Back to the directory the test started in (other fixtures keep their files there).
  void TearDown() override {
    if (!home_.empty()) (void)chdir(home_.c_str());
  }
  std::string Log() const { return ReadFile(dir_ + "/boogie"); }
  // One block of columns istart..iend x jstart..jend (firstbed, lastbed unset).
  static void SetBlock(int b, int istart, int iend, int jstart, int jend) {
    BlockTable[b].istart = istart;
    BlockTable[b].iend = iend;
    BlockTable[b].jstart = jstart;
    BlockTable[b].jend = jend;
    if (NoBlocks < b) NoBlocks = b;
  }

  std::string dir_;
  std::string home_;
};

// The log "boogie" of the current directory, for the message of a death test.
std::string CurrentLog();
