// The wind's stress at the water surface under a steady free surface (F 36 2), on a channel
// 52 m x 6 m (14 grid points 4 m apart along it, the bed falling 1/500, a 0.25 m mound at
// x = 40 m), 2 m3/s, and on its mirror image across the channel (y -> 6 - y): the wind is a
// direction of the plan, not of the grid lines, so
// - a bed that is its own mirror image under a wind along the channel keeps a field that is its
//   own mirror image within the digits the result file holds;
// - a bed under a wind across it (F 52 5 0 1) and its mirror image under the opposite wind
//   (F 52 5 0 -1) end mirrored within those digits;
// - the channel turned a quarter round in plan under the wind turned with it ends as the
//   channel along x, its velocities turned;
// - a wind towards +y drives the surface water towards +y and sets the water up on that bank,
//   and turns the field away from its own mirror image.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "common/batch.h"
#include "flow/mirror_pair.h"

namespace {

constexpr double kWidth = 6.0;

// "koosurf" of the channel with nj grid points across; `trough`: the bed rises 0.35 m towards
// both banks (its own mirror image), else 0.35 (y / 6)^2 towards one bank only; `turned`: the
// plan turned a quarter round, the channel running along +y (the point at (x, y) moved to
// (6 - y, x)).
std::string ChannelKoosurf(int nj, bool trough, bool mirrored, bool turned = false) {
  std::string text;
  char line[160];
  for (int i = 1; i <= 14; ++i)
    for (int j = 1; j <= nj; ++j) {
      const int jj = mirrored ? nj + 1 - j : j;
      const double x = (i - 1) * 4.0, y = (jj - 1) * kWidth / (nj - 1);
      const double rise = trough ? 0.35 * ((y - 3.0) / 3.0) * ((y - 3.0) / 3.0) : 0.35 * (y / 6.0) * (y / 6.0);
      const double bed =
          9.0 - x / 500.0 + rise + 0.25 * std::exp(-((x - 40.0) * (x - 40.0) + (y - 3.0) * (y - 3.0)) / 8.0);
      const double px = turned ? kWidth - y : x, py = turned ? x : (mirrored ? kWidth - y : y);
      std::snprintf(line, sizeof line, "%d %d %.4f %.4f %.5f %.5f\n", i, j, px, py, bed, 9.6 - x / 1000.0);
      text += line;
    }
  return text;
}

// The reference column of the levels (F 91) at the outlet, column `ref` across.
std::string ChannelControl(int nj, int ref, const std::string& wind) {
  char head[96];
  std::snprintf(head, sizeof head, "T wind\nG 1 16 %d 5 1\nF 91 14 %d\n", nj + 2, ref);
  return std::string(head) +
         "F 314 1 1\nF 237 1 2.0\nF 237 2 2.0\nW 1 50\nF 70 1\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n"
         "F 148 0.7\nF 36 2\nG 6 1 0 0 0.5 0.01\nK 1 2000 20\nF 2 YWHX\n" +
         wind;
}

std::string RunChannel(int nj, bool trough, bool mirrored, int ref, const std::string& wind, bool turned = false) {
  const std::string dir = MakeTempCase(mirrored ? "wind-mirror" : turned ? "wind-turned" : "wind");
  WriteFile(dir + "/koosurf", ChannelKoosurf(nj, trough, mirrored, turned));
  WriteFile(dir + "/control", ChannelControl(nj, ref, wind));
  EXPECT_EQ(RunBatch(dir), 0) << wind << Tail(dir + "/boogie", 1500);
  EXPECT_GT(mirror_pair::ConvergedAt(dir + "/boogie"), 0) << wind << Tail(dir + "/boogie", 1500);
  return dir;
}

// Water level by grid point of a "koosurf.t".
std::map<std::pair<int, int>, double> Levels(const std::string& dir) {
  std::map<std::pair<int, int>, double> z;
  std::istringstream in(ReadFile(dir + "/koosurf.t"));
  int i = 0, j = 0;
  double x = 0, y = 0, bed = 0, water = 0;
  while (in >> i >> j >> x >> y >> bed >> water) z[{i, j}] = water;
  return z;
}

// Largest level difference of two runs at mirrored grid points (nj across).
double MirrorLevels(const std::string& a, const std::string& b, int nj) {
  const auto la = Levels(a), lb = Levels(b);
  EXPECT_EQ(la.size(), static_cast<size_t>(14 * nj));
  double largest = la.size() == lb.size() ? 0.0 : 1e9;
  for (const auto& [point, z] : la) {
    const auto m = lb.find({point.first, nj + 1 - point.second});
    if (m == lb.end()) return 1e9;
    largest = std::max(largest, std::fabs(m->second - z));
  }
  return largest;
}

// The mean v of the top cell of every water column (the highest cell centre over each plan
// position).
double TopCellsMeanV(const std::string& dir) {
  const auto centres = mirror_pair::Centres(dir + "/unstruc");
  const auto values = ResultCellValues(dir + "/result.end");
  std::map<std::pair<long, long>, std::pair<double, int>> top;
  for (size_t c = 1; c < centres.size(); ++c) {
    const std::pair<long, long> key{std::lround(centres[c][0] * 1000.0), std::lround(centres[c][1] * 1000.0)};
    auto it = top.find(key);
    if (it == top.end() || centres[c][2] > it->second.first) top[key] = {centres[c][2], static_cast<int>(c)};
  }
  double sum = 0.0;
  for (const auto& [key, cell] : top) sum += values.at(cell.second)[1];
  return top.empty() ? 0.0 : sum / static_cast<double>(top.size());
}

// The result file holds 9 significant digits, "koosurf.t" the levels to 1e-6 m.
constexpr double kDigits = 1e-7;
constexpr double kLevelDigits = 1.01e-6;

struct WindCase {
  const char* name;
  const char* wind_bed;    // the bed's wind and drag law
  const char* wind_image;  // its mirror image's; none: the bed is its own mirror image
};

class WindMirrorField : public ::testing::TestWithParam<WindCase> {};

TEST_P(WindMirrorField, BedAndItsMirrorImageEndMirrored) {
  const WindCase& w = GetParam();
  if (w.wind_image == nullptr) {
    // 6 points across: the middle column 4 is the reference and its own mirror image.
    const std::string dir = RunChannel(6, true, false, 4, w.wind_bed);
    double share = 1.0;
    mirror_pair::LargestMirrorDifference(w.name, dir, dir, kWidth, 1e-6, &share);
    EXPECT_LT(share, kDigits) << w.name;
    EXPECT_LE(MirrorLevels(dir, dir, 6), kLevelDigits) << w.name;
  } else {
    // 5 points across: the reference column 3 of the bed is column 4 of its image.
    const std::string bed = RunChannel(5, false, false, 3, w.wind_bed);
    const std::string image = RunChannel(5, false, true, 4, w.wind_image);
    double share = 1.0;
    mirror_pair::LargestMirrorDifference(w.name, bed, image, kWidth, 1e-6, &share);
    EXPECT_LT(share, kDigits) << w.name;
    EXPECT_LE(MirrorLevels(bed, image, 5), kLevelDigits) << w.name;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Winds, WindMirrorField,
    ::testing::Values(WindCase{"along_on_its_own_image", "F 52 5 1 0\nF 73 1\n", nullptr},
                      WindCase{"across_on_the_bed_and_opposite_on_its_image", "F 52 5 0 1\nF 73 2\n",
                               "F 52 5 0 -1\nF 73 2\n"}),
    [](const ::testing::TestParamInfo<WindCase>& i) { return std::string(i.param.name); });

// The channel along x and the same channel turned a quarter round (along +y) under the wind
// turned with it: the fields at the turned cell centres, the velocities turned (u along x of
// the first, v of the turned), within 1e-6 of the mean speed (the turned plan's centres and
// areas round otherwise); the levels at every grid point alike. A wind taken along the grid
// lines, or an angle measured from them, is the same on both and breaks this.
struct TurnedCase {
  const char* name;
  const char* wind;         // along x
  const char* wind_turned;  // the same turned a quarter round
};

class WindTurnedChannel : public ::testing::TestWithParam<TurnedCase> {};

TEST_P(WindTurnedChannel, EndsAsTheChannelAlongX) {
  const TurnedCase& w = GetParam();
  const std::string plain = RunChannel(5, false, false, 3, w.wind);
  const std::string turned = RunChannel(5, false, false, 3, w.wind_turned, true);
  // The point (x, y) of the channel along x lies at (width - y, x) of the turned one, its (u, v) there (v, -u).
  const double share = mirror_pair::LargestMovedDifference(
      plain, turned, 1e-6,
      [](const std::array<double, 3>& p) { return std::array<double, 3>{kWidth - p[1], p[0], p[2]}; },
      [](const std::array<double, 3>& v) { return std::array<double, 3>{v[1], -v[0], v[2]}; });
  std::printf("%s: largest difference from the turned channel %.2e of the mean speed\n", w.name, share);
  EXPECT_LT(share, 1e-6) << w.name;
  const auto la = Levels(plain), lb = Levels(turned);
  ASSERT_EQ(la.size(), lb.size());
  double level = 0.0;
  for (const auto& [point, z] : la) level = std::max(level, std::fabs(lb.at(point) - z));
  EXPECT_LE(level, kLevelDigits) << w.name;
}

INSTANTIATE_TEST_SUITE_P(Winds, WindTurnedChannel,
                         ::testing::Values(TurnedCase{"along", "F 52 5 1 0\nF 73 1\n", "F 52 5 0 1\nF 73 1\n"},
                                           TurnedCase{"across", "F 52 5 0 1\nF 73 2\n", "F 52 5 -1 0\nF 73 2\n"}),
                         [](const ::testing::TestParamInfo<TurnedCase>& i) { return std::string(i.param.name); });

// A wind towards +y over the channel that is its own mirror image: the surface water runs
// towards +y (the mean v of the top cells above zero), the water stands higher at the bank of
// y = 6 m than at y = 0 (the wind's set-up: the stress 0.0012 x 1.1 x 25 = 0.033 N/m2 over
// 0.8 m of water tilts the surface by 0.033 / (9810 x 0.8) = 4.2e-6, 2.5e-5 m over the 6 m,
// more over the shallower banks of the trough), and the field is no longer its own mirror image.
TEST(WindAcross, DrivesTheSurfaceWaterDownWind) {
  const std::string dir = RunChannel(6, true, false, 4, "F 52 5 0 1\nF 73 1\n");
  EXPECT_GT(TopCellsMeanV(dir), 1e-4);
  const auto z = Levels(dir);
  for (int i = 2; i <= 9; ++i) EXPECT_GT(z.at({i, 6}), z.at({i, 1}) + 1e-5) << "grid line i = " << i;
  double share = 0.0;
  // (its levels stand up to 0.2 mm from their mirror images: cells matched within 1 mm)
  mirror_pair::LargestMirrorDifference("across_on_its_own_image", dir, dir, kWidth, 1e-3, &share);
  EXPECT_GT(share, 1e-3);
}

}  // namespace
