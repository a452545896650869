// Task Y and task A run by korvu-batch: messages and exit codes of the koosurf reader, the
// F 65 overflow report with its exports, the MPI split and the flow on a generated grid.
#include <cmath>

#include "flow/mirror_pair.h"
#include "gridgen_fixture.h"
#include "grid/level_files.h"

namespace {

int RunCase(const std::string& control, const std::string& koosurf, std::string* dir) {
  *dir = MakeTempCase("gridgen-run");
  if (!koosurf.empty()) WriteFile(*dir + "/koosurf", koosurf);
  WriteFile(*dir + "/control", control);
  return RunBatch(*dir);
}

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

int Lines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n;
}

}  // namespace

TEST(TaskY, ExampleChannel) {
  std::string dir;
  ASSERT_EQ(RunCase("G 1 22 8 6 1\nF 1 Q\nF 2 YX\n", ChannelKoosurf(), &dir), 0);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Has(log, "Have read koosurf file: max i: 20, max j: 6\n\n"));
  EXPECT_TRUE(Has(log, "Generating grid with F 64 11 algorithm. \n"));
  EXPECT_TRUE(Has(log, "End of Unstructure, Iter = 0, NoCells = 380\n"));
  EXPECT_TRUE(Has(log, "Number of antlin points: 600, NoPoints: 600\n"));
  EXPECT_TRUE(Has(log, "End Unstructure 380 cells\n"));
}

TEST(TaskY, ExampleCaseOfTheRepository) {
  const std::string dir = MakeTempCase("gridgen-example");
  const std::string src = std::string(KORVU_SOURCE_DIR) + "/cases/sloping_channel/";
  WriteFile(dir + "/control", ReadFile(src + "control"));
  WriteFile(dir + "/koosurf", ReadFile(src + "koosurf"));
  EXPECT_EQ(ReadFile(src + "koosurf"), ChannelKoosurf());
  ASSERT_EQ(RunBatch(dir), 0);
  EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "End Unstructure 380 cells\n"));
}

struct Refusal {
  const char* name;
  const char* control;
  std::string koosurf;
  int code;
  const char* message;
};

TEST(TaskY, RefusedFiles) {
  const Refusal cases[] = {
      {"grid too small", "G 1 21 8 6 1\nF 2 YX\n", ChannelKoosurf(), -4,
       "Error, increase the G 1 values in control file and try again\n"
       "The two first integers on G 1 data set should be at least 22 8\n"},
      {"no file", "G 1 22 8 6 1\nF 2 YX\n", "", -4, "Error, can not open koosurf file\n"},
      {"j of 0", "G 1 22 8 6 1\nF 2 YX\n", "1 1 0 0 0 1\n2 0 1 0 0 1\n", -4,
       "Error in koosurf file: i = 2, j = 0 on line 2; grid lines count from 1\n"},
      {"unreadable first line", "G 1 22 8 6 1\nF 2 YX\n", "i j x y\n1 1 0 0 0 1\n", -4,
       "Error in koosurf file: the first line does not hold i, j, x, y, bed and water level\n"},
      {"water below the bed everywhere", "G 1 22 8 6 1\nF 2 YX\n",
       Koosurf(20, 6, 16.0, 2.0, 0.0, [](int, int) { return -0.5; }), -4,
       "Error in koosurf file: the water level lies below the bed at every grid point\n"},
      {"level not a number", "G 1 22 8 6 1\nF 2 YX\n", "1 1 0 0 0 1\n1 2 0 1 nan 1\n", -4,
       "Error in file koosurf, line 2: nan is not a finite number\n"},
      {"F 64 without an algorithm", "G 1 22 8 6 1\nF 64 20\nF 2 YX\n", ChannelKoosurf(), 1,
       "Error in control file: F 64 20 selects no grid-generation algorithm (use 0 to 15, 30 to 33, 35 to 38 or "
       "100 to 500)\n"},
      {"F 159 fifth value without a variant", "G 1 22 8 6 1\nF 159 1 0 0 1 9\nF 2 YX\n", ChannelKoosurf(), 1,
       "Error in control file: F 159 fifth value 9 selects no corner-level variant (use 0 to 8)\n"},
  };
  for (const Refusal& r : cases) {
    std::string dir;
    EXPECT_EQ(RunCase(r.control, r.koosurf, &dir), ExitStatus(r.code)) << r.name;
    EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), r.message)) << r.name << "\n" << ReadFile(dir + "/boogie");
  }
  // The largest grid the G 1 values hold is accepted.
  std::string dir;
  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 2 YX\n", Koosurf(20, 6, 1, 1, 0, [](int, int) { return 1.0; }), &dir), 0);
}

// Water at one grid point only: the dead-end removal empties its four columns. The run ends
// with the warning and exit code 1, no flow is computed and no result is written.
TEST(TaskY, GridWithoutCellsEndsTheRun) {
  std::string dir;
  const std::string koosurf = Koosurf(8, 6, 4.0, 2.0, 0.0, [](int i, int j) { return i == 4 && j == 3 ? 0.5 : -0.1; });
  EXPECT_EQ(RunCase("G 1 10 8 6 1\nF 2 YW\n", koosurf, &dir), 1);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Has(log, "Warning: No cells were generated in grid\n")) << log;
  EXPECT_FALSE(Has(log, "converged")) << log;
  EXPECT_FALSE(FileExists(dir + "/result.end"));
}

TEST(TaskY, OverflowReportsExportsAndStops) {
  std::string dir;
  const int code = RunCase("G 1 22 8 6 1\nF 65 300 80000 50000 10000 1000\nF 2 YX\n", ChannelKoosurf(), &dir);
  EXPECT_EQ(code, ExitStatus(-5));
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Has(log,
                  "Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"
                  "NoPoints="));
  EXPECT_TRUE(Has(log, "MaxCeller=300\n"));
  EXPECT_TRUE(Has(log, "the control file.\n\n"));
  EXPECT_FALSE(Has(log, "End Unstructure"));
  // The grid points of block 1 were exported: 20 x 6 lines, 10 x 3 coarse, 39 x 11 fine.
  EXPECT_EQ(ReadFile(dir + "/koosurf.1"), ChannelKoosurf());
  EXPECT_EQ(Lines(ReadFile(dir + "/koosurf.2")), 120);
  EXPECT_EQ(Lines(ReadFile(dir + "/koosurf.cor")), 30);
  EXPECT_EQ(Lines(ReadFile(dir + "/koosurf.fin")), 39 * 11);
  EXPECT_EQ(Lines(ReadFile(dir + "/koomin.fin")), 39 * 11);
  EXPECT_TRUE(FileExists(dir + "/control.new"));
  // Fine point (2, 2): the mean of the four grid points (1, 1), (2, 1), (1, 2), (2, 2).
  EXPECT_TRUE(Has(ReadFile(dir + "/koosurf.fin"), "2 2 8.000000 1.000000 1.992188 2.992188\n"));
}

TEST(TaskA, SplitsBlockOneAlongI) {
  std::string dir;
  ASSERT_EQ(RunCase("G 1 22 8 6 1\nF 209 1\nF 308 3\nF 2 YAX\n", ChannelKoosurf(), &dir), 0)
      << ReadFile(dir + "/boogie");
  // (iend - istart) / 3 = 6: parts end at columns 7, 13 and 20; neighbours share two lines.
  const int expected[4] = {0, 7, 8, 9};
  for (int p = 1; p <= 3; ++p) {
    const std::string text = ReadFile(dir + "/koosurf.mpi" + std::to_string(p));
    EXPECT_EQ(Lines(text), expected[p] * 6) << p;
  }
  const std::string part2 = ReadFile(dir + "/koosurf.mpi2");
  EXPECT_EQ(part2.substr(0, part2.find('\n')), "1 1 80.000000 0.000000 1.921875 2.921875");
}

TEST(TaskA, RefusesWithoutParts) {
  std::string dir;
  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 2 YAX\n", ChannelKoosurf(), &dir), ExitStatus(-123));
  EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "Error writing MPI koosurf files, 0 MPI blocks specified\n\n"));
}

// The division list holds entries 0..999: a larger part count is refused, not written past.
TEST_F(GridgenCase, MpiSplitBeyondTheDivisionListIsRefused) {
  Load("G 1 22 8 6 1\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  MPIBlocks = 1000;
  EXPECT_EXIT(WriteKoosurfMpi(), ::testing::ExitedWithCode(ExitStatus(-123)), "");
  EXPECT_TRUE(Has(Log(), "Error writing MPI koosurf files, 1000 MPI blocks specified\n\n"));
  MPIBlocks = 0;
}

// The grid-point export reads back through the level-file reader unchanged.
TEST_F(GridgenCase, KoordinaNewReadsBack) {
  Load("G 1 22 8 6 1\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  WriteKoordinaNew();
  const std::string text = ReadFile("koordina.new");
  EXPECT_EQ(text, ChannelKoosurf());  // six fields, i outer, j inner, grid lines 1..20 x 1..6
  EXPECT_EQ(Lines(ReadFile("koordina.si1")), 120);
  WriteFile("koordina", text);
  double x[21][7], bed[21][7], surf[21][7];
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 6; ++j) {
      x[i][j] = xcoord[i][j];
      bed[i][j] = zval[i][j][1];
      surf[i][j] = zval[i][j][znumber];
      xcoord[i][j] = zval[i][j][1] = zval[i][j][znumber] = -7.0;
    }
  ReadKoordina();
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 6; ++j) {
      EXPECT_EQ(xcoord[i][j], x[i][j]);
      EXPECT_EQ(zval[i][j][1], bed[i][j]);
      EXPECT_EQ(zval[i][j][znumber], surf[i][j]);
    }
}

// The generated grid carries the flow: two discharge groups from F 314 and F 237 and a
// steady computation that converges, also around a blocked-out hole whose corners the
// columns beside it touch only diagonally.
TEST(TaskY, FlowOnTheGeneratedGridConverges) {
  for (const char* hole : {"", "G 13 1 6 7 3 4 2 6\n"}) {
    SCOPED_TRACE(hole);
    std::string dir;
    const int code = RunCase(std::string("G 1 22 8 6 1\n") + hole +
                                 "F 314 1 1\nF 237 1 10\nF 237 2 10\nK 1 30000\nF 2 YWX\n",
                             ChannelKoosurf(), &dir);
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_EQ(code, 0) << log.substr(log.size() > 3000 ? log.size() - 3000 : 0);
    EXPECT_TRUE(Has(log, "Solution converged\n"));
  }
}

// The generation stops once MaxCeller - 1 cells are filled, even with the last cell: 380
// cells need 382 cell elements, and 381 ends the run with the overflow report.
TEST(TaskY, CapacityBoundary) {
  std::string dir;
  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 65 382 80000 50000 10000 1000\nF 2 YX\n", ChannelKoosurf(), &dir), 0);
  EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "End Unstructure 380 cells\n"));
  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 65 381 80000 50000 10000 1000\nF 2 YX\n", ChannelKoosurf(), &dir),
            ExitStatus(-5));
  EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "NoCells=380, MaxCeller=381\n"));
  // The same for the 600 points: 602 point elements hold them, 601 do not.
  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 65 50000 80000 602 10000 1000\nF 2 YX\n", ChannelKoosurf(), &dir), 0);
  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 65 50000 80000 601 10000 1000\nF 2 YX\n", ChannelKoosurf(), &dir),
            ExitStatus(-5));
  EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "MaxPoints=601\n"));
}

// With F 1 D a cross-section of block 1 without cells is reported column by column, the
// result files and "unstruc.dbg" are written and the run ends with -77.
TEST(TaskY, SplitCrossSectionWithDebugLetterD) {
  std::string dir;
  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 1 D\nG 13 1 6 6 2 6 2 6\nF 2 YX\n", ChannelKoosurf(), &dir),
            ExitStatus(-77));
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Has(log, "Computed F 94 parameters to 0.028284 0.565685\n"));
  EXPECT_TRUE(Has(log, "Error: Grid split for cross-section no 6\n"
                       "Cross-section profile: zval[1],zval[i][znumber],zval[i-1][znumber],Bminwaterlevel\n"));
  EXPECT_TRUE(Has(log, "6 25 0 1.921875 2.921875 2.937500\n"));
  EXPECT_FALSE(Has(log, "Error: Grid split for cross-section no 7\n"));
  EXPECT_TRUE(FileExists(dir + "/unstruc.dbg"));
}

// The interface balance couples blocks 1 and 2: a grid of one block is refused.
TEST(TaskY, InterfaceWithoutSecondBlockRefused) {
  std::string dir;
  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 348 1\nF 2 YX\n", ChannelKoosurf(), &dir), 1);
  EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "Error: F 348 couples blocks 1 and 2, but the grid has 1 block\n"));
}

// The level-point algorithms make their points, faces and cells directly and check the room
// before each: 720 points need F 65 points of 722; with 721 the grid does not fit and the run
// ends with the overflow report and its exports.
TEST(TaskY, LevelPointGridTooLargeForF65) {
  for (const char* algorithm : {"14", "15"}) {
    SCOPED_TRACE(algorithm);
    std::string dir;
    const std::string control = std::string("G 1 22 8 6 1\nF 64 ") + algorithm + "\nF 2 YX\n";
    EXPECT_EQ(RunCase(control + "F 65 50000 80000 722 10000 1000\n", ChannelKoosurf(), &dir), 0);
    EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "End Unstructure 475 cells\n"));
    EXPECT_EQ(RunCase(control + "F 65 50000 80000 721 10000 1000\n", ChannelKoosurf(), &dir), ExitStatus(-5));
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_TRUE(Has(log, "Error: Unstructured arrays are too small. Increase with the F 65 data set.\n"));
    // The 720th point is refused before it is made: nothing is written beyond the room.
    EXPECT_TRUE(Has(log, "NoPoints=719, MaxPoints=721\nNoSurface=0, MaxFlater=80000\n")) << log;
    EXPECT_FALSE(Has(log, "End Unstructure"));
    EXPECT_EQ(ReadFile(dir + "/koosurf.1"), ChannelKoosurf());
    EXPECT_TRUE(FileExists(dir + "/control.new"));
    // Too few surfaces (1640 needed) and too few cells (475) stop it the same way.
    EXPECT_EQ(RunCase(control + "F 65 50000 1641 50000 10000 1000\n", ChannelKoosurf(), &dir), ExitStatus(-5));
    EXPECT_EQ(RunCase(control + "F 65 476 80000 50000 10000 1000\n", ChannelKoosurf(), &dir), ExitStatus(-5));
    EXPECT_EQ(RunCase(control + "F 65 477 1642 50000 10000 1000\n", ChannelKoosurf(), &dir), 0);
  }
}

// The multi-neighbour generator checks the room for each cell before adding it: 720 points
// fit in 722, not in 721.
TEST(TaskY, MultiNeighbourGridTooLargeForF65) {
  std::string dir;
  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 137 1\nF 65 50000 80000 722 10000 1000\nF 2 YX\n", ChannelKoosurf(), &dir), 0);
  EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "End Unstructure 475 cells\n"));
  EXPECT_EQ(RunCase("G 1 22 8 6 1\nF 137 1\nF 65 50000 80000 721 10000 1000\nF 2 YX\n", ChannelKoosurf(), &dir),
            ExitStatus(-5));
  EXPECT_TRUE(Has(ReadFile(dir + "/boogie"), "Error: Unstructured arrays are too small."));
}

// F 64 14 and 15 on a reach 18 m x 4 m, 1 m deep (2 m3/s), whose last grid line across stands
// dry 0.3 or 2 m above the water: how high the dry bank stands cannot change the water beside
// it, so both runs converge to the same flow on the same cells: 5 in each water column (6
// levels at every wet point; the depth of water falls 1 m across the bank's 1 m, no more).
TEST(TaskA, DryBankHeightLeavesTheFlow) {
  for (const char* algorithm : {"14", "15"}) {
    std::vector<std::vector<double>> first;
    for (const double height : {0.3, 2.0}) {
      SCOPED_TRACE(testing::Message() << "F 64 " << algorithm << ", bank " << height << " m above the water");
      const std::string koosurf =
          mirror_pair::Koosurf(10, 5, 2.0, 1.0, [&](int, int j) { return j == 5 ? 10.0 + height : 9.0; }, false);
      std::string dir;
      ASSERT_EQ(RunCase(std::string("G 1 12 7 6 1\nF 2 YHWMHX\nF 314 1 1\nF 237 1 2\nF 237 2 2\nW 1 50\nF 70 1\n"
                                    "K 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 2000\nF 64 ") +
                            algorithm + "\n",
                        koosurf, &dir),
                0);
      const std::string log = ReadFile(dir + "/boogie");
      EXPECT_TRUE(Has(log, "Solution converged")) << Tail(dir + "/boogie", 1500);
      const std::vector<std::vector<double>> cells = ResultCells(dir + "/result.end");
      // 5 cells in each of the 9 x 4 water columns: 6 levels at every wet grid point.
      ASSERT_EQ(cells.size(), 9u * 4u * 5u);
      if (first.empty()) {
        first = cells;
        continue;
      }
      for (size_t c = 0; c < cells.size(); ++c)
        for (size_t v = 0; v < 6; ++v) EXPECT_NEAR(cells[c][v], first[c][v], 1e-9) << "cell " << c + 1 << " value " << v;
    }
  }
}
