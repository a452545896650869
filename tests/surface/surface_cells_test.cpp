// The surface-cell method and the levels from column changes on small box grids, in process:
// the level change of a column and its split among the corners, the depth cap, the water
// volume of one update, the boundary levels of the discharge groups, the slope limits, the
// column changes of F 36 50 and the level update from the series.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "common/batch.h"
#include "common/boxgrid.h"
#include "control/params.h"
#include "control/timei.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/runstate.h"
#include "model/surface_state.h"
#include "surface/surface.h"

namespace {

double& Z(int i, int j) { return zval[i][j][znumber]; }
double& Zc(int i, int j) { return zval[i][j][znumber + 1]; }
double& Zb(int i, int j) { return zval[i][j][1]; }

int Count(const std::string& text, const std::string& part) {
  int n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class SurfaceCells : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestControls();
    ResetSurfaceState();
    NoTimeiSteps = 0;
    for (DischargeGroup& g : DischargeGroups) {
      g.surfaces = 0;
      g.inflow = 1;
    }
    // The levels move, the grid stays: the updates are looked at before any regrid.
    FlagTSC = 1;
    F166_1 = 0;
    TimeStep = 1.0;
    stimet = 0.0;
  }
  void TearDown() override {
    NoTimeiSteps = 0;
    TimeiTime = saved_time_;
    TimeiH1 = saved_h1_;
    TimeiH2 = saved_h2_;
    RegridPending = 0;
  }
  BoxGrid Box(int nx, int ny, int nz, double dx = 2.0, double dy = 1.0) {
    BoxSpec s;
    s.nx = nx, s.ny = ny, s.nz = nz, s.dx = dx, s.dy = dy;
    g_ = BuildBoxGrid(s);
    metric();
    BedMake();
    for (int c = 0; c <= NoCells; ++c) Cxvel[c] = Cyvel[c] = Czvel[c] = Cpres[c] = 0.0;
    for (int s2 = 0; s2 <= NoSurfaces; ++s2) Fflux[s2] = 0.0;
    return g_;
  }
  int Top(int i, int j) const { return g_.Cell(i, j, g_.nz); }
  // Pressures at which every top cell is in hydrostatic balance with the surface (E = 0 by
  // F 36 1).
  void HydrostaticTops() {
    for (int i = 1; i <= g_.nx; ++i)
      for (int j = 1; j <= g_.ny; ++j) Cpres[Top(i, j)] = 9810.0 * Ckdist[Top(i, j)];
  }
  template <class F>
  static void SetLevels(F f) {
    const BlockRecord& r = BlockTable[1];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) Z(i, j) = Zc(i, j) = f(i, j);
  }
  static std::vector<double> Levels() {
    std::vector<double> v;
    const BlockRecord& r = BlockTable[1];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) v.push_back(Z(i, j));
    return v;
  }
  // A "timei" series of the given times and levels (first and second level alike).
  void Series(std::vector<double> t, std::vector<double> h1, std::vector<double> h2) {
    time_ = t, h1_ = h1, h2_ = h2;
    TimeiTime = time_.data();
    TimeiH1 = h1_.data();
    TimeiH2 = h2_.data();
    NoTimeiSteps = static_cast<int>(t.size());
  }
  // Group g listing the east (side 2) or west (side 4) faces of the cells of column line i.
  void SideGroup(int group, int i, int side, int inflow) {
    DischargeGroup& d = DischargeGroups[group];
    d.inflow = inflow;
    d.surfaces = 0;
    for (int j = 1; j <= g_.ny; ++j)
      for (int k = 1; k <= g_.nz; ++k) {
        const int c = g_.Cell(i, j, k);
        d.surf[d.surfaces++] = side == 2 ? Csurfe[c] : Csurfw[c];
      }
  }

  BoxGrid g_;
  std::vector<double> time_, h1_, h2_;
  double* saved_time_ = TimeiTime;
  double* saved_h1_ = TimeiH1;
  double* saved_h2_ = TimeiH2;
};

// The middle column of 3 x 3 has all four neighbours: with F 179 3 its corners share its level
// change equally; F 36 1 gives no change where the top-cell pressure is the hydrostatic 9810 kd,
// and (p / 9810 - kd) F 175 elsewhere.
TEST_F(SurfaceCells, PressureHeadSharedByTheCorners) {
  Box(3, 3, 2);
  FreeSurfaceOption = 1;
  F179_1 = 3;
  F403_1 = 0;
  HydrostaticTops();
  const std::vector<double> before = Levels();
  surface_tfs(0, 1);
  EXPECT_EQ(Levels(), before);

  // 0.5 m of head above the balance: E = 0.5 x 0.1 = 0.05, a quarter to each corner.
  Cpres[Top(2, 2)] += 0.5 * 9810.0;
  surface_tfs(0, 1);
  for (int i = 0; i <= 3; ++i)
    for (int j = 0; j <= 3; ++j) {
      const bool corner = (i == 1 || i == 2) && (j == 1 || j == 2);
      EXPECT_NEAR(Z(i, j), 1.0 + (corner ? 0.0125 : 0.0), 1e-15) << i << " " << j;
    }
}

// Level-change rules and limits on the middle column of 3 x 3 (all others in balance): the
// rise of each of its four corners, E / 4.
TEST_F(SurfaceCells, LevelChangeRulesAndLimits) {
  struct Case {
    const char* name;
    int rule;          // F 36
    double head;       // pressure head above the balance (m) in the top cell
    double inflow;     // mass flux (kg/s) into the top cell through its west face
    double u;          // velocity of the top cell
    int f530;
    double f359;       // first F 359 value
    double corner;     // expected rise of each corner
  } cases[] = {
      {"head", 1, 2.0, 0.0, 0.0, 0, 0.0, 0.25 * 0.2},
      {"F 530 1 caps a rise at kd", 1, 20.0, 0.0, 0.0, 1, 0.0, 0.25 * 0.25},
      {"F 530 1 caps a fall at -kd", 1, -20.0, 0.0, 0.0, 1, 0.0, -0.25 * 0.25},
      {"F 359: slow current, no rise", 1, 2.0, 0.0, 0.1, 0, 0.5, 0.0},
      {"F 359: slow current, a fall", 1, -2.0, 0.0, 0.1, 0, 0.5, 0.25 * -0.2},
      {"F 359: fast current, a limited rise", 1, 2.0, 0.0, 1.5, 0, 0.5, 0.25 * (1.5 - 0.5) * 0.001},
      // 100 kg/s for 1 s on 2 m2: 0.05 m.
      {"F 36 16 mass balance", 16, 0.0, 100.0, 0.0, 0, 0.0, 0.25 * 0.05},
      {"F 36 11 relaxed", 11, 0.0, 100.0, 0.0, 0, 0.0, 0.25 * 0.005},
      {"F 36 12 column balance", 12, 0.0, 100.0, 0.0, 0, 0.0, 0.25 * 0.05},
  };
  for (const Case& c : cases) {
    Box(3, 3, 2);
    FreeSurfaceOption = c.rule;
    F179_1 = 3;
    F403_1 = 0;
    F530_1 = c.f530;
    F359_1 = c.f359;
    HydrostaticTops();
    const int T = Top(2, 2);
    Cpres[T] += c.head * 9810.0;
    Fflux[Csurfw[T]] = c.inflow;
    Fflux[Csurfe[Top(1, 2)]] = c.inflow;  // the same face seen from the west neighbour
    Cxvel[T] = c.u;
    surface_tfs(0, 1);
    // The south-east and north-east corners, which the west neighbour does not touch.
    EXPECT_NEAR(Z(2, 1) - 1.0, c.corner, 1e-15) << c.name;
    EXPECT_NEAR(Z(2, 2) - 1.0, c.corner, 1e-15) << c.name;
  }
}

// The default corner weights (F 179 1 0) in slow flow along i, on the middle column of 3 x 3.
// The pressure rule (F 36 1) puts its change on the corners the flow comes from, half on each.
// The balance rules take equal shares: a column's mean must rise by its own balance, and with
// the change on one side it rose by the mean of its own balance and its neighbour's, which
// grows a saw-tooth along the flow in a transient run.
TEST_F(SurfaceCells, DefaultWeightsInSlowFlow) {
  struct Case {
    int rule;
    double head, inflow;  // as in LevelChangeRulesAndLimits
    double upstream, downstream;
  } cases[] = {
      {1, 2.0, 0.0, 0.5 * 0.2, 0.0},          // E = 2 m x 0.1
      {16, 0.0, 100.0, 0.25 * 0.05, 0.25 * 0.05},  // 100 kg/s for 1 s on 2 m2
  };
  for (const Case& c : cases) {
    Box(3, 3, 2);
    FreeSurfaceOption = c.rule;
    F179_1 = 1;
    F179_2 = 0;
    F403_1 = 0;
    HydrostaticTops();
    for (int cell = 1; cell <= NoCells; ++cell) Cxvel[cell] = 0.5;  // Froude number about 0.16
    const int T = Top(2, 2);
    Cpres[T] += c.head * 9810.0;
    Fflux[Csurfw[T]] = c.inflow;
    Fflux[Csurfe[Top(1, 2)]] = c.inflow;
    surface_tfs(0, 1);
    // The downstream corners, which no other column with a change touches.
    EXPECT_NEAR(Z(2, 1) - 1.0, c.downstream, 1e-15) << c.rule;
    EXPECT_NEAR(Z(2, 2) - 1.0, c.downstream, 1e-15) << c.rule;
    if (c.rule == 1) {
      EXPECT_NEAR(Z(1, 1) - 1.0, c.upstream, 1e-15);
      EXPECT_NEAR(Z(1, 2) - 1.0, c.upstream, 1e-15);
    }
  }
}

// A column beside one of fewer cell layers: its top cell has no neighbour on that side, but a
// column stands there and shares the two corners. Only the block's own edge, where no column
// stands, doubles a corner's share (F 469 2). Column (2, 1) of 3 x 2 takes 20 kg/s into its top
// cell through the face below it over 1 s on 2 m2 (F 36 16: E = 0.01 m; F 36 11: a tenth of
// it), its top cell cut off from the column north of it: its corners on the block's south edge
// rise by E / 2, the two it shares with the column north of it by E / 4, and the water by E
// times its area. Taken as an open side, those two rose by E / 2 as well, and the column put
// one and a half times its balance on the surface.
TEST_F(SurfaceCells, ColumnBesideAShallowerColumnKeepsItsShares) {
  for (const auto& [rule, E] : {std::pair{16, 0.01}, std::pair{11, 0.001}}) {
    Box(3, 2, 2);
    FreeSurfaceOption = rule;
    F179_1 = 0;
    F179_2 = 0;
    F403_1 = 0;
    const int T = Top(2, 1);
    Ccelln[T] = 0;
    Fflux[Csurfb[T]] = 20.0;
    const double before = ActiveWaterVolume();
    surface_tfs(0, 1);
    EXPECT_NEAR(Z(1, 0) - 1.0, 0.5 * E, 1e-15) << rule;
    EXPECT_NEAR(Z(2, 0) - 1.0, 0.5 * E, 1e-15) << rule;
    EXPECT_NEAR(Z(1, 1) - 1.0, 0.25 * E, 1e-15) << rule;
    EXPECT_NEAR(Z(2, 1) - 1.0, 0.25 * E, 1e-15) << rule;
    EXPECT_NEAR(ActiveWaterVolume() - before, E * 2.0, 1e-12) << rule;
  }
}

// F 36 12 on a column whose cells pass on what they receive gives no change, even when single
// cells do not balance; F 36 11 sees the top cell alone.
TEST_F(SurfaceCells, ColumnBalanceOfRule12) {
  for (int rule : {12, 11}) {
    Box(1, 1, 2);
    FreeSurfaceOption = rule;
    F179_1 = 3;
    F403_1 = 0;
    // 30 kg/s in through the west face of the bottom cell, out through the east face of the top
    // cell; a column alone gives each corner its whole change.
    Fflux[Csurfw[g_.Cell(1, 1, 1)]] = 30.0;
    Fflux[Csurfe[g_.Cell(1, 1, 2)]] = 30.0;
    surface_tfs(0, 1);
    const double corner = rule == 12 ? 0.0 : -30.0 / 2000.0 * 0.1;
    EXPECT_NEAR(Z(1, 1) - 1.0, corner, 1e-15) << rule;
  }
}

// F 325 2 skips a column of a single cell; F 325 1 moves it.
TEST_F(SurfaceCells, SingleCellColumns) {
  for (int option : {2, 1}) {
    Box(1, 1, 1);
    FreeSurfaceOption = 1;
    F179_1 = 3;
    F403_1 = 0;
    F325Option = option;
    Cpres[Top(1, 1)] = 9810.0 * (Ckdist[Top(1, 1)] + 1.0);  // E = 0.1
    surface_tfs(0, 1);
    // One column alone: every corner has two open sides, cU^2 = 4 times a quarter.
    EXPECT_NEAR(Z(0, 0) - 1.0, option == 2 ? 0.0 : 0.1, 1e-15) << option;
  }
}

// F 403 1 on a single column (each corner takes E in full): a corner 1 m deep moves by at
// most 0.1 m either way, a corner at its bed stays, and a corner 0.2 m below its bed, which
// holds no water, follows E in full (it used to end 0.02 m higher whatever E was, and the dry
// corners of a bank climbed to their bed). A corner 1 cm deep, under the least depth of
// 2 cm, is the water's edge and follows E in full as well, down below its bed: it used to
// fall by a tenth of its depth, 1 mm, and never dried.
TEST_F(SurfaceCells, DepthCap) {
  for (double head : {10.0, -10.0, 0.0}) {
    Box(1, 1, 2);
    FreeSurfaceOption = 1;
    F179_1 = 3;
    F403_1 = 1;
    F403Value = 0.02;
    Cpres[Top(1, 1)] = 9810.0 * (Ckdist[Top(1, 1)] + head);
    Zb(1, 0) = 1.0;   // depth 0
    Zb(1, 1) = 1.2;   // depth -0.2
    Zb(0, 1) = 0.99;  // depth 0.01
    surface_tfs(0, 1);
    const double E = 0.1 * head;
    EXPECT_NEAR(Z(0, 0), 1.0 + std::clamp(E, -0.1, 0.1), 1e-15) << head;
    EXPECT_EQ(Z(1, 0), 1.0) << head;
    EXPECT_NEAR(Z(1, 1), 1.0 + E, 1e-15) << head;
    EXPECT_NEAR(Z(0, 1), 1.0 + E, 1e-15) << head;
  }
}

// A checkerboard of the grid-point levels (+-3 cm on a surface falling 1 mm per point along
// i) changes no column's mean level, so no column's balance sees it: F 36 16 with no flow
// used to leave it as it was. The balance rules take it out: every point ends on the smooth
// surface (within the little shift that gives back the water of the ends of the lines), and
// the water stays. The pressure rule F 36 1 keeps it.
TEST_F(SurfaceCells, BalanceRulesTakeOutACheckerboard) {
  for (int rule : {16, 11, 1}) {
    Box(8, 4, 2);
    FreeSurfaceOption = rule;
    F179_1 = 0;
    F403_1 = 0;
    HydrostaticTops();
    auto smooth = [](int i, int) { return 1.0 - 0.001 * i; };
    SetLevels([&](int i, int j) { return smooth(i, j) + ((i + j) % 2 == 0 ? 0.03 : -0.03); });
    const double before = ActiveWaterVolume();
    surface_tfs(0, 1);
    EXPECT_NEAR(ActiveWaterVolume(), before, 1e-9 * before) << rule;
    const BlockRecord& r = BlockTable[1];
    double worst = 0.0;
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) worst = std::max(worst, std::fabs(Z(i, j) - smooth(i, j)));
    if (rule == 1) EXPECT_NEAR(worst, 0.03, 1e-12);
    else EXPECT_LT(worst, 0.002) << rule;
  }
}

// One update of F 36 16 on a closed basin of equal columns changes the water volume by the
// mass that flowed into the top cells over the time step, whatever the split among corners
// (open sides take the missing columns' share by F 469 2).
TEST_F(SurfaceCells, VolumeOfOneUpdate) {
  Box(5, 4, 3, 2.0, 1.5);
  FreeSurfaceOption = 16;
  F179_1 = 3;
  F403_1 = 0;
  TimeStep = 0.7;
  unsigned seed = 12345;
  auto random = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<double>((seed >> 8) % 20001) / 10000.0 - 1.0;
  };
  for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 50.0 * random();
  double inflow = 0.0;  // m3 into the top cells over the step
  for (int i = 1; i <= 5; ++i)
    for (int j = 1; j <= 4; ++j) {
      const int T = Top(i, j);
      inflow += (Fflux[Csurfw[T]] - Fflux[Csurfe[T]] + Fflux[Csurfs[T]] - Fflux[Csurfn[T]] + Fflux[Csurfb[T]]) / 1000.0 *
                TimeStep;
    }
  const double before = ActiveWaterVolume();
  surface_tfs(0, 1);
  const double after = ActiveWaterVolume();
  EXPECT_NEAR(after - before, inflow, 1e-9 * before);
  EXPECT_GT(std::fabs(inflow), 0.01);
}

// The series levels: the downstream level to the first outflow group with surfaces, the
// upstream level to every inflow group, extrapolated before the first time, held after the
// last; a level of 0 sets nothing.
TEST_F(SurfaceCells, SeriesLevels) {
  Box(6, 2, 2);
  SideGroup(1, 1, 4, 1);  // inflow on the west side
  SideGroup(3, 6, 2, 0);  // the first outflow group with surfaces
  SideGroup(5, 5, 2, 0);  // a second outflow group, inside
  DischargeGroups[2].inflow = 0;  // an outflow group without surfaces comes first
  Series({100.0, 200.0, 300.0}, {3.0, 3.5, 4.0}, {2.0, 2.4, 0.0});
  struct Case {
    double t, up, down;
  } cases[] = {{50.0, 2.75, 1.8}, {150.0, 3.25, 2.2}, {200.0, 3.5, 2.4}};
  for (const Case& c : cases) {
    SetLevels([](int, int) { return 1.0; });
    stimet = c.t;
    double g = 0, h = 0;
    SeriesBoundaryLevels(&g, &h);
    EXPECT_NEAR(g, c.down, 1e-12) << c.t;
    EXPECT_NEAR(h, c.up, 1e-12) << c.t;
    for (int j = 0; j <= 2; ++j) {
      EXPECT_NEAR(Z(0, j), c.up, 1e-12) << c.t;
      EXPECT_NEAR(Z(6, j), c.down, 1e-12) << c.t;
      EXPECT_EQ(Z(5, j), 1.0);
    }
  }
  // After the last time the last levels hold; its downstream 0 sets nothing.
  SetLevels([](int, int) { return 1.0; });
  stimet = 900.0;
  double g = 0, h = 0;
  SeriesBoundaryLevels(&g, &h);
  EXPECT_EQ(g, 0.0);
  EXPECT_EQ(Z(6, 1), 1.0);
  EXPECT_EQ(Z(0, 1), 4.0);
  // F 439 1: the first downstream level raised by the deposition downstream.
  F439Option = 1;
  MeanDepositionDown = 0.3;
  SeriesBoundaryLevels(&g, &h);
  EXPECT_NEAR(Z(6, 1), 2.3, 1e-12);
}

// F 353 1 with the water at rest: the outflow side takes the level of the line inward, the
// inflow side 0.5 z1 + 0.3 z2 + 0.15 z3 + 0.05 z4 of the four lines inward; without a
// series the east side is treated too, with a series level it keeps that level.
TEST_F(SurfaceCells, FrictionSlopeExtrapolationAtRest) {
  Box(6, 2, 1);
  SideGroup(1, 1, 4, 1);
  SideGroup(2, 6, 2, 0);
  F353_1 = 1;
  auto level = [](int i, int) { return 1.0 + 0.01 * i * i; };
  SetLevels(level);
  FrictionSlopeBoundaryLevels(-1.0, -1.0);
  for (int j = 0; j <= 2; ++j) {
    EXPECT_NEAR(Z(0, j), 0.5 * level(1, j) + 0.3 * level(2, j) + 0.15 * level(3, j) + 0.05 * level(4, j), 1e-14);
    EXPECT_NEAR(Z(6, j), level(5, j), 1e-14);
  }
  SetLevels(level);
  FrictionSlopeBoundaryLevels(1.5, -1.0);
  EXPECT_EQ(Z(6, 1), level(6, 1));
  // Level water stays level.
  SetLevels([](int, int) { return 1.2; });
  FrictionSlopeBoundaryLevels(-1.0, -1.0);
  EXPECT_EQ(Levels(), std::vector<double>(21, 1.2));
}

// F 353 2 at rest on an outflow side held at 2 m above water at 1 m: the boundary level is
// blended into the nine lines inward, 0.9 of it on the first, falling steadily, the tenth line
// and the boundary itself untouched.
TEST_F(SurfaceCells, NineLineBlendAtTheOutflow) {
  Box(12, 1, 1);
  SideGroup(2, 12, 2, 0);
  F353_1 = 2;
  SetLevels([](int i, int) { return i == 12 ? 2.0 : 1.0; });
  FrictionSlopeBoundaryLevels(1.5, -1.0);
  for (int j = 0; j <= 1; ++j) {
    EXPECT_EQ(Z(12, j), 2.0);
    EXPECT_NEAR(Z(11, j), 1.9, 1e-14);
    for (int i = 3; i <= 11; ++i) {
      EXPECT_LT(Z(i - 1, j), Z(i, j)) << i;
      EXPECT_GT(Z(i, j), 1.0) << i;
    }
    EXPECT_EQ(Z(2, j), 1.0);
  }
}

// With a current the outflow side drops by the friction slope over one cell length:
// S = U^2 / (k^2 h^(4/3)).
TEST_F(SurfaceCells, FrictionSlopeOfTheCurrent) {
  Box(6, 2, 1);
  SideGroup(2, 6, 2, 0);
  F353_1 = 1;
  Strickler = 40.0;
  for (int j = 1; j <= 2; ++j) Cxvel[Top(6, j)] = 1.2;
  SetLevels([](int, int) { return 1.0; });
  FrictionSlopeBoundaryLevels(-1.0, -1.0);
  const double S = 1.44 / (1600.0 * std::pow(1.0, 1.333));
  EXPECT_NEAR(Z(6, 1), 1.0 - 2.0 * S, 1e-14);
}

// Rules that would reach beyond the block are skipped at that boundary, with one log line.
TEST_F(SurfaceCells, ExtrapolationStaysInsideTheBlock) {
  Box(3, 1, 1);
  SideGroup(1, 1, 4, 1);  // the four-point rule needs four lines inward, the block has three
  F353_1 = 1;
  SetLevels([](int i, int) { return 1.0 + 0.1 * i; });
  const std::vector<double> before = Levels();
  FrictionSlopeBoundaryLevels(-1.0, -1.0);
  FrictionSlopeBoundaryLevels(-1.0, -1.0);
  EXPECT_EQ(Levels(), before);
  EXPECT_EQ(Count(TestLog(), "F 353 four-point rule: the lines reach beyond the block"), 1) << TestLog();
}

// The minimum depth at the first outflow group's bottom cells.
TEST_F(SurfaceCells, MinimumDepthAtTheOutflow) {
  Box(3, 2, 2);
  SideGroup(4, 3, 2, 0);
  SetLevels([](int, int) { return 0.01; });
  F403Value = 0.05;
  OutflowMinimumDepth();
  for (int j = 0; j <= 2; ++j) EXPECT_NEAR(Z(3, j), 0.05, 1e-15);
  EXPECT_EQ(Z(2, 1), 0.01);
}

// Slope limits that leave acceptable surfaces alone and catch what they are for.
TEST_F(SurfaceCells, SlopeLimits) {
  Box(6, 4, 2);
  // F 178 3: a plane rising 0.04 over each 2 m (0.16 over 4 m, below 0.4) stays.
  F178_1 = 3;
  auto plane = [](int i, int j) { return 1.0 + 0.02 * xcoord[i][j] + 0.03 * ycoord[i][j]; };
  SetLevels(plane);
  const std::vector<double> flat = Levels();
  LimitSurfaceSlopes(1);
  for (size_t k = 0; k < flat.size(); ++k) EXPECT_NEAR(Levels()[k], flat[k], 1e-14);
  // A bump of 1 m at (3, 2) is cut to the mean of its i neighbours + 0.1 x 4 m, then to the
  // mean of its j neighbours + 0.1 x 2 m.
  SetLevels([](int, int) { return 1.0; });
  Z(3, 2) = 2.0;
  LimitSurfaceSlopes(1);
  EXPECT_NEAR(Z(3, 2), 1.2, 1e-14);

  // F 178 6: a surface without local extremes along i (rising ever more steeply) stays.
  F178_1 = 6;
  auto convex = [](int i, int j) { return 1.0 + 0.01 * i * i * i + 0.001 * j; };
  SetLevels(convex);
  const std::vector<double> before = Levels();
  LimitSurfaceSlopes(1);
  EXPECT_EQ(Levels(), before);

  // F 361 1 with slope 0: no level above the one before it in i.
  F178_1 = 0;
  F361_1 = 1;
  F361_2 = 0.0;
  SetLevels([](int i, int j) { return 1.0 + 0.1 * ((i * 7 + j * 3) % 5); });
  LimitSurfaceSlopes(1);
  for (int i = 1; i <= 5; ++i)
    for (int j = 0; j <= 4; ++j) EXPECT_LE(Z(i, j), Z(i - 1, j)) << i << " " << j;
}

// F 178 1: levels above the energy level of the neighbour columns are capped there (water at
// rest: the tops of the top cells, 1 m); next to a supercritical column nothing changes.
TEST_F(SurfaceCells, EnergyCap) {
  Box(4, 3, 2);
  F178_1 = 1;
  for (int b = 1; b <= NoBedCells; ++b) Bfroude[b] = 0.0;
  SetLevels([](int, int) { return 1.5; });
  LimitSurfaceSlopes(1);
  for (double z : Levels()) EXPECT_NEAR(z, 1.0, 1e-14);
  for (int b = 1; b <= NoBedCells; ++b) Bfroude[b] = 1.2;
  SetLevels([](int, int) { return 1.5; });
  LimitSurfaceSlopes(1);
  for (double z : Levels()) EXPECT_EQ(z, 1.5);
}

// F 36 50: the flux into the top cell from below over the time step, per column area; a
// column losing water downward falls; only block 1 collects; a steady run collects nothing.
TEST_F(SurfaceCells, DepthIntegratedContinuity) {
  BoxSpec s;
  s.nx = 2, s.ny = 1, s.nz = 3;
  g_ = BuildBoxGrid(s);
  s.i0 = 4, s.nz = 1;
  const BoxGrid second = AddBoxBlock(s);
  metric();
  BedMake();
  for (int b = 1; b <= NoBedCells; ++b) Bdzsurface[b] = 0.25;
  TimeStep = 2.0;
  const int lower = g_.Cell(1, 1, 2), up = g_.Cell(2, 1, 2);
  Fflux[Csurft[lower]] = -40.0;  // 40 kg/s leave the top cell downward
  Fflux[Csurft[up]] = 10.0;
  Fflux[Csurft[g_.Cell(1, 1, 1)]] = 999.0;  // between lower cells: not counted
  AssembleDepthIntegratedContinuity();
  EXPECT_NEAR(Bdzsurface[Cbedcell[lower]], 0.25 - 40.0 * 0.001 * 2.0 / 2.0, 1e-15);
  EXPECT_NEAR(Bdzsurface[Cbedcell[up]], 0.25 + 10.0 * 0.001 * 2.0 / 2.0, 1e-15);
  const int single = second.Cell(5, 1, 1);
  EXPECT_EQ(Bdzsurface[Cbedcell[single]], 0.25);
  // A single-cell column of block 1 adds nothing.
  BlockTable[1].lastcell = second.lastcell;
  AssembleDepthIntegratedContinuity();
  EXPECT_EQ(Bdzsurface[Cbedcell[single]], 0.25);

  for (int b = 1; b <= NoBedCells; ++b) Bdzsurface[b] = 0.0;
  TimeStep = 1e-20;
  for (int n = 0; n < 1000; ++n) AssembleDepthIntegratedContinuity();
  for (int b = 1; b <= NoBedCells; ++b) EXPECT_LT(std::fabs(Bdzsurface[b]), 1e-15);
}

// The flow-direction weight: the upstream corner in slow flow, the downstream one in fast
// flow, one half at Froude number 1 whatever the direction.
TEST_F(SurfaceCells, FlowDirectionWeight) {
  Box(2, 2, 1);
  const int c = g_.Cell(1, 1, 1);  // centre (1, 0.5); corner (0, 0) lies west-south
  const int bed = Cbedcell[c];
  struct Case {
    double u, v, froude, weight;
  } cases[] = {{1.0, 0.5, 1.0, 0.5}, {-0.3, 2.0, 1.0, 0.5}, {0.0, 0.0, 1.0, 0.5},
               {1.0, 0.5, 0.2, 1.0}, {1.0, 0.5, 2.0, 0.0}, {-1.0, -0.5, 0.2, 0.0}};
  for (const Case& k : cases) {
    Cxvel[c] = k.u, Cyvel[c] = k.v;
    Bfroude[bed] = k.froude;
    EXPECT_NEAR(FlowDirectionWeight(c, 0, 0), k.weight, 1e-9) << k.u << " " << k.v << " " << k.froude;
  }
}

// Equal changes in the four columns around a point move it by that change with F 227 1 and 2;
// a point with one wet column takes that column's change; F 227 3 moves nothing; with F 37 and
// without F 166 the grid stays, no regrid is announced and the changes are used up.
TEST_F(SurfaceCells, LevelsFromColumnChanges) {
  for (int rule : {1, 2, 3}) {
    Box(3, 3, 2);
    F58_4 = rule;
    for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 0.7, Cyvel[c] = -0.2;
    for (int b = 1; b <= NoBedCells; ++b) Bdzsurface[b] = 0.04, Bfroude[b] = 0.3;
    Bdzsurface[Cbedcell[g_.Cell(1, 1, 1)]] = 0.1;
    const double cellTop = Pz[Cpoint5[Top(2, 2)]];
    RegridPending = 0;
    SurfaceFromColumnChanges();
    const double moved = rule == 3 ? 0.0 : 0.04;
    EXPECT_NEAR(Z(2, 2), 1.0 + moved, 1e-15) << rule;
    EXPECT_NEAR(Z(0, 0), 1.0 + (rule == 3 ? 0.0 : 0.1), 1e-15) << rule;
    EXPECT_EQ(Zc(2, 2), Z(2, 2));
    EXPECT_EQ(Pz[Cpoint5[Top(2, 2)]], cellTop);
    EXPECT_EQ(RegridPending.load(), 0);
    // The changes now in the levels are not added a second time at the next update.
    SurfaceFromColumnChanges();
    EXPECT_NEAR(Z(2, 2), 1.0 + moved, 1e-15) << rule;
  }
}

// The update from the series with F 36 4: without a series and with the reference column
// unchanged nothing moves; with a series and RefRelax 1 a point whose only wet column is the
// reference column moves by the whole difference between the series level and the column's top.
TEST_F(SurfaceCells, LevelsFromTheSeries) {
  Box(3, 3, 2);
  FreeSurfaceOption = 4;
  iPres = 1, jPres = 1;
  RefRelax = 1.0;
  const std::vector<double> before = Levels();
  SurfaceFromTimeSeries();
  EXPECT_EQ(Levels(), before);
  Series({0.0, 100.0}, {0.0, 0.0}, {1.2, 1.6});
  stimet = 50.0;  // a sediment run: the update does not advance the time
  SurfaceFromTimeSeries();
  EXPECT_NEAR(Z(0, 0), 1.4, 1e-12);
  EXPECT_NEAR(Z(1, 1), 1.0 + 0.4 / 4.0, 1e-12);
  EXPECT_EQ(Z(3, 3), 1.0);
}

// The slide block (block 2, two lines beyond block 1 in j, two columns) moves its soil surface
// by the mass balance of its top cells; with F 347 1 the water of the matching points of block 1
// follows, and the top of the sliding soil becomes block 1's bed there. Soil flowing up into
// the top cell of the first column and out of the second raises the one and lowers the other.
// The soil moves, it does not vanish: a rise without a fall anywhere in the block is given
// back, and the soil volume stays.
TEST_F(SurfaceCells, SlideBlockCarriesItsSurface) {
  for (const bool both : {true, false}) {
    SCOPED_TRACE(both);
    BoxSpec s;
    s.nx = 2, s.ny = 1, s.nz = 2;
    g_ = BuildBoxGrid(s);
    s.j0 = 2;
    const BoxGrid slide = AddBoxBlock(s);
    metric();
    BedMake();
    BlockTable[2].special = 1;
    for (int c = 0; c <= NoCells; ++c) Cxvel[c] = Cyvel[c] = Czvel[c] = 0.0;
    for (int f = 0; f <= NoSurfaces; ++f) Fflux[f] = 0.0;
    SlideOption = 2;
    FreeSurfaceOption = 17;
    F179_1 = 3;
    F347_1 = 1;
    // 100 kg/s rise into the top cell of 2 m2 over 1 s: Ec = 0.05 m, half of it by F 254 0.5;
    // a column gives its outer corners (two open sides) the whole change and the corners it
    // shares with the other column half of it.
    Fflux[Csurfb[slide.Cell(1, 3, 2)]] = 100.0;
    if (both) Fflux[Csurfb[slide.Cell(2, 3, 2)]] = -100.0;
    surface_tfs(0, 2);
    for (int i = 0; i <= 2; ++i) {
      const double want = both ? 1.0 + 0.025 * (1 - i) : 1.0;
      for (int j = 2; j <= 3; ++j) EXPECT_NEAR(Z(i, j), want, 1e-15) << i << " " << j;
      for (int j = 0; j <= 1; ++j) {
        EXPECT_NEAR(Z(i, j), want, 1e-15) << i << " " << j;
        EXPECT_NEAR(Zb(i, j), want, 1e-15) << i << " " << j;
      }
    }
    BlockTable[2].special = 0;
    SlideOption = 0;
  }
}

// The trace lines of F 521 1 and the mean slide change of a label (F 236 3); a label
// counted with no cells keeps 0; without a slide block the run ends with -99.
TEST_F(SurfaceCells, TraceLinesAndSlideLabels) {
  Box(2, 2, 2);
  FreeSurfaceOption = 16;
  DebugTrace = 1;
  Series({0.0, 100.0}, {1.0, 1.0}, {1.0, 1.0});
  surface_tfs(0, 1);
  const std::string log = TestLog();
  EXPECT_NE(log.find("In surface_tfs-1\nIn surface_tfs-2\nIn surface_tfs-3\nEnd surface_tfs\n"), std::string::npos)
      << log;
  DebugTrace = 0;

  SlideOption = 3;
  BVal[0] = 7;
  BVal[1] = 9;
  BValCount[0] = 0;
  BValCount[1] = 0;
  BValLevelChange[1] = 5.0;
  BlockTable[1].special = 1;
  for (int b = 1; b <= NoBedCells; ++b) Bflag[b] = 7;
  // 100 kg/s rise into one of the four top cells of 2 m2: 0.05 m, a mean of 0.0125 m.
  Fflux[Csurfb[Top(2, 1)]] = 100.0;
  BValCount[0] = 4;
  SlideLabelLevelChanges();
  EXPECT_NEAR(BValLevelChange[0], 0.0125, 1e-15);
  EXPECT_EQ(BValLevelChange[1], 0.0);
  BValCount[0] = 0;
  SlideLabelLevelChanges();
  EXPECT_EQ(BValLevelChange[0], 0.0);
  BlockTable[1].special = 0;
  EXPECT_EXIT(SlideLabelLevelChanges(), ::testing::ExitedWithCode(ExitStatus(-99)), "");
  EXPECT_NE(TestLog().find("Error: F 236 3 needs the slide block\n"), std::string::npos);
  BVal[0] = BVal[1] = 0;
  SlideOption = 0;
}

}  // namespace
