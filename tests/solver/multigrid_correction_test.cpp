// The multigrid correction on box grids with the levels of BuildMultigridLevels: the coarse
// equations against sums formed from the fine cells, the transfer back to the cells, and
// the column-level solution against the column sums of the fine equation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/appended_blocks.h"
#include "solver/block_correction.h"
#include "solver/corrections_fixture.h"
#include "solver/multigrid_correction.h"
#include "solver/residual.h"

namespace {

using namespace corrections_test;

class MultigridTest : public ::testing::Test {
 protected:
  // A grid with its levels and a random equation of the given number.
  BoxGrid Levels(int nx, int ny, int nz, int equation, int option = 1) {
    const BoxGrid g = Grid(nx, ny, nz);
    MultigridOption = option;
    NoConnections = NoConnectionsGrid = NoLinkedPairs = NoLinkedPairsGrid = 0;
    BuildMultigridLevels();
    lv_ = FindMultigridLevelBlocks();
    EXPECT_GT(lv_.column, 0);
    EquationNo = equation;
    RandomEquation(equation == 4);
    if (equation == 4)
      for (int c = 1; c <= NoCells; ++c) Cf[c] = 0.0;
    field_.assign(CellCapacity, 0.0);
    CresU = field_.data();
    return g;
  }
  // The residual field of U as the residual pass keeps it: imbalance over Cap.
  void FillResidualField() {
    for (int c = 1; c <= NoCells; ++c) field_[c] = Cap[c] < 1e15 ? Imbalance(c) / Cap[c] : 0.0;
  }
  const BlockRecord& ColumnBlock() const { return BlockTable[lv_.column]; }
  int ColumnCell(int c) const { return ChildLists[c][0]; }

  MultigridLevelBlocks lv_;
  std::vector<double> field_;

 private:
  Saved saved_;
};

// F 168 = 1 solves the column level only; the column sources add up to the fine sources and
// the column values replace the fine ones, so each column's summed equation is satisfied.
// On four threads (F 206 4) the column level is solved in one region on chunks of its block,
// which lies beyond the grid's blocks and cells, to the same summed equations.
TEST_F(MultigridTest, PressureCorrectionColumnLevel) {
  struct Case {
    int option, threads;
  };
  for (const Case k : {Case{1, 0}, Case{2, 0}, Case{1, 4}}) {
    const int option = k.option;
    Levels(6, 4, 3, 4, option);
    NoThreads = k.threads;
    F374_1 = 400;
    double fine = 0.0;
    for (int c = 1; c <= NoCells; ++c) fine += Csource[c];
    MultigridCorrection();
    const BlockRecord& col = ColumnBlock();
    EXPECT_EQ(col.lastcell - col.firstcell + 1, 24);
    double coarse = 0.0;
    for (int C = col.firstcell; C <= col.lastcell; ++C) coarse += Csource[C];
    EXPECT_NEAR(coarse, fine, 1e-12);
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(Cf[c], Cf[ColumnCell(c)]);
    // Summed over a column, the vertical couplings cancel: what is left is the column-level
    // equation, solved.
    // (On threads each chunk makes its sweeps against the values its neighbours have at that
    // moment, so the level is improved, not solved.)
    double left = 0.0, start = 0.0;
    for (int C = col.firstcell; C <= col.lastcell; ++C) {
      double r = 0.0;
      for (int c = ChildLists[C][1]; c <= ChildLists[C][2]; ++c) r += Imbalance(c);
      if (k.threads == 0) { EXPECT_NEAR(r, 0.0, 1e-9) << C; }
      left += std::fabs(r);
      start += std::fabs(Csource[C]);
      EXPECT_NE(Cf[C], 0.0) << C;
    }
    EXPECT_LT(left, 0.5 * start);
    if (k.threads > 0) continue;
    // The 2 x 2 levels take part with F 168 above 1 only.
    const BlockRecord& three = BlockTable[lv_.column + 1];
    double level3 = 0.0;
    for (int C = three.firstcell; C <= three.lastcell; ++C) level3 += std::fabs(Cf[C]);
    if (option == 1) EXPECT_EQ(level3, 0.0);
    else EXPECT_GT(level3, 0.0);
  }
}

// One cell per column: the column-level equation is that cell's horizontal equation; for the
// other equations its residual field value times A, with central coefficient 2 A.
TEST_F(MultigridTest, OneCellColumnsCarryTheirHorizontalEquation) {
  for (const int equation : {4, 1}) {
    Levels(4, 3, 1, equation);
    if (equation == 1) FillResidualField();
    const std::vector<double> src = Field(Csource);
    const std::vector<double> cf = Field(Cf);
    std::vector<double> ae(Cae, Cae + NoCells + 1), aw(Caw, Caw + NoCells + 1), an(Can, Can + NoCells + 1),
        as(Cas, Cas + NoCells + 1);
    MultigridCorrection();
    for (int c = 1; c <= NoCells; ++c) {
      const int C = ColumnCell(c);
      EXPECT_EQ(Cae[C], ae[c]);
      EXPECT_EQ(Caw[C], aw[c]);
      EXPECT_EQ(Can[C], an[c]);
      EXPECT_EQ(Cas[C], as[c]);
      const double A = ae[c] + aw[c] + an[c] + as[c];
      if (equation == 4) {
        EXPECT_EQ(Csource[C], src[c]);
        EXPECT_DOUBLE_EQ(Cap[C], A);
        EXPECT_EQ(Cf[c], Cf[C]);  // replaced
      } else {
        EXPECT_DOUBLE_EQ(Csource[C], field_[c] * A);
        EXPECT_DOUBLE_EQ(Cap[C], 2.0 * A);
        EXPECT_DOUBLE_EQ(Cf[c], cf[c] + Cf[C]);  // added
      }
    }
  }
}

// 3 x 3 columns: the 2 x 2 cells of the east and north edges have only some children, which
// alone give the sources and couplings (averaged over the existing ones for U).
TEST_F(MultigridTest, MissingChildrenAddNothing) {
  for (const int equation : {4, 1}) {
    Levels(3, 3, 2, equation, 2);
    if (equation == 1) FillResidualField();
    MultigridCorrection();
    const BlockRecord& three = BlockTable[lv_.column + 1];
    ASSERT_EQ(three.lastcell - three.firstcell + 1, 4);
    int partial = 0;
    for (int C = three.firstcell; C <= three.lastcell; ++C) {
      int k = 0;
      double s = 0.0, q = 0.0;
      for (int e = 1; e <= 4; ++e) {
        const int ch = ChildLists[C][e];
        if (ch <= 0) continue;
        ++k;
        s += Csource[ch];
        q += Csource[ch] / Cap[ch];
      }
      partial += k < 4;
      const int c1 = ChildLists[C][1], c2 = ChildLists[C][2], c3 = ChildLists[C][3], c4 = ChildLists[C][4];
      auto a = [](const double* v, int c) { return c > 0 ? v[c] : 0.0; };
      EXPECT_DOUBLE_EQ(Caw[C], a(Caw, c1) + a(Caw, c2));
      EXPECT_DOUBLE_EQ(Cae[C], a(Cae, c3) + a(Cae, c4));
      const double A = Caw[C] + Cae[C] + Can[C] + Cas[C];
      if (equation == 4) EXPECT_DOUBLE_EQ(Csource[C], s);
      else EXPECT_NEAR(Csource[C], A / k * q, 1e-12 * std::fabs(A * q) + 1e-300);
    }
    EXPECT_EQ(partial, 3);
  }
}

// With F 36 = 16 the fixed cells give no source: a column of fixed cells gets a zero source.
TEST_F(MultigridTest, FixedColumnGivesNoSourceWithF36Of16) {
  for (const int fs : {0, 16}) {
    const BoxGrid g = Levels(3, 2, 2, 4);
    FreeSurfaceOption = fs;
    for (int k = 1; k <= 2; ++k) {
      const int c = g.Cell(2, 1, k);
      Cap[c] = 1e30;
      Csource[c] = 3e30;
    }
    MultigridCorrection();
    const int C = ColumnCell(g.Cell(2, 1, 1));
    if (fs == 16) EXPECT_EQ(Csource[C], 0.0);
    else EXPECT_DOUBLE_EQ(Csource[C], 6e30);
  }
}

// Without the residual fields (F 153 other than 1) the correction forms the cell residuals
// itself and reaches the same result.
TEST_F(MultigridTest, ResidualsFormedWithoutTheFields) {
  std::vector<double> with, without;
  for (const int f153 : {1, 0}) {
    Levels(5, 4, 3, 1, 2);
    FillResidualField();
    F153Option = f153;
    if (f153 != 1) CresU = nullptr;
    MultigridCorrection();
    (f153 == 1 ? with : without) = Field(Cf);
  }
  for (size_t c = 1; c < with.size(); ++c) EXPECT_NEAR(with[c], without[c], 1e-13);
}

// The corrections speed up the point solver on a long channel whose ends hold the values
// (the slow error is the long wave along it): symmetric Gauss-Seidel sweeps reach the same
// residual in fewer sweeps when each is preceded by the block correction or by the
// multigrid correction (the added-correction form of U); for the pressure-correction form,
// which starts from 0, one correction before the sweeps saves sweeps as well.
TEST_F(MultigridTest, CorrectionsSpeedConvergence) {
  enum Mode { kPlain, kBlock, kMultigrid };
  auto sweeps = [&](int equation, Mode mode, bool every) {
    Levels(32, 4, 4, equation, 2);
    for (int c = 1; c <= NoCells; ++c) {
      Cap[c] = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
      if (!Ccellw[c]) Cap[c] += 1.0;
      if (!Ccelle[c]) Cap[c] += 1.0;
      Cf[c] = 0.0;
    }
    F153Option = 0;
    CresU = nullptr;
    double start = 0.0;
    for (int c = 1; c <= NoCells; ++c) start += std::fabs(Imbalance(c));
    for (int n = 1; n <= 100000; ++n) {
      if (every || n == 1) {
        if (mode == kBlock) BlockCorrection();
        if (mode == kMultigrid) MultigridCorrection();
      }
      for (int c = 1; c <= NoCells; ++c) Cf[c] += Imbalance(c) / Cap[c];
      for (int c = NoCells; c >= 1; --c) Cf[c] += Imbalance(c) / Cap[c];
      double r = 0.0;
      for (int c = 1; c <= NoCells; ++c) r += std::fabs(Imbalance(c));
      if (r < 1e-8 * start) return n;
    }
    return 100001;
  };
  const int plain = sweeps(1, kPlain, true), block = sweeps(1, kBlock, true), multigrid = sweeps(1, kMultigrid, true);
  const int pplain = sweeps(4, kPlain, false), pmultigrid = sweeps(4, kMultigrid, false);
  std::printf("symmetric sweeps to 1e-8 of the start residual: U form plain %d, block correction %d, multigrid %d;"
              " pressure form plain %d, one multigrid correction first %d\n", plain, block, multigrid, pplain, pmultigrid);
  EXPECT_LT(block * 5, plain);
  EXPECT_LT(multigrid, plain);
  EXPECT_LT(pmultigrid, pplain);
}

}  // namespace
