// The bed-layer VTK files open in VTK's legacy readers with one cell per layer of every
// column; hand-checked geometry and fields; the bedtest continuity file; names.
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <sstream>

#include "common/batch.h"
#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/runstate.h"
#include "output/bed_layers.h"
#include "output/output.h"
#include "output_fixture.h"
#include "reader_tools.h"

namespace {

struct LegacyReport {
  int points = -1, cells = -1;
  std::vector<int> dims, celltypes;
  std::vector<std::string> pointArrays, cellArrays;
  std::vector<int> cellTuples;
  std::vector<std::string> messages;
  std::string raw;
};

LegacyReport ReadLegacy(const std::string& python, const std::string& file) {
  LegacyReport r;
  r.raw = RunCommand(python + " " KORVU_SOURCE_DIR "/tests/output/vtk_check.py " + file);
  for (const std::string& line : Lines(r.raw)) {
    std::istringstream in(line);
    std::string key, name;
    in >> key;
    if (key == "points") in >> r.points;
    else if (key == "cells") in >> r.cells;
    else if (key == "dims") for (int d; in >> d;) r.dims.push_back(d);
    else if (key == "celltypes") for (int d; in >> d;) r.celltypes.push_back(d);
    else if (key == "badcells") continue;
    else if (key == "array") { in >> name; r.pointArrays.push_back(name); }
    else if (key == "cellarray") {
      int t = 0;
      in >> name >> t;
      r.cellArrays.push_back(name);
      r.cellTuples.push_back(t);
    } else r.messages.push_back(line);
  }
  return r;
}

// The values of a SCALARS field, one entry per line of the field.
std::vector<std::vector<double>> FieldLines(const std::string& text, const std::string& name) {
  std::vector<std::vector<double>> lines;
  const std::string head = "\nSCALARS " + name + " float 1\nLOOKUP_TABLE default\n";
  size_t at = text.find(head);
  if (at == std::string::npos) return lines;
  std::istringstream in(text.substr(at + head.size()));
  for (std::string line; std::getline(in, line) && !line.empty();) {
    std::istringstream l(line);
    std::vector<double> v;
    for (double x; l >> x;) v.push_back(x);
    lines.push_back(v);
  }
  return lines;
}

// A block of three columns in a row (columns 2..4 on line j = 2) whose bed stacks hold two,
// one and three layers; layer l is 0.1 (l + 1) thick, the lowest movable level lies at -1.
class BedLayerFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    python_ = VtkPython();
    PrepareTestModel();
    ResetTestControls();
  }
  void Build(int ny = 1) {
    BoxSpec spec;
    spec.nx = 3;
    spec.ny = ny;
    spec.i0 = spec.j0 = 1;
    grid_ = BuildBoxGrid(spec);
    BedMake();
    ASSERT_EQ(NoBedCells, 3 * ny);
    ASSERT_GE(LayerRows, 3);
    ASSERT_EQ(NoSizes, 1);
    SedimentSize[0] = 0.0;
    SedimentSize[1] = 0.002;
    for (int i = 0; i < StructRows; ++i)
      for (int j = 0; j < StructCols; ++j) {
        Surfaces[3][i][j] = -1.0;
        Surfaces[0][i][j] = 0.0;
      }
    const int tops[3] = {1, 0, 2};
    for (int j = 2; j <= 1 + ny; ++j)
      for (int i = 2; i <= 4; ++i) {
        const int b = BedCellOf[i][j];
        BlayerTop[b] = tops[i - 2];
        for (int l = 0; l < LayerRows; ++l) {
          BSedDistrib[l][0][b] = 0.1 * (l + 1);
          BSedDistrib[l][1][b] = 1.0;
        }
      }
  }
  std::string python_;
  BoxGrid grid_;
};

TEST_F(BedLayerFiles, SectionAlongIOfThreeColumns) {
  Build();
  F462_1 = 1;
  F433Option = 1;
  WriteParaBed2D(1, 2);
  EXPECT_EQ(GetStatusText(), "have written ParaBed file  ");
  const std::string text = ReadFile("ParaBed2D.vtk");
  EXPECT_EQ(text.rfind("# vtk DataFile Version 2.0\nKORVU 2 2D bed file", 0), 0u);
  EXPECT_NE(text.find("ASCII\nDATASET POLYDATA\nPOINTS 24 float\n"
                      "0.000000 0.500000 -1.000000  2.000000 0.500000 -1.000000  "
                      "2.000000 0.500000 -0.900000  0.000000 0.500000 -0.900000\n"
                      "0.000000 0.500000 -0.900000  2.000000 0.500000 -0.900000  "
                      "2.000000 0.500000 -0.700000  0.000000 0.500000 -0.700000\n"
                      "2.000000 0.500000 -1.000000  4.000000 0.500000 -1.000000  "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nPOLYGONS 6 30\n4 0 1 2 3\n"), std::string::npos);
  EXPECT_NE(text.find("\n4 20 21 22 23\n\nCELL_DATA 6\n"), std::string::npos);
  for (const char* field : {"D50", "Sediment_fraction_1", "Dominant_size", "Tracer"}) {
    const auto lines = FieldLines(text, field);
    ASSERT_EQ(lines.size(), 3u) << field;
    EXPECT_EQ(lines[0].size(), 2u) << field;
    EXPECT_EQ(lines[1].size(), 1u) << field;
    EXPECT_EQ(lines[2].size(), 3u) << field;
  }
  // One size: the median and the dominant size are its diameter in every layer.
  for (const auto& line : FieldLines(text, "D50"))
    for (double v : line) EXPECT_DOUBLE_EQ(v, 0.002);
  for (const auto& line : FieldLines(text, "Dominant_size"))
    for (double v : line) EXPECT_DOUBLE_EQ(v, 0.002);

  if (python_.empty()) GTEST_SKIP() << "python3-vtk9 is not installed: the VTK reader check is skipped";
  const LegacyReport r = ReadLegacy(python_, "ParaBed2D.vtk");
  EXPECT_TRUE(r.messages.empty()) << r.raw;
  EXPECT_EQ(r.points, 24);
  EXPECT_EQ(r.cells, 6);
  EXPECT_EQ(r.cellArrays, (std::vector<std::string>{"D50", "Sediment_fraction_1", "Dominant_size", "Tracer"})) << r.raw;
  for (int t : r.cellTuples) EXPECT_EQ(t, 6);
}

TEST_F(BedLayerFiles, SectionAlongJAndLineChoice) {
  Build(4);  // columns j = 2..5
  // Line 0 is the middle line (2 + 5) / 2 = 3: the section's y lies between grid lines 2 and 3.
  WriteParaBed2D(1, 0);
  std::string text = ReadFile("ParaBed2D.vtk");
  EXPECT_NE(text.find("POINTS 24 float\n0.000000 1.500000 -1.000000  2.000000 1.500000 "), std::string::npos) << text;
  // Line 1, a negative line and a line beyond the block write nothing.
  for (int line : {1, -2, 6}) {
    std::remove("ParaBed2D.vtk");
    WriteParaBed2D(1, line);
    EXPECT_FALSE(FileExists("ParaBed2D.vtk")) << line;
  }
  // Along j on column line i = 3: four columns of one layer each, at the column's middle x.
  WriteParaBed2DC(1, 3);
  text = ReadFile("ParaBed2DC.vtk");
  EXPECT_NE(text.find("POINTS 16 float\n3.000000 0.000000 -1.000000  3.000000 1.000000 -1.000000  "
                      "3.000000 1.000000 -0.900000  3.000000 0.000000 -0.900000\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("POLYGONS 4 20\n"), std::string::npos);
  EXPECT_EQ(FieldLines(text, "D50").size(), 4u);
  EXPECT_TRUE(FieldLines(text, "Tracer").empty());
  if (python_.empty()) GTEST_SKIP() << "python3-vtk9 is not installed: the VTK reader check is skipped";
  const LegacyReport r = ReadLegacy(python_, "ParaBed2DC.vtk");
  EXPECT_TRUE(r.messages.empty()) << r.raw;
  EXPECT_EQ(r.points, 16);
  EXPECT_EQ(r.cells, 4);
  EXPECT_EQ(r.cellArrays, (std::vector<std::string>{"D50", "Dominant_size"})) << r.raw;
}

TEST_F(BedLayerFiles, StackAsHexahedraAndOnStructuredGrids) {
  Build();
  WriteParaBed3D(1);
  const std::string text = ReadFile("ParaBed3D.vtk");
  EXPECT_NE(text.find("DATASET UNSTRUCTURED_GRID\nPOINTS 48 float\n"
                      "0.000000 0.000000 -1.000000  2.000000 0.000000 -1.000000  "
                      "2.000000 1.000000 -1.000000  0.000000 1.000000 -1.000000\n"
                      "0.000000 0.000000 -0.900000  "),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("\nCELLS 6 54\n8 0 1 2 3 4 5 6 7\n"), std::string::npos);
  EXPECT_NE(text.find("\nCELL_TYPES 6\n12\n12\n12\n12\n12\n12\n\nCELL_DATA 6\n"), std::string::npos);
  const auto fractions = FieldLines(text, "Sediment_fraction_1");
  ASSERT_EQ(fractions.size(), 3u);
  EXPECT_EQ(fractions[2], (std::vector<double>{1, 1, 1}));

  WriteParaBed3Points(1);
  const std::string points = ReadFile("ParaBed3.vtk");
  EXPECT_NE(points.find("DATASET STRUCTURED_GRID\nDIMENSIONS 5 3 4\nPOINTS 60 float\n"), std::string::npos);
  EXPECT_NE(points.find("\nPOINT_DATA 60\n\nSCALARS Sediment_fraction_1 float\n"), std::string::npos);
  // Level 0 at the centre of column (2, 2): the bed at 0 less its top layer (layer 1, 0.2 m).
  auto line = [](const std::string& text, int n) {
    const std::vector<std::string> lines = Lines(text.substr(text.find("POINTS")));
    return n < static_cast<int>(lines.size()) ? lines[n] : std::string();
  };
  EXPECT_EQ(line(points, 1 + 15 + 5 + 1), "1.000000 0.500000 -0.200000");
  EXPECT_EQ(GetStatusText(), "have written ParaView 3D file  ");
  LegacyReport r;
  if (!python_.empty()) {
    r = ReadLegacy(python_, "ParaBed3.vtk");
    EXPECT_TRUE(r.messages.empty()) << r.raw;
    EXPECT_EQ(r.dims, (std::vector<int>{5, 3, 4}));
    EXPECT_EQ(r.pointArrays, std::vector<std::string>{"Sediment_fraction_1"}) << r.raw;
  }
  WriteParaBed3Cells(1);
  const std::string cells = ReadFile("ParaBed3.vtk");
  EXPECT_NE(cells.find("DATASET STRUCTURED_GRID\nDIMENSIONS 4 2 3\nPOINTS 24 float\n"), std::string::npos);
  EXPECT_NE(cells.find("\nCELL_DATA 6\n\nSCALARS Sediment_fraction_1 float 1\n"), std::string::npos);
  // Node (1, 1) on level 1 lies on the lowest layer of column (2, 2), 0.1 m above -1; node
  // (3, 1) on level 2 on the two lowest layers of column (4, 2), 0.3 m above -1.
  EXPECT_EQ(line(cells, 1 + 8), "0.000000 0.000000 -0.900000");
  EXPECT_EQ(line(cells, 1 + 16 + 2), "4.000000 0.000000 -0.700000");

  if (python_.empty()) GTEST_SKIP() << "python3-vtk9 is not installed: the VTK reader check is skipped";
  r = ReadLegacy(python_, "ParaBed3.vtk");
  EXPECT_TRUE(r.messages.empty()) << r.raw;
  EXPECT_EQ(r.dims, (std::vector<int>{4, 2, 3}));
  EXPECT_EQ(r.cells, 6);
  EXPECT_EQ(r.cellTuples, std::vector<int>{6}) << r.raw;
  r = ReadLegacy(python_, "ParaBed3D.vtk");
  EXPECT_TRUE(r.messages.empty()) << r.raw;
  EXPECT_EQ(r.points, 48);
  EXPECT_EQ(r.cells, 6);
  EXPECT_EQ(r.celltypes, std::vector<int>{12});
  EXPECT_EQ(r.cellTuples, std::vector<int>{6}) << r.raw;
}

// With F 404 = 5 every section along i appends one block to "bedtest"; the header is
// written once per process.
TEST_F(BedLayerFiles, ContinuityFileGetsOneBlockPerSection) {
  Build();
  F404Option = 5;
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 0.5;
    Czvel[c] = 0.0;
    Ckinen[c] = 0.01;
  }
  Iter = 3;
  WriteParaBed2D(1, 2);
  Iter = 4;
  WriteParaBed2D(1, 2);
  const std::string text = ReadFile("bedtest");
  EXPECT_EQ(CountLines(text, "Continuity test file: Bed defect"), 1);
  EXPECT_EQ(CountLines(text, "Iter 3"), 1);
  EXPECT_EQ(CountLines(text, "Iter 4"), 1);
  // Column (2, 2): two layers, 0.3 m of sediment against 1 m between the lowest movable level
  // and the initial bed.
  EXPECT_NE(text.find("\nIter 4\n\n0.700000 0.000000 -0.700000 0.300000 1.000000 -1.000000 0.500000 0.000000 0.010000\n"),
            std::string::npos)
      << text;
  EXPECT_EQ(CountLines(text, "0.") , 6);
}

TEST_F(BedLayerFiles, NamesAndFilesThatCannotBeCreated) {
  Build();
  P10Option = 1;
  WriteParaBed2D(1, 2);
  WriteParaBed2D(1, 2);
  WriteParaBed2DC(1, 3);
  WriteParaBed3D(1);
  for (const char* name : {"pab2_2_00000.vtk", "pab2_2_00001.vtk", "pabc2_3_00000.vtk", "pab3_00000.vtk"})
    EXPECT_TRUE(FileExists(name)) << name;
  EXPECT_EXIT((NoFurtherFileCanBeOpened(), WriteParaBed2D(1, 2)), ::testing::ExitedWithCode(256 - 3), "");
  // A fixed name is written through whatever stands there: a link into a missing folder (in
  // place of the file an earlier test of the same directory wrote under that name).
  P10Option = 0;
  std::remove("ParaBed3D.vtk");
  ASSERT_EQ(symlink("no-such-folder/file", "ParaBed3D.vtk"), 0);
  EXPECT_EXIT(WriteParaBed3D(1), ::testing::ExitedWithCode(256 - 3), "");
  F404Option = 5;
  std::remove("bedtest");
  ASSERT_EQ(symlink("no-such-folder/file", "bedtest"), 0);
  EXPECT_EXIT(WriteParaBed2D(1, 2), ::testing::ExitedWithCode(256 - 3), "");
}

// A value that is not a finite number is written as 0, with one warning for the file.
TEST_F(BedLayerFiles, NotFiniteValuesAreWrittenAsZero) {
  Build();
  F462_1 = 1;
  BSedDistrib[0][1][BedCellOf[2][2]] = std::nan("");
  BSedDistrib[0][0][BedCellOf[3][2]] = std::nan("");
  WriteParaBed2D(1, 2);
  const std::string text = ReadFile("ParaBed2D.vtk");
  EXPECT_EQ(text.find(" nan"), std::string::npos) << text;
  EXPECT_EQ(text.find("-nan"), std::string::npos) << text;
  EXPECT_EQ(CountLines(TestLog(), "Warning: values that are not finite numbers were written as 0 in the file 'ParaBed2D.vtk'"), 1);
}

// The dispatcher's bed-layer section at the middle row (F 329, 17th value).
TEST_F(BedLayerFiles, DispatcherWritesTheMiddleSection) {
  Build();
  for (int& f : OutputFlags) f = 0;
  OutputFlags[16] = 1;
  WriteOutputFiles();
  EXPECT_TRUE(FileExists("ParaBed2D.vtk"));
  EXPECT_EQ(TestLog().find("not available"), std::string::npos) << TestLog();
}

}  // namespace
