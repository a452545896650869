// The free-surface routines on small box grids: the reference and the median group
// pressure, the direct level updates, the level corrections, the levels of nested blocks,
// the water volume and the regrid bookkeeping.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/boxgrid.h"
#include "model/log.h"
#include "control/params.h"
#include "control/timei.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "grid/references.h"
#include "model/arrays.h"
#include "model/pause.h"
#include "model/runstate.h"
#include "model/surface_state.h"
#include "surface/surface.h"
#include "surface/still_box.h"

namespace {

class SurfaceLevels : public ::testing::Test {
 protected:
  void SetUp() override { ResetSurfaceTestState(); }
  // A box of nx x ny columns of nz cells, 1 m deep on a flat bed at 0; geometry and bed cells.
  BoxGrid Box(int nx = 4, int ny = 3, int nz = 2, double dx = 2.0, double dy = 1.0) {
    BoxSpec s;
    s.nx = nx, s.ny = ny, s.nz = nz, s.dx = dx, s.dy = dy;
    BoxGrid g = BuildBoxGrid(s);
    metric();
    BedMake();
    return g;
  }
  // n blocks of 3 x 2 columns of nz cells side by side, 1 m deep; geometry and bed cells.
  static void Blocks(int n, int nz) {
    BoxSpec s;
    s.nx = 3, s.ny = 2, s.nz = nz;
    BuildBoxGrid(s);
    for (int b = 2; b <= n; ++b) {
      s.i0 = 5 * (b - 1);
      AddBoxBlock(s);
    }
    metric();
    BedMake();
  }
  // Every grid point of block b set to f(i, j), the copy as well.
  template <class F>
  static void SetLevels(int b, F f) {
    const BlockRecord& r = BlockTable[b];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) Z(i, j) = Zc(i, j) = f(i, j);
  }
  // Largest deviation of block 1's levels from the plane a + b x + c y.
  static double OffPlane(double a, double b, double c) {
    const BlockRecord& r = BlockTable[1];
    double worst = 0.0;
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j)
        worst = std::max(worst, std::fabs(Z(i, j) - (a + b * xcoord[i][j] + c * ycoord[i][j])));
    return worst;
  }
};

// Discharge group g listing the east faces of the top cells of column line i.
void EastGroup(const BoxGrid& g, int group, int i, int inflow) {
  DischargeGroup& d = DischargeGroups[group];
  d.inflow = inflow;
  d.surfaces = 0;
  for (int j = g.j0 + 1; j <= g.j0 + g.ny; ++j) d.surf[d.surfaces++] = Csurfe[g.Cell(i, j, g.nz)];
}

TEST_F(SurfaceLevels, GroupMedianPressure) {
  const BoxGrid g = Box(2, 30, 1);
  DischargeGroup& d = DischargeGroups[3];
  d.inflow = 0;
  struct Case {
    std::vector<double> p;
    double median;
  } cases[] = {{{7.0}, 7.0}, {{3.0, 5.0}, 5.0}, {{4.0, -1.0, 2.0}, 2.0}};
  for (const Case& c : cases) {
    d.surfaces = 0;
    for (size_t k = 0; k < c.p.size(); ++k) {
      const int cell = g.Cell(2, 1 + static_cast<int>(k), 1);
      Cpres[cell] = c.p[k];
      d.surf[d.surfaces++] = Csurft[cell];
    }
    EXPECT_DOUBLE_EQ(GroupMedianPressure(3), c.median) << c.p.size() << " values";
  }
  // 60 top cells with pressures 60, 59, ..., 1: only the first 49 (60 .. 12) count, median 36.
  d.surfaces = 0;
  int n = 0;
  for (int i = 1; i <= 2; ++i)
    for (int j = 1; j <= 30; ++j) {
      const int cell = g.Cell(i, j, 1);
      Cpres[cell] = 60 - n++;
      d.surf[d.surfaces++] = Csurft[cell];
    }
  EXPECT_DOUBLE_EQ(GroupMedianPressure(3), 36.0);
}

// With every pressure 0 one update moves each point by RefRelax (GlobZRef - z); the
// reference column's mean corner level stays at GlobZRef; F 480 moves the whole way.
TEST_F(SurfaceLevels, CornerUpdateWithoutPressures) {
  Box();
  iPres = 2, jPres = 2;
  RefRelax = 0.1;
  // A tilted surface whose mean over the reference column's corners is 1.
  auto plane = [](int i, int j) { return 1.0 + 0.01 * (xcoord[i][j] - 3.0) - 0.02 * (ycoord[i][j] - 1.5); };
  SetLevels(1, plane);
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 0.0;
  GlobPresRef = 0.0;
  GlobZRef = 1.0;
  CornerLevelUpdate(Bcellb[1], 0);
  const BlockRecord& r = BlockTable[1];
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) {
      const double z0 = plane(i, j);
      EXPECT_NEAR(Z(i, j), z0 + 0.1 * (1.0 - z0), 1e-14) << i << " " << j;
      EXPECT_EQ(Zc(i, j), Z(i, j));
    }
  EXPECT_NEAR(0.25 * (Z(1, 1) + Z(2, 1) + Z(1, 2) + Z(2, 2)), GlobZRef, 1e-12);

  SetLevels(1, plane);
  F480_1 = 1;
  CornerLevelUpdate(1, 0);
  EXPECT_LT(OffPlane(1.0, 0.0, 0.0), 1e-14);
}

// A grid point without a cell in any of its four columns keeps its level; a pressure above
// the reference raises the corners by the pressure head.
TEST_F(SurfaceLevels, CornerUpdateFollowsThePressureHead) {
  const BoxGrid g = Box();
  F480_1 = 1;
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 981.0;  // 0.1 m of water above the reference
  GlobPresRef = 0.0;
  GlobZRef = 1.0;
  zval[1][1][0] = 0;  // column (1, 1) dry: point (0, 0) has no cell around it
  SetLevels(1, [](int, int) { return 1.0; });
  CornerLevelUpdate(g.Cell(4, 2, 1), 0);
  EXPECT_EQ(Z(0, 0), 1.0);
  EXPECT_NEAR(Z(2, 2), 1.0 + 981.0 * 1.01937e-4, 1e-12);
}

// F 36 3: every computed block moves by the difference between GlobZRef (here from the time
// series) and the reference point's level; a block that is not computed keeps its levels.
TEST_F(SurfaceLevels, UniformShiftMovesComputedBlocksOnly) {
  Blocks(3, 1);
  BlockTable[3].gridlevel = 2;  // a coarse level block: excluded
  FreeSurfaceOption = 3;
  iPres = 2, jPres = 1;
  static double times[2] = {0.0, 100.0}, h1[2] = {0.0, 0.0}, h2[2] = {1.2, 1.6};
  TimeiTime = times;
  TimeiH1 = h1;
  TimeiH2 = h2;
  NoTimeiSteps = 2;
  stimet = 50.0;
  RefCellUpdate();
  NoTimeiSteps = 0;
  TimeiTime = TimeiH1 = TimeiH2 = nullptr;
  EXPECT_NEAR(GlobZRef, 1.4, 1e-12);
  ShiftSurfaceToReference();
  for (int blk = 1; blk <= 3; ++blk) {
    const BlockRecord& r = BlockTable[blk];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) EXPECT_NEAR(Z(i, j), blk == 3 ? 1.0 : 1.4, 1e-12) << blk;
  }
  stimet = 0.0;
}

// F 416 3 with every pressure of the reference group at the limit selects no cell: the
// reference keeps the level and pressure of the reference cell (logged once), never 0.
TEST_F(SurfaceLevels, EmptyGroupSelectionKeepsTheReference) {
  const BoxGrid g = Box();
  iPres = 4, jPres = 2;
  RefGroup = 2;
  EastGroup(g, 2, 4, 0);
  F416_1 = 3;
  F416_2 = 100.0;
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 150.0;
  const int top = RefCellUpdate();
  EXPECT_EQ(top, g.Cell(4, 2, 2));
  EXPECT_NEAR(GlobZRef, 1.0, 1e-12);
  EXPECT_EQ(GlobPresRef, 0.0);  // F 416 3 refers the pressure field to the kept reference
  EXPECT_EQ(Cpres[1], 0.0);
  RefCellUpdate();
  const std::string log = TestLog();
  const std::string line = "No cell of discharge group 2 selected by F 416: the reference pressure is kept\n";
  EXPECT_EQ(log.find(line), log.rfind(line));
  EXPECT_NE(log.find(line), std::string::npos);
}

// The dry reference: the "Error 1" lines and, without a window, exit code -1; a reference
// point in no block ends with 1; a dry reference whose group gives no cell logs "Error 2",
// writes the full state and ends with -5.
TEST_F(SurfaceLevels, DryReference) {
  Box();
  iPres = 2, jPres = 2;
  zval[2][2][0] = 0;
  EXPECT_EXIT(RefCellUpdate(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
  const std::string log = TestLog();
  EXPECT_NE(log.find("Error 1 in Surface update, reference cell 2 2 is dry\n"
                     "This may be due to drying up of the reference cell area\n"
                     "If the 2D index does not fit, the problem may be due to that\n"
                     "the choise of the number of the G 6 data set was done when F 112 1\n"
                     "was used in the control file.\n\n"
                     "The problem may be solved by using G 6 0 0 X ... \n"
                     "where X is the number of the discharge group of the outflow region\n\n"),
            std::string::npos)
      << log;

  // A reference group that cannot be found through the dry reference cell is no fallback.
  RefGroup = 2;
  DischargeGroups[2].inflow = 0;
  DischargeGroups[2].surfaces = 1;
  DischargeGroups[2].surf[0] = Csurfe[Bcellb[NoBedCells]];
  LogTruncate();
  EXPECT_EXIT(RefCellUpdate(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
  EXPECT_NE(TestLog().find("Error 1 in Surface update, reference cell 2 2 is dry\n"), std::string::npos);
  RefGroup = 0;

  // No reference given at all (no F 91, no G 6): named as such, not as a dry column 0 0.
  iPres = 0, jPres = 0;
  LogTruncate();
  EXPECT_EXIT(RefCellUpdate(), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(TestLog().find("Error: F 36 " + std::to_string(FreeSurfaceOption) +
                           " measures the water levels against a reference column, and the case gives none: give "
                           "its grid point with F 91 (i j), or a reference cell or the outflow group with G 6\n"),
            std::string::npos)
      << TestLog();
  EXPECT_EQ(TestLog().find("reference cell 0 0 is dry"), std::string::npos) << TestLog();

  iPres = 2, jPres = 2;
  RefGroupFound = 4;
  DischargeGroups[4].inflow = 0;
  DischargeGroups[4].surfaces = 1;
  DischargeGroups[4].surf[0] = 0;  // no cell behind it
  EXPECT_EXIT(RefCellUpdate(), ::testing::ExitedWithCode(ExitStatus(-5)), "");
  EXPECT_NE(TestLog().find("Error 2 in Surface update, reference cell is dry\n"
                           "This is probablye due to a grid split where the cells in front \n"
                           "of the outflow area have dried up\n\n"
                           "Writing alldata file\n\n"),
            std::string::npos);
  EXPECT_TRUE(FileExists(TestDir() + "/alldata.0"));
}

// With a window the worker halts for good at PauseFlag 11 instead of ending the process.
TEST_F(SurfaceLevels, DryReferenceHaltsTheWorkerOfAWindow) {
  Box();
  iPres = 2, jPres = 2;
  zval[2][2][0] = 0;
  auto halted = [] {
    MarkWindowThread();
    std::thread worker([] { RefCellUpdate(); });
    worker.detach();
    for (int n = 0; n < 20000 && PauseFlag.load() != 11; ++n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const bool text = GetRoutineText() == "Error, reference cell 2 2 is dry      ";
    std::_Exit(PauseFlag.load() == 11 && text ? 7 : 8);
  };
  EXPECT_EXIT(halted(), ::testing::ExitedWithCode(7), "");
}

// F 36 3 with a dry reference column is no error: the level is the point's own.
TEST_F(SurfaceLevels, DryReferenceOfTheUniformShift) {
  Box();
  FreeSurfaceOption = 3;
  iPres = 2, jPres = 2;
  zval[2][2][0] = 0;
  Z(2, 2) = 0.7;
  EXPECT_EQ(RefCellUpdate(), 0);
  EXPECT_EQ(GlobZRef, 0.7);
}

// A NaN reference pressure stops the update; a batch run ends with -1.
TEST_F(SurfaceLevels, NanReferencePressure) {
  const BoxGrid g = Box();
  iPres = 3, jPres = 2;
  Cpres[g.Cell(3, 2, 2)] = std::nan("");
  EXPECT_EXIT(surface(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
  EXPECT_NE(TestLog().find("Stopped after 0.000000 seconds due to NAN value for pressure reference\n\n"),
            std::string::npos);
}

TEST_F(SurfaceLevels, SmoothingWithWeightZeroChangesNoLevel) {
  Box(6, 5, 1);
  auto bumpy = [](int i, int j) { return 1.0 + 0.1 * ((i * 7 + j * 3) % 5); };
  for (int option : {1, 2, 5}) {
    SetLevels(1, bumpy);
    const BlockRecord& r = BlockTable[1];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) Zc(i, j) = -5.0;  // a stale copy
    F154_1 = option;
    F154_2 = 0.0;
    SmoothSurfaceLevels();
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        EXPECT_EQ(Z(i, j), bumpy(i, j)) << option;
        if (option != 5) {
          EXPECT_EQ(Zc(i, j), Z(i, j)) << option;
        }
      }
  }
}

TEST_F(SurfaceLevels, SmoothingKeepsAPlane) {
  Box(6, 5, 1, 2.0, 1.5);
  for (int option : {1, 2, 5})
    for (double weight : {0.3, 1.0}) {
      SetLevels(1, [](int i, int j) { return 2.0 + 0.05 * xcoord[i][j] - 0.03 * ycoord[i][j]; });
      F154_1 = option;
      F154_2 = weight;
      SmoothSurfaceLevels();
      EXPECT_LT(OffPlane(2.0, 0.05, -0.03), 1e-13) << option << " " << weight;
    }
}

// F 154 5 on a dry column: the weight is the second value clamped to 1, and no pressure below
// the column is read.
TEST_F(SurfaceLevels, ShallowSmoothingOfADryColumn) {
  Box(4, 1, 1);
  SetLevels(1, [](int i, int) { return i == 2 ? 2.0 : 1.0; });
  for (int j = 0; j <= 1; ++j) zval[2][j][0] = 0;  // column (2, 1) dry
  F154_1 = 5;
  F154_2 = 3.0;
  SmoothSurfaceLevels();
  EXPECT_NEAR(Z(2, 1), 1.0, 1e-15);  // h = 1: the mean of its neighbours along i
}

// A flat parent surface gives a flat nested surface.
TEST_F(SurfaceLevels, NestedBlockFromAFlatParent) {
  BoxSpec a;
  a.nx = 3, a.ny = 3, a.nz = 1, a.depth = 1.25;
  BuildBoxGrid(a);
  BoxSpec b;
  b.nx = 4, b.ny = 4, b.nz = 1, b.i0 = 6, b.dx = 0.5, b.dy = 0.5;
  AddBoxBlock(b);
  BlockTable[2].level = 1;
  metric();
  BedMake();
  SetLevels(2, [](int i, int j) { return 0.3 + 0.1 * i + 0.05 * j; });
  for (int bed = BlockTable[2].firstbed; bed <= BlockTable[2].lastbed; ++bed) Bparent[bed] = 1 + bed % 9;
  F238Option = 3;
  SurfaceFromParentBlock();
  const BlockRecord& r = BlockTable[2];
  for (int i = r.istart - 1; i <= r.iend; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) EXPECT_NEAR(Z(i, j), 1.25, 1e-14) << i << " " << j;
}

// Each column's cell volumes add up to its plan area times its mean corner depth, and the
// active water volume is their sum.
TEST_F(SurfaceLevels, ActiveWaterVolumeOfASlopingBed) {
  BoxSpec s;
  s.nx = 4, s.ny = 3, s.nz = 3, s.dx = 2.0, s.dy = 1.5, s.depth = 1.0;
  s.bed = [](int i, int j) { return 0.1 * i - 0.05 * j; };
  BuildBoxGrid(s);
  metric();
  BedMake();
  double total = 0.0;
  for (int b = 1; b <= NoBedCells; ++b) {
    const int i = Bkooi[b], j = Bkooj[b];
    double v = 0.0;
    for (int c = Bcellb[b]; c > 0; c = Ccellt[c]) v += Cvolume[c];
    double depth = 0.0;
    for (int p = i - 1; p <= i; ++p)
      for (int q = j - 1; q <= j; ++q) depth += 0.25 * (Z(p, q) - zval[p][q][1]);
    EXPECT_NEAR(v, ColumnArea[i][j] * depth, 1e-9) << b;
    total += v;
  }
  EXPECT_NEAR(ActiveWaterVolume(), total, 1e-9);
}

// F 187 100 and 101 blend the four lines upstream of an open east outlet side with the
// weight 0.2 k of the k-th line's own level (100) or of the fifth line's (101).
TEST_F(SurfaceLevels, OutletTransitionWeights) {
  const BoxGrid g = Box(8, 2, 1);
  RefGroup = 2;
  EastGroup(g, 2, 8, 0);
  for (int n : {100, 101}) {
    SetLevels(1, [](int i, int) { return 1.0 + 0.01 * i; });
    F187_1 = n;
    CopyBoundaryLevels(0.5);
    for (int j = 0; j <= 2; ++j) {
      EXPECT_EQ(Z(8, j), 0.5);
      for (int k = 1; k <= 4; ++k) {
        const double own = 1.0 + 0.01 * (n == 100 ? 8 - k : 3);
        EXPECT_NEAR(Z(8 - k, j), 0.2 * k * own + (1 - 0.2 * k) * 0.5, 1e-14) << n << " line " << k;
        EXPECT_EQ(Zc(8 - k, j), Z(8 - k, j));
      }
      EXPECT_EQ(Z(3, j), 1.03);
    }
  }
}

// Rules that reach beyond the block are skipped there, with one line in the log.
TEST_F(SurfaceLevels, OutletRulesStayInsideTheBlock) {
  const BoxGrid g = Box(4, 2, 1);
  RefGroup = 2;
  RefGroupFound = 2;
  EastGroup(g, 2, 4, 0);
  SetLevels(1, [](int, int) { return 1.0; });
  F187_1 = 6;  // six lines inward: the block has four
  CopyBoundaryLevels(1.5);
  F353_1 = 10;  // ten lines upstream
  GlobZRef = 1.5;
  OutletLevel();
  EXPECT_EQ(Z(4, 1), 1.5);  // the outlet side itself is set by OutletLevel
  for (int i = 0; i <= 3; ++i) EXPECT_EQ(Z(i, 1), 1.0) << i;
  const std::string log = TestLog();
  const std::string line = "F 187 outlet lines: the lines reach beyond the block of column 4 1; skipped there\n";
  EXPECT_NE(log.find(line), std::string::npos) << log;
  EXPECT_EQ(log.find(line), log.rfind(line));
  EXPECT_NE(log.find("F 353 10 outlet transition: the lines reach beyond the block"), std::string::npos);

  // F 187 3 fits: the three lines inward rise to the level, never fall.
  F187_1 = 3;
  SetLevels(1, [](int i, int) { return i == 2 ? 2.0 : 1.0; });
  CopyBoundaryLevels(1.5);
  EXPECT_EQ(Z(4, 1), 1.5);
  EXPECT_EQ(Z(3, 1), 1.5);
  EXPECT_EQ(Z(2, 1), 2.0);
  EXPECT_EQ(Z(1, 1), 1.5);
  EXPECT_EQ(Z(0, 1), 1.0);
}

// A sediment run without F 166 applies the level corrections but keeps the grid; F 381
// clamps the levels of block 1 only; with F 287 the volume removed by the change is left in
// WaterVolumeBefore.
TEST_F(SurfaceLevels, RegridBookkeepingOfASedimentRun) {
  Blocks(2, 2);
  const int cells = NoCells;
  const double z_before = Pz[Cpoint5[1]];
  FlagTSC = 1;
  F166_1 = 0;
  F381Given = 1;
  F381_1 = 0.2;
  F381_2 = 0.8;
  F287Option = 1;
  WaterVolumeBefore = ActiveWaterVolume();
  RegridPending = 0;
  RegridAfterSurface();
  for (int blk = 1; blk <= 2; ++blk) {
    const BlockRecord& r = BlockTable[blk];
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) EXPECT_EQ(Z(i, j), blk == 1 ? 0.8 : 1.0);
  }
  EXPECT_EQ(NoCells, cells);
  EXPECT_EQ(Pz[Cpoint5[1]], z_before);  // the grid was not regenerated
  EXPECT_EQ(RegridPending.load(), 1);
  // Block 1 lost 0.2 m over 6 columns of 2 m2: 2.4 m3.
  EXPECT_NEAR(WaterVolumeBefore, 2.4, 1e-12);
  RegridPending = 0;
}

// A level measured against the unset reference level (-1e20, before any reference update)
// falls by a tenth of it, to -1e19 m: the regrid after the update stops on it, naming the
// point, before it builds a grid on it or writes it.
TEST_F(SurfaceLevels, LevelAgainstNoReferenceStopsTheUpdate) {
  Box();
  iPres = 2, jPres = 2;
  RefRelax = 0.1;
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 0.0;
  GlobPresRef = 0.0;
  GlobZRef = -1e20;
  CornerLevelUpdate(Bcellb[1], 0);
  ASSERT_LT(Z(2, 2), -1e18);
  EXPECT_EXIT(RegridAfterSurface(), ::testing::ExitedWithCode(ExitStatus(-99)), "");
  EXPECT_NE(TestLog().find("Error in surface update: the water level of grid point (0, 0) is -1e+19 m, a level measured "
                           "against no value"),
            std::string::npos)
      << TestLog();
}

}  // namespace
