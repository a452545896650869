// The column layers of the default generator (F 64 11) and of the capped point counts (F 64 6,
// 36, 12) where a shallow grid point stands beside a column with more cells: the layers of
// that column above its bottom cell close at the corner on the point's lowest level above the
// bed (on the water surface at a point of two levels, its bed and the surface), and the point
// there is one point of the grid, shared with the shallow column beside it whose own cells end
// on the same level. The closing corner lay 1e-10 of the depth off that level (at a point of
// two levels 1 - 1 / (1 + 1e-10) rounds to just above the 1e-10 below which a fraction is
// cleared), a second level within the tolerance of the point sharing, and whichever of the two
// columns was made first gave the shared point its level: on a drawn bend the bed kept
// 9.9585134930105 where its mirror image across the channel kept the surface, 9.9585134930319,
// and the two images ran on grids 2e-11 m apart, which the unfinished inner iterations of a
// transient time step carry on until the images part. Every point of the grid at a grid point
// of two levels lies at its bed or at its water surface, and the grid of a bed and that of its
// mirror image are mirror images to the last digit.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "gridgen_fixture.h"
#include "model/structured.h"

namespace {

constexpr double kDx = 2.0, kDy = 1.0;

struct ShallowBank {
  const char* name;
  int algorithm;  // F 64
  int ni, nj;
  bool twoLevels;  // grid points of two levels beside deeper columns
  // bed level of grid point (i, j), 1-based; the water stands at 10 m
  double (*bed)(int i, int j, int nj);
};

// A bed falling 1/500 along the reach, 1.3 m under water at its deepest, with a bank rising
// over the last lines across: the line beside the dry crest under 0.1 m of water (two levels),
// the next under 0.75 m.
double Bank(int i, int j, int nj) {
  const double fall = 0.002 * kDx * (i - 1);
  if (j == nj) return 10.4 - fall;
  if (j == nj - 1) return 9.9 - fall;
  if (j == nj - 2) return 9.25 - fall;
  return (j == 2 && i >= 4 && i <= 6 ? 8.7 : 9.0) - fall;
}
// A gentler bank: the line beside the crest under 0.3 m of water has three levels, and the
// layers of the deeper column beside it close on its middle level.
double GentleBank(int i, int j, int nj) { return j == nj - 1 ? Bank(i, j, nj) - 0.2 : Bank(i, j, nj); }
// A bar in the middle of the channel, 0.08 m under water, between two deep lines.
double Bar(int i, int j, int nj) {
  const double fall = 0.002 * kDx * (i - 1);
  return (j == (nj + 1) / 2 && i >= 3 && i <= 7 ? 9.92 : 8.7) - fall;
}

const ShallowBank kBeds[] = {
    {"bank_dry_line", 11, 9, 6, true, Bank},
    {"gentle_bank", 11, 9, 6, false, GentleBank},
    {"bar_amid", 11, 9, 7, true, Bar},
    {"capped_bank_dry_line", 12, 9, 6, true, Bank},
    {"capped_gentle_bank", 6, 9, 6, false, GentleBank},
};

std::string KoosurfOf(const ShallowBank& b, bool mirror) {
  std::string text;
  char line[160];
  for (int i = 1; i <= b.ni; ++i)
    for (int j = 1; j <= b.nj; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.0\n", i, j, kDx * (i - 1), kDy * (j - 1),
                    b.bed(i, mirror ? b.nj + 1 - j : j, b.nj));
      text += line;
    }
  return text;
}

// The levels of the grid's points at each grid point, sorted; the key is the grid point's plan
// position in micrometres, y taken from the other bank on the mirror image.
using Levels = std::map<std::pair<long, long>, std::vector<double>>;

class SqueezedCorner : public GridgenCase, public ::testing::WithParamInterface<int> {
 protected:
  Levels Generate(const ShallowBank& b, bool mirror) {
    char control[120];
    std::snprintf(control, sizeof control, "T squeezed corner\nG 1 %d %d 6 1\nF 64 %d\nF 2 YX\n", b.ni + 2, b.nj + 2,
                  b.algorithm);
    Load(control, KoosurfOf(b, mirror));
    ReadKoosurf();
    EXPECT_EQ(Unstructure(), 1) << Log();
    Levels out;
    int twoLevels = 0;
    for (int i = 0; i <= inumber; ++i)
      for (int j = 0; j <= jnumber; ++j) {
        const int m = PointLayers[i][j];
        const double bed = zval[i][j][1], surface = zval[i][j][znumber];
        std::vector<double> z;
        for (int p = 1; p <= NoPoints; ++p)
          if (Px[p] == xcoord[i][j] && Py[p] == ycoord[i][j]) z.push_back(Pz[p]);
        if (z.empty()) continue;
        std::sort(z.begin(), z.end());
        if (m == 2 && surface > bed) {
          ++twoLevels;
          for (double v : z)
            EXPECT_TRUE(v == bed || v == surface)
                << b.name << (mirror ? " (mirror image)" : "") << ": grid point " << i << " " << j << " of bed "
                << bed << " and surface " << surface << " holds a point at " << v << ", "
                << surface - v << " m under the surface";
        }
        const double y = mirror ? kDy * (b.nj - 1) - ycoord[i][j] : ycoord[i][j];
        out[{std::lround(xcoord[i][j] * 1e6), std::lround(y * 1e6)}] = z;
      }
    if (b.twoLevels) {
      EXPECT_GT(twoLevels, 0) << b.name << ": no grid point of two levels";
    }
    return out;
  }
};

TEST_P(SqueezedCorner, SharedPointsOnTheLevelsOfTheirGridPointAndMirrored) {
  const ShallowBank& b = kBeds[GetParam()];
  const Levels bed = Generate(b, false), image = Generate(b, true);
  ASSERT_EQ(bed.size(), image.size());
  double worst = 0.0;
  for (const auto& [key, z] : bed) {
    const auto it = image.find(key);
    ASSERT_NE(it, image.end()) << "grid point at " << key.first << " " << key.second << " um has no mirror point";
    ASSERT_EQ(z.size(), it->second.size()) << "grid point at " << key.first << " " << key.second << " um";
    for (size_t n = 0; n < z.size(); ++n) worst = std::max(worst, std::fabs(z[n] - it->second[n]));
  }
  std::printf("%s: levels of the bed and its mirror image %.2e m apart\n", b.name, worst);
  EXPECT_LT(worst, 1e-13);
}

INSTANTIATE_TEST_SUITE_P(Beds, SqueezedCorner, ::testing::Range(0, static_cast<int>(std::size(kBeds))),
                         [](const ::testing::TestParamInfo<int>& info) { return std::string(kBeds[info.param].name); });

}  // namespace
