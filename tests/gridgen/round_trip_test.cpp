// Generated grids of several blocks written to "unstruc" and read back: the refined nested
// block with its connections, and two blocks joined by the connection pass.
#include <cmath>
#include <vector>

#include "common/grid_copy.h"
#include "control/kread.h"
#include "grid/read_unstruc.h"
#include "gridgen/slide_block.h"
#include "gridgen_fixture.h"
#include "output/output.h"

namespace {

class RoundTrip : public GridgenCase {
 protected:
  // Writes the grid in memory, forgets it and reads it back in the same case directory.
  void WriteAndReadBack() {
    before_ = SnapshotGrid();
    ASSERT_EQ(WriteUnstruc(), 0);
    ResetArrayPointers();
    ResetBlockRecords();
    NoBlocks = NoBlocksGrid = NoConnections = NoConnectionsGrid = 0;
    NoCells = NoSurfaces = NoPoints = NoBedCells = NoNestSurf = NoLinkedPairs = 0;
    kread();
    ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
    ASSERT_EQ(ReadUnstructure(), 0) << Log();
    const GridCopy after = SnapshotGrid();
    EXPECT_EQ(after.cells, before_.cells);
    EXPECT_EQ(after.surfaces, before_.surfaces);
    EXPECT_EQ(after.points, before_.points);
    EXPECT_EQ(after.blocks, before_.blocks);
    EXPECT_EQ(after.connections, before_.connections);
    EXPECT_EQ(after.linkedPairs, before_.linkedPairs);
    EXPECT_EQ(after.topology, before_.topology);
    EXPECT_EQ(after.blockFields, before_.blockFields);
    EXPECT_EQ(after.connectionRecords, before_.connectionRecords);
    EXPECT_EQ(after.pairs, before_.pairs);
    ASSERT_EQ(after.coords.size(), before_.coords.size());
    for (size_t k = 0; k < after.coords.size(); ++k) EXPECT_NEAR(after.coords[k], before_.coords[k], 1e-6) << k;
  }
  GridCopy before_;
};

}  // namespace

TEST_F(RoundTrip, RefinedBlockGrid) {
  Load("G 1 22 21 6 1\nF 130 3 5 3 4\nF 238 1 2.9\nF 159 0 0 0 1 0\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  ASSERT_EQ(NoConnections, 12);
  ASSERT_GT(NoLinkedPairs, 0);
  WriteAndReadBack();
}

TEST_F(RoundTrip, TwoBlocksWithConnections) {
  Load("G 1 10 12 7 1\nF 2 YX\n", Koosurf(5, 3, 4.0, 2.0, 0.0, [](int, int) { return 1.0; }));
  ReadKoosurf();
  // Block 2 with its south line on block 1's north line (y = 4), shallower.
  WriteFile("koosurf", NorthBlockKoosurf(0.3));
  AddBlockFromKoosurf();
  ASSERT_GE(AppendBlockConnection(3, 3, 3, 4, 1, 2), 0);
  ASSERT_EQ(Unstructure(), 1);
  ASSERT_EQ(NoLinkedPairs, 12);
  WriteAndReadBack();
}

// A grid whose shore corners were moved (F 102 1: the slide along the grid lines and the
// default pull) keeps its topology and its moved corner coordinates through the grid file.
TEST_F(RoundTrip, MovedShoreCorners) {
  Load("G 1 12 10 6 1\nF 102 1\nF 2 YX\n",
       Koosurf(9, 8, 4.0, 2.0, 0.0, [](int i, int j) { return 0.16 * (i + j) - 1.3; }));
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  // Points off the grid points (every grid point stands on a multiple of 4 m in x, 2 m in y).
  int moved = 0;
  for (int p = 1; p <= NoPoints; ++p)
    moved += std::fabs(std::remainder(Px[p], 4.0)) > 1e-9 || std::fabs(std::remainder(Py[p], 2.0)) > 1e-9;
  ASSERT_GT(moved, 0);
  WriteAndReadBack();
}

// Every column-layer algorithm's channel grid comes back from the grid file with the same
// counts, topology, point coordinates and block table.
TEST_F(RoundTrip, EveryColumnLayerAlgorithm) {
  for (const char* options : {"F 64 0\n", "F 64 1\n", "F 64 2\n", "F 64 3\n", "F 64 4\n", "F 64 7\n", "F 64 9\n",
                              "F 64 10\n", "F 64 14\n", "F 64 15\n", "F 64 33\n", "F 137 1\n"}) {
    SCOPED_TRACE(options);
    // Planes 1.5 .. 3.5 m reach below the channel's bed (1.70 .. 2.0 m) and above its surface.
    Load(std::string("G 1 22 8 6 1\nG 3 1.5 2.0 2.5 3.0 3.25 3.5\n") + options + "F 2 YX\n", ChannelKoosurf());
    ReadKoosurf();
    ASSERT_EQ(Unstructure(), 1);
    ASSERT_GT(NoCells, 0);
    WriteAndReadBack();
  }
}

// The channel with the soil block of the groundwater table: blocks, counts and points.
TEST_F(RoundTrip, SoilBlockGrid) {
  Load("G 1 22 16 6 1\nF 262 1 5.3e-6\nF 2 YX\n", ChannelKoosurf());
  ReadKoosurf();
  SoilBlockInitialised = 0;
  ASSERT_EQ(Unstructure(), 1);
  ASSERT_EQ(NoBlocks, 2);
  ASSERT_EQ(BlockTable[2].special, 1);
  WriteAndReadBack();
  EXPECT_EQ(NoBlocks, 2);
  EXPECT_EQ(BlockTable[2].special, 1);
  EXPECT_EQ(BlockTable[2].jstart, 9);
  EXPECT_EQ(NoCells, 475);
  EXPECT_EQ(NoPoints, 840);
}
