// "control.new" reads back into the values it was written from; the minimal control file;
// the grid change of the Z data sets.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "common/batch.h"
#include "control/control_table.h"
#include "control/control_writers.h"
#include "control/kread.h"
#include "control/params.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "run/run_reset.h"

namespace {

bool Contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }
// Every parameter of the data sets, as named bytes: the values of every row of the control
// table and the lists, texts and tables that rows with readers of their own fill.
using Snap = std::vector<std::pair<std::string, std::string>>;
Snap Snapshot() {
  Snap s;
  auto add = [&s](const std::string& name, const void* p, size_t n) {
    s.emplace_back(name, std::string(static_cast<const char*>(p), n));
  };
  for (const DataSetRow* row : ControlRows()) {
    int k = 0;
    for (const ControlValue& v : row->values) {
      std::string name = std::string(1, row->key) + " " + std::to_string(row->number) + " #" + std::to_string(++k);
      if (!v.target) continue;
      switch (v.type) {
        case ValueType::Int: add(name, v.target, sizeof(int)); break;
        case ValueType::Real: add(name, v.target, sizeof(double)); break;
        case ValueType::Char: add(name, v.target, 1); break;
      }
    }
  }
#define KORVU_SNAP(x) add(#x, &(x), sizeof(x))
  KORVU_SNAP(TaskLetters);
  add("F7Text", F7Text + 1, 8);
  KORVU_SNAP(Title);
  KORVU_SNAP(G3Given);
  add("zdistrib", zdistrib, (znumber + 1) * sizeof(double));
  KORVU_SNAP(G7Count);
  KORVU_SNAP(G7Records);
  KORVU_SNAP(G12Count);
  KORVU_SNAP(G12Records);
  KORVU_SNAP(NoOutblocks);
  KORVU_SNAP(G13Records);
  KORVU_SNAP(G18Count);
  KORVU_SNAP(G18Records);
  KORVU_SNAP(W2Count);
  KORVU_SNAP(W2List);
  KORVU_SNAP(MWallNo);
  KORVU_SNAP(MWall);
  KORVU_SNAP(NoMovePointCount);
  KORVU_SNAP(NoMovePointsI);
  KORVU_SNAP(NoMovePointsJ);
  KORVU_SNAP(W7Count);
  KORVU_SNAP(W7Records);
  KORVU_SNAP(SedimentSize);
  KORVU_SNAP(FallVelocity);
  KORVU_SNAP(ITable);
  KORVU_SNAP(NFractions);
  KORVU_SNAP(NCount);
  KORVU_SNAP(F7PFlag);
  KORVU_SNAP(F7CorrectFlag);
#undef KORVU_SNAP
  return s;
}

// The names of the parameters that differ ("" when none does).
std::string Differences(const Snap& a, const Snap& b) {
  std::string names;
  for (size_t k = 0; k < a.size() && k < b.size(); ++k)
    if (a[k].second != b[k].second) names += a[k].first + "; ";
  return names;
}

// Reads "control" from the state a run starts from: a case read after a smaller one in the same
// process finds no arrays made for the other's G 1.
void ReadAsARunStarts() {
  ResetRunState();
  kread();
}

// Runs in a fresh case directory of its own.
class InCase : public ::testing::Test {
 protected:
  std::string oldDir_, dir_;
  void SetUp() override {
    char buf[4096];
    oldDir_ = getcwd(buf, sizeof buf);
    dir_ = MakeTempCase("writers");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  void TearDown() override { ASSERT_EQ(chdir(oldDir_.c_str()), 0); }
  static void Read(const std::string& control) {
    WriteFile("control", control);
    ReadAsARunStarts();
  }
};

const std::string kRichCase =
    "T Test reach with two sizes, Q = 12 m3/s\n"
    "F 1 D\nF 2 UW\nF 4 0.6 60 0.02\nF 6 0.02 1.6 0.35\nF 7 EP\nF 8 0.2\nF 9 2\nF 10 S\n"
    "F 11 2.7 0.05\nF 12 1.5\nF 16 0.05\nF 17 5\nF 21 0.5\nF 23 0.5 0.25\nF 25 0.4 3 0.6 0.7 4\n"
    "F 26 0.4\nF 27 1\nF 30 1 0 2 0 0 3\nF 33 5 12\nF 36 1\n"
    "G 1 10 8 6 2\nG 3 0 0.2 0.4 0.6 0.8 1\nG 6 5 0 1 0.2 0.02\n"
    "G 7 0 1 2 3 4 5 6 7 0.5 1.5 2.5 3.5\nG 7 1 0 0 0 0 0 0 0 0 0 0 0.125\n"
    "G 12 2 0.3 0.7\nG 13 1 2 3 2 4 2 5\nG 18 0.1 0 0 0 0.001 0.0001\n"
    "P 2 1 2 3 4 5\nP 3 3 4 5 2\nS 1 0.002 0.1\nS 2 0.001 0.05\nI 1 0.5\nI 2 0.25\n"
    "W 1 40 2 12.5\nW 2 3 1 4 8\nW 4 1 1 3 1 4 1 5\nW 6 2 3\nW 6 4 5\nW 7 1 2 3 0.5 0.25\n"
    "K 1 500 20\nK 2 1 0\nK 3 0.7 0.7 0.6 0.3 0.4 0.4\nK 4 2 2 2 8 2 2\nK 5 1 1 1 0 0 0\nK 6 1 1 1 0 2 2\n";

// Write "control.new", read it back as "control", write again: the same file and the
// same parameters.
void RoundTrip(const std::string& control, std::string* first) {
  WriteFile("control", control);
  ReadAsARunStarts();
  ASSERT_EQ(WriteControlNew(), 0);
  *first = ReadFile("control.new");
  Snap before = Snapshot();
  WriteFile("control", *first);
  ReadAsARunStarts();
  Snap after = Snapshot();
  ASSERT_EQ(WriteControlNew(), 0);
  EXPECT_EQ(ReadFile("control.new"), *first);
  EXPECT_EQ(Differences(before, after), "") << *first;
}

TEST_F(InCase, RoundTripKeepsEveryParameter) {
  std::string written;
  RoundTrip(kRichCase, &written);
  EXPECT_EQ(std::string(TaskLetters, 4), " UW\n");
  EXPECT_EQ(GetTitle(), " Test reach with two sizes, Q = 12 m3/s ");
  EXPECT_EQ(F7PFlag, 1);
  EXPECT_EQ(F7CorrectFlag, 1);
  for (const char* line :
       {"T Test reach with two sizes, Q = 12 m3/s\n", "F 1 D\n", "F 2 UW\n", "F 7 EP\n",
        "F 4 0.600000 60 0.020000    morphology data\n", "F 10 S   sediment formula\n",
        "F 17 5.000000 time step in seconds\n", "F 25 0.400000 3.000000 0.600000 0.700000 4\n",
        "F 27 1\n", "F 30 1 0 2 0 0 3\n", "F 33 5.000000 12\n", "F 36 1 free surface option\n",
        "G 1 10 8 6 2    grid and array sizes\n",
        "G 3 0.000000 0.200000 0.400000 0.600000 0.800000 1.000000  vertical grid distribution\n",
        "G 6 5 0 1 0.200000 0.020000 free surface parameters\n",
        "G 7 1 0 0 0 0 0 0 0 0.000000 0.000000 0.000000 0.125000\n", "G 12 2 0.300000 0.700000\n",
        "G 13 1 2 3 2 4 2 5\n", "P 3 3 4 5 2 \n", "S 2 0.001000 0.050000\n", "I 1 0.500000\n",
        "W 2 3 1 4 8\n", "W 6 4 5\n", "W 7 1 2 3 0.500000 0.250000\n",
        "K 3 0.700000 0.700000 0.600000 0.300000 0.400000 0.400000 \n", "K 4 2 2 2 8 2 2 \n",
        "K 6 1 1 1 0 2 2 \n"})
    EXPECT_TRUE(Contains(written, line)) << line << "\n" << written;
}

// Values the six-decimal form would lose (a time step of 1e-7, a residual limit of 1e-8, a
// tiny W 1 value, sediment diameters below 5e-7) and values up to 1e12 read back to the same
// doubles; ordinary values keep their six-decimal text.
TEST_F(InCase, RoundTripOfTinyAndHugeValues) {
  struct Line {
    const char* format;  // a data set with one real given by %.17g
    double* target;
    std::vector<double> values;
  };
  const std::vector<Line> lines = {
      {"F 17 %.17g\n", &TimeStep, {1e-7, 3.3e-7, 1.0 / 3.0, 123456.789, 1e6}},
      {"G 6 1 0 0 0.1 %.17g\n", &RefResidual, {1e-8, 4.99e-7, 0.01}},
      {"S 1 %.17g 0.02\n", &SedimentSize[1], {2e-9, 1e-7, 4.99e-7, 0.002, 1e3}},
      {"W 1 30 %.17g 3\n", &W1_2, {1e-8, 4.99e-7, 1.0 / 3.0, 1e12}},
  };
  for (const Line& line : lines)
    for (double x : line.values) {
      char text[256];
      std::snprintf(text, sizeof text, line.format, x);
      std::string written;
      RoundTrip(std::string("T tiny\nF 16 0.05\nG 1 6 5 4 1\n") + text, &written);
      EXPECT_EQ(*line.target, x) << text << written;
    }
  std::string written;
  RoundTrip("T plain\nF 16 0.05\nF 17 0.5\nG 1 6 5 4 1\nW 1 30 1 3\n", &written);
  EXPECT_TRUE(Contains(written, "F 17 0.500000 time step in seconds\n")) << written;
}

// A case read after another in the same process takes nothing of its F 7 or its title: the
// letters of the first (E and P) were written again into the second's "control.new", and read
// back they switched on the outward-cell reversal and the F 25 line of a case that has neither;
// a shorter title kept the tail of the longer one before it.
TEST_F(InCase, SecondReadingKeepsNothingOfTheFirstsF7AndTitle) {
  Read("T first reach, a long title\nF 7 EP\nF 16 0.05\nG 1 6 5 4 1\n");
  ASSERT_EQ(F7PFlag, 1);
  ASSERT_EQ(F7CorrectFlag, 1);
  Read("T second\nF 16 0.05\nG 1 6 5 4 1\n");
  EXPECT_EQ(GetTitle(), " second ");  // from the blank after T to the end of the line, as blank
  ASSERT_EQ(WriteControlNew(), 0);
  const std::string written = ReadFile("control.new");
  EXPECT_FALSE(Contains(written, "F 7")) << written;
  EXPECT_FALSE(Contains(written, "F 25")) << written;
  EXPECT_TRUE(Contains(written, "T second\n")) << written;
  Read(written);
  EXPECT_EQ(F7PFlag, 0);
  EXPECT_EQ(F7CorrectFlag, 0);
  // Without T the title is empty, whatever the case before had.
  Read("F 16 0.05\nG 1 6 5 4 1\n");
  EXPECT_EQ(GetTitle(), "");
}

// The Q codes of a case read before in the same process are not the next case's: a case
// without Q had the codes of the one before (a first-order decay that took its tracer down).
TEST_F(InCase, SecondReadingWithoutQHasNoCodes) {
  Read("T decay\nF 50 1\nQ 0 0 tracer\nQ 1 0 0.001\nG 1 6 5 4 1\n");
  ASSERT_EQ(QCount, 1);
  ASSERT_EQ(std::string(QNames[0]), "tracer");
  Read("T plain\nF 50 1\nG 1 6 5 4 1\n");
  EXPECT_EQ(QCount, 0);
  EXPECT_EQ(std::string(QNames[0]), "");
  // Given again, the codes are those of the file once.
  Read("T decay\nF 50 1\nQ 1 0 0.001\nG 1 6 5 4 1\n");
  EXPECT_EQ(QCount, 1);
}

// A sediment case with F 37 and the smallest values that still make lines.
TEST_F(InCase, RoundTripOfASedimentCase) {
  std::string written;
  RoundTrip("T  two blanks\nF 2 WS\nF 1 C\nF 16 0.01\nF 37 1\nF 30 0 0 0 0 0 6\nG 1 6 5 4 1\nG 3 0 0 0.5 1\n"
            "S 1 0.0005 0.02\nW 1 30 1 3\nF 17 1.5\n",
            &written);
  EXPECT_TRUE(Contains(written, "T  two blanks\n")) << written;
  EXPECT_TRUE(Contains(written, "F 37 1 transient sediment computation\n")) << written;
  EXPECT_TRUE(Contains(written, "F 30 0 0 0 0 0 6\n")) << written;
  EXPECT_FALSE(Contains(written, "F 25")) << written;
}

// Sizes given finest first, their distribution and a reference cell beyond the default
// capacities: the lines that make these read back are written too.
TEST_F(InCase, RoundTripOfAFinestFirstSedimentCase) {
  std::string written;
  RoundTrip("T fine first\nF 16 0.02\nF 37 2\nF 260 1\nF 65 60000 90000 60000 10000 1000\nG 1 6 5 4 2\n"
            "G 6 55000 0 0 0.1 0.01\nS 1 0.001 0.01\nS 2 0.002 0.02\nN 0 1 0.4\nN 0 2 0.6\nW 1 30 1 3\n",
            &written);
  EXPECT_TRUE(Contains(written, "F 260 1\nF 65 60000 90000 60000 10000 1000\n")) << written;
  EXPECT_TRUE(Contains(written, "N 0 1 0.400000\nN 0 2 0.600000\n")) << written;
  EXPECT_EQ(NCount, 2);
  EXPECT_EQ(NFractions[0][2], 0.6);
}

// Without title, task letters and option letters the file still reads back into the same
// file: no blank is added per round trip.
TEST_F(InCase, RoundTripOfAnEmptyControl) {
  Read("");
  ASSERT_EQ(WriteControlNew(), 0);
  std::string first = ReadFile("control.new");
  EXPECT_EQ(first.rfind("F 16 -2.000000   roughness in meters\nG 1 300 300 11 1    grid and array sizes\nP 2", 0), 0u)
      << first;
  std::string text = first;
  for (int round = 0; round < 3; ++round) {
    Read(text);
    ASSERT_EQ(WriteControlNew(), 0);
    EXPECT_EQ(ReadFile("control.new"), first);
    text = ReadFile("control.new");
  }
  for (int k = 0; k < 20; ++k) EXPECT_EQ(TaskLetters[k], '\0');
  EXPECT_EQ(GetTitle(), "");
}

// Levels the reader cannot read back (more levels than the default distribution fills,
// without G 3) and a P 3 outside the sizes are left to the reader's defaults.
TEST_F(InCase, UnreadableDefaultsAreNotWritten) {
  std::string written;
  RoundTrip("T deep\nF 16 0.1\nG 1 5 5 15 0\nW 1 50 1 20\n", &written);
  EXPECT_FALSE(Contains(written, "G 3")) << written;
  EXPECT_FALSE(Contains(written, "P 3")) << written;
}

// Twenty printable task characters, a title of 68 characters and eight option letters
// fill their fields; they still come back unchanged.
TEST_F(InCase, FullTextFieldsComeBackUnchanged) {
  std::string title(80, 'x');
  std::string control = "T" + title + "\nF 2 UUUUUUUUUUUUUUUUUUUUUUU\nF 7 EEEEEEEEEE\nG 1 5 5 3 1\nF 16 0.5\nW 1 50 1 2\n";
  Read(control);
  Snap before = Snapshot();
  ASSERT_EQ(WriteControlNew(), 0);
  std::string first = ReadFile("control.new");
  EXPECT_TRUE(Contains(first, "T" + std::string(68, 'x') + "\n")) << first;
  EXPECT_TRUE(Contains(first, "F 2 UUUUUUUUUUUUUUUUUUU\n")) << first;
  EXPECT_TRUE(Contains(first, "F 7 EEEEEEE\n")) << first;
  Read(first);
  EXPECT_EQ(Differences(before, Snapshot()), "");
  ASSERT_EQ(WriteControlNew(), 0);
  EXPECT_EQ(ReadFile("control.new"), first);
}

TEST_F(InCase, DefaultValuesGiveNoLine) {
  // A diameter of 0 is refused for a size of G 1; the entry beyond the sizes keeps it.
  Read("G 1 5 5 3 1\nS 2 0 0.1\n");
  ASSERT_EQ(WriteControlNew(), 0);
  std::string written = ReadFile("control.new");
  for (const char* absent : {"T", "F 1 ", "F 2", "F 7", "F 11 ", "G 3 ", "F 4 ", "F 6 ", "F 8 ", "F 9 ", "F 10 ", "F 12 ", "F 17 ", "F 21 ", "F 23 ",
                             "F 25 ", "F 26 ", "F 27 ", "F 30 ", "F 33 ", "F 36 ", "F 37 ", "G 6 ", "G 7 ", "G 12 ",
                             "G 13 ", "G 18 ", "\nS ", "\nI ", "\nN ", "F 260", "F 65", "W 4 ", "W 6 ", "W 7 "})
    EXPECT_FALSE(Contains(written, absent)) << absent << "\n" << written;
  for (const char* present : {"F 16 -2.000000   roughness in meters\n", "G 1 5 5 3 1    grid and array sizes\n",
                              "P 2 1.000000 1.000000 1.000000 0.000000 0.000000\n", "P 3 2 2 2 1 \n",
                              "W 1 50.000000 1.000000 1.000000\n", "W 2 0\n", "K 1 40000 50000\n", "K 2 0 1\n",
                              "K 5 0 0 0 0 0 0 \n"})
    EXPECT_TRUE(Contains(written, present)) << present << "\n" << written;
}

TEST_F(InCase, ControlNewThatCannotBeCreatedEndsWithMinus4) {
  Read("G 1 5 5 3 1\n");
  ASSERT_EQ(mkdir("control.new", 0755), 0);
  EXPECT_EXIT(WriteControlNew(), ::testing::ExitedWithCode(ExitStatus(-4)), "");
}

TEST_F(InCase, MinimalControl) {
  Read("T small\nG 1 10 8 5 1\nW 1 40 2 12.5\nW 2 2 3 4\n");
  ASSERT_EQ(WriteMinimalControl(), 0);
  EXPECT_EQ(ReadFile("control"),
            "T small\n"
            "G 1 10 8 5 1     grid and array sizes\n"
            "G 3 0.000000 25.000000 50.000000 75.000000 100.000000      vertical grid distribution\n"
            "W 1 40.000000 2.000000 12.500000\n"
            "W 2 3 1 5 10\n"
            "K 1 40000 60000\n"
            "K 2 0 1\n");
  EXPECT_EQ(W2Count, 3);
  EXPECT_EQ(zdistrib[4], 75.0);
}

// ---------------------------------------------------------------- gridchange

const char* const kGrid = "G 1 6 7 3 1\nW 1 50 1 10\n";

TEST_F(InCase, ZDataSetRedistributesTheLevelsOfItsRectangle) {
  Read(std::string(kGrid) + "Z 2 5 2 6 0 20 100\nP 3 4 5 2 1\n");
  ASSERT_DOUBLE_EQ(zval[3][4][2], 5.0);
  zval[4][4][1] = 2.0;  // a raised bed: the mid level sits 20 % of the depth above it
  P3_1 = 1;
  gridchange();
  for (int i = 1; i <= 6; ++i) {
    for (int j = 1; j <= 7; ++j) {
      bool inside = i >= 2 && i <= 5 && j >= 2 && j <= 6;
      double bed = (i == 4 && j == 4) ? 2.0 : 0.0;
      EXPECT_DOUBLE_EQ(zval[i][j][1], bed);
      EXPECT_DOUBLE_EQ(zval[i][j][2], inside ? bed + 0.2 * (10.0 - bed) : 5.0) << i << " " << j;
      EXPECT_DOUBLE_EQ(zval[i][j][3], 10.0);
    }
  }
  EXPECT_EQ(P3_1, 4);
  EXPECT_EQ(P3Option2, 5);
  EXPECT_EQ(GetStatusText(), " After gridchange  ");
  EXPECT_TRUE(EndsWith(ReadFile("boogie"), " In gridchange \n\n End of gridchange \n\n"));
}

// A refused Z or P 3 keeps its message and adds the line with the value read and its range or
// the rule it broke.
struct ZCase {
  const char* name;
  std::string read;     // the case as read
  std::string control;  // "control" as gridchange finds it
  int code;
  const char* tail;     // the message
  const char* detail;   // the line after it
};
void PrintTo(const ZCase& c, std::ostream* os) { *os << c.name; }
class ZErrors : public InCase, public ::testing::WithParamInterface<ZCase> {};

TEST_P(ZErrors, EndWithCodeAndMessage) {
  const ZCase& c = GetParam();
  Read(c.read);
  WriteFile("control", c.control);
  EXPECT_EXIT(gridchange(), ::testing::ExitedWithCode(ExitStatus(c.code)), "");
  std::string message = c.tail;
  if (message.back() != '\n') message += "\n";
  EXPECT_TRUE(EndsWith(ReadFile("boogie"), message + c.detail + "\n")) << ReadFile("boogie");
}

const char* const kZError = "Input error for Z in control";

INSTANTIATE_TEST_SUITE_P(
    Gridchange, ZErrors,
    ::testing::Values(
        ZCase{"above_100", kGrid, "Z 2 5 2 6 0 50 100.5\n", 1, kZError,
              "Z, level 3: read 100.5, allowed 0 <= value <= 100 (percent of the depth)"},
        ZCase{"falling", kGrid, "Z 2 5 2 6 0 60 50\n", 1, kZError,
              "Z: read 50, rule broken: level 3 at least the level below it (60)"},
        ZCase{"negative", kGrid, "Z 2 5 2 6 -1 50 100\n", 1, kZError,
              "Z, level 1: read -1, allowed 0 <= value <= 100 (percent of the depth)"},
        ZCase{"last_not_100", kGrid, "Z 2 5 2 6 0 50 99\n", 1, kZError,
              "Z, level 3: read 99, allowed 99.99999 <= value <= 100.00001 (the top level is the surface)"},
        ZCase{"missing", kGrid, "Z 2 5 2 6 0 50\n", 1, kZError, "Z, level 3: read no number, allowed a number"},
        ZCase{"i_beyond", kGrid, "Z 2 7 2 6 0 50 100\n", 1, kZError,
              "Z, 2nd value: read 7, allowed value <= 6 (inumber, G 1)"},
        ZCase{"i_reversed", kGrid, "Z 4 3 2 6 0 50 100\n", 1, kZError, "Z: read 4 3 2 6, rule broken: 1st <= 2nd"},
        ZCase{"j_below_2", kGrid, "Z 2 5 1 6 0 50 100\n", 1, kZError, "Z, 3rd value: read 1, allowed value >= 2"},
        ZCase{"p3_beyond", kGrid, "P 3 4 9 2 1\n", 1, "Input error for P 3 in control",
              "P 3, 2nd value: read 9, allowed 0 <= value <= 8 (jnumber + 1, G 1)"},
        ZCase{"levels_29", "G 1 6 7 29 1\nW 1 50 1 10\n", "Z 2 5 2 6 0\n", 2,
              "Increase array size in tefna2, line 388\n", "Z: read 29 levels (znumber, G 1), allowed at most 28"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InCase, GridchangeWithoutControl) {
  Read(kGrid);
  std::remove("control");
  EXPECT_EXIT(gridchange(), ::testing::ExitedWithCode(ExitStatus(-3)), "");
}

}  // namespace
