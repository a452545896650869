// Geometry of cells and surfaces on box grids.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <cstdio>
#include <cmath>
#include <string>
#include <thread>

#include "common/batch.h"
#include "common/boxgrid.h"
#include "control/params.h"
#include "control/side_files.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/runstate.h"

namespace {

class MetricTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestControls();
    F523_1 = 0;
    DebugTrace = 0;
  }
};

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Removes the numbered full-state files of the test directory; returns how many there were.
int CountAndRemoveAlldata() {
  int n = 0;
  for (const auto& e : std::filesystem::directory_iterator(TestDir()))
    if (e.path().filename().string().rfind("alldata.", 0) == 0) {
      ++n;
      std::filesystem::remove(e.path());
    }
  return n;
}

TEST_F(MetricTest, UnitCube) {
  BoxSpec spec;
  spec.nx = spec.ny = spec.nz = 1;
  spec.dx = spec.dy = spec.depth = 1.0;
  BuildBoxGrid(spec);
  metric();
  const int c = 1;
  EXPECT_DOUBLE_EQ(Cdxdi[c], 1.0);
  EXPECT_DOUBLE_EQ(Cdydi[c], 0.0);
  EXPECT_DOUBLE_EQ(Cdzdi[c], 0.0);
  EXPECT_DOUBLE_EQ(Cdxdj[c], 0.0);
  EXPECT_DOUBLE_EQ(Cdydj[c], 1.0);
  EXPECT_DOUBLE_EQ(Cdzdj[c], 0.0);
  EXPECT_DOUBLE_EQ(Cdxdk[c], 0.0);
  EXPECT_DOUBLE_EQ(Cdydk[c], 0.0);
  EXPECT_DOUBLE_EQ(Cdzdk[c], 1.0);
  EXPECT_DOUBLE_EQ(Cidist[c], 0.5);
  EXPECT_DOUBLE_EQ(Cjdist[c], 0.5);
  EXPECT_DOUBLE_EQ(Ckdist[c], 0.5);
  EXPECT_DOUBLE_EQ(Cxcenter[c], 0.5);
  EXPECT_DOUBLE_EQ(Cycenter[c], 0.5);
  EXPECT_DOUBLE_EQ(Czcenter[c], 0.5);
  EXPECT_DOUBLE_EQ(Careax[c], 1.0);
  EXPECT_DOUBLE_EQ(Careay[c], 1.0);
  EXPECT_DOUBLE_EQ(Careaz[c], 1.0);
  EXPECT_DOUBLE_EQ(Cvolume[c], 1.0);
  // Six faces of area 1 with unit normals pointing east, north or up.
  const int faces[6] = {Csurfs[c], Csurfe[c], Csurfn[c], Csurfw[c], Csurfb[c], Csurft[c]};
  const double nx[6] = {0, 1, 0, 1, 0, 0}, ny[6] = {1, 0, 1, 0, 0, 0}, nz[6] = {0, 0, 0, 0, 1, 1};
  for (int k = 0; k < 6; ++k) {
    const int s = faces[k];
    EXPECT_DOUBLE_EQ(Fareas[s], 1.0) << "face " << k;
    EXPECT_DOUBLE_EQ(Fvec_x[s], nx[k]) << "face " << k;
    EXPECT_DOUBLE_EQ(Fvec_y[s], ny[k]) << "face " << k;
    EXPECT_DOUBLE_EQ(Fvec_z[s], nz[k]) << "face " << k;
  }
  EXPECT_EQ(MetricDone.load(), 1);
}

TEST_F(MetricTest, TwoColumnGrid) {
  BoxGrid g = BuildBoxGrid();  // 2 x 1 columns, 2 cells each, dx 2, dy 1, depth 1
  metric();
  for (int c = g.firstcell; c <= g.lastcell; ++c) {
    EXPECT_DOUBLE_EQ(Cvolume[c], 1.0);
    EXPECT_DOUBLE_EQ(Cidist[c], 1.0);
    EXPECT_DOUBLE_EQ(Cjdist[c], 0.5);
    EXPECT_DOUBLE_EQ(Ckdist[c], 0.25);
    EXPECT_DOUBLE_EQ(Fareas[Csurfe[c]], 0.5);
    EXPECT_DOUBLE_EQ(Fareas[Csurfw[c]], 0.5);
    EXPECT_DOUBLE_EQ(Fareas[Csurfs[c]], 1.0);
    EXPECT_DOUBLE_EQ(Fareas[Csurfn[c]], 1.0);
    EXPECT_DOUBLE_EQ(Fareas[Csurfb[c]], 2.0);
    EXPECT_DOUBLE_EQ(Fareas[Csurft[c]], 2.0);
  }
  // The face between the columns: side codes, second cells and distances from both sides.
  const int west = g.Cell(1, 1, 1), east = g.Cell(2, 1, 1);
  const int s = Csurfe[west];
  ASSERT_EQ(s, Csurfw[east]);
  EXPECT_EQ(Fcell1[s], west);
  EXPECT_EQ(Fcell2[s], east);
  EXPECT_EQ(Ftype1[s], 2);
  EXPECT_EQ(Ftype2[s], 4);
  EXPECT_EQ(Fcell11[s], 0);
  EXPECT_EQ(Fcell22[s], 0);
  EXPECT_DOUBLE_EQ(Fdist1[s], 1.0);
  EXPECT_DOUBLE_EQ(Fdist2[s], 1.0);
  EXPECT_DOUBLE_EQ(Fheight[s], 0.5);
  EXPECT_EQ(Fflagflow[s], 1);
  EXPECT_EQ(Fsign[s], 1);
  // The face between the two cells of a column.
  const int t = Csurft[west];
  EXPECT_EQ(Ftype1[t], 6);
  EXPECT_EQ(Ftype2[t], 5);
  EXPECT_EQ(Fcell11[t], 0);
  EXPECT_EQ(Fcell22[t], 0);
  EXPECT_DOUBLE_EQ(Fdist1[t], 0.25);
  EXPECT_DOUBLE_EQ(Fdist2[t], 0.25);
  EXPECT_EQ(Fsign[t], 1);
  EXPECT_DOUBLE_EQ(Fheight[t], 0.0);
  // Column order: column (1,1) bottom up, then column (2,1), then the closing 0.
  const int order[6] = {0, 1, 2, 3, 4, 0};
  for (int k = 0; k < 6; ++k) EXPECT_EQ(CellColumnOrder[k], order[k]) << k;
}

struct ClosureCase {
  const char* name;
  BoxSpec spec;
  double volume;  // of the water body
};

TEST_F(MetricTest, FaceAreaVectorsCloseAndVolumesAddUp) {
  std::vector<ClosureCase> cases;
  {
    ClosureCase c{"2x1x2", BoxSpec(), 4.0};
    cases.push_back(c);
  }
  {
    ClosureCase c{"4x3x2", BoxSpec(), 6.0 * 2.1 * 0.9};
    c.spec.nx = 4, c.spec.ny = 3, c.spec.nz = 2, c.spec.dx = 1.5, c.spec.dy = 0.7, c.spec.depth = 0.9;
    cases.push_back(c);
  }
  {
    ClosureCase c{"far origin", BoxSpec(), 0.9 * 5.0 * 2.4};
    c.spec.nx = 3, c.spec.ny = 2, c.spec.nz = 4, c.spec.dx = 0.3, c.spec.dy = 2.5;
    c.spec.x0 = 1000.5, c.spec.y0 = -20.0, c.spec.zbed = -3.2, c.spec.depth = 2.4;
    cases.push_back(c);
  }
  {
    // A planar sloping bed under a flat water surface at 2: the mean depth is the depth
    // at the middle of the box, 2 - (0.1 x 2.5 + 0.05 x 1) = 1.7, over 10 x 2.5 m2.
    ClosureCase c{"sloping bed", BoxSpec(), 42.5};
    c.spec.nx = 5, c.spec.ny = 2, c.spec.nz = 3, c.spec.dx = 2.0, c.spec.dy = 1.25;
    c.spec.zbed = 0.0, c.spec.depth = 2.0;
    c.spec.bed = [](int i, int j) { return 0.1 * i + 0.05 * j; };
    cases.push_back(c);
  }
  for (const ClosureCase& k : cases) {
    SCOPED_TRACE(k.name);
    BuildBoxGrid(k.spec);
    metric();
    double volume = 0.0;
    for (int c = 1; c <= NoCells; ++c) {
      double sx = 0.0, sy = 0.0, sz = 0.0;
      for (int s : {Csurfs[c], Csurfe[c], Csurfn[c], Csurfw[c], Csurfb[c], Csurft[c]}) {
        const double sign = Fcell1[s] == c ? 1.0 : -1.0;  // outward from c
        ASSERT_TRUE(Fcell1[s] == c || Fcell2[s] == c);
        sx += sign * Fareax[s];
        sy += sign * Fareay[s];
        sz += sign * Faz[s];
      }
      EXPECT_NEAR(sx, 0.0, 1e-12) << "cell " << c;
      EXPECT_NEAR(sy, 0.0, 1e-12) << "cell " << c;
      EXPECT_NEAR(sz, 0.0, 1e-12) << "cell " << c;
      volume += Cvolume[c];
    }
    const double expected = k.volume;
    EXPECT_NEAR(volume, expected, 1e-12 * expected);
  }
}

struct FlowTypeCase {
  int f70;
  int top, bed, side;
};

TEST_F(MetricTest, FlowTypeFollowsF70) {
  const FlowTypeCase cases[] = {{0, 0, -1, -1}, {1, 0, -1, 0}, {2, 0, -1, 0}, {3, 0, -1, -1},
                                {4, -1, -1, -1}, {5, -1, 0, 0}, {6, 0, -1, 0}};
  for (const FlowTypeCase& k : cases) {
    SCOPED_TRACE(k.f70);
    F70Option = k.f70;
    BuildBoxGrid();
    metric();
    int tops = 0, beds = 0, sides = 0, inner = 0;
    for (int s = 1; s <= NoSurfaces; ++s) {
      if (Fcell1[s] > 0 && Fcell2[s] > 0) {
        EXPECT_EQ(Fflagflow[s], 1) << s;
        ++inner;
      } else if (Ftype1[s] == 6) {
        EXPECT_EQ(Fflagflow[s], k.top) << s;
        ++tops;
      } else if (Ftype2[s] == 5) {
        EXPECT_EQ(Fflagflow[s], k.bed) << s;
        ++beds;
      } else {
        EXPECT_EQ(Fflagflow[s], k.side) << s;
        ++sides;
      }
      // The sign: +1 when Fcell2 sees the surface as its S, W or B face.
      const int t2 = Ftype2[s];
      EXPECT_EQ(Fsign[s], (t2 == 1 || t2 == 4 || t2 == 5) ? 1 : -1) << s;
      if (Fcell2[s] == 0) {
        EXPECT_EQ(Fsign[s], -1) << s;
      }
    }
    EXPECT_EQ(tops, 2);
    EXPECT_EQ(beds, 2);
    EXPECT_EQ(sides, 12);  // 2 W, 2 E, 4 S and 4 N outer faces
    EXPECT_EQ(inner, 4);
  }
}

TEST_F(MetricTest, SmallOuterFaceAtBedStep) {
  // The east column is one cell lower than the west column: the upper west cell has an east
  // face with no cell behind it while the bottom cell of its column has an east neighbour.
  BoxGrid g = BuildBoxGrid();
  const int upper = g.Cell(1, 1, 2);
  const int s = Csurfe[upper];
  const int east_upper = g.Cell(2, 1, 2);
  Fcell2[s] = 0;
  Ccelle[upper] = 0;
  Csurfw[east_upper] = 0;  // the upper east cell keeps its other faces only
  Ccellw[east_upper] = 0;
  F193_1 = 10.0;  // every face counts as small
  metric();
  EXPECT_EQ(Fflagflow[s], 2);
  EXPECT_EQ(Fflagflow[Csurfn[upper]], 0);  // no north neighbour at the bottom
  EXPECT_EQ(Fflagflow[Csurfw[g.Cell(1, 1, 1)]], 0);
  EXPECT_EQ(Fflagflow[Csurfb[g.Cell(1, 1, 1)]], -1);  // the bed stays a wall
}

TEST_F(MetricTest, SecondCallDoesNothingUnlessF523) {
  BoxGrid g = BuildBoxGrid();
  metric();
  const int top = g.Point(1, 0, 2);
  Pz[top] += 0.5;  // moved without a regeneration
  metric();
  EXPECT_DOUBLE_EQ(Cvolume[g.Cell(1, 1, 2)], 1.0);
  F523_1 = 1;
  metric();
  EXPECT_GT(Cvolume[g.Cell(1, 1, 2)], 1.0);
}

TEST_F(MetricTest, TraceLines) {
  DebugTrace = 1;
  BuildBoxGrid();
  metric();
  metric();
  EXPECT_EQ(TestLog(), "In start of metric 0\nEnd metric\nIn start of metric 1\n");
}

TEST_F(MetricTest, TriangularCellVolumeDoubled) {
  BoxGrid g = BuildBoxGrid();
  F235Option = 3;
  Ctrekant[g.Cell(2, 1, 1)] = 1;
  metric();
  EXPECT_DOUBLE_EQ(Cvolume[g.Cell(2, 1, 1)], 2.0 * Careaz[g.Cell(2, 1, 1)] * 2.0 * Ckdist[g.Cell(2, 1, 1)]);
  EXPECT_DOUBLE_EQ(Cvolume[g.Cell(1, 1, 1)], 1.0);
}

TEST_F(MetricTest, TriangularCellFaceOptions) {
  BoxGrid g = BuildBoxGrid();
  const int c = g.Cell(1, 1, 1);
  Ctrekant[c] = 1;
  F235Option = 2;  // faces toward existing neighbours count twice
  metric();
  EXPECT_DOUBLE_EQ(Fareas[Csurfe[c]], 1.0);
  EXPECT_DOUBLE_EQ(Fareas[Csurfw[c]], 0.5);  // no west neighbour
  EXPECT_DOUBLE_EQ(Fareas[Csurfn[c]], 1.0);  // no north neighbour
  BuildBoxGrid();
  Ctrekant[c] = 1;
  F235Option = 22;  // projected areas from the larger of the opposite faces
  Fpoint3[Csurfw[c]] = g.Point(0, 1, 2);  // the west face reaches up to the surface: 0.75 m2
  metric();
  EXPECT_DOUBLE_EQ(Fareas[Csurfw[c]], 0.75);
  EXPECT_DOUBLE_EQ(Careax[c], 0.75);
  EXPECT_DOUBLE_EQ(Careay[c], 1.0);
  Ctrekant[c] = 0;
}

TEST_F(MetricTest, SeveralNeighboursOnOneSide) {
  // The lower west cell lists both cells of the east column as its east neighbours: the
  // upper east cell's west face becomes a face of the lower west cell.
  BoxGrid g = BuildBoxGrid();
  F137Option = 1;
  const int c = g.Cell(1, 1, 1);
  Cnbno_e[c] = 2;
  Cnbcell_e[c][0] = g.Cell(2, 1, 1);
  const int upper_face = Csurfw[g.Cell(2, 1, 2)];
  metric();
  EXPECT_EQ(Fcell1[upper_face], c);
  EXPECT_EQ(Ftype1[upper_face], 2);
  EXPECT_DOUBLE_EQ(Fdist1[upper_face], 1.0);
  EXPECT_EQ(Fcell11[upper_face], 0);
  EXPECT_DOUBLE_EQ(Fdist2[Csurfw[g.Cell(2, 1, 1)]], 1.0);
  Cnbno_e[c] = 0;
}

TEST_F(MetricTest, SurfaceNotListedByItsCellKeepsSideCodeZero) {
  BoxGrid g = BuildBoxGrid();
  const int c = g.Cell(1, 1, 1);
  const int s = Csurfn[c];
  Csurfn[c] = 0;
  metric();
  EXPECT_EQ(Ftype1[s], 0);
}

TEST_F(MetricTest, DischargeSurfaceColumns) {
  // Counted with F 174 or with cross-sections from the "inflow" file, else left alone.
  const struct {
    int f174, sections;
    bool counted;
  } cases[] = {{1, 0, true}, {0, 2, true}, {0, 0, false}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.f174 * 10 + k.sections);
    BoxGrid g = BuildBoxGrid();
    F174Option1 = k.f174;
    InflowSections = k.sections;
    DischargeGroup& grp = DischargeGroups[1];
    grp.surfaces = 2;
    grp.surf[0] = Csurfw[g.Cell(1, 1, 1)];  // Fcell1 0: counted from Fcell2
    grp.surf[1] = Csurfw[g.Cell(1, 1, 2)];
    grp.ncells[0] = grp.ncells[1] = -1;
    metric();
    EXPECT_EQ(grp.ncells[0], k.counted ? 1 : -1);
    EXPECT_EQ(grp.ncells[1], k.counted ? 2 : -1);
    grp.surfaces = 0;
  }
  InflowSections = 0;
}

TEST_F(MetricTest, LinkedSurfacePairs) {
  // Two blocks side by side, not joined: the outer E face of the first and the outer W face
  // of the second coincide and are linked as a pair.
  BoxSpec s1;
  s1.nx = 1, s1.nz = 1;
  BoxGrid a = BuildBoxGrid(s1);
  BoxSpec s2 = s1;
  s2.i0 = 1, s2.x0 = 2.0, s2.dx = 4.0;
  BoxGrid b = AddBoxBlock(s2);
  const int p = Csurfe[a.firstcell], q = Csurfw[b.firstcell];
  NoLinkedPairs = 1;
  LinkedPairs[1][0] = p;
  LinkedPairs[1][1] = q;
  metric();
  EXPECT_EQ(Ftype1[p], 2);
  EXPECT_EQ(Ftype2[p], 4);  // from q
  EXPECT_DOUBLE_EQ(Fdist1[p], 1.0);
  EXPECT_DOUBLE_EQ(Fdist2[p], 2.0);
  EXPECT_EQ(Ftype1[q], 2);  // from p
  EXPECT_EQ(Ftype2[q], 4);
  EXPECT_DOUBLE_EQ(Fdist1[q], 1.0);
  EXPECT_DOUBLE_EQ(Fdist2[q], 2.0);
  NoLinkedPairs = 0;
}

TEST_F(MetricTest, OpenSidesOfAnMpiBlockAndNestedBoundaries) {
  BoxGrid g = BuildBoxGrid();
  MPIBlocks = 2;
  metric();
  for (int k = 1; k <= 2; ++k) {
    EXPECT_EQ(Fflagflow[Csurfw[g.Cell(1, 1, k)]], 0);
    EXPECT_EQ(Fflagflow[Csurfe[g.Cell(2, 1, k)]], 0);
    EXPECT_EQ(Fflagflow[Csurfs[g.Cell(1, 1, k)]], -1);
  }
  MPIBlocks = 0;
  // Nested-block boundary entries: a side face loses its wall law; a horizontal face keeps
  // its type in a block with levels of its own.
  BuildBoxGrid();
  const int side = Csurfn[g.Cell(1, 1, 1)], bed = Csurfb[g.Cell(2, 1, 1)];
  NoNestSurf = 2;
  NestSurface[1] = side;
  NestBlock[1] = 1;
  NestSurface[2] = bed;
  NestBlock[2] = 1;
  BlockTable[1].ownlevels = 1;
  F126Option = 1;  // no parent search
  metric();
  EXPECT_EQ(Fflagflow[side], 0);
  EXPECT_EQ(Fflagflow[bed], -1);
  NoNestSurf = 0;
}

TEST_F(MetricTest, CutSmallInteriorFaces) {
  BoxGrid g = BuildBoxGrid();
  F159Option5 = 5;
  F193_1 = 0.75;  // the E-W faces (0.5) are small, the others are not
  metric();
  const int w = g.Cell(1, 1, 1), e = g.Cell(2, 1, 1);
  const int s = Csurfe[w];
  EXPECT_EQ(Fcell1[s], 0);
  EXPECT_EQ(Fcell2[s], 0);
  EXPECT_EQ(Fflagflow[s], 0);
  EXPECT_EQ(Ccelle[w], 0);
  EXPECT_EQ(Ccellw[e], 0);
  EXPECT_EQ(Ccellt[w], g.Cell(1, 1, 2));  // the vertical links stay
}

// Builds a single cell 1 x 1 x 1 and moves its top corners.
void BuildCube() {
  BoxSpec spec;
  spec.nx = spec.ny = spec.nz = 1;
  spec.dx = spec.dy = spec.depth = 1.0;
  BuildBoxGrid(spec);
}

TEST_F(MetricTest, SkewedCellStops) {
  BuildCube();
  for (int p : {Cpoint5[1], Cpoint6[1], Cpoint7[1], Cpoint8[1]}) Px[p] += 0.01;
  CountAndRemoveAlldata();
  EXPECT_EXIT(metric(), ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(CountAndRemoveAlldata(), 1);  // the full state before the end
  const std::string log = TestLog();
  EXPECT_TRUE(Contains(log, "\nIn metric, Error for cell 1, skewed in horizontal direction\nIter = 0\n"
                            "Cdxdk,Cdydk = 0.010000 0.000000\n"
                            "Both these numbers should have very small values\n"))
      << log;
  EXPECT_TRUE(Contains(log, "Point 1: 0.000000 0.000000\nPoint 2: 0.010000 0.000000\n"
                            "Point 3: 1.000000 0.000000\nPoint 4: 1.010000 0.000000\n"))
      << log;
  EXPECT_TRUE(Contains(log, "Neighbour cells: \nNorth: 0, South: 0, East: 0, West: 0, Top: 0, Bottom: 0\n"))
      << log;
}

TEST_F(MetricTest, SlightShiftIsNotSkewed) {
  BuildCube();
  Px[Cpoint5[1]] += 2e-7;  // the mean top position moves by 5e-8
  metric();
  EXPECT_EQ(MetricDone.load(), 1);
}

TEST_F(MetricTest, ZeroHeightCellStops) {
  BuildCube();
  for (int p : {Cpoint5[1], Cpoint6[1], Cpoint7[1], Cpoint8[1]}) Pz[p] = 0.0;
  CountAndRemoveAlldata();
  EXPECT_EXIT(metric(), ::testing::ExitedWithCode(255), "");
  EXPECT_EQ(CountAndRemoveAlldata(), 1);
  const std::string log = TestLog();
  EXPECT_TRUE(Contains(log, "\nIn metric, Error for cell 1, zero volume: 0.000000\n Bed cell b=0\nIter = 0\n"
                            "idist,jdist,kdist = 0.500000 0.500000 0.000000\n"
                            "Careax = 0.000000, Careay = 0.000000, Careaz = 1.000000\n"
                            "Coordinates: x: 0.000000 1.000000 1.000000 0.000000\n"))
      << log;
}

TEST_F(MetricTest, InvertedCellHaltsTheWorker) {
  BuildCube();
  for (int p : {Cpoint5[1], Cpoint6[1], Cpoint7[1], Cpoint8[1]}) Pz[p] = -1.0;
  EXPECT_EXIT(
      {
        MarkWindowThread();  // the window program: the worker stays for the user to look
        std::thread worker([] { metric(); });
        worker.detach();
        // The worker never comes back; wait until it has halted, then end the child.
        for (int k = 0; k < 60000 && PauseFlag.load() != 10073; ++k)
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        _exit(PauseFlag.load() == 10073 && GetStatusText() == "Error, negative depth" ? 3 : 4);
      },
      ::testing::ExitedWithCode(3), "");
  const std::string log = TestLog();
  EXPECT_TRUE(Contains(log, "\nIn metric, Error for cell 1, negative vertical direction\nIter = 0\n"
                            "Cdzdk = -1.000000e+00, Ckdist = 5.000000e-01\n"
                            "Ccellb = 0, Ccellt = 0\n"))
      << log;
  EXPECT_TRUE(Contains(log, "Point 1: 0.000000 0.000000 0.000000e+00\nPoint 2: 0.000000 0.000000 -1.000000e+00\n"))
      << log;
}

// Without a window nobody could release the halt: the run ends with -1 instead of waiting.
TEST_F(MetricTest, InvertedCellEndsARunWithoutWindow) {
  BuildCube();
  for (int p : {Cpoint5[1], Cpoint6[1], Cpoint7[1], Cpoint8[1]}) Pz[p] = -1.0;
  EXPECT_EXIT(metric(), ::testing::ExitedWithCode(255), "");
  EXPECT_TRUE(Contains(TestLog(), "Error, negative depth: a cell's top lies below its bottom\n")) << TestLog();
}

TEST_F(MetricTest, WindowThreadNeverHalts) {
  BuildCube();
  for (int p : {Cpoint5[1], Cpoint6[1], Cpoint7[1], Cpoint8[1]}) Pz[p] = -1.0;
  EXPECT_EXIT(
      {
        MarkWindowThread();
        metric();
        _exit(PauseFlag.load() == 10073 && MetricDone.load() == 0 ? 5 : 6);
      },
      ::testing::ExitedWithCode(5), "");
}

TEST_F(MetricTest, RefusedOnWindowThreadWhileComputing) {
  BuildCube();
  EXPECT_EXIT(
      {
        MarkWindowThread();
        ComputingFlag = 1;
        metric();
        _exit(MetricDone.load() == 0 && Cvolume[1] == 0.0 ? 7 : 8);
      },
      ::testing::ExitedWithCode(7), "");
}

struct BadIndexCase {
  const char* name;
  void (*spoil)();
};

TEST_F(MetricTest, NumbersOutsideTheirTablesAreGridErrors) {
  const BadIndexCase cases[] = {
      {"neighbour", [] { Ccellt[1] = NoCells + 1; }},
      {"face", [] { Csurfe[2] = NoSurfaces + 5; }},
      {"corner", [] { Cpoint3[1] = -2; }},
      {"surface cell", [] { Fcell2[3] = NoCells + 1; }},
      {"bottom cell", [] { zval[1][1][0] = NoCells + 1.0; }},
      {"count", [] { NoCells = CellCapacity; }},
  };
  for (const BadIndexCase& k : cases) {
    SCOPED_TRACE(k.name);
    BuildBoxGrid();
    k.spoil();
    LogTruncate();
    EXPECT_EXIT(metric(), ::testing::ExitedWithCode(255), "");
    EXPECT_TRUE(Contains(TestLog(), "Grid error in metric")) << TestLog();
  }
}

TEST_F(MetricTest, LoopingColumnIsAGridError) {
  BoxGrid g = BuildBoxGrid();
  Ccellt[g.Cell(1, 1, 2)] = g.Cell(1, 1, 1);  // the top cell points back down
  EXPECT_EXIT(metric(), ::testing::ExitedWithCode(255), "");
  EXPECT_TRUE(Contains(TestLog(), "Grid error in metric: the column of cell 1 has more than")) << TestLog();
}

TEST_F(MetricTest, VerticalCellSizeStatistics) {
  F212Option = 15;
  BuildBoxGrid();
  metric();
  EXPECT_EQ(TestLog(), "Vertical cell size: Max: 0.500000, Min: 0.500000, Average: 0.500000 m\n\n");
}

TEST_F(MetricTest, AverageCellHeightOverWidth) {
  F212Option = 16;
  BuildBoxGrid();
  metric();
  // Ckdist / sqrt(Cidist Cjdist) = 0.25 / sqrt(0.5) for every cell.
  char expected[80];
  std::snprintf(expected, sizeof expected, "Average cell height/width = %lf\n", 0.25 / std::sqrt(0.5 + 1e-20));
  EXPECT_EQ(TestLog(), expected);
}

TEST_F(MetricTest, BedLevelHistogramInCellvol) {
  F212Option = 12;
  BuildBoxGrid();  // bed at 0, centres of the upper cells at 0.75: classes of 0.0075
  WriteFile(TestDir() + "/geodata", "E 1.0 1.0 0.75\nE 2.0 0.5 0.3\nE 3.0 0.5 0.3\nx\nE 4.0 0.0 0.0\n");
  metric();
  std::string expected;
  char line[80];
  for (int k = 0; k <= 100; ++k) {
    std::snprintf(line, sizeof line, "%lf %lf\n", k * 0.0075, k == 0 ? 2.0 : 0.0);
    expected += line;
  }
  expected += "No. points used in geodata file: 3\n";
  for (int k = 0; k <= 100; ++k) {
    std::snprintf(line, sizeof line, "%lf %lf\n", k * 0.0075, k == 40 ? 2.0 : k == 100 ? 1.0 : 0.0);
    expected += line;
  }
  EXPECT_EQ(ReadFile(TestDir() + "/cellvol"), expected);
  std::remove((TestDir() + "/geodata").c_str());
}

}  // namespace
