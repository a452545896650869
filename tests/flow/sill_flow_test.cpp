// Steady flow over a sill: one grid line, or two side by side, raised under the water across
// the whole width of a reach, or across its wetted width where its end rises dry onto a bank. Every run either ends before its first iteration with a message
// that names the sill, or stops after its last iteration naming the sill and what to do, with
// nothing written; or it ends 0 with a field that a right answer keeps: "Solution converged",
// every section carrying the inflow within 1e-3, the field the mirror image of the run on the
// mirrored bed within 1e-3 of the mean speed, and no column whose mean flow runs upstream (the
// default driver's converged fields over these sills have none).
//
// On a reach of 30 x 7 points at 2 m x 1 m, 0.63 m deep, with the line left under 0.22 of the
// depth the default driver, F 328 1 and F 152 1 ended 0 "not converged" after 300 iterations
// with the field 1.8 times the mean speed off its own mirror image (at 0.50, 4.6e-2; two lines
// at 0.15, 3.4); F 68 1 "converged" at 0.37 with 2.8e-3. Over a sill on a bank rising across the
// reach F 170 1 and the default driver ended 0 "not converged" at 0.40 (4.4e-3 and 6.6e-3 from
// the mirror image) and F 68 3 "converged" with six columns running upstream behind the sill.
// Over a sill whose last bank column stands dry F 114 1 ended 0 "not converged" with nine columns
// running upstream: that sill was not taken for one.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"

namespace {

constexpr double kWater = 10.0;

struct Reach {
  const char* name;
  int ni, nj;      // grid points
  double dx, dy;   // m
  int line;        // the (first) sill line
  double q;        // m3/s
  std::function<double(double x, double y)> bed;
  bool even = false;  // the sill raises every point of its line by the same height, dry ones too
  double Width() const { return (nj - 1) * dy; }
};

// The reach of 30 x 7 points, bed 9.4 m falling 1/1000, 4 cells a column.
Reach Straight() { return {"straight", 30, 7, 2.0, 1.0, 15, 1.0, [](double x, double) { return 9.4 - 0.001 * x; }}; }
// A bank rising 0.12 m per m across the reach: 26 x 9 points at 1.5 m x 0.6 m.
Reach Bank() {
  return {"bank", 26, 9, 1.5, 0.6, 13, 0.8, [](double x, double y) { return 9.3 - 0.001 * x + 0.12 * y; }};
}

// A flat reach of 25 x 9 points at 1.5 m x 0.875 m, 0.9 m deep, with a bank rising 0.6 m per m
// beyond 5 m across: its points beyond 6.5 m stand dry, and on the sill's line the last column
// of the bank stands dry where the lines beside it hold water.
Reach DryBank() {
  return {"dry bank", 25, 9, 1.5, 0.875, 13, 2.0,
          [](double, double y) { return 9.1 + (y > 5.0 ? 0.6 * (y - 5.0) : 0.0); }, true};
}

// The sill leaves `share` of the depth at its points (of the depth at the bank's foot where it is
// `even`); `mirror` mirrors the bed across the reach.
std::string Koosurf(const Reach& r, double share, int lines, bool mirror) {
  std::string text;
  for (int i = 1; i <= r.ni; ++i)
    for (int j = 1; j <= r.nj; ++j) {
      const double x = (i - 1) * r.dx, y = (j - 1) * r.dy;
      double b = r.bed(x, mirror ? r.Width() - y : y);
      if (i >= r.line && i < r.line + lines)
        b = r.even ? b + (1.0 - share) * (kWater - r.bed(x, 0.0)) : kWater - share * (kWater - b);
      char row[160];
      std::snprintf(row, sizeof row, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, y, b, kWater);
      text += row;
    }
  return text;
}

std::string Control(const Reach& r, const std::string& options) {
  char text[400];
  std::snprintf(text, sizeof text,
                "T sill\nG 1 %d %d 6 1\nF 2 YWHX\nF 314 1 1\nF 237 1 %.3f\nF 237 2 %.3f\nW 1 40\nK 1 300\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n",
                r.ni + 2, r.nj + 2, r.q, r.q);
  return text + options;
}

// Cell centres and east faces of an "unstruc", and the first cell of every surface.
struct Grid {
  std::vector<std::array<double, 3>> centre;  // by cell, element 0 unused
  std::vector<int> east;
  std::vector<int> first_cell;  // by surface
};

Grid ReadGrid(const std::string& path) {
  std::istringstream in(ReadFile(path));
  int format = 0, cells = 0, surfaces = 0, blocks = 0, connections = 0, pairs = 0, nest = 0, points = 0;
  in >> format >> cells >> surfaces >> blocks >> connections >> pairs >> nest >> points;
  std::vector<std::array<double, 3>> p(static_cast<size_t>(std::max(points, 0)) + 1);
  for (int k = 1; k <= points; ++k) in >> p[k][0] >> p[k][1] >> p[k][2];
  Grid g;
  g.centre.assign(static_cast<size_t>(std::max(cells, 0)) + 1, {0.0, 0.0, 0.0});
  g.east.assign(g.centre.size(), 0);
  for (int c = 1; c <= cells; ++c) {
    int r[20];
    for (int& v : r) in >> v;
    for (int k = 0; k < 8; ++k)
      for (int a = 0; a < 3; ++a) g.centre[c][a] += p[r[k]][a] / 8.0;
    g.east[c] = r[9];
  }
  g.first_cell.assign(static_cast<size_t>(std::max(surfaces, 0)) + 1, 0);
  for (int s = 1; s <= surfaces; ++s) {
    int r[6];
    for (int& v : r) in >> v;
    g.first_cell[s] = r[4];
  }
  return g;
}

std::map<int, double> Fluxes(const std::string& path) {
  std::map<int, double> flux;
  std::istringstream in(ReadFile(path));
  for (std::string line; std::getline(in, line);) {
    int s = 0;
    double f = 0.0;
    if (std::sscanf(line.c_str(), "F %d %lf", &s, &f) == 2) flux[s] = f;
  }
  return flux;
}

// The key of a plan position, to 1 mm.
long long Key(double v) { return std::llround(v * 1000.0); }

// Largest share by which a section (the east faces of a column line) misses the inflow.
double WorstSection(const Grid& g, const std::map<int, double>& flux, double q) {
  std::map<long long, double> section;
  const long long last = Key(std::max_element(g.centre.begin() + 1, g.centre.end(),
                                              [](const auto& a, const auto& b) { return a[0] < b[0]; })->at(0));
  for (size_t c = 1; c < g.centre.size(); ++c) {
    const long long x = Key(g.centre[c][0]);
    if (x == last) continue;  // the outflow faces
    const auto f = flux.find(g.east[c]);
    const double value = f == flux.end() ? 0.0 : f->second;
    section[x] += g.first_cell[g.east[c]] == static_cast<int>(c) ? value : -value;
  }
  double worst = 0.0;
  for (const auto& [x, sum] : section) worst = std::max(worst, std::fabs(sum - 1000.0 * q) / (1000.0 * q));
  return worst;
}

// Largest difference of a cell of run a from the mirror cell of run b, over a's mean speed.
double MirrorDifference(const Grid& ga, const std::map<int, std::vector<double>>& ra, const Grid& gb,
                        const std::map<int, std::vector<double>>& rb, double width) {
  std::map<std::array<long long, 3>, int> cell_b;
  for (size_t m = 1; m < gb.centre.size(); ++m)
    cell_b[{Key(gb.centre[m][0]), Key(width - gb.centre[m][1]), Key(gb.centre[m][2])}] = static_cast<int>(m);
  double mean = 0.0, worst = 0.0;
  for (const auto& [c, v] : ra) mean += std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  mean /= std::max<size_t>(ra.size(), 1);
  for (size_t c = 1; c < ga.centre.size(); ++c) {
    const auto m = cell_b.find({Key(ga.centre[c][0]), Key(ga.centre[c][1]), Key(ga.centre[c][2])});
    if (m == cell_b.end() || !ra.count(static_cast<int>(c)) || !rb.count(m->second)) return 1e30;
    const std::vector<double>& u = ra.at(static_cast<int>(c));
    const std::vector<double>& w = rb.at(m->second);
    worst = std::max({worst, std::fabs(u[0] - w[0]), std::fabs(u[1] + w[1]), std::fabs(u[2] - w[2])});
  }
  return worst / mean;
}

// Columns whose cells' mean u runs upstream.
int UpstreamColumns(const Grid& g, const std::map<int, std::vector<double>>& r) {
  std::map<std::pair<long long, long long>, std::pair<double, int>> columns;
  for (size_t c = 1; c < g.centre.size(); ++c) {
    auto& col = columns[{Key(g.centre[c][0]), Key(g.centre[c][1])}];
    col.first += r.count(static_cast<int>(c)) ? r.at(static_cast<int>(c))[0] : 0.0;
    col.second += 1;
  }
  int upstream = 0;
  for (const auto& [key, col] : columns) upstream += col.first < 0.0;
  return upstream;
}

struct SillRow {
  const char* name;
  int reach;            // 1 the reach with the bank, 2 the one with the dry bank (both run with their
                        // mirror images), else the straight one
  const char* options;  // the driver
  double share;         // of the depth left over the sill
  int lines;            // sill lines side by side
  bool runs;            // must end 0 with the field of a right answer
};

}  // namespace

TEST(SillFlow, EndsWithTheFlowOrNamesTheSill) {
  const SillRow rows[] = {
      {"default_0.22", false, "", 0.22, 1, false},
      {"alternative_0.22", false, "F 328 1\n", 0.22, 1, false},
      {"default_0.50", false, "", 0.50, 1, false},
      {"levels_0.50", false, "F 152 1\n", 0.50, 1, false},
      {"default_two_lines_0.15", false, "", 0.15, 2, false},
      {"hydrostatic_0.37", false, "F 68 1\n", 0.37, 1, false},
      {"depth_averaged_0.37", false, "F 68 3\n", 0.37, 1, false},
      {"bank_fast_0.40", true, "F 170 1\n", 0.40, 1, false},
      {"bank_default_0.40", true, "", 0.40, 1, false},
      {"bank_depth_averaged_0.40", true, "F 68 3\n", 0.40, 1, false},
      {"default_0.30", false, "", 0.30, 1, true},
      {"default_two_lines_0.30", false, "", 0.30, 2, true},
      {"fast_0.60", false, "F 170 1\n", 0.60, 1, true},
      {"depth_averaged_0.65", false, "F 68 3\n", 0.65, 1, true},
      {"bank_default_0.60", true, "", 0.60, 1, true},
      {"dry_bank_tilted_layers_0.44", 2, "F 114 1\n", 0.4 / 0.9, 1, false},
  };
  for (const SillRow& row : rows) {
    const bool bank = row.reach != 0;
    const Reach r = row.reach == 2 ? DryBank() : row.reach == 1 ? Bank() : Straight();
    const std::string name = std::string("sill_") + row.name;
    std::string dirs[2];
    int codes[2] = {0, 0};
    for (int image = 0; image < (bank ? 2 : 1); ++image) {
      dirs[image] = MakeTempCase(name + (image ? "_mirror" : ""));
      WriteFile(dirs[image] + "/koosurf", Koosurf(r, row.share, row.lines, image == 1));
      WriteFile(dirs[image] + "/control", Control(r, row.options));
      codes[image] = RunBatch(dirs[image]);
    }
    if (!bank) dirs[1] = dirs[0], codes[1] = codes[0];
    EXPECT_EQ(codes[0], codes[1]) << name;
    const std::string log = ReadFile(dirs[0] + "/boogie");
    char sill[64];
    if (row.lines == 1)
      std::snprintf(sill, sizeof sill, "grid line i = %d", r.line);
    else
      std::snprintf(sill, sizeof sill, "grid lines i = %d and %d", r.line, r.line + 1);
    if (codes[0] != 0) {
      EXPECT_FALSE(row.runs) << name << "\n" << Tail(dirs[0] + "/boogie", 1500);
      EXPECT_NE(log.find(sill), std::string::npos) << name << "\n" << Tail(dirs[0] + "/boogie", 1500);
      EXPECT_FALSE(FileExists(dirs[0] + "/result.end")) << name;
      if (log.find("Iter: 1,") == std::string::npos) {
        // Refused before the first iteration.
        EXPECT_EQ(codes[0], 1) << name;
        EXPECT_NE(log.find("of that, less than"), std::string::npos) << name << "\n" << Tail(dirs[0] + "/boogie", 1500);
      } else {
        // Stopped after the last one.
        EXPECT_EQ(codes[0], ExitStatus(-1)) << name;
        EXPECT_NE(log.find(std::string("did not converge in 300 iterations over the sill at ") + sill), std::string::npos)
            << name << "\n" << Tail(dirs[0] + "/boogie", 1500);
        EXPECT_NE(log.find("Lower the relaxation of the velocities (K 3 0.3 0.3 0.3 0.1 0.5 0.5)"), std::string::npos) << name;
      }
      continue;
    }
    EXPECT_NE(log.find("Solution converged"), std::string::npos) << name << "\n" << Tail(dirs[0] + "/boogie", 1500);
    const Grid ga = ReadGrid(dirs[0] + "/unstruc"), gb = ReadGrid(dirs[1] + "/unstruc");
    const auto ra = ResultCellValues(dirs[0] + "/result.end"), rb = ResultCellValues(dirs[1] + "/result.end");
    ASSERT_FALSE(ra.empty()) << name;
    const double section = WorstSection(ga, Fluxes(dirs[0] + "/result.end"), r.q);
    const double mirror = MirrorDifference(ga, ra, gb, rb, r.Width());
    const int upstream = UpstreamColumns(ga, ra);
    std::printf("%s: sections within %.1e of the inflow, mirror image %.1e of the mean speed, %d columns upstream\n",
                name.c_str(), section, mirror, upstream);
    EXPECT_LE(section, 1e-3) << name;
    EXPECT_LE(mirror, 1e-3) << name;
    EXPECT_EQ(upstream, 0) << name;
  }
}
