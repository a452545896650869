// The concentration and fraction restart files: what the writers write reads back through
// task O to the values written, and a written file written again is the same file; faulty
// files end the run with their message.
#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "grid/grid_fixture.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "morphology/morphology_fixture.h"
#include "output/restart_files.h"
#include "run/tasks.h"

using namespace morphology_test;

namespace {

// Task F writes "con2res.new"; read back by task O and written again it is the same file.
TEST(Con2res, WrittenReadAndWrittenAgainIsTheSameFile) {
  const std::string first = SedimentCase("F 37 2\nF 33 10 20\nF 255 2\nK 1 2\n", "URSFX");
  ASSERT_EQ(RunBatch(first), 0) << Tail(first + "/boogie", 2000);
  const std::string written = ReadFile(first + "/con2res.new");
  ASSERT_EQ(written.rfind("64 1\n", 0), 0u);
  // Some water holds sediment, so the file carries more than zeros.
  EXPECT_NE(written.find("e-0"), std::string::npos);
  const std::string second = SedimentCase("F 37 2\nF 33 10 20\n", "UOFX", {{"con2res", written}});
  ASSERT_EQ(RunBatch(second), 0) << Tail(second + "/boogie", 2000);
  EXPECT_EQ(ReadFile(second + "/con2res.new"), written);
}

struct BadFile {
  const char* name;
  std::string file;
  std::string text;
  int code;
  std::vector<std::string> lines;
};

void PrintTo(const BadFile& b, std::ostream* os) { *os << b.name; }

std::string Con2resOfSizes(int cells, int sizes) {
  std::string out = std::to_string(cells) + " " + std::to_string(sizes) + "\n";
  for (int c = 0; c < cells; ++c) {
    for (int s = 0; s <= sizes; ++s) out += "1.000000e-04 ";
    out += "\n";
  }
  return out;
}

std::string Fracres(int i, int j, double f1, double f0) {
  char line[120];
  std::string out;
  for (int a = 2; a <= 9; ++a)
    for (int b = 2; b <= 3; ++b) {
      std::snprintf(line, sizeof line, "%d %d 0.05 1.0 1.0 1.0\n", a, b);
      out += line;
    }
  std::snprintf(line, sizeof line, "%d %d 0.05 %f 1.0 %f\n", i, j, f1, f0);
  return out + line;
}

class RestartReading : public ::testing::TestWithParam<BadFile> {};

TEST_P(RestartReading, FaultyFileEndsTheRun) {
  const BadFile& b = GetParam();
  const std::string dir = SedimentCase("F 37 2\nF 33 10 20\n", "UOX", {{b.file, b.text}});
  EXPECT_EQ(RunBatch(dir), ExitStatus(b.code)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  for (const std::string& line : b.lines) EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << Tail(dir + "/boogie", 800);
}

INSTANTIATE_TEST_SUITE_P(
    Files, RestartReading,
    ::testing::Values(
        BadFile{"con2res_other_sizes", "con2res", Con2resOfSizes(64, 2), -1,
                {"Error reading con2res file\ncon2res: No. cells = 64, no. sizes = 2\n"
                 "Unstruc/control file: No. cells = 64, no. sizes = 1\n"}},
        BadFile{"con2res_other_cells", "con2res", Con2resOfSizes(63, 1), -1,
                {"Error reading con2res file\ncon2res: No. cells = 63, no. sizes = 1\n"}},
        BadFile{"con2res_short", "con2res", Con2resOfSizes(64, 1).substr(0, 200), -1,
                {"Error reading con2res file: no value for cell "}},
        BadFile{"con2res_not_a_number", "con2res", "64 1\nnan nan\n" + Con2resOfSizes(64, 1).substr(5), -1,
                {"Error reading con2res file: no value for cell 1, row 0"}},
        BadFile{"fracres_sum", "fracres", Fracres(4, 3, 0.9, 1.0), -3,
                {"Error in fracres, i=4,j=3, sum of fractions = 0.900000\n"}},
        BadFile{"fracres_negative_index", "fracres", Fracres(-1, 3, 1.0, 1.0), -1,
                {"Error reading fracres file: record 17 names the grid point i,j=-1 3 outside"}},
        BadFile{"fracres_beyond_grid", "fracres", Fracres(4, 9, 1.0, 1.0), -1,
                {"names the grid point i,j=4 9 outside"}},
        BadFile{"fracres_short", "fracres", Fracres(4, 3, 1.0, 1.0) + "5 3 0.05 1.0\n", -1,
                {"Error reading fracres file: the record of i,j=5 3 ends before its values"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Task F whose file cannot be written ends the run as a failure.
TEST(Con2res, TaskFThatCannotWriteFails) {
  const std::string dir = SedimentCase("F 37 2\nF 33 10 20\n", "UFX", {{"con2res.new/x", "folder"}});
  EXPECT_EQ(RunBatch(dir), ExitStatus(-3));
  EXPECT_NE(ReadFile(dir + "/boogie").find("cannot open file 'con2res.new' "), std::string::npos);
}

// Task E writes "compres"; read by task O and written again by task E it is the same file.
TEST(Compres, ReadAndWrittenAgainIsTheSameFile) {
  std::string text;
  char line[64];
  for (int c = 1; c <= 64; ++c) {
    std::snprintf(line, sizeof line, "%e %e \n", 0.001 * c + 1.234567e-9, 10.0 + c);
    text += line;
  }
  const std::string dir = SedimentCase("F 50 2\n", "UOEX", {{"compres", text}});
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  EXPECT_EQ(ReadFile(dir + "/compres"), text);
}

// A "compres" that ends before the last cell ends the run naming the file and the cell.
TEST(Compres, ShortFileEndsTheRun) {
  const std::string dir = SedimentCase("F 50 2\n", "UOX", {{"compres", "1e-3 2e-3 \n4e-3 \n"}});
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1));
  EXPECT_NE(ReadFile(dir + "/boogie").find("Error reading compres file: no value for cell 2, row 1"), std::string::npos)
      << Tail(dir + "/boogie", 600);
}

// Task E whose file cannot be written ends the run as a failure.
TEST(Compres, TaskEThatCannotWriteFails) {
  const std::string dir = SedimentCase("F 50 1\n", "UEX", {{"compres/x", "folder"}});
  EXPECT_EQ(RunBatch(dir), ExitStatus(-3));
  EXPECT_NE(ReadFile(dir + "/boogie").find("cannot open file 'compres' "), std::string::npos);
}

// The bed stacks of a fraction restart, in process.
class Fracres : public GridCase {
 protected:
  void LoadChannel(const std::string& extra) {
    // Two sizes: the fourth value of G 1.
    std::string control = Control(SmallChannel(), "UX", "S 1 0.0003 0.03\nS 2 0.0001 0.01\nN 0 1 0.5\nN 0 2 0.5\nF 33 10 20\n" + extra);
    control.replace(control.find(" 1\n", control.find("G 1 ")), 3, " 2\n");
    Load(control, {{"unstruc", SmallChannelFlow().at("unstruc")}});
    ASSERT_EQ(RunTaskLetter('U', 1), 0);
    ASSERT_GT(NoBedCells, 0);
  }
  // A stack that the six decimals of the file cannot hold exactly.
  static void FillStacks(int layers) {
    for (int b = 0; b <= NoBedCells; ++b)
      for (int l = 0; l < layers; ++l) {
        BSedDistrib[l][0][b] = 0.01 * (l + 1) + 1e-3 * b + 1.234567e-7;
        BSedDistrib[l][1][b] = 0.3 + 0.01 * l + 2.2e-8;
        BSedDistrib[l][2][b] = 1.0 - BSedDistrib[l][1][b];
      }
  }
  // The file written, read back with task O, compared with the numbers of the file and
  // written again.
  void RoundTrip(int layers) {
    FillStacks(layers);
    WriteFracres();
    const std::string written = ReadFile("fracres.new");
    ASSERT_FALSE(written.empty());
    ASSERT_EQ(std::rename("fracres.new", "fracres"), 0);
    for (int b = 0; b <= NoBedCells; ++b)
      for (int l = 0; l < layers; ++l)
        for (int s = 0; s <= NoSizes; ++s) BSedDistrib[l][s][b] = -1.0;
    ASSERT_EQ(RunTaskLetter('O', 1), 0);
    EXPECT_EQ(FracresRead, 1);
    std::istringstream in(written);
    int i, j, records = 0;
    while (in >> i >> j) {
      ++records;
      const int b = BedCellOf[i][j];
      const int first = layers == 2 ? 1 : layers - 1;
      for (int l = first, n = 0; n < layers; ++n, --l) {
        if (layers == 2 && n == 1) l = 0;
        for (int s = 0; s <= NoSizes; ++s) {
          double v;
          ASSERT_TRUE(in >> v);
          if (b > 0) { EXPECT_NEAR(BSedDistrib[l][s][b], v, 5e-7) << "bed cell " << b << " layer " << l << " row " << s; }
        }
      }
    }
    EXPECT_GT(records, 0);
    WriteFracres();
    EXPECT_EQ(ReadFile("fracres.new"), written);
  }
};

TEST_F(Fracres, TwoLayerStackReadsBackAndWritesAgainTheSame) {
  LoadChannel("F 37 2\n");
  RoundTrip(2);
  // The two-layer layout starts at the first column of the block: 16 records of 2 layers.
  EXPECT_EQ(Count(ReadFile("fracres.new"), "\n"), 16u);
}

TEST_F(Fracres, MultiLayerStackReadsBackAndWritesAgainTheSame) {
  LoadChannel("F 37 3\nF 134 4\nF 255 5\n");
  RoundTrip(4);
  // The multi-layer layout starts one grid line before the block: 9 x 3 records.
  EXPECT_EQ(Count(ReadFile("fracres.new"), "\n"), 27u);
}

// Three sizes of a third each, as a run leaves them (the last digits anything): a layer read
// back from the file sums to 1 as it did when written, and holds the same numbers. At six
// decimals the three rounded alike and the layer read back summed to 0.999999 or 1.000001, which
// the first change of the layers of a restarted run refused (exit -4).
TEST_F(Fracres, ThreeSizeLayerReadsBackWithTheSumItWasWrittenWith) {
  std::string control = Control(SmallChannel(), "UX",
                                "S 1 0.004 0.3\nS 2 0.0008 0.1\nS 3 0.0002 0.025\nN 0 1 0.3\nN 0 2 0.4\nN 0 3 0.3\n"
                                "F 33 10 20\nF 37 3\nF 134 4\nF 255 1\n");
  control.replace(control.find(" 1\n", control.find("G 1 ")), 3, " 3\n");
  Load(control, {{"unstruc", SmallChannelFlow().at("unstruc")}});
  ASSERT_EQ(RunTaskLetter('U', 1), 0);
  ASSERT_GT(NoBedCells, 0);
  std::vector<std::array<double, 4>> kept;
  for (int b = 1; b <= NoBedCells; ++b)
    for (int l = 0; l < 4; ++l) {
      const double a = 1.0 / 3.0 + 4.9e-7 * ((b + l) % 3 - 1), c = 1.0 / 3.0 + 4.8e-7 * ((b + 2 * l) % 3 - 1);
      BSedDistrib[l][0][b] = 0.05 + 0.001 * l;
      BSedDistrib[l][1][b] = a;
      BSedDistrib[l][2][b] = c;
      BSedDistrib[l][3][b] = 1.0 - a - c;
      kept.push_back({BSedDistrib[l][0][b], a, c, 1.0 - a - c});
    }
  WriteFracres();
  ASSERT_EQ(std::rename("fracres.new", "fracres"), 0);
  for (int b = 1; b <= NoBedCells; ++b)
    for (int l = 0; l < 4; ++l)
      for (int s = 0; s <= 3; ++s) BSedDistrib[l][s][b] = -1.0;
  ASSERT_EQ(RunTaskLetter('O', 1), 0);
  EXPECT_EQ(FracresRead, 1);
  size_t n = 0;
  for (int b = 1; b <= NoBedCells; ++b)
    for (int l = 0; l < 4; ++l, ++n) {
      double sum = 0.0;
      for (int s = 1; s <= 3; ++s) {
        EXPECT_EQ(BSedDistrib[l][s][b], kept[n][s]) << "bed cell " << b << " layer " << l << " size " << s;
        sum += BSedDistrib[l][s][b];
      }
      EXPECT_NEAR(sum, 1.0, 1e-12) << "bed cell " << b << " layer " << l;
    }
}

// Erosion empties a layer: no thickness, and fractions that sum to nothing. The writer gives it
// the fractions of the layer below, so the file reads back; a file written before, which holds
// the emptied layer as zeros, reads too, the layer taking the fractions of the layer below.
TEST_F(Fracres, EmptiedLayerReadsBack) {
  LoadChannel("F 37 3\nF 134 4\nF 255 5\n");
  FillStacks(4);
  const int b = 1;
  for (int s = 0; s <= NoSizes; ++s) BSedDistrib[3][s][b] = 0.0;
  WriteFracres();
  ASSERT_EQ(std::rename("fracres.new", "fracres"), 0);
  const double below = BSedDistrib[2][1][b];
  BSedDistrib[3][1][b] = -1.0;
  ASSERT_EQ(RunTaskLetter('O', 1), 0);
  EXPECT_EQ(FracresRead, 1);
  EXPECT_EQ(BSedDistrib[3][0][b], 0.0);
  EXPECT_NEAR(BSedDistrib[3][1][b], below, 1e-6);
  EXPECT_NEAR(BSedDistrib[3][1][b] + BSedDistrib[3][2][b], 1.0, 1e-6);
  // The record of bed cell b as an older writer left it: the emptied layer all zeros.
  std::istringstream in(ReadFile("fracres"));
  std::string text, line;
  while (std::getline(in, line)) {
    int i, j;
    if (std::sscanf(line.c_str(), "%d %d", &i, &j) == 2 && BedCellOf[i][j] == b) {
      char head[400];
      std::snprintf(head, sizeof head, "%d %d 0.000000 0.000000 0.000000", i, j);
      std::istringstream words(line);
      std::string w;
      for (int k = 0; k < 5 && words >> w;) ++k;  // i, j and the emptied layer's three rows
      std::string rest;
      std::getline(words, rest);
      line = head + rest;
    }
    text += line + "\n";
  }
  WriteFile("fracres", text);
  BSedDistrib[3][1][b] = -1.0;
  ASSERT_EQ(RunTaskLetter('O', 1), 0);
  EXPECT_EQ(FracresRead, 1);
  EXPECT_NEAR(BSedDistrib[3][1][b], below, 1e-6);
}

}  // namespace
