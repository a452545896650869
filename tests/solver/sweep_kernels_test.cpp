// The parallel sweep kernels: results against the serial sweeps, independence of the
// thread count where the method promises it, fixed cells, chunk tables.
#include "solver/sweep_kernels.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "box.h"
#include "solver/gauss_seidel.h"

using namespace solver_test;

namespace {

class Kernels : public ::testing::Test {
 protected:
  void SetUp() override {
    EnterTempDir("kernels");
    DefaultSolverControls();
  }
  SavedState saved_;
};

// Runs body in a parallel region of the given team size.
void Region(int threads, const std::function<void()>& body) {
#pragma omp parallel num_threads(threads)
  body();
}

const int kThreadCounts[] = {1, 2, 3, 8};

// The field after `run` on a fresh 5 x 4 x 6 box (120 cells) with one fixed cell.
std::vector<double> FieldAfter(bool second, const std::function<void()>& run, double* fixed_value = nullptr) {
  Box box(5, 4, 6);
  box.Diffusion(second);
  box.Fix(37, 2.5);
  box.Aim(second);
  run();
  if (fixed_value) *fixed_value = box.f[37];
  return box.f;
}

TEST_F(Kernels, JacobiIsBitIdenticalForAnyThreadCount) {
  struct Variant {
    const char* name;
    bool second;
    std::function<void(int threads)> run;
  };
  const RangeCyclesRecord cycles{1, 120, 7};
  const RangeRecord range{1, 120};
  const Variant variants[] = {
      {"cycles6", false, [&](int t) { Region(t, [&] { SweepJacobiCycles(&cycles); }); }},
      {"cycles12", true, [&](int t) { Region(t, [&] { SweepJacobiCycles12(&cycles); }); }},
      {"cycles4", false, [&](int t) { Region(t, [&] { SweepJacobiCycles4(&cycles); }); }},
      {"cycles8", true, [&](int t) { Region(t, [&] { SweepJacobiCycles8(&cycles); }); }},
      // Two regions per sweep give the same result as one region with barriers.
      {"halfsteps6", false,
       [&](int t) {
         for (int k = 0; k < 7; ++k) {
           Region(t, [&] { SweepJacobiToWork(&range); });
           Region(t, [&] { SweepJacobiFromWork(&range); });
         }
       }},
      {"halfsteps12", true,
       [&](int t) {
         for (int k = 0; k < 7; ++k) {
           Region(t, [&] { SweepJacobiToWork12(&range); });
           Region(t, [&] { SweepJacobiFromWork12(&range); });
         }
       }},
      {"halfsteps4", false,
       [&](int t) {
         for (int k = 0; k < 7; ++k) {
           Region(t, [&] { SweepJacobiToWork4(&range); });
           Region(t, [&] { SweepJacobiFromWork4(&range); });
         }
       }},
  };
  std::vector<double> six, twelve;
  for (const Variant& v : variants) {
    double fixed = 0;
    const std::vector<double> one = FieldAfter(v.second, [&] { v.run(1); }, &fixed);
    EXPECT_EQ(fixed, 2.5) << v.name;
    for (int threads : kThreadCounts) {
      EXPECT_EQ(FieldAfter(v.second, [&] { v.run(threads); }), one) << v.name << " threads " << threads;
    }
    if (std::string(v.name) == "cycles6") six = one;
    if (std::string(v.name) == "halfsteps6") {
      EXPECT_EQ(one, six);
    }
    if (std::string(v.name) == "cycles12") twelve = one;
    if (std::string(v.name) == "halfsteps12") {
      EXPECT_EQ(one, twelve);
    }
  }
  EXPECT_NE(six, twelve);  // the second neighbours take part
}

TEST_F(Kernels, JacobiOneCycleIsTwoHandJacobiSteps) {
  // Three cells in a row, a_P = 4, unit neighbour coefficients, source 1, start 0:
  // step 1 gives 0.25 everywhere; step 2: ends (0.25 + 1) / 4, middle (0.5 + 1) / 4.
  Box box(3, 1, 1);
  for (int c = 1; c <= 3; ++c) {
    box.ap[c] = 4;
    box.ae[c] = box.e[c] ? 1 : 0;
    box.aw[c] = box.w[c] ? 1 : 0;
    box.src[c] = 1;
  }
  const RangeCyclesRecord rec{1, 3, 1};
  Region(2, [&] { SweepJacobiCycles(&rec); });
  EXPECT_EQ(box.f[1], 0.3125);
  EXPECT_EQ(box.f[2], 0.375);
  EXPECT_EQ(box.f[3], 0.3125);
  EXPECT_EQ(box.fnew[2], 0.25);
}

TEST_F(Kernels, SymmetricCyclesOnOneThreadAreGaussSeidel) {
  const RangeCyclesRecord rec{1, 120, 3};
  const std::vector<double> kernel = FieldAfter(false, [&] { Region(1, [&] { SweepSymmetricCycles(&rec); }); });
  const std::vector<double> serial = FieldAfter(false, [&] { SolveGaussSeidel(1, 120, 3); });
  EXPECT_EQ(kernel, serial);
  // The in-place sediment and 12-point kernels with one thread: the same sweeps.
  const RangeRecord range{1, 120};
  EquationScheme[1] = 1;
  const std::vector<double> serial12 = FieldAfter(true, [&] { SolveGaussSeidel(1, 120, 1); });
  const std::vector<double> kernel12 = FieldAfter(true, [&] {
    Region(1, [&] { SweepForward12(&range); });
    Region(1, [&] { SweepBackward12(&range); });
  });
  EXPECT_EQ(kernel12, serial12);
}

TEST_F(Kernels, InPlaceKernelsWithThreadsStillConverge) {
  // Thread results may differ in the last bits, but the solution is the same.
  const RangeCyclesRecord rec{1, 120, 100};
  const std::vector<double> one = FieldAfter(false, [&] { Region(1, [&] { SweepSymmetricCycles(&rec); }); });
  for (int threads : {2, 3, 8}) {
    double fixed = 0;
    const std::vector<double> many =
        FieldAfter(false, [&] { Region(threads, [&] { SweepSymmetricCycles(&rec); }); }, &fixed);
    for (int c = 1; c <= 120; ++c) EXPECT_NEAR(many[c], one[c], 1e-12) << c << " threads " << threads;
    EXPECT_EQ(fixed, 2.5);
  }
}

TEST_F(Kernels, ChunkTablesKeepColumnsWhole) {
  std::vector<int> table;
  {
    // Ten cells: columns 1-3, 4-6, 7-9 and 10 alone; three chunks: 0, 3, 6, 10.
    Box box(1, 1, 1);
    std::vector<int> top(11, 0);
    for (int c : {1, 2, 4, 5, 7, 8}) top[c] = c + 1;
    Ccellt = top.data();
    znumber = 3;
    EXPECT_EQ(BuildColumnChunkBounds(table, 1, 10, 3), 3);
    EXPECT_EQ(std::vector<int>(table.begin(), table.begin() + 4), (std::vector<int>{0, 3, 6, 10}));
    // Sixteen chunks of ten cells: cuts meet, chunks are empty, the last ends at 10.
    BuildSixteenChunkBounds(table, 1, 10);
    EXPECT_EQ(table[16], 10);
    for (int k = 1; k <= 16; ++k) {
      EXPECT_GE(table[k], table[k - 1]);
      if (k < 16 && table[k] > table[k - 1]) {
        EXPECT_EQ(top[table[k]], 0) << "cut " << k << " not at a top";
      }
    }
  }
  {
    // Twelve cells in columns of 4, two chunks: g = 6, the cut at 6 moves up to 8.
    Box box(3, 1, 4);
    znumber = 4;
    EXPECT_EQ(BuildColumnChunkBounds(table, 1, 12, 2), 2);
    EXPECT_EQ(std::vector<int>(table.begin(), table.begin() + 3), (std::vector<int>{0, 8, 12}));
    // A range that ends inside a column: no chunk reaches past the range.
    BuildColumnChunkBounds(table, 1, 10, 2);
    EXPECT_EQ(std::vector<int>(table.begin(), table.begin() + 3), (std::vector<int>{0, 8, 10}));
    BuildColumnChunkBounds(table, 1, 6, 1);
    EXPECT_EQ(table[1], 6);
    // More chunks than the 32 of a fixed table: the table grows to hold them.
    Box big(50, 1, 1);
    znumber = 1;
    EXPECT_EQ(BuildColumnChunkBounds(table, 1, 50, 40), 40);
    ASSERT_GE(table.size(), 41u);
    EXPECT_EQ(table[39], 39);
    EXPECT_EQ(table[40], 50);
  }
}

TEST_F(Kernels, ColumnSweepsOverChunksAreIndependentOfTheThreads) {
  // Chunks hold whole columns: the vertical neighbour read from the buffer being written
  // belongs to the same thread, the horizontal ones come from the other buffer.
  znumber = 6;
  struct Variant {
    const char* name;
    bool second;
    std::function<void(int threads)> run;
  };
  const Variant variants[] = {
      {"chunks6", false,
       [](int t) {
         const ChunkRecord rec{BuildColumnChunkBounds(SweepChunkBounds, 1, 120, 7)};
         Region(t, [&] { CopyToWorkChunks(&rec); });
         for (int k = 0; k < 3; ++k) {
           Region(t, [&] { SweepColumnUpChunks(&rec); });
           Region(t, [&] { SweepColumnDownChunks(&rec); });
         }
       }},
      {"chunks12", true,
       [](int t) {
         const ChunkRecord rec{BuildColumnChunkBounds(SweepChunkBounds, 1, 120, 5)};
         Region(t, [&] { CopyToWorkChunks12(&rec); });
         for (int k = 0; k < 3; ++k) {
           Region(t, [&] { SweepColumnUpChunks12(&rec); });
           Region(t, [&] { SweepColumnDownChunks12(&rec); });
         }
       }},
      {"sixteen", false,
       [](int t) {
         BuildSixteenChunkBounds(SweepChunkBounds, 1, 120);
         Region(t, [&] { CopyToWork16(); });
         for (int k = 0; k < 3; ++k) {
           Region(t, [&] { SweepColumnUp16(); });
           Region(t, [&] { SweepColumnDown16(); });
         }
       }},
      {"sixteen12", true,
       [](int t) {
         BuildSixteenChunkBounds(SweepChunkBounds, 1, 120);
         Region(t, [&] { CopyToWork16x12(); });
         for (int k = 0; k < 3; ++k) {
           Region(t, [&] { SweepColumnUp16x12(); });
           Region(t, [&] { SweepColumnDown16x12(); });
         }
       }},
      // Over plain thread ranges on one thread: the same line sweeps.
      {"range6", false,
       [](int t) {
         const RangeRecord rec{1, 120};
         Region(t, [&] { CopyToWork(&rec); });
         for (int k = 0; k < 3; ++k) {
           Region(t, [&] { SweepColumnUp(&rec); });
           Region(t, [&] { SweepColumnDown(&rec); });
         }
       }},
      {"range12", true,
       [](int t) {
         const RangeRecord rec{1, 120};
         Region(t, [&] { CopyToWork12(&rec); });
         for (int k = 0; k < 3; ++k) {
           Region(t, [&] { SweepColumnUp12(&rec); });
           Region(t, [&] { SweepColumnDown12(&rec); });
         }
       }},
  };
  std::vector<double> results[6];
  int v = 0;
  for (const Variant& var : variants) {
    double fixed = 0;
    results[v] = FieldAfter(var.second, [&] { var.run(1); }, &fixed);
    EXPECT_EQ(fixed, 2.5) << var.name;
    if (v < 4) {
      for (int threads : kThreadCounts) {
        EXPECT_EQ(FieldAfter(var.second, [&] { var.run(threads); }), results[v]) << var.name << " " << threads;
      }
    }
    ++v;
  }
  // Line Gauss-Seidel up and down each column, Jacobi across: the chunking does not change it.
  EXPECT_EQ(results[0], results[2]);
  EXPECT_EQ(results[0], results[4]);
  EXPECT_EQ(results[1], results[3]);
  EXPECT_EQ(results[1], results[5]);
  EXPECT_NE(results[0], results[1]);
}

// Per-size tables filled from the shared arrays (top and bottom coefficients swapped
// must show), one size row besides row 0.
struct SizeRows {
  std::vector<double> rows[8][2];
  double* ptr[8][2];
  explicit SizeRows(const Box& box) {
    const std::vector<double>* from[8] = {&box.ap, &box.src, &box.at, &box.ab, &box.ae, &box.aw, &box.an, &box.as};
    for (int a = 0; a < 8; ++a) {
      rows[a][0].assign(box.ap.size(), 0.0);
      rows[a][1] = *from[a];
      ptr[a][0] = rows[a][0].data();
      ptr[a][1] = rows[a][1].data();
    }
    Capm = ptr[0];
    Csourcem = ptr[1];
    Catm = ptr[2];
    Cabm = ptr[3];
    Caem = ptr[4];
    Cawm = ptr[5];
    Canm = ptr[6];
    Casm = ptr[7];
  }
};

TEST_F(Kernels, SedimentKernelsUseTheRowsOfTheirSize) {
  znumber = 6;
  auto shared = [](int t) {
    const ChunkRecord rec{BuildColumnChunkBounds(SweepChunkBounds, 1, 120, 4)};
    Region(t, [&] { CopyToWorkChunks(&rec); });
    Region(t, [&] { SweepColumnUpChunks(&rec); });
    Region(t, [&] { SweepColumnDownChunks(&rec); });
  };
  auto per_size = [](int t, bool full) {
    std::vector<int>& table = full ? SedimentFullChunkBounds : SedimentChunkBounds;
    const SedimentChunkRecord rec{1, BuildColumnChunkBounds(table, 1, 120, 4)};
    const ChunkRecord copy{rec.chunks};
    Region(t, [&] { full ? CopyToWorkSedimentFull(&copy) : CopyToWorkSediment(&copy); });
    Region(t, [&] { full ? SweepColumnUpSedimentFull(&rec) : SweepColumnUpSediment(&rec); });
    Region(t, [&] { full ? SweepColumnDownSedimentFull(&rec) : SweepColumnDownSediment(&rec); });
  };
  const std::vector<double> expect = FieldAfter(false, [&] { shared(3); });
  for (bool full : {false, true}) {
    for (int threads : kThreadCounts) {
      Box box(5, 4, 6);
      box.Diffusion();
      box.Fix(37, 2.5);
      box.Aim(false);
      SizeRows rows(box);
      if (full) {  // the full form must take its horizontal coefficients from the size rows
        for (int c = 1; c <= 120; ++c) box.ae[c] = box.aw[c] = box.an[c] = box.as[c] = 0;
      }
      per_size(threads, full);
      EXPECT_EQ(box.f, expect) << "full " << full << " threads " << threads;
    }
  }
  // In-place sediment sweeps on one thread are the serial Gauss-Seidel sweeps.
  const std::vector<double> serial = FieldAfter(false, [] { SolveGaussSeidel(1, 120, 1); });
  for (bool full : {false, true}) {
    Box box(5, 4, 6);
    box.Diffusion();
    box.Fix(37, 2.5);
    box.Aim(false);
    SizeRows rows(box);
    const SedimentRangeRecord rec{1, 1, 120};
    Region(1, [&] { full ? SweepForwardSedimentFull(&rec) : SweepForwardSediment(&rec); });
    Region(1, [&] { full ? SweepBackwardSedimentFull(&rec) : SweepBackwardSediment(&rec); });
    EXPECT_EQ(box.f, serial) << "full " << full;
  }
}

TEST_F(Kernels, BottomKernelsLeaveUpperCellsAlone) {
  znumber = 6;
  for (int threads : kThreadCounts) {
    Box box(5, 4, 6);
    box.Diffusion();
    box.Aim(false);
    SizeRows rows(box);
    const std::vector<double> start = box.f;
    const SedimentChunkRecord rec{1, BuildColumnChunkBounds(BottomChunkBounds, 1, 120, 3)};
    const ChunkRecord copy{rec.chunks};
    Region(threads, [&] { CopyToWorkBottom(&copy); });
    Region(threads, [&] { SweepBottomToWork(&rec); });
    for (int c = 1; c <= 120; ++c) {
      if (box.b[c] != 0) {
        EXPECT_EQ(box.fnew[c], start[c]) << c;  // keeps the copied value
      }
    }
    Region(threads, [&] { SweepBottomFromWork(&rec); });
    const SedimentRangeRecord range{1, 1, 120};
    Region(threads, [&] { SweepForwardBottom(&range); });
    Region(threads, [&] { SweepBackwardBottom(&range); });
    for (int c = 1; c <= 120; ++c) {
      if (box.b[c] != 0) {
        EXPECT_EQ(box.f[c], start[c]) << c;
      } else {
        EXPECT_NE(box.f[c], start[c]) << c;
      }
    }
  }
}

TEST_F(Kernels, SixteenChunkDownSweepWithMoreThreadsThanChunks) {
  // Threads beyond the sixteenth get no chunk; the result is that of one thread.
  znumber = 6;
  auto run = [](int t) {
    BuildSixteenChunkBounds(SweepChunkBounds, 1, 120);
    Region(t, [&] { CopyToWork16(); });
    Region(t, [&] { SweepColumnUp16(); });
    Region(t, [&] { SweepColumnDown16(); });
  };
  EXPECT_EQ(FieldAfter(false, [&] { run(20); }), FieldAfter(false, [&] { run(1); }));
}

}  // namespace
