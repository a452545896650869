// Ponds (F 394): a channel with a depression beside it, behind a ridge of dry land. The first
// grid has no bed cells and keeps the pond; the next generation empties the columns that no
// discharge-group boundary reaches.
#include "common/sound_grid.h"
#include "gridgen_fixture.h"
#include "grid/bedmake.h"
#include "grid/metric.h"

namespace {

// 10 x 10 points 4 m by 2 m: the channel on lines j = 1..4 (1 m deep), a dry ridge on
// `ridge` grid lines beyond it, the pond (0.8 m deep) at points i = 3..7 on the three lines
// after the ridge; all else dry.
std::string PondKoosurf(int ridge) {
  const int first = 5 + ridge;
  return Koosurf(10, 10, 4.0, 2.0, 0.0, [first](int i, int j) {
    if (j <= 4) return 1.0;
    if (j >= first && j < first + 3 && i >= 3 && i <= 7) return 0.8;
    return -0.5;
  });
}

class Ponds : public GridgenCase {
 protected:
  // First grid, its geometry and bed cells (the inflow group on the west line, the outflow
  // group on the east line), then the counts of the columns.
  void FirstGrid(int ridge, int f394) {
    Load("G 1 12 12 6 1\nF 314 1 1\nF 394 " + std::to_string(f394) + "\nF 2 YX\n", PondKoosurf(ridge));
    ReadKoosurf();
    ASSERT_EQ(Unstructure(), 1);
    first_ = Counts();
    metric();
    BedMake();
    ASSERT_GT(NoBedCells, 0);
    ASSERT_GT(DischargeGroups[1].bedcells[0], 0);
  }
  std::vector<int> Counts() const {
    std::vector<int> n;
    for (int j = 2; j <= 10; ++j)
      for (int i = 2; i <= 10; ++i) n.push_back(NoCellsColumn[i][j]);
    return n;
  }
  int PondCells(int fromRow) const {
    int n = 0;
    for (int j = fromRow; j <= 10; ++j)
      for (int i = 2; i <= 10; ++i) n += NoCellsColumn[i][j];
    return n;
  }
  int Column(int i, int j) const { return NoCellsColumn[i][j]; }
  std::vector<int> first_;
};

}  // namespace

// A ridge two grid lines wide leaves a row of columns without cells between channel and pond.
TEST_F(Ponds, PondBehindWideRidgeRemovedOnceBedCellsExist) {
  FirstGrid(2, 1);
  const int pondRow = 7;  // columns on points j = 6..7: the first pond row
  ASSERT_GT(PondCells(pondRow), 0);  // the first grid keeps the pond
  for (int i = 2; i <= 10; ++i) ASSERT_EQ(Column(i, 6), 0);
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(PondCells(pondRow), 0);
  // Every column connected to the groups keeps its cells.
  const std::vector<int> now = Counts();
  for (size_t k = 0; k < now.size(); ++k) {
    const int j = 2 + static_cast<int>(k) / 9;
    if (j < pondRow) { EXPECT_EQ(now[k], first_[k]) << "column " << 2 + k % 9 << " " << j; }
  }
  EXPECT_EQ(Bponds[BedCellOf[5][8]], 0);
  EXPECT_EQ(Bponds[BedCellOf[5][3]], 1);
  const GridSoundness g = MeasureGrid();
  EXPECT_EQ(ErrorsBesides(g.checkErrors, UnequalColumnCode), "");
  EXPECT_GT(g.smallestVolume, 0.0);
}

// Group 1 without listed bed cells has no start for the connection: nothing is removed.
TEST_F(Ponds, NoListedBedCellsOfGroupOneDisablesTheRemoval) {
  FirstGrid(2, 1);
  ASSERT_GT(DischargeGroups[2].bedcells[0], 0);
  DischargeGroups[1].bedcells[0] = 0;
  ASSERT_EQ(Unstructure(), 1);
  EXPECT_EQ(Counts(), first_);
}

// A ridge one grid line wide: the columns on both sides of it share an edge whose two ends are
// dry. F 394 1 crosses it and keeps the pond, F 394 1001 does not and removes it.
TEST_F(Ponds, EdgeWithTwoDryEndsIsNotCrossedAbove1000) {
  const int pondRow = 6;  // columns on points j = 5..6
  for (const auto& [f394, kept] : {std::pair{1, true}, std::pair{1001, false}}) {
    FirstGrid(1, f394);
    ASSERT_GT(PondCells(pondRow), 0);
    for (int i = 3; i <= 8; ++i) ASSERT_GT(Column(i, 5), 0);  // the ridge row has cells on both sides
    ASSERT_EQ(Unstructure(), 1);
    if (kept)
      EXPECT_EQ(Counts(), first_) << f394;
    else
      EXPECT_EQ(PondCells(pondRow), 0) << f394;
    for (int i = 2; i <= 10; ++i) EXPECT_EQ(Column(i, 5), first_[3 * 9 + i - 2]) << f394 << " column " << i;
  }
}

// The open-edge maps cover the edges of every column of block 1, its last row and line included.
TEST_F(Ponds, EdgeMapsCoverTheWholeBlock) {
  FirstGrid(1, 1001);
  FlagPondGridLines();
  const BlockRecord& r = BlockTable[1];
  // Last row j = jend: the edge between (i, jend) and (i + 1, jend) lies on line i from
  // (i, jend - 1) to (i, jend), dry at both ends beyond the channel (closed) ...
  EXPECT_EQ(PondMark1[5][r.jend], 0);
  // ... and open along the channel's wet lines, in both maps, to the last line i = iend.
  EXPECT_EQ(PondMark1[r.iend][3], 1);
  EXPECT_EQ(PondMark2[r.iend][3], 1);
  EXPECT_EQ(PondMark2[5][5], 0);  // across the ridge line j = 5
  EXPECT_EQ(PondMark2[5][4], 1);
}
