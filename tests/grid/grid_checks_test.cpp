// Consistency checks of the unstructured topology.
#include <gtest/gtest.h>

#include <string>

#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/grid_checks.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/runstate.h"
#include "solver/active_range.h"

namespace {

class GridChecksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestControls();
    F488Option = 0;
  }
  // A 3 x 2 x 2 grid with its geometry and bed cells, and an empty log.
  BoxGrid Build() {
    BoxSpec s;
    s.nx = 3, s.ny = 2, s.nz = 2, s.dx = 1.0, s.dy = 0.8;
    BoxGrid g = BuildBoxGrid(s);
    metric();
    BedMake();
    LogTruncate();
    return g;
  }
};

const char kClosing[] = "Have checked grid from cell 1 to 12\nHave checked grid from surface 1 to 52\n\n";

TEST_F(GridChecksTest, ConsistentGridGivesOnlyTheClosingLines) {
  Build();
  ASSERT_EQ(NoSurfaces, 52);  // 16 E-W, 18 S-N and 18 horizontal faces
  CheckGridConnectivity();
  EXPECT_EQ(TestLog(), kClosing);
  LogTruncate();
  CheckUnstructuredGrid();
  EXPECT_EQ(TestLog(), "");
}

TEST_F(GridChecksTest, SwappedCellsOfOneSurface) {
  BoxGrid g = Build();
  const int west = g.Cell(1, 1, 1), east = g.Cell(2, 1, 1);
  const int s = Csurfe[west];
  std::swap(Fcell1[s], Fcell2[s]);
  CheckGridConnectivity();
  char expected[400];
  std::snprintf(expected, sizeof expected,
                "Grid error for cell %d e, Fcell1[%d] = %d\n"
                "Grid error for cell %d w, Fcell2[%d] = %d\n"
                "Grid error for surface %d, type = 2, cell %d\n"
                "Grid error for surface %d, type = 4, cell %d\n%s",
                west, s, east, east, s, west, s, east, s, west, kClosing);
  EXPECT_EQ(TestLog(), expected);
  LogTruncate();
  CheckUnstructuredGrid();
  std::snprintf(expected, sizeof expected, "Error 7 in grid for cell %d\nError 10 in grid for cell %d\n", west, east);
  EXPECT_EQ(TestLog(), expected);
  std::snprintf(expected, sizeof expected, "Error 10 in grid for cell %d ", east);
  EXPECT_EQ(GetStatusText(), expected);
}

TEST_F(GridChecksTest, WrongSideCodes) {
  BoxGrid g = Build();
  const int c = g.Cell(1, 1, 2);
  const int t = Csurft[c];
  Ftype1[t] = 5;
  CheckGridConnectivity();
  char expected[300];
  std::snprintf(expected, sizeof expected,
                "Grid error for cell %d t, Ftype1[%d] = 5\nGrid error for surface %d, type = 5, cell %d\n%s", c, t, t,
                c, kClosing);
  EXPECT_EQ(TestLog(), expected);
}

TEST_F(GridChecksTest, CutSmallFacesSkipTheFaceCellCheck) {
  BoxGrid g = Build();
  const int west = g.Cell(1, 1, 1);
  const int s = Csurfe[west];
  std::swap(Fcell1[s], Fcell2[s]);
  F159Option5 = 5;
  CheckGridConnectivity();
  const std::string log = TestLog();
  EXPECT_EQ(log.find("e, Fcell1"), std::string::npos) << log;
  EXPECT_NE(log.find("Grid error for surface"), std::string::npos) << log;
}

// The second generator's grids are checked like the others; a side it leaves without a face
// (surface 0) is not.
TEST_F(GridChecksTest, SecondGeneratorGridsAreChecked) {
  BoxGrid g = Build();
  const int west = g.Cell(1, 1, 1), s = Csurfe[west];
  std::swap(Fcell1[s], Fcell2[s]);
  F488Option = 1;
  EXPECT_GT(CheckGridConnectivity(), 0);
  EXPECT_NE(TestLog().find("Grid error for cell " + std::to_string(west) + " e, Fcell1"), std::string::npos);
  std::swap(Fcell1[s], Fcell2[s]);
  // A side without a face, as the second generator leaves it: neither cell names the surface.
  const int top = g.Cell(2, 2, 2), open = Csurfn[top], north = Ccelln[top];
  Fcell1[open] = Fcell2[open] = 0;
  Csurfn[top] = 0;
  if (north > 0) Csurfs[north] = 0;
  LogTruncate();
  EXPECT_EQ(CheckGridConnectivity(), 0) << TestLog();
  F488Option = 0;
}

struct CodeCase {
  const char* name;
  int code;
  int (*spoil)(const BoxGrid& g);  // returns the cell that must be reported
};

TEST_F(GridChecksTest, ErrorCodes) {
  const CodeCase cases[] = {
      {"north of south", 1, [](const BoxGrid& g) { Ccelln[g.Cell(1, 1, 1)] = g.Cell(3, 2, 1); return g.Cell(1, 2, 1); }},
      {"top of bottom", 5, [](const BoxGrid& g) { Ccellt[g.Cell(2, 1, 1)] = g.Cell(3, 1, 2); return g.Cell(2, 1, 2); }},
      {"bottom face cell", 12, [](const BoxGrid& g) { Fcell2[Csurfb[g.Cell(2, 2, 1)]] = 0; return g.Cell(2, 2, 1); }},
      {"E face corner 3", 15, [](const BoxGrid& g) { Fpoint3[Csurfe[g.Cell(3, 1, 1)]] = 1; return g.Cell(3, 1, 1); }},
      {"T face corner 1", 33, [](const BoxGrid& g) { Fpoint1[Csurft[g.Cell(3, 2, 2)]] = 1; return g.Cell(3, 2, 2); }},
  };
  for (const CodeCase& k : cases) {
    SCOPED_TRACE(k.name);
    BoxGrid g = Build();
    const int cell = k.spoil(g);
    CheckUnstructuredGrid();
    char line[80];
    std::snprintf(line, sizeof line, "Error %d in grid for cell %d\n", k.code, cell);
    EXPECT_NE(TestLog().find(line), std::string::npos) << TestLog();
  }
}

TEST_F(GridChecksTest, MissingNeighbourWhereTheBottomCellHasOne) {
  // The upper cell of column (1,1) loses its east neighbour; the bottom cell keeps its own.
  BoxGrid g = Build();
  const int c = g.Cell(1, 1, 2);
  Ccellw[Ccelle[c]] = 0;
  Ccelle[c] = 0;
  const int e = g.Cell(2, 1, 2);
  CheckUnstructuredGrid();
  // Above its bottom cell (101, 100) and against the column's bottom cell (110, 111); the
  // symmetry codes 3 and 4 stay quiet because both sides now say "none".
  char expected[200];
  std::snprintf(expected, sizeof expected,
                "Error 101 in grid for cell %d\nError 110 in grid for cell %d\n"
                "Error 100 in grid for cell %d\nError 111 in grid for cell %d\n",
                c, c, e, e);
  EXPECT_EQ(TestLog(), expected);
}

TEST_F(GridChecksTest, SecondGeneratorGridsMayLackSideFaces) {
  // With F 488 a missing side face is not an error; a missing top face still is (9, 33-36).
  BoxGrid g = Build();
  const int c = g.Cell(3, 2, 2);
  Csurfe[c] = 0;
  Csurft[c] = 0;
  F488Option = 1;
  CheckUnstructuredGrid();
  std::string expected;
  char line[80];
  for (int code : {9, 33, 34, 35, 36}) {
    std::snprintf(line, sizeof line, "Error %d in grid for cell %d\n", code, c);
    expected += line;
  }
  EXPECT_EQ(TestLog(), expected);
}

TEST_F(GridChecksTest, ChecksCoverOnlyTheActiveRange) {
  BoxGrid g = Build();
  std::swap(Fcell1[Csurfe[g.Cell(1, 1, 1)]], Fcell2[Csurfe[g.Cell(1, 1, 1)]]);
  FirstCell = 9;
  LastCell = 12;
  FirstSurface = 49;
  LastSurface = 52;
  CheckGridConnectivity();
  EXPECT_EQ(TestLog(), "Have checked grid from cell 9 to 12\nHave checked grid from surface 49 to 52\n\n");
}

}  // namespace
