// The transient level methods keep what every right answer keeps: a channel and its mirror
// images give mirrored levels, and a run of 2N time steps ends where N steps, a restart (task R
// from "result.end" and "bedres.t") and N steps more end.
//
// The channel: 12 x 6 grid points 10 m x 2 m apart, bed slope 1/1000, a pool 0.3 m deeper on the
// lines j = 2 and 3 from i = 5 to 7, a bank line 0.4 m up and a dry one 1.2 m up (j = 5 and 6),
// 5 m3/s in and out, started 1 m deep over the deepest line, 0.9 s steps of 25 inner iterations
// with the solver lines of cases/channel. The images: mirrored across the centre line (the bank
// on the other side, the lines across met from the other bank), and across the middle section
// with the discharge groups changed over (the flow runs from the last grid line to the first).
// Every level of "koosurf.t" within 0.1 mm of the mirrored one and of the uninterrupted run's.
//
// The levels hung on the order in which lists and loops met the grid points: the F 353
// boundary rule of the side listed last set a point two sides share (F 36 13: the mirror across
// the centre line 7.9 mm off after 30 s), the depth cap of F 403 read the depths the columns
// met before had left (F 36 15: the mirror across the middle section 1.7 mm off after 60 s),
// and the alternation removal gave its water back in equal shares to points that hardly moved,
// so the last digits of the flow shifted every moved point (F 36 16: the restart 0.33 mm off
// after 30 s).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/batch.h"
#include "end_levels.h"
#include "pool_bank_channel.h"

namespace {

// The channel's grid point that point (i, j) of an image stands for.
int SourceI(int i, bool alongI) { return alongI ? kNi + 1 - i : i; }
int SourceJ(int j, bool acrossJ) { return acrossJ ? kNj + 1 - j : j; }

std::string Koosurf(bool alongI, bool acrossJ) {
  std::string text;
  char line[160];
  for (int i = 1; i <= kNi; ++i)
    for (int j = 1; j <= kNj; ++j) {
      const int a = SourceI(i, alongI), b = SourceJ(j, acrossJ);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * 10.0, (j - 1) * 2.0, Bed(a, b),
                    Bed(a, 1) + 1.0);
      text += line;
    }
  return text;
}

// Changes the discharge groups 1 and 2 of an "unstruc" over (records of a head line, a line of
// surfaces and one line per plan point), keeping group 1 the inflow.
std::string SwapGroups(const std::string& unstruc) {
  std::vector<std::string> lines = TextLines(unstruc);
  std::vector<size_t> heads;
  for (size_t n = 0; n < lines.size() && heads.size() < 2; ++n) {
    std::istringstream in(lines[n]);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() == 9 && words[4] == "999") heads.push_back(n);
  }
  if (heads.size() != 2) return "";
  auto length = [&](size_t n) {
    std::istringstream in(lines[n]);
    int v[7] = {};
    for (int& x : v) in >> x;
    return static_cast<size_t>(2 + v[6]);
  };
  const size_t a = heads[0], la = length(a), b = heads[1], lb = length(b);
  std::vector<std::string> ga(lines.begin() + a, lines.begin() + a + la), gb(lines.begin() + b, lines.begin() + b + lb);
  std::swap(ga[0][0], gb[0][0]);  // the inflow flags, one digit each
  std::vector<std::string> out(lines.begin(), lines.begin() + a);
  out.insert(out.end(), gb.begin(), gb.end());
  out.insert(out.end(), lines.begin() + a + la, lines.begin() + b);
  out.insert(out.end(), ga.begin(), ga.end());
  out.insert(out.end(), lines.begin() + b + lb, lines.end());
  return JoinedLines(out);
}

std::string Control(const char* tasks, const char* method, int steps, bool alongI, bool acrossJ) {
  char text[600];
  std::snprintf(text, sizeof text,
                "T mirror and restart\nG 1 %d %d 6 1\nW 1 50\nF 70 1\nF 237 1 5\nF 237 2 5\nF 91 %d %d\nK 1 %d 20\n"
                "F 33 0.9 25\nF 2 %s\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 5 0 0 0 1 0 0\n%s",
                kNi + 2, kNj + 2, alongI ? 2 : kNi, acrossJ ? kNj - 1 : 3, steps, tasks, method);
  return text;
}

// A case folder with the grid of an image generated ("unstruc"), its groups changed over for
// the image along the channel.
std::string GridCase(bool alongI, bool acrossJ) {
  const std::string dir = MakeTempCase("mirror_restart");
  WriteFile(dir + "/koosurf", Koosurf(alongI, acrossJ));
  char text[200];
  std::snprintf(text, sizeof text, "T grid\nG 1 %d %d 6 1\nF 70 1\nF 314 1 1\nF 237 1 5\nF 237 2 5\nF 2 YHX\n", kNi + 2,
                kNj + 2);
  WriteFile(dir + "/control", text);
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1000);
  if (alongI) {
    const std::string swapped = SwapGroups(ReadFile(dir + "/unstruc"));
    EXPECT_FALSE(swapped.empty()) << "the discharge groups of the grid file were not found";
    WriteFile(dir + "/unstruc", swapped);
  }
  return dir;
}

using Levels = std::map<std::pair<int, int>, std::pair<double, double>>;

Levels RunWhole(const char* method, int steps, bool alongI, bool acrossJ) {
  const std::string dir = GridCase(alongI, acrossJ);
  WriteFile(dir + "/control", Control("UWMHX", method, steps, alongI, acrossJ));
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  return EndLevels(dir);
}

Levels RunInHalves(const char* method, int steps) {
  const std::string dir = GridCase(false, false);
  WriteFile(dir + "/control", Control("UWMX", method, steps / 2, false, false));
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  WriteFile(dir + "/result", ReadFile(dir + "/result.end"));
  WriteFile(dir + "/bedres", ReadFile(dir + "/bedres.t"));
  WriteFile(dir + "/control", Control("URWMHX", method, steps - steps / 2, false, false));
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  return EndLevels(dir);
}

// Every wet point's level of `image` against the channel's level at the point it stands for.
void ExpectLevelsAlike(const Levels& channel, const Levels& image, bool alongI, bool acrossJ, const char* what) {
  ASSERT_EQ(channel.size(), static_cast<size_t>(kNi * kNj)) << what;
  ASSERT_EQ(image.size(), channel.size()) << what;
  int wet = 0;
  for (const auto& [ij, level] : image) {
    const auto& source = channel.at({SourceI(ij.first, alongI), SourceJ(ij.second, acrossJ)});
    if (!(level.second > level.first) && !(source.second > source.first)) continue;
    ++wet;
    EXPECT_NEAR(level.second, source.second, 1e-4) << what << " at " << ij.first << " " << ij.second;
  }
  EXPECT_GE(wet, kNi * (kNj - 1)) << what;
}

struct SymmetryRow {
  const char* name;
  const char* method;
  int steps;
};

const SymmetryRow kRows[] = {
    {"Velocity13", "F 36 13\n", 30},
    {"Mixed15", "F 36 15\n", 60},
    {"Continuity16", "F 36 16\n", 30},
};

void PrintTo(const SymmetryRow& row, std::ostream* os) { *os << row.name; }

class MirrorAndRestart : public ::testing::TestWithParam<SymmetryRow> {};

TEST_P(MirrorAndRestart, LevelsKeepTheChannelsSymmetries) {
  const SymmetryRow& row = GetParam();
  const Levels channel = RunWhole(row.method, row.steps, false, false);
  ExpectLevelsAlike(channel, RunWhole(row.method, row.steps, false, true), false, true, "mirrored across the centre line");
  ExpectLevelsAlike(channel, RunWhole(row.method, row.steps, true, false), true, false, "mirrored along the channel");
  ExpectLevelsAlike(channel, RunInHalves(row.method, row.steps), false, false, "restarted halfway");
}

INSTANTIATE_TEST_SUITE_P(SurfaceCells, MirrorAndRestart, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<SymmetryRow>& info) { return std::string(info.param.name); });

}  // namespace
