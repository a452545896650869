// Output points of "interpol": the reading and its limits, the point series against the
// field at a column centre, the discharge per unit width across a converged channel, the
// plan sections and cross-sections in the VTK reader, the bed-layer profiles under timed
// points and the tracer share of the upper layers.
#include <sys/stat.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <vector>

#include "model/params_gkpw.h"
#include "output/file_names.h"
#include "output/interpol.h"
#include "output/output.h"
#include "output/paracross.h"
#include "output_fixture.h"
#include "reader_tools.h"

namespace {

// A channel of nx x ny columns of nz cells each.
ChannelCase Box(int nx, int ny, int nz) {
  ChannelCase c;
  c.nx = nx;
  c.ny = ny;
  c.nz = nz;
  return c;
}

std::vector<double> Numbers(const std::string& line) {
  std::vector<double> v;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    char* end;
    const double x = std::strtod(word.c_str(), &end);
    if (*end == '\0') v.push_back(x);
  }
  return v;
}

class Interres : public OutputCase {
 protected:
  void Load(ChannelCase c, const std::string& extra, const std::string& interpol) {
    c.dx = c.dy = 1.0;
    std::map<std::string, std::string> files;
    if (!interpol.empty()) files["interpol"] = interpol;
    LoadChannel(c, extra, files);
    NoInterpolPoints = -1;
    OutputFlags[10] = 0;
    ResultFormat = 0;
    F309_1 = 0;
    c_ = c;
  }
  int Cell(int i, int j, int k) const { return ((j - c_.jstart) * c_.nx + (i - c_.istart)) * c_.nz + k; }
  ChannelCase c_;
};

TEST_F(Interres, ReadsRecordsAndRefusesOneThatCannotBeRead) {
  ChannelCase c;
  const std::string records = "M 1 2\n N 3 4 -0.5\nT 100 5 6 C\nxx M 7 8\n";
  // A record that does not convert is refused with its line, not taken as the end.
  Load(c, "", records + "M 9 abc\nM 11 12\n");
  EXPECT_EXIT(ReadInterpolPoints(), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(Log().find("Error in file interpol, line 5: abc is not a number"), std::string::npos) << Log();
  Load(c, "", records);
  ReadInterpolPoints();
  ASSERT_EQ(NoInterpolPoints, 4);
  EXPECT_EQ(InterpolX[1], 3.0);
  EXPECT_EQ(InterpolValue[1], -0.5);
  EXPECT_GT(InterpolValue[0], 1e10);
  EXPECT_EQ(InterpolTime[2], 100.0);
  EXPECT_EQ(InterpolX[2], 5.0);
  EXPECT_EQ(InterpolPending[2], 1);
  EXPECT_EQ(InterpolBreak[2], 1);
  EXPECT_EQ(InterpolBreak[1], 0);
  EXPECT_EQ(InterpolY[3], 8.0);
  EXPECT_EQ(NoMeasuredPoints, 1);
  EXPECT_EQ(MeasuredSum, 0.5);
  EXPECT_EQ(CountLines(Log(), "Have read 4 M/N data sets from the interpol file"), 1);
}

TEST_F(Interres, PointsBeyondTheLimitAreNotStored) {
  ChannelCase c;
  std::string many;
  many.reserve(100002 * 6);
  for (int k = 0; k < 100002; ++k) many += "M 1 2\n";
  Load(c, "", many);
  ReadInterpolPoints();
  EXPECT_EQ(NoInterpolPoints, kMaxInterpolPoints);
  EXPECT_EQ(CountLines(Log(), "interpol: only the first 100000 points are read"), 1);
}

// Without "interpol" one warning, no file at all, not even the P 18 sections.
TEST_F(Interres, NothingWithoutThePointFile) {
  ChannelCase c;
  c.nx = 6;
  Load(c, "P 18 1 3\nF 329 0 0 0 0 0 0 0 0 0 0 2\n", "");
  WriteInterres(1);
  WriteInterres(1);
  EXPECT_EQ(NoInterpolPoints, -2);
  EXPECT_EQ(CountLines(Log(), "Warning: Have not been able to open interpol file"), 1);
  for (const char* name : {"interres", "interres.000", "ParaCross_1_3.vtk"}) EXPECT_FALSE(FileExists(name)) << name;
}

// Mode 2 at a column centre: the column's own values, at most 2 znumber + 1 rows.
TEST_F(Interres, ColumnProfileAtAColumnCentre) {
  ChannelCase c = Box(4, 3, 3);
  c.slope = 0.05;
  Load(c, "", "M 1.5 1.5\n");
  FillFlow();
  OutputFlags[10] = 2;
  WriteInterres(0);
  const std::vector<std::string> lines = Lines(ReadFile("interres"));
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("M 1.500000 1.500000 ", 0), 0u) << lines[0];
  EXPECT_LE(static_cast<int>(lines.size()) - 1, 2 * znumber + 1);
  ASSERT_EQ(lines.size(), 1u + c.nz);
  // Column (3, 3) has its centre at (1.5, 1.5); rows run from its top cell down.
  double largest[6] = {};
  for (int k = 1; k <= NoCells; ++k) {
    const double f[6] = {Czcenter[k], Cxvel[k], Cyvel[k], Czvel[k], Ckinen[k], Cepsilon[k]};
    for (int n = 0; n < 6; ++n) largest[n] = std::max(largest[n], std::fabs(f[n]));
  }
  for (int row = 0; row < c.nz; ++row) {
    const int cell = Cell(3, 3, c.nz - row);
    const std::vector<double> v = Numbers(lines[1 + row]);
    ASSERT_EQ(v.size(), 6u);
    const double f[6] = {Czcenter[cell], Cxvel[cell], Cyvel[cell], Czvel[cell], Ckinen[cell], Cepsilon[cell]};
    for (int n = 0; n < 6; ++n) EXPECT_NEAR(v[n], f[n], 1e-5 * largest[n] + 1e-6) << "row " << row << " value " << n;
  }
}

// Modes 5 and 18: the speed or 300 k at the point, 0 where a neighbouring column is missing.
TEST_F(Interres, SpeedAndBedShearAtPoints) {
  ChannelCase c = Box(4, 3, 2);
  Load(c, "", "M 2.0 1.5\nM 0.5 0.5\n");
  for (int k = 1; k <= NoCells; ++k) {
    Cxvel[k] = 0.6;
    Cyvel[k] = 0.8;
    Ckinen[k] = 0.002;
  }
  OutputFlags[10] = 5;
  WriteInterres(0);
  EXPECT_EQ(ReadFile("interres"), "N 2.000000 1.500000 1.000000\nN 0.500000 0.500000 0.000000\n");
  OutputFlags[10] = 18;
  WriteInterres(0);
  EXPECT_EQ(ReadFile("interres"), "N 2.000000 1.500000 0.600000\nN 0.500000 0.500000 0.000000\n");
}

// Mode 4 with measured bed changes: the computed change beside the measured one, and the
// end-of-run line on their difference.
TEST_F(Interres, MeasuredBedChanges) {
  ChannelCase c = Box(4, 2, 2);
  Load(c, "", "N 2.0 1.0 -0.25\nM 1.0 1.0\n");
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) {
      Surfaces[0][i][j] = zval[i][j][1];
      zval[i][j][1] -= 0.1;
    }
  OutputFlags[10] = 4;
  WriteInterres(0);
  EXPECT_EQ(ReadFile("interres"), "Z 2.000000 1.000000 -0.100000 1.000000 -0.100000 -0.250000\n"
                                  "Z 1.000000 1.000000 -0.100000 1.000000\n");
  LogMeasuredComparison();
  EXPECT_NE(Log().find("Standard deviation measured-computed bed changes: 0.150000 meters. Av. measured: 0.250000 "
                       "meters.\n\n"),
            std::string::npos);
}

// Mode 7: levels and planes at the point by the corner weights.
TEST_F(Interres, LevelsAtPoints) {
  ChannelCase c = Box(4, 2, 2);
  c.slope = 0.1;
  Load(c, "", "M 1.5 0.5\n");
  OutputFlags[10] = 7;
  WriteInterres(0);
  const std::vector<std::string> lines = Lines(ReadFile("interres"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].rfind("Variables: x-coordinate, y-coordinate, bed level", 0), 0u);
  const std::vector<double> v = Numbers(lines[1].substr(2));
  ASSERT_EQ(v.size(), 8u);
  // The point lies on grid line i = 2 (x = 1.0 + 0.5): bed falls 0.1 per metre from x = 0.
  EXPECT_NEAR(v[2], -0.15, 1e-6);
  EXPECT_NEAR(v[3], 1.0, 1e-6);
}

// A cross-section whose columns hold 2, 0 and 3 cells.
TEST_F(Interres, CrossSectionOfColumnsWithTwoNoneAndThreeCells) {
  const std::string python = VtkPython();
  ChannelCase c = Box(4, 3, 3);
  c.slope = 0.02;
  Load(c, "", "");
  FillFlow();
  const int i = 3;
  zval[i][2][0] = Cell(i, 2, 2);  // the column's walk starts at its second cell
  zval[i][3][0] = 0;
  Cepsilon[Cell(i, 4, 2)] = std::nan("");
  const std::vector<G24Item> items = {{1, 0, 0, 'k'}, {2, 0, 0, 'k'}, {1, 0, 0, 'z'}, {1, 0, 0, 'e'},
                                      {1, 1, 0, 'c'}, {1, 0, 104, 'Z'}, {1, 0, 0, 'Q'}, {1, 0, 0, 'H'}};
  G24Count = static_cast<int>(items.size());
  for (size_t k = 0; k < items.size(); ++k) G24Items[k] = items[k];
  WriteParaCross(1, i);
  const std::string text = ReadFile("ParaCross_1_3.vtk");
  EXPECT_NE(text.find("POINTS 20 float\n"), std::string::npos);
  EXPECT_NE(text.find("\nPOLYGONS 5 25\n"), std::string::npos);
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(CountLines(Log(), "Warning: values that are not finite numbers were written as 0 in the file "
                               "'ParaCross_1_3.vtk'"),
            1);
  const size_t vectors = text.find("VECTORS Velocity float\n");
  ASSERT_NE(vectors, std::string::npos);
  const std::vector<std::string> after = Lines(text.substr(vectors));
  EXPECT_EQ(Numbers(after[1]).size(), 2u * 3);
  EXPECT_EQ(Numbers(after[2]).size(), 3u * 3);
  EXPECT_EQ(after[3], "");
  // The bed level of a cell: the mean over its column's four corners.
  const size_t bed = text.find("SCALARS Bed_level float\nLOOKUP_TABLE default\n");
  ASSERT_NE(bed, std::string::npos);
  const std::vector<std::string> bedLines = Lines(text.substr(bed));
  const double expected = 0.25 * (zval[i][2][1] + zval[i - 1][2][1] + zval[i][1][1] + zval[i - 1][1][1]);
  ASSERT_EQ(Numbers(bedLines[2]).size(), 2u);
  EXPECT_NEAR(Numbers(bedLines[2])[0], expected, 1e-9);
  EXPECT_EQ(Numbers(bedLines[3]).size(), 3u);
  EXPECT_EQ(GetStatusText(), "have written ParaCross file  ");

  if (python.empty()) GTEST_SKIP() << "python3-vtk9 is not installed: the VTK reader test is skipped";
  const VtkReport r = ReadWithVtk(python, "ParaCross_1_3.vtk");
  EXPECT_EQ(r.points, 20) << r.raw;
  EXPECT_EQ(r.cells, 5);
  EXPECT_TRUE(r.messages.empty()) << r.raw;
  ASSERT_EQ(r.cellNames.size(), items.size() + 1) << r.raw;
  EXPECT_EQ(r.cellNames[0], "Velocity");
  EXPECT_EQ(r.cellComponents[0], 3);
  const std::set<std::string> unique(r.cellNames.begin(), r.cellNames.end());
  EXPECT_EQ(unique.size(), r.cellNames.size()) << r.raw;
  for (size_t k = 0; k < r.cellNames.size(); ++k) {
    EXPECT_EQ(r.cellTuples[k], 5) << r.cellNames[k];
    EXPECT_EQ(r.cellNames[k].find(' '), std::string::npos) << r.cellNames[k];
    EXPECT_FALSE(r.cellNames[k].empty());
  }
}

// The P 18 sections of a series: numbered per grid line with P 10; the unnumbered form of a
// split case carries its part.
TEST_F(Interres, SectionsOfTheGridLinesOfP18) {
  ChannelCase c = Box(10, 2, 2);
  Load(c, "P 18 2 5 9\nP 10 100\n", "M 1 1\n");
  FillFlow();
  G24Count = 0;
  OutputFlags[10] = 2;
  WriteInterres(1);
  for (const char* name : {"parc1_5_00000.vtk", "parc1_9_00000.vtk", "interres.000"})
    EXPECT_TRUE(FileExists(name)) << name;
  WriteInterres(1);
  EXPECT_TRUE(FileExists("parc1_9_00001.vtk"));
  P10Option = 0;
  MPIBlocks = 3;
  WriteInterres(0);
  EXPECT_TRUE(FileExists("ParaCross_1_5.mpi3.vtk"));
  EXPECT_TRUE(FileExists("interres"));
  MPIBlocks = 0;
}

// The plan sections open in the structured-grid reader with (znumber + 1) x points points.
TEST_F(Interres, PlanSectionsOpenInTheReader) {
  const std::string python = VtkPython();
  if (python.empty()) GTEST_SKIP() << "python3-vtk9 is not installed: the VTK reader test is skipped";
  ChannelCase c = Box(5, 3, 3);
  Load(c, "", "M 2.2 0.2\nM 2.2 1.4 C\nM 2.2 2.8\n");
  FillFlow();
  for (int r = 0; r <= NoSizes; ++r)
    for (int k = 1; k <= NoCells; ++k) Cconc[r][k] = 1e-3 * (r + 1) * k;
  for (int mode : {103, 104, 120}) {
    OutputFlags[10] = mode;
    WriteInterres(0);
    const std::string name = mode == 103 ? "ParaView2c.vtk" : "ParaView2cc.vtk";
    const int levels = mode == 120 ? znumber * 3 / 2 + 1 : znumber + 1;
    const VtkReport r = ReadWithVtk(python, name);
    EXPECT_EQ(r.points, levels * 3) << mode << "\n" << r.raw;
    EXPECT_EQ(r.dims, (std::vector<int>{levels, 3, 1}));
    EXPECT_TRUE(r.messages.empty()) << r.raw;
    const size_t arrays = mode == 103 ? 1 : NoSizes + 1;
    ASSERT_EQ(r.names.size(), arrays) << r.raw;
    for (size_t k = 0; k < arrays; ++k) EXPECT_EQ(r.tuples[k], levels * 3);
  }
}

// F 48 14 alone does not make the dispatcher call the point series.
TEST_F(Interres, UnitDischargeNeedsTheSeriesCall) {
  ChannelCase c;
  Load(c, "", "M 1 0.5\nM 1 1.5\n");
  ResultFormat = 14;
  for (int& f : OutputFlags) f = 0;
  WriteOutputFiles();
  EXPECT_FALSE(FileExists("interres14"));
  F309_1 = 1;
  WriteOutputFiles();
  EXPECT_TRUE(FileExists("interres14"));
  EXPECT_TRUE(FileExists("interres.000"));
}

// Bed-layer profiles under a timed point: written once, at the first call after its time;
// three layers of 0.2 m give the middle depths 0.1 and 0.3 m and the summed line at 0.4 m.
class Profiles : public Interres {
 protected:
  void Stack(int layers) {
    for (int b = 1; b <= NoBedCells; ++b) {
      BlayerTop[b] = layers - 1;
      for (int l = 0; l < layers; ++l) {
        BSedDistrib[l][0][b] = 0.2;
        BSedDistrib[l][1][b] = 0.25 * (l + 1);
      }
    }
  }
};

TEST_F(Profiles, TimedPointWrittenOnceAfterItsTime) {
  ChannelCase c = Box(4, 3, 2);
  Load(c, "F 37 3\nF 255 5\nF 134 3\n", "T 10 1.0 1.0\nM 2 2\n");
  ASSERT_EQ(NoLayers, 3);
  Stack(3);
  stimet = 5.0;
  WriteInterresProfiles();
  EXPECT_EQ(ReadFile("interres30"), "");
  EXPECT_EQ(ReadFile("interres40"), "");
  stimet = 20.0;
  WriteInterresProfiles();
  stimet = 30.0;
  WriteInterresProfiles();
  EXPECT_EQ(ReadFile("interres30"),
            "F 1.000000 1.000000 20.000000 sec.  2 0.100000 0.750000 \n1 0.300000 0.500000 \n");
  EXPECT_EQ(ReadFile("interres40"),
            "F 1.000000 1.000000 20.000000 sec.  Thick: 0.400000 No_layers: 2 Frac: 0.625000 \n");
}

TEST_F(Profiles, TwoLayersListLayerOneOnly) {
  ChannelCase c = Box(4, 3, 2);
  Load(c, "", "T 10 1.0 1.0\n");
  ASSERT_EQ(NoLayers, 2);
  Stack(2);
  std::remove("interres40");
  stimet = 20.0;
  WriteInterresProfiles();
  EXPECT_EQ(ReadFile("interres30"), "F 1.000000 1.000000 20.000000 sec.  1 0.100000 0.500000 \n");
  EXPECT_FALSE(FileExists("interres40"));
}

// The tracer share of sizes 3, 5, 7 and 9 of ten, thickness-weighted over the layers from
// the top down to the first at which the summed thickness exceeds the F 433 depth.
TEST_F(Interres, TracerShareOfTenSizes) {
  ChannelCase c = Box(2, 1, 2);
  std::string control = ChannelControl(c, "F 433 1 0.2\n");
  control.replace(control.find(" 1\n", control.find("G 1")), 3, " 10\n");
  LoadCase(control, ChannelUnstruc(c));
  ASSERT_EQ(NoSizes, 10) << ReadFile("boogie");
  ASSERT_NE(Bfractionsum, nullptr);
  // Two layers of 0.3 m; in layer l every size has the fraction 0.01 (l + 1), size 3 more.
  auto share = [](int l) { return 4 * 0.01 * (l + 1) + 0.05; };
  for (int b = 1; b <= NoBedCells; ++b) {
    BlayerTop[b] = 1;
    for (int l = 0; l < 2; ++l) {
      BSedDistrib[l][0][b] = 0.3;
      for (int s = 1; s <= 10; ++s) BSedDistrib[l][s][b] = 0.01 * (l + 1) + (s == 3 ? 0.05 : 0.0);
    }
  }
  // 0.3 m exceeds 0.2 m after the top layer.
  SumFractionClasses();
  for (int b = 1; b <= NoBedCells; ++b) EXPECT_NEAR(Bfractionsum[b], share(1), 1e-12);
  F433_2 = 0.5;
  SumFractionClasses();
  for (int b = 1; b <= NoBedCells; ++b) EXPECT_NEAR(Bfractionsum[b], 0.5 * (share(1) + share(0)), 1e-12);

  NoSizes = 12;
  for (int b = 1; b <= NoBedCells; ++b) Bfractionsum[b] = 7.0;
  SumFractionClasses();
  for (int b = 1; b <= NoBedCells; ++b) EXPECT_EQ(Bfractionsum[b], 7.0);
  NoSizes = 10;
}

}  // namespace

namespace {

// The discharge per unit width across a converged channel of the example channel's depth
// (0.4 m) and unit discharge (0.4 m3/s over 2 m): by continuity, between frictionless side
// walls, every point of a line across it carries Q / B = 0.2 m2/s. F 48 14 with F 309 1
// writes it (and the point series) when the flow has converged.
TEST(UnitDischarge, ConvergedChannelCarriesQOverB) {
  ChannelCase c = Box(20, 4, 5);
  c.dx = c.dy = 0.5;
  c.depth = 0.4;
  c.discharge = 400.0;
  const std::string dir = MakeTempCase("interres14");
  WriteFile(dir + "/unstruc", ChannelUnstruc(c));
  std::string points;
  for (double y = 0.1; y < 2.0; y += 0.25) points += Format("M 6.1 %.2f\n", y);
  WriteFile(dir + "/interpol", points);
  WriteFile(dir + "/control", ChannelControl(c, "F 2 UWX\nF 70 1\nK 1 3000\nW 1 50\nF 263 2 1\nF 48 14\nF 309 1\n"));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 1000);
  ASSERT_NE(ReadFile(dir + "/boogie").find("Solution converged"), std::string::npos);
  EXPECT_TRUE(FileExists(dir + "/interres.000"));
  const std::vector<std::string> lines = Lines(ReadFile(dir + "/interres14"));
  ASSERT_EQ(lines.size(), 8u);
  for (const std::string& line : lines) {
    const std::vector<double> v = Numbers(line);
    ASSERT_EQ(v.size(), 3u) << line;
    EXPECT_NEAR(v[2], 0.2, 0.02 * 0.2) << line;
  }
}

}  // namespace

namespace {

// Series files that cannot be opened end the run with -3.
TEST_F(Interres, FilesThatCannotBeOpenedEndTheRun) {
  ChannelCase c;
  Load(c, "", "M 1 0.5\nT 0 1 1\n");
  OutputFlags[10] = 2;
  ASSERT_EQ(mkdir("interres", 0755), 0);
  EXPECT_EXIT(WriteInterres(0), ::testing::ExitedWithCode(ExitStatus(-3)), "");
  OutputFlags[10] = 102;
  ASSERT_EQ(mkdir("interres14", 0755), 0);
  EXPECT_EXIT(WriteInterres(0), ::testing::ExitedWithCode(ExitStatus(-3)), "");
  ASSERT_EQ(mkdir("interres30", 0755), 0);
  stimet = 5.0;
  EXPECT_EXIT(WriteInterresProfiles(), ::testing::ExitedWithCode(ExitStatus(-3)), "");
}

// Mode 17: the smallest slide movement of the rows next to the block's edge at the point's
// line, and the value at the nearest column when none of them lies below 1000.
TEST_F(Interres, SlideMovementNearTheBlockEdge) {
  ChannelCase c = Box(12, 3, 2);
  Load(c, "F 236 2 0 0 0.8\n", "M 5.5 1.5\n");
  ASSERT_GT(SurfacesPlanes, 6);
  for (int i = 0; i < StructRows; ++i)
    for (int j = 0; j < StructCols; ++j) Surfaces[6][i][j] = 2000.0;
  OutputFlags[10] = 17;
  const std::string head =
      "Variables: x-coordinate, y-coordinate, bed level, surface level, slide movement, bed movement, original bed, "
      "limit movable bed level\n";
  WriteInterres(0);
  EXPECT_EQ(ReadFile("interres"), head + "SM 5.500000 1.500000 1.000000 2000.000000 7 3 direct value\n"
                                         "Average slide movement: 0.000000\n");
  Surfaces[6][7][4] = -0.5;
  WriteInterres(0);
  EXPECT_EQ(ReadFile("interres"), head + "SM 5.500000 1.500000 1.000000 -0.500000 7 4\nAverage slide movement: -0.500000\n");
}

}  // namespace
