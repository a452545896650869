// Active ranges and the chunks of the parallel assembly loops.
#include <gtest/gtest.h>
#include <omp.h>

#include <vector>

#include "common/boxgrid.h"
#include "control/params.h"
#include "model/arrays.h"
#include "solver/active_range.h"

namespace {

class ActiveRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestControls();
    // Block 1: 2 x 1 x 2 (cells 1-4, surfaces 1-20); block 2: 1 x 1 x 1 (cell 5, surfaces 21-26).
    BuildBoxGrid();
    BoxSpec s;
    s.nx = s.ny = s.nz = 1;
    s.i0 = 4;
    AddBoxBlock(s);
    FirstCell = LastCell = FirstSurface = LastSurface = -7;
  }
  static void Expect(int fc, int lc, int fs, int ls) {
    EXPECT_EQ(FirstCell, fc);
    EXPECT_EQ(LastCell, lc);
    EXPECT_EQ(FirstSurface, fs);
    EXPECT_EQ(LastSurface, ls);
  }
};

TEST_F(ActiveRangeTest, WholeGrid) {
  ASSERT_EQ(NoCells, 5);
  ASSERT_EQ(NoSurfaces, 26);
  SetActiveRange();
  Expect(1, 5, 1, 26);
}

TEST_F(ActiveRangeTest, GridLevelsKeepTheirRanges) {
  NoGridLevels = 2;
  SetActiveRange();
  Expect(-7, -7, -7, -7);
}

TEST_F(ActiveRangeTest, BlocksFlaggedByG25) {
  G25Count = 2;
  G25Flags[1] = 0;
  G25Flags[2] = 1;
  SetActiveRange();
  Expect(5, 5, 21, 26);
  G25Flags[1] = 3;
  SetActiveRange();
  Expect(1, 5, 1, 26);
}

TEST_F(ActiveRangeTest, NoBlockFlaggedGivesAnEmptyRange) {
  G25Count = 2;
  G25Flags[1] = G25Flags[2] = 0;
  SetActiveRange();
  Expect(5, 1, 26, 1);
}

TEST_F(ActiveRangeTest, AppendedSlideBlockIsLeftOut) {
  FlagTSC = 1;
  BlockTable[2].special = 1;
  SetActiveRange();
  Expect(1, 4, 1, 20);
  // Without the sediment computation the whole grid is active.
  FlagTSC = 0;
  G25Count = 0;
  SetActiveRange();
  Expect(1, 5, 1, 26);
  // A negative flag with F 37 set and no G 25 list changes nothing.
  FlagTSC = 1;
  BlockTable[2].special = -1;
  FirstCell = -7;
  SetActiveRange();
  EXPECT_EQ(FirstCell, -7);
}

TEST_F(ActiveRangeTest, ChunkSizes) {
  NoThreads = 4;
  FirstCell = 3, LastCell = 12, FirstSurface = 1, LastSurface = 26;
  SetChunkSizes();
  EXPECT_EQ(CellChunkSize, 2);
  EXPECT_EQ(SurfaceChunkSize, 6);
  NoThreads = 0;
  CellChunkSize = 99;
  SetChunkSizes();
  EXPECT_EQ(CellChunkSize, 99);
}

TEST(ChunkDealing, SevenChunksOnThreeThreads) {
  // Range 1 .. 23 in 7 chunks of 3: chunk 7 runs 19 .. 23.
  std::vector<int> thread_of(24, -1);
  std::vector<int> chunk_start(24, 0);
  omp_set_dynamic(0);
  omp_set_num_threads(3);
  ForEachChunk(1, 23, 7, 23 / 7, [&](int from, int to) {
    for (int c = from; c <= to; ++c) {
      thread_of[c] = omp_get_thread_num();
      chunk_start[c] = from;
    }
  });
  const int threads = omp_get_max_threads();
  ASSERT_EQ(threads, 3);
  const int expected_thread[8] = {0, 0, 0, 0, 1, 1, 2, 2};  // by chunk 1..7
  for (int c = 1; c <= 23; ++c) {
    const int chunk = c >= 19 ? 7 : (c - 1) / 3 + 1;
    EXPECT_EQ(thread_of[c], expected_thread[chunk]) << c;
    EXPECT_EQ(chunk_start[c], chunk == 7 ? 19 : 3 * (chunk - 1) + 1) << c;
  }
}

TEST(ChunkDealing, ChunkBounds) {
  int from, to;
  ChunkBySize(10, 20, 4, 2, 1, &from, &to);
  EXPECT_EQ(from, 10);
  EXPECT_EQ(to, 11);
  ChunkBySize(10, 20, 4, 2, 4, &from, &to);
  EXPECT_EQ(from, 16);
  EXPECT_EQ(to, 20);
  // A range shorter than the chunk count: empty chunks, the last one takes all.
  ChunkBySize(10, 12, 4, 0, 2, &from, &to);
  EXPECT_LT(to, from);
  ChunkBySize(10, 12, 4, 0, 4, &from, &to);
  EXPECT_EQ(from, 10);
  EXPECT_EQ(to, 12);
}

}  // namespace
