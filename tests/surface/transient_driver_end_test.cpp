// The end of a transient run of the driver's level methods is judged on the shape of its
// surface. A reach of 20 x 7 grid points (3.096 m x 2.084 m apart, bed falling 1/1000, Strickler
// 50, 4.263 m3/s in and out) with a pit before a sill across half its width and a ridge rising
// out of the water on the other half: the steady F 36 2 surface, then from it 100 steps of
// 0.566 s at a constant discharge. F 36 9 (without F 323 1 each column corrected on its own) kept
// the reach's water within 0.51 m3 of its 576 m3, so its water balance held, and ended 0 with a
// saw-tooth along the flow before the ridge: grid point 9 1, 0.73 m deep, stood 8.4 cm under the
// mean of its neighbours on the line, where a standard step and the steady start bend by less
// than a centimetre (5.65 times the larger of 5 mm and 2 % of the depth beyond them), and the
// trough behind the sill crest deepened from 1.7 to 4.5 cm (4.0 times beyond). It now stops and
// names the point and the figure, and the mirror image the mirrored point with the same figures;
// the lid F 36 0 from the same start, whose levels keep the steady surface, ends 0, and so does
// F 36 9 on the reach without its ridge (one dry line less), whose levels move.
//
// Over a crest across half the width the flow runs fast and its surface drops by its velocity
// head, which a one-level step over the whole section does not see. On the reach with a plain
// pit, sill (0.36 m) and ridge and its last line across standing dry, F 36 9 ran 35 steps from
// the steady surface and ended with grid point 13 5 on the crest's last line 3.6 cm under its
// neighbours, 3.21 times the limit beyond the step's and the start's bends, and stopped though
// the trough is the one the top cells' velocity heads put there (the point's head 2.2 cm above
// the mean of its neighbours'). It now ends 0, and its mirror image ends with the mirrored levels.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>

#include "common/batch.h"
#include "common/uneven_beds.h"

namespace {

enum class Bed { kDrawn, kWithoutRidge, kPlainWithDryLine };

// A plain pit (0.7 m deep), a sill across half the width (0.36 m), the ridge and the last line
// across raised 1 m out of the water.
double PlainDeparture(int i, int j) {
  double dz = 0.0;
  if (i >= 9 && i <= 10 && j >= 4 && j <= 6) dz -= 0.7;
  if (i >= 12 && i <= 13 && j >= 4) dz += 0.36;
  if (i == 11 && j <= 3) dz += 0.87;
  if (j == 7) dz += 1.0;
  return dz;
}

// The pit, the sill and the ridge as departures from the sloping bed (m); without the ridge
// (grid line 11 across j = 1 to 3) where `ridge` is false.
double Departure(int i, int j, bool ridge) {
  struct Point {
    int i, j;
    double dz;
  };
  const Point shape[] = {{8, 5, -0.167557},  {9, 4, -0.539830},  {9, 5, -1.195828},  {9, 6, -0.273583},
                         {10, 4, -0.710590}, {10, 5, -1.366587}, {10, 6, -0.444343}, {11, 1, 0.871091},
                         {11, 2, 0.871091},  {11, 3, 0.871091},  {11, 4, -0.023840}, {11, 5, -0.679837},
                         {12, 4, 0.362277},  {12, 5, 0.362277},  {12, 6, 0.362277},  {12, 7, 0.362277},
                         {13, 4, 0.362277},  {13, 5, 0.362277},  {13, 6, 0.362277},  {13, 7, 0.362277}};
  for (const Point& p : shape)
    if (p.i == i && p.j == j) return ridge || !(i == 11 && j <= 3) ? p.dz : 0.0;
  return 0.0;
}

std::string Koosurf(bool mirror, Bed bed) {
  return SlopingReachKoosurf(20, 7, 3.095947, 2.084170, 9.228909, 10.0, 0.003095947,
                             [bed](int i, int j) {
                               return bed == Bed::kPlainWithDryLine ? PlainDeparture(i, j)
                                                                    : Departure(i, j, bed == Bed::kDrawn);
                             },
                             mirror);
}

std::string Common(bool mirror) {
  return "G 1 22 9 5 1\nF 314 1 1\nF 237 1 4.263\nF 237 2 4.263\nW 1 50\nF 70 1\nK 5 0 0 0 1 0 0\n"
         "K 3 0.5 0.5 0.5 0.1 0.5 0.5\nG 6 1 0 0 0.5 0.01\nF 148 0.7\n" +
         std::string(mirror ? "F 91 16 7\n" : "F 91 16 2\n");  // the reference column mirrored too
}

// The steady surface of the reach (or its mirror image, or the reach without its ridge).
std::string SteadyCase(bool mirror, Bed bed) {
  const std::string dir = MakeTempCase("driver-end-steady");
  WriteFile(dir + "/koosurf", Koosurf(mirror, bed));
  WriteFile(dir + "/control", "T steady\nF 2 YWHX\n" + Common(mirror) + "F 36 2\nK 1 4000 20\n");
  const int code = RunBatch(dir);
  EXPECT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
  return code == 0 ? dir : std::string();
}

struct EndRow {
  const char* name;
  bool mirror;
  Bed bed;
  const char* method;
  int code;
  const char* point;  // the grid point named, "" where the run ends 0
};

const EndRow kRows[] = {
    {"Conveyance9", false, Bed::kDrawn, "F 36 9\n", -1, "grid point 9 1 "},
    {"Mirror9", true, Bed::kDrawn, "F 36 9\n", -1, "grid point 9 7 "},
    // The lid from the same steady surface keeps its smooth shape over the sill; on the reach
    // without its ridge the levels of F 36 9 move and end within the band of the water's own shape.
    {"Lid0", false, Bed::kDrawn, "F 36 0\n", 0, ""},
    {"Conveyance9WithoutRidge", false, Bed::kWithoutRidge, "F 36 9\n", 0, ""},
};

void PrintTo(const EndRow& row, std::ostream* os) { *os << row.name; }

// The transient run continued from a steady surface: its case directory.
std::string ContinuedRun(const std::string& steady, bool mirror, Bed bed, const char* method, int steps, int* code) {
  const std::string dir = MakeTempCase("driver-end");
  WriteFile(dir + "/koosurf", Koosurf(mirror, bed));
  WriteFile(dir + "/result", ReadFile(steady + "/result.end"));
  WriteFile(dir + "/bedres", ReadFile(steady + "/bedres.t"));
  WriteFile(dir + "/control", "T continued\nF 2 YRWMHX\n" + Common(mirror) + method + "F 33 0.566 20\nK 1 " +
                                  std::to_string(steps) + "\n");
  *code = RunBatch(dir);
  return dir;
}

class TransientDriverEnd : public ::testing::TestWithParam<EndRow> {};

TEST_P(TransientDriverEnd, SurfaceEndsInTheShapeOfAFlow) {
  const EndRow& row = GetParam();
  const std::string steady = SteadyCase(row.mirror, row.bed);
  ASSERT_FALSE(steady.empty());
  int code = 0;
  const std::string dir = ContinuedRun(steady, row.mirror, row.bed, row.method, 100, &code);
  EXPECT_EQ(code, ExitStatus(row.code)) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  const std::string head = "Error in surface update: at the end of the transient run (56.600000 seconds) of F 36 9 ";
  if (row.code == 0) {
    EXPECT_EQ(log.find("Error in surface update"), std::string::npos) << Tail(dir + "/boogie", 1500);
    EXPECT_TRUE(FileExists(dir + "/result.end"));
    // A moving method's levels left the steady start: the check measured a surface of its own.
    if (row.method[5] != '0') {
      EXPECT_NE(ReadFile(dir + "/bedres.t"), ReadFile(steady + "/bedres.t"));
    }
    return;
  }
  const size_t at = log.find(head + row.point);
  ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 1500);
  // The point's level against its neighbours', the band of the step's and the steady start's own
  // bends there and what lies beyond it close; the figure is over 3 times the limit of a smooth
  // surface at that depth.
  char side[8] = "";
  double offset = 0.0, lo = 0.0, hi = 0.0, depth = 0.0, beyond = 0.0, times = 0.0;
  ASSERT_EQ(std::sscanf(log.c_str() + at + head.size() + std::string(row.point).size(),
                        "stands %lf m %5s the mean of its two neighbours along the flow, where a standard step of the "
                        "energy equation (Strickler 50, one level across, 4.263 m3/s up from the outflow line's %*f m) "
                        "bends the surface and the steady surface the run started from bends it and the velocity head of its "
                        "surface bends it from %lf to %lf m off the mean of its neighbours on this line and the two "
                        "beside it, %*f m of velocity head at the point (%lf m deep): %lf m beyond the water's own "
                        "shape, %lf times",
                        &offset, side, &lo, &hi, &depth, &beyond, &times),
            7)
      << log.substr(at, 800);
  if (std::string(side) == "under") offset = -offset;
  EXPECT_NEAR(offset < lo ? lo - offset : offset - hi, beyond, 2e-4);
  EXPECT_NEAR(beyond / std::max(0.005, 0.02 * depth), times, 0.01);
  EXPECT_GT(times, 3.0);
  // The saw-tooth before the ridge, 8.4 cm under its neighbours where the step and the steady
  // start bend down by less than a centimetre, and the velocity head of its surface asks for a
  // rise (2.1 cm, the flow slowing into the pit); the bed and its mirror image alike.
  EXPECT_NEAR(offset, -0.0842, 0.002);
  EXPECT_GT(lo, -0.01);
  EXPECT_NEAR(hi, 0.0209, 0.002);
  EXPECT_NE(log.find("each column on its own", at), std::string::npos);
  EXPECT_FALSE(FileExists(dir + "/result.end"));
}

// The levels (i, j) -> m of a run's written surface.
std::map<std::pair<int, int>, double> EndLevels(const std::string& dir) {
  std::map<std::pair<int, int>, double> z;
  std::istringstream in(ReadFile(dir + "/koosurf.t"));
  int i = 0, j = 0;
  double x = 0.0, y = 0.0, bed = 0.0, level = 0.0;
  while (in >> i >> j >> x >> y >> bed >> level) z[{i, j}] = level;
  return z;
}

// Over the crest across half the width the run ends with the trough on the crest's last line
// that the old end check took for a saw-tooth, 3.6 cm under the mean of its neighbours (over 3
// times the 7.2 mm limit at its depth); the bed and its mirror image end with mirrored levels.
TEST(HalfWidthCrest, TransientEndKeepsTheTroughOfItsVelocityHeadMirrored) {
  std::map<std::pair<int, int>, double> z[2];
  for (int m = 0; m < 2; ++m) {
    const std::string steady = SteadyCase(m == 1, Bed::kPlainWithDryLine);
    ASSERT_FALSE(steady.empty());
    int code = 0;
    const std::string dir = ContinuedRun(steady, m == 1, Bed::kPlainWithDryLine, "F 36 9\n", 35, &code);
    ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
    z[m] = EndLevels(dir);
    ASSERT_EQ(z[m].size(), 140u);
  }
  for (const auto& [p, level] : z[0]) EXPECT_NEAR(level, z[1].at({p.first, 8 - p.second}), 1e-3) << p.first << " " << p.second;
  const double trough = z[0].at({13, 5}) - 0.5 * (z[0].at({12, 5}) + z[0].at({14, 5}));
  EXPECT_LT(trough, -3.0 * 0.0072);
  EXPECT_GT(trough, -0.05);
}

INSTANTIATE_TEST_SUITE_P(SillReach, TransientDriverEnd, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<EndRow>& info) { return std::string(info.param.name); });

}  // namespace
