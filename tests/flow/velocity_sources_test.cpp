// Extra momentum terms on one-column and small box grids, against hand-computed values.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "control/params.h"
#include "flow/velocity_sources.h"
#include "flow/wall_laws.h"
#include "flow/pressure_gradient_sources.h"
#include "flow_fixture.h"
#include "model/bedcells.h"
#include "model/blocks.h"
#include "model/structured.h"
#include "model/surfaces.h"
#include "solver/active_range.h"

using namespace flow_test;

namespace {

// Builds a new one-block grid in the global arrays. The tests below set cell values and F options
// on it, call a source-term routine and read Cap or Csource back. Several expect zero in untouched
// cells without clearing them, so they depend on a fresh grid for each case.
BoxGrid Box(int nx, int ny, int nz, double depth = 1.0, double dx = 1.0, double dy = 1.0) {
  BoxSpec spec;
  spec.nx = nx;
  spec.ny = ny;
  spec.nz = nz;
  spec.dx = dx;
  spec.dy = dy;
  spec.depth = depth;
  return MakeGrid(spec);
}

TEST(BedFormDrag, FactorOfTheColumnOnHandColumns) {
  if (!Bformheight) Bformheight = new double[BedCellCapacity]();
  struct Case {
    int nz;
    double height, depth, topSpeed;
  } cases[] = {{1, 0.2, 1.0, 0.5}, {4, 0.1, 2.0, 0.8}};
  for (const Case& t : cases) {
    BoxGrid g = Box(1, 1, t.nz, t.depth);
    const int bottom = g.Cell(1, 1, 1), top = g.Cell(1, 1, t.nz);
    Bformheight[Cbedcell[bottom]] = t.height;
    for (int k = 1; k <= t.nz; ++k) Cxvel[g.Cell(1, 1, k)] = 0.1;  // only the top speed counts
    // Written after the loop, because with nz = 1 the top cell is also the bottom cell. The parts
    // 0.6 and 0.8 give a speed of exactly topSpeed.
    Cxvel[top] = 0.6 * t.topSpeed;
    Cyvel[top] = 0.8 * t.topSpeed;
    EquationNo = 2;
    AddBedFormDrag();
    const double kf = std::pow(1.1 * t.height * (1.0 - std::exp(-25.0 * t.height / (7.3 * t.depth))), 0.333);
    // The layer count divides twice: once the top speed, once the share of each cell. For nz = 4,
    // kf is about 0.259, so each cell gets 14.512 x 0.2 x 0.259 / 4 = 0.188.
    const double expected = 9810.0 / 676.0 * (t.topSpeed / t.nz) * kf / t.nz;
    EXPECT_EQ(9810.0 / 676.0, 14.511834319526628);
    for (int k = 1; k <= t.nz; ++k) EXPECT_NEAR(Cap[g.Cell(1, 1, k)], expected, 1e-13) << "nz " << t.nz;
    // Not for the pressure correction.
    EquationNo = 4;
    Cap[bottom] = 0.0;
    AddBedFormDrag();
    EXPECT_EQ(Cap[bottom], 0.0);
  }
}

TEST(AreaDrag, BandHeightSpeedFactorAndColumnSize) {
  // 2 x 1 columns of 2 m x 0.5 m (area 1 m2), 4 cells of 0.25 m from z = 0 to 1.
  BoxGrid g = Box(2, 1, 4, 1.0, 2.0, 0.5);
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 0.3;
    Cyvel[c] = 0.4;
  }
  // The speed is 0.5 in every cell, but it enters only for the coefficient 0.5. The bottom cell
  // then gets 1000 x 0.15 x 0.5 x 0.5 = 37.5, against 1000 x 0.15 x 0.7 = 105 for the coefficient
  // 0.7.
  struct Case {
    double coef, speedFactor;
  } cases[] = {{0.7, 1.0}, {0.5, 0.5}, {1.2, 1.0}};
  for (const Case& t : cases) {
    for (int c = 1; c <= NoCells; ++c) Cap[c] = 0.0;
    G22Count = 1;
    G22Records[1] = G22Record{1, 1, 1, 1, 0.1, 0.6, t.coef};  // column (1, 1) only
    AddAreaDrag();
    // Heights inside 0.1 .. 0.6: 0.15, 0.25, 0.1, 0 (the top cell lies above the band).
    const double inside[5] = {0, 0.15, 0.25, 0.1, 0.0};
    for (int k = 1; k <= 4; ++k)
      EXPECT_NEAR(Cap[g.Cell(1, 1, k)], 1000.0 * inside[k] * t.coef * 1.0 * t.speedFactor, 1e-10) << t.coef << " " << k;
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(Cap[g.Cell(2, 1, k)], 0.0);
  }
  G22Count = 0;
}

TEST(AreaRatioRelaxation, CellBetweenTwoSteepColumnsIsRelaxedTwice) {
  // 3 x 1 columns of one cell; the outer two have a bed area 1.2 x their bottom face.
  BoxGrid g = Box(3, 1, 1);
  const int west = g.Cell(1, 1, 1), mid = g.Cell(2, 1, 1), east = g.Cell(3, 1, 1);
  Barea[Cbedcell[west]] *= 1.2;
  Barea[Cbedcell[east]] *= 1.2;
  double u[4] = {0, 0.2, 0.3, 0.4};
  for (int c = 1; c <= 3; ++c) {
    Cxvel[c] = u[c];
    Cap[c] = 10.0;
    Csource[c] = 1.0;
  }
  double* saved = Cf;
  // The relaxation reads the solved variable through Cf, so it must point to the velocity during
  // the call. The old pointer is put back for later tests.
  Cf = Cxvel;
  F291_2 = 3;
  RelaxSteepCells();
  Cf = saved;
  // The flat middle cell is relaxed once for each steep neighbour: Cap goes 10, 20, 40, and the
  // source 1, 4, 10. Each pass doubles Cap and adds the old Cap times the present value, so a
  // converged value stays a solution.
  EXPECT_EQ(Cap[mid], 40.0);
  EXPECT_NEAR(Csource[mid], 1.0 + 10.0 * 0.3 + 20.0 * 0.3, 1e-12);  // half of 20, then half of 40
  EXPECT_EQ(Cap[west], 20.0);
  EXPECT_EQ(Cap[east], 20.0);
  F291_2 = 0;
}

TEST(SpecialBlockDamping, CellAboveTheBottomCellOnly) {
  for (int nz : {1, 3}) {
    BoxGrid g = Box(1, 1, nz, 1.5);
    BlockTable[1].special = 1;
    F338_1 = 1000.0;
    AddSpecialBlockDamping();
    // With a single layer there is no cell above the bottom cell, so nothing may be added.
    if (nz == 1) {
      EXPECT_EQ(Cap[g.Cell(1, 1, 1)], 0.0);
    } else {
      // Bottom face of 1 m2 over the half height 0.25 m.
      EXPECT_NEAR(Cap[g.Cell(1, 1, 2)], 1.0 * 1000.0 / 0.25, 1e-9);
      EXPECT_EQ(Cap[g.Cell(1, 1, 1)], 0.0);
      EXPECT_EQ(Cap[g.Cell(1, 1, 3)], 0.0);
    }
    BlockTable[1].special = 0;
  }
}

TEST(ShallowFaceLoss, FactorFromTheDepthAtTheFace) {
  // 2 x 1 columns of one cell (1 m high); the face between them counts.
  struct Case {
    double depth, factor;
  } cases[] = {{0.0, 1000.0}, {0.2, (1.0 - 0.04) * 1000.0}, {0.5, 0.0}};
  for (const Case& t : cases) {
    BoxGrid g = Box(2, 1, 1);
    for (int i = 0; i <= 2; ++i)
      for (int j = 0; j <= 1; ++j) zval[i][j][znumber] = zval[i][j][1] + t.depth;
    const int a = g.Cell(1, 1, 1), b = g.Cell(2, 1, 1);
    Cxvel[a] = 0.3;
    Cxvel[b] = -0.5;
    Cyvel[a] = Cyvel[b] = 0.7;  // along the face: no loss
    F341_1 = 1;
    AddShallowFaceLoss();
    // The speed across the face counts by its size, so -0.5 also gives a positive Cap. At depth
    // 0.2 the factor is 960, which makes 288 in cell a and 480 in cell b.
    EXPECT_NEAR(Cap[a], 0.3 * t.factor, 1e-9) << t.depth;
    EXPECT_NEAR(Cap[b], 0.5 * t.factor, 1e-9) << t.depth;
    F341_1 = 0;
  }
}

TEST(RoughnessLayerDrag, ReferenceSpeedAboveTheRoughness) {
  // One column of 4 cells of 0.25 m (centres 0.125, 0.375, 0.625, 0.875), 1 m2 each.
  struct Case {
    // With ks = 2.0 no cell centre lies above the roughness, so the reference speed is 0. With ks
    // = 0.3 the first centre above it is 0.375, in layer 2.
    double ks;
    int refLayer;  // 0: no reference cell (u_ref = 0)
  } cases[] = {{2.0, 0}, {0.3, 2}};
  const double u[5] = {0, 0.1, 0.2, 0.3, 0.4};
  for (const Case& t : cases) {
    BoxGrid g = Box(1, 1, 4);
    for (int k = 1; k <= 4; ++k) {
      Cxvel[g.Cell(1, 1, k)] = u[k];
      Croughness[g.Cell(1, 1, k)] = t.ks;
    }
    F189_2 = 0.5;
    EquationNo = 1;
    AddRoughnessLayerDrag(FirstCell, LastCell);
    const double uref = t.refLayer ? u[t.refLayer] : 0.0;
    for (int k = 1; k <= 4; ++k) {
      const double z = 0.25 * k - 0.125;
      // The top layer gets no drag even when its centre is below ks, and a speed under the linear
      // profile gives 0, not a negative term. For ks = 0.3, layer 1: 1000 x (0.1 - 0.125 / 0.3 x
      // 0.2) x 0.25 x 0.5 = 2.083.
      const double expected = (k < 4 && z <= t.ks) ? std::max(0.0, 1000.0 * (u[k] - z / t.ks * uref)) * 0.25 * 0.5 : 0.0;
      EXPECT_NEAR(Cap[g.Cell(1, 1, k)], expected, 1e-12) << "ks " << t.ks << " layer " << k;
    }
  }
}

TEST(WallPressureRoughness, ChunksGiveTheSerialTerms) {
  BoxGrid g = Box(5, 3, 6, 1.2);
  (void)g;
  // Speed and pressure differ from cell to cell, so a term put in the wrong cell shows up.
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 0.3 + 0.01 * c;
    Cyvel[c] = 0.05;
    Ckinen[c] = 0.001;
    Cpres[c] = 100.0 * c;
    Croughness[c] = 0.5;
  }
  F189Option = 1;
  F189_2 = 1.0;
  EquationNo = 1;
  for (int c = 1; c <= NoCells; ++c) Cap[c] = Csource[c] = 0.0;
  ApplyWallLaws(FirstCell, LastCell);
  AddPressureForces(FirstCell, LastCell);
  AddRoughnessLayerDrag(FirstCell, LastCell);
  // Copies of the serial result, since the parallel run writes to the same arrays. Element 0 is
  // included so that the indices match the cell numbers.
  std::vector<double> ap(Cap, Cap + NoCells + 1), su(Csource, Csource + NoCells + 1);
  NoThreads = 4;
  // Chunks of 13 cells cut the columns of 6 cells.
  CellChunkSize = (LastCell - FirstCell + 1) / 4;
  // Starts from 5, not 0: the parallel routine has to discard old contents itself, or every cell
  // would be off by 5.
  for (int c = 1; c <= NoCells; ++c) Cap[c] = Csource[c] = 5.0;
  WallPressureRoughnessParallel();
  for (int c = 1; c <= NoCells; ++c) {
    ASSERT_NEAR(Cap[c], ap[c], 1e-12 * std::fabs(ap[c]) + 1e-12) << c;
    ASSERT_NEAR(Csource[c], su[c], 1e-12 * std::fabs(su[c]) + 1e-12) << c;
  }
  NoThreads = 0;
  CellChunkSize = 0;
  F189Option = 0;
}

TEST(BuoyancyTerms, SedimentAndTemperatureInW) {
  BoxGrid g = Box(1, 1, 2);
  const int c = g.Cell(1, 1, 1);
  if (!Cconc) {
    Cconc = new double*[1];
    Cconc[0] = new double[CellCapacity]();
  }
  Cconc[0][c] = 0.002;
  F18_1 = 0.5;
  SedimentDensity = 2.65;
  AddSedimentBuoyancy();
  // One factor 0.5 is F18_1, the other the cell volume; 1.65 is the density 2.65 less that of
  // water. The result is -8.093, a downward force.
  EXPECT_NEAR(Csource[c], -0.5 * 1000.0 * 9.81 * 1.65 * 0.5 * 0.002, 1e-12);  // volume 0.5 m3
  // Both terms go into the same source, so the sediment part is cleared before the temperature
  // part is checked.
  Csource[c] = 0.0;
  Cwq[0][c] = 20.0;
  F75_1 = 4.029325;  // densest water
  AddTemperatureBuoyancy();
  EXPECT_GT(Csource[c], 0.0);  // warm water rises
  // The power law works on the distance from the temperature in F75_1, here 15.97 degrees, and
  // gives about 0.886.
  EXPECT_NEAR(Csource[c], 1000.0 * 0.5 * 0.9999726 * 9.297173e-6 * std::pow(20.0 - 4.029325, 1.894816), 1e-9);
}

}  // namespace
