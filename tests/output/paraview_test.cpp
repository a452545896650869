// The ParaView files of a channel open in the VTK legacy reader with the points, cells and
// arrays expected and no error or warning; names and numbering of the files.
#include <cstdio>
#include <set>
#include <sstream>
#include <vector>

#include "output/catalogue.h"
#include "output/output.h"
#include "output_fixture.h"
#include "reader_tools.h"

namespace {

// Every letter of the catalogue once, the Z codes with and without a name, and a second
// entry of a letter already in the list.
std::vector<G24Item> EveryLetter() {
  std::vector<G24Item> items;
  const std::string letters = "ABCDEFGHIJKLMNOPQRSTUVWXYabcdefghijklmopqrstuvwxyz";
  int n = 0;
  for (char l : letters) items.push_back({1 + n++ % 3, l == 'q' ? 0 : 1, 0, l});
  for (int code : {100, 101, 102, 103, 104, 105, 106, 107, 999}) items.push_back({1, 1, code, 'Z'});
  items.push_back({2, 1, 0, 'k'});
  return items;
}

class ParaViewFiles : public OutputCase {
 protected:
  void SetUp() override {
    python_ = VtkPython();
    if (python_.empty()) GTEST_SKIP() << "python3-vtk9 is not installed: the VTK reader test is skipped";
  }
  void UseItems(const std::vector<G24Item>& items) {
    G24Count = static_cast<int>(items.size());
    for (size_t k = 0; k < items.size(); ++k) G24Items[k] = items[k];
  }
  std::string python_;
};

TEST_F(ParaViewFiles, UnstructuredFileOpensInTheReader) {
  ChannelCase c;
  c.nx = 5;
  c.ny = 3;
  c.nz = 3;
  c.slope = 0.01;
  LoadChannel(c, "F 37 1\n");
  FillFlow();
  Cepsilon[3] = std::nan("");  // written as 0 with one warning
  const auto items = EveryLetter();
  UseItems(items);
  WriteParaViewUnstructured();
  ASSERT_TRUE(FileExists("ParaView3U.vtk"));
  const std::string text = ReadFile("ParaView3U.vtk");
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_NE(text.find("CELLS 45 405\n"), std::string::npos);
  std::string types = "\nCELL_TYPES 45\n";
  for (int k = 0; k < 45; ++k) types += "12\n";
  EXPECT_NE(text.find(types + "POINT_DATA 96\nVECTORS Velocity float\n"), std::string::npos);
  EXPECT_EQ(CountLines(Log(), "Warning: values that are not finite numbers were written as 0 in the file 'ParaView3U.vtk'"), 1);

  const VtkReport r = ReadWithVtk(python_, "ParaView3U.vtk");
  EXPECT_EQ(r.points, ChannelPoints(c)) << r.raw;
  EXPECT_EQ(r.cells, 45);
  EXPECT_EQ(r.badcells, 0);
  EXPECT_EQ(r.celltypes, std::vector<int>{12});
  EXPECT_TRUE(r.messages.empty()) << r.raw;
  ASSERT_EQ(r.names.size(), items.size() + 1) << r.raw;
  EXPECT_EQ(r.names[0], "Velocity");
  EXPECT_EQ(r.components[0], 3);
  std::set<std::string> unique(r.names.begin(), r.names.end());
  EXPECT_EQ(unique.size(), r.names.size());
  for (size_t k = 0; k < r.names.size(); ++k) {
    EXPECT_EQ(r.tuples[k], ChannelPoints(c)) << r.names[k];
    EXPECT_EQ(r.names[k].find(' '), std::string::npos);
  }
  for (const char* name : {"Residual_horizontal_velocity", "Residual_vertical_velocity", "Potential_bed_concentration",
                           "D50_level2", "Z_999", "Z_101", "Water_Quality_0", "Turbulent_k_2", "Bed_level"})
    EXPECT_TRUE(unique.count(name)) << name << "\n" << r.raw;
}

TEST_F(ParaViewFiles, PlanFilesOpenInTheReader) {
  ChannelCase c;
  c.nx = 4;
  c.ny = 3;
  c.nz = 2;
  LoadChannel(c);
  FillFlow();
  const auto items = EveryLetter();
  UseItems(items);
  WriteParaView2D(0, 0);
  WriteParaView2D(1, 0);
  WriteParaView2D(0, 1);
  for (const char* file : {"ParaView2.vtk", "pav2_00000.vtk", "ParaView2_n1.vtk"}) {
    ASSERT_TRUE(FileExists(file)) << file;
    const VtkReport r = ReadWithVtk(python_, file);
    const int NI = c.nx + 2, NJ = c.ny + 2;
    EXPECT_EQ(r.dims, (std::vector<int>{NI, NJ, 1})) << r.raw;
    EXPECT_EQ(r.points, NI * NJ);
    EXPECT_TRUE(r.messages.empty()) << r.raw;
    ASSERT_EQ(r.names.size(), items.size() + 1) << r.raw;
    for (size_t k = 0; k < r.names.size(); ++k) {
      EXPECT_EQ(r.tuples[k], NI * NJ);
      EXPECT_EQ(r.names[k].find(' '), std::string::npos);
    }
    EXPECT_EQ(r.names.back(), "Velocities");
  }
  // An empty list writes the one field of the P 4 letter: "Error", all zeros.
  G24Count = 0;
  WriteParaView2D(0, 0);
  const std::string text = ReadFile("ParaView2.vtk");
  EXPECT_NE(text.find("\nSCALARS Error float\nLOOKUP_TABLE default\n 0.0 0.0 0.0 0.0 0.0 0.0\n"), std::string::npos);
  EXPECT_TRUE(ReadWithVtk(python_, "ParaView2.vtk").messages.empty());
}

class Catalogue : public OutputCase {};

TEST_F(Catalogue, NamesOfTheVtkWritersHaveNoBlanks) {
  for (ResultWriter w : {ResultWriter::ParaViewPlan, ResultWriter::ParaViewUnstructured, ResultWriter::CrossSection})
    for (int l = 33; l < 127; ++l)
      for (int code : {0, 100, 102, 106, 500}) {
        const G24Item item{1, 1, code, static_cast<char>(l)};
        const std::string name = ScalarName(item, w);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(name.find(' '), std::string::npos) << name;
      }
  F265_1 = 0.05;
  EXPECT_EQ(ScalarName({1, 1, 0, 'a'}, ResultWriter::ParaViewUnstructured), "D5_level1");
  F265_1 = 0.5;
  EXPECT_EQ(ScalarName({3, 2, 0, 'f'}, ResultWriter::ParaViewUnstructured), "Bed_sediment_fraction_layer_2_size_2");
  EXPECT_EQ(ScalarName({1, 2, 0, 'a'}, ResultWriter::ParaViewUnstructured), "D50_level1");
  EXPECT_EQ(ScalarName({2, 1, 0, 'E'}, ResultWriter::TecplotPlan), "Residual epsilon 2 ");
  EXPECT_EQ(ScalarName({1, 1, 0, 'Q'}, ResultWriter::ParaViewPlan), "Error");
}

TEST(GrainPercentile, EdgeCases) {
  SedimentSize[1] = 0.004;
  SedimentSize[2] = 0.002;
  SedimentSize[3] = 0.001;
  const double one[2] = {0, 1.0};
  EXPECT_DOUBLE_EQ(GrainPercentile(one, 1, 0.5), 0.004);
  const double f[4] = {0, 0.2, 0.3, 0.5};
  EXPECT_DOUBLE_EQ(GrainPercentile(f, 3, 0.1), 0.001);   // below half the finest fraction
  EXPECT_DOUBLE_EQ(GrainPercentile(f, 3, 0.95), 0.004);  // beyond the middle of the coarsest
  // Median: the middles of sizes 3 and 2 lie at 0.25 and 0.65; 0.5 lies 5/8 of the way.
  EXPECT_NEAR(GrainPercentile(f, 3, 0.5), 0.001 + (0.002 - 0.001) * 0.625, 1e-12);
}

// Cell values of the catalogue on a channel with a known flow.
TEST_F(Catalogue, ColumnValues) {
  ChannelCase c;
  c.nz = 2;
  c.depth = 2.0;
  LoadChannel(c);
  for (int k = 1; k <= NoCells; ++k) {
    Cxvel[k] = 3.0;
    Cyvel[k] = 4.0;
    Ckinen[k] = 0.01 * k;
  }
  const int b = Cbedcell[1];
  SelectEntry({1, 1, 0, 'V'});
  EXPECT_DOUBLE_EQ(CellLetterValue({1, 1, 0, 'V'}, 1, b, ResultWriter::ParaViewUnstructured, 0), 5.0);
  EXPECT_NEAR(CellLetterValue({1, 1, 0, 'D'}, 2, b, ResultWriter::ParaViewUnstructured, 0), 5.0, 1e-12);
  // Froude number: 2 cells of speed 5 in 2 m of water.
  EXPECT_NEAR(CellLetterValue({1, 1, 0, 'F'}, 1, b, ResultWriter::ParaViewUnstructured, 0),
              10.0 / (2 * std::sqrt(9.81 * 2.0)), 1e-9);
  EXPECT_DOUBLE_EQ(CellLetterValue({1, 1, 0, 'i'}, 1, b, ResultWriter::ParaViewUnstructured, 0), 2.0);
  EXPECT_DOUBLE_EQ(CellLetterValue({1, 1, 0, 'J'}, 1, b, ResultWriter::ParaViewUnstructured, 0), 0.02);
  EXPECT_NEAR(CellLetterValue({1, 1, 0, 'B'}, 1, b, ResultWriter::ParaViewUnstructured, 0), 0.0, 1e-9);
  EXPECT_DOUBLE_EQ(CellLetterValue({1, 1, 0, 'm'}, 2, b, ResultWriter::ParaViewUnstructured, 0), 3.0);
  EXPECT_DOUBLE_EQ(CellLetterValue({1, 1, 0, 'S'}, 2, b, ResultWriter::ParaViewUnstructured, 0), 0.0);
  EXPECT_DOUBLE_EQ(CellLetterValue({1, 1, 0, 'x'}, 2, b, ResultWriter::ParaViewUnstructured, 0), 0.0);
}

TEST_F(Catalogue, NumberedUnstructuredFiles) {
  ChannelCase c;
  LoadChannel(c, "P 10 1\n");
  G24Count = 0;
  WriteParaViewUnstructured();
  WriteParaViewUnstructured();
  EXPECT_TRUE(FileExists("paru3_00000.vtk"));
  EXPECT_TRUE(FileExists("paru3_00001.vtk"));
  EXPECT_FALSE(FileExists("ParaView3U.vtk"));
  // An empty list ends with the velocity vectors.
  const std::string text = ReadFile("paru3_00000.vtk");
  EXPECT_EQ(text.find("SCALARS"), std::string::npos);
  EXPECT_NE(text.find("VECTORS Velocity float\n"), std::string::npos);
}

}  // namespace

namespace {

class PlanFile : public OutputCase {};

// A block of 10 x 5 columns: 12 x 7 points, seven rows of twelve values per field; the
// velocity of the boundary points comes from the columns outside the block (none: zero).
TEST_F(PlanFile, LayoutOfABlock) {
  ChannelCase c;
  c.nx = 10;
  c.ny = 5;
  LoadChannel(c);
  FillFlow();
  G24Count = 2;
  G24Items[0] = {1, 1, 0, 'V'};
  G24Items[1] = {1, 1, 0, 'z'};
  WriteParaView2D(0, 0);
  const std::string text = ReadFile("ParaView2.vtk");
  EXPECT_NE(text.find("DATASET STRUCTURED_GRID\nDIMENSIONS 12 7 1\nPOINTS 84 float\n"), std::string::npos);
  const size_t field = text.find("SCALARS Horiz_velocity float\nLOOKUP_TABLE default\n");
  ASSERT_NE(field, std::string::npos);
  const size_t vectors = text.find("\nVECTORS Velocities float\n");
  ASSERT_NE(vectors, std::string::npos);
  // The bed level is 0 everywhere: written as " 0.0".
  const size_t bed = text.find("SCALARS Bed_level float\nLOOKUP_TABLE default\n");
  ASSERT_NE(bed, std::string::npos);
  std::string row, zeros;
  for (int i = 0; i < 12; ++i) row += " 0.0";
  for (int j = 0; j < 7; ++j) zeros += row + "\n";
  EXPECT_EQ(text.compare(bed + 45, zeros.size(), zeros), 0);
  // First vector line: the column (1, 1) outside the block.
  EXPECT_EQ(text.compare(vectors + 26, 27, "0.000000 0.000000 0.000000\n"), 0);
  EXPECT_EQ(CountLines(text.substr(vectors + 26), ""), 84);
  EXPECT_EQ(GetStatusText(), "have written ParaView 2D file  ");
}

}  // namespace

namespace {

// The bed slope chosen by letter B of G 24 in "control" reaches the ParaView file: a channel
// falling 1 in 100 has a bed inclined atan(0.01) = 0.5729 degrees at every point.
TEST(ParaViewRuns, BedSlopeChosenInTheControlFile) {
  ChannelCase c;
  c.nx = 4;
  c.slope = 0.01;
  const std::string dir = MakeTempCase("bedslope");
  WriteFile(dir + "/control", ChannelControl(c, "F 329 0 0 0 0 0 1\nF 2 UMX\nG 24 1 B 1 0\n"));
  WriteFile(dir + "/unstruc", ChannelUnstruc(c));
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string text = ReadFile(dir + "/ParaView3U.vtk");
  const std::string head = "\nSCALARS Bed_slope float\nLOOKUP_TABLE default\n";
  const size_t at = text.find(head);
  ASSERT_NE(at, std::string::npos) << text;
  std::istringstream values(text.substr(at + head.size()));
  for (int p = 0; p < ChannelPoints(c); ++p) {
    double v = -1.0;
    ASSERT_TRUE(values >> v) << "point " << p;
    EXPECT_NEAR(v, std::atan(0.01) * 180.0 / M_PI, 1e-4) << "point " << p;
  }
  const std::string python = VtkPython();
  if (python.empty()) return;
  const VtkReport r = ReadWithVtk(python, dir + "/ParaView3U.vtk");
  EXPECT_TRUE(r.messages.empty()) << r.raw;
  EXPECT_NE(std::find(r.names.begin(), r.names.end(), "Bed_slope"), r.names.end()) << r.raw;
}

}  // namespace
