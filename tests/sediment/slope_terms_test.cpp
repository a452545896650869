// The bed-slope terms of the per-size sediment equations (F 78 5 to 9 with the layered bed):
// what a bottom cell lets down to its lower neighbour, bounded by the velocity where the slope
// factor is limited, and the same for a bed and its mirror image across the channel.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "sediment/sediment_coefficients.h"
#include "solver/active_range.h"

namespace {

constexpr double kD = 0.001;  // grain diameter
constexpr int kNx = 3, kNy = 4;

// What the slope terms added to the bottom cell of one column: its central coefficient and its
// south, east, north and west coefficients.
struct Gains {
  double ap, s, e, n, w;
};

// Per-size coefficient rows (size 1) of the test, zero before the slope terms.
class SlopeTerms : public ::testing::Test {
 protected:
  // A box of kNx x kNy columns of two cells over the bed `bed` (levels at the grid points);
  // every cell has the velocity (u(i, j), v(i, j)) and the turbulent energy k(i, j) of its column.
  std::vector<Gains> Run(int option, std::function<double(int, int)> bed,
                         std::function<double(int, int)> u, std::function<double(int, int)> v,
                         std::function<double(int, int)> k) {
    ResetTestControls();
    BoxSpec spec;
    spec.nx = kNx;
    spec.ny = kNy;
    spec.nz = 2;
    spec.dx = spec.dy = 1.0;
    spec.depth = 1.0;
    spec.bed = bed;
    spec.top = [bed](int i, int j) { return bed(i, j) + 1.0; };  // 1 m of water everywhere
    g_ = BuildBoxGrid(spec);
    metric();
    BedMake();
    SetActiveRange();
    NoSizes = 1;
    SedimentSize[1] = kD;
    F78Option = option;
    for (int i = 1; i <= kNx; ++i)
      for (int j = 1; j <= kNy; ++j)
        for (int l = 1; l <= 2; ++l) {
          const int c = g_.Cell(i, j, l);
          Cxvel[c] = u(i, j);
          Cyvel[c] = v(i, j);
          Ckinen[c] = k(i, j);
        }
    for (auto& r : rows_) r.assign(CellCapacity, 0.0);
    double*** const arrays[7] = {&Casm, &Caem, &Canm, &Cawm, &Cabm, &Catm, &Capm};
    std::vector<double**> saved;
    for (int a = 0; a < 7; ++a) {
      saved.push_back(*arrays[a]);
      ptrs_[a] = {nullptr, rows_[a].data()};
      *arrays[a] = ptrs_[a].data();
    }
    SedimentSlopeTerms(1, NoSurfaces);
    std::vector<Gains> out;
    for (int i = 1; i <= kNx; ++i)
      for (int j = 1; j <= kNy; ++j) {
        const int c = g_.Cell(i, j, 1);
        out.push_back({Capm[1][c], Casm[1][c], Caem[1][c], Canm[1][c], Cawm[1][c]});
        for (int l = 2; l <= 2; ++l) {
          const int up = g_.Cell(i, j, l);
          for (int a = 0; a < 7; ++a) EXPECT_EQ(rows_[a][up], 0.0) << "a cell above the bottom cell, column " << i << " " << j;
        }
      }
    for (int a = 0; a < 7; ++a) *arrays[a] = saved[a];
    return out;
  }
  static int Index(int i, int j) { return (i - 1) * kNy + (j - 1); }
  BoxGrid g_;
  std::vector<double> rows_[7];
  std::vector<double*> ptrs_[7];
};

// A bed rising 1 m per metre across the channel and its mirror image falling as much: under
// a limited slope factor (F 78 5 to 8; the factor would be 1.2 to 1.7 here) every bottom cell
// lets down 1000 times the area of the surface times the speed, whichever way the numbering of
// the surface's two cells runs; the mirror image's gains are those of the bed with south and
// north exchanged. F 78 9 has no limit: the image alike, beyond the limited figure.
TEST_F(SlopeTerms, LimitedFactorOnAPlaneAndItsImage) {
  const double u = 0.5, k = 1.0 / 300.0;
  struct Case {
    int option;
    bool limited;
  };
  for (const Case& cs : {Case{5, true}, Case{6, true}, Case{7, true}, Case{8, true}, Case{9, false}}) {
    SCOPED_TRACE(cs.option);
    auto flat_u = [&](int, int) { return u; };
    auto zero = [](int, int) { return 0.0; };
    auto flat_k = [&](int, int) { return k; };
    const auto rise = Run(cs.option, [](int, int j) { return 1.0 * j; }, flat_u, zero, flat_k);
    const double area = Fareas[Csurfn[g_.Cell(1, 1, 1)]];
    const auto fall = Run(cs.option, [](int, int j) { return 1.0 * (kNy - j); }, flat_u, zero, flat_k);
    ASSERT_NEAR(Fareas[Csurfn[g_.Cell(1, 1, 1)]], area, 1e-12);
    const double cap = 1000.0 * area * u;
    for (int i = 1; i <= kNx; ++i)
      for (int j = 1; j <= kNy; ++j) {
        SCOPED_TRACE(::testing::Message() << "column " << i << " " << j);
        const Gains& a = rise[Index(i, j)];
        const Gains& b = fall[Index(i, kNy + 1 - j)];
        // The rising bed: each cell takes in from its higher north neighbour.
        if (cs.limited) {
          EXPECT_NEAR(a.n, j < kNy ? cap : 0.0, 1e-12 * cap);
          EXPECT_NEAR(a.ap, j > 1 ? cap : 0.0, 1e-12 * cap);
        } else {
          EXPECT_GT(a.n, j < kNy ? cap : -1.0);
        }
        EXPECT_EQ(a.s, 0.0);
        EXPECT_EQ(a.e, 0.0);
        EXPECT_EQ(a.w, 0.0);
        EXPECT_NEAR(b.ap, a.ap, 1e-12 * cap);
        EXPECT_NEAR(b.s, a.n, 1e-12 * cap);
        EXPECT_NEAR(b.n, a.s, 1e-12 * cap);
        EXPECT_NEAR(b.e, a.e, 1e-12 * cap);
        EXPECT_NEAR(b.w, a.w, 1e-12 * cap);
      }
  }
}

// A bumpy bed with a slope both along and across, a current turning across the channel and
// turbulence that varies from column to column, and its mirror image (the velocity across
// reversed): the gains of every column are those of its image with south and north exchanged,
// for every option, and what the bottom cells let out (the central coefficients) equals what
// they take in (the side coefficients).
TEST_F(SlopeTerms, BumpyBedAndItsImage) {
  auto bed = [](int i, int j) { return 0.4 * j + 0.15 * i * j + 0.3 * ((i + 2 * j) % 3) - 0.05 * i; };
  auto u = [](int i, int j) { return 0.3 + 0.1 * i + 0.05 * j; };
  auto v = [](int i, int j) { return 0.1 * (j - 2) - 0.02 * i; };
  auto k = [](int i, int j) { return 0.002 + 0.0005 * i + 0.0003 * j; };
  for (int option = 5; option <= 9; ++option) {
    SCOPED_TRACE(option);
    const auto a = Run(option, bed, u, v, k);
    const auto b = Run(option, [&](int i, int j) { return bed(i, kNy - j); }, [&](int i, int j) { return u(i, kNy + 1 - j); },
                       [&](int i, int j) { return -v(i, kNy + 1 - j); }, [&](int i, int j) { return k(i, kNy + 1 - j); });
    double out = 0.0, in = 0.0, largest = 0.0;
    for (int i = 1; i <= kNx; ++i)
      for (int j = 1; j <= kNy; ++j) {
        SCOPED_TRACE(::testing::Message() << "column " << i << " " << j);
        const Gains& p = a[Index(i, j)];
        const Gains& m = b[Index(i, kNy + 1 - j)];
        const double tol = 1e-12 * (1.0 + p.ap + p.s + p.e + p.n + p.w);
        EXPECT_NEAR(m.ap, p.ap, tol);
        EXPECT_NEAR(m.s, p.n, tol);
        EXPECT_NEAR(m.n, p.s, tol);
        EXPECT_NEAR(m.e, p.e, tol);
        EXPECT_NEAR(m.w, p.w, tol);
        out += p.ap;
        in += p.s + p.e + p.n + p.w;
        largest = std::max({largest, p.s, p.e, p.n, p.w});
      }
    EXPECT_GT(largest, 0.0);
    EXPECT_NEAR(out, in, 1e-12 * in);
  }
}

}  // namespace
