// The end of a transient run on a bank with the outlet level held by "timei": the grid points
// next to the inflow line are judged as the points inside. A channel 54 m x 10 m (7 x 6 grid
// points 9 m x 2 m apart, bed falling 1/900, Strickler 45, 4.5 m3/s in and out), the lines
// beside one wall raised 1.20, 0.60 and 0.22 m (the outer one dry, the next 0.05 to 0.10 m
// deep), the outlet held at 10.60 m (0.66 m over its flat bed): the steady F 36 2 surface, then
// from it 110 steps of 1.129 s. The inflow line that F 353 1 sets from the lines inside it by the
// friction slope stood 9.6 cm over the trend of the lines inside it on the shallow bank line, and
// the point next to it 9.6 to 9.7 times the limit of a smooth surface (the larger of 5 mm and 2 %
// of the depth) off the mean of its neighbours (F 36 16 and 12); with F 353 0 1.7 times. The
// end-of-run check left the lines next to the inflow and outflow lines out, and the runs ended 0.
// They now stop, and the bank on the other wall (the mirror image) stops with the same figure,
// while the plain channel without a bank ends 0. The water that bend holds passes the second line
// inside the inflow line: the state F 36 16 and 12 end with carries 2.7 % more than the inflow
// through it, storage counted, and the sections' stop names that first (within 1.3 % over the last
// minute, which the runs were judged on alone before). With F 353 0 the sections keep the inflow
// and the point stop names the point, the figure and the inflow line.
#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>

#include "common/batch.h"

namespace {

enum class Shape { kBank, kMirror, kPlain };

double Bed(Shape shape, int i, int j) {
  double raised = 0.0;
  const int k = shape == Shape::kMirror ? 7 - j : j;  // line counted from the bank's wall
  if (shape != Shape::kPlain) raised = k == 1 ? 1.20 : k == 2 ? 0.60 : k == 3 ? 0.22 : 0.0;
  return 10.0 - (i - 1) * 9.0 / 900.0 + raised;
}

std::string LevelKoosurf(Shape shape, double level) {
  std::string text;
  char line[160];
  for (int i = 1; i <= 7; ++i)
    for (int j = 1; j <= 6; ++j) {
      const double bed = Bed(shape, i, j);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, (i - 1) * 9.0, (j - 1) * 2.0, bed,
                    bed > level ? bed : level);
      text += line;
    }
  return text;
}

struct EndRow {
  const char* name;
  Shape shape;
  const char* method;  // F 36 and F 353 lines
  int code;
  const char* message;  // in "boogie", "" for none
  const char* advice;   // what the stop advises, "" for none
};

const EndRow kRows[] = {
    {"Bank16", Shape::kBank, "F 36 16\n", -1,
     "F 36 = 16 does not keep the discharge of the sections: in its last time step the grid line i = 3 carries "
     "4.6383 m3/s, 0.1224 m3/s (2.7 %) more than the discharge groups bring up to it (4.5000 m3/s)",
     "where the water meets a bank, the inflow and outflow lines that F 353 1 sets from the lines inside them and the "
     "volume keeping move water the columns' flow does not carry, and no result is written. Take F 36 5 (the levels "
     "from the balance of the columns) from the steady surface of F 36 2, or F 353 0 (the inflow and outflow lines "
     "as the columns give them)"},
    {"Mirror16", Shape::kMirror, "F 36 16\n", -1,
     "F 36 = 16 does not keep the discharge of the sections: in its last time step the grid line i = 3 carries "
     "4.6383 m3/s, 0.1224 m3/s (2.7 %) more than", ""},
    {"Bank12", Shape::kBank, "F 36 12\n", -1,
     "F 36 = 12 does not keep the discharge of the sections: in its last time step the grid line i = 3 carries "
     "4.6385 m3/s, 0.1227 m3/s (2.7 %) more than", ""},
    {"Bank16BoundaryLinesFromColumns", Shape::kBank, "F 36 16\nF 353 0\n", -1,
     "departs from a smooth shape by 0.0086 m at grid point 2 2 next to the inflow line (its level against the mean "
     "of its two neighbours along the flow, 0.058 m deep; 1.71 times",
     "a shorter time step or more inner iterations do not straighten it; no result is written. Take F 36 5 (the "
     "levels from the balance of the columns) from the steady surface of F 36 2 for the transient run"},
    // What the two stops advise: the column balance ends the same run from the same steady surface
    // with either boundary rule.
    {"Bank5", Shape::kBank, "F 36 5\n", 0, "", ""},
    {"Bank5BoundaryLinesFromColumns", Shape::kBank, "F 36 5\nF 353 0\n", 0, "", ""},
    {"Plain16", Shape::kPlain, "F 36 16\n", 0, "", ""},
};

void PrintTo(const EndRow& row, std::ostream* os) { *os << row.name; }

class InflowLineEnd : public ::testing::TestWithParam<EndRow> {};

TEST_P(InflowLineEnd, PointsNextToTheInflowLineAreJudged) {
  const EndRow& row = GetParam();
  const std::string common =
      std::string("G 1 9 8 6 1\nW 1 45\nF 70 1\nF 314 1 1\nF 237 1 4.5\nF 237 2 4.5\nF 53 1 100 1 1\n") +
      (row.shape == Shape::kMirror ? "F 91 7 3\n" : row.shape == Shape::kPlain ? "F 91 7 4\n" : "F 91 7 5\n") +
      "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nG 6 1 0 0 0.5 0.01\n";
  const std::string steady = MakeTempCase("inflow-line-steady");
  WriteFile(steady + "/koosurf", LevelKoosurf(row.shape, 10.6));
  WriteFile(steady + "/control", "T steady\n" + common + "K 1 20000 20\nF 2 YWHX\nF 36 2\nF 148 0.7\n");
  ASSERT_EQ(RunBatch(steady), 0) << Tail(steady + "/boogie", 1500);
  const std::string dir = MakeTempCase("inflow-line-end");
  WriteFile(dir + "/koosurf", ReadFile(steady + "/koosurf.t"));
  WriteFile(dir + "/timei", "D 0 4.5 4.5 0 0 0 0 0 0 0 10.6000\nD 100000 4.5 4.5 0 0 0 0 0 0 0 10.6000\n");
  WriteFile(dir + "/control", "T held bank\n" + common + "F 179 0 0\nF 2 YWHX\nF 33 1.129 30\nK 1 110 20\n" + row.method);
  EXPECT_EQ(RunBatch(dir), ExitStatus(row.code)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  if (*row.message) {
    EXPECT_NE(log.find(std::string("Error in surface_tfs: at the end of the run (")), std::string::npos)
        << Tail(dir + "/boogie", 1500);
    EXPECT_NE(log.find(row.message), std::string::npos) << Tail(dir + "/boogie", 1500);
    EXPECT_NE(log.find(row.advice), std::string::npos) << Tail(dir + "/boogie", 1500);
    EXPECT_FALSE(FileExists(dir + "/result.end"));
  } else {
    EXPECT_EQ(log.find("Error in surface_tfs"), std::string::npos) << Tail(dir + "/boogie", 1500);
  }
}

INSTANTIATE_TEST_SUITE_P(HeldBank, InflowLineEnd, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<EndRow>& info) { return std::string(info.param.name); });

}  // namespace
