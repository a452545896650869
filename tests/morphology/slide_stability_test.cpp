// Soil slides: how close the cells of the soil block are to failure, which columns group into
// slides and how safe the soil above a slide surface is, against hand-computed force balances.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "morphology/slide_fixture.h"
#include "morphology/slide_ratio.h"
#include "morphology/slide_regions.h"

using namespace slide_test;

namespace {

// A planar slope of tan(beta) along i, 2 m of soil: every column from i = 2 to 5 has east and
// west neighbours; the slide surface lies 0.7 m below the top everywhere.
BoxGrid PlanarSlope(double tanb) {
  auto bed = [tanb](int i, int) { return 20.0 - tanb * i; };
  auto top = [tanb](int i, int) { return 22.0 - tanb * i; };
  BoxGrid g = SoilBox(6, 1, 2, 1.0, 1.0, bed, top);
  for (int i = 1; i <= 6; ++i) Bslidelevel[BedCellOf[i][1]] = TopFace(g, i, 1) - 0.7;
  for (int i = 2; i <= 5; ++i) Bflag[BedCellOf[i][1]] = 7;
  BVal[0] = 7;
  return g;
}

// Without cohesion and groundwater the friction 9810 x 1.36 x D x mu stands against the drive
// 13600 x tan(beta) x D of every column: sf = 0.981 mu / tan(beta).
TEST(SlideSafety, PlanarSlopeWithoutCohesion) {
  struct Case {
    double mu, tanb, sf;
  };
  for (const Case& c : {Case{0.8, 0.5, 1.5696}, Case{0.6, 1.0, 0.5886}, Case{0.3, 0.25, 1.1772}}) {
    PlanarSlope(c.tanb);
    SlideFriction = c.mu;
    SlideCohesion = 0.0;
    const double sf = SlideSafetyFactor(0);
    EXPECT_NEAR(sf, c.sf, 1e-9 * c.sf) << c.mu << " " << c.tanb;
    EXPECT_NEAR(sf, 0.981 * c.mu / c.tanb, 1e-9 * c.sf);
    EXPECT_DOUBLE_EQ(SlideSafety[0], sf);
    EXPECT_NEAR(SlideThickness[0], 0.7, 1e-9);
    EXPECT_NEAR(SlideDryThickness[0], 0.7, 1e-9);  // without groundwater all the soil is dry
    EXPECT_NEAR(SlideWetThickness[0], 0.0, 1e-12);
    EXPECT_NEAR(SlideFrictionTerm[0], c.mu * 9810.0 * 1.36 * 0.7, 1e-6);
    EXPECT_NEAR(std::fabs(SlideGravityX[0]), 13600.0 * c.tanb * 0.7, 1e-6);
    EXPECT_NEAR(SlideGravityY[0], 0.0, 1e-9);
    EXPECT_NEAR(SlideGroundwaterX[0], 0.0, 1e-12);
  }
}

// A cohesion of 1000 Pa adds 1000 Pa over the area to the resistance; in a layered soil block a
// slide surface above the lowest level it reached keeps only F 334 second value of it.
TEST(SlideSafety, CohesionAddsToTheResistance) {
  struct Case {
    double lowest_below;  // lowest slide level reached, below the present one
    double cohesion;      // cohesion that counts
  };
  for (const Case& c : {Case{0.0, 1000.0}, Case{0.5, 200.0}}) {
    PlanarSlope(0.5);
    for (int b = 1; b <= NoBedCells; ++b) Bslidework1[b] = Bslidelevel[b] - c.lowest_below;
    SlideFriction = 0.8;
    SlideCohesion = 1000.0;
    const double sf = SlideSafetyFactor(0);
    const double drive = 13600.0 * 0.5 * 0.7;
    EXPECT_NEAR(sf, (c.cohesion + 0.8 * 9810.0 * 1.36 * 0.7) / drive, 1e-9) << c.lowest_below;
    EXPECT_NEAR(SlideCohesionTerm[0], c.cohesion, 1e-9) << c.lowest_below;
  }
}

// The reference plane of a slide passes through the tops of its highest and lowest column,
// whichever way the slide runs: along i, along j and across the grid lines.
TEST(SlideSafety, ReferencePlaneThroughTheEndColumns) {
  const BoxGrid g = PlanarSlope(0.5);
  const int hi = BedCellOf[2][1], lo = BedCellOf[5][1];
  SlidePlane(3, hi, lo, 21.0, 19.5);
  for (int i : {2, 5}) {
    const int c = g.Cell(i, 1, 1);
    EXPECT_NEAR(SlidePlaneLevel(3, Cxcenter[c], Cycenter[c]), i == 2 ? 21.0 : 19.5, 1e-9);
  }
  EXPECT_NEAR(SlidePlaneLevel(3, Cxcenter[g.Cell(3, 1, 1)], 0.5), 20.5, 1e-9);

  const BoxGrid h = SoilBox(4, 4, 2, 1.0, 1.0, nullptr, nullptr);
  struct Run {
    int i1, j1, i2, j2;  // upper and lower column
  };
  for (const Run& r : {Run{2, 1, 2, 4}, Run{3, 4, 3, 1}, Run{1, 1, 4, 4}, Run{4, 1, 1, 3}}) {
    SlidePlane(2, BedCellOf[r.i1][r.j1], BedCellOf[r.i2][r.j2], 12.0, 10.5);
    const int cu = h.Cell(r.i1, r.j1, 1), cl = h.Cell(r.i2, r.j2, 1);
    EXPECT_NEAR(SlidePlaneLevel(2, Cxcenter[cu], Cycenter[cu]), 12.0, 1e-9) << r.i1 << r.j1 << r.i2 << r.j2;
    EXPECT_NEAR(SlidePlaneLevel(2, Cxcenter[cl], Cycenter[cl]), 10.5, 1e-9) << r.i1 << r.j1 << r.i2 << r.j2;
    // Halfway between them, halfway up.
    EXPECT_NEAR(SlidePlaneLevel(2, 0.5 * (Cxcenter[cu] + Cxcenter[cl]), 0.5 * (Cycenter[cu] + Cycenter[cl])), 11.25,
                1e-9);
  }
}

// One grid line of 10 columns along j (bed cells numbered along j), the top falling 0.1 m per
// grid line; candidates are the columns whose bottom cell is free (Cap below 1e10).
class SlideLabels : public ::testing::Test {
 protected:
  void Build() {
    g = SoilBox(1, 10, 2, 1.0, 1.0, nullptr, [](int, int j) { return 5.0 - 0.1 * j; });
    for (int j = 1; j <= 10; ++j) Cap[g.Cell(1, j, 1)] = 1e20;
  }
  int Bed(int j) const { return BedCellOf[1][j]; }
  void Free(int j) { Cap[g.Cell(1, j, 1)] = 1.0; }
  BoxGrid g;
};

// F 159 0: the isolated candidate at j = 10 is dropped, the gap at j = 6 between the
// candidates 5 and 7 is closed and the region takes the smallest bed cell as its label; j = 1
// (the block's first bed cell) and j = 2 form a slide counted with one column.
TEST_F(SlideLabels, GapsClosedSinglesDroppedAlongAGridLine) {
  Build();
  F159Option1 = 0;
  for (int j : {1, 2, 5, 7, 10}) Free(j);
  SlideRegions();
  const int expected[11] = {0, Bed(1), Bed(1), 0, 0, Bed(5), Bed(5), Bed(5), 0, 0, 0};
  for (int j = 1; j <= 10; ++j) EXPECT_EQ(Bflag[Bed(j)], expected[j]) << "j = " << j;
  EXPECT_EQ(BVal[0], Bed(1));
  EXPECT_EQ(BVal[1], Bed(5));
  EXPECT_EQ(BVal[2], 0);
  // Slot 0: one column counted; height, length, target level and centre column are 0.
  EXPECT_EQ(SlideNoColumns[0], 1);
  EXPECT_EQ(SlideHeight[0], 0.0);
  EXPECT_EQ(SlideLength[0], 0.0);
  EXPECT_EQ(SlideTargetLevel[0], 0.0);
  EXPECT_EQ(BCen[0], 0);
  // Slot 1: tops 4.55, 4.45 and 4.35; the length between the centres of the highest and the
  // lowest column, the target 0.2 x length below the middle, held at the bottom cell's top.
  EXPECT_EQ(SlideNoColumns[1], 3);
  EXPECT_NEAR(SlideHeight[1], 0.2, 1e-12);
  EXPECT_NEAR(SlideLength[1], 2.0, 1e-12);
  EXPECT_NEAR(SlideDepthFactor[1], 0.2, 1e-15);
  EXPECT_EQ(BCen[1], Bed(6));
  const int c6 = g.Cell(1, 6, 1);
  EXPECT_NEAR(SlideTargetLevel[1], std::min(4.45 - 0.4, Czcenter[c6] + Ckdist[c6]), 1e-12);
  // Columns outside every slide are held at their slide level.
  EXPECT_EQ(Cap[g.Cell(1, 9, 1)], 1e20);
  EXPECT_EQ(Cap[g.Cell(1, 6, 1)], 1e20);  // not free itself, but labelled: left as it was
  EXPECT_EQ(Cap[g.Cell(1, 5, 1)], 1.0);
}

// Depth factor by F 325: 2 takes F 418, 3 takes 0.3 log10(cohesion), both kept within 0.01 and
// 0.5; 4 gives 0.5 (c' / (mu L + c'))^0.56 with c' = 10 c / 17903.25.
TEST_F(SlideLabels, DepthFactorByMethod) {
  struct Case {
    int method;
    double f418, cohesion, factor;
  };
  const double cp = 10.0 * 1790.325 / 17903.25;
  for (const Case& c : {Case{0, 0.3, 0.0, 0.2}, Case{2, 0.3, 0.0, 0.3}, Case{2, 0.005, 0.0, 0.01}, Case{2, 3.0, 0.0, 0.5},
                        Case{3, 0.0, 1000.0, 0.5}, Case{3, 0.0, 100.0, 0.5}, Case{3, 0.0, 10.0, 0.3},
                        Case{4, 0.0, 1790.325, 0.5 * std::pow(cp / (0.8 * 2.0 + cp), 0.56)}}) {
    Build();
    F159Option1 = 0;
    F325Option = c.method;
    F418_1 = c.f418;
    SlideCohesion = c.cohesion;
    for (int j : {5, 7}) Free(j);
    SlideRegions();
    ASSERT_EQ(BVal[0], Bed(5));
    EXPECT_NEAR(SlideDepthFactor[0], c.factor, 1e-12) << c.method << " " << c.f418 << " " << c.cohesion;
  }
}

// A column thinner than 1.5 x F 403 (over its corners) never becomes a candidate; just above
// that it closes the line of free columns into one slide.
TEST_F(SlideLabels, ThinColumnIsNoCandidate) {
  struct Case {
    double thickness;
    bool labelled;
  };
  for (const Case& c : {Case{0.029, false}, Case{0.031, true}}) {
    Build();
    F289Option2 = 2;  // no growth
    for (int j = 1; j <= 4; ++j) Free(j);
    // Lowest movable level c.thickness below the top at the corners of column j = 3 only.
    for (int j = 0; j <= 10; ++j)
      for (int i = 0; i <= 1; ++i) Surfaces[3][i][j] = (j == 2 || j == 3) ? zval[i][j][znumber] - c.thickness : -100.0;
    // Columns 2 and 4 share corners with column 3: they are half as thin and stay candidates.
    SlideRegions();
    EXPECT_EQ(Bflag[Bed(3)] > 0, c.labelled) << c.thickness;
    EXPECT_EQ(Bflag[Bed(2)], Bed(1)) << c.thickness;
    EXPECT_EQ(Bflag[Bed(4)], c.labelled ? Bed(1) : 0) << c.thickness;  // alone, it loses its label
  }
}

// Failure ratio of F 289 3: the west column carries 10 Pa, the middle and east columns 0, the
// water level far below. The load difference beside the middle column is 10 Pa m over a bottom
// face of 1 m2 with half width 0.5 m; with a cohesion of 5 / 3.7 Pa its ratio is 3.7 in both
// cells. The slide level lies at the face between the cells.
TEST(FailureRatio, PressureVariantCountsTheIntegerPartOfTheRatio) {
  const BoxGrid g = SoilBox(3, 1, 2, 1.0, 1.0, nullptr, nullptr);
  WaterLevel = -100.0;
  SlideFriction = 0.8;
  SlideCohesion = 5.0 / 3.7;
  for (int k = 1; k <= 2; ++k) Cpres[g.Cell(1, 1, k)] = 10.0;
  for (int i = 1; i <= 3; ++i) Bslidelevel[BedCellOf[i][1]] = 0.5;
  EXPECT_NEAR(PressureLoadAboveWater(g.Cell(1, 1, 2), 0.75), 10.0, 1e-12);
  FailureRatioPressure(1);
  const int bottom = g.Cell(2, 1, 1), top = g.Cell(2, 1, 2);
  EXPECT_NEAR(Cslideratio[top], 3.7, 1e-12);
  EXPECT_NEAR(Cslideratio[bottom], 3.7, 1e-12);
  EXPECT_EQ(Cslidecount[bottom], 0);  // a bottom cell never counts
  EXPECT_EQ(Cslidecount[top], 3);     // 3.7 adds 3
  EXPECT_NEAR(Bslidelevel[BedCellOf[2][1]], 0.5, 1e-12);
  // West top cell: ratio 10 / 9.351 stays; its level moves to 0.55, under its centre: +1.
  EXPECT_NEAR(Cslideratio[g.Cell(1, 1, 2)], 10.0 / (8.0 + 5.0 / 3.7), 1e-12);
  EXPECT_EQ(Cslidecount[g.Cell(1, 1, 2)], 1);
  // East top cell: no load difference, ratio 0: -1, then +1 from its level.
  EXPECT_EQ(Cslidecount[g.Cell(3, 1, 2)], 0);
}

// A column of one cell: its only cell is the bottom cell, whose counter is 0 whatever its ratio;
// with the slide level at the top nothing raises it afterwards.
TEST(FailureRatio, OneCellColumnNeverCounts) {
  const BoxGrid g = SoilBox(3, 1, 1, 1.0, 1.0, nullptr, nullptr);
  WaterLevel = -100.0;
  SlideFriction = 0.8;
  SlideCohesion = 5.0 / 3.7;
  Cpres[g.Cell(1, 1, 1)] = 10.0;
  for (int i = 1; i <= 3; ++i) Bslidelevel[BedCellOf[i][1]] = 1.0;
  for (int c = g.firstcell; c <= g.lastcell; ++c) Cslidecount[c] = 5;
  FailureRatioPressure(1);
  EXPECT_NEAR(Cslideratio[g.Cell(2, 1, 1)], 3.7, 1e-12);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(Cslidecount[g.Cell(i, 1, 1)], 0) << i;
}

// F 289 1 and 2 leave every counter at 2 above the column's slide level and 0 below it; the
// ratio never falls upward in a column.
TEST(FailureRatio, LevelVariantsSetCountersByTheSlideLevel) {
  const BoxGrid g = SoilBox(5, 2, 4, 1.0, 1.0, [](int i, int) { return -0.5 * i; }, [](int i, int) { return 4.0 - 0.5 * i; });
  SlideFriction = 0.6;
  SlideCohesion = 100.0;
  for (int c = g.firstcell; c <= g.lastcell; ++c) Cpres[c] = 13600.0 * (4.0 - 0.5 * Cxcenter[c] - Czcenter[c]);
  for (int b = 1; b <= NoBedCells; ++b) Bslidelevel[b] = 1.0;
  for (int call = 0; call < 3; ++call) FailureRatioSlopeSmoothed(1);
  int above = 0;
  for (int c = g.firstcell; c <= g.lastcell; ++c) {
    const bool at_or_above = Czcenter[c] >= Bslidelevel[Cbedcell[c]];
    EXPECT_EQ(Cslidecount[c], at_or_above ? 2 : 0) << c;
    above += at_or_above;
    if (Ccellb[c] > 0) { EXPECT_GE(Cslideratio[c], Cslideratio[Ccellb[c]]) << c; }
  }
  EXPECT_GT(above, 0);
}

}  // namespace
