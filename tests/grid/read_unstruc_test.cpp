// The grid reader from outside: korvu-batch with "F 2 U" on a small channel and on broken
// copies of its grid file.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"

namespace {

// Runs a case directory with the given control and grid file; returns the exit status.
int RunGrid(const std::string& control, const std::string& unstruc, std::string* dir, const char* name) {
  *dir = MakeTempCase(name);
  WriteFile(*dir + "/control", control);
  if (!unstruc.empty()) WriteFile(*dir + "/unstruc", unstruc);
  return RunBatch(*dir);
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Line numbers of the tiny channel (2 x 1 columns of 2 cells) grid file.
constexpr int kFirstCellLine = 19;     // after the header and 18 points
constexpr int kFirstSurfaceLine = 23;  // after 4 cells
constexpr int kBlockLine = 43;         // after 20 surfaces
constexpr int kGroup1Surfaces = 45;

struct BrokenCase {
  const char* name;
  int line;             // line of the tiny grid file to replace (-1: none)
  std::string text;     // its new text
  std::string control;  // lines after G 1
  int code;
  std::string message;  // expected in "boogie"
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

class BrokenGrid : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenGrid, EndsWithItsCodeAndMessage) {
  const BrokenCase& c = GetParam();
  ChannelCase tiny;
  std::vector<std::string> lines = TextLines(ChannelUnstruc(tiny));
  if (c.line >= 0) lines.at(c.line) = c.text;
  std::string dir;
  EXPECT_EQ(RunGrid(ChannelControl(tiny, c.control + "F 2 U\n"), JoinedLines(lines), &dir, c.name), ExitStatus(c.code));
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Contains(log, c.message)) << log;
}

INSTANTIATE_TEST_SUITE_P(
    Reader, BrokenGrid,
    ::testing::Values(
        BrokenCase{"capacity", -1, "", "F 65 4 100 100 10 10\n", -5,
                   "Error reading the 'unstruc' file: the allocated arrays are smaller than the \n"
                   "data in the file. Increase the values on the F 65 data set in the control\n"
                   "file and try again\n\n"},
        BrokenCase{"cell_neighbour", kFirstCellLine, "1 7 10 4 2 8 11 5 2 4 5 1 3 6 0 99 0 0 0 2", "", -1,
                   "Error in the 'unstruc' file: neighbour cell of a cell = 99 is outside 0 .. 4\n"},
        BrokenCase{"cell_point", kFirstCellLine, "1 7 10 4 2 8 11 19 2 4 5 1 3 6 0 3 0 0 0 2", "", -1,
                   "Error in the 'unstruc' file: corner point of a cell = 19 is outside 0 .. 18\n"},
        BrokenCase{"surface_cell", kFirstSurfaceLine, "1 4 5 2 0 9", "", -1,
                   "Error in the 'unstruc' file: cell of a surface = 9 is outside 0 .. 4\n"},
        BrokenCase{"block_cells", kBlockLine, "2 3 2 2 0 0 3 1 0 1 1 5 1 20 1 18 0 0.0 0.0", "", -1,
                   "Error in the 'unstruc' file: last cell of a block = 5 is outside 0 .. 4\n"},
        BrokenCase{"block_istart", kBlockLine, "0 3 2 2 0 0 3 1 0 1 1 4 1 20 1 18 0 0.0 0.0", "", -1,
                   "Error in the 'unstruc' file: first column i of a block = 0 is outside 1 .. 4\n"},
        BrokenCase{"group_surface", kGroup1Surfaces, "0 7", "", -1,
                   "Error in the 'unstruc' file: surface of a discharge group = 0 is outside 1 .. 20\n"},
        BrokenCase{"group_count", kGroup1Surfaces - 1, "1 0 0 1 200 1000001 1 1000.0 0.0", "", -1,
                   "Error in the 'unstruc' file: surface count of a discharge group = 1000001 is outside 0 .. 1000000\n"},
        BrokenCase{"release", kGroup1Surfaces + 19, "0 101 1.0", "", -1,
                   "Error in the 'unstruc' file: cell count of a constituent release = 101 is outside 0 .. 100\n"},
        BrokenCase{"level_record", kGroup1Surfaces + 34, "5 0.0 1.0 4.0 1.0", "", -1,
                   "Error in the 'unstruc' file: bottom cell of a column = 5 is outside 0 .. 4\n"},
        BrokenCase{"too_many_blocks", 0, "3 4 20 100 0 0 0 18", "", -1,
                   "Error in the 'unstruc' file: number of blocks = 100 is outside 0 .. 99\n"},
        BrokenCase{"too_many_connections", 0, "3 4 20 1 201 0 0 18", "", -1,
                   "Error in the 'unstruc' file: number of block connections = 201 is outside 0 .. 200\n"},
        BrokenCase{"g25", -1, "", "G 25 2 1 1\n", 1, "Error on first integer on G 25 data set in control file\n"},
        BrokenCase{"format2_g1", 0, "2 4 20 1 0 0 0 18 5 6", "", 1,
                   "Error: The two first integers on the G 1 data set in the control file\n"
                   "must be the same as when the unstruc file was created (G 1 5 6 ..).\n"}));

TEST(ReadUnstruc, FewerCellRecordsThanTheHeaderSays) {
  ChannelCase tiny;
  std::vector<std::string> lines = TextLines(ChannelUnstruc(tiny));
  lines.resize(kFirstCellLine + 2);
  std::string dir;
  EXPECT_EQ(RunGrid(ChannelControl(tiny, "F 2 U\n"), JoinedLines(lines), &dir, "fewcells"), ExitStatus(-1));
  EXPECT_TRUE(Contains(ReadFile(dir + "/boogie"),
                       "Error in reading unstruc file. Have only read 2 cells, while supposed to read 4 cells\n"));
}

TEST(ReadUnstruc, MissingGridFileEndsTheRun) {
  std::string dir;
  ChannelCase tiny;
  EXPECT_EQ(RunGrid(ChannelControl(tiny, "F 2 UX\n"), "", &dir, "nogrid"), 1);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Contains(log, "Error: can not open 'unstruc' file\n")) << log;
}

// A link to nothing where the grid file should be is named as the other readers name it.
TEST(ReadUnstruc, DanglingGridLinkIsNamed) {
  std::string dir;
  ChannelCase tiny;
  dir = MakeTempCase("danglinggrid");
  WriteFile(dir + "/control", ChannelControl(tiny, "F 2 UX\n"));
  ASSERT_EQ(symlink("nowhere.unstruc", (dir + "/unstruc").c_str()), 0);
  EXPECT_EQ(RunBatch(dir), 1);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(Contains(log, "Error: cannot read file 'unstruc': it is a link to 'nowhere.unstruc', which does not "
                            "exist\n"))
      << log;
  EXPECT_FALSE(FileExists(dir + "/nowhere.unstruc"));
}

// A block that does not fit G 1 returns -54 (j, tested first) or -55 (i) from the reader;
// the run stops there with that code.
TEST(ReadUnstruc, BlockBeyondG1) {
  struct Case {
    int istart, jstart, code;
  } cases[] = {{2, 4, -54}, {4, 2, -55}, {4, 4, -54}};
  for (const Case& k : cases) {
    ChannelCase c;
    c.nx = c.ny = 1;
    c.istart = k.istart;
    c.jstart = k.jstart;
    std::string dir;
    EXPECT_EQ(RunGrid("G 1 4 4 3 1\nF 2 UX\n", ChannelUnstruc(c), &dir, "block"), ExitStatus(k.code))
        << k.istart << "," << k.jstart;
  }
}

TEST(ReadUnstruc, LoopingColumnIsAGridError) {
  ChannelCase tiny;
  tiny.format = 1;
  std::vector<std::string> lines = TextLines(ChannelUnstruc(tiny));
  lines.at(kFirstCellLine + 1) = "2 8 11 5 3 9 12 6 8 9 10 7 6 11 0 4 0 0 1 1";  // cell 2 above itself
  std::string dir;
  EXPECT_EQ(RunGrid(ChannelControl(tiny, "F 2 U\n"), JoinedLines(lines), &dir, "loop"), ExitStatus(-1));
  EXPECT_TRUE(Contains(ReadFile(dir + "/boogie"), "Error in the 'unstruc' file: the column above cell ")) << ReadFile(dir + "/boogie");
}

TEST(ReadUnstruc, LowTopLayerOfAGroupIsWarned) {
  ChannelCase tiny;
  tiny.levels = 4;  // the TO value equals znumber
  std::string dir;
  RunGrid(ChannelControl(tiny, "F 2 UX\n"), ChannelUnstruc(tiny), &dir, "lowto");
  EXPECT_TRUE(Contains(ReadFile(dir + "/boogie"),
                       "Warning, low value on TO integer in dialog box for discharge group 1\n"
                       "Advice: if you are not sure what you are doing: increase number to at least 6 \n"));
}

// The script that writes the example case's grid writes the same bytes as the helper.
TEST(ChannelScript, MatchesTheTestHelper) {
  if (std::system("python3 --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "python3 not found";
  const std::string dir = MakeTempCase("script");
  const std::string cmd = "python3 " KORVU_SOURCE_DIR "/scripts/make_channel.py 10 4 4 --dx 2 --dy 0.5 --depth 1 -o " +
                          dir + "/unstruc 2> /dev/null";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  ChannelCase c;
  c.nx = 10;
  c.ny = 4;
  c.nz = 4;
  c.dy = 0.5;
  EXPECT_EQ(ReadFile(dir + "/unstruc"), ChannelUnstruc(c));
}

}  // namespace

namespace {

// Positions of the lines in the log, in the order given; npos where one is missing or out
// of order.
bool InOrder(const std::string& log, const std::vector<std::string>& parts) {
  size_t at = 0;
  for (const auto& p : parts) {
    at = log.find(p, at);
    if (at == std::string::npos) return false;
    at += p.size();
  }
  return true;
}

TEST(ReadUnstruc, TinyChannelIsReadWithGeometryGroupsAndBedCells) {
  ChannelCase tiny;
  std::string dir;
  EXPECT_EQ(RunGrid(ChannelControl(tiny, "F 521 1\nF 2 U\n"), ChannelUnstruc(tiny), &dir, "tiny"), 0);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_TRUE(InOrder(log, {"In start of metric 0\n", "End metric\n", "G 6/62 2D reference indexes: 0 0 0 0\n",
                            "In ReadUnstructure:\nGroup 1, surfaces 2, xyno 1, discharge 1000.000000 l/s"
                            " Dirichlet boundary condition\n",
                            "In ReadUnstructure:\nGroup 2, surfaces 2, xyno 1, discharge 1000.000000 l/s"
                            " Dirichlet boundary condition\n",
                            "Start BedMake\n", "End BedMake\n"}))
      << log;
}

// A "koomin" point off the grid stops the run after letter U with the reader's -58; the
// letters after U do not run (X would end with 0).
TEST(ReadUnstruc, KoominPointOffTheGridStopsTheRun) {
  ChannelCase tiny;
  std::string dir = MakeTempCase("koomin");
  WriteFile(dir + "/control", ChannelControl(tiny, "F 2 UX\n"));
  WriteFile(dir + "/unstruc", ChannelUnstruc(tiny));
  WriteFile(dir + "/koomin", "1 1 0.0 0.0 -2.0\n1 2 0.5 1.0 -2.0\n");
  EXPECT_EQ(RunBatch(dir), ExitStatus(-58));
  EXPECT_TRUE(Contains(ReadFile(dir + "/boogie"),
                       "Error in koomin file for point (1,2)\nX-values: grid: 0.000000, koomin: 0.500000\n"
                       "Y-values: grid: 1.000000, koomin: 1.000000\n"));

  WriteFile(dir + "/koomin", "1 1 0.0 0.0 -2.0\n3 1 4.0 0.0 -2.0\n");
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
  EXPECT_TRUE(Contains(ReadFile(dir + "/boogie"), "One of the indexes (3,1) in the koomin file is larger\n"));
}

}  // namespace
