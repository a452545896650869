// "unstruc" written by task H and read back by task U gives the same grid; the layouts of
// the grid file and its side files.
#include <vector>

#include "common/grid_copy.h"
#include "model/arrays.h"
#include "output/output.h"
#include "output_fixture.h"

namespace {

class GridFiles : public OutputCase {};

TEST_F(GridFiles, WrittenGridReadsBackTheSame) {
  for (int format : {2, 3}) {
    ChannelCase c;
    c.nx = 4;
    c.ny = 3;
    c.nz = 2;
    c.slope = 0.002;
    LoadChannel(c, "F 297 " + std::to_string(format) + "\n");
    const GridCopy before = SnapshotGrid();
    ASSERT_EQ(WriteUnstruc(), 0);
    EXPECT_EQ(GetStatusText(), " Have written unstruc file       ");
    const std::string written = ReadFile("unstruc");
    EXPECT_EQ(written.rfind(std::to_string(format) + " 24 ", 0), 0u) << format;
    ResetState();
    kread();
    ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
    ASSERT_EQ(ReadUnstructure(), 0) << Log();
    const GridCopy after = SnapshotGrid();
    EXPECT_EQ(after.cells, before.cells);
    EXPECT_EQ(after.surfaces, before.surfaces);
    EXPECT_EQ(after.points, before.points);
    EXPECT_EQ(after.blocks, before.blocks);
    EXPECT_EQ(after.bedcells, before.bedcells);
    EXPECT_EQ(after.topology, before.topology);
    EXPECT_EQ(after.blockFields, before.blockFields);
    EXPECT_EQ(after.groupSurfaces, before.groupSurfaces);
    ASSERT_EQ(after.coords.size(), before.coords.size());
    for (size_t k = 0; k < after.coords.size(); ++k) EXPECT_NEAR(after.coords[k], before.coords[k], 1e-6);
  }
}

TEST_F(GridFiles, LayoutFourHasNoPointsCellsOrSurfaces) {
  ChannelCase c;
  LoadChannel(c, "F 297 4\n");
  ASSERT_EQ(WriteUnstruc(), 0);
  const std::string text = ReadFile("unstruc");
  // Header, one block, nine groups (two lines each, one polygon point in groups 1 and 2), ten releases, 3 x 2 level records.
  int lines = 0;
  for (char ch : text) lines += ch == '\n';
  EXPECT_EQ(lines, 1 + 1 + 9 * 2 + 2 + 10 + 6) << text;
  EXPECT_EQ(text.rfind("4 4 20 1 0 0 0 18\n", 0), 0u);
  // koosurf.t: the grid points of block 1 with bed and water level.
  EXPECT_EQ(CountLines(ReadFile("koosurf.t"), "1 1 0.000000 0.000000 0.000000 1.000000"), 1);
}

TEST_F(GridFiles, DryColumnsGoToTheDryNameWithAWarning) {
  ChannelCase c;
  c.nx = 3;
  LoadChannel(c, "F 297 2\n");
  zval[3][2][0] = 0.0;  // column (3, 2) without cells
  EXPECT_EQ(WriteUnstruc(), 1);
  EXPECT_TRUE(FileExists("unstruc.dry"));
  EXPECT_NE(Log().find("WARNING: You are writing an unstruc file which does not cover the whole domain\n"),
            std::string::npos);
}

TEST_F(GridFiles, NumberedGridOnlyAtTheInterval) {
  ChannelCase c;
  LoadChannel(c, "F 101 5 0 0 0\n");
  ASSERT_EQ(F101Options[0], 5);
  Iter = 3;
  WriteUnstrucNumbered();
  EXPECT_FALSE(FileExists("unstruc.0"));
  Iter = 10;
  WriteUnstrucNumbered();
  WriteUnstrucNumbered();
  EXPECT_TRUE(FileExists("unstruc.0"));
  EXPECT_TRUE(FileExists("unstruc.1"));
  EXPECT_EQ(ReadFile("unstruc.0").rfind("1 4 20 1 0 0 0 18\n", 0), 0u);
}

}  // namespace
