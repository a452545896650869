// The suspended-sediment routines of a morphology step on a small box of columns: the
// settling term of the coefficients, the bed change and the two-layer bed of a column, the
// capacity sharing between sizes, the concentration kept over a grid move, the block-group
// ranges and the time step from the discharge.
#include <gtest/gtest.h>

#include <cmath>

#include "control/params.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "sediment/bed_change_cells.h"
#include "sediment/sediment_coefficients.h"
#include "sediment/sediment_fixture.h"
#include "sediment/sediment_state.h"
#include "sediment/suspended.h"

using namespace sediment_test;

namespace {

BoxGrid StillColumns(int nz = 3) {
  BoxSpec spec;
  spec.nx = 2;
  spec.ny = 1;
  spec.nz = nz;
  spec.dx = 2.0;
  spec.dy = 1.0;
  spec.depth = 1.5;
  BoxGrid g = MakeBed(spec, {{0.0002, 0.02, 1.0}}, 0.1);
  NoSizes = 1;
  for (int c = 1; c <= NoCells; ++c) {
    Cgamma[c] = Cgammav[c] = 5.0;
    Cconc[1][c] = 0.0;
  }
  for (int f = 1; f <= NoSurfaces; ++f) Fflux[f] = 0.0;
  TimeStep = 10.0;
  return g;
}

// In still water a face between two cells of a column carries only the settling: the lower
// cell's coefficient towards the upper one exceeds the upper cell's coefficient towards the
// lower one by the settling flux 1000 w Az, whatever the diffusion.
TEST(SedimentCoefficients, SettlingThroughAStillFace) {
  const BoxGrid g = StillColumns();
  SedimentCoefficients(1, NoSurfaces);
  const double w = 0.02;
  for (int k = 1; k < g.nz; ++k) {
    const int lower = g.Cell(1, 1, k), upper = g.Cell(1, 1, k + 1);
    const int f = Csurft[lower];
    ASSERT_EQ(f, Csurfb[upper]);
    EXPECT_NEAR(Cat[lower] - Cab[upper], 1000.0 * w * Faz[f], 1e-9);
    EXPECT_GT(Cab[upper], 0.0);  // diffusion
  }
  // The bed face has no cell below: the bottom cell gets nothing from it.
  EXPECT_EQ(Cab[g.Cell(1, 1, 1)], 0.0);
}

// Diffusion of a vertical face by the power law: D = (1 - 0.1 Pe)^5 A nu / (d sigma) with the
// Peclet number Pe = 1000 w Az d sigma / (A nu), nu in kg/(m s).
TEST(SedimentCoefficients, PowerLawDiffusionOfAVerticalFace) {
  const BoxGrid g = StillColumns();
  SedimentCoefficients(1, NoSurfaces);
  const int lower = g.Cell(2, 1, 1), upper = g.Cell(2, 1, 2);
  const int f = Csurft[lower];
  const double d = Fdist1[f] + Fdist2[f];
  const double D0 = Fareas[f] * 5.0 / d;
  const double Pe = 1000.0 * 0.02 * Faz[f] / D0;
  EXPECT_NEAR(Cab[upper], std::pow(1.0 - 0.1 * Pe, 5.0) * D0, 1e-9 * D0);
}

struct Column {
  int b, c;
};

Column FirstColumn(const BoxGrid& g) {
  const int c = g.Cell(1, 1, 1);
  return {Cbedcell[c], c};
}

// Bed flux of a column: o = (c Az w - 0.001 pick-up) dt / (F 26 A). A pick-up of
// 0.1 F 26 A / (0.001 dt) erodes 0.1 m.
void Erode(const Column& col, double depth) {
  for (int b = 1; b <= NoBedCells; ++b) Bsource[1][b] = 0.0;
  Bsource[1][col.b] = depth * SolidFraction * Barea[col.b] / (0.001 * TimeStep);
}

TEST(BedChangeCells, ErosionThinsTheInactiveLayer) {
  const BoxGrid g = StillColumns();
  const Column col = FirstColumn(g);
  BSedDistrib[1][0][col.b] = 0.05;
  BSedDistrib[0][0][col.b] = 0.5;
  Erode(col, 0.1);
  BedChangeFromBedFlux(0.05);
  EXPECT_NEAR(Bedmove[col.b], -0.1, 1e-12);
  EXPECT_NEAR(BSedDistrib[0][0][col.b], 0.4, 1e-12);
  EXPECT_NEAR(BSedDistrib[1][0][col.b], 0.05, 1e-15);
  EXPECT_NEAR(BedchangeMass[1], -0.1 * Barea[col.b] * 1000.0 * SolidFraction, 1e-9);
}

TEST(BedChangeCells, DepositionFillsTheActiveLayerFirst) {
  const BoxGrid g = StillColumns();
  const Column col = FirstColumn(g);
  BSedDistrib[1][0][col.b] = 0.02;
  BSedDistrib[0][0][col.b] = 0.0;
  // Settling of c Az w for dt: 0.1 m at the deposit's solid fraction.
  for (int b = 1; b <= NoBedCells; ++b) Bsource[1][b] = 0.0;
  const double Az = Faz[Csurfb[col.c]];
  Cconc[1][col.c] = 0.1 * SolidFraction * Barea[col.b] / (Az * 0.02 * TimeStep);
  BedChangeFromBedFlux(0.05);
  EXPECT_NEAR(Bedmove[col.b], 0.1, 1e-12);
  EXPECT_NEAR(BSedDistrib[1][0][col.b], 0.05, 1e-12);
  EXPECT_NEAR(BSedDistrib[0][0][col.b], 0.07, 1e-12);
}

TEST(BedChangeCells, TinyChangeLeavesTheLayers) {
  const BoxGrid g = StillColumns();
  const Column col = FirstColumn(g);
  BSedDistrib[1][0][col.b] = 0.05;
  BSedDistrib[0][0][col.b] = 0.3;
  Erode(col, 5e-10);
  BedChangeFromBedFlux(0.05);
  EXPECT_EQ(BSedDistrib[1][0][col.b], 0.05);
  EXPECT_EQ(BSedDistrib[0][0][col.b], 0.3);
}

// Two sizes over a bed of two layers, no sediment in the water, 10 s steps: bed cell 1 has an
// active layer 0.01 m and an inactive one 0.3 m thick.
int TwoSizeBedOfTwoLayers() {
  BoxSpec spec;
  spec.nz = 2;
  MakeBed(spec, {{0.0004, 0.05, 0.5}, {0.0002, 0.02, 0.5}}, 0.0);
  TimeStep = 10.0;
  for (int c = 1; c <= NoCells; ++c)
    for (int s = 1; s <= 2; ++s) Cconc[s][c] = 0.0;
  const int b = 1;
  BSedDistrib[1][0][b] = 0.01;
  BSedDistrib[0][0][b] = 0.3;
  return b;
}

// Several sizes, every size eroded beyond what the active layer holds while the inactive
// layer is thicker: the active layer keeps its thickness and takes the inactive layer's
// composition; what the bed could not give counts as a defect.
TEST(BedChangeCells, ErosionBeyondTheActiveLayerOfSeveralSizes) {
  const int b = TwoSizeBedOfTwoLayers();
  BSedDistrib[0][1][b] = 0.2;
  BSedDistrib[0][2][b] = 0.8;
  for (int bb = 1; bb <= NoBedCells; ++bb)
    for (int s = 1; s <= 2; ++s) Bsource[s][bb] = 0.0;
  // Each size loses 0.02 m: twice what the active layer holds of it.
  for (int s = 1; s <= 2; ++s) Bsource[s][b] = 0.02 * SolidFraction * Barea[b] / (0.001 * TimeStep);
  NonMovableDefect = 0.0;
  BedChangeFromBedFlux(0.01);
  EXPECT_NEAR(Bedmove[b], -0.04, 1e-12);
  EXPECT_NEAR(BSedDistrib[1][0][b], 0.01, 1e-12);
  EXPECT_NEAR(BSedDistrib[0][0][b], 0.29, 1e-12);
  EXPECT_NEAR(BSedDistrib[1][1][b], 0.2, 1e-12);
  EXPECT_NEAR(BSedDistrib[1][2][b], 0.8, 1e-12);
  // Clipped: 0.04 asked, 0.01 the active layer had.
  EXPECT_NEAR(NonMovableDefect, -0.03 * Barea[b] * 1000.0 * SedimentDensity * SolidFraction, 1e-9);
}

// Two sizes that trade places: the one deposits what the other erodes, 1e-5 m each, so the bed
// moves by less than 1e-9 m and the layers keep their thickness, but the active layer holds 1e-5 m
// more of the one and less of the other. Left as it was, both changes were lost from the bed and
// the run's mass balance per size failed.
TEST(BedChangeCells, SizesTradingPlacesChangeTheActiveLayersComposition) {
  const int b = TwoSizeBedOfTwoLayers();
  for (int l = 0; l <= 1; ++l) BSedDistrib[l][1][b] = BSedDistrib[l][2][b] = 0.5;
  for (int bb = 1; bb <= NoBedCells; ++bb)
    for (int s = 1; s <= 2; ++s) Bsource[s][bb] = 0.0;
  const double pick = 1e-5 * SolidFraction * Barea[b] / (0.001 * TimeStep);
  Bsource[1][b] = -pick;
  Bsource[2][b] = pick;
  BedChangeFromBedFlux(0.01);
  EXPECT_NEAR(Bedmove[b], 0.0, 1e-15);
  EXPECT_EQ(BSedDistrib[1][0][b], 0.01);
  EXPECT_EQ(BSedDistrib[0][0][b], 0.3);
  EXPECT_NEAR(BSedDistrib[1][0][b] * BSedDistrib[1][1][b], 0.005 + 1e-5, 1e-15);
  EXPECT_NEAR(BSedDistrib[1][0][b] * BSedDistrib[1][2][b], 0.005 - 1e-5, 1e-15);
}

TEST(SuspendedHelpers, CapacitySharing) {
  BoxSpec spec;
  MakeBed(spec, {{0.0004, 0.05, 0.5}, {0.0002, 0.02, 0.5}}, 0.1);
  const int b = 1, c = Bcellb[b];
  Bconc[1][b] = Bconc[2][b] = 0.001;
  struct Case {
    double c1, c2, factor;
  };
  for (const Case& k : {Case{0.0001, 0.0004, 2.0}, Case{0.0005, 0.0005, 1.0}, Case{0.00001, 0.00001, 1.0}}) {
    Cconc[1][c] = k.c1;
    Cconc[2][c] = k.c2;
    EXPECT_NEAR(CapacitySharingFactor(b), k.factor, 1e-12) << k.c1 << " " << k.c2;
  }
}

// The suspended volume is the same before and after a grid move; with F 448 a defect of
// exactly 0.1 scales by 1.1, and the tenth of the suspended mass it adds is booked as the
// correction's (the grid's own factor books nothing).
TEST(SuspendedHelpers, ConcentrationKeptOverAGridMove) {
  const BoxGrid g = StillColumns();
  SizeCorrectionMass[1] = 0.0;
  for (int c = 1; c <= NoCells; ++c) Cconc[1][c] = Cconc_old[1][c] = 0.001 * c;
  sumConcGridMove();
  const double before = ConcMassTotal[1];
  for (int c = 1; c <= NoCells; ++c) Cvolume[c] *= 1.25;
  scaleConcGridMove2();
  double after = 0.0;
  for (int c = 1; c <= NoCells; ++c) after += Cconc[1][c] * Cvolume[c];
  EXPECT_NEAR(after, before, 1e-12 * before);
  EXPECT_NEAR(Cconc_old[1][2], 0.002 / 1.25, 1e-15);
  EXPECT_EQ(SizeCorrectionMass[1], 0.0);
  F448Option = 1;
  SizeMassDefect[1] = 0.1;
  sumConcGridMove();
  scaleConcGridMove2();
  EXPECT_NEAR(Cconc[1][2], 0.002 / 1.25 * 1.1, 1e-15);
  double scaled = 0.0;
  for (int c = 1; c <= NoCells; ++c) scaled += Cconc[1][c] * Cvolume[c];
  const double kg = 1000.0 * SedimentDensity;
  EXPECT_NEAR(SizeCorrectionMass[1], (scaled - after) * kg, 1e-12 * after * kg);
  F448Option = 0;
  SizeMassDefect[1] = 0.0;
  SizeCorrectionMass[1] = 0.0;
}

TEST(SuspendedHelpers, BlockGroupRanges) {
  BoxSpec a;
  a.nx = 2;
  BoxSpec second;
  second.nx = 2;
  second.i0 = 4;
  MakeBed(a, {{0.0002, 0.02, 1.0}}, 0.1, 0.01, &second);
  G25Count = 2;
  G25Flags[1] = 1;
  G25Flags[2] = 2;
  SelectBlockRange(2);
  EXPECT_EQ(FirstCell, BlockTable[2].firstcell);
  EXPECT_EQ(LastCell, BlockTable[2].lastcell);
  EXPECT_EQ(FirstBedCell, BlockTable[2].firstbed);
  EXPECT_EQ(LastBedCell, BlockTable[2].lastbed);
  EXPECT_EQ(BlockTable[1].active, 0);
  EXPECT_EQ(BlockTable[2].active, 1);
  G25Count = 0;
  SelectBlockRange(1);
  EXPECT_EQ(FirstCell, 1);
  EXPECT_EQ(LastCell, NoCells);
  EXPECT_EQ(LastBedCell, NoBedCells);
  EXPECT_EQ(BlockTable[1].active, 1);
  EXPECT_EQ(BlockTable[2].active, 1);
}

// TimeStep = max(F 350 factor (1000 Qref / Q)^exponent, smallest step); without a discharge
// in group 1 the previous step stays.
TEST(SuspendedHelpers, TimeStepFromTheDischarge) {
  StillColumns();
  F350_1 = 10.0;
  F350_2 = 2.0;
  F350_3 = 4.0;
  F350_4 = 0.5;
  GroupDischarge[1] = 1000.0;
  EXPECT_NEAR(SedimentTimeStepFromDischarge(), 20.0, 1e-12);
  GroupDischarge[1] = 400000.0;
  EXPECT_NEAR(SedimentTimeStepFromDischarge(), 2.0, 1e-12);
  TimeStep = 7.0;
  GroupDischarge[1] = 0.0;
  EXPECT_EQ(SedimentTimeStepFromDischarge(), 7.0);
  EXPECT_TRUE(std::isfinite(TimeStep));
}

}  // namespace
