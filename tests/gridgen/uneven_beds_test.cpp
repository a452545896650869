// Every grid-generation option on five uneven beds: the grid it builds is sound, or the run ends
// with a message before any flow is computed. Sound means: the grid checks report nothing, every
// cell is closed (its outward face-area vectors sum to below 1e-9 of its largest face), every face
// shared by two cells is the same face of both (area vectors from each cell's own corners), no
// cell is folded (a top corner below its bottom corner) and every volume is positive; a top cell
// with several neighbours on one side (F 137) is covered by their faces.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/sound_grid.h"
#include "common/uneven_beds.h"
#include "grid/grid_checks.h"
#include "gridgen_fixture.h"

namespace {

struct Vec {
  double x = 0, y = 0, z = 0;
};
double Length(Vec a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }

// Outward area vector of the face on side 1 S, 2 E, 3 N, 4 W of cell c, from its corners.
Vec SideVector(int c, int side) {
  int* const corner[9] = {nullptr, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
  constexpr int kFace[5][4] = {{0, 0, 0, 0}, {1, 5, 6, 2}, {2, 3, 7, 6}, {4, 8, 7, 3}, {1, 4, 8, 5}};
  constexpr double kOut[5] = {0, -1, 1, 1, -1};
  auto p = [&](int k) {
    const int q = corner[kFace[side][k]][c];
    return Vec{Px[q], Py[q], Pz[q]};
  };
  const Vec a = p(0), b = p(1), d = p(2), e = p(3);
  const Vec u{d.x - a.x, d.y - a.y, d.z - a.z}, v{e.x - b.x, e.y - b.y, e.z - b.z};
  const double s = 0.5 * kOut[side];
  return {s * (u.y * v.z - u.z * v.y), s * (u.z * v.x - u.x * v.z), s * (u.x * v.y - u.y * v.x)};
}

// Largest mismatch, over the top cells with several neighbours on a side, between the top cell's
// side and the faces of its listed neighbours, relative to the side's area.
double WorstListedSide() {
  int* const counts[5] = {nullptr, Cnbno_s, Cnbno_e, Cnbno_n, Cnbno_w};
  int** const lists[5] = {nullptr, Cnbcell_s, Cnbcell_e, Cnbcell_n, Cnbcell_w};
  const int opposite[5] = {0, 3, 4, 1, 2};
  double worst = 0.0;
  if (!Cnbno_s) return 0.0;
  for (int c = 1; c <= NoCells; ++c)
    for (int side = 1; side <= 4; ++side) {
      const int n = counts[side][c];
      if (n <= 1) continue;
      Vec sum = SideVector(c, side);
      for (int e = 0; e < n; ++e) {
        const Vec v = SideVector(lists[side][c][e], opposite[side]);
        sum = {sum.x + v.x, sum.y + v.y, sum.z + v.z};
      }
      worst = std::max(worst, Length(sum) / (Length(SideVector(c, side)) + 1e-300));
    }
  return worst;
}

// Largest drop from a bottom corner to the top corner above it, over all cells.
double WorstFold() {
  int* const bottom[4] = {Cpoint1, Cpoint2, Cpoint3, Cpoint4};
  int* const top[4] = {Cpoint5, Cpoint6, Cpoint7, Cpoint8};
  double worst = 0.0;
  for (int c = 1; c <= NoCells; ++c)
    for (int k = 0; k < 4; ++k) worst = std::max(worst, Pz[bottom[k][c]] - Pz[top[k][c]]);
  return worst;
}

// Exit codes of the child that generates and measures one grid.
constexpr int kSound = 0, kUnsound = 3;

// Generates the grid of the case in the current directory and measures it; the figures go to
// "measured" and the exit code says whether the grid is sound.
[[noreturn]] void GenerateAndMeasure() {
  ReadKoosurf();
  Unstructure();
  const int errors = CheckGeneratedGrid();
  const GridSoundness g = MeasureGrid();
  const double listed = WorstListedSide(), fold = WorstFold();
  char text[300];
  std::snprintf(text, sizeof text, "cells %d errors %d closure %.1e shared %.1e volume %.2e folded %.2e listed %.1e\n",
                g.cells, errors, g.worstClosure, g.worstSharedFace, g.smallestVolume, fold, listed);
  WriteFile("measured", text);
  const bool sound = errors == 0 && g.worstClosure < 1e-9 && g.worstSharedFace < 1e-9 && g.smallestVolume > 0.0 &&
                     fold <= 1e-12 && listed < 1e-9;
  std::fflush(nullptr);
  _exit(sound ? kSound : kUnsound);
}

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

const char* const kOptions[] = {
    "F 64 0\n",   "F 64 1\n",   "F 64 2\n",   "F 64 3\n",   "F 64 4\n",   "F 64 5\n",   "F 64 6\n",
    "F 64 7\n",   "F 64 8\n",   "F 64 9\n",   "F 64 10\n",  "F 64 11\n",  "F 64 12\n",  "F 64 13\n",
    "F 64 14\n",  "F 64 15\n",  "F 64 30\n",  "F 64 31\n",  "F 64 32\n",  "F 64 33\n",  "F 64 35\n",
    "F 64 36\n",  "F 64 37\n",  "F 64 38\n",  "F 64 100\n", "F 64 111\n", "F 64 112\n", "F 64 113\n",
    "F 64 500\n", "F 137 1\n",  "F 488 1\n",  "F 488 2\n",  "F 159 1 0 0 1 4\n",
};

}  // namespace

class UnevenBeds : public GridgenCase, public ::testing::WithParamInterface<int> {};

// Each option on the bed, generated in a child process: the run either ends with the
// generator's or the grid checks' refusal (exit -1 and their message) or gives a sound grid.
TEST_P(UnevenBeds, EveryOptionSoundOrRefused) {
  const UnevenBed bed = FiveUnevenBeds()[GetParam()];
  std::string table;
  for (const char* option : kOptions) {
    SCOPED_TRACE(std::string(bed.name) + " " + option);
    // Capacities for these small grids: the arrays are made anew for every case.
    Load(GridDataSets(bed, 8) + "F 65 3000 8000 6000 100 100\n" + option + "F 2 YX\n", bed.koosurf);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) GenerateAndMeasure();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    const int code = WEXITSTATUS(status);
    const std::string log = Log();
    std::string outcome;
    if (code == kSound) {
      outcome = "sound  " + ReadFile(dir_ + "/measured");
    } else if (code != 0 && (Has(log, "fails the grid checks") || Has(log, "cannot build the column"))) {
      outcome = "refused\n";
    } else {
      outcome = "FAILED exit " + std::to_string(code) + " " +
                (FileExists(dir_ + "/measured") ? ReadFile(dir_ + "/measured")
                                                : log.substr(log.size() > 300 ? log.size() - 300 : 0) + "\n");
      ADD_FAILURE() << outcome;
    }
    table += std::string(bed.name) + " " + std::string(option, std::string(option).size() - 1) + ": " + outcome;
  }
  std::printf("%s", table.c_str());
}

INSTANTIATE_TEST_SUITE_P(FiveBeds, UnevenBeds, ::testing::Range(0, 5));

// A reach 100 m x 28 m (41 x 15 points) with dry banks and a dry island, the bed the same on
// both sides of its centre line and upstream and downstream of the island. The stepped layers
// of F 64 9 join the island's flanks to the columns beside them (they failed the grid checks
// here, the cells beside the flanks joined across corners at different levels), and the grid
// is its own mirror image both ways. A link broken on purpose afterwards makes the checks
// report: after each error line the log names the water column of the cell and its place in
// the column, so that the user finds the spot on the bed.
std::string IslandReach() {
  std::string koosurf;
  char line[160];
  for (int i = 0; i < 41; ++i)
    for (int j = 0; j < 15; ++j) {
      const double x = 2.5 * i, y = 2.0 * j, a = std::fabs(y - 14.0);
      const double bank = a <= 9.0 ? 1.2 : 1.2 - 1.6 * (a - 9.0) / 4.0;
      const double r = std::hypot((x - 50.0) / 12.0, (y - 14.0) / 3.5);
      const double depth = std::min(bank, -0.4 + 1.6 * std::max(0.0, r - 0.6));
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.0\n", i + 1, j + 1, x, y, 10.0 - depth);
      koosurf += line;
    }
  return koosurf;
}

// The corners of every cell, each cell's sorted, reflected in x = 50 m and (or) y = 14 m.
std::vector<std::vector<std::array<double, 3>>> CellCorners(bool along, bool across) {
  int* const corner[8] = {Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
  std::vector<std::vector<std::array<double, 3>>> cells;
  for (int c = 1; c <= NoCells; ++c) {
    std::vector<std::array<double, 3>> p;
    for (int* t : corner) {
      const int q = t[c];
      const double x = along ? 100.0 - Px[q] : Px[q], y = across ? 28.0 - Py[q] : Py[q];
      p.push_back({std::round(x * 1e6) / 1e6 + 0.0, std::round(y * 1e6) / 1e6 + 0.0, std::round(Pz[q] * 1e6) / 1e6});
    }
    std::sort(p.begin(), p.end());
    cells.push_back(p);
  }
  std::sort(cells.begin(), cells.end());
  return cells;
}

class SteppedIsland : public GridgenCase {};

TEST_F(SteppedIsland, FlanksJoinedMirroredAndABrokenLinkNamesItsColumns) {
  Load("T island\nG 1 43 17 8 1\nF 64 9\nF 2 YX\n", IslandReach());
  ReadKoosurf();
  Unstructure();
  ASSERT_EQ(CheckGeneratedGrid(), 0) << Log();
  ASSERT_GT(NoCells, 0);
  const auto grid = CellCorners(false, false);
  EXPECT_TRUE(CellCorners(true, false) == grid) << "mirrored along the reach";
  EXPECT_TRUE(CellCorners(false, true) == grid) << "mirrored across the reach";
  EXPECT_LE(WorstFold(), 1e-12);

  // The top cell of a column beside the island names a cell two columns east as its north
  // neighbour: it and the cell north of it, which still names it, are reported.
  int ci = 0, cj = 0;
  for (int i = 16; i <= 27 && ci == 0; ++i)
    for (int j = 5; j <= 10 && ci == 0; ++j)
      if (NoCellsColumn[i][j] > 1 && NoCellsColumn[i][j + 1] > 0 && NoCellsColumn[i + 2][j] > 0) ci = i, cj = j;
  ASSERT_GT(ci, 0);
  const int top = LevelCellTable[ci][cj][znumber], north = Ccelln[top];
  ASSERT_GT(north, 0);
  Ccelln[top] = LevelCellTable[ci + 2][cj][znumber];
  const size_t before = Log().size();
  EXPECT_GT(CheckGeneratedGrid(), 0);
  const std::string log = Log().substr(before);
  struct Named {
    int cell, i, j, layer, cells;
  };
  std::vector<Named> named;
  for (size_t at = log.find("Error "); at != std::string::npos; at = log.find("Error ", at + 1)) {
    int code = 0, cell = 0;
    if (std::sscanf(log.c_str() + at, "Error %d in grid for cell %d", &code, &cell) != 2) continue;
    const size_t next = log.find('\n', at) + 1;
    Named n{};
    ASSERT_EQ(std::sscanf(log.c_str() + next, "Cell %d is in column i=%d, j=%d, cell %d of %d from the bed", &n.cell,
                          &n.i, &n.j, &n.layer, &n.cells),
              5)
        << log.substr(at, 200);
    EXPECT_EQ(n.cell, cell);
    named.push_back(n);
  }
  ASSERT_FALSE(named.empty()) << log;
  bool sawTop = false, sawNorth = false;
  for (const Named& n : named) {
    if (n.cell == top) {
      sawTop = true;
      EXPECT_EQ(n.i, ci);
      EXPECT_EQ(n.j, cj);
      EXPECT_EQ(n.layer, NoCellsColumn[ci][cj]);
      EXPECT_EQ(n.cells, NoCellsColumn[ci][cj]);
    } else if (n.cell == north) {
      sawNorth = true;
      EXPECT_EQ(n.i, ci);
      EXPECT_EQ(n.j, cj + 1);
    } else {
      ADD_FAILURE() << "cell " << n.cell << " reported";
    }
  }
  EXPECT_TRUE(sawTop);
  EXPECT_TRUE(sawNorth);
}
