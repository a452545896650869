// The water-level equations on small box grids (2 m x 1 m columns, 1 m deep): the
// coefficients of the conveyance equation against Strickler's law worked out by hand, the
// rating-curve levels from the discharge across a line, the flux level change of a pair of
// columns, the levels from the pressures, the fixed levels and discharge sources, and the
// solver switch.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/batch.h"
#include "flow/driver_state.h"
#include "model/runstate.h"
#include "surface/level_equations.h"
#include "surface/surface.h"
#include "surface/still_box.h"

namespace {

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class LevelEquations : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetSurfaceTestState();
    for (DischargeGroup& g : DischargeGroups) g.area = 0.0;
    for (double& q : GroupDischarge) q = 0.0;
    G28Count = 0;
    // The levels move, the grid stays: the switch's regrid only applies the corrections.
    FlagTSC = 1;
    F166_1 = 0;
  }
  void TearDown() override {
    NoTimeiSteps = 0;
    TimeiTime = TimeiH1 = TimeiH2 = nullptr;
    RegridPending = 0;
  }
  BoxGrid Box(int nx = 3, int ny = 3, int nz = 1) { return g_ = StillBox(nx, ny, nz); }
  int P(int i, int j) const { return g_.Cell(i, j, 1); }
  // Discharge group g on the west (side 4) or east (side 2) faces of every cell of column line i.
  void LineGroup(int g, int i, int side, int inflow, double discharge) {
    DischargeGroup& d = DischargeGroups[g];
    d.inflow = inflow;
    d.surfaces = 0;
    d.area = 0.0;
    for (int j = 1; j <= g_.ny; ++j)
      for (int k = 1; k <= g_.nz; ++k) {
        const int c = g_.Cell(i, j, k);
        const int s = side == 4 ? Csurfw[c] : Csurfe[c];
        d.surf[d.surfaces++] = s;
        d.area += Fareas[s];
      }
    GroupDischarge[g] = discharge;
  }
  BoxGrid g_;
};

// Conveyance of a west face between two columns 1 m deep, 1 m wide and 2 m long at a face
// velocity of 2 m/s, Strickler 40: K = Af ks^2 h^(4/3) / (L u) = 1 x 1600 x 1 / (2 x 2) = 400.
// Each column divides by its own plan area (column (2, 2) has 4 m2, the others 2 m2); a
// column without a west neighbour has Caw 0. The lateral faces carry no flow: their velocity
// is the floor 1e-4 m/s, K = 2 x 1600 / (1 x 1e-4). The diagonal is the plain sum and the
// start value the mean of the four corner levels.
TEST_F(LevelEquations, ConveyanceOfStricklersLaw) {
  Box();
  Strickler = 40.0;
  for (int c = 1; c <= NoCells; ++c) Fflux[Csurfw[c]] = 2000.0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) ColumnArea[i][j] = 2.0;
  ColumnArea[2][2] = 4.0;
  Z(2, 2) = 1.4;
  ConveyanceCoefficients();
  EXPECT_NEAR(Caw[P(2, 2)], 400.0 / 4.0, 1e-9);
  EXPECT_NEAR(Cae[P(1, 2)], 400.0 / 2.0, 1e-9);
  EXPECT_NEAR(Caw[P(3, 2)], 400.0 / 2.0, 1e-9);
  EXPECT_NEAR(Cae[P(2, 2)], 400.0 / 4.0, 1e-9);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_EQ(Caw[P(1, j)], 0.0);
    EXPECT_EQ(Cae[P(3, j)], 0.0);
  }
  const double Ks = 2.0 * 1600.0 / 1e-4;
  EXPECT_NEAR(Cas[P(2, 2)], Ks / 4.0, 1e-3);
  EXPECT_NEAR(Can[P(2, 1)], Ks / 2.0, 1e-3);
  EXPECT_EQ(Cas[P(2, 1)], 0.0);
  EXPECT_EQ(Can[P(2, 3)], 0.0);
  const int c = P(2, 2);
  EXPECT_EQ(Cap[c], Cae[c] + Caw[c] + Can[c] + Cas[c]);
  EXPECT_NEAR(Cf[c], (1.0 + 1.0 + 1.0 + 1.4) / 4.0, 1e-12);
  EXPECT_EQ(Csource[c], 0.0);
}

// F 470 1 floors the west-face velocity by a fifth of the cross-section velocity (6 m3/s
// through 3 m2: 0.4 m/s), the south face only by 1e-4; F 470 2 floors both. F 473 caps the
// west-face velocity (10 m/s) at twice the wave speed 2 sqrt(9.81 x 1).
TEST_F(LevelEquations, ConveyanceVelocityFloorsAndCap) {
  struct Case {
    int f470, f473;
    double flux, west_u, south_u;
  } cases[] = {
      {1, 0, 0.0, 0.4, 1e-4},
      {2, 0, 0.0, 0.4, 0.4},
      {0, 0, 0.0, 1e-4, 1e-4},
      {0, 1, 10000.0, 2.0 * std::sqrt(9.81), 1e-4},
  };
  for (const Case& k : cases) {
    Box();
    Strickler = 40.0;
    F470_1 = k.f470;
    F473_1 = k.f473;
    GroupDischarge[1] = 6000.0;
    for (int c = 1; c <= NoCells; ++c) Fflux[Csurfw[c]] = k.flux;
    ConveyanceCoefficients();
    EXPECT_NEAR(Caw[P(2, 2)], 1600.0 / (2.0 * k.west_u) / 2.0, 1e-9 * Caw[P(2, 2)]) << k.f470 << " " << k.f473;
    EXPECT_NEAR(Cas[P(2, 2)], 2.0 * 1600.0 / k.south_u / 2.0, 1e-9 * Cas[P(2, 2)]) << k.f470 << " " << k.f473;
  }
}

// The pseudo-time term of F 322 adds 1 / TimeStep to the diagonal and the start level times
// it to the source; a column without neighbours and without that term keeps its start level
// (said once in the log) instead of dividing 0 by 0.
TEST_F(LevelEquations, ConveyancePseudoTimeAndIsolatedColumn) {
  Box();
  F322_1 = 1;
  TimeStep = 2.0;
  ConveyanceCoefficients();
  const int c = P(2, 2);
  EXPECT_NEAR(Cap[c], Cae[c] + Caw[c] + Can[c] + Cas[c] + 0.5, 1e-9);
  EXPECT_NEAR(Csource[c], 0.5 * 1.0, 1e-12);

  Box(1, 1, 1);
  F322_1 = 0;
  Z(0, 0) = Z(1, 1) = 1.2;
  ConveyanceCoefficients();
  ConveyanceCoefficients();
  EXPECT_EQ(Cap[P(1, 1)], 1.0);
  EXPECT_NEAR(Csource[P(1, 1)], 1.1, 1e-12);
  EXPECT_EQ(Count(TestLog(), "a column without neighbours in the conveyance equation keeps its level"), 1);
}

// F 322 second value 1: the west face of column (2, 1), whose cells move 2 m/s east, against
// column (1, 1) at 1 m/s: s = depth 1 m x face 1 m2 x (2 - 1) m/s / 2 m = 0.5 m3/s, taken from
// the column and given to its west neighbour as rises over their 2 m2. Each column's mean is
// over its own cells (two against one).
TEST_F(LevelEquations, VelocityDifferenceSource) {
  Box(2, 1, 1);
  Cxvel[P(1, 1)] = 1.0;
  Cxvel[P(2, 1)] = 2.0;
  VelocityDifferenceSource();
  EXPECT_NEAR(Csource[P(2, 1)], -0.25, 1e-12);
  EXPECT_NEAR(Csource[P(1, 1)], 0.25, 1e-12);

  Box(2, 1, 2);
  for (int c = 1; c <= NoCells; ++c) Csource[c] = 0.0;
  Cxvel[g_.Cell(1, 1, 1)] = 1.0, Cxvel[g_.Cell(1, 1, 2)] = 3.0;  // mean 2
  Cxvel[g_.Cell(2, 1, 1)] = 2.0, Cxvel[g_.Cell(2, 1, 2)] = 2.0;  // mean 2
  VelocityDifferenceSource();
  EXPECT_NEAR(Csource[g_.Cell(2, 1, 1)], 0.0, 1e-12);
}

// G 28: Q = a (z - z0)^b fixes the columns of a line at z0 + (Q / a)^(1 / b). Every cell
// moves 1.5 m/s east and 0.5 m/s north: a line along i (j1 = j2) of three columns carries
// 3 x 1 m2 x 1.5 m/s = 4.5 m3/s through the east and west faces, a line along j (i1 = i2)
// 3 x 2 m2 x 0.5 m/s = 3 m3/s through the south and north faces. A record with i1 != i2 and
// j1 != j2 fixes nothing, a dry column on a line is not fixed, and no discharge gives z0.
TEST_F(LevelEquations, RatingCurveLevels) {
  struct Case {
    G28Record g;
    double q;
    int fixed[3][2];
  } cases[] = {
      {{1, 3, 2, 2, 0.2, 2.0, 1.5}, 4.5, {{1, 2}, {2, 2}, {3, 2}}},
      {{2, 2, 1, 3, 0.3, 1.5, 2.0}, 3.0, {{2, 1}, {2, 2}, {2, 3}}},
  };
  for (const Case& k : cases) {
    Box();
    for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.5, Cyvel[c] = 0.5, Cap[c] = 1.0, Csource[c] = 0.0;
    G28Records[0] = k.g;
    G28Count = 1;
    RatingCurveLevel();
    const double z = k.g.r1 + std::pow(k.q / k.g.r2, 1.0 / k.g.r3);
    for (auto& f : k.fixed) {
      const int c = P(f[0], f[1]);
      EXPECT_NEAR(Csource[c] / Cap[c], z, 1e-9) << f[0] << " " << f[1];
    }
    EXPECT_EQ(Cap[P(3, 3)], 1.0);
  }
  Box();
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.5, Cyvel[c] = 0.5, Cap[c] = 1.0, Csource[c] = 0.0;
  G28Records[0] = {1, 3, 1, 3, 0.2, 2.0, 1.5};
  G28Records[1] = {1, 3, 2, 2, 0.2, 2.0, 1.5};
  G28Count = 2;
  zval[2][2][0] = 0.0;  // dry: adds nothing, is not fixed
  RatingCurveLevel();
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j)
      if (j != 2 || i == 2) {
        EXPECT_EQ(Cap[P(i, j)], 1.0) << i << " " << j;
      }
  EXPECT_NEAR(Csource[P(1, 2)] / Cap[P(1, 2)], 0.2 + std::pow(3.0 / 2.0, 1.0 / 1.5), 1e-9);
  // No flow: the level z0, said once. A column on two lines takes the level of the later
  // line (not half of it).
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = Cyvel[c] = 0.0, Cap[c] = 1.0;
  zval[2][2][0] = P(2, 2);
  G28Records[0] = {2, 2, 1, 3, 0.5, 2.0, 1.5};
  RatingCurveLevel();
  EXPECT_NEAR(Csource[P(1, 2)] / Cap[P(1, 2)], 0.2, 1e-12);
  EXPECT_NEAR(Csource[P(2, 2)] / Cap[P(2, 2)], 0.2, 1e-12);
  EXPECT_NEAR(Csource[P(2, 1)] / Cap[P(2, 1)], 0.5, 1e-12);
  RatingCurveLevel();
  EXPECT_NEAR(Csource[P(1, 2)] / Cap[P(1, 2)], 0.2, 1e-12);
  EXPECT_EQ(Count(TestLog(), "give no level above z0; the level is z0"), 1);
}

// F 36 5: 1 m3/s flows from column (2, 3) into column (3, 3) through their shared face and
// nowhere else. With TimeStep 2 and 2 m2 columns the storage is area / time step = 1:
// (2, 3) has the diagonal 1 + 1000 / 2 and the source -1, its change -1/501; (3, 3) has the
// diagonal 1, the inflow link 500 to (2, 3) and the source 1, its change
// 500 (-1/501) + 1 = 1/501. Every other column has no
// side flux and changes by 0. Each grid point moves by the mean change of its columns, the
// copy holds the new level, and a point without columns keeps its level. (The block starts
// at column 2, as a grid of the generator does: the points run from 1.)
TEST_F(LevelEquations, FluxLevelChange) {
  g_ = StillBox(3, 3, 1, 1, 1);
  TimeStep = 2.0;
  EquationNo = 1;
  Fflux[Csurfe[P(2, 3)]] = 1000.0;
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) Zc(i, j) = -5.0;
  Z(10, 10) = Zc(10, 10) = 7.0;
  AssembleLevelEquation2D();
  const double x1 = -1.0 / 501.0, x2 = 1.0 / 501.0;
  EXPECT_NEAR(Cf[P(2, 3)], x1, 1e-12);
  EXPECT_NEAR(Cf[P(3, 3)], x2, 1e-12);
  for (int i = 2; i <= 4; ++i)
    for (int j = 2; j <= 4; ++j)
      if (j != 3 || i == 4) {
        EXPECT_EQ(Cf[P(i, j)], 0.0) << i << " " << j;
      }
  EXPECT_NEAR(Z(2, 2), 1.0 + (x1 + x2) / 4.0, 1e-12);
  EXPECT_NEAR(Z(3, 2), 1.0 + x2 / 4.0, 1e-12);
  EXPECT_NEAR(Z(1, 2), 1.0 + x1 / 2.0, 1e-12);
  EXPECT_NEAR(Z(4, 4), 1.0, 1e-12);
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 4; ++j) EXPECT_EQ(Zc(i, j), Z(i, j)) << i << " " << j;
  EXPECT_EQ(Z(10, 10), 7.0);
  EXPECT_EQ(Zc(10, 10), 7.0);
}

// F 36 5 on two columns of two cells each (2 m2, 1 m deep, TimeStep 2: storage 1), the water
// turning over within them as in the secondary current of a bend: 1 m3/s from the first
// column's top cell into the second's, and 1 m3/s back through the bottom cells, each cell's
// balance closed through its top and bottom faces. A column stores what its whole depth gains
// through its sides: nothing here, so no level moves (the top cells' balances alone,
// -1 and +1 m3/s, tilted the surface by 1 m at every step). With 0.25 m3/s more from the first
// column to the second through each layer the columns change as one-layer columns with
// 0.5 m3/s: the first has the diagonal 1 + 500 / 2 and the source -0.5, so -1/502, the second
// the link 250 and the source 0.5, so 0.5 + 250 (-1/502) = 1/502.
TEST_F(LevelEquations, FluxLevelsStoreWhatTheWholeColumnGains) {
  for (const double net : {0.0, 250.0}) {
    SCOPED_TRACE(net);
    g_ = StillBox(2, 1, 2);
    TimeStep = 2.0;
    EquationNo = 1;
    Fflux[Csurfe[g_.Cell(1, 1, 2)]] = 1000.0 + net;
    Fflux[Csurfe[g_.Cell(1, 1, 1)]] = -1000.0 + net;
    AssembleLevelEquation2D();
    const double change = net > 0.0 ? 1.0 / 502.0 : 0.0;
    EXPECT_NEAR(Cf[P(1, 1)], -change, 1e-12);
    EXPECT_NEAR(Cf[P(2, 1)], change, 1e-12);
    if (net == 0.0) {
      for (int i = 0; i <= 2; ++i)
        for (int j = 0; j <= 1; ++j) EXPECT_NEAR(Z(i, j), 1.0, 1e-12) << i << " " << j;
    }
  }
}

// F 36 5 on three columns in a row, 1 m3/s in through the west faces of the first (an inflow
// group), 1 m3/s from the first to the second, 1.2 m3/s from the second to the third, and an
// outflow group on the east faces of the third. TimeStep 2 and 2 m2 columns give the storage
// 1, the sides 1 m deep the heights 2. The columns' sources are 0, -0.2 and 1.2 - out, so
// the reach gains TimeStep x (1 - out) m3 in the step, and the solved changes must hold just
// that: the outflow side of the third column (out / 2 on its diagonal) makes it follow the
// second, but the group's discharge is fixed and lets no more out when the column rises. The
// shape of the change, the third column against the second, is the equation's own:
// d2 = -0.2 / 601, d3 = (1.2 - out + 600 d2) / (1 + out / 2).
TEST_F(LevelEquations, FluxLevelsHoldTheGroupsWater) {
  for (const double out : {1000.0, 800.0}) {
    SCOPED_TRACE(out);
    g_ = StillBox(3, 1, 1);
    TimeStep = 2.0;
    EquationNo = 1;
    LineGroup(1, 1, 4, 1, 1000.0);
    LineGroup(2, 3, 2, 0, out);
    Fflux[Csurfe[P(1, 1)]] = 1000.0;
    Fflux[Csurfe[P(2, 1)]] = 1200.0;
    AssembleLevelEquation2D();
    double volume = 0.0;
    for (int i = 1; i <= 3; ++i) volume += 2.0 * Cf[P(i, 1)];
    EXPECT_NEAR(volume, 2.0 * (1.0 - 0.001 * out), 1e-12);
    const double d2 = -0.2 / 601.0, d3 = (1.2 - 0.001 * out + 600.0 * d2) / (1.0 + out / 2.0);
    EXPECT_NEAR(Cf[P(3, 1)] - Cf[P(2, 1)], d3 - d2, 1e-12);
    EXPECT_NEAR(Cf[P(2, 1)] - Cf[P(1, 1)], d2, 1e-12);
  }
}

// The levels from the pressures (F 36 0 and 2): a point at GlobZRef whose top cells carry the
// reference pressure does not move; 0.1 m of pressure head more moves it a tenth of the way
// (RefRelax 0.1); next to the second reference (its centre on the point) only ZRef2 and
// PresRef2 count; contradictory slope bounds of F 148 leave the point.
TEST_F(LevelEquations, LevelsFromPressure) {
  Box(4, 3, 1);
  RefRelax = 0.1;
  GlobZRef = 1.0;
  GlobPresRef = 500.0;
  iPres = 1, jPres = 1;
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 500.0;
  LevelsFromPressure();
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 3; ++j) EXPECT_EQ(Z(i, j), 1.0);
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 500.0 + 981.0;
  LevelsFromPressure();
  EXPECT_NEAR(Z(2, 1), 1.0 + 0.1 * 981.0 * 1.01937e-4, 1e-12);
  EXPECT_EQ(Zc(2, 1), Z(2, 1));

  Box(4, 3, 1);
  RefRelax = 0.1;
  GlobZRef = 1.0, GlobPresRef = 500.0;
  ZRef2 = 2.0, PresRef2 = 1000.0;
  RefCellNo2 = 1, iPres2 = 3, jPres2 = 2;
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 500.0;
  const int r2 = P(3, 2);
  Cxcenter[r2] = xcoord[2][1];
  Cycenter[r2] = ycoord[2][1];
  LevelsFromPressure();
  EXPECT_NEAR(Z(2, 1), 1.0 + 0.1 * ((500.0 - 1000.0) * 1.01937e-4 - (1.0 - 2.0)), 1e-12);
  RefCellNo2 = 0;

  Box(4, 3, 1);
  RefRelax = 0.1;
  GlobZRef = 1.0, GlobPresRef = 500.0;
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 1500.0;
  F148_1 = 0.1;
  Z(1, 1) = 0.0;
  Z(3, 1) = 10.0;
  LevelsFromPressure();
  EXPECT_EQ(Z(2, 1), 1.0);
}

// The reference column is fixed at GlobZRef (as a correction: less its top level), followed
// down to its lowest cell; a group fixes only the bottom cells of its surfaces. F 36 9 adds
// the group discharges as rises of the columns below their surfaces (3 m3/s over 3 m2 of
// faces of 0.5 m2, columns of 2 m2: 0.25 m/s per face) and raises the start levels to the
// reference level; without F 36 9 neither happens.
TEST_F(LevelEquations, FixWaterLevels) {
  Box(4, 3, 2);
  iPres = 4, jPres = 2;
  zval[4][2][0] = g_.Cell(4, 2, 2);  // the column given by its upper cell: followed down
  GlobZRef = 1.3;
  FreeSurfaceOption = 4;
  RefGroup = 3;
  DischargeGroup& d = DischargeGroups[3];
  d.surfaces = 0;
  d.surf[d.surfaces++] = Csurfe[g_.Cell(4, 1, 1)];
  d.surf[d.surfaces++] = Csurfe[g_.Cell(4, 3, 2)];
  LineGroup(1, 1, 4, 1, 3000.0);
  for (int c = 1; c <= NoCells; ++c) Cap[c] = 1.0, Csource[c] = 0.0, Cf[c] = 0.5;
  FixWaterLevels();
  const int ref = g_.Cell(4, 2, 1);
  EXPECT_EQ(Cap[ref], 1e20);
  EXPECT_NEAR(Csource[ref] / Cap[ref], 0.3, 1e-12);
  EXPECT_EQ(Cap[g_.Cell(4, 1, 1)], 1e20);
  EXPECT_EQ(Cap[g_.Cell(4, 3, 2)], 1.0);
  EXPECT_EQ(Csource[g_.Cell(1, 1, 1)], 0.0);
  EXPECT_EQ(Cf[g_.Cell(2, 2, 1)], 0.5);

  FreeSurfaceOption = 9;
  RefGroup = 0;
  zval[4][2][0] = ref;
  LineGroup(2, 4, 2, 0, 3000.0);
  for (int c = 1; c <= NoCells; ++c) Cap[c] = 1.0, Csource[c] = 0.0, Cf[c] = 0.5;
  FixWaterLevels();
  EXPECT_NEAR(Csource[ref] / Cap[ref], 1.3, 1e-12);
  for (int j = 1; j <= 3; ++j) {
    EXPECT_NEAR(Csource[g_.Cell(1, j, 1)], 0.5, 1e-12) << j;
    EXPECT_EQ(Csource[g_.Cell(1, j, 2)], 0.0) << j;
    if (j != 2) {
      EXPECT_NEAR(Csource[g_.Cell(4, j, 1)], -0.5, 1e-12) << j;
    }
  }
  for (int i = 1; i <= 4; ++i)
    for (int j = 1; j <= 3; ++j) {
      EXPECT_EQ(Cf[g_.Cell(i, j, 1)], 1.3);
      EXPECT_EQ(Cf[g_.Cell(i, j, 2)], 0.5);
    }
}

// The helpers without a caller: the inflow source scaled by (Can + Cas + 2 Cae) / Cae - 1, the
// levels of the series at the current time as corrections, the summed column-mean pressures
// and the plan distance of two cell centres.
TEST_F(LevelEquations, HelpersWithoutACaller) {
  Box(3, 3, 1);
  LineGroup(1, 1, 4, 1, 3000.0);  // 1 m3/s per 1 m2 face, columns of 2 m2: 0.5 m/s
  for (int c = 1; c <= NoCells; ++c) Cae[c] = 2.0, Can[c] = Cas[c] = 1.0, Csource[c] = 0.0;
  WaterLevelInflowSources();
  EXPECT_NEAR(Csource[P(1, 2)], 0.5 * ((1.0 + 1.0 + 4.0) / 2.0 - 1.0), 1e-12);
  EXPECT_EQ(Csource[P(2, 2)], 0.0);

  static double times[2] = {0.0, 100.0}, h1[2] = {0.5, 0.7}, h2[2] = {1.2, 1.6};
  TimeiTime = times, TimeiH1 = h1, TimeiH2 = h2;
  NoTimeiSteps = 2;
  stimet = 50.0;
  iPres = 3, jPres = 2;
  RefCellNo2 = 1, iPres2 = 1, jPres2 = 2;
  FixWaterLevelsFromSeries();
  RefCellNo2 = 0;
  EXPECT_NEAR(Csource[P(3, 2)] / Cap[P(3, 2)], 1.4 - 1.0, 1e-12);
  EXPECT_NEAR(Csource[P(1, 2)] / Cap[P(1, 2)], 0.6 - 1.0, 1e-12);

  Box(3, 3, 2);
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 3; ++j) Cpres[g_.Cell(i, j, 1)] = 10.0, Cpres[g_.Cell(i, j, 2)] = 20.0;
  const int cells[4] = {g_.Cell(1, 1, 2), g_.Cell(2, 1, 1), 0, 0};
  EXPECT_NEAR(ColumnMeanPressure(cells), 15.0 + 10.0, 1e-12);
  EXPECT_NEAR(PlanDistance(g_.Cell(1, 1, 1), g_.Cell(3, 2, 2)), std::sqrt(17.0), 1e-12);
}

// With equal weights (F 278 5) the level-correction equations differ in how the weight of
// a neighbour depends on its distance d (2 m east and west, 1 m north and south, sqrt 5 m
// diagonally): F 36 4 divides by d, F 36 8 multiplies by d, F 36 7 leaves it. The pressure
// head 0.01 m of the centre column above its neighbours enters F 36 4 as 0.01 per weight.
// A column without neighbours keeps the diagonal 1e-20 and no source unless F 246 second
// value 2 or 5 makes it regular.
TEST_F(LevelEquations, CorrectionEquationsAndDistance) {
  Box(3, 3, 1);
  F278_1 = 5;
  iPres = 1, jPres = 1;
  const int c = P(2, 2);
  FreeSurfaceOption = 4;
  Cpres[c] = 98.1;
  AssembleSurfaceEquation4();
  EXPECT_NEAR(Caw[c], 0.5, 1e-12);
  EXPECT_NEAR(Cae[c], 0.5, 1e-12);
  EXPECT_NEAR(Cas[c], 1.0, 1e-12);
  EXPECT_NEAR(Can[c], 1.0, 1e-12);
  EXPECT_NEAR(Cap[c], 3.0, 1e-12);
  EXPECT_NEAR(Csource[c], 3.0 * 0.01, 1e-9);
  EXPECT_EQ(Cap[P(1, 1)], 1e20);  // the reference column
  Cpres[c] = 0.0;

  FreeSurfaceOption = 8;
  AssembleSurfaceEquation8();
  EXPECT_NEAR(Caw[c], 2.0, 1e-9);
  EXPECT_NEAR(Can[c], 1.0, 1e-9);
  for (double* a : {Caee, Caww, Cass, Cann}) EXPECT_NEAR(a[c], std::sqrt(5.0), 1e-9);
  EXPECT_NEAR(Cap[c], 6.0 + 4.0 * std::sqrt(5.0), 1e-9);
  EXPECT_NEAR(Csource[c], 0.0, 1e-12);

  FreeSurfaceOption = 7;
  AssembleSurfaceEquation7();
  for (double* a : {Cae, Caw, Can, Cas, Caee, Caww, Cass, Cann}) EXPECT_NEAR(a[c], 1.0, 1e-12);
  EXPECT_NEAR(Cap[c], 8.0, 1e-12);
  // An east neighbour whose centre lies on the column's own has no direction: it is left
  // out (said once), and nothing becomes a NaN.
  Cxcenter[P(3, 2)] = Cxcenter[c];
  Cycenter[P(3, 2)] = Cycenter[c];
  AssembleSurfaceEquation7();
  AssembleSurfaceEquation7();
  EXPECT_EQ(Cae[c], 0.0);
  EXPECT_NEAR(Cap[c], 7.0, 1e-12);
  EXPECT_FALSE(std::isnan(Csource[c]));
  EXPECT_EQ(Count(TestLog(), "centre coincides with its column's"), 1);

  // After the F 36 7 update the corrections are kept per column: F 271 3 takes them, 4
  // averages them with the kept ones.
  const int bed = Cbedcell[c];
  Bdzsurface[bed] = 0.2;
  Cf[c] = 0.6;
  F271Option = 4;
  AverageSurfaceValues();
  EXPECT_NEAR(Bdzsurface[bed], 0.4, 1e-12);
  F271Option = 3;
  AverageSurfaceValues();
  EXPECT_EQ(Bdzsurface[bed], 0.6);
  F271Option = 0;

  struct Case {
    int f246_2;
    double cap;
  } isolated[] = {{0, 1e-20}, {2, 1.0}, {5, 1.0}};
  for (const Case& k : isolated) {
    Box(1, 1, 1);
    FreeSurfaceOption = 4;
    F246_2 = k.f246_2;
    iPres = 5, jPres = 5;
    AssembleSurfaceEquation4();
    EXPECT_EQ(Cap[P(1, 1)], k.cap) << k.f246_2;
    EXPECT_EQ(Csource[P(1, 1)], 0.0) << k.f246_2;
  }
}

// The switch: F 36 3 with a slide option puts every point of the open blocks at GlobZRef,
// without it moves them parallel until the reference point stands there; blocks excluded,
// outblocked or special keep their levels. F 36 1, 11 .. 19, 21 and 50 change no level.
// Every call ends with "End Surface ", with F 1 P after the timing line.
TEST_F(LevelEquations, SwitchShiftAndOtherAlgorithms) {
  for (int slide : {1, 0}) {
    BoxSpec s;
    s.nx = 3, s.ny = 2, s.nz = 1;
    BuildBoxGrid(s);
    for (int b = 2; b <= 4; ++b) {
      s.i0 = 5 * (b - 1);
      AddBoxBlock(s);
    }
    metric();
    BedMake();
    BlockTable[2].gridlevel = 2;
    BlockTable[3].appendkind = 1;
    BlockTable[4].special = 1;
    for (int b = 1; b <= 4; ++b) {
      const BlockRecord& r = BlockTable[b];
      for (int i = r.istart - 1; i <= r.iend; ++i)
        for (int j = r.jstart - 1; j <= r.jend; ++j) Z(i, j) = Zc(i, j) = 1.0 + 0.1 * (i - r.istart + 1);
    }
    FreeSurfaceOption = 3;
    SlideOption = slide;
    iPres = 2, jPres = 1;
    GlobZRef = 2.0;
    SurfaceSolverSwitch();
    SlideOption = 0;
    for (int b = 1; b <= 4; ++b) {
      const BlockRecord& r = BlockTable[b];
      for (int i = r.istart - 1; i <= r.iend; ++i)
        for (int j = r.jstart - 1; j <= r.jend; ++j) {
          const double start = 1.0 + 0.1 * (i - r.istart + 1);
          const double expected = b != 1 ? start : (slide ? 2.0 : start + 2.0 - 1.2);
          EXPECT_NEAR(Z(i, j), expected, 1e-12) << slide << " " << b << " " << i << " " << j;
          EXPECT_EQ(Zc(i, j), Z(i, j));
        }
    }
    EXPECT_EQ(GetRoutineText(), "End Surface ");
  }
  Box(3, 2, 1);
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 5000.0, Cf[c] = 3.0;
  DebugLetter = 'P';
  int calls = 0;
  for (int f36 : {1, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 50}) {
    FreeSurfaceOption = f36;
    SetRoutineText("x");
    SurfaceSolverSwitch();
    ++calls;
    for (int i = 0; i <= 3; ++i)
      for (int j = 0; j <= 2; ++j) EXPECT_EQ(Z(i, j), 1.0) << f36;
    EXPECT_EQ(GetRoutineText(), "End Surface ") << f36;
  }
  EXPECT_EQ(Count(TestLog(), "Surface genereation time: "), calls);
}

}  // namespace
