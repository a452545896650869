// The STL conversion (task letter P) on the channel of 20 x 6 grid points 16 m by 2 m apart:
// a closed box 18..62 m by 2.2..7.6 m from 1 m up to 3 m covers the nine columns whose
// centres lie at x 24, 40, 56 and y 3, 5, 7 (i 3..5, j 3..5). The top and bottom faces are
// split along the diagonal from (18, 2.2) to (62, 7.6), which passes through no centre.
#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "gridgen_fixture.h"

namespace {

struct P3 {
  double x, y, z;
};

std::string Facet(P3 a, P3 b, P3 c) {
  char text[400];
  std::snprintf(text, sizeof text,
                "  facet normal 0 0 0\n    outer loop\n      vertex %g %g %g\n      vertex %g %g %g\n"
                "      vertex %g %g %g\n    endloop\n  endfacet\n",
                a.x, a.y, a.z, b.x, b.y, b.z, c.x, c.y, c.z);
  return text;
}

// The box's faces; the top face comes last, so a converter that drops the last triangle
// leaves columns with one crossing only.
std::string BoxStl(bool sides = true, bool bottom = true) {
  const double x0 = 18, x1 = 62, y0 = 2.2, y1 = 7.6, z0 = 1, z1 = 3;
  std::string s = "solid box\n";
  if (bottom) {
    s += Facet({x0, y0, z0}, {x1, y1, z0}, {x1, y0, z0});
    s += Facet({x0, y0, z0}, {x0, y1, z0}, {x1, y1, z0});
  }
  if (sides) {
    s += Facet({x0, y0, z0}, {x1, y0, z0}, {x1, y0, z1});
    s += Facet({x0, y0, z0}, {x1, y0, z1}, {x0, y0, z1});
    s += Facet({x1, y0, z0}, {x1, y1, z0}, {x1, y1, z1});
    s += Facet({x1, y0, z0}, {x1, y1, z1}, {x1, y0, z1});
    s += Facet({x1, y1, z0}, {x0, y1, z0}, {x0, y1, z1});
    s += Facet({x1, y1, z0}, {x0, y1, z1}, {x1, y1, z1});
    s += Facet({x0, y1, z0}, {x0, y0, z0}, {x0, y0, z1});
    s += Facet({x0, y1, z0}, {x0, y0, z1}, {x0, y1, z1});
  }
  s += Facet({x0, y0, z1}, {x1, y0, z1}, {x1, y1, z1});
  s += Facet({x0, y0, z1}, {x1, y1, z1}, {x0, y1, z1});
  return s + "endsolid box\n";
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::string StlCase(const std::string& name, const std::string& stlName, const std::string& stl,
                    const std::string& letters = "YPX") {
  const std::string dir = MakeTempCase(name);
  WriteFile(dir + "/koosurf", ChannelKoosurf());
  WriteFile(dir + "/control", "G 1 22 8 6 1\nF 2 " + letters + "\n");
  if (!stl.empty()) WriteFile(dir + "/" + stlName, stl);
  return dir;
}

}  // namespace

TEST(StlConversion, ClosedBoxGivesTwoLevelsPerCoveredColumn) {
  const std::string dir = StlCase("stl_box", "stlfile.stl", BoxStl());
  ASSERT_EQ(RunBatch(dir), 0) << ReadFile(dir + "/boogie");
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Have read 12 triangles from stlfile.stl file\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("Error for cell"), std::string::npos) << log;

  const std::vector<std::string> geo = Lines(ReadFile(dir + "/geodata.sl"));
  ASSERT_EQ(geo.size(), 13u);
  for (int k = 0; k < 12; ++k) EXPECT_EQ(geo[k].substr(0, 2), "E ") << k;
  EXPECT_EQ(geo[0], "E 18.000000 2.200000 1.000000");
  EXPECT_EQ(geo[12], "Z 0 0 0 ");

  const std::vector<std::string> veg = Lines(ReadFile(dir + "/vegdata.sl"));
  ASSERT_EQ(veg.size(), 10u);
  EXPECT_EQ(veg[0], "U 1 6 1");
  int line = 1;
  for (int i = 3; i <= 5; ++i)
    for (int j = 3; j <= 5; ++j) {
      char expected[300];
      std::snprintf(expected, sizeof expected,
                    "N %d %d -9.000000 0.990000 1.000000 3.000000 3.010000 103.000000 "
                    "0.0 0.0 1000.0 1000.0 0.0 0.0 ",
                    i, j);
      EXPECT_EQ(veg[line++], expected);
    }
}

// Only the top face: every covered column is crossed once; it is logged and left out.
TEST(StlConversion, OddCrossingsAreLoggedAndLeftOut) {
  const std::string dir = StlCase("stl_top", "stlfileb.stl", BoxStl(false, false));
  ASSERT_EQ(RunBatch(dir), 0);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Have read 2 triangles from stlfile.stl file\n"), std::string::npos) << log;
  EXPECT_NE(log.find("Error for cell (4,4), number of surfaces is 1\n\n"), std::string::npos) << log;
  EXPECT_EQ(ReadFile(dir + "/vegdata.sl"), "U 1 6 1\n");
}

TEST(StlConversion, BadInputEndsTheRun) {
  std::string dir = StlCase("stl_missing", "", "");
  EXPECT_EQ(RunBatch(dir), ExitStatus(-4));
  EXPECT_TRUE(EndsWith(ReadFile(dir + "/boogie"), "Could not read 'stlfile.stl' or 'stlfileb.stl' files\n\n"));
  // Without a grid there are no columns to convert.
  dir = MakeTempCase("stl_nogrid");
  WriteFile(dir + "/control", "G 1 22 8 6 1\nF 2 PX\n");
  WriteFile(dir + "/stlfile.stl", BoxStl());
  EXPECT_EQ(RunBatch(dir), 1);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Task letter P: no grid in memory"), std::string::npos);
}
