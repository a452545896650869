// Grids generated from "koosurf": counts, watertight topology, positive volumes and the
// volume of every column equal to its plan area times its mean depth.
#include <cmath>
#include <string>
#include <vector>

#include "common/sound_grid.h"
#include "gridgen_fixture.h"

namespace {

struct Counts {
  const char* options;
  int cells, surfaces, points;
};

// 19 x 5 columns 1 m deep. F 64 11: 5 levels per point (4 cells); F 64 5: 6 levels (5 cells).
// Surfaces: i faces 20 x 5 x n, j faces 19 x 6 x n, horizontal 95 x (n + 1).
const Counts kCounts[] = {
    {"", 380, 20 * 5 * 4 + 19 * 6 * 4 + 95 * 5, 20 * 6 * 5},
    {"F 64 5\n", 475, 20 * 5 * 5 + 19 * 6 * 5 + 95 * 6, 20 * 6 * 6},
    {"F 64 6\n", 475, 20 * 5 * 5 + 19 * 6 * 5 + 95 * 6, 20 * 6 * 6},
    // Equal depths everywhere: no steep point, no step face, no dry corner, no cut column,
    // so every point-count family gives the F 64 5 grid.
    {"F 64 7\n", 475, 1640, 720},
    {"F 64 37\n", 475, 1640, 720},
    {"F 64 9\n", 475, 1640, 720},
    {"F 64 9\nF 232 1 1 0\n", 475, 1640, 720},
    {"F 64 10\n", 475, 1640, 720},
    {"F 64 14\n", 475, 1640, 720},
    {"F 64 15\n", 475, 1640, 720},
    {"F 64 3\n", 475, 1640, 720},
    {"F 64 33\n", 475, 1640, 720},
    {"F 64 4\n", 475, 1640, 720},
    {"F 137 1\n", 475, 1640, 720},
    // The depth divisor of F 64 2 carries 1e-10: the deepest point gets one level less.
    {"F 64 2\n", 380, 1331, 600},
    {"F 64 32\n", 380, 1331, 600},
};

class Generation : public GridgenCase, public ::testing::WithParamInterface<Counts> {};

// Largest |column volume - plan area x mean corner depth| over the columns (a corner whose
// surface lies below its bed has no depth).
double WorstColumnVolumeError() {
  double worst = 0.0;
  const BlockRecord& b = BlockTable[1];
  for (int i = b.istart; i <= b.iend; ++i)
    for (int j = b.jstart; j <= b.jend; ++j) {
      if (NoCellsColumn[i][j] == 0) continue;  // an outblocked or dry column
      double v = 0.0;
      int c = static_cast<int>(zval[i][j][0]);
      for (int n = 0; c > 0 && n < 50; ++n, c = Ccellt[c]) v += Cvolume[c];
      double mean = 0.0;
      for (int a = i - 1; a <= i; ++a)
        for (int d = j - 1; d <= j; ++d) mean += 0.25 * std::max(zval[a][d][znumber] - zval[a][d][1], 0.0);
      worst = std::max(worst, std::fabs(v - ColumnArea[i][j] * mean));
    }
  return worst;
}

// The grid checks report nothing, every cell has volume, every cell is closed and every
// face is one face of both its cells (area vectors from the cells' own corner points), and
// every column holds its plan area times its mean depth.
void ExpectSoundGrid() {
  const GridSoundness g = MeasureGrid();
  EXPECT_EQ(g.checkErrors, "");
  EXPECT_GT(g.smallestVolume, 0.0) << "cell " << g.smallestVolumeCell;
  EXPECT_LT(g.worstClosure, 1e-12) << "cell " << g.worstClosureCell;
  EXPECT_LT(g.worstSharedFace, 1e-12) << "surface " << g.worstSharedSurface;
  EXPECT_LT(WorstColumnVolumeError(), 1e-9);
}

}  // namespace

TEST_P(Generation, ChannelCountsAndSoundGrid) {
  const Counts& k = GetParam();
  Load(std::string("G 1 22 8 6 1\n") + k.options + "F 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoCells, k.cells);
  EXPECT_EQ(NoSurfaces, k.surfaces);
  EXPECT_EQ(NoPoints, k.points);
  EXPECT_EQ(BlockTable[1].firstcell, 1);
  EXPECT_EQ(BlockTable[1].lastcell, k.cells);
  EXPECT_EQ(BlockTable[1].lastsurface, k.surfaces);
  EXPECT_EQ(BlockTable[1].lastpoint, k.points);
  // Column areas 16 m x 2 m; the default F 94 thresholds derived from them.
  EXPECT_DOUBLE_EQ(ColumnArea[2][2], 32.0);
  EXPECT_DOUBLE_EQ(F94Value2, 0.1 * std::sqrt(32.0));
  EXPECT_DOUBLE_EQ(F94Value1, 0.005 * std::sqrt(32.0));
  ExpectSoundGrid();
}

INSTANTIATE_TEST_SUITE_P(Algorithms, Generation, ::testing::ValuesIn(kCounts));

// Grids that real rivers give: columns of unequal cell counts (deep in the middle, shallow
// at the banks), a blocked-out hole whose corners touch diagonally, dry points at both banks,
// a single dry column in the middle. Each with every layer algorithm it names, with and
// without F 299: watertight, every cell with volume, columns full.
struct RiverGrid {
  const char* name;
  const char* options;
  std::string koosurf;
  int i, j1, j2;  // a cross-section whose columns must differ in cell count (0: none)
};

std::vector<RiverGrid> RiverGrids() {
  const double across[7] = {0, 0.3, 1.2, 2.5, 2.5, 1.2, 0.3};
  const std::string unequal = Koosurf(8, 6, 4.0, 2.0, 0.0, [&](int, int j) { return across[j]; });
  const double banks[7] = {0, -0.2, 0.4, 1.0, 1.0, 0.4, -0.2};
  const std::string dryBanks = Koosurf(20, 6, 16.0, 2.0, 16.0 / 1024.0, [&](int, int j) { return banks[j]; });
  const std::string dryColumn = Koosurf(20, 6, 16.0, 2.0, 16.0 / 1024.0, [](int i, int j) {
    return (i == 10 || i == 11) && (j == 3 || j == 4) ? -0.3 : 1.0;
  });
  return {
      {"unequal columns, F 64 11", "G 1 22 9 8 1\nF 64 11\n", unequal, 4, 2, 6},
      {"unequal columns, F 64 5", "G 1 22 9 8 1\nF 64 5\n", unequal, 4, 2, 6},
      {"unequal columns, F 64 6", "G 1 22 9 8 1\nF 64 6\n", unequal, 4, 2, 6},
      {"unequal columns, F 64 12", "G 1 22 9 8 1\nF 64 12\n", unequal, 4, 2, 6},
      {"unequal columns, F 64 3", "G 1 22 9 8 1\nF 64 3\n", unequal, 4, 2, 6},
      {"unequal columns, F 64 33", "G 1 22 9 8 1\nF 64 33\n", unequal, 4, 2, 6},
      {"unequal columns, F 64 4", "G 1 22 9 8 1\nF 64 4\n", unequal, 4, 2, 6},
      {"unequal columns, F 64 2", "G 1 22 9 8 1\nF 64 2\n", unequal, 4, 2, 6},
      {"unequal columns, F 64 10", "G 1 22 9 8 1\nF 64 10\n", unequal, 4, 2, 6},
      {"hole in the sloping channel", "G 1 22 8 6 1\nG 13 1 6 7 3 4 2 6\n", ChannelKoosurf(), 0, 0, 0},
      {"dry points at both banks", "G 1 22 8 6 1\n", dryBanks, 10, 2, 6},
      {"dry points at both banks, F 64 5", "G 1 22 8 6 1\nF 64 5\n", dryBanks, 10, 2, 6},
      {"dry column in the middle", "G 1 22 8 6 1\n", dryColumn, 0, 0, 0},
  };
}

TEST_F(GridgenCase, RiverGridsStayWatertight) {
  for (const RiverGrid& g : RiverGrids())
    for (int f299 : {0, 1}) {
      SCOPED_TRACE(std::string(g.name) + ", F 299 " + std::to_string(f299));
      Load(std::string(g.options) + "F 299 " + std::to_string(f299) + "\nF 2 YX\n", g.koosurf);
      ReadKoosurf();
      ASSERT_EQ(Unstructure(), 1);
      if (g.i > 0) {
        int fewest = 100, most = 0;
        for (int j = g.j1; j <= g.j2; ++j) {
          fewest = std::min(fewest, NoCellsColumn[g.i][j]);
          most = std::max(most, NoCellsColumn[g.i][j]);
        }
        EXPECT_LT(fewest, most);
      }
      ExpectSoundGrid();
    }
}

// One point per grid point and level: the hole's corner (7, 4) is touched by the columns
// (8, 4) and (7, 5) only diagonally, yet both name one point there at every level, and the
// grid has exactly as many points as its grid points have levels in use.
TEST_F(GridgenCase, DiagonalNeighboursShareTheirCornerPoints) {
  Load("G 1 22 8 6 1\nG 13 1 6 7 3 4 2 6\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  const int south = static_cast<int>(zval[8][4][0]), west = static_cast<int>(zval[7][5][0]);
  ASSERT_GT(south, 0);
  ASSERT_GT(west, 0);
  for (int r = 0; r < 4; ++r) {
    EXPECT_EQ(Cpoint4[south + r], Cpoint2[west + r]) << "rank " << r + 1;
    EXPECT_EQ(Cpoint8[south + r], Cpoint6[west + r]) << "rank " << r + 1;
  }
  // 20 x 6 grid points with 5 levels each, less grid point (6, 3): the hole's columns
  // 6..7 x 3..4 are the only ones around it.
  EXPECT_EQ(NoPoints, (20 * 6 - 1) * 5);
}

// A second run on the same levels numbers the cells the same way; the old bottom cells are
// those of the first run.
TEST_F(GridgenCase, SecondRunRepeatsTheNumbering) {
  Load("G 1 22 8 6 1\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  const int cells = NoCells, surfaces = NoSurfaces, top = Csurft[7];
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoCells, cells);
  EXPECT_EQ(NoSurfaces, surfaces);
  EXPECT_EQ(Csurft[7], top);
  EXPECT_EQ(OldBottomCell[5][3], static_cast<int>(zval[5][3][0]));
  EXPECT_GT(OldBottomCell[5][3], 0);
}

// A G 13 area leaves its columns without cells; their neighbours see no cell there.
TEST_F(GridgenCase, OutblockedAreaHasNoCells) {
  Load("G 1 22 8 6 1\nG 13 1 6 7 3 4 2 6\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(NoCells, 380 - 4 * 4);
  EXPECT_EQ(NoCellsColumn[6][3], 0);
  const int west = static_cast<int>(zval[5][3][0]);
  ASSERT_GT(west, 0);
  EXPECT_EQ(Ccelle[west], 0);
  ExpectSoundGrid();
}

namespace {

// Cell c and its neighbour column's cell on the side of code 1 (S), 2 (N), 3 (W) or 4 (E):
// the neighbour is a shallow column's top cell that lists c among its several neighbours.
bool ListedNeighbour(int code, int c) {
  int* const side[5] = {nullptr, Ccells, Ccelln, Ccellw, Ccelle};
  int* const count[5] = {nullptr, Cnbno_n, Cnbno_s, Cnbno_e, Cnbno_w};
  int** const list[5] = {nullptr, Cnbcell_n, Cnbcell_s, Cnbcell_e, Cnbcell_w};
  if (code < 1 || code > 4) return false;
  const int t = side[code][c];
  if (t < 1 || t > NoCells) return false;
  for (int e = 0; e < count[code][t]; ++e)
    if (list[code][t][e] == c) return true;
  return false;
}
// The side faces that level-point grids do not make (a face with a collapsed vertical edge),
// and the corner checks of that missing face: codes 7, 8, 10, 11 and 13 .. 28 on a side whose
// face is 0.
bool MissingTriangleFace(int code, int c) {
  int* const face[4] = {Csurfe, Csurfs, Csurfw, Csurfn};  // codes 13.., 17.., 21.., 25..
  if (code == 7) return Csurfe[c] == 0;
  if (code == 8) return Csurfn[c] == 0;
  if (code == 10) return Csurfw[c] == 0;
  if (code == 11) return Csurfs[c] == 0;
  if (code >= 13 && code <= 28) return face[(code - 13) / 4][c] == 0;
  return false;
}

// F 64 15 holds the corners of a column's upper cells at the second level of each grid point,
// while the bottom cell of a shallower neighbour column on the same level reaches the bed: the
// face they share is the upper cell's, whose corners the checks compare with the bottom cell's.
bool HeldCornerFace(int code, int c) { return MissingTriangleFace(code, c) || (code >= 13 && code <= 28) || UnequalColumnCode(code, c); }

// The connectivity check's lines (cells and types) for a face a cell does not have (surface 0).
std::string WithoutMissingFaces(const std::string& errors) {
  std::string rest;
  size_t pos = 0;
  while (pos < errors.size()) {
    size_t end = errors.find('\n', pos);
    if (end == std::string::npos) end = errors.size();
    const std::string line = errors.substr(pos, end - pos);
    int cell = 0, which = 0, owner = -1;
    char side = 0;
    const bool missing =
        (std::sscanf(line.c_str(), "Grid error for cell %d %c, Fcell%d[0] = %d", &cell, &side, &which, &owner) == 4 ||
         std::sscanf(line.c_str(), "Grid error for cell %d %c, Ftype%d[0] = %d", &cell, &side, &which, &owner) == 4) &&
        owner == 0;
    if (!missing) rest += line + "\n";
    pos = end + 1;
  }
  return rest;
}

struct Allowance {
  const char* options;
  bool (*cell)(int, int);
  bool (*surface)(int);
  bool columnVolumes;
};

}  // namespace

// The unequal river section under the algorithms whose grids the checks read differently:
// F 64 7 and 9 leave the deeper column's lower cells without a neighbour beside a shallower
// column whose bottom cell they face (codes 100 .. 113); F 64 14 and 15 make no triangular
// side faces (and 15 holds the upper corners, see above); F 137 joins one top cell to several
// cells. Nothing else is reported, every cell
// has volume, and wherever the cells span the column from bed to surface (F 137, F 64 14
// without cut columns) each column holds its plan area times its mean depth.
TEST_F(GridgenCase, UnequalColumnsBesidesTheirOwnFaces) {
  const double across[7] = {0, 0.3, 1.2, 2.5, 2.5, 1.2, 0.3};
  const std::string unequal = Koosurf(8, 6, 4.0, 2.0, 0.0, [&](int, int j) { return across[j]; });
  const Allowance cases[] = {
      {"F 64 7\n", UnequalColumnCode, nullptr, false},
      {"F 64 9\n", UnequalColumnCode, nullptr, false},
      {"F 64 14\n", MissingTriangleFace, nullptr, true},
      {"F 64 15\n", HeldCornerFace, nullptr, false},
      // The connectivity check accepts a listed cell's face that names the cell listing it.
      {"F 137 1\n", ListedNeighbour, nullptr, true},
  };
  for (const Allowance& a : cases) {
    SCOPED_TRACE(a.options);
    Load(std::string("G 1 22 9 8 1\n") + a.options + "F 2 YX\n", unequal);
    ReadKoosurf();
    ASSERT_EQ(Unstructure(), 1);
    int fewest = 100, most = 0;
    for (int j = 2; j <= 6; ++j) {
      fewest = std::min(fewest, NoCellsColumn[4][j]);
      most = std::max(most, NoCellsColumn[4][j]);
    }
    EXPECT_LT(fewest, most);
    const GridSoundness g = MeasureGrid();
    EXPECT_EQ(ErrorsBesides(WithoutMissingFaces(g.checkErrors), a.cell, a.surface), "");
    EXPECT_GT(g.smallestVolume, 0.0) << "cell " << g.smallestVolumeCell;
    if (a.columnVolumes) { EXPECT_LT(WorstColumnVolumeError(), 1e-9); }
  }
}
