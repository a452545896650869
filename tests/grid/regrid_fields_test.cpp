// Moving the fields onto a regenerated grid: per column the depth-integrated flux and the
// suspended mass of every size are what they were.
#include <cmath>
#include <vector>

#include "grid/regrid_fields.h"
#include "grid_fixture.h"

namespace {

struct Column {
  int oldCells;
  double oldDepth;
  int newCells;
  double newDepth;
};

// A row of water columns (i = 2, 3, ...; j = 2), each with uniform cells; old cells are
// numbered from 1, new cells from 1 too (the regenerated grid renumbers everything).
class Regrid : public GridCase {
 protected:
  // A transient run (F 17) keeps old-time arrays; a steady one does not, and its current
  // arrays hold the old grid's fields until they are moved. One temperature is carried.
  void Build(const std::vector<Column>& cols, void (*preset)() = nullptr, bool steady = false) {
    Load(steady ? "G 1 12 5 8 2\nF 50 1\n" : "G 1 12 5 8 2\nF 17 1\nF 50 1\n", {}, preset);
    NoBedCells = static_cast<int>(cols.size());
    int oldNext = 1, newNext = 1;
    for (int b = 1; b <= NoBedCells; ++b) {
      const Column& c = cols[b - 1];
      Bkooi[b] = b + 1;
      Bkooj[b] = 2;
      BedCellOf[b + 1][2] = b;
      Bcellt_old[b] = c.oldCells ? oldNext : 0;
      Bnocells_old[b] = c.oldCells;
      Bdepth_old[b] = c.oldDepth;
      Bcellb[b] = c.newCells ? newNext : 0;
      Bnocells[b] = c.newCells;
      Bdepth[b] = c.newDepth;
      zval[b + 1][2][0] = Bcellb[b];
      for (int k = 0; k < c.oldCells; ++k) {
        const int o = oldNext + k;
        Ckdist_old[o] = c.oldDepth / (2 * c.oldCells);
        Src(Cxvel, Cxvel_old)[o] = 1.0 + 0.5 * k + b;  // a profile that differs per cell
        Src(Cyvel, Cyvel_old)[o] = 0.1 * k;
        Src(Cpres, Cpres_old)[o] = 100.0 * (c.oldCells - k);
        Src(Ckinen, Ckinen_old)[o] = 0.01;
        Src(Cepsilon, Cepsilon_old)[o] = 0.001;
        Src(Cconc, Cconc_old)[1][o] = 0.001 * (k + 1);
        Src(Cconc, Cconc_old)[2][o] = 0.002;
        Cwq[0][o] = 10.0 + k + b;
      }
      for (int k = 0; k < c.newCells; ++k) {
        const int n = newNext + k;
        Ckdist[n] = c.newDepth / (2 * c.newCells);
        Czcenter[n] = Ckdist[n] * (2 * k + 1);
        Ccellb[n] = k > 0 ? n - 1 : 0;
        Ccellt[n] = k + 1 < c.newCells ? n + 1 : 0;
      }
      oldNext += c.oldCells;
      newNext += c.newCells;
    }
    NoCells = newNext - 1;
    // Side neighbours of the bottom cells along the row.
    for (int b = 1; b <= NoBedCells; ++b) {
      if (Bcellb[b] == 0) continue;
      if (b > 1 && Bcellb[b - 1]) Ccellw[Bcellb[b]] = Bcellb[b - 1];
      if (b < NoBedCells && Bcellb[b + 1]) Ccelle[Bcellb[b]] = Bcellb[b + 1];
    }
    RegridFieldsFlag = 1;
  }
  // Where the old grid's fields are: the old-time arrays of a transient run, else the current.
  template <class T>
  static T Src(T now, T old) {
    return old ? old : now;
  }
  // Depth-integrated flux (sum of U x cell height) of a column, old or new.
  static double Flux(int b, bool old) {
    double sum = 0.0;
    const int first = old ? Bcellt_old[b] : Bcellb[b], n = old ? Bnocells_old[b] : Bnocells[b];
    for (int k = 0; k < n; ++k) sum += (old ? Src(Cxvel, Cxvel_old) : Cxvel)[first + k] * 2 * (old ? Ckdist_old : Ckdist)[first + k];
    return sum;
  }
  static double Mass(int b, int s, bool old) {
    double sum = 0.0;
    const int first = old ? Bcellt_old[b] : Bcellb[b], n = old ? Bnocells_old[b] : Bnocells[b];
    for (int k = 0; k < n; ++k) sum += (old ? Src(Cconc, Cconc_old) : Cconc)[s][first + k] * 2 * (old ? Ckdist_old : Ckdist)[first + k];
    return sum;
  }
};

void VelocityScaling() { F518_1 = 1; }

struct TransferCase {
  const char* name;
  Column column;
};
void PrintTo(const TransferCase& c, std::ostream* os) { *os << c.name; }

class RegridColumn : public Regrid, public ::testing::WithParamInterface<TransferCase> {};

// Columns that got deeper, with F 518 = 1: velocities scale with the depth ratio.
TEST_P(RegridColumn, KeepsFluxAndSuspendedMass) {
  const Column col = GetParam().column;
  Build({col}, VelocityScaling);
  std::vector<double> flux = {Flux(1, true)}, mass1 = {Mass(1, 1, true)}, mass2 = {Mass(1, 2, true)};
  RegridFields();
  EXPECT_NEAR(Flux(1, false), flux[0], 1e-12);
  EXPECT_NEAR(Mass(1, 1, false), mass1[0], 1e-15);
  EXPECT_NEAR(Mass(1, 2, false), mass2[0], 1e-15);
  for (int c = 1; c <= NoCells; ++c) EXPECT_DOUBLE_EQ(Cconc[0][c], Cconc[1][c] + Cconc[2][c]);
  // The old fields now hold the new ones for the next transfer.
  EXPECT_EQ(Cxvel_old[1], Cxvel[1]);
  EXPECT_EQ(Cconc_old[1][1], Cconc[1][1]);
}

INSTANTIATE_TEST_SUITE_P(Columns, RegridColumn,
                         ::testing::Values(TransferCase{"three_to_three", {3, 1.5, 3, 1.8}},
                                           TransferCase{"one_to_four", {1, 1.0, 4, 2.0}},
                                           TransferCase{"four_to_one", {4, 1.0, 1, 2.0}}));

// Other counts: the default mapping by position keeps the suspended mass of every size.
class RegridMass : public Regrid, public ::testing::WithParamInterface<TransferCase> {};

TEST_P(RegridMass, KeepsSuspendedMass) {
  Build({GetParam().column});
  const double mass1 = Mass(1, 1, true), mass2 = Mass(1, 2, true);
  RegridFields();
  EXPECT_NEAR(Mass(1, 1, false), mass1, 1e-15);
  EXPECT_NEAR(Mass(1, 2, false), mass2, 1e-15);
}

INSTANTIATE_TEST_SUITE_P(Columns, RegridMass,
                         ::testing::Values(TransferCase{"two_to_five", {2, 1.0, 5, 1.25}},
                                           TransferCase{"five_to_two", {5, 1.0, 2, 0.8}},
                                           TransferCase{"three_to_three", {3, 1.0, 3, 0.5}},
                                           TransferCase{"four_to_one", {4, 1.0, 1, 0.5}},
                                           TransferCase{"one_to_four", {1, 1.0, 4, 0.5}}));

TEST_F(Regrid, SameCountCopiesCellByCellWithoutVelocityScaling) {
  Build({{3, 1.0, 3, 2.0}});
  RegridFields();
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(Cxvel[1 + k], 1.0 + 0.5 * k + 1);  // F 518 = 0: unscaled
    EXPECT_DOUBLE_EQ(Cpres[1 + k], 100.0 * (3 - k));
    EXPECT_DOUBLE_EQ(Cconc[1][1 + k], 0.001 * (k + 1) * 0.5);  // times old / new depth
  }
}

TEST_F(Regrid, FourToOneTakesTheMean) {
  Build({{4, 1.0, 1, 1.0}});
  RegridFields();
  EXPECT_DOUBLE_EQ(Cxvel[1], (2.0 + 2.5 + 3.0 + 3.5) / 4);
  EXPECT_DOUBLE_EQ(Cpres[1], (400.0 + 300.0 + 200.0 + 100.0) / 4);
}

TEST_F(Regrid, NewlyWetColumnTakesItsWetNeighbours) {
  // Column 2 was dry and has 3 cells now; its neighbours keep 3 cells.
  Build({{3, 1.5, 3, 1.5}, {0, 0.0, 3, 1.5}, {3, 1.5, 3, 1.5}});
  RegridFields();
  const int k0 = Bcellb[2];
  const int w = Bcellb[1], e = Bcellb[3];
  EXPECT_DOUBLE_EQ(Cpres[k0], 0.5 * (Cpres[w] + Cpres[e]));
  EXPECT_DOUBLE_EQ(Cxvel[k0], 0.2 * (Cxvel[w] + Cxvel[e]));
  for (int k = 0; k < 3; ++k) {
    EXPECT_DOUBLE_EQ(Cpres[k0 + k], Cpres[k0]);  // copied up the column
    for (int s = 0; s <= NoSizes; ++s) EXPECT_EQ(Cconc[s][k0 + k], 0.0);
  }
}

// Steady and transient runs alike: a column that gained cells, one that kept them and one
// that has just become wet, side by side, with a temperature.
TEST_F(Regrid, SteadyAndTransientRunsCarryEveryField) {
  for (const bool steady : {true, false}) {
    SCOPED_TRACE(steady ? "steady" : "transient");
    Build({{3, 1.5, 5, 2.5}, {2, 1.0, 2, 1.0}, {0, 0.0, 3, 1.5}}, nullptr, steady);
    ASSERT_EQ(Cxvel_old == nullptr, steady);
    const double mass = Mass(1, 1, true);
    RegridFields();
    // Gained cells: bottom and top as they were, mass of the size kept, the temperature
    // unscaled.
    const int a = Bcellb[1];
    EXPECT_DOUBLE_EQ(Cxvel[a], 2.0);
    EXPECT_DOUBLE_EQ(Cxvel[a + 4], 3.0);
    EXPECT_DOUBLE_EQ(Cpres[a], 300.0);
    EXPECT_DOUBLE_EQ(Cwq[0][a], 11.0);
    EXPECT_DOUBLE_EQ(Cwq[0][a + 4], 13.0);
    for (int k = 1; k < 4; ++k) EXPECT_TRUE(Cwq[0][a + k] >= 11.0 && Cwq[0][a + k] <= 13.0) << k;
    EXPECT_NEAR(Mass(1, 1, false), mass, 1e-15);
    // Kept cells: cell by cell.
    const int b = Bcellb[2];
    for (int k = 0; k < 2; ++k) {
      EXPECT_DOUBLE_EQ(Cxvel[b + k], 3.0 + 0.5 * k);
      EXPECT_DOUBLE_EQ(Cpres[b + k], 100.0 * (2 - k));
      EXPECT_DOUBLE_EQ(Cwq[0][b + k], 12.0 + k);
    }
    // Newly wet: the pressure and temperature of its wet neighbour's bottom cell.
    const int c = Bcellb[3];
    for (int k = 0; k < 3; ++k) {
      EXPECT_DOUBLE_EQ(Cpres[c + k], 200.0);
      EXPECT_DOUBLE_EQ(Cwq[0][c + k], 12.0);
    }
  }
}

// With the second-order time term (F 208) the velocities two steps back are numbered by the
// old cells: after a regrid that changed the cells they are the carried velocities.
void SecondOrderTime() { F208Option = 1; }

TEST_F(Regrid, OlderVelocitiesFollowChangedCells) {
  Build({{3, 1.5, 5, 2.5}}, SecondOrderTime);
  ASSERT_NE(Cxvel_older, nullptr);
  for (int c = 1; c <= 5; ++c) Cxvel_older[c] = 99.0;
  RegridFields();
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(Cxvel_older[c], Cxvel[c]) << c;
  F208Option = 0;
}

TEST_F(Regrid, NothingHappensWithoutTheFlag) {
  Build({{3, 1.0, 3, 1.0}});
  RegridFieldsFlag = 0;
  RegridFields();
  EXPECT_EQ(Cxvel[1], 0.0);
}

}  // namespace
