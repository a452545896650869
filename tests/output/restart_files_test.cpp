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

// The two-layer file of the 8 x 2 columns, in the writer's order, its line `at` (from 1)
// replaced by the record of (i, j) with the fractions f1 and f0 of its two layers.
std::string Fracres(int at, int i, int j, double f1, double f0) {
  char line[120];
  std::string out;
  int n = 0;
  for (int a = 2; a <= 9; ++a)
    for (int b = 2; b <= 3; ++b) {
      if (++n == at)
        std::snprintf(line, sizeof line, "%d %d 0.05 %f 1.0 %f\n", i, j, f1, f0);
      else
        std::snprintf(line, sizeof line, "%d %d 0.05 1.0 1.0 1.0\n", a, b);
      out += line;
    }
  return out;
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
        BadFile{"con2res_record_doubled", "con2res", [] {
                  std::vector<std::string> l = TextLines(Con2resOfSizes(64, 1));
                  l.insert(l.begin() + 10, l[10]);
                  return JoinedLines(l);
                }(), -1, {"Error in file con2res, line 66: the file goes on after the line of its last cell (64)"}},
        BadFile{"con2res_numbers_inserted", "con2res", [] {
                  std::vector<std::string> l = TextLines(Con2resOfSizes(64, 1));
                  l.insert(l.begin() + 5, "0 0");
                  return JoinedLines(l);
                }(), -1, {"Error in file con2res, line 66: the file goes on after the line of its last cell (64)"}},
        BadFile{"fracres_negative_layer", "fracres", [] {
                  std::vector<std::string> l = TextLines(Fracres(0, 0, 0, 0, 0));
                  l[6] = "5 2 0.05 1.0 -2147483649 1.0";
                  return JoinedLines(l);
                }(), -44,
                {"Error in file fracres, line 7: the thickness of layer 2 of grid point (5, 2) is -2.14748e+09, below "
                 "0\nError, startup, negative bed layer at i,j=5 2\n"}},
        BadFile{"fracres_fraction_beyond_one", "fracres", [] {
                  std::vector<std::string> l = TextLines(Fracres(0, 0, 0, 0, 0));
                  l[6] = "5 2 0.05 1.0 1.0 1.0005";
                  return JoinedLines(l);
                }(), -3,
                {"Error in file fracres, line 7: the fraction 1.0005 of size 1 in layer 2 of grid point (5, 2) is "
                 "outside 0 .. 1\n"}},
        BadFile{"con2res_dot", "con2res", "64 1\n. 1e-4\n" + Con2resOfSizes(64, 1).substr(5), -1,
                {"Error reading con2res file: no value for cell 1, row 0\n",
                 "Error in file con2res, line 2: '.' is not a number\n"}},
        BadFile{"con2res_nan_named", "con2res", "64 1\n1e-4 nan\n" + Con2resOfSizes(64, 1).substr(5), -1,
                {"Error in file con2res, line 2: 'nan' is not a finite number\n"}},
        BadFile{"fracres_point_line_dropped", "fracres", [] {
                  std::vector<std::string> l = TextLines(Fracres(0, 0, 0, 0, 0));
                  l.erase(l.begin() + 9);  // the line of point (6, 3)
                  return JoinedLines(l);
                }(), -1,
                {"Error in file fracres, line 10: the point line names grid point (7, 2), but the next point of "
                 "block 1 is (6, 3)"}},
        BadFile{"fracres_point_renumbered", "fracres", Fracres(10, 6, 4, 1.0, 1.0), -1,
                {"Error in file fracres, line 10: the point line names grid point (6, 4), but the next point of "
                 "block 1 is (6, 3)"}},
        BadFile{"con2res_empty", "con2res", "", -1,
                {"Error in file con2res: the file holds no header line (the number of cells and of sizes)\n"}},
        BadFile{"fracres_empty", "fracres", "", -1,
                {"Error in file fracres: the file holds no point line; the first grid point of block 1 is (2, 2)"}},
        BadFile{"fracres_cut_at_a_line_end", "fracres", JoinedLines([] {
                  std::vector<std::string> l = TextLines(Fracres(0, 0, 0, 0, 0));
                  l.resize(12);
                  return l;
                }()), -1,
                {"Error in file fracres, line 12: the file ends after 12 of its 16 point lines; the next grid point "
                 "of block 1 is (8, 2)"}},
        BadFile{"fracres_cut_at_a_field", "fracres", [] {
                  std::vector<std::string> l = TextLines(Fracres(0, 0, 0, 0, 0));
                  l[4] = l[4].substr(0, l[4].rfind(' '));
                  return JoinedLines(l);
                }(), -1, {"Error in file fracres, line 5: the point line of (4, 2) ends after 5 of its 6 values"}},
        BadFile{"fracres_sum", "fracres", Fracres(6, 4, 3, 0.9, 1.0), -3,
                {"Error in file fracres, line 6: the fractions of layer 1 of grid point (4, 3) sum to 0.900000, not 1\n"
                 "Error in fracres, i=4,j=3, sum of fractions = 0.900000\n"}},
        // Layers are named by their place on the point line, 1 the first (the top): the second
        // of two was named "layer 0".
        BadFile{"fracres_sum_second_layer", "fracres", Fracres(6, 4, 3, 1.0, 0.9), -3,
                {"Error in file fracres, line 6: the fractions of layer 2 of grid point (4, 3) sum to 0.900000, not 1\n"}},
        BadFile{"fracres_negative_index", "fracres", Fracres(6, -1, 3, 1.0, 1.0), -1,
                {"Error in file fracres, line 6: the point line names the grid point i,j=-1 3 outside"}},
        BadFile{"fracres_beyond_grid", "fracres", Fracres(6, 4, 9, 1.0, 1.0), -1,
                {"names the grid point i,j=4 9 outside"}},
        BadFile{"fracres_short", "fracres", [] {
                  const std::string s = Fracres(0, 0, 0, 0, 0);
                  return s.substr(0, s.rfind('\n', s.size() - 2) + 1) + "9 3 0.05 1.0\n";
                }(), -1,
                {"Error in file fracres, line 16: the point line of (9, 3) ends after 4 of its 6 values"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The multi-layer file of F 37 3 and F 134 4 (one size): 9 x 3 point lines from one grid line
// before the block, four layers of thickness and fraction each, the top one first; on line `at`
// the layer in place `place` (1 the first on the line) holds the fraction f.
std::string FourLayerFracres(int at, int place, double f) {
  std::string out;
  int n = 0;
  for (int a = 1; a <= 9; ++a)
    for (int b = 1; b <= 3; ++b) {
      out += std::to_string(a) + " " + std::to_string(b);
      ++n;
      for (int p = 1; p <= 4; ++p) {
        char layer[40];
        std::snprintf(layer, sizeof layer, " 0.05 %f", n == at && p == place ? f : 1.0);
        out += layer;
      }
      out += "\n";
    }
  return out;
}

// With more than two layers the messages named the first layer of a line "layer 3" (the
// stack's own count from the bottom); they name each layer by its place on the line, as the
// two-layer file's messages do.
TEST(FracresLayers, FaultyLayerIsNamedByItsPlaceOnTheLine) {
  struct Case {
    int place;
    double f;
    int code;
    std::string line;
  };
  for (const Case& c : {Case{1, 0.95, -3, "the fractions of layer 1 of grid point (1, 3) sum to 0.950000, not 1\n"},
                        Case{3, 0.9, -3, "the fractions of layer 3 of grid point (1, 3) sum to 0.900000, not 1\n"},
                        Case{4, 1.5, -3, "the fraction 1.5 of size 1 in layer 4 of grid point (1, 3) is outside"}}) {
    const std::string dir =
        SedimentCase("F 37 3\nF 134 4\nF 255 5\nF 33 10 20\n", "UOX", {{"fracres", FourLayerFracres(3, c.place, c.f)}});
    EXPECT_EQ(RunBatch(dir), ExitStatus(c.code)) << Tail(dir + "/boogie", 1500);
    const std::string log = ReadFile(dir + "/boogie");
    EXPECT_NE(log.find("Error in file fracres, line 3: " + c.line), std::string::npos) << Tail(dir + "/boogie", 800);
    if (c.place == 1) {
      EXPECT_NE(log.find("Error in fracres, i=1,j=3, layer 1, sum of fractions = 0.950000\n"), std::string::npos);
    }
  }
}

// A "con2res" saved with a UTF-8 byte-order mark reads as the same file without it.
TEST(Con2res, ByteOrderMarkIsSkipped) {
  const std::string first = SedimentCase("F 37 2\nF 33 10 20\nF 255 2\nK 1 2\n", "URSFX");
  ASSERT_EQ(RunBatch(first), 0) << Tail(first + "/boogie", 2000);
  const std::string written = ReadFile(first + "/con2res.new");
  const std::string second = SedimentCase("F 37 2\nF 33 10 20\n", "UOFX", {{"con2res", "\xEF\xBB\xBF" + written}});
  ASSERT_EQ(RunBatch(second), 0) << Tail(second + "/boogie", 2000);
  EXPECT_EQ(ReadFile(second + "/con2res.new"), written);
}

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
