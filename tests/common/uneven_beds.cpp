/*
 * Builds river beds as text, one line per grid point with i outermost and j running fastest. Most
 * shapes are a small function from (i, j) to a point, which Make evaluates over the grid while it
 * gathers the lowest bed and highest water surface. GridDataSets later turns those two extremes
 * into level planes. The last functions return bare text for reaches that tests shape themselves.
 */
#include "common/uneven_beds.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

namespace {

struct Point {
  double x, y, bed, surface;
};

UnevenBed Make(const char* name, int ni, int nj, const std::function<Point(int, int)>& at) {
  // The extremes start beyond any real level, so the first point replaces both. The name is kept
  // as a pointer and must outlive the bed.
  UnevenBed b{name, "", ni, nj, 1e30, -1e30};
  char line[200];
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      const Point p = at(i, j);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, p.x, p.y, p.bed, p.surface);
      b.koosurf += line;
      b.lowestBed = std::min(b.lowestBed, p.bed);
      b.highestSurface = std::max(b.highestSurface, p.surface);
    }
  return b;
}

}  // namespace

UnevenBed MeanderWithDryBanks() {
  return Make("meander", 11, 9, [](int i, int j) {
    // j runs towards the inside of the bend, so that i, j and z form a right-handed frame.
    const double angle = (i - 1) * (3.14159265358979 / 2) / 10, r = 20.0 - (j - 5) * 1.0;
    // s runs from -1 to 1 across the section: at j = 1 the bed is 8.0 + 2.6 = 10.6 against water
    // at 10.0. Both fall 0.01 a line, so depths stay the same round the bend.
    const double s = (j - 5) / 4.0;
    const double surface = 10.0 - 0.01 * (i - 1);
    return Point{r * std::cos(angle), r * std::sin(angle), 8.0 + 2.6 * s * s - 0.01 * (i - 1), surface};
  });
}

UnevenBed ReachWithIsland() {
  return Make("island", 12, 9, [](int i, int j) {
    // Distance in grid lines from the 3 x 3 block i = 5..7, j = 4..6, zero inside it; i = 8 gives
    // 1, i = 9 gives 2.
    const int di = std::max(std::abs(i - 6) - 1, 0), dj = std::max(std::abs(j - 5) - 1, 0);
    const int ring = std::max(di, dj);  // 0 on the island's top, 1 on its flanks
    const double bed = ring == 0 ? 10.3 : ring == 1 ? 9.4 : 8.5;
    return Point{2.0 * (i - 1), 1.0 * (j - 1), bed, 10.0};
  });
}

UnevenBed ReservoirWithDamFace() {
  return Make("reservoir", 10, 7, [](int i, int j) {
    const double depth = i <= 8 ? 2.0 + 6.0 * (i - 1) / 7.0 : -0.5;
    const double bank = j == 1 || j == 7 ? 0.5 : 1.0;
    // The side lines have half the depth, but a negative depth is not scaled, so the crest lies
    // level at 10.5 across the whole width.
    return Point{2.0 * (i - 1), 2.0 * (j - 1), 10.0 - (depth > 0 ? bank * depth : depth), 10.0};
  });
}

UnevenBed BedStep() {
  return Make("step", 12, 5, [](int i, int j) {
    return Point{0.5 * (i - 1), 0.5 * (j - 1), i <= 6 ? 0.0 : 1.5, 2.5};
  });
}

UnevenBed UnequalColumns() {
  return Make("unequal", 9, 7, [](int i, int j) {
    const double across[8] = {0, 0.1, 0.4, 1.2, 2.5, 2.4, 1.0, 0.3};
    // The remainder 0..4 varies the depth by up to 20 %: at i = 1, j = 4 it is 19 % 5 = 4, giving
    // 2.5 x 1.2 = 3.0. Entry 0 of the table just lets j index it from 1.
    const double depth = across[j] * (1.0 + 0.05 * ((i * 7 + j * 3) % 5));
    return Point{3.0 * (i - 1), 1.5 * (j - 1), 5.0 - depth, 5.0};
  });
}

std::vector<UnevenBed> FiveUnevenBeds() {
  return {MeanderWithDryBanks(), ReachWithIsland(), ReservoirWithDamFace(), BedStep(), UnequalColumns()};
}

std::string GridDataSets(const UnevenBed& bed, int levels) {
  std::string text = "G 1 " + std::to_string(bed.ni + 2) + " " + std::to_string(bed.nj + 2) + " " +
                     std::to_string(levels) + " 1\nG 3";
  char value[40];
  for (int k = 0; k < levels; ++k) {
    // Evenly spaced planes including both ends, so levels must be at least 2. The top plane is the
    // water surface, not the highest ground: an island top at 10.3 lies above a last plane at
    // 10.0.
    std::snprintf(value, sizeof value, " %.6f",
                  bed.lowestBed + (bed.highestSurface - bed.lowestBed) * k / (levels - 1));
    text += value;
  }
  return text + "\n";
}

std::string BankedReachKoosurf() {
  std::string koosurf;
  for (int i = 1; i <= 8; ++i)
    for (int j = 1; j <= 5; ++j) {
      double z = 20.0 - 0.0005 * (i - 1);
      // Raises j = 1 by 0.34 and j = 2 by 0.17; the first then stands above the water at 20.30,
      // the second below it.
      if (j <= 2) z += (3 - j) * 0.17;
      if (j == 5) z += 0.42;
      char line[120];
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 20.30\n", i, j, 0.5 * (i - 1), 0.25 * (j - 1), z);
      koosurf += line;
    }
  return koosurf;
}

std::string SlopingReachKoosurf(int ni, int nj, double dx, double dy, double bed0, double water0, double fall,
                                const std::function<double(int i, int j)>& departure, bool mirror) {
  return Make("sloping reach", ni, nj, [&](int i, int j) {
    const double drop = fall * (i - 1);
    // Mirroring changes just the j handed to departure, while y still grows with j.
    return Point{(i - 1) * dx, (j - 1) * dy, bed0 - drop + departure(i, mirror ? nj + 1 - j : j), water0 - drop};
  }).koosurf;
}

std::string KoosurfFromPoints(const char* points, int ni, int nj, double reflect, bool mirror, double level) {
  std::vector<std::vector<double>> p;
  std::istringstream in(points);
  double x, y, z;
  while (in >> x >> y >> z) p.push_back({x, y, z});
  std::string out;
  char line[160];
  for (int i = 1; i <= ni; ++i)
    for (int j = 1; j <= nj; ++j) {
      // With nj = 5, point (2, 1) reads entry 5, or entry 9 when mirrored. Reversing j together
      // with reflecting y keeps y running the same way along j. A table with too few points makes
      // at() throw.
      const std::vector<double>& q = p.at(static_cast<size_t>((i - 1) * nj + (mirror ? nj - j : j - 1)));
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, q[0], mirror ? reflect - q[1] : q[1], q[2],
                    level);
      out += line;
    }
  return out;
}
