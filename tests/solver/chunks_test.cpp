// Cutting ranges into chunks, dealing them to threads, and the shared sum.
#include <gtest/gtest.h>
#include <omp.h>

#include <vector>

#include "solver/chunks.h"

namespace {

struct Cut {
  int first, last, nchunks;
  std::vector<std::pair<int, int>> chunks;  // (from, to) of chunks 1..nchunks
};

TEST(ChunkRules, CutsRangeIntoChunksLastTakesRemainder) {
  const Cut cases[] = {
      {1, 10, 3, {{1, 3}, {4, 6}, {7, 10}}},
      {5, 12, 2, {{5, 8}, {9, 12}}},
      {1, 10, 1, {{1, 10}}},
      // More chunks than cells: the chunk size is 0, only the last chunk has cells.
      {1, 3, 5, {{1, 0}, {1, 0}, {1, 0}, {1, 0}, {1, 3}}},
  };
  for (const Cut& c : cases) {
    for (int i = 1; i <= c.nchunks; ++i) {
      int from, to;
      ChunkCells(c.first, c.last, c.nchunks, i, &from, &to);
      EXPECT_EQ(from, c.chunks[i - 1].first) << c.first << ".." << c.last << " chunk " << i;
      EXPECT_EQ(to, c.chunks[i - 1].second) << c.first << ".." << c.last << " chunk " << i;
    }
  }
}

TEST(ChunkRules, SevenChunksOnThreeThreads) {
  // Chunks are numbered from 1: thread t takes chunks begin + 1 .. begin + count.
  const int expect[3][2] = {{1, 3}, {4, 5}, {6, 7}};
  for (int t = 0; t < 3; ++t) {
    Share s = DealShare(7, 3, t);
    EXPECT_EQ(s.begin + 1, expect[t][0]) << t;
    EXPECT_EQ(s.begin + s.count, expect[t][1]) << t;
  }
}

TEST(ChunkRules, EveryItemDealtOnceForManySizes) {
  for (int n = 0; n <= 40; ++n) {
    for (int threads = 1; threads <= 9; ++threads) {
      std::vector<int> seen(n, 0);
      int next = 0;
      for (int t = 0; t < threads; ++t) {
        Share s = DealShare(n, threads, t);
        EXPECT_EQ(s.begin, next) << n << " " << threads << " " << t;  // contiguous, in order
        EXPECT_TRUE(s.count == n / threads || s.count == n / threads + 1);
        for (int k = 0; k < s.count; ++k) seen[s.begin + k]++;
        next = s.begin + s.count;
      }
      for (int k = 0; k < n; ++k) EXPECT_EQ(seen[k], 1) << n << " " << threads << " item " << k;
    }
  }
}

TEST(ChunkRules, BackwardSharesMirrorFromTheTop) {
  // 10 cells, 3 threads: forward 1-4, 5-7, 8-10; backward 10..7, 6..4, 3..1.
  const int fwd[3][2] = {{1, 4}, {5, 7}, {8, 10}};
  const int bwd[3][2] = {{10, 7}, {6, 4}, {3, 1}};
  for (int t = 0; t < 3; ++t) {
    int from, to;
    ASSERT_TRUE(ForwardShare(1, 10, 3, t, &from, &to));
    EXPECT_EQ(from, fwd[t][0]);
    EXPECT_EQ(to, fwd[t][1]);
    ASSERT_TRUE(BackwardShare(1, 10, 3, t, &from, &to));
    EXPECT_EQ(from, bwd[t][0]);
    EXPECT_EQ(to, bwd[t][1]);
  }
  int from, to;
  EXPECT_FALSE(ForwardShare(1, 2, 3, 2, &from, &to));  // fewer cells than threads
  EXPECT_FALSE(BackwardShare(1, 2, 3, 2, &from, &to));
}

TEST(ChunkRules, AtomicSumAddsEveryThreadsPart) {
  double total = 0.0;
#pragma omp parallel num_threads(8)
  {
    for (int k = 0; k < 1000; ++k) AtomicAddDouble(&total, 0.5);
  }
  // 0.5 steps are exact in binary, so the order of the additions cannot matter.
  EXPECT_EQ(total, 0.5 * 1000 * 8);
}

}  // namespace
