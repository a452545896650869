// The depth-averaged drivers on beds that are not symmetric across the channel, each run
// against its mirror image (y -> 4 m - y, the same grid): a channel 50 m x 4 m (26 x 9 points
// at 2 m x 0.5 m, 1.1 m3/s) with a bank rising 0.55 m per metre over its last 2 m (its last
// grid line above the water), the same with a bank of 0.3 m per metre that stays wet, and a
// channel tilted 0.1 m per metre across.
// F 68 1: every cell lies within 1e-3 of the mean speed of its mirror cell. Before, the 3D
// phase scaled each column's profile to its column cell's depth mean even where the profile
// held a lateral circulation (V of both signs over the depth, the mean near 0): the scaling
// amplified the circulation, which grew near the outlet of the dry-bank mirror to 0.12 m/s
// (38 % of the mean speed) while the original stayed at 0.002 m/s.
// F 68 3 wrote every face flux of "result.end" as 0; now its sections carry the discharge
// through the face fluxes, and a restart from the file comes back to the same field. Both
// drivers name an F 36 they do not apply and end with the verdict line.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "common/batch.h"

namespace {

constexpr int kNi = 26, kNj = 9;
constexpr double kDx = 2.0, kDy = 0.5, kWidth = (kNj - 1) * kDy;
constexpr double kDischarge = 1100.0;  // kg/s

struct Bed {
  const char* name;
  double (*z)(double x, double y);
};

const Bed kBeds[] = {
    {"dry_bank", [](double x, double y) { return 9.2 - 0.0005 * x + (y > 2.0 ? 0.55 * (y - 2.0) : 0.0); }},
    {"wet_bank", [](double x, double y) { return 9.2 - 0.0005 * x + (y > 2.5 ? 0.3 * (y - 2.5) : 0.0); }},
    {"tilted", [](double x, double y) { return 9.2 - 0.0005 * x + 0.1 * y; }},
};

std::string Koosurf(const Bed& bed, bool mirror) {
  std::string text;
  char line[160];
  for (int i = 1; i <= kNi; ++i)
    for (int j = 1; j <= kNj; ++j) {
      const double x = kDx * (i - 1), y = kDy * (j - 1);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.0\n", i, j, x, y, bed.z(x, mirror ? kWidth - y : y));
      text += line;
    }
  return text;
}

std::string Control(int driver, int steps, const std::string& tasks, const std::string& extra = "") {
  char text[400];
  std::snprintf(text, sizeof text,
                "G 1 %d %d 10 1\nF 2 %s\nF 314 1 1\nF 237 1 1.1\nF 237 2 1.1\nW 1 40\nK 1 %d\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 68 %d\n",
                kNi + 2, kNj + 2, tasks.c_str(), steps, driver);
  return text + extra;
}

// The grid as task H writes it: cell centres, the east face of every cell, the first cell of
// every surface.
struct Grid {
  std::vector<std::array<double, 3>> centre;  // by cell, element 0 unused
  std::vector<int> east;
  std::vector<int> first_cell;  // by surface
};

Grid ReadGrid(const std::string& path) {
  std::istringstream in(ReadFile(path));
  int format = 0, cells = 0, surfaces = 0, blocks = 0, connections = 0, pairs = 0, nest = 0, points = 0;
  in >> format >> cells >> surfaces >> blocks >> connections >> pairs >> nest >> points;
  std::vector<std::array<double, 3>> p(static_cast<size_t>(points) + 1);
  for (int k = 1; k <= points; ++k) in >> p[k][0] >> p[k][1] >> p[k][2];
  Grid g;
  g.centre.assign(static_cast<size_t>(cells) + 1, {0.0, 0.0, 0.0});
  g.east.assign(static_cast<size_t>(cells) + 1, 0);
  for (int c = 1; c <= cells; ++c) {
    int r[20];
    for (int& v : r) in >> v;
    for (int k = 0; k < 8; ++k)
      for (int a = 0; a < 3; ++a) g.centre[c][a] += p[r[k]][a] / 8.0;
    g.east[c] = r[9];
  }
  g.first_cell.assign(static_cast<size_t>(surfaces) + 1, 0);
  for (int s = 1; s <= surfaces; ++s) {
    int r[6];
    for (int& v : r) in >> v;
    g.first_cell[s] = r[4];
  }
  return g;
}

std::map<int, double> ResultFluxes(const std::string& path) {
  std::map<int, double> flux;
  std::istringstream in(ReadFile(path));
  std::string line;
  while (std::getline(in, line)) {
    int s = 0;
    double f = 0.0;
    if (std::sscanf(line.c_str(), "F %d %lf", &s, &f) == 2) flux[s] = f;
  }
  return flux;
}

double MeanSpeed(const std::map<int, std::vector<double>>& cells) {
  double sum = 0.0;
  for (const auto& [c, v] : cells) sum += std::hypot(v[0], v[1]);
  return cells.empty() ? 0.0 : sum / cells.size();
}

// The largest difference of U, V, W between two fields of one grid, over the mean speed.
double LargestDifference(const std::map<int, std::vector<double>>& a, const std::map<int, std::vector<double>>& b) {
  double worst = 0.0;
  for (const auto& [c, v] : a) {
    const auto it = b.find(c);
    if (it == b.end()) return 1e30;
    for (int k = 0; k < 3; ++k) worst = std::max(worst, std::fabs(v[k] - it->second[k]));
  }
  return worst / MeanSpeed(a);
}

std::string RunCase(const std::string& name, const Bed& bed, bool mirror, const std::string& control, int* code) {
  const std::string dir = MakeTempCase(name);
  WriteFile(dir + "/koosurf", Koosurf(bed, mirror));
  WriteFile(dir + "/control", control);
  *code = RunBatch(dir);
  return dir;
}

// The run of a bed (a) against the run of its mirror image (b): the largest difference of a
// cell from its mirror cell over the mean speed, printed; every cell within `limit` (1e-3).
void ExpectMirrorImages(const char* name, const std::string& a, const std::string& b, double limit = 1e-3) {
  const Grid ga = ReadGrid(a + "/unstruc"), gb = ReadGrid(b + "/unstruc");
  const auto ra = ResultCellValues(a + "/result.end"), rb = ResultCellValues(b + "/result.end");
  ASSERT_EQ(ga.centre.size(), gb.centre.size());
  ASSERT_EQ(ra.size() + 1, ga.centre.size());
  // The mirror cell of a cell: the cell of the other grid whose centre is its mirror point.
  auto mirror_of = [&](size_t c) {
    for (size_t m = 1; m < gb.centre.size(); ++m)
      if (std::fabs(gb.centre[m][0] - ga.centre[c][0]) < 1e-6 && std::fabs(kWidth - gb.centre[m][1] - ga.centre[c][1]) < 1e-6 &&
          std::fabs(gb.centre[m][2] - ga.centre[c][2]) < 1e-6)
        return static_cast<int>(m);
    return 0;
  };
  const double mean = MeanSpeed(ra);
  double worst = 0.0;
  int off = 0, worst_cell = 0;
  for (size_t c = 1; c < ga.centre.size(); ++c) {
    const int mc = mirror_of(c);
    ASSERT_GT(mc, 0) << "cell " << c << " has no mirror cell";
    const std::vector<double>& u = ra.at(static_cast<int>(c));
    const std::vector<double>& m = rb.at(mc);
    const double d = std::max({std::fabs(u[0] - m[0]), std::fabs(u[1] + m[1]), std::fabs(u[2] - m[2])}) / mean;
    if (d > limit) ++off;
    if (d > worst) {
      worst = d;
      worst_cell = static_cast<int>(c);
    }
  }
  std::printf("%s: %zu cells, mean speed %.4f m/s, largest mirror difference %.2e of it (cell %d), %d cells above %.0e\n",
              name, ra.size(), mean, worst, worst_cell, off, limit);
  EXPECT_EQ(off, 0) << "largest " << worst << " of the mean speed in cell " << worst_cell;
}

class DepthAveragedMirror : public ::testing::TestWithParam<int> {};

TEST_P(DepthAveragedMirror, HydrostaticFieldIsTheMirrorImage) {
  const Bed& bed = kBeds[GetParam()];
  const std::string control = Control(1, 200, "YWHX");
  int code_a = 0, code_b = 0;
  const std::string a = RunCase("mirror-a", bed, false, control, &code_a);
  const std::string b = RunCase("mirror-b", bed, true, control, &code_b);
  ASSERT_EQ(code_a, 0) << Tail(a + "/boogie", 1500);
  ASSERT_EQ(code_b, 0) << Tail(b + "/boogie", 1500);
  ExpectMirrorImages(bed.name, a, b);
}

INSTANTIATE_TEST_SUITE_P(Beds, DepthAveragedMirror, ::testing::Range(0, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kBeds[info.param].name); });

// Beds on which the 3D phase of F 68 1 did not settle, or settled on a state that kept the
// mark of the sweep order: a sill 0.6 m high over the half of the width at y < 2 m (x 18 to
// 22 m), a sill 0.5 m high over y < 2.5 m (x 16 to 20 m), and a hump 0.6 m high (a Gaussian
// 3 m long and 0.8 m wide at x = 24 m, y = 1 m) beside the dry bank. Before, the first two
// ended "Solution not converged" after 300 outer steps, the sides of a few columns taking
// two fluxes in turn, 3.3e-3 and 6.7e-3 of the mean speed from their mirror images, and the
// third converged 1.4e-3 from its image.
const Bed kSettleBeds[] = {
    {"half_sill", [](double x, double y) { return 9.2 - 0.0005 * x + (x >= 18.0 && x <= 22.0 && y < 2.0 ? 0.6 : 0.0); }},
    {"wide_sill", [](double x, double y) { return 9.2 - 0.0005 * x + (x >= 16.0 && x <= 20.0 && y < 2.5 ? 0.5 : 0.0); }},
    {"hump_by_bank",
     [](double x, double y) {
       return 9.2 - 0.0005 * x + (y > 2.5 ? 0.55 * (y - 2.5) : 0.0) +
              0.6 * std::exp(-((x - 24.0) * (x - 24.0) / 9.0 + (y - 1.0) * (y - 1.0) / 0.6));
     }},
};

class HydrostaticSettles : public ::testing::TestWithParam<int> {};

TEST_P(HydrostaticSettles, ConvergesToTheMirrorImage) {
  const Bed& bed = kSettleBeds[GetParam()];
  const std::string control = Control(1, 300, "YWHX");
  int code_a = 0, code_b = 0;
  const std::string a = RunCase("settle-a", bed, false, control, &code_a);
  const std::string b = RunCase("settle-b", bed, true, control, &code_b);
  ASSERT_EQ(code_a, 0) << Tail(a + "/boogie", 1500);
  ASSERT_EQ(code_b, 0) << Tail(b + "/boogie", 1500);
  for (const std::string& dir : {a, b})
    EXPECT_NE(ReadFile(dir + "/boogie").find("Solution converged\n"), std::string::npos) << Tail(dir + "/boogie", 600);
  ExpectMirrorImages(bed.name, a, b);
}

INSTANTIATE_TEST_SUITE_P(Beds, HydrostaticSettles, ::testing::Range(0, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kSettleBeds[info.param].name); });

class DepthAveragedResult : public ::testing::TestWithParam<int> {};

// The dry-bank channel with F 36 2 (which neither driver applies): the line that says so,
// the verdict, every section between inlet and outlet carrying the discharge through the
// face fluxes of "result.end", and a restart from that file ending at the same field.
TEST_P(DepthAveragedResult, CarriesTheDischargeAndRestarts) {
  const int driver = GetParam();
  const Bed& bed = kBeds[0];
  const std::string surface = "F 36 2\nG 6 0 0 2\n";
  int code = 0;
  const std::string dir = RunCase("da-result", bed, false, Control(driver, 200, "YWHX", surface), &code);
  ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("F 36 (free surface) is not used by this driver\n"), std::string::npos);
  EXPECT_NE(log.find("Solution converged\n"), std::string::npos) << Tail(dir + "/boogie", 1500);

  const Grid g = ReadGrid(dir + "/unstruc");
  const auto flux = ResultFluxes(dir + "/result.end");
  // Sections by the x of the cell centres; the last one is the outlet, whose faces are the
  // outflow boundary (carried by the outflow condition, not by a face flux).
  std::map<long, double> section;
  for (size_t c = 1; c < g.centre.size(); ++c) {
    const int e = g.east[c];
    if (e < 1 || !flux.count(e)) continue;
    section[std::lround(g.centre[c][0] * 1000.0)] += (g.first_cell[e] == static_cast<int>(c) ? 1.0 : -1.0) * flux.at(e);
  }
  ASSERT_EQ(section.size(), static_cast<size_t>(kNi - 1));
  section.erase(std::prev(section.end()));
  double worst = 0.0;
  for (const auto& [x, q] : section) worst = std::max(worst, std::fabs(q / kDischarge - 1.0));
  std::printf("F 68 %d: %zu sections, largest discharge error through the face fluxes %.2e\n", driver, section.size(),
              worst);
  EXPECT_LT(worst, 1e-3);

  // The restart: the same case from "result" (task R) goes back to the field it was written with.
  WriteFile(dir + "/result", ReadFile(dir + "/result.end"));
  const auto first = ResultCellValues(dir + "/result.end");
  WriteFile(dir + "/control", Control(driver, 20, "YRWX", surface));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  const double moved = LargestDifference(first, ResultCellValues(dir + "/result.end"));
  std::printf("F 68 %d: restart within %.2e of the mean speed of the field it started from\n", driver, moved);
  EXPECT_LT(moved, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Drivers, DepthAveragedResult, ::testing::Values(1, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return "F68_" + std::to_string(info.param); });

// Dry lines that end in the channel: three grid points of the line x = 16 m dry from the bank
// (y <= 1 m, 1 cm above the water), and four points of the line y = 1.5 m dry along the flow
// (x 20 to 26 m), an island one grid line wide. The sides of the columns along such a line
// have no area. The column block kept them as links, so the column behind the dry line took
// the pressure of the column in front of it: the depth-averaged equations had a family of
// solutions there, and a run ended on the member its sweep order led to, every residual
// below 1e-13. Before, on the stub the images lay 9.8e-3 (F 68 3) and 1.5e-2 (F 68 1) of the
// mean speed apart, and two threads ended 1.8e-3 (F 68 3, stub), 3.1e-3 (F 68 3, island) and
// 3.3e-3 (F 68 1, island) from the serial run. Now every image lies within 1e-3 of its
// mirror, and so does the two-thread run. F 68 1 on the stub kept 2.0e-3 between the threads
// while each 3D phase took the new face fluxes whole; passed on in part, 3.9e-4 (the images
// 1.0e-4 apart).
const Bed kDryLineBeds[] = {
    {"stub_from_bank", [](double x, double y) { return std::fabs(x - 16.0) < 1e-9 && y <= 1.0 + 1e-9 ? 10.01 : 9.2 - 0.0005 * x; }},
    {"island_line",
     [](double x, double y) {
       return std::fabs(y - 1.5) < 1e-9 && x >= 20.0 - 1e-9 && x <= 26.0 + 1e-9 ? 10.01 : 9.2 - 0.0005 * x;
     }},
};

struct DryLineRow {
  int bed;
  int driver;
  bool threads;  // the two-thread run is held to 1e-3 of the serial one
  int steps;     // enough for the run to settle (F 68 1's 3D phase takes a change back slowly)
};
const DryLineRow kDryLineRows[] = {{0, 3, true, 200}, {0, 1, true, 400}, {1, 3, true, 200}, {1, 1, true, 400}};

class DryLineFamily : public ::testing::TestWithParam<int> {};

TEST_P(DryLineFamily, OneFieldWhateverTheSweepOrder) {
  const DryLineRow& row = kDryLineRows[GetParam()];
  const Bed& bed = kDryLineBeds[row.bed];
  int code_a = 0, code_t = 0, code_b = 0;
  const std::string a = RunCase("dryline-a", bed, false, Control(row.driver, row.steps, "YWHX"), &code_a);
  const std::string t = RunCase("dryline-t", bed, false, Control(row.driver, row.steps, "YWHX", "F 206 2\n"), &code_t);
  const std::string b = RunCase("dryline-b", bed, true, Control(row.driver, row.steps, "YWHX"), &code_b);
  for (const auto& [dir, code] : {std::pair{a, code_a}, std::pair{t, code_t}, std::pair{b, code_b}}) {
    ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
    EXPECT_NE(ReadFile(dir + "/boogie").find("Solution converged\n"), std::string::npos) << Tail(dir + "/boogie", 600);
  }
  const double threads = LargestDifference(ResultCellValues(a + "/result.end"), ResultCellValues(t + "/result.end"));
  std::printf("%s, F 68 %d: two threads within %.2e of the mean speed of the serial run\n", bed.name, row.driver,
              threads);
  if (row.threads) {
    EXPECT_LT(threads, 1e-3);
  }
  ExpectMirrorImages(bed.name, a, b);
}

INSTANTIATE_TEST_SUITE_P(Beds, DryLineFamily, ::testing::Range(0, 4), [](const ::testing::TestParamInfo<int>& info) {
  const DryLineRow& row = kDryLineRows[info.param];
  return std::string(kDryLineBeds[row.bed].name) + "_F68_" + std::to_string(row.driver);
});

// The depth-averaged driver alone (F 68 3) on beds whose column block leaves the field a little
// free (the lee of a dry line; the same with a dry point in the channel; a dry line along the
// flow): the linear sweeps take the column cells line by line across the flow from both banks
// at once, so a bed and its mirror image are swept as mirror images of each other, and the
// column cells are swept in one thread whatever F 206 says. Each run converges (every residual
// below 1e-13), and its mirror image and its run on two threads lie within 1e-9 of the mean
// speed of it. Before, the sweeps ran across the channel from the first grid line j, a bed and
// its mirror image from opposite banks, and each settled on a field of its own: the images lay
// 4.5e-4, 7.8e-4 and 5.6e-4 apart and the two-thread runs 7.6e-4, 1.2e-3 and 7.8e-4 from the
// serial ones.
const Bed kSweepOrderBeds[] = {
    kDryLineBeds[0],
    {"stub_and_point",
     [](double x, double y) {
       const bool stub = std::fabs(x - 16.0) < 1e-9 && y <= 1.0 + 1e-9;
       const bool point = std::fabs(x - 24.0) < 1e-9 && std::fabs(y - 2.5) < 1e-9;
       return stub || point ? 10.01 : 9.2 - 0.0005 * x;
     }},
    kDryLineBeds[1],
};

class ColumnSweepOrder : public ::testing::TestWithParam<int> {};

TEST_P(ColumnSweepOrder, MirrorImageAndThreadsGiveTheSameField) {
  const Bed& bed = kSweepOrderBeds[GetParam()];
  int code_a = 0, code_t = 0, code_b = 0;
  const std::string a = RunCase("order-a", bed, false, Control(3, 100, "YWHX"), &code_a);
  const std::string t = RunCase("order-t", bed, false, Control(3, 100, "YWHX", "F 206 2\n"), &code_t);
  const std::string b = RunCase("order-b", bed, true, Control(3, 100, "YWHX"), &code_b);
  for (const auto& [dir, code] : {std::pair{a, code_a}, std::pair{t, code_t}, std::pair{b, code_b}}) {
    ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
    EXPECT_NE(ReadFile(dir + "/boogie").find("Solution converged\n"), std::string::npos) << Tail(dir + "/boogie", 600);
  }
  const double threads = LargestDifference(ResultCellValues(a + "/result.end"), ResultCellValues(t + "/result.end"));
  std::printf("%s, F 68 3: two threads within %.2e of the mean speed of the serial run\n", bed.name, threads);
  EXPECT_LT(threads, 1e-9);
  ExpectMirrorImages(bed.name, a, b, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Beds, ColumnSweepOrder, ::testing::Range(0, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kSweepOrderBeds[info.param].name); });

// F 68 1 says "Solution converged" only where its 3D field is within 1e-3 of the mean speed
// of its settled state, the same run given 800 outer steps. Its 3D phase takes a change back
// by some 2.6 % per outer step on the stub from the bank, and the run of 200 steps, whose
// last step changed the velocities by 3e-4 of the mean speed, was called converged 1.1e-2 of
// it from the settled field; after 400 steps it is converged and within 1e-3.
struct VerdictRow {
  const char* name;
  int bed;
  int steps;
};
const VerdictRow kVerdictRows[] = {{"stub_200_steps", 0, 200}, {"stub_400_steps", 0, 400}, {"line_200_steps", 1, 200}};

class HydrostaticVerdict : public ::testing::TestWithParam<int> {};

TEST_P(HydrostaticVerdict, ConvergedOnlyNearTheSettledField) {
  const VerdictRow& row = kVerdictRows[GetParam()];
  const Bed& bed = kDryLineBeds[row.bed];
  int code = 0, code_settled = 0;
  const std::string dir = RunCase("verdict", bed, false, Control(1, row.steps, "YWHX"), &code);
  const std::string settled = RunCase("verdict-settled", bed, false, Control(1, 800, "YWHX"), &code_settled);
  ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
  ASSERT_EQ(code_settled, 0) << Tail(settled + "/boogie", 1500);
  ASSERT_NE(ReadFile(settled + "/boogie").find("Solution converged\n"), std::string::npos) << Tail(settled + "/boogie", 600);
  const double off = LargestDifference(ResultCellValues(settled + "/result.end"), ResultCellValues(dir + "/result.end"));
  const bool converged = ReadFile(dir + "/boogie").find("Solution converged\n") != std::string::npos;
  std::printf("%s: %s, %.2e of the mean speed from the settled field\n", row.name, converged ? "converged" : "not converged",
              off);
  if (converged) {
    EXPECT_LT(off, 1e-3) << Tail(dir + "/boogie", 600);
  } else {
    EXPECT_NE(ReadFile(dir + "/boogie").find("settled state"), std::string::npos) << Tail(dir + "/boogie", 600);
  }
  if (off < 1e-4) {
    EXPECT_TRUE(converged) << Tail(dir + "/boogie", 600);
  }
}

INSTANTIATE_TEST_SUITE_P(Beds, HydrostaticVerdict, ::testing::Range(0, 3),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kVerdictRows[info.param].name); });

// A converged run of F 68 3 continued from its own "result.end" stays where it is: its first
// iteration's residuals hold no more than the nine digits of the file leave, and its field is
// that of the run, and of the same run given the restart's iterations without a stop, within
// 1e-7 of the mean speed. Beds: the stub of three grid points 1 cm above the water from the
// bank, and a stub of five points 0.10 m above the water over half the width, its mirror image
// run as well (a bed whose cells beside the stub slope steeply across their columns). The
// column cells carried a vertical velocity that the pressure correction moved along their
// sloping axes and nothing took back, and that no file holds; and the restart made the column
// faces' fluxes again from the velocities, without their pressure-weighted part. Before, the
// restarts began with residuals of 7.8e-2 and 0.25 (U) and ended 4.8e-3 and 1.4e-2 of the
// mean speed from the field they started from.
//
// The same of F 68 1, whose column cells hold k and epsilon of their own while the 3D cells
// under them, all the file holds, hold the 3D phase's: the restart took the columns' volume
// means for the column cells and began with residuals U 0.21 and 0.60, k 1.6e2 and 9.2e2, as
// from a new start, and the tall stub's restart ended 5.2e-4 of the mean speed from where it
// started. Its 3D phase takes a change back by only some 2.6 % per outer step (it passes on a
// quarter of its new face fluxes), so what the nine digits of the file leave stands some 40
// times larger after the restart's 20 steps: held to 1e-6 of the mean speed (now 1.9e-7 and
// 5.2e-7, first residuals below 1e-7).
struct RestartRow {
  const char* name;
  Bed bed;
  bool mirror;  // the image run as well, and held to the bed's field
  int driver;   // F 68
  int steps;    // outer steps of the first run (the uninterrupted run makes 20 more)
  double moved; // the restart's field from the first run's and from the uninterrupted run's
};
const Bed kTallStub = {
    "tall_stub", [](double x, double y) { return std::fabs(x - 16.0) < 1e-9 && y <= 2.0 + 1e-9 ? 10.10 : 9.2 - 0.0005 * x; }};
const RestartRow kRestartRows[] = {
    {"stub_from_bank", kDryLineBeds[0], false, 3, 200, 1e-7},
    {"tall_stub", kTallStub, true, 3, 200, 1e-7},
    {"stub_from_bank_hydrostatic", kDryLineBeds[0], false, 1, 800, 1e-6},
    {"tall_stub_hydrostatic", kTallStub, true, 1, 800, 1e-6},
};

// The residuals of the first iteration the log reports ("Iter: 1, Resid: ...").
std::vector<double> FirstResiduals(const std::string& log) {
  const size_t at = log.find("Iter: 1, Resid:");
  std::vector<double> r;
  if (at == std::string::npos) return r;
  std::istringstream in(log.substr(at + 15, log.find('\n', at) - at - 15));
  double x = 0.0;
  while (in >> x) r.push_back(x);
  return r;
}

class ColumnRestart : public ::testing::TestWithParam<int> {};

TEST_P(ColumnRestart, StaysOnTheConvergedField) {
  const RestartRow& row = kRestartRows[GetParam()];
  std::vector<std::string> wholes;
  for (const bool mirror : {false, true}) {
    if (mirror && !row.mirror) continue;
    int code = 0, code_whole = 0;
    const std::string dir = RunCase("restart-first", row.bed, mirror, Control(row.driver, row.steps, "YWHX"), &code);
    const std::string whole = RunCase("restart-whole", row.bed, mirror, Control(row.driver, row.steps + 20, "YWHX"), &code_whole);
    ASSERT_EQ(code, 0) << Tail(dir + "/boogie", 1500);
    ASSERT_EQ(code_whole, 0) << Tail(whole + "/boogie", 1500);
    wholes.push_back(whole);
    ASSERT_NE(ReadFile(dir + "/boogie").find("Solution converged\n"), std::string::npos) << Tail(dir + "/boogie", 600);
    const auto first = ResultCellValues(dir + "/result.end");
    WriteFile(dir + "/result", ReadFile(dir + "/result.end"));
    WriteFile(dir + "/control", Control(row.driver, 20, "YRWX"));
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
    const std::vector<double> residuals = FirstResiduals(ReadFile(dir + "/boogie"));
    ASSERT_EQ(residuals.size(), 6u) << Tail(dir + "/boogie", 1500);
    const auto restarted = ResultCellValues(dir + "/result.end");
    const double moved = LargestDifference(first, restarted);
    const double against_whole = LargestDifference(ResultCellValues(whole + "/result.end"), restarted);
    std::printf("%s%s: restart's first residuals U %.2e V %.2e p %.2e k %.2e; %.2e of the mean speed from its "
                "start, %.2e from the uninterrupted run\n",
                row.name, mirror ? " (mirror)" : "", residuals[0], residuals[1], residuals[3], residuals[4], moved,
                against_whole);
    for (int e : {0, 1, 3, 4}) EXPECT_LT(residuals[e], 1e-5) << "equation " << e + 1;
    EXPECT_LT(moved, row.moved);
    EXPECT_LT(against_whole, row.moved);
  }
  if (wholes.size() == 2) ExpectMirrorImages(row.name, wholes[0], wholes[1], 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Beds, ColumnRestart, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kRestartRows[info.param].name); });

// A reach 60 m x 12 m (21 x 11 points at 3 m x 1.2 m, 5 m3/s, 1 m deep) with a diamond-shaped
// bar, dry over its middle, 24 m long and 4.8 m wide, off the centre line; the column at its
// downstream tip has three of its four corners dry. The column block's inner iterations swung
// in a two-iteration cycle there, the pressure-weighted part of the face fluxes beside the tip
// turning with the fluxes, until the faces take that part in part as a steady run should. F 68 3
// converges within 300 outer steps and continued from its own "result.end" stays (first
// residuals below 1e-5, the field within 1e-7 of the mean speed). Before, the residuals fell as
// 1/n only while the column cells' vertical velocity grew at the tip (k 4.1e-3 at step 300),
// and the continued run began at U 7.9e-2 and moved 9.9e-3 of the mean speed; with that
// velocity held at 0 and the face term taken whole, the residuals wandered (k 0.19 at step
// 300) and the continued run moved 0.17.
std::string BarKoosurf() {
  std::string text;
  char line[160];
  for (int i = 1; i <= 21; ++i)
    for (int j = 1; j <= 11; ++j) {
      const double x = 3.0 * (i - 1), y = 1.2 * (j - 1);
      const double r = std::fabs(x - 30.0) / 12.0 + std::fabs(y - 4.8) / 2.4;
      const double depth = r < 1.0 ? std::min(1.0, -0.3 + 1.3 * std::max(0.0, r - 0.6) / 0.4) : 1.0;
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.0\n", i, j, x, y, 10.0 - depth);
      text += line;
    }
  return text;
}

std::string BarControl(int steps, const char* tasks) {
  char text[300];
  std::snprintf(text, sizeof text,
                "G 1 23 13 8 1\nF 2 %s\nF 314 1 1\nF 237 1 5.0\nF 237 2 5.0\nW 1 50\nF 70 1\nK 1 %d\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nF 68 3\n",
                tasks, steps);
  return text;
}

TEST(BarTip, ConvergesBehindTheTipOfABarAndStays) {
  const std::string dir = MakeTempCase("bar-tip");
  WriteFile(dir + "/koosurf", BarKoosurf());
  WriteFile(dir + "/control", BarControl(300, "YWHX"));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  const std::string log = ReadFile(dir + "/boogie");
  const size_t last = log.rfind("Iter: 300, Resid:");
  ASSERT_NE(last, std::string::npos) << Tail(dir + "/boogie", 1500);
  std::printf("bar: %s", log.substr(last, log.find('\n', last) - last + 1).c_str());
  EXPECT_NE(log.find("Solution converged\n"), std::string::npos) << Tail(dir + "/boogie", 600);
  const auto first = ResultCellValues(dir + "/result.end");
  WriteFile(dir + "/result", ReadFile(dir + "/result.end"));
  WriteFile(dir + "/control", BarControl(20, "YRWX"));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1500);
  const std::vector<double> residuals = FirstResiduals(ReadFile(dir + "/boogie"));
  ASSERT_EQ(residuals.size(), 6u) << Tail(dir + "/boogie", 1500);
  const double moved = LargestDifference(first, ResultCellValues(dir + "/result.end"));
  std::printf("bar: restart's first residuals U %.2e p %.2e k %.2e; %.2e of the mean speed from its start\n",
              residuals[0], residuals[3], residuals[4], moved);
  for (int e : {0, 1, 3, 4}) EXPECT_LT(residuals[e], 1e-5) << "equation " << e + 1;
  EXPECT_LT(moved, 1e-7);
}

}  // namespace
