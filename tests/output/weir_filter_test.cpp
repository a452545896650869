// The weir surface "weir.stl" read back by an STL parser of its own: facet count, normals,
// a closed and consistently oriented surface whose enclosed volume is the prism's; task
// letter Z in a run; the velocity filter of the P 17 windows.
#include <sys/stat.h>

#include <array>
#include <map>
#include <sstream>
#include <vector>

#include "common/batch.h"
#include "model/params_gkpw.h"
#include "output/velocity_filter.h"
#include "output/weir_stl.h"
#include "output_fixture.h"

namespace {

using Vertex = std::array<double, 3>;

struct Stl {
  bool valid = false;  // "solid" ... "endsolid" with whole facets only
  std::string solidName, endName;
  std::vector<std::array<Vertex, 3>> facets;
  std::vector<Vertex> normals;
  std::string error;
};

// An ASCII STL parser written from the format's grammar: solid NAME, then facets of
// "facet normal nx ny nz", "outer loop", three "vertex x y z", "endloop", "endfacet",
// and "endsolid NAME".
Stl ParseStl(const std::string& text) {
  Stl s;
  std::istringstream in(text);
  std::string word;
  auto expect = [&](const char* w) {
    if (in >> word && word == w) return true;
    s.error = std::string("expected ") + w + ", read " + word;
    return false;
  };
  if (!expect("solid")) return s;
  std::string rest;
  std::getline(in, rest);
  s.solidName = rest.empty() ? "" : rest.substr(rest.find_first_not_of(' '));
  while (in >> word) {
    if (word == "endsolid") {
      in >> s.endName;
      s.valid = !(in >> word);
      if (!s.valid) s.error = "text after endsolid";
      return s;
    }
    if (word != "facet" || !expect("normal")) {
      s.error = "expected facet, read " + word;
      return s;
    }
    Vertex n;
    if (!(in >> n[0] >> n[1] >> n[2])) return s;
    if (!expect("outer") || !expect("loop")) return s;
    std::array<Vertex, 3> f;
    for (Vertex& v : f)
      if (!expect("vertex") || !(in >> v[0] >> v[1] >> v[2])) return s;
    if (!expect("endloop") || !expect("endfacet")) return s;
    s.facets.push_back(f);
    s.normals.push_back(n);
  }
  s.error = "no endsolid";
  return s;
}

// Each directed edge of a closed, consistently oriented surface appears once and its
// reverse once. Returns the number of edges that break this.
int OpenOrMisorientedEdges(const Stl& s) {
  std::map<std::pair<Vertex, Vertex>, int> edges;
  for (const auto& f : s.facets)
    for (int k = 0; k < 3; ++k) ++edges[{f[k], f[(k + 1) % 3]}];
  int bad = 0;
  for (const auto& [e, n] : edges) {
    const auto back = edges.find({e.second, e.first});
    if (n != 1 || back == edges.end() || back->second != 1) ++bad;
  }
  return bad;
}

// The enclosed volume by the divergence theorem (signed; its sign gives the orientation).
double Volume(const Stl& s) {
  double v = 0.0;
  for (const auto& f : s.facets) {
    const Vertex& a = f[0];
    const Vertex& b = f[1];
    const Vertex& c = f[2];
    v += a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) + a[2] * (b[0] * c[1] - b[1] * c[0]);
  }
  return v / 6.0;
}

class WeirStl : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = MakeTempCase("weir");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
  }
  std::string dir_;
  KeepWorkingDir back_;
};

TEST_F(WeirStl, TwoPointPairsGiveFourWallAndFourCapTriangles) {
  WriteFile("weir.txt", "0 0 1 0 0 0\n2 0 1 2 0 0\n");
  ASSERT_EQ(WriteWeirStl(), 0);
  const std::string text = ReadFile("weir.stl");
  const Stl s = ParseStl(text);
  ASSERT_TRUE(s.valid) << s.error << "\n" << text;
  EXPECT_EQ(s.solidName, "weir_construction");
  EXPECT_EQ(s.endName, "korvusurf");
  EXPECT_EQ(s.facets.size(), 8u);
  for (const Vertex& n : s.normals) EXPECT_EQ(n, (Vertex{0, 0, 0}));
  EXPECT_TRUE(EndsWith(text, " endfacet\nendsolid korvusurf"));
  EXPECT_EQ(text.rfind("solid weir_construction\n", 0), 0u);
}

// A square ring 2 m x 1 m at 3 m above the same ring at 1 m: a closed prism of 4 m3.
TEST_F(WeirStl, SquareRingsGiveAClosedPrismOfTheirVolume) {
  WriteFile("weir.txt",
            "0 0 3 0 0 1\n"
            "2 0 3 2 0 1\n"
            "2 1 3 2 1 1\n"
            "0 1 3 0 1 1\n");
  ASSERT_EQ(WriteWeirStl(), 0);
  const Stl s = ParseStl(ReadFile("weir.stl"));
  ASSERT_TRUE(s.valid) << s.error;
  EXPECT_EQ(s.facets.size(), 16u);
  EXPECT_EQ(OpenOrMisorientedEdges(s), 0);
  EXPECT_NEAR(std::fabs(Volume(s)), 4.0, 1e-9);
}

TEST_F(WeirStl, EmptyFileGivesOnlyTheSolidLines) {
  WriteFile("weir.txt", "");
  ASSERT_EQ(WriteWeirStl(), 0);
  EXPECT_EQ(ReadFile("weir.stl"), "solid weir_construction\nendsolid korvusurf");
}

TEST_F(WeirStl, ReadingStopsAfter499PairsOrAtAFaultyLine) {
  std::string many;
  for (int k = 0; k < 600; ++k) {
    const double a = 2.0 * M_PI * k / 600.0;
    char line[160];
    std::snprintf(line, sizeof line, "%.6f %.6f 1 %.6f %.6f 0\n", std::cos(a), std::sin(a), std::cos(a), std::sin(a));
    many += line;
  }
  WriteFile("weir.txt", many);
  ASSERT_EQ(WriteWeirStl(), 0);
  Stl s = ParseStl(ReadFile("weir.stl"));
  ASSERT_TRUE(s.valid) << s.error;
  EXPECT_EQ(s.facets.size(), 1996u);
  EXPECT_EQ(OpenOrMisorientedEdges(s), 0);

  // A blank line ends the rows; a row cut short is refused with its line.
  WriteFile("weir.txt", "0 0 1 0 0 0\n1 0 1 1 0 0\n\n5 5 5 5 5 5\n");
  ASSERT_EQ(WriteWeirStl(), 0);
  s = ParseStl(ReadFile("weir.stl"));
  EXPECT_EQ(s.facets.size(), 8u);
  WriteFile("weir.txt", "0 0 1 0 0 0\n1 0 1 1 0 0\n1 1 1\n5 5 5 5 5 5\n");
  EXPECT_EXIT(WriteWeirStl(), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(ReadFile("boogie").find("Error in file weir.txt, line 3: '1 1 1' does not hold the six coordinates"),
            std::string::npos);
}

TEST_F(WeirStl, MissingInputWritesNothing) {
  EXPECT_EQ(WriteWeirStl(), 1);
  EXPECT_FALSE(FileExists("weir.stl"));
}

// Task letter Z in a run: success with the file, a failure without "weir.txt".
TEST(WeirTask, TaskLetterZ) {
  const std::string control = "T weir\nG 1 4 4 3 1\nF 2 ZX\n";
  std::string dir = MakeTempCase("weir_task");
  WriteFile(dir + "/control", control);
  WriteFile(dir + "/weir.txt", "0 0 1 0 0 0\n1 0 1 1 0 0\n");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1000);
  EXPECT_EQ(ParseStl(ReadFile(dir + "/weir.stl")).facets.size(), 8u);

  ASSERT_EQ(RunControl(control, &dir), ExitStatus(-3));
  EXPECT_NE(ReadFile(dir + "/boogie").find("cannot open file 'weir.txt' "), std::string::npos);
  EXPECT_FALSE(FileExists(dir + "/weir.stl"));
}

class VelocityFilter : public OutputCase {};

// Columns (i, j) of a 4 x 3 channel with three cells each; the window takes i = 2 and 4,
// j = 3.
TEST_F(VelocityFilter, KeepsBottomAndTopCellsInsideTheWindows) {
  ChannelCase c;
  c.nx = 4;
  c.ny = 3;
  c.nz = 3;
  LoadChannel(c, "F 33 10 5\nP 17 2 4 2 3 3 1\n");
  ASSERT_NE(Cxvel_old, nullptr);
  FillFlow();
  std::vector<double> u(NoCells + 1), v(NoCells + 1), w(NoCells + 1);
  for (int k = 1; k <= NoCells; ++k) {
    u[k] = Cxvel[k];
    v[k] = Cyvel[k];
    w[k] = Czvel[k] = 0.01 * k;
  }
  FilterVelocitiesToRegions();
  auto cell = [&](int i, int j, int k) { return ((j - c.jstart) * c.nx + (i - c.istart)) * c.nz + k; };
  std::vector<int> kept;
  for (int i : {2, 4})
    for (int k : {1, 3}) kept.push_back(cell(i, 3, k));
  for (int k = 1; k <= NoCells; ++k) {
    const bool keep = std::find(kept.begin(), kept.end(), k) != kept.end();
    EXPECT_EQ(Cxvel[k], keep ? u[k] : 0.0) << k;
    EXPECT_EQ(Cyvel[k], keep ? v[k] : 0.0) << k;
    EXPECT_EQ(Czvel[k], keep ? w[k] : 0.0) << k;
    EXPECT_EQ(Cxvel_old[k], u[k]);
    EXPECT_EQ(Cyvel_old[k], v[k]);
    EXPECT_EQ(Czvel_old[k], w[k]);
  }
}

// A steady case has no previous-step arrays: nothing changes.
TEST_F(VelocityFilter, SteadyCaseIsLeftAlone) {
  ChannelCase c;
  LoadChannel(c, "P 17 2 3 1 2 2 1\n");
  if (Cxvel_old) GTEST_SKIP() << "this build keeps previous-step velocities in steady runs";
  FillFlow();
  const double u = Cxvel[1];
  FilterVelocitiesToRegions();
  EXPECT_EQ(Cxvel[1], u);
}

}  // namespace

namespace {

TEST(WeirStlFile, FileThatCannotBeCreatedEndsTheRun) {
  const KeepWorkingDir back;
  const std::string dir = MakeTempCase("weir_dir");
  ASSERT_EQ(chdir(dir.c_str()), 0);
  WriteFile("weir.txt", "0 0 1 0 0 0\n");
  ASSERT_EQ(mkdir("weir.stl", 0755), 0);
  EXPECT_EXIT(WriteWeirStl(), ::testing::ExitedWithCode(ExitStatus(-3)), "");
}

}  // namespace
