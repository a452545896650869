// The OpenFOAM case: the mesh description and fields of small grids checked face by face,
// and the case of the example channel run through Debian's OpenFOAM tools (blockMesh,
// checkMesh, foamToVTK and interFoam), which refuse any field whose boundary types do not
// fit the mesh.
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <regex>
#include <sstream>

#include "common/batch.h"
#include "common/boxgrid.h"
#include "control/kread.h"
#include "control/params.h"
#include "grid/read_unstruc.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/groups.h"
#include "model/runstate.h"
#include "output/openfoam.h"
#include "output_fixture.h"
#include "reader_tools.h"

namespace {

const char* const kFields[] = {"alpha.water", "U", "k", "epsilon", "nut", "p_rgh", "p"};

struct MeshDict {
  std::vector<std::string> hexes;
  std::map<std::string, std::string> types;
  std::map<std::string, std::vector<std::string>> faces;
  std::vector<std::string> order;
};

// The blocks and the patches of "blockMeshDict".
MeshDict ReadMeshDict(const std::string& path) {
  MeshDict m;
  const std::vector<std::string> lines = Lines(ReadFile(path));
  std::string patch;
  bool inBoundary = false, inFaces = false;
  for (size_t k = 0; k < lines.size(); ++k) {
    const std::string& l = lines[k];
    if (l.rfind("     hex (", 0) == 0) m.hexes.push_back(l);
    if (l == "boundary    ") inBoundary = true;
    if (!inBoundary) continue;
    if (l.size() > 3 && l.rfind("   ", 0) == 0 && l[3] != ' ' && l[3] != '{' && l[3] != '}') {
      patch = l.substr(3);
      m.order.push_back(patch);
    } else if (l.rfind("      type ", 0) == 0) {
      m.types[patch] = l.substr(11);
    } else if (l == "      (") {
      inFaces = true;
    } else if (l == "      );") {
      inFaces = false;
    } else if (inFaces) {
      m.faces[patch].push_back(l.substr(9));
    }
  }
  return m;
}

// The boundary entries of a field file: patch name -> the text of its entry.
std::map<std::string, std::string> FieldEntries(const std::string& path) {
  std::map<std::string, std::string> entries;
  const std::string text = ReadFile(path);
  const size_t start = text.find("boundaryField\n{\n");
  if (start == std::string::npos) return entries;
  std::istringstream in(text.substr(start + 16));
  std::string line, name, body;
  while (std::getline(in, line) && line != "}") {
    if (line.rfind("    ", 0) == 0 && line[4] != ' ' && line != "    {" && line != "    }") name = line.substr(4);
    else if (line.rfind("        ", 0) == 0) entries[name] += line.substr(8) + "\n";
  }
  return entries;
}

std::string TypeOf(const std::map<std::string, std::string>& entries, const std::string& patch) {
  auto it = entries.find(patch);
  if (it == entries.end()) return "(none)";
  std::smatch m;
  if (std::regex_search(it->second, m, std::regex("type +([A-Za-z]+);"))) return m[1];
  return "(no type)";
}

class OpenFoamFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    PrepareTestModel();
    ResetTestControls();
  }
  // A block of nx x ny columns of nz cells, 2 m x 1 m x 1 m each, starting at column 2.
  BoxGrid Box(int nx, int ny, int nz) {
    BoxSpec spec;
    spec.nx = nx;
    spec.ny = ny;
    spec.nz = nz;
    spec.i0 = spec.j0 = 1;
    return BuildBoxGrid(spec);
  }
};

// Two columns of one cell: every outer face in its patch, in the corner order of the cell.
TEST_F(OpenFoamFiles, BlockOfTwoColumns) {
  const BoxGrid g = Box(2, 1, 1);
  DischargeGroups[1].discharge = 500.0;
  WriteOpenFoamCase();
  const MeshDict m = ReadMeshDict("blockMeshDict");
  ASSERT_EQ(m.hexes.size(), 2u);
  for (const std::string& h : m.hexes) EXPECT_NE(h.find(")  (1 1 1) simpleGrading (1 1 1)"), std::string::npos) << h;
  EXPECT_EQ(m.order, (std::vector<std::string>{"freeSurface", "inletWater", "outletWater", "bedWall", "rightSide",
                                               "leftSide"}));
  const std::map<std::string, size_t> counts = {{"freeSurface", 2}, {"inletWater", 1}, {"outletWater", 1},
                                                {"bedWall", 2},     {"rightSide", 2},  {"leftSide", 2}};
  for (const auto& [patch, n] : counts) EXPECT_EQ(m.faces.at(patch).size(), n) << patch;
  EXPECT_EQ(m.types.at("freeSurface"), "patch;");
  EXPECT_EQ(m.types.at("bedWall"), "wall;");
  EXPECT_EQ(m.types.at("rightSide"), "wall;");
  // The inflow face of column 2: corners 1 5 8 4 of its cell, counted from 0.
  auto v = [&](int i, int j, int k) { return std::to_string(g.Point(i, j, k) - 1); };
  EXPECT_EQ(m.faces.at("inletWater")[0], "(" + v(1, 1, 0) + " " + v(1, 1, 1) + " " + v(1, 2, 1) + " " + v(1, 2, 0) + ")");
  const std::string text = ReadFile("blockMeshDict");
  EXPECT_NE(text.find("   }\n\n);\n\nmergePatchPairs\n(\n);\n"), std::string::npos) << "the boundary list ends with ;";

  // 1 m wide and 1 m deep: 0.5 m3/s enters at 0.5 m/s.
  const std::string U = ReadFile("U");
  EXPECT_NE(U.find("/* Inlet area_x:       1.000000000000 m2, area_y:       0.000000000000 m2 */\n"), std::string::npos) << U;
  EXPECT_NE(U.find("/* Outlet area2_x:       0.000000000000 m2, outlet area2_y:       0.000000000000 m2 (upper) */\n"),
            std::string::npos);
  const auto u = FieldEntries("U");
  EXPECT_EQ(u.at("inletWater"), "type            fixedValue;\nvalue           uniform (0.500000 0 0);\n");
  EXPECT_EQ(u.at("outletWater"), "type            zeroGradient;\n");
  EXPECT_EQ(u.count("outlet2"), 0u);
  // Cell centres half a metre above the bed.
  EXPECT_EQ(ReadFile("levels"), "Cell no.     levels[m]\n1    0.500000\n2    0.500000\n");

  F516_1 = 4;
  F516_2 = 2;
  F516_3 = 3;
  WriteOpenFoamCase();
  for (const std::string& h : ReadMeshDict("blockMeshDict").hexes) EXPECT_NE(h.find(")  (4 2 3) simpleGrading"), std::string::npos) << h;
}

// Every field's side and surface conditions follow the patch types of the mesh, for each
// choice of side patch (F 298) and of frictionless sides (K 2, F 70).
TEST_F(OpenFoamFiles, FieldConditionsFollowTheMesh) {
  Box(3, 2, 2);
  struct Case {
    int f298, k2, f70;
    const char *U, *k, *epsilon, *nut, *p, *p_rgh, *alpha;  // condition of the side patches
  };
  for (const Case& c : {Case{0, 0, 0, "fixedValue", "kqRWallFunction", "epsilonWallFunction", "nutkWallFunction",
                             "zeroGradient", "fixedFluxPressure", "zeroGradient"},
                        Case{0, 1, 1, "slip", "zeroGradient", "zeroGradient", "nutkWallFunction", "zeroGradient",
                             "fixedFluxPressure", "zeroGradient"},
                        // Frictionless sides of the case itself (F 70 1) without a K 2 line: they slip.
                        Case{0, 0, 1, "slip", "zeroGradient", "zeroGradient", "nutkWallFunction", "zeroGradient",
                             "fixedFluxPressure", "zeroGradient"},
                        // F 70 3 keeps the side walls' friction: walls in the export too.
                        Case{0, 0, 3, "fixedValue", "kqRWallFunction", "epsilonWallFunction", "nutkWallFunction",
                             "zeroGradient", "fixedFluxPressure", "zeroGradient"},
                        Case{1, 0, 0, "symmetryPlane", "symmetryPlane", "symmetryPlane", "symmetryPlane", "symmetryPlane",
                             "symmetryPlane", "symmetryPlane"}}) {
    F298_1 = c.f298;
    K2_1 = c.k2;
    F70Option = c.f70;
    WriteOpenFoamCase();
    EXPECT_EQ(ReadMeshDict("blockMeshDict").types.at("leftSide"), c.f298 == 1 ? "symmetryPlane;" : "wall;");
    const std::map<std::string, const char*> side = {{"U", c.U},     {"k", c.k},         {"epsilon", c.epsilon},
                                                     {"nut", c.nut}, {"p", c.p},         {"p_rgh", c.p_rgh},
                                                     {"alpha.water", c.alpha}};
    const std::map<std::string, const char*> surface = {{"U", "slip"},          {"k", "zeroGradient"},
                                                        {"epsilon", "zeroGradient"}, {"nut", "calculated"},
                                                        {"p", "zeroGradient"},  {"p_rgh", "zeroGradient"},
                                                        {"alpha.water", "inletOutlet"}};
    for (const char* field : kFields) {
      const auto e = FieldEntries(field);
      EXPECT_EQ(TypeOf(e, "leftSide"), side.at(field)) << field << " F 298 " << c.f298;
      EXPECT_EQ(TypeOf(e, "rightSide"), side.at(field)) << field << " F 298 " << c.f298;
      EXPECT_EQ(TypeOf(e, "freeSurface"), surface.at(field)) << field;
      EXPECT_NE(TypeOf(e, "otherWalls"), "(none)") << field;
      EXPECT_EQ(ReadFile(field).find("buoyantPressure"), std::string::npos) << field;
    }
    EXPECT_EQ(FieldEntries("alpha.water").at("freeSurface"),
              "type            inletOutlet;\ninletValue      uniform 0;\nvalue           uniform 0;\n");
  }
}

// The outflow split by F 298's outlet level gives the upper outflow an entry "outlet2" in
// every field but "p"; a zero area writes velocity 0 and a warning, never inf.
TEST_F(OpenFoamFiles, OutletLevelAndZeroAreas) {
  Box(2, 1, 4);  // layers 0.25 m high
  DischargeGroups[1].discharge = 1000.0;
  F298_2 = -1.0;  // no inflow cell below: inlet area 0
  F298_3 = 0.5;   // lower outflow: the cells starting at 0 and 0.25 m; upper: 0.75 m
  WriteOpenFoamCase();
  const std::string U = ReadFile("U");
  EXPECT_NE(U.find("/* Outlet area1_x:       0.500000000000 m2"), std::string::npos) << U;
  EXPECT_NE(U.find("/* Outlet area2_x:       0.250000000000 m2"), std::string::npos) << U;
  EXPECT_EQ(FieldEntries("U").at("inletWater"), "type            fixedValue;\nvalue           uniform (0.000000 0 0);\n");
  // The outflow takes the flow's own profile under the fixed pressure.
  EXPECT_EQ(FieldEntries("U").at("outletWater"), "type            zeroGradient;\n");
  EXPECT_EQ(FieldEntries("p").at("outletWater"), "type            fixedValue;\nvalue           uniform 0;\n");
  EXPECT_EQ(FieldEntries("p_rgh").at("outletWater"), "type            fixedValue;\nvalue           uniform 0;\n");
  EXPECT_EQ(U.find("inf "), std::string::npos);
  EXPECT_EQ(CountLines(TestLog(), "Warning: the inlet area of the OpenFOAM case is 0"), 1);
  for (const char* field : kFields)
    EXPECT_EQ(FieldEntries(field).count("outlet2"), std::string(field) == "p" || std::string(field) == "alpha.water" ? 0u : 1u)
        << field;
}

// A file that cannot be written ends the run with -3; the files before it stay.
TEST_F(OpenFoamFiles, FileThatCannotBeWrittenEndsTheRun) {
  // A folder of its own: the test directory holds the files of the cases written before.
  const KeepWorkingDir back;
  ASSERT_EQ(chdir(MakeTempCase("openfoam-k").c_str()), 0);
  Box(2, 1, 1);
  ASSERT_EQ(symlink("no-such-folder/k", "k"), 0);
  EXPECT_EXIT(WriteOpenFoamCase(), ::testing::ExitedWithCode(256 - 3), "");
  for (const char* name : {"blockMeshDict", "alpha.water", "U"}) EXPECT_TRUE(FileExists(name)) << name;
  EXPECT_FALSE(FileExists("epsilon"));
}

// ---- the OpenFOAM tools ----

const char* const kOpenFoam = "/usr/share/openfoam/etc/openfoam";

bool HaveOpenFoam() { return access(kOpenFoam, X_OK) == 0 && access("/usr/bin/blockMesh", X_OK) == 0; }

// Places the written files into an OpenFOAM case folder with the test's own system and
// constant dictionaries (tests/output/<dictionaries>).
std::string MakeFoamCase(const std::string& from, const std::string& dictionaries = "openfoam_case") {
  const std::string dir = from + "/foam";
  const std::string source = KORVU_SOURCE_DIR "/tests/output/" + dictionaries;
  const std::string cmd = "mkdir -p " + dir + "/0 && cp -r " + source + "/system " + dir + "/ && cp -r " + source +
                          "/constant " + dir +
                          "/ && cd " + from + " && cp blockMeshDict " + dir + "/system/ && cp alpha.water U k epsilon nut p_rgh p " +
                          dir + "/0/";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  return dir;
}

std::string Foam(const std::string& tool, const std::string& dir, const std::string& args = "") {
  return RunCommand(std::string(kOpenFoam) + " " + tool + " -case " + dir + " " + args);
}

// The patch sizes blockMesh reports: "patch 0 (start: 17680 size: 640) name: freeSurface".
std::map<std::string, int> PatchSizes(const std::string& log) {
  std::map<std::string, int> sizes;
  const std::regex re("patch [0-9]+ \\(start: [0-9]+ size: ([0-9]+)\\) name: ([A-Za-z0-9_]+)");
  for (std::sregex_iterator it(log.begin(), log.end(), re), end; it != end; ++it) sizes[(*it)[2]] = std::stoi((*it)[1]);
  return sizes;
}

void ExpectToolsAccept(const std::string& dir, int cells, const std::map<std::string, int>& patches) {
  const std::string mesh = Foam("blockMesh", dir);
  EXPECT_EQ(mesh.find("FOAM FATAL"), std::string::npos) << mesh;
  EXPECT_NE(mesh.find("nCells: " + std::to_string(cells) + "\n"), std::string::npos) << mesh;
  EXPECT_EQ(PatchSizes(mesh), patches) << mesh;
  const std::string check = Foam("checkMesh", dir);
  EXPECT_NE(check.find("\nMesh OK.\n"), std::string::npos) << check;
  EXPECT_TRUE(std::regex_search(check, std::regex("cells: +" + std::to_string(cells) + "\n"))) << check;
  const std::string vtk = Foam("foamToVTK", dir, "-time 0");
  EXPECT_EQ(vtk.find("FOAM FATAL"), std::string::npos) << vtk;
  EXPECT_NE(vtk.find("volScalar    : alpha.water epsilon k nut p p_rgh\n"), std::string::npos) << vtk;
  EXPECT_NE(vtk.find("volVector    : U\n"), std::string::npos) << vtk;
  const std::string run = Foam("interFoam", dir);
  EXPECT_EQ(run.find("FOAM FATAL"), std::string::npos) << run;
  EXPECT_NE(run.find("\nStarting time loop\n\nEnd\n"), std::string::npos) << run;
}

struct ToolCase {
  int f298, k2, f70;
};

class OpenFoamTools : public OutputCase, public ::testing::WithParamInterface<ToolCase> {
 protected:
  void SetUp() override {
    if (!HaveOpenFoam()) GTEST_SKIP() << "Debian's openfoam is not installed: the OpenFOAM tool check is skipped";
  }
  // The example channel of the repository (80 x 8 columns of 10 cells), read as task U reads it.
  void LoadExampleChannel() {
    LoadCase(ReadFile(KORVU_SOURCE_DIR "/cases/channel/control"), ReadFile(KORVU_SOURCE_DIR "/cases/channel/unstruc"));
  }
};

TEST_P(OpenFoamTools, ExampleChannelCaseRuns) {
  LoadExampleChannel();
  F298_1 = GetParam().f298;
  K2_1 = GetParam().k2;
  F70Option = GetParam().f70;
  WriteOpenFoamCase();
  ASSERT_EQ(NoCells, 6400);
  // 40 m x 4 m x 0.4 m in 80 x 8 x 10 cells: 640 faces on the surface and the bed, 8 x 10
  // in each end section and 80 x 10 along each side.
  ExpectToolsAccept(MakeFoamCase(dir_), 6400,
                    {{"freeSurface", 640}, {"inletWater", 80}, {"outletWater", 80}, {"bedWall", 640},
                     {"rightSide", 800}, {"leftSide", 800}});
}

INSTANTIATE_TEST_SUITE_P(Sides, OpenFoamTools,
                         ::testing::Values(ToolCase{0, 0, 0}, ToolCase{0, 1, 1}, ToolCase{1, 0, 0}, ToolCase{1, 1, 1}),
                         [](const auto& info) {
                           return "F298_" + std::to_string(info.param.f298) + "_K2_" + std::to_string(info.param.k2) +
                                  "_F70_" + std::to_string(info.param.f70);
                         });

// The values of a field at the latest time OpenFOAM wrote, one row of `components` numbers per
// cell in cell order ("(u v w)" for a vector, a bare number for a scalar).
std::vector<std::vector<double>> LatestValues(const std::string& dir, const std::string& field, int components) {
  std::vector<std::vector<double>> values;
  double latest = 0.0;
  std::string folder;
  for (const auto& entry : std::filesystem::directory_iterator(dir)) {
    const std::string name = entry.path().filename();
    char* end = nullptr;
    const double t = std::strtod(name.c_str(), &end);
    if (end && *end == '\0' && t > latest) {
      latest = t;
      folder = entry.path();
    }
  }
  if (folder.empty()) return values;
  std::istringstream in(ReadFile(folder + "/" + field));
  std::string line;
  while (std::getline(in, line) && line.rfind("internalField", 0) != 0) {
  }
  size_t n = 0;
  in >> n;
  std::getline(in, line);
  std::getline(in, line);  // "("
  for (size_t k = 0; k < n && std::getline(in, line); ++k) {
    std::vector<double> v(components);
    const int read = components == 3 ? std::sscanf(line.c_str(), "(%lf %lf %lf)", &v[0], &v[1], &v[2])
                                     : std::sscanf(line.c_str(), "%lf", &v[0]);
    if (read != components) return {};
    values.push_back(v);
  }
  return values;
}

// The exported case of the example channel computed by simpleFoam (k-epsilon, the test's own
// steady dictionaries): slip side walls as the case's frictionless sides, the outflow free to
// take the flow's own profile. Every column of the developed section (the third quarter of
// the channel) carries a depth-mean velocity within 2 % of KORVU's converged "result.end".
class OpenFoamSteady : public OutputCase {
 protected:
  // KORVU's converged "result.end" of the case: per cell u, v, w, k, epsilon and p.
  void RunKorvu(const std::string& name, const std::string& control, const std::string& unstruc,
                std::map<int, std::vector<double>>* cells) {
    const std::string run = MakeTempCase(name);
    WriteFile(run + "/control", control);
    WriteFile(run + "/unstruc", unstruc);
    ASSERT_EQ(RunBatch(run), 0) << Tail(run + "/boogie", 2000);
    for (const std::string& l : Lines(ReadFile(run + "/result.end"))) {
      int c = 0;
      std::vector<double> v(6);
      if (std::sscanf(l.c_str(), "C %d %lf %lf %lf %lf %lf %lf", &c, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) == 7)
        (*cells)[c] = v;
    }
  }
  // The case loaded in memory exported and computed by simpleFoam with the test's steady
  // dictionaries: the field at the latest time, one row per cell.
  void SolveExported(const std::string& field, int components, std::vector<std::vector<double>>* values) {
    WriteOpenFoamCase();
    const std::string foam = MakeFoamCase(dir_, "openfoam_steady");
    const std::string mesh = Foam("blockMesh", foam);
    ASSERT_EQ(mesh.find("FOAM FATAL"), std::string::npos) << mesh;
    const std::string solve = Foam("simpleFoam", foam);
    const std::string tail = solve.substr(solve.size() > 4000 ? solve.size() - 4000 : 0);
    ASSERT_EQ(solve.find("FOAM FATAL"), std::string::npos) << tail;
    *values = LatestValues(foam, field, components);
    ASSERT_EQ(static_cast<int>(values->size()), NoCells) << tail;
  }
};

TEST_F(OpenFoamSteady, ExampleChannelDepthMeanVelocitiesMatchTheResult) {
  if (!HaveOpenFoam()) GTEST_SKIP() << "Debian's openfoam is not installed: the OpenFOAM run is skipped";
  const std::string control = ReadFile(KORVU_SOURCE_DIR "/cases/channel/control");
  const std::string unstruc = ReadFile(KORVU_SOURCE_DIR "/cases/channel/unstruc");
  std::map<int, std::vector<double>> korvu;  // cell -> u v w k epsilon p
  RunKorvu("openfoam_korvu", control, unstruc, &korvu);
  LoadCase(control, unstruc);
  ASSERT_EQ(static_cast<int>(korvu.size()), NoCells);
  std::vector<std::vector<double>> U;
  SolveExported("U", 3, &U);
  if (HasFatalFailure()) return;
  int imax = 0;
  for (int b = 1; b <= NoBedCells; ++b) imax = std::max(imax, Bkooi[b]);
  int columns = 0;
  double worst = 0.0;
  for (int b = 1; b <= NoBedCells; ++b) {
    if (Bkooi[b] < imax / 2 || Bkooi[b] > 3 * imax / 4) continue;
    double vol = 0.0, uk = 0.0, uf = 0.0;
    int c = Bcellb[b];
    for (int steps = 0; c >= 1 && c <= NoCells && steps <= znumber + 2; ++steps, c = Ccellt[c]) {
      vol += Cvolume[c];
      uk += Cvolume[c] * korvu[c][0];
      uf += Cvolume[c] * U[c - 1][0];
    }
    ASSERT_GT(vol, 0.0);
    ++columns;
    worst = std::max(worst, std::fabs(uf - uk) / uk);
    EXPECT_NEAR(uf / vol, uk / vol, 0.02 * uk / vol) << "column i " << Bkooi[b] << ", j " << Bkooj[b];
  }
  EXPECT_GE(columns, 8 * 20);
  RecordProperty("largest_depth_mean_difference", std::to_string(worst));
  std::printf("largest relative difference of the depth-mean velocities: %.4f over %d columns\n", worst, columns);
}

// The bed roughness of the exported case: a rough gravel channel of 30 m x 1 m, 0.5 m deep,
// ks 0.03 m, 0.4 m3/s, frictionless sides, computed by KORVU and by simpleFoam on the exported
// case. With frictionless sides the bed carries the whole pressure drop of the developed flow,
// so the bed shear is the depth times the pressure slope of the bottom cells; the two agree
// within 10 %.
TEST_F(OpenFoamSteady, ExportedRoughnessGivesTheBedShearOfTheResult) {
  if (!HaveOpenFoam()) GTEST_SKIP() << "Debian's openfoam is not installed: the OpenFOAM run is skipped";
  ChannelCase c;
  c.nx = 60;
  c.ny = 2;
  c.nz = 10;
  c.dx = 0.5;
  c.dy = 0.5;
  c.depth = 0.5;
  c.discharge = 400.0;
  const std::string extra =
      "F 2 UWX\nF 70 1\nK 1 12000\nF 16 0.03\nK 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\n"
      "G 18 0.5 0 0 0 0.00094 0.00103\n";
  std::map<int, std::vector<double>> korvu;  // cell -> u v w k epsilon p (Pa)
  RunKorvu("openfoam_rough", ChannelControl(c, extra), ChannelUnstruc(c), &korvu);
  LoadChannel(c, extra);
  ASSERT_EQ(static_cast<int>(korvu.size()), NoCells);
  std::vector<std::vector<double>> p;
  SolveExported("p", 1, &p);
  if (HasFatalFailure()) return;
  // Kinematic pressure slope between the columns at 40 % and 90 % of the length (bottom cells).
  const int i1 = c.istart + 2 * c.nx / 5, i2 = c.istart + 9 * c.nx / 10;
  auto slope = [&](const std::function<double(int)>& kinematic) {
    double p1 = 0.0, p2 = 0.0;
    for (int j = c.jstart; j < c.jstart + c.ny; ++j) {
      p1 += kinematic(static_cast<int>(zval[i1][j][0])) / c.ny;
      p2 += kinematic(static_cast<int>(zval[i2][j][0])) / c.ny;
    }
    return (p1 - p2) / ((i2 - i1) * c.dx);
  };
  const double tk = c.depth * slope([&](int cell) { return korvu[cell][5] / 1000.0; }) * 1000.0;
  const double tf = c.depth * slope([&](int cell) { return p[cell - 1][0]; }) * 1000.0;
  std::printf("bed shear KORVU %.4f Pa, OpenFOAM %.4f Pa, ratio %.4f\n", tk, tf, tf / tk);
  RecordProperty("bed_shear_ratio", std::to_string(tf / tk));
  ASSERT_GT(tk, 0.0);
  EXPECT_NEAR(tf / tk, 1.0, 0.10);
}

// A second block carries the channel on beyond block 1: the east faces of its last column are
// neither inflow nor outflow of block 1, fit no patch and become the wall patch "otherWalls",
// which the tools accept with every field.
TEST_F(OpenFoamFiles, FacesOfNoPatchBecomeOtherWalls) {
  const BoxGrid g = Box(4, 2, 2);  // columns 2..5
  BlockTable[2] = BlockTable[1];
  BlockTable[1].iend = 4;
  BlockTable[1].lastcell = g.Cell(5, 2, 1) - 1;
  BlockTable[2].istart = 5;
  BlockTable[2].firstcell = g.Cell(5, 2, 1);
  NoBlocks = NoBlocksGrid = 2;
  WriteOpenFoamCase();
  const MeshDict m = ReadMeshDict("blockMeshDict");
  ASSERT_EQ(m.faces.count("otherWalls"), 1u);
  EXPECT_EQ(m.faces.at("otherWalls").size(), 4u);
  EXPECT_EQ(m.types.at("otherWalls"), "wall;");
  EXPECT_EQ(m.faces.count("outletWater"), 0u);
  for (const char* field : kFields) EXPECT_NE(TypeOf(FieldEntries(field), "otherWalls"), "(none)") << field;
  if (!HaveOpenFoam()) GTEST_SKIP() << "Debian's openfoam is not installed: the OpenFOAM tool check is skipped";
  ExpectToolsAccept(MakeFoamCase(TestDir()), 16,
                    {{"freeSurface", 8}, {"inletWater", 4}, {"outletWater", 0}, {"bedWall", 8}, {"rightSide", 8},
                     {"leftSide", 8}, {"otherWalls", 4}});
}

}  // namespace
