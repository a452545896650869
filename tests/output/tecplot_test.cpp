// The Tecplot files open in VTK's Tecplot reader with the points, cells and variables the
// zone headers announce; hand-checked rows and node values; names and numbering.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <sstream>

#include "common/boxgrid.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/blocks.h"
#include "model/runstate.h"
#include "output/tecplot.h"
#include "output_fixture.h"
#include "reader_tools.h"

namespace {

struct TecplotReport {
  int blocks = -1, points = -1, cells = -1;
  std::vector<int> dims, celltypes;
  std::vector<std::string> arrays;
  std::vector<std::string> messages;  // errors and warnings other than the known one below
  std::string raw;
};

// The reader does not take the zone's solution time: it warns and reads the zone.
bool KnownWarning(const std::string& line) {
  return line.find("'SOLUTIONTIME' is currently unsupported") != std::string::npos ||
         line.find("vtkTecplotReader.cxx, line") != std::string::npos;
}

TecplotReport ReadWithTecplotReader(const std::string& python, const std::string& file) {
  TecplotReport r;
  r.raw = RunCommand(python + " " KORVU_SOURCE_DIR "/tests/output/tecplot_check.py " + file);
  for (const std::string& line : Lines(r.raw)) {
    std::istringstream in(line);
    std::string key;
    in >> key;
    if (key == "blocks") in >> r.blocks;
    else if (key == "points") in >> r.points;
    else if (key == "cells") in >> r.cells;
    else if (key == "dims") for (int d; in >> d;) r.dims.push_back(d);
    else if (key == "celltypes") for (int d; in >> d;) r.celltypes.push_back(d);
    else if (key == "array") {
      std::string name;
      in >> name;
      r.arrays.push_back(name);
    } else if (!KnownWarning(line)) {
      r.messages.push_back(line);
    }
  }
  return r;
}

// The numbers of a line of text.
std::vector<double> Numbers(const std::string& line) {
  std::istringstream in(line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

// Entries whose Tecplot names all differ (the reader keeps one array per name).
std::vector<G24Item> DistinctItems() {
  return {{1, 0, 0, 'k'}, {2, 0, 0, 'k'}, {1, 0, 0, 'z'}, {1, 0, 0, 'v'}, {1, 0, 0, 'y'},
          {1, 0, 0, 'V'}, {1, 1, 0, 'f'}, {1, 1, 0, 'c'}, {1, 1, 0, 'a'}, {1, 0, 0, 'Q'}};
}

void UseItems(const std::vector<G24Item>& items) {
  G24Count = static_cast<int>(items.size());
  for (size_t k = 0; k < items.size(); ++k) G24Items[k] = items[k];
}

// The data rows of a plan file: every line after "SOLUTIONTIME=".
std::vector<std::string> PlanRows(const std::string& text) {
  std::vector<std::string> lines = Lines(text), rows;
  bool data = false;
  for (const std::string& l : lines) {
    if (data) rows.push_back(l);
    if (l.rfind("SOLUTIONTIME=", 0) == 0) data = true;
  }
  return rows;
}

class TecplotPlan : public OutputCase {
 protected:
  void SetUp() override { python_ = VtkPython(); }
  std::string python_;
};

TEST_F(TecplotPlan, ReaderFindsEveryPointAndVariable) {
  ChannelCase c;
  c.nx = 4;
  c.ny = 3;
  c.nz = 2;
  LoadChannel(c);
  metric();
  FillFlow();
  Cepsilon[2] = std::nan("");
  const auto items = DistinctItems();
  UseItems(items);
  G24Items[items.size()] = {2, 0, 0, 'e'};  // a NaN value: written as 0 with one warning
  G24Count = static_cast<int>(items.size()) + 1;
  SetWriteReasonText("Written from initial");
  WriteTecplot2D(0);
  ASSERT_TRUE(FileExists("tecplot2.dat"));
  const std::string text = ReadFile("tecplot2.dat");
  const std::vector<std::string> lines = Lines(text);
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0].rfind("TITLE = \"PLAN-2_", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(" Written from initial\""), std::string::npos) << lines[0];
  EXPECT_EQ(lines[1].rfind("VARIABLES=\"X1\",\"X2\",\"X3\",\"Ux\",\"Uy\",\"Turbulent k 1 \",\"Turbulent k 2 \"", 0), 0u)
      << lines[1];
  EXPECT_EQ(lines[2], "ZONE I=6,J=5,F=POINT");
  const std::vector<std::string> rows = PlanRows(text);
  ASSERT_EQ(rows.size(), 30u);
  for (const std::string& row : rows) EXPECT_EQ(Numbers(row).size(), 5 + items.size() + 1) << row;
  // The point of column (2, 2): the mean of the grid points (1..2, 1..2) in plan, the centre
  // of its second cell (P 3 third value 2) in height, that cell's velocity, k of its first and
  // second cell, the flat bed at 0 and the water surface at 1.
  EXPECT_EQ(rows[7].rfind("1.000000 0.500000 0.750000 0.520000 -0.040000 2.000000e-03 3.000000e-03 "
                          "0.000000e+00 1.000000e+00 1.000000e+00 ", 0), 0u) << rows[7];
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(CountLines(Log(), "Warning: values that are not finite numbers were written as 0 in the file 'tecplot2.dat'"), 1);

  if (python_.empty()) GTEST_SKIP() << "python3-vtk9 is not installed: the Tecplot reader check is skipped";
  const TecplotReport r = ReadWithTecplotReader(python_, "tecplot2.dat");
  EXPECT_TRUE(r.messages.empty()) << r.raw;
  EXPECT_EQ(r.blocks, 1) << r.raw;
  EXPECT_EQ(r.points, 30);
  EXPECT_EQ(r.dims, (std::vector<int>{6, 5, 1}));
  EXPECT_EQ(r.arrays.size(), 5 + items.size() + 1) << r.raw;
}

// The cell level of the plan and of X3: the bed with P 3 level 1, the water surface with
// znumber + 1 (the channel has znumber = nz + 2).
TEST_F(TecplotPlan, HeightOfThePlanLevel) {
  ChannelCase c;
  c.nz = 2;
  c.bed = 2.0;
  c.depth = 1.5;
  LoadChannel(c);
  metric();
  G24Count = 0;
  for (const auto& [level, x3] : std::vector<std::pair<int, std::string>>{{1, "2.000000"}, {5, "3.500000"}, {2, "3.125000"}}) {
    P3Option3 = level;
    WriteTecplot2D(0);
    const std::vector<std::string> rows = PlanRows(ReadFile("tecplot2.dat"));
    ASSERT_EQ(rows.size(), 12u);
    std::istringstream in(rows[5]);  // column (2, 2)
    std::string x1, x2, z;
    in >> x1 >> x2 >> z;
    EXPECT_EQ(z, x3) << "P 3 level " << level;
  }
}

// An empty G 24 list: the VARIABLES line ends after Uy, five numbers per row, five arrays.
TEST_F(TecplotPlan, EmptyListWritesFiveNumbersPerRow) {
  ChannelCase c;
  c.nx = 3;
  LoadChannel(c);
  FillFlow();
  G24Count = 0;
  WriteTecplot2D(0);
  const std::string text = ReadFile("tecplot2.dat");
  EXPECT_EQ(Lines(text)[1], "VARIABLES=\"X1\",\"X2\",\"X3\",\"Ux\",\"Uy\"");
  const std::vector<std::string> rows = PlanRows(text);
  ASSERT_EQ(rows.size(), 15u);
  for (const std::string& row : rows) EXPECT_EQ(Numbers(row).size(), 5u) << row;
  if (python_.empty()) GTEST_SKIP() << "python3-vtk9 is not installed: the Tecplot reader check is skipped";
  const TecplotReport r = ReadWithTecplotReader(python_, "tecplot2.dat");
  EXPECT_TRUE(r.messages.empty()) << r.raw;
  EXPECT_EQ(r.points, 15);
  EXPECT_EQ(r.arrays, (std::vector<std::string>{"X1", "X2", "X3", "Ux", "Uy"}));
}

// A grid of two blocks side by side in i: F 268 chooses the block (2: block 2 when its last
// cell number is 2 or more), the zone counts the points written, and the per-block files
// have names of their own.
TEST_F(TecplotPlan, SecondBlockAndPerBlockNames) {
  ChannelCase c;
  c.nx = 6;
  c.ny = 2;
  LoadChannel(c);
  FillFlow();
  UseItems(DistinctItems());
  // Columns 2..3 become block 1, columns 4..7 block 2.
  BlockTable[2] = BlockTable[1];
  BlockTable[1].iend = 3;
  BlockTable[2].istart = 4;
  NoBlocks = 2;
  struct Case {
    int f268, lastcell2;
    const char* zone;
    const char* firstRow;  // X1 and X2 of the first point
    int rows;
  };
  for (const Case& k : {Case{2, NoCells, "ZONE I=6,J=4,F=POINT", "4.000000 0.000000 ", 24},
                        Case{2, 1, "ZONE I=4,J=4,F=POINT", "0.000000 0.000000 ", 16},
                        Case{3, NoCells, "ZONE I=4,J=4,F=POINT", "0.000000 0.000000 ", 16},
                        Case{0, NoCells, "ZONE I=4,J=4,F=POINT", "0.000000 0.000000 ", 16}}) {
    F268_1 = k.f268;
    BlockTable[2].lastcell = k.lastcell2;
    WriteTecplot2D(0);
    const std::string text = ReadFile("tecplot2.dat");
    EXPECT_EQ(Lines(text)[2], k.zone) << "F 268 " << k.f268;
    const std::vector<std::string> rows = PlanRows(text);
    ASSERT_EQ(static_cast<int>(rows.size()), k.rows);
    EXPECT_EQ(rows[0].rfind(k.firstRow, 0), 0u) << rows[0];
    if (!python_.empty() && k.lastcell2 > 1 && k.f268 == 2) {
      const TecplotReport r = ReadWithTecplotReader(python_, "tecplot2.dat");
      EXPECT_TRUE(r.messages.empty()) << r.raw;
      EXPECT_EQ(r.points, 24);
      EXPECT_EQ(r.dims, (std::vector<int>{6, 4, 1}));
      EXPECT_EQ(r.arrays.size(), 5 + DistinctItems().size());
    }
  }
  // One file per block, the whole-grid file apart.
  WriteTecplot2D(1);
  WriteTecplot2D(2);
  for (const char* name : {"tecplot2.dat", "tecplot2_n1.dat", "tecplot2_n2.dat"}) EXPECT_TRUE(FileExists(name)) << name;
}

TEST_F(TecplotPlan, NumberedAndParallelNames) {
  ChannelCase c;
  LoadChannel(c, "P 10 1\n");
  G24Count = 0;
  WriteTecplot2D(0);
  WriteTecplot2D(0);
  WriteTecplot2D(1);
  WriteTecplot3D();
  MPIBlocks = 2;
  WriteTecplot2D(0);
  P10Option = 0;
  WriteTecplot2D(0);
  WriteTecplot2D(1);
  WriteTecplot3D();
  for (const char* name : {"tec2_00000.dat", "tec2_00001.dat", "tec2_n1_00000.dat", "tec3_00000.dat",
                           "tec2.mpi2.00000.dat", "tecplot2.mpi2.dat", "tecplot2_n1.mpi2.dat", "tecplfe.mpi2.dat"})
    EXPECT_TRUE(FileExists(name)) << name;
  EXPECT_FALSE(FileExists("tecplot2.dat"));
  EXPECT_FALSE(FileExists("tecplfe.dat"));
}

// A name that cannot be created, fixed or numbered, ends the run with -3.
TEST_F(TecplotPlan, NameThatCannotBeCreatedEndsTheRun) {
  ChannelCase c;
  LoadChannel(c);
  G24Count = 0;
  // A fixed name is written through whatever stands there: a link into a missing folder. A
  // numbered name held by a link is passed over, so there no file at all can be opened.
  for (const char* name : {"tecplot2.dat", "tecplfe.dat"}) ASSERT_EQ(symlink("no-such-folder/file", name), 0);
  EXPECT_EXIT(WriteTecplot2D(0), ::testing::ExitedWithCode(256 - 3), "");
  EXPECT_EXIT(WriteTecplot3D(), ::testing::ExitedWithCode(256 - 3), "");
  P10Option = 1;
  EXPECT_EXIT((NoFurtherFileCanBeOpened(), WriteTecplot2D(0)), ::testing::ExitedWithCode(256 - 3), "");
  EXPECT_EXIT((NoFurtherFileCanBeOpened(), WriteTecplot3D()), ::testing::ExitedWithCode(256 - 3), "");
}

// ---- finite-element file ----

struct FeFile {
  std::string zone;
  std::vector<std::string> nodes;
  std::vector<std::vector<int>> bricks;
};

FeFile ReadFe(const std::string& path) {
  FeFile f;
  const std::vector<std::string> lines = Lines(ReadFile(path));
  size_t k = 0;
  while (k < lines.size() && lines[k].rfind("ZONE", 0) != 0) ++k;
  if (k == lines.size()) return f;
  f.zone = lines[k++];
  const size_t n = f.zone.find(" N="), e = f.zone.find(",E=");
  const int N = std::atoi(f.zone.c_str() + n + 3), E = std::atoi(f.zone.c_str() + e + 3);
  for (int p = 0; p < N && k < lines.size(); ++p) f.nodes.push_back(lines[k++]);
  for (; k < lines.size(); ++k) {
    std::vector<int> b;
    std::istringstream in(lines[k]);
    for (int x; in >> x;) b.push_back(x);
    f.bricks.push_back(b);
  }
  EXPECT_EQ(static_cast<int>(f.bricks.size()), E) << f.zone;
  return f;
}

class TecplotFE : public ::testing::Test {
 protected:
  void SetUp() override {
    python_ = VtkPython();
    PrepareTestModel();
    ResetTestControls();
  }
  // Every cell with its own velocity and k.
  static void NumberCells() {
    for (int c = 1; c <= NoCells; ++c) {
      Cxvel[c] = c;
      Cyvel[c] = -2.0 * c;
      Ckinen[c] = 0.01 * c;
    }
  }
  std::string python_;
};

// A main block of 3 x 2 columns and a nested block of 2 x 2 columns with points of its own:
// each F 268 range gives as many nodes and bricks as the zone says, every corner number lies
// within the nodes, and the reader finds them.
TEST_F(TecplotFE, ReaderFindsNodesAndBricksOfEveryRange) {
  BoxSpec main;
  main.nx = 3;
  main.ny = 2;
  main.i0 = main.j0 = 1;
  const BoxGrid g1 = BuildBoxGrid(main);
  BoxSpec nested = main;
  nested.nx = 2;
  nested.i0 = 5;
  nested.x0 = 20.0;
  const BoxGrid g2 = AddBoxBlock(nested);
  BlockTable[g2.block].level = 1;
  NumberCells();
  // No discharge at the start of the run (a case read before in the same process leaves -1,
  // the mark of a group discharge not yet known).
  GroupDischarge[1] = 0.0;
  stimet = 0.0;
  G24Count = 3;
  G24Items[0] = {1, 0, 0, 'k'};
  G24Items[1] = {1, 0, 0, 'z'};
  G24Items[2] = {1, 0, 0, 'V'};
  struct Case {
    int f268, nodes, bricks;
  };
  const int all = NoPoints;
  ASSERT_EQ(all, 36 + 27);
  for (const Case& k : {Case{0, all, 20}, Case{1, 36, 12}, Case{2, 27, 8}, Case{7, all, 20}}) {
    F268_1 = k.f268;
    WriteTecplot3D();
    const FeFile f = ReadFe("tecplfe.dat");
    EXPECT_EQ(f.zone, "ZONE T=\"Discharge: 0.000000 l/s, time: 0.000000 sec\" N=" + std::to_string(k.nodes) +
                          ",E=" + std::to_string(k.bricks) + ",F=FEPOINT, ET=BRICK");
    ASSERT_EQ(static_cast<int>(f.nodes.size()), k.nodes);
    ASSERT_EQ(static_cast<int>(f.bricks.size()), k.bricks);
    std::set<int> used;
    for (const auto& b : f.bricks) {
      ASSERT_EQ(b.size(), 8u);
      for (int n : b) {
        EXPECT_GE(n, 1) << "F 268 " << k.f268;
        EXPECT_LE(n, k.nodes) << "F 268 " << k.f268;
        used.insert(n);
      }
    }
    EXPECT_EQ(static_cast<int>(used.size()), k.nodes) << "every node belongs to a brick";
    for (const std::string& node : f.nodes) EXPECT_EQ(Numbers(node).size(), 9u) << node;
    if (python_.empty()) continue;
    const TecplotReport r = ReadWithTecplotReader(python_, "tecplfe.dat");
    EXPECT_TRUE(r.messages.empty()) << r.raw;
    EXPECT_EQ(r.points, k.nodes) << r.raw;
    EXPECT_EQ(r.cells, k.bricks);
    EXPECT_EQ(r.celltypes, std::vector<int>{12});
    EXPECT_EQ(r.arrays.size(), 6u + 3u) << r.raw;
  }
  if (python_.empty()) GTEST_SKIP() << "python3-vtk9 is not installed: the Tecplot reader check is skipped";
}

// Node values: cell means at the nodes, the No flag of the nested block, and the bed level of
// a z entry from the nearest grid points (exact on a grid point, blended off it, 0 far away).
TEST_F(TecplotFE, NodeValues) {
  BoxSpec main;
  main.nx = 3;
  main.ny = 3;
  main.dx = 4.0;
  main.dy = 10.0;
  main.i0 = main.j0 = 1;
  main.bed = [](int i, int j) { return 0.1 * i + 0.01 * j; };
  const BoxGrid g = BuildBoxGrid(main);
  BoxSpec nested = main;
  nested.nx = 1;
  nested.ny = 1;
  nested.i0 = 6;
  nested.x0 = 100.0;
  const BoxGrid g2 = AddBoxBlock(nested);
  BlockTable[g2.block].level = 1;
  NumberCells();
  G24Count = 2;
  G24Items[0] = {1, 0, 0, 'k'};
  G24Items[1] = {1, 0, 0, 'z'};
  // Bed node of grid point (3, 3), inside the main block: the bottom cells of its four columns.
  const int bed = g.Point(3, 3, 0);
  const int cells[4] = {g.Cell(3, 3, 1), g.Cell(4, 3, 1), g.Cell(3, 4, 1), g.Cell(4, 4, 1)};
  // A node moved 1 m east of grid point (2, 2): 3 m from (3, 2), 5 m from (1, 2), 10 m and
  // more from the others.
  const int moved = g.Point(2, 2, 1);
  Px[moved] += 1.0;
  // A node far from every grid point.
  const int far = g.Point(4, 4, 2);
  Px[far] += 5000.0;
  F268_1 = 0;
  WriteTecplot3D();
  const FeFile f = ReadFe("tecplfe.dat");
  ASSERT_EQ(static_cast<int>(f.nodes.size()), NoPoints);

  const std::vector<double> v = Numbers(f.nodes[bed - 1]);
  ASSERT_EQ(v.size(), 8u);
  double u = 0.0, k = 0.0;
  for (int c : cells) {
    u += c / 4.0;
    k += 0.01 * c / 4.0;
  }
  EXPECT_DOUBLE_EQ(v[2], 0.1 * 3 + 0.01 * 3);  // X3: the node's own level, the bed at (3, 3)
  EXPECT_NEAR(v[3], u, 1e-6);
  EXPECT_NEAR(v[4], -2.0 * u, 1e-6);
  EXPECT_EQ(v[5], 0.0);
  EXPECT_NEAR(v[6], k, 1e-6 * k);
  EXPECT_NEAR(v[7], 0.33, 1e-6);  // on grid point (3, 3): its bed level

  const std::vector<double> m = Numbers(f.nodes[moved - 1]);
  EXPECT_NEAR(m[7], 0.75 * (0.1 * 2 + 0.01 * 2) + 0.25 * (0.1 * 3 + 0.01 * 2), 1e-6);
  EXPECT_EQ(Numbers(f.nodes[far - 1])[7], 0.0);

  // Every node of the nested block carries No = 1, every node of the main block 0.
  for (int p = 1; p <= NoPoints; ++p) EXPECT_EQ(Numbers(f.nodes[p - 1])[5], p > g.lastpoint ? 1.0 : 0.0) << p;
}

}  // namespace
