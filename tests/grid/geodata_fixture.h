// The bed-point tests: each test in a directory of its own, so that only its bed-point file
// exists, with no points loaded and the control values at their defaults.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "common/batch.h"
#include "common/boxgrid.h"
#include "grid/geodata.h"

class GeodataCase : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestControls();
    dir_ = MakeTempCase("geodata");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    NoGeoPoints = 0;
  }
  void TearDown() override { (void)chdir(TestDir().c_str()); }
  std::string BedLog() const { return ReadFile(dir_ + "/boogie.bed"); }
  std::string dir_;
};
