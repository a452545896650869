// The layered bed after a step's bed change: the same stacks whether the bed cells run in one
// thread or in several, the solid fraction from the spread of the grain sizes, the active layer
// held at the reference thickness, and the per-step services around it (F 414, F 404).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "common/batch.h"
#include "sediment/bed_change_cells.h"
#include "sediment/bed_fractions.h"
#include "sediment/sediment_fixture.h"
#include "sediment/sediment_state.h"
#include "sediment/stack_fixture.h"

using namespace sediment_test;
using stack_test::Stack;

namespace {

// A box of nx x ny columns whose bed cells carry a stack of `layers` layers and `sizes` sizes.
struct LayeredBox {
  LayeredBox(int nx, int ny, int layers, int sizes) {
    BoxSpec spec;
    spec.nx = nx;
    spec.ny = ny;
    spec.dx = 1.0;
    spec.dy = 0.5;
    g = MakeBed(spec, {{0.002, 0.02, 1.0}});
    stack = std::make_unique<Stack>(NoBedCells, layers, sizes);
    FirstBedCell = 1;
    LastBedCell = NoBedCells;
    for (int s = 1; s <= NoSizes; ++s) Bvollefttot[s] = 0.0;
  }
  BoxGrid g;
  std::unique_ptr<Stack> stack;
};

// Everything the update writes, in one list of numbers.
std::vector<double> Snapshot() {
  std::vector<double> v;
  for (int b = 1; b <= NoBedCells; ++b) {
    v.push_back(BlayerTop[b]);
    v.push_back(Bedmove[b]);
    for (int l = 0; l < LayerRows; ++l) {
      for (int s = 0; s <= NoSizes; ++s) v.push_back(BSedDistrib[l][s][b]);
      v.push_back(Bsolidfraction[l][b]);
    }
    for (int s = 1; s <= NoSizes; ++s) v.push_back(Bbedchange[s][b]);
  }
  return v;
}

void Restore(const std::vector<double>& v) {
  size_t k = 0;
  for (int b = 1; b <= NoBedCells; ++b) {
    BlayerTop[b] = static_cast<int>(v[k++]);
    Bedmove[b] = v[k++];
    for (int l = 0; l < LayerRows; ++l) {
      for (int s = 0; s <= NoSizes; ++s) BSedDistrib[l][s][b] = v[k++];
      Bsolidfraction[l][b] = v[k++];
    }
    for (int s = 1; s <= NoSizes; ++s) Bbedchange[s][b] = v[k++];
  }
}

// Sixty columns of five-layer stacks of three sizes, some depositing, some eroding (a few deeper
// than their whole stack), run once with F 206 0 and once with F 206 4 from the same state: the
// stacks and Bedmove are bit for bit the same and the erosion the stacks did not hold sums to
// the same total.
TEST(MorphologyFractions, ThreadsGiveTheSameStacks) {
  LayeredBox box(10, 6, 5, 3);
  SedimentSize[1] = 0.004;
  SedimentSize[2] = 0.001;
  SedimentSize[3] = 0.0003;
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int b = 1; b <= NoBedCells; ++b) {
    BlayerTop[b] = 4;
    for (int l = 0; l <= 4; ++l) {
      const double a = u(rng), c = u(rng), d = u(rng), sum = a + c + d;
      box.stack->Set(b, l, 0.01 + 0.05 * u(rng), {a / sum, c / sum, d / sum}, 0.5 + 0.1 * u(rng));
    }
    double total = 0.0;
    for (int s = 1; s <= 3; ++s) {
      Bbedchange[s][b] = (u(rng) - 0.6) * (b % 7 == 0 ? 0.6 : 0.02);
      total += Bbedchange[s][b];
    }
    Bedmove[b] = total;
  }
  Bcellb[3] = 0;  // one column without a bottom cell
  const std::vector<double> start = Snapshot();
  NoThreads = 0;
  Morphology_fractions(0.004);
  const std::vector<double> serial = Snapshot();
  std::vector<double> left(Bvollefttot, Bvollefttot + 4);
  bool some = false;
  for (int s = 1; s <= 3; ++s) some = some || left[s] < 0.0;
  EXPECT_TRUE(some) << "the case should erode more than some stacks hold";
  Restore(start);
  for (int s = 1; s <= NoSizes; ++s) Bvollefttot[s] = 0.0;
  NoThreads = 4;
  Morphology_fractions(0.004);
  const std::vector<double> parallel = Snapshot();
  ASSERT_EQ(serial.size(), parallel.size());
  EXPECT_EQ(std::memcmp(serial.data(), parallel.data(), serial.size() * sizeof(double)), 0);
  for (int s = 1; s <= 3; ++s) EXPECT_NEAR(Bvollefttot[s], left[s], 1e-12 * std::fabs(left[s]) + 1e-300) << s;
  // The column without bottom cell kept its stack and move.
  EXPECT_EQ(Bedmove[3], start[1 + (3 - 1) * (start.size() / NoBedCells)]);
}

// Bedmove after the update is the change of the stack's total thickness.
TEST(MorphologyFractions, BedmoveIsTheChangeOfThickness) {
  LayeredBox box(2, 1, 4, 1);
  for (int b = 1; b <= NoBedCells; ++b) {
    box.stack->Set(b, 0, 0.3, {1.0}, 0.5);
    box.stack->Set(b, 1, 0.002, {1.0}, 0.5);
    BlayerTop[b] = 1;
  }
  Bbedchange[1][1] = Bedmove[1] = 0.01;
  Bbedchange[1][2] = Bedmove[2] = -0.05;
  Morphology_fractions(0.002);
  EXPECT_NEAR(Bedmove[1], 0.01, 1e-15);
  EXPECT_NEAR(Bedmove[2], -0.05, 1e-15);
}

struct SpreadCase {
  const char* name;
  std::vector<double> sizes;
  double solid;
};

// F 264 -1: 1 mm and 4 mm at 0.5 each lie 2 apart in log2, spread 1, solid fraction
// 0.64 + 0.06 = 0.70; one size has no spread, 0.64. The solid volume (thickness x solid
// fraction) of every layer stays.
TEST(Spread, SolidFractionFromTheSpreadOfSizes) {
  for (const SpreadCase& sc : {SpreadCase{"two", {0.004, 0.001}, 0.70}, SpreadCase{"one", {0.001}, 0.64}}) {
    SCOPED_TRACE(sc.name);
    const int n = static_cast<int>(sc.sizes.size());
    LayeredBox box(1, 1, 3, n);
    for (int s = 1; s <= n; ++s) SedimentSize[s] = sc.sizes[s - 1];
    std::vector<double> f(n, 1.0 / n);
    box.stack->Set(1, 0, 0.4, f, 0.5);
    box.stack->Set(1, 1, 0.1, f, 0.55);
    box.stack->Set(1, 2, 0.01, f, 0.6);
    BlayerTop[1] = 2;
    SolidFractionModel = -1;
    Bedmove[1] = 0.0;
    const double before[3] = {0.4 * 0.5, 0.1 * 0.55, 0.01 * 0.6};
    morphology3_fractions(1, 0.004);
    for (int l = 0; l <= 2; ++l) {
      EXPECT_NEAR(Bsolidfraction[l][1], sc.solid, 1e-12) << "layer " << l;
      EXPECT_NEAR(BSedDistrib[l][0][1] * Bsolidfraction[l][1], before[l], 1e-15) << "layer " << l;
    }
  }
}

// F 264 above 0 holds the active layer at ref: an active layer of 0.01 m above a 0.003 m layer
// with ref 0.05 takes all of that layer and no more; the layer below is never left negative
// and the solid volume of the stack stays.
TEST(HoldActiveLayer, RefillTakesNoMoreThanTheLayerBelowHolds) {
  LayeredBox box(1, 1, 4, 1);
  box.stack->Set(1, 0, 0.2, {1.0}, 0.5);
  box.stack->Set(1, 1, 0.003, {1.0}, 0.5);
  box.stack->Set(1, 2, 0.01, {1.0}, 0.5);
  BlayerTop[1] = 2;
  SolidFractionModel = 1;
  Bedmove[1] = 0.0;
  morphology3_fractions(1, 0.05);
  EXPECT_GE(BSedDistrib[1][0][1], 0.0);
  EXPECT_NEAR(BSedDistrib[1][0][1], 0.0, 1e-15);
  EXPECT_NEAR(BSedDistrib[2][0][1], 0.013, 1e-15);
  EXPECT_NEAR(Stack::Solid(1, 1), (0.2 + 0.003 + 0.01) * 0.5, 1e-15);
  // An active layer thicker than ref gives its excess to the layer below.
  box.stack->Set(1, 1, 0.1, {1.0}, 0.5);
  box.stack->Set(1, 2, 0.08, {1.0}, 0.5);
  morphology3_fractions(1, 0.05);
  EXPECT_NEAR(BSedDistrib[2][0][1], 0.05, 1e-15);
  EXPECT_NEAR(BSedDistrib[1][0][1], 0.13, 1e-15);
}

// F 414: a depositing column whose stack stands more than two reference thicknesses above its
// bed passes its deposit to the neighbour that stands lowest; an eroding one never does.
TEST(CheckBedLayerThickness, DepositMovesToTheLowestNeighbour) {
  LayeredBox box(3, 3, 3, 1);
  SedimentSize[1] = 0.002;
  F414Option = 2;
  // Movable level 0.1 below the bed everywhere; column (2, 2) holds 0.5 m of layers.
  for (int i = 0; i <= 3; ++i)
    for (int j = 0; j <= 3; ++j) Surfaces[3][i][j] = zval[i][j][1] - 0.1;
  for (int b = 1; b <= NoBedCells; ++b) {
    box.stack->Set(b, 0, 0.05, {1.0}, 0.5);
    box.stack->Set(b, 1, 0.05, {1.0}, 0.5);
    BlayerTop[b] = 1;
    Bedmove[b] = 0.0;
    Bbedchange[1][b] = 0.0;
  }
  const int mid = BedOfColumnCell(box.g, 2, 2), east = BedOfColumnCell(box.g, 3, 2);
  box.stack->Set(mid, 0, 0.45, {1.0}, 0.5);
  box.stack->Set(east, 0, 0.01, {1.0}, 0.5);  // the lowest neighbour
  Bedmove[mid] = Bbedchange[1][mid] = 0.002;
  CheckBedLayerThickness();
  EXPECT_EQ(Bedmove[mid], 0.0);
  EXPECT_EQ(Bbedchange[1][mid], 0.0);
  EXPECT_EQ(Bedmove[east], 0.002);
  EXPECT_EQ(Bbedchange[1][east], 0.002);
  Bedmove[mid] = Bbedchange[1][mid] = -0.002;
  CheckBedLayerThickness();
  EXPECT_EQ(Bedmove[mid], -0.002);
  EXPECT_EQ(Bedmove[east], 0.002);
}

// F 404 5 sums the bed change on plane 5 from the first call on (it starts from 0); plane 6
// holds the angle between bottom and surface velocity, 45 degrees (by 180/3.1415) here.
TEST(UpdateAveragedSurfaces, SumsTheBedChangeAndFiltersTheAngle) {
  LayeredBox box(2, 2, 2, 1);
  F404Option = 5;
  F404_2 = 1.0;
  for (int i = 0; i <= 2; ++i)
    for (int j = 0; j <= 2; ++j) Surfaces[5][i][j] = Surfaces[6][i][j] = 7.0;
  AveragedSurfacesStarted = 0;
  for (int b = 1; b <= NoBedCells; ++b) Bedmove[b] = 0.01;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 2; ++j) {
      SetColumn(box.g, i, j, 1.0, 0.0, 1.0);
      Cxvel[box.g.Cell(i, j, 2)] = 1.0;
      Cyvel[box.g.Cell(i, j, 2)] = 1.0;
    }
  UpdateAveragedSurfaces();
  UpdateAveragedSurfaces();
  EXPECT_NEAR(Surfaces[5][2][2], 0.02, 1e-15);
  EXPECT_NEAR(Surfaces[6][2][2], std::asin(1.0 / std::sqrt(2.0)) * 57.29746936176985, 1e-9);
  EXPECT_EQ(Surfaces[5][0][0], 0.0);  // cleared by the first call, not a column's upper corner
}

// The erosion table of F 137 on a stack of more than two layers (F 37 3): the change of every
// size goes into the stack as one deposit (a new top layer of the deposited composition) and
// Bedmove is the sum of the sizes' changes. Sources of 2 and 1 kg/s over 1 m2 for 10 s with
// F 26 0.5: 0.04 m and 0.02 m of bed.
TEST(ExtraLayers, DepositBecomesTheNewTopLayer) {
  LayeredBox box(1, 1, 4, 2);
  const int b = 1, c = Bcellb[b];
  for (int l = 0; l <= 1; ++l) box.stack->Set(b, l, 0.2, {0.5, 0.5}, 0.5);
  BlayerTop[b] = 1;
  for (double* a : {Can, Cas, Cae, Caw, Cat}) ZeroCells(a);
  for (int s = 1; s <= 2; ++s) {
    ZeroCells(Catm[s]);
    ZeroCells(Cconc[s]);
    Bcapm[s][b] = 0.0;
    BedchangeMass[s] = 0.0;
  }
  Bsource[1][b] = 2.0;
  Bsource[2][b] = 1.0;
  TimeStep = 10.0;
  Barea[b] = 1.0;
  BedChangeFromMassBalanceExtra(0.002);
  EXPECT_NEAR(Bedmove[b], 0.06, 1e-15);
  EXPECT_EQ(BlayerTop[b], 2);
  EXPECT_NEAR(BSedDistrib[2][0][b], 0.06, 1e-15);
  EXPECT_NEAR(BSedDistrib[2][1][b], 2.0 / 3.0, 1e-12);
  EXPECT_NEAR(BSedDistrib[2][2][b], 1.0 / 3.0, 1e-12);
  EXPECT_NEAR(BSedDistrib[1][0][b], 0.2, 1e-15);
  EXPECT_EQ(TestLog().find("Error in TSC1"), std::string::npos);
}

}  // namespace
