// Wall laws of the coupled fast solver: one bed face, two opposite side walls, the roughness
// floor, and cells without a wall face.
#include "flow/fast_wall_laws.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "flow_fixture.h"
#include "model/capacity.h"
#include "model/cells.h"
#include "model/surfaces.h"
#include "solver/active_range.h"

using namespace flow_test;

namespace {

// Five rows of central coefficients and sources of the fast solver, aimed at the model for
// the test and put back afterwards.
class FastRows {
 public:
  FastRows() : cap_(Cap5), src_(Csourcem), rows_(CsourcemRows) {
    for (int v = 0; v < 5; ++v) {
      a_[v].assign(CellCapacity, 0.0);
      s_[v].assign(CellCapacity, 0.0);
      pa_[v] = a_[v].data();
      ps_[v] = s_[v].data();
    }
    Cap5 = pa_.data();
    Csourcem = ps_.data();
    CsourcemRows = 5;
  }
  ~FastRows() {
    Cap5 = cap_;
    Csourcem = src_;
    CsourcemRows = rows_;
  }
  double Ap(int v, int c) const { return a_[v][c]; }
  double Src(int v, int c) const { return s_[v][c]; }
  void Set(int v, int c, double ap, double src) {
    a_[v][c] = ap;
    s_[v][c] = src;
  }

 private:
  double** cap_;
  double** src_;
  int rows_;
  std::array<std::vector<double>, 5> a_, s_;
  std::array<double*, 5> pa_{}, ps_{};
};

void Uniform(double u, double v, double w, double k, double ks) {
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = u;
    Cyvel[c] = v;
    Czvel[c] = w;
    Ckinen[c] = k;
    Croughness[c] = ks;
  }
}

// A bed cell: the same C = 31.62 sqrt(300 k) A / u+ in U, V and W with u+ = 2.5 ln(30 y / ks),
// the k terms of one face and epsilon fixed at C_mu^0.75 k^1.5 / (0.4 y). Its only wall is
// the bed, whose normal is vertical, so the horizontal velocity gives no source.
TEST(FastWallLaws, BedCellGetsOneFrictionAndFixedEpsilon) {
  BoxSpec spec;
  spec.nx = 4;
  spec.ny = 3;
  spec.nz = 3;
  spec.dx = spec.dy = 1.0;
  spec.depth = 1.5;
  const BoxGrid g = MakeGrid(spec);
  FastRows rows;
  const double k = 0.01, ks = 0.01, U = 0.5, V = 0.1;
  Uniform(U, V, 0.0, k, ks);
  const int bed = g.Cell(2, 2, 1), inner = g.Cell(2, 2, 2);
  for (int v = 0; v < 5; ++v) {
    rows.Set(v, bed, 5.0, 6.0);  // cleared: a wall cell keeps only its wall terms
    rows.Set(v, inner, 7.0, 8.0);
  }
  ApplyFastWallLaws();
  const double y = 0.25, up = 2.5 * std::log(30.0 * y / ks), q = std::sqrt(300.0 * k);
  const double C = 31.62 * q * 1.0 / up;
  for (int v = 0; v < 3; ++v) {
    EXPECT_NEAR(rows.Ap(v, bed), C, 1e-12 * C) << v;
    EXPECT_NEAR(rows.Src(v, bed), 0.0, 1e-14) << v;
  }
  const double vol = 1.0 * 1.0 * 0.5;
  EXPECT_NEAR(rows.Ap(3, bed), 1000.0 * std::pow(0.09, 0.75) * std::sqrt(k) * up / y * vol, 1e-10);
  EXPECT_NEAR(rows.Src(3, bed), 31.62 * q / up * (U * U + V * V) / y * vol, 1e-10);
  EXPECT_EQ(rows.Ap(4, bed), 1e30);
  const double eps = std::pow(0.09, 0.75) * std::pow(k, 1.5) / (0.4 * y);
  EXPECT_NEAR(rows.Src(4, bed) / rows.Ap(4, bed), eps, 1e-12 * eps);
  for (int v = 0; v < 5; ++v) {
    EXPECT_EQ(rows.Ap(v, inner), 7.0);
    EXPECT_EQ(rows.Src(v, inner), 8.0);
  }
}

// A one-column-wide channel: the middle cell has an east and a west wall, each giving its
// own term: twice the friction and the k terms, two epsilon pairs whose mean is the wall
// value; the side walls return the wall-normal velocity in U's source (u . n n_x = U per
// face) and none in W's. F 16 = 0.00005 is raised to 1e-4 and stays so.
TEST(FastWallLaws, OppositeSideWallsGiveTwoTerms) {
  BoxSpec spec;
  spec.nx = 1;
  spec.ny = 3;
  spec.nz = 3;
  spec.dx = spec.dy = 1.0;
  spec.depth = 1.5;
  const BoxGrid g = MakeGrid(spec);
  FastRows rows;
  Roughness = 0.00005;
  const double k = 0.02, U = 0.3, V = 0.2, W = 0.05;
  Uniform(U, V, W, k, 0.05);
  const int c = g.Cell(1, 2, 2);
  ASSERT_EQ(Fflagflow[Csurfe[c]], -1);
  ASSERT_EQ(Fflagflow[Csurfw[c]], -1);
  ASSERT_NE(Fflagflow[Csurfs[c]], -1);
  ApplyFastWallLaws();
  EXPECT_EQ(Roughness, 1e-4);
  const double y = 0.5, up = 2.5 * std::log(30.0 * y / 1e-4), q = std::sqrt(300.0 * k);
  const double C = 31.62 * q / up;  // face area 0.5 x 1
  const double A = 0.5;
  for (int v = 0; v < 3; ++v) EXPECT_NEAR(rows.Ap(v, c), 2.0 * C * A, 1e-12) << v;
  EXPECT_NEAR(rows.Src(0, c), 2.0 * C * A * U, 1e-12);  // n = (+-1, 0, 0) on both faces
  EXPECT_NEAR(rows.Src(1, c), 0.0, 1e-14);
  EXPECT_NEAR(rows.Src(2, c), 0.0, 1e-14);
  const double vol = 0.5;
  EXPECT_NEAR(rows.Ap(3, c), 2.0 * 1000.0 * std::pow(0.09, 0.75) * std::sqrt(k) * up / y * vol, 1e-9);
  EXPECT_NEAR(rows.Src(3, c), 2.0 * 31.62 * q / up * (U * U + V * V + W * W) / y * vol, 1e-9);
  EXPECT_EQ(rows.Ap(4, c), 2e30);
  const double eps = std::pow(0.09, 0.75) * std::pow(k, 1.5) / (0.4 * y);
  EXPECT_NEAR(rows.Src(4, c) / rows.Ap(4, c), eps, 1e-12 * eps);
  // A second call keeps the raised roughness.
  ApplyFastWallLaws();
  EXPECT_EQ(Roughness, 1e-4);
}

// The viscous option (F 397 = 3) for small y+: u+ = y+ in all five variables.
TEST(FastWallLaws, ViscousSublayerUsesYPlus) {
  BoxSpec spec;
  spec.nx = 3;
  spec.ny = 3;
  spec.nz = 2;
  spec.dx = spec.dy = 1.0;
  spec.depth = 0.0002;  // cells 0.1 mm high
  const BoxGrid g = MakeGrid(spec);
  FastRows rows;
  F397_1 = 3;
  const double k = 1e-4;
  Uniform(0.0, 0.0, 0.0, k, 0.01);
  const int c = g.Cell(2, 2, 1);  // the bed is its only wall
  ApplyFastWallLaws();
  const double y = Ckdist[c], yplus = std::sqrt(300.0 * k * 0.001) * y * 1e6;
  ASSERT_NEAR(y, 0.00005, 1e-9);
  ASSERT_LT(yplus, 11.63);
  // 31.62 q / y+ (= 0.0009999 / y, the viscous coefficient of the bed face of area 1).
  EXPECT_NEAR(rows.Ap(0, c), 31.62 * std::sqrt(300.0 * k) / yplus, 1e-12 / y);
  EXPECT_NEAR(rows.Ap(0, c), 0.001 / y, 2e-4 * 0.001 / y);
  F397_1 = 0;
}

}  // namespace
