// The grid reader in-process: the model state it leaves behind.
#include <cmath>

#include "common/channel_case.h"
#include "control/timei.h"
#include "grid/read_unstruc.h"
#include "grid_fixture.h"

namespace {

class ReadChannel : public GridCase {
 protected:
  void Read(const ChannelCase& c, const std::string& extra = "") {
    Load(ChannelControl(c, extra), {{"unstruc", ChannelUnstruc(c)}});
    ASSERT_EQ(ReadUnstructure(), 0) << Log();
  }
};

TEST_F(ReadChannel, TinyChannelCounts) {
  ChannelCase tiny;
  Read(tiny);
  EXPECT_EQ(NoCells, 4);
  EXPECT_EQ(NoSurfaces, 20);
  EXPECT_EQ(NoPoints, 18);
  EXPECT_EQ(NoBedCells, 2);
  EXPECT_EQ(NoBlocks, 1);
  EXPECT_EQ(NoCellsGrid, 4);
  EXPECT_EQ(UnstrucFormat, 3);
  EXPECT_EQ(MaxBlockLevel, 0);
  EXPECT_EQ(BlockTable[1].active, 1);
  EXPECT_EQ(DischargeGroups[1].inflow, 1);
  EXPECT_EQ(DischargeGroups[2].inflow, 0);
  EXPECT_DOUBLE_EQ(DischargeGroups[2].x[0], 4.0);
  EXPECT_DOUBLE_EQ(zval[3][2][0], 3.0);  // bottom cell of column (3, 2)
  EXPECT_DOUBLE_EQ(zval[3][2][znumber], 1.0);
  EXPECT_DOUBLE_EQ(Surfaces[3][2][2], -10.0);  // no koomin: 10 m below the bed
}

TEST_F(ReadChannel, TenByFourByFourChannel) {
  ChannelCase c;
  c.nx = 10;
  c.ny = 4;
  c.nz = 4;
  Read(c);
  ASSERT_EQ(NoBedCells, 40);
  for (int b = 1; b <= NoBedCells; ++b) {
    EXPECT_EQ(Bnocells[b], 4);
    EXPECT_NEAR(Bdepth[b], 1.0, 1e-12);
    EXPECT_NEAR(Barea[b], 2.0, 1e-12);
  }
  double volume = 0.0;
  for (int k = 1; k <= NoCells; ++k) {
    EXPECT_NEAR(Cvolume[k], 0.5, 1e-12);
    volume += Cvolume[k];
  }
  EXPECT_NEAR(volume, 20.0 * 4.0 * 1.0, 1e-9);
  // Faces of the channel with F 70 = 0: 384 between cells, 40 at the water surface (0),
  // 40 bed faces and 112 outer side faces (walls).
  int flow = 0, open = 0, wall = 0, other = 0;
  for (int s = 1; s <= NoSurfaces; ++s) {
    if (Fflagflow[s] == 1) ++flow;
    else if (Fflagflow[s] == 0) ++open;
    else if (Fflagflow[s] == -1) ++wall;
    else ++other;
  }
  EXPECT_EQ(NoSurfaces, 576);
  EXPECT_EQ(flow, 384);
  EXPECT_EQ(open, 40);
  EXPECT_EQ(wall, 152);
  EXPECT_EQ(other, 0);
}

// A "timeo" item names a cell; the reader finds its column and the steps to its bottom.
TEST_F(ReadChannel, TimeoItemsGetTheirColumns) {
  ChannelCase tiny;
  Load(ChannelControl(tiny, ""), {{"unstruc", ChannelUnstruc(tiny)}});
  NoTimeoRecords = 1;
  TimeoRecords[0] = TimeoRecord{};
  TimeoRecords[0].count = 2;
  TimeoRecords[0].value[0] = 4;  // top cell of column (3, 2)
  TimeoRecords[0].value[1] = 1;  // bottom cell of column (2, 2)
  ASSERT_EQ(ReadUnstructure(), 0);
  EXPECT_EQ(TimeoRecords[0].hzValue[0], 3);
  EXPECT_EQ(TimeoRecords[0].hzSecond[0], 2);
  EXPECT_EQ(TimeoRecords[0].spare[0], 1);
  EXPECT_EQ(TimeoRecords[0].hzValue[1], 2);
  EXPECT_EQ(TimeoRecords[0].spare[1], 0);
  NoTimeoRecords = 0;
}

// The column table of formats 0 to 2 gives the same grid as the level records of format 3.
TEST_F(ReadChannel, ColumnTableFormats) {
  for (int format : {0, 1, 2}) {
    ChannelCase c;
    c.nx = 3;
    c.ny = 2;
    c.format = format;
    Read(c);
    EXPECT_EQ(UnstrucFormat, format);
    EXPECT_EQ(NoBedCells, 6);
    EXPECT_DOUBLE_EQ(xcoord[4][3], 6.0);
    EXPECT_DOUBLE_EQ(ycoord[4][3], 2.0);
    EXPECT_DOUBLE_EQ(zval[4][3][znumber], 1.0);
    EXPECT_DOUBLE_EQ(Surfaces[0][4][3], 0.0);
    EXPECT_NEAR(Bdepth[6], 1.0, 1e-12);
    EXPECT_EQ(DischargeGroups[1].xyno, format == 0 ? 0 : 2);
  }
}

}  // namespace
