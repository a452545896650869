// The equilibrium profile of suspended sediment in a uniform channel: where the profile has
// developed, the concentration over the depth follows the balance of settling and turbulent
// diffusion, w c + (nu_t / sigma) dc/dz = 0, integrated with the run's own eddy viscosity,
// and near the bed it follows the textbook Rouse profile.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "grid/grid_fixture.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "morphology/morphology_fixture.h"
#include "run/tasks.h"

using namespace morphology_test;

namespace {

// 30 m of channel, 0.2 m deep in 8 cells, 0.5 m/s. The outlet concentration is fed back to the
// inlet (F 174 second value 2): the channel acts as a part of an endless one, so the
// concentration the water carries in is the capacity of the flow.
ChannelCase RouseChannel() {
  ChannelCase c;
  c.nx = 60;
  c.ny = 1;
  c.nz = 8;
  c.dx = 0.5;
  c.dy = 0.5;
  c.depth = 0.2;
  c.discharge = 50.0;
  return c;
}

constexpr double kFall = 0.0081;  // m/s: Rouse number w / (0.4 u*) about 0.5 in this channel

class RouseProfile : public GridCase {};

TEST_F(RouseProfile, DevelopedProfileFollowsTheDiffusionBalance) {
  const ChannelCase c = RouseChannel();
  char sediment[80];
  std::snprintf(sediment, sizeof sediment, "S 1 0.0002 %g\nN 0 1 1.0\n", kFall);
  const Files flow = ConvergedFlow(c, sediment, "rouse", 8000);
  Load(Control(c, "URSX",
               std::string(sediment) + "F 37 2\nF 33 20 20\nK 1 40\nF 255 2\nF 454 100000\nF 106 0.05\nF 174 0 2\n"),
       flow);
  ASSERT_EQ(RunTaskLetter('U', 1), 0);
  ASSERT_EQ(RunTaskLetter('R', 1), 0);
  ASSERT_EQ(RunTaskLetter('S', 1), 0);
  const double sigma = F12_1;
  const BlockRecord& r = BlockTable[1];
  int checked = 0;
  for (int i = r.iend - 15; i <= r.iend - 5; i += 5) {
    const int b = BedCellOf[i][r.jstart];
    const int bottom = Bcellb[b];
    const double ustar = std::sqrt(0.3 * Ckinen[bottom]);
    const double a = Ckdist[bottom];
    const double h = c.depth;
    const double rouse = kFall / (0.4 * ustar);
    EXPECT_GT(rouse, 0.35);
    EXPECT_LT(rouse, 0.65);
    double integral = 0.0, z = a;
    int cell = bottom;
    for (int k = 1; k < c.nz; ++k) {
      const int up = Ccellt[cell];
      ASSERT_GT(up, 0);
      const double dz = Ckdist[cell] + Ckdist[up];
      // w sigma / nu_t integrated exactly with nu_t linear between the two centres (Cgammav
      // holds 1000 nu_t).
      const double n1 = Cgammav[cell] / 1000.0, n2 = Cgammav[up] / 1000.0;
      const double inverse = std::fabs(n2 - n1) > 1e-12 * n1 ? std::log(n2 / n1) / (n2 - n1) : 1.0 / n1;
      integral += kFall * sigma * dz * inverse;
      z += dz;
      cell = up;
      const double ratio = Cconc[1][cell] / Cconc[1][bottom];
      if (z <= 0.5 * h) {
        const double expected = std::exp(-integral);
        EXPECT_NEAR(ratio, expected, 0.1 * expected) << "column " << i << ", z/h " << z / h;
        ++checked;
      }
      if (z <= 0.25 * h) {
        const double textbook = std::pow((h - z) / z * a / (h - a), rouse);
        EXPECT_NEAR(ratio, textbook, 0.1 * textbook) << "column " << i << ", z/h " << z / h;
      }
    }
  }
  EXPECT_GE(checked, 9);
}

}  // namespace
