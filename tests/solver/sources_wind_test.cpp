// Wind stress: drag laws, the wind of the time series and the terms of the top cells.
#include <gtest/gtest.h>

#include <cmath>

#include "control/timei.h"
#include "model/capacity.h"
#include "model/runstate.h"
#include "pressure_fixture.h"
#include "solver/sources.h"

namespace {

// With NoTimeiSteps at 0 the wind comes from the constant Wind array, not from the time series.
class WindStress : public ::testing::Test {
 protected:
  void SetUp() override {
    g = PressureChannel(2, 1, 2);
    NoTimeiSteps = 0;
  }
  BoxGrid g;
};

// Law 0 is w squared up to 5.6 and above that multiplied by 1 + 1.9 (1 - 5.6 / w)^2, a factor that
// starts at 1, so there is no jump. Law 2 is tried in three speed ranges, and the unknown law 7
// returns w itself.
TEST_F(WindStress, DragLaws) {
  struct Case {
    int law;
    double w, drag;
  };
  for (const Case& k : {Case{0, 5.0, 25.0}, Case{0, 5.6, 5.6 * 5.6},
                        Case{0, 10.0, 100.0 * (1 + 1.9 * 0.44 * 0.44)}, Case{1, 10.0, 110.0},
                        Case{2, 0.25, 1.25 * 0.125}, Case{2, 4.0, 16.0}, Case{2, 20.0, 1040.0},
                        Case{7, 3.0, 3.0}}) {
    F73Option = k.law;
    EXPECT_NEAR(WindDrag(k.w), k.drag, 1e-12) << k.law << " " << k.w;
  }
}

TEST_F(WindStress, SurfaceStressOfTenMetresPerSecond) {
  F73Option = 0;
  Wind[0] = 10.0;
  Wind[1] = 0.6;
  Wind[2] = 0.8;
  const int top = g.Cell(1, 1, 2), low = g.Cell(1, 1, 1);
  const double D = 100.0 * (1 + 1.9 * 0.44 * 0.44);
  AddWindStress(1);
  EXPECT_NEAR(Csource[top], 0.6 * 0.0012 * D * 2.0, 1e-12);  // top face 2 m2
  EXPECT_DOUBLE_EQ(Csource[low], 0.0);
  // The source still holds the first call's term, so the direction parts add up: 0.6 + 0.8 = 1.4.
  AddWindStress(2);
  EXPECT_NEAR(Csource[top], 1.4 * 0.0012 * D * 2.0, 1e-12);
  AddWindStress(5);
  EXPECT_DOUBLE_EQ(Cap[top], 1e30);
  // With Cap at 1e30 the cell value is fixed at Csource / Cap, so the ratio is tested.
  EXPECT_NEAR(Csource[top] / Cap[top], 1.9999799999999998e-06 * D, 1e-15);
  for (int c = 1; c <= NoCells; ++c) Csource[c] = Cap[c] = 0.0;
  AddWindStress(4);
  AddWindStress(3);
  for (int c = 1; c <= NoCells; ++c) EXPECT_DOUBLE_EQ(Csource[c] + Cap[c], 0.0);
}

TEST_F(WindStress, SeriesOfOneStepGivesItsWind) {
  ASSERT_GE(TimeiCapacity, 2);
  NoTimeiSteps = 1;
  TimeiTime[0] = 0.0;
  TimeiWind[0][0] = 8.0;
  TimeiWind[0][1] = 0.0;
  TimeiWind[0][2] = -1.0;
  double w, dx, dy;
  // One hour lies past the only entry, whose wind must hold without interpolation.
  stimet = 3600.0;
  CurrentWind(&w, &dx, &dy);
  EXPECT_DOUBLE_EQ(w, 8.0);
  EXPECT_DOUBLE_EQ(dy, -1.0);
  NoTimeiSteps = 2;
  TimeiTime[1] = 100.0;
  TimeiWind[1][0] = 4.0;
  // A quarter of the way from 0 to 100 gives 0.75 * 8 + 0.25 * 4 = 7.
  stimet = 25.0;
  CurrentWind(&w, &dx, &dy);
  EXPECT_NEAR(w, 0.75 * 8.0 + 0.25 * 4.0, 1e-12);
  // SetUp does not reset stimet, so the test does.
  stimet = 0.0;
  NoTimeiSteps = 0;
}

}  // namespace
