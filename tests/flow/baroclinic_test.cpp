// Baroclinic forces of the temperature field on box grids with level layers: no force in
// water of one temperature, column sums of zero and opposite forces near the surface and the
// bed at a temperature front, and the buoyancy damping of W in stable stratification.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "control/params.h"
#include "flow/baroclinic.h"
#include "flow_fixture.h"
#include "model/surfaces.h"
#include "solver/active_range.h"

using namespace flow_test;

namespace {

enum Variant { kA, kB, kC, kD, kE };
std::string Name(Variant v) { return std::string(1, "ABCDE"[v]); }

// nx x ny columns of 1 m x 1 m, 4 cells of 0.5 m; temperature t(i, j, k).
template <class T>
BoxGrid Box(int nx, int ny, T temperature) {
  BoxSpec spec;
  spec.nx = nx;
  spec.ny = ny;
  spec.nz = 4;
  spec.dx = 1.0;
  spec.dy = 1.0;
  spec.depth = 2.0;
  BoxGrid g = MakeGrid(spec);
  for (int i = 1; i <= nx; ++i)
    for (int j = 1; j <= ny; ++j)
      for (int k = 1; k <= 4; ++k) Cwq[0][g.Cell(i, j, k)] = temperature(i, j, k);
  for (int c = 1; c <= NoCells; ++c) CbaroclinicI[c] = CbaroclinicJ[c] = 0.0;
  for (int s = 1; s <= NoSurfaces; ++s) Fbaroclinic[s] = 0.0;
  return g;
}

void Select(Variant v) {
  F67Option = 1;
  F40_1 = 1.0;
  F69_1 = 0;
  F69Option2 = 0;
  GridAlgorithm = 0;
  G40Count = 0;
  EquationNo = 1;
  switch (v) {
    case kA: F69Option2 = 3; break;
    case kB: F69_1 = 2; break;
    case kC: break;
    case kD: GridAlgorithm = 1200; break;
    case kE:
      F69_1 = 1;
      G40Count = 1;
      TimeStep = 1.0;
      EquationNo = 3;
      break;
  }
}

TEST(Baroclinic, UniformTemperatureGivesNoForceInAnyVariant) {
  for (Variant v : {kA, kB, kC, kD, kE}) {
    BoxGrid g = Box(4, 3, [](int, int, int) { return 15.0; });
    Select(v);
    AddBaroclinicForces();
    for (int c = 1; c <= NoCells; ++c) {
      ASSERT_NEAR(Csource[c], 0.0, 1e-9) << Name(v) << " cell " << c;
      ASSERT_EQ(Cap[c], 0.0) << Name(v);
      ASSERT_NEAR(CbaroclinicI[c], 0.0, 1e-12) << Name(v);
    }
    for (int s = 1; s <= NoSurfaces; ++s) ASSERT_NEAR(Fbaroclinic[s], 0.0, 1e-12) << Name(v);
  }
}

TEST(Baroclinic, FrontGivesOppositeForcesThatSumToZeroOverEachColumn) {
  // Warm water west of i = 2.5, cold (denser) east of it.
  for (Variant v : {kA, kC, kD}) {
    BoxGrid g = Box(4, 1, [](int i, int, int) { return i <= 2 ? 20.0 : 8.0; });
    Select(v);
    AddBaroclinicForces();
    for (int i = 1; i <= 4; ++i) {
      double sum = 0.0, scale = 0.0;
      for (int k = 1; k <= 4; ++k) {
        sum += Csource[g.Cell(i, 1, k)];
        scale += std::fabs(Csource[g.Cell(i, 1, k)]);
      }
      EXPECT_NEAR(sum, 0.0, 1e-12 * scale + 1e-12) << Name(v) << " column " << i;
    }
    // Beside the front the dense water pushes west near the bed, the light water east near
    // the surface.
    for (int i : {2, 3}) {
      EXPECT_GT(Csource[g.Cell(i, 1, 4)], 1e-3) << Name(v) << " column " << i;
      EXPECT_LT(Csource[g.Cell(i, 1, 1)], -1e-3) << Name(v) << " column " << i;
    }
  }
}

TEST(Baroclinic, LevelLayersWriteCorrectionsOfZeroColumnMean) {
  BoxGrid g = Box(4, 1, [](int i, int, int k) { return i <= 2 ? 20.0 + k : 8.0; });
  Select(kC);
  AddBaroclinicForces();
  for (int i = 1; i <= 4; ++i) {
    double mi = 0.0, me = 0.0;
    for (int k = 1; k <= 4; ++k) {
      const int c = g.Cell(i, 1, k);
      mi += CbaroclinicI[c];
      if (i < 4) me += Fbaroclinic[Csurfe[c]];
    }
    EXPECT_NEAR(mi, 0.0, 1e-12) << i;  // equal cell heights: the depth-weighted mean is the mean
    EXPECT_NEAR(me, 0.0, 1e-12) << i;
  }
  EXPECT_GT(std::fabs(Fbaroclinic[Csurfe[g.Cell(2, 1, 1)]]), 1e-4);
}

TEST(Baroclinic, VComponentTakesItsOwnLimiterLikeU) {
  // The same front along i for U and along j for V (F 69 first value 3): the same forces.
  BoxGrid gu = Box(4, 1, [](int i, int, int k) { return i <= 2 ? 20.0 - k : 8.0; });
  Select(kB);
  F69_1 = 3;
  AddBaroclinicForces();
  std::vector<double> u;
  for (int i = 1; i <= 4; ++i)
    for (int k = 1; k <= 4; ++k) u.push_back(Csource[gu.Cell(i, 1, k)]);
  BoxGrid gv = Box(1, 4, [](int, int j, int k) { return j <= 2 ? 20.0 - k : 8.0; });
  Select(kB);
  F69_1 = 3;
  EquationNo = 2;
  AddBaroclinicForces();
  size_t n = 0;
  double largest = 0.0;
  for (int j = 1; j <= 4; ++j)
    for (int k = 1; k <= 4; ++k, ++n) {
      EXPECT_NEAR(Csource[gv.Cell(1, j, k)], u[n], 1e-9 * std::fabs(u[n]) + 1e-12) << j << " " << k;
      largest = std::max(largest, std::fabs(u[n]));
    }
  EXPECT_GT(largest, 1e-3);
}

TEST(Baroclinic, VerticalBuoyancyOnlyUnderWarmOverCold) {
  for (bool warmAbove : {true, false}) {
    BoxGrid g = Box(2, 1, [&](int, int, int k) { return warmAbove ? 8.0 + 3.0 * k : 20.0 - 3.0 * k; });
    Select(kE);
    AddBaroclinicForces();
    for (int c = 1; c <= NoCells; ++c) {
      if (warmAbove) EXPECT_GT(Cap[c], 0.0) << c;
      else EXPECT_EQ(Cap[c], 0.0) << c;
      EXPECT_EQ(Csource[c], 0.0);
    }
  }
}

}  // namespace
