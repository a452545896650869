// Transient, top-cell and preset terms, gravity and Coriolis sources, flux corrections, column
// corrections and the equation checks.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/batch.h"
#include "model/equations.h"
#include "model/log.h"
#include "model/runstate.h"
#include "pressure_fixture.h"
#include "solver/column_corrections.h"
#include "solver/equation_checks.h"
#include "solver/flux_corrections.h"
#include "solver/sources.h"
#include "solver/transient.h"

namespace {

// A process exit status keeps only the low 8 bits, so exit(-1) reaches the parent as 255; the mask
// turns the code into the value that ExitedWithCode compares with.
int ExitStatus(int code) { return code & 0xff; }
bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The expected T = 500 fixes the cell volume at 1 m3: 1000 * 1 / 2. The old value enters only
// through the source, 3 * 500 = 1500, so an equation with no other terms returns Cf_old unchanged.
TEST(Transient, TimeTermIsMassOverTimeStep) {
  BoxGrid g = PressureChannel();
  TimeStep = 2.0;
  EquationNo = 1;
  const int c = g.Cell(2, 2, 1);
  for (int k = 1; k <= NoCells; ++k) Cf_old[k] = 3.0;
  AddTransientTerm(FirstCell, LastCell);
  const double T = 1000.0 * Cvolume[c] / 2.0;
  EXPECT_DOUBLE_EQ(T, 500.0);
  EXPECT_DOUBLE_EQ(Cap[c], T);
  EXPECT_DOUBLE_EQ(Csource[c], 3.0 * T);
}

// The weight w = 0.3 enters as w / (1 - w) = 0.3 / 0.7 on the sum of neighbour coefficient times
// old neighbour value. Only the source takes this mix; Cap stays at the plain time term.
TEST(Transient, NeighbourMixingWinsOverSecondOrder) {
  BoxGrid g = PressureChannel();
  TimeStep = 1.0;
  EquationNo = 1;
  F208Option = 1;
  NeighbourWeight = 0.3;
  const int c = g.Cell(2, 2, 1);
  // A different old value in each cell makes a wrong neighbour index show up in the sum; with a
  // uniform field it could go unnoticed.
  for (int k = 1; k <= NoCells; ++k) Cf_old[k] = k;
  Cae[c] = 2.0;
  Cat[c] = 1.0;
  // A source that is already there must survive, because the call adds to Csource and does not
  // overwrite it.
  Csource[c] = 5.0;
  AddTransientTerm(c, c);
  const double T = 1000.0 * Cvolume[c];
  const double mix = 0.3 / 0.7 * (2.0 * Cf_old[Ccelle[c]] + 1.0 * Cf_old[Ccellt[c]]);
  EXPECT_DOUBLE_EQ(Cap[c], T);
  EXPECT_DOUBLE_EQ(Csource[c], T * Cf_old[c] + 5.0 + mix);
}

// The pseudo-time term pulls towards the current value Cf = 2, not towards Cf_old = 7. With volume
// 1 m3, P = 1000 / 4 = 250 and the source is 500; a time term left in by mistake would raise Cap
// by 1000 and the source by 7000.
TEST(Transient, NoTimeTermOutsideSlideButPseudoTimeStays) {
  BoxGrid g = PressureChannel();
  TimeStep = 1.0;
  EquationNo = 1;
  F482_1 = 1;
  F292_1 = 3;
  F292Value = 4.0;
  Iter = 3;
  const int c = g.Cell(1, 1, 1);
  Cf[c] = 2.0;
  Cf_old[c] = 7.0;
  AddTransientTerm(c, c);
  const double P = 1000.0 * Cvolume[c] / 4.0;
  EXPECT_DOUBLE_EQ(Cap[c], P);
  EXPECT_DOUBLE_EQ(Csource[c], 2.0 * P);
}

// A Cap of 1e20 swamps the other coefficients of the top cell, so Cab / Cap alone sets how its
// value follows the cell below: d_top / (2 d_top + d_below), one third for equal thicknesses. The
// cell below keeps its own equation.
TEST(TopCell, LinearConditionAndSingleCellColumn) {
  BoxGrid g = PressureChannel(2, 1, 2);
  F357_1 = 0;
  const int top = g.Cell(1, 1, 2), below = g.Cell(1, 1, 1);
  Cap[below] = 5.0;
  SetTopCellCondition(FirstCell, LastCell);
  EXPECT_DOUBLE_EQ(Cap[top], 1e20);
  EXPECT_DOUBLE_EQ(Cab[top], 1e20 * Ckdist[top] / (2 * Ckdist[top] + Ckdist[below]));
  EXPECT_DOUBLE_EQ(Cap[below], 5.0);

  // In a one-cell column there is no cell below to tie the value to, so the condition must leave
  // Cap and Cab as they were.
  g = PressureChannel(1, 1, 1);
  Cap[1] = 3.0;
  SetTopCellCondition(FirstCell, LastCell);
  EXPECT_DOUBLE_EQ(Cap[1], 3.0);
  EXPECT_DOUBLE_EQ(Cab[1], 0.0);
}

// With m counted from the top, each of the three raised cells gets Cap + 7 and Cab + 7 (2m - 1) /
// (2m + 1), that is 7/3, 21/5 and 5. The seven cells under them stay at 0.
TEST(TopCell, StackedConditionRaisesTopThreeOfTen) {
  BoxGrid g = PressureChannel(1, 1, 10);
  F357_1 = 3;
  F357_2 = 7.0;
  SetTopCellCondition(FirstCell, LastCell);
  const double inc[3] = {7.0 / 3, 3 * 7.0 / 5, 5 * 7.0 / 7};
  for (int k = 1; k <= 10; ++k) {
    const int c = g.Cell(1, 1, k);
    const int m = 11 - k;  // from the top
    EXPECT_DOUBLE_EQ(Cap[c], m <= 3 ? 7.0 : 0.0) << k;
    EXPECT_DOUBLE_EQ(Cab[c], m <= 3 ? inc[m - 1] : 0.0) << k;
  }
}

TEST(Preset, MarkersAreReportedOncePerCoefficient) {
  BoxGrid g = PressureChannel(2, 1, 1);
  F223Option = 2;
  PresetNeighbourCoefficients(FirstCell, LastCell);
  for (int c = 1; c <= NoCells; ++c) EXPECT_DOUBLE_EQ(Cae[c], -10.0);
  F223Option = 1;
  // Cell 1 then has one marker left and cell 2 still has all six, which gives the 1 + 6 lines
  // counted below.
  Cab[1] = Cat[1] = Cas[1] = Caw[1] = Can[1] = 0.0;  // cell 1 keeps only Cae at the marker
  CheckCoefficients();
  const std::string log = TestLog();
  EXPECT_TRUE(Contains(log, "Error in setting coefficients: Cae[1] = -10.000000 for Iter = 0\n"));
  int lines = 0;
  // Stepping p by one past each hit makes find go on to the next message; without the step it
  // would return the same position for ever.
  for (size_t p = 0; (p = log.find("Error in setting", p)) != std::string::npos; ++p) ++lines;
  EXPECT_EQ(lines, 1 + 6);
}

// In this single layer the corner (1, 1) has two neighbours and takes the larger of their Cap
// values, 50 from (1, 2). The edge cell (2, 1) has three, so it keeps 1 even though it lies next
// to the 100 of the centre cell.
TEST(Preset, CellWithThreeNeighboursIsNotRaised) {
  BoxGrid g = PressureChannel(3, 3, 1);
  for (int c = 1; c <= NoCells; ++c) Cap[c] = 1.0;
  const int edge = g.Cell(2, 1, 1), corner = g.Cell(1, 1, 1);
  Cap[g.Cell(2, 2, 1)] = 100.0;
  Cap[g.Cell(1, 2, 1)] = 50.0;
  RaiseCornerCellCoefficient(FirstCell, LastCell);
  EXPECT_DOUBLE_EQ(Cap[edge], 1.0);
  EXPECT_DOUBLE_EQ(Cap[corner], 50.0);
}

// The end cells are written as twice a half weight, 4905 * 2, which equals the full 9810 per m3 of
// the middle cell. No part of the column's weight may be lost or doubled at the bed or the
// surface.
TEST(Gravity, WeightOfTheWaterByF181) {
  BoxGrid g = PressureChannel(1, 1, 3);
  const int b = g.Cell(1, 1, 1), m = g.Cell(1, 1, 2), t = g.Cell(1, 1, 3);
  const double V = Cvolume[m];
  F181Option = 1;
  AddGravityTerms(3, FirstCell, LastCell);
  EXPECT_DOUBLE_EQ(Csource[b], -4905.0 * 2 * V);
  EXPECT_DOUBLE_EQ(Csource[m], -9810.0 * V);
  EXPECT_DOUBLE_EQ(Csource[t], -4905.0 * 2 * V);
  // Total weight of the column: rho g times its volume.
  EXPECT_DOUBLE_EQ(Csource[b] + Csource[m] + Csource[t], -9810.0 * 3.0 * V);
}

TEST(Coriolis, ExplicitWithoutSecondValue) {
  BoxGrid g = PressureChannel(1, 1, 1);
  Coriolis = 1e-4;
  F80_2 = 0.0;
  Cxvel[1] = 0.5;
  Cyvel[1] = 2.0;
  EquationNo = 1;
  AddCoriolisTerms();
  EXPECT_DOUBLE_EQ(Csource[1], 2.0 * 1e-4 * 1000.0 * Cvolume[1]);
  EXPECT_DOUBLE_EQ(Cap[1], 0.0);
  // Csource is not cleared between the calls, so the second equation's term, which has the
  // opposite sign and uses Cxvel, adds to the first: 2.0 - 0.5 = 1.5 times the common factor.
  EquationNo = 2;
  AddCoriolisTerms();
  EXPECT_DOUBLE_EQ(Csource[1], (2.0 - 0.5) * 1e-4 * 1000.0 * Cvolume[1]);
}

TEST(FluxCorrections, SectionDischargeWithinFactorIsKept) {
  BoxGrid g = PressureChannel(4, 3, 2);
  UniformInteriorFluxes(1.0, 0.0, 0.0);
  DischargeGroups[1].discharge = 1000.0 * 1.0 * 3.0 * 1.05;  // 5 % above the section flux
  // The copy includes slot 0, so surface numbers index it directly.
  std::vector<double> before(Fflux, Fflux + NoSurfaces + 1);
  F360Option = 1;
  F360_2 = 1.1;
  CorrectSectionFluxes(BlockTable[1].istart, BlockTable[1].iend);
  for (int s = 1; s <= NoSurfaces; ++s) ASSERT_DOUBLE_EQ(Fflux[s], before[s]);
  DischargeGroups[1].discharge = 1000.0 * 3.0 * 2.0;  // twice: raised by the factor only
  CorrectSectionFluxes(BlockTable[1].istart, BlockTable[1].iend);
  EXPECT_DOUBLE_EQ(Fflux[Csurfe[g.Cell(2, 2, 1)]], 1.1 * before[Csurfe[g.Cell(2, 2, 1)]]);
}

// Each option starts from a fresh field, since the corrections write to Fflux. Most sections have
// a horizontal sum of exactly 0, and in section 2 the east fluxes 1 and -1 cancel while 2 enters
// from the west, so dividing by the sum would give infinity or NaN.
TEST(FluxCorrections, ZeroDenominatorsNeverGiveInfiniteFluxes) {
  BoxGrid g = PressureChannel(4, 3, 2);
  F360_2 = 1.1;
  for (int opt : {2, 3, 5}) {
    for (int s = 0; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
    // Vertical flux only: the horizontal sums are 0.
    for (int c = 1; c <= NoCells; ++c)
      if (Ccellt[c] > 0) Fflux[Csurft[c]] = 5.0;
    // A section whose east fluxes cancel.
    Fflux[Csurfe[g.Cell(2, 1, 1)]] = 1.0;
    Fflux[Csurfe[g.Cell(2, 2, 1)]] = -1.0;
    Fflux[Csurfw[g.Cell(2, 1, 1)]] = 2.0;
    F360Option = opt;
    CorrectSectionFluxes(BlockTable[1].istart, BlockTable[1].iend);
    for (int s = 0; s <= NoSurfaces; ++s) ASSERT_TRUE(std::isfinite(Fflux[s])) << opt << " " << s;
  }
}

// The difference of north and east flux, 3 - (-1) = 4, is what must be preserved. Each face moves
// to 0.8 of its half share plus 0.2 of its old flux: north 0.8 * 2 + 0.2 * 3 = 2.2 and east -1.8,
// which still differ by 4. Slot 0 belongs to no cell and is cleared by the call.
TEST(FluxCorrections, TrekantBlendKeepsTheCornerFlux) {
  BoxGrid g = PressureChannel(3, 3, 1);
  const int c = g.Cell(2, 2, 1);
  Ctrekant[c] = 1;
  Ctrekant[0] = 4;
  F244_2 = 0.8;
  Fflux[Csurfn[c]] = 3.0;
  Fflux[Csurfe[c]] = -1.0;
  BlendTrekantFluxes(FirstCell, LastCell);
  EXPECT_EQ(Ctrekant[0], 0);
  EXPECT_DOUBLE_EQ(Fflux[Csurfn[c]] - Fflux[Csurfe[c]], 4.0);
  EXPECT_DOUBLE_EQ(Fflux[Csurfn[c]], 0.8 * 2.0 + 0.2 * 3.0);
}

TEST(FluxCorrections, TwoOpenSidesShareTheirFlux) {
  BoxGrid g = PressureChannel(4, 4, 2);
  const int b = g.Cell(2, 3, 1), edge = g.Cell(1, 3, 1);
  // The bottom cells decide: column (2, 3) open only to the west and north, and a column
  // on the first grid line likewise.
  Ccelle[b] = Ccells[b] = 0;
  Ccelle[edge] = Ccells[edge] = 0;
  // Cells of a column are numbered consecutively upwards, so b + k is the cell k layers above the
  // bottom cell.
  for (int k = 0; k < 2; ++k) {
    Fflux[Csurfw[b + k]] = 1.0;
    Fflux[Csurfn[b + k]] = 3.0;
    Fflux[Csurfw[edge + k]] = 1.0;
  }
  F436_1 = 1;
  SmoothCornerFluxes();
  // g = 0.9 (2 + 6) / 2 = 3.6; west faces 0.5 m2 of 1 m2, north faces 1 m2 of 2 m2.
  for (int k = 0; k < 2; ++k) {
    // Each face keeps 0.1 of its old flux and takes half of 3.6, its share by area. The layer then
    // carries 1.9 + 2.1 = 4, as much as the 1 + 3 before, so smoothing does not alter the column's
    // total.
    EXPECT_DOUBLE_EQ(Fflux[Csurfw[b + k]], 0.1 + 3.6 * 0.5);
    EXPECT_DOUBLE_EQ(Fflux[Csurfn[b + k]], 0.3 + 3.6 * 0.5);
    EXPECT_DOUBLE_EQ(Fflux[Csurfw[edge + k]], 1.0);
  }
}

// Eleven layers leave the velocities at 0. With twelve, only the twelfth cell is raised to 0.5,
// and its east flux must be set along with it as velocity times density times face area, or the
// two would disagree.
TEST(FluxCorrections, MinimumVelocityOnlyFromTheTwelfthCell) {
  BoxGrid g = PressureChannel(3, 1, 11);
  F360Option = 4;
  F360_2 = 0.5;
  CorrectSectionFluxes(BlockTable[1].istart, BlockTable[1].iend);
  for (int c = 1; c <= NoCells; ++c) ASSERT_DOUBLE_EQ(Cxvel[c], 0.0);
  g = PressureChannel(3, 1, 12);
  F360Option = 4;
  F360_2 = 0.5;
  CorrectSectionFluxes(BlockTable[1].istart, BlockTable[1].iend);
  const int c = g.Cell(1, 1, 12);
  EXPECT_DOUBLE_EQ(Cxvel[c], 0.5);
  EXPECT_DOUBLE_EQ(Fflux[Csurfe[c]], 0.5 * 1000.0 * Fareas[Csurfe[c]]);
  EXPECT_DOUBLE_EQ(Cxvel[g.Cell(1, 1, 11)], 0.0);
  EXPECT_DOUBLE_EQ(Cxvel[g.Cell(3, 1, 12)], 0.0);  // i_end is not a section
}

// The slope is read from the top face of the column's top cell and applied to every cell below it
// as well: 1000 * 9.81 * -0.001 = -9.81 per m3. The lower cell's own top face is left unset here.
TEST(Gravity, SurfaceSlopeDrivesTheWholeColumn) {
  BoxGrid g = PressureChannel(1, 1, 2);
  F135Option = 1;
  const int top = g.Cell(1, 1, 2), low = g.Cell(1, 1, 1);
  Fvec_x[Csurft[top]] = -0.001;
  AddGravityTerms(1, FirstCell, LastCell);
  EXPECT_DOUBLE_EQ(Csource[top], -9.81 * Cvolume[top]);
  EXPECT_DOUBLE_EQ(Csource[low], -9.81 * Cvolume[low]);
}

// The defects 2, 4 and 6 sum to 12 and come out as 1, 2 and 3. The 1e-10 in the denominator
// mirrors the guard against a zero sum, hence the tolerance instead of an exact comparison.
TEST(ColumnCorrections, PositiveDefectsAreHalved) {
  BoxGrid g = PressureChannel(1, 1, 3);
  F69Option4 = 4;
  for (int k = 1; k <= 3; ++k) Csource[g.Cell(1, 1, k)] = 2.0 * k;
  ComputeVerticalFluxes();
  for (int k = 1; k <= 3; ++k) EXPECT_NEAR(Csource[g.Cell(1, 1, k)], k * (12.0 / 2) / (12.0 + 1e-10) * 2.0, 1e-9);

  g = PressureChannel(2, 1, 1);  // single-cell columns are left alone
  for (int v = 1; v <= 5; ++v) {
    F69Option4 = v;
    Csource[1] = 1.0;
    Czvel[1] = 0.3;
    ComputeVerticalFluxes();
    EXPECT_DOUBLE_EQ(Czvel[1], 0.3) << v;
    EXPECT_DOUBLE_EQ(Csource[1], 1.0) << v;
  }
}

// Fluxes are built from the surface down, each bottom face carrying off the defects above it: -3
// under the top cell, then -3 - 2 = -5 under the middle one. The balances are 3 - 3 - 0 and 2 - 5
// + 3.
TEST(ColumnCorrections, UnrelaxedVerticalFluxesRemoveTheDefects) {
  BoxGrid g = PressureChannel(1, 1, 3);
  F69Option4 = 3;
  for (int k = 1; k <= 3; ++k) Csource[g.Cell(1, 1, k)] = k;
  ComputeVerticalFluxes();
  const int b = g.Cell(1, 1, 1), m = g.Cell(1, 1, 2), t = g.Cell(1, 1, 3);
  EXPECT_DOUBLE_EQ(Fflux[Csurfb[t]], -3.0);
  EXPECT_DOUBLE_EQ(Fflux[Csurfb[m]], -5.0);
  // Every cell balanced by the rebuilt vertical fluxes: S + F_b - F_t = 0.
  for (int c : {m, t}) EXPECT_DOUBLE_EQ(Csource[c] + Fflux[Csurfb[c]] - Fflux[Csurft[c]], 0.0);
  // The cell velocity is the mean of its two face fluxes over density and area; 5e-4 is 0.5 /
  // 1000.
  EXPECT_DOUBLE_EQ(Czvel[m], (-3.0 - 5.0) * 5e-4 / Fareas[Csurft[m]]);
  (void)b;
}

// At u = sqrt(g h) the Froude number is exactly 1, and the comparison must be strict, so the
// pressures stay. One per cent faster, both cells get the mean (1000 + 2000) / 2 = 1500.
TEST(ColumnCorrections, CriticalColumnIsNotAveraged) {
  BoxGrid g = PressureChannel(1, 1, 2);
  FirstBedCell = 1;
  LastBedCell = NoBedCells;
  const double h = 1.0, u = std::sqrt(9.81 * h);
  for (int k = 1; k <= 2; ++k) {
    Cxvel[g.Cell(1, 1, k)] = u;
    Cpres[g.Cell(1, 1, k)] = 1000.0 * k;
  }
  AverageSupercriticalColumns();
  EXPECT_DOUBLE_EQ(Cpres[g.Cell(1, 1, 1)], 1000.0);
  for (int k = 1; k <= 2; ++k) Cxvel[g.Cell(1, 1, k)] = 1.01 * u;
  AverageSupercriticalColumns();
  EXPECT_DOUBLE_EQ(Cpres[g.Cell(1, 1, 1)], 1500.0);
  EXPECT_DOUBLE_EQ(Cpres[g.Cell(1, 1, 2)], 1500.0);
}

TEST(ColumnCorrections, NoSlideBlockNoChange) {
  BoxGrid g = PressureChannel(2, 1, 1);
  F289Option4 = 7;
  Cxvel[1] = 1.0;
  LimitSlideVelocities();
  EXPECT_DOUBLE_EQ(Cxvel[1], 1.0);
}

// Cell 2 is the east end of a two-cell row, so only its west neighbour has a number. The misspelt
// word in the expected text belongs to the log format and has to match it letter for letter.
TEST(EquationChecks, DumpsOfACell) {
  BoxGrid g = PressureChannel(2, 1, 1);
  cellno = 2;
  Iter = 7;
  EquationNo = 4;
  BugtrapCell(1);
  std::string log = TestLog();
  EXPECT_TRUE(Contains(log, "Bugtrap, values for Iter = 7, cellno = 2, Equation = 4, InnerIter = 1\n")) << log;
  EXPECT_TRUE(Contains(log, "Neigbours id: wsentb: 1 0 0 0 0 0\n")) << log;
  F183Option = 1;
  Cap[1] = 1.0;
  Cap[2] = 1e-4;
  DebugPressureCorrection();
  log = TestLog();
  EXPECT_TRUE(Contains(log, "Debug, Pressure-correction, l=2\n")) << log;
  EXPECT_FALSE(Contains(log, "l=1\n"));
  // The call itself moves the option from 1 to 99.
  EXPECT_EQ(F183Option, 99);
}

TEST(EquationChecks, QuietDebugAndCapErrorExit) {
  BoxGrid g = PressureChannel(1, 1, 1);
  Cap[1] = 1.0;
  DebugPressureCorrection();
  EXPECT_EQ(TestLog(), "");
  Cap[1] = 1e-40;
  EquationNo = 5;
  Iter = 3;
  // Index 0 is unused, because equations count from 1. The odd values, 0.2 for equation 4 and
  // scheme 1 for equation 2, show whether the message lists them in the right order.
  const double relax[7] = {0.0, 0.5, 0.5, 0.5, 0.2, 0.5, 0.5};
  int kept_scheme[7];
  double kept_relax[7];
  for (int e = 1; e <= 6; ++e) {
    kept_scheme[e] = EquationScheme[e];
    kept_relax[e] = Relaxation[e];
    EquationScheme[e] = e == 2 ? 1 : 0;
    Relaxation[e] = relax[e];
  }
  // The exit happens in a child process, so changes it makes to globals are not seen here; only
  // its exit status and the log it wrote can be checked.
  EXPECT_EXIT(CapErrorExit(1), ::testing::ExitedWithCode(ExitStatus(-1)), "");
  const std::string log = TestLog();
  char line[64];
  std::snprintf(line, sizeof line, "Error 2, Cap(%d) = %e\n", 1, 1e-40);
  EXPECT_TRUE(Contains(log, line)) << log;
  // A one-cell column: bed and water level from the same cell.
  EXPECT_TRUE(Contains(log, "Bed level: 0.000000e+00\n")) << log;
  EXPECT_TRUE(Contains(log, "Water level: 1.000000e+00\n")) << log;
  // The dump ends with a sentence that says the run diverged, where and in which equation.
  // It names the convection schemes and relaxation factors the run used as well.
  EXPECT_TRUE(EndsWith(log, "The water-flow computation diverged in iteration 3: the central coefficient of cell 1 "
                            "in the k equation is 1.000000e-40, outside 1e-30 to 1e20, so the equation cannot be "
                            "solved and the run stops (exit -1), under the convection schemes K 6 0 1 0 0 0 0 and "
                            "the relaxation factors K 3 0.5 0.5 0.5 0.2 0.5 0.5; lower the relaxation factors (K 3), "
                            "use a first-order convection scheme (K 6 0) for V or start from a calmer field\n"))
      << log;
  // These are globals that outlive the test, so they are put back for the tests that run after it.
  for (int e = 1; e <= 6; ++e) {
    EquationScheme[e] = kept_scheme[e];
    Relaxation[e] = kept_relax[e];
  }
  EquationNo = 1;
  Iter = 0;
}

}  // namespace
