// The bed-shear map and the near-bed k before the transport formulas: 300 k with and without
// bed forms, the log law, the water-surface slope of a column of one cell, the largest k
// within the roughness height, the map over a second block, and k at the group faces.
#include <gtest/gtest.h>

#include <cmath>

#include "sediment/bed_shear.h"
#include "sediment/sediment_fixture.h"

using namespace sediment_test;

namespace {

void ClearGroups() {
  for (int g = 0; g < kDischargeGroups; ++g) {
    DischargeGroups[g].inflow = 0;
    DischargeGroups[g].surfaces = 0;
  }
}

// Group g on the west (or east) faces of every cell of the columns i of the box.
void FaceGroup(const BoxGrid& box, int g, int inflow, int i, bool west) {
  DischargeGroup& grp = DischargeGroups[g];
  grp.inflow = inflow;
  grp.surfaces = 0;
  for (int j = box.j0 + 1; j <= box.j0 + box.ny; ++j)
    for (int k = 1; k <= box.nz; ++k) {
      const int c = box.Cell(i, j, k);
      grp.surf[grp.surfaces++] = west ? Csurfw[c] : Csurfe[c];
    }
}

TEST(BedShearMap, ThreeHundredKWithoutBedFormsAndTheLogLaw) {
  BoxSpec spec;
  spec.nx = 3;
  spec.ny = 2;
  spec.nz = 4;
  const BoxGrid g = MakeBed(spec, {{0.001, 0.1, 1.0}}, 0.0, 0.02);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) SetColumn(g, i, j, 0.3 * i, 0.1 * j, 0.4 * i + 0.1 * j);
  F499Option = 1;
  BedShearForSediment();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) EXPECT_NEAR(Bshear[i][j], 0.4 * i + 0.1 * j, 1e-12) << i << " " << j;

  // Bed forms reduce 300 k by a = (k_g / (k_f + k_g))^0.25; the grid line keeps its mean.
  Bformheight[BedCellOf[1][1]] = 0.05;
  Bd90[BedCellOf[1][1]] = 0.002;
  Bformheight[BedCellOf[1][2]] = 0.0;
  BedShearForSediment();
  const double kg = 3.0 * 0.002, kf = 1.1 * 0.05 * (1.0 - std::exp(-25.0 * 0.05 / (7.3 * 1.0)));
  const double a = std::pow(kg / (kf + kg), 0.25);
  EXPECT_NEAR(Bshear[1][1], 0.5 * a * 2.0 / (a + 1.0), 1e-12);
  EXPECT_NEAR(Bshear[1][2], 0.6 * 2.0 / (a + 1.0), 1e-12);

  // Log law at the bottom-cell centre kd = 0.125 m with ks = 0.02 m.
  F499Option = 2;
  BedShearForSediment();
  const double u2 = 0.9 * 0.9 + 0.2 * 0.2, f = 0.4 / std::log(30.0 * 0.125 / 0.02);
  EXPECT_NEAR(Bshear[3][2], 1000.0 * u2 * f * f, 1e-12);
}

// The water-surface slope of a column of one cell comes from its own top face:
// 19600 h tan(slope angle) = 19600 h x 0.01 for a top falling 2 cm over 2 m.
TEST(BedShearMap, SurfaceSlopeOfAColumnOfOneCell) {
  BoxSpec spec;
  spec.nx = 1;
  spec.nz = 1;
  const BoxGrid g = MakeBed(spec, {{0.001, 0.1, 1.0}});
  for (int j = 0; j <= 1; ++j) Pz[g.Point(1, j, 1)] -= 0.02;
  MetricDone = 0;
  metric();
  BedMake();
  const int b = BedCellOf[1][1];
  F499Option = 3;
  BedShearForSediment();
  EXPECT_NEAR(Bshear[1][1], 19600.0 * Bdepth[b] * 0.01, 1e-9);
}

// The largest k of the cells whose centre lies within ks of the bed (the bottom half
// heights counted), never the top cell; a column of one cell gets 0.
TEST(BedShearMap, NearBedKMaximum) {
  BoxSpec spec;
  spec.nz = 5;
  const BoxGrid g = MakeBed(spec, {{0.001, 0.1, 1.0}}, 0.0, 0.25);
  const double k[5] = {0.002, 0.004, 0.05, 0.01, 0.03};
  for (int n = 0; n < 5; ++n) Ckinen[g.Cell(1, 1, n + 1)] = k[n];
  F189Option = 1;
  NearBedKMax();
  EXPECT_NEAR(Bshear[1][1], 300.0 * 0.004, 1e-12);
  spec.nz = 1;
  const BoxGrid one = MakeBed(spec, {{0.001, 0.1, 1.0}}, 0.0, 0.25);
  Ckinen[one.Cell(1, 1, 1)] = 0.02;
  NearBedKMax();
  EXPECT_EQ(Bshear[1][1], 0.0);
}

// Every active block gets its map, not the first block only.
TEST(BedShearMap, SecondBlockIsFilled) {
  BoxSpec spec, second;
  second.i0 = 4;
  const BoxGrid g1 = MakeBed(spec, {{0.001, 0.1, 1.0}}, 0.0, 0.01, &second);
  BoxGrid g2 = g1;  // the second block's cells, numbered after the first block's
  g2.block = 2;
  g2.i0 = 4;
  g2.firstcell = BlockTable[2].firstcell;
  SetColumn(g1, 1, 1, 0.0, 0.0, 0.7);
  SetColumn(g2, 5, 1, 0.0, 0.0, 1.3);
  for (int method : {1, 4}) {
    F499Option = method;
    Bshear[5][1] = 0.0;
    BedShearForSediment();
    EXPECT_NEAR(Bshear[1][1], 0.7, 1e-12) << method;
    EXPECT_NEAR(Bshear[5][1], 1.3, 1e-12) << method;
  }
  Bshear[5][1] = 0.0;
  F189Option = 1;
  Croughness[g2.Cell(5, 1, 1)] = 1.0;
  NearBedKMax();
  EXPECT_NEAR(Bshear[5][1], 1.3, 1e-12);
}

// k of the bottom cells of an inflow group from one or two cells inside; a boundary cell with
// no cell inside keeps its k; upper cells are left alone.
TEST(NearBedK, InflowCellsTakeTheInnerValue) {
  BoxSpec spec;
  spec.nx = 3;
  spec.nz = 2;
  const BoxGrid g = MakeBed(spec, {{0.001, 0.1, 1.0}});
  ClearGroups();
  FaceGroup(g, 1, 1, 1, true);
  auto set = [&]() {
    for (int i = 1; i <= 3; ++i)
      for (int k = 1; k <= 2; ++k) Ckinen[g.Cell(i, 1, k)] = 0.01 * i + 0.1 * k;
  };
  struct Case {
    int option;
    double expected;
  } cases[] = {{1, 0.12}, {2, 0.13}, {12, 0.13}, {11, 0.12}};
  for (const Case& c : cases) {
    set();
    F320_1 = c.option;
    SetInflowCellK();
    EXPECT_NEAR(Ckinen[g.Cell(1, 1, 1)], c.expected, 1e-15) << c.option;
    EXPECT_NEAR(Ckinen[g.Cell(1, 1, 2)], 0.21, 1e-15);
  }
  // Outflow faces only from F 320 20 on, with the smaller of the two values.
  ClearGroups();
  FaceGroup(g, 2, 0, 3, false);
  set();
  F320_1 = 1;
  SetInflowCellK();
  EXPECT_NEAR(Ckinen[g.Cell(3, 1, 1)], 0.13, 1e-15);
  F320_1 = 21;
  Ckinen[g.Cell(1, 1, 1)] = 0.001;
  SetInflowCellK();
  EXPECT_NEAR(Ckinen[g.Cell(3, 1, 1)], 0.001, 1e-15);
  // One column: nothing inside.
  spec.nx = 1;
  const BoxGrid one = MakeBed(spec, {{0.001, 0.1, 1.0}});
  ClearGroups();
  FaceGroup(one, 1, 1, 1, true);
  Ckinen[one.Cell(1, 1, 1)] = 0.05;
  F320_1 = 1;
  SetInflowCellK();
  EXPECT_EQ(Ckinen[one.Cell(1, 1, 1)], 0.05);
}

// Outflow bottom cells of columns shallower than the second value of F 512 gain F 512 / 300.
TEST(NearBedK, MinimumAtShallowOutflowCells) {
  BoxSpec spec;
  spec.nx = 2;
  spec.nz = 2;
  const BoxGrid g = MakeBed(spec, {{0.001, 0.1, 1.0}});
  ClearGroups();
  FaceGroup(g, 2, 0, 2, false);
  F512_1 = 3.0;
  F512_2 = 0.5;
  MinimumInflowK();
  EXPECT_EQ(Ckinen[g.Cell(2, 1, 1)], 0.0);
  F512_2 = 2.0;
  MinimumInflowK();
  EXPECT_NEAR(Ckinen[g.Cell(2, 1, 1)], 0.01, 1e-15);
  EXPECT_EQ(Ckinen[g.Cell(2, 1, 2)], 0.0);
}

}  // namespace
