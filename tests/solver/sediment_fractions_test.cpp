// The sediment-fraction solvers: the bed pick-up limited by the bed's supply (hand cases),
// exactly five cycles in every form, bottom-cell forms that leave upper cells alone, and a
// steady diffusion problem on which every form reaches the same field.
#include "solver/sediment_fractions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "box.h"
#include "model/bedcells.h"
#include "solver/gauss_seidel.h"
#include "solver/parallel_variants.h"

using namespace solver_test;

namespace {

// Per-size rows of size 1 that repeat the shared Cap, Csource, Cat and Cab of a box.
struct SizeRows {
  std::vector<double> zero;
  std::vector<double*> ap, src, at, ab, ae, aw, an, as;
  explicit SizeRows(Box& box) : zero(box.n + 1, 0.0) {
    ap = {zero.data(), box.ap.data()};
    src = {zero.data(), box.src.data()};
    at = {zero.data(), box.at.data()};
    ab = {zero.data(), box.ab.data()};
    ae = {zero.data(), box.ae.data()};
    aw = {zero.data(), box.aw.data()};
    an = {zero.data(), box.an.data()};
    as = {zero.data(), box.as.data()};
    Capm = ap.data();
    Csourcem = src.data();
    Catm = at.data();
    Cabm = ab.data();
    Caem = ae.data();
    Cawm = aw.data();
    Canm = an.data();
    Casm = as.data();
  }
};

class Sediment : public ::testing::Test {
 protected:
  void SetUp() override {
    EnterTempDir("sediment");
    DefaultSolverControls();
    F253_1 = 0;
    EquationNo = 7;
  }
  SavedState saved_;
  Restore<int> f253_{F253_1}, bedcells_{NoBedCells}, sizes_{NoSizes};
  Restore<double> dt_{TimeStep}, solid_{SolidFraction};
  Restore<int*> cbed_{Cbedcell};
  Restore<double*> barea_{Barea};
  Restore<double***> distrib_{BSedDistrib};
  Restore<double**> bconc_{Bconc}, bsource_{Bsource};
  Restore<double> fall_{FallVelocity[1]};
};

// One column of one cell over a bed of area 2 m2, fall velocity 0.02 m/s, 10 s steps, solid
// fraction 0.5, equilibrium concentration 0.5, fraction f of size 1 in a layer of thickness d.
struct Bed {
  std::vector<int> cbed;
  std::vector<double> area, thick, frac, conc, source, zero;
  std::vector<double*> layer0, layer1, conc_rows, source_rows;
  std::vector<double**> layers;
  Bed(int cells, double f, double d)
      : cbed(cells + 1, 1), area(2, 2.0), thick(2, d), frac(2, f), conc(2, 0.5), source(2, -1.0), zero(2, 0.0) {
    cbed[0] = 0;
    layer0 = {zero.data(), zero.data()};
    layer1 = {thick.data(), frac.data()};
    layers = {layer0.data(), layer1.data()};
    conc_rows = {zero.data(), conc.data()};
    source_rows = {zero.data(), source.data()};
    Cbedcell = cbed.data();
    Barea = area.data();
    BSedDistrib = layers.data();
    Bconc = conc_rows.data();
    Bsource = source_rows.data();
    NoBedCells = 1;
    NoSizes = 1;
    FallVelocity[1] = 0.02;
    TimeStep = 10.0;
    SolidFraction = 0.5;
  }
};

TEST_F(Sediment, PickupIsLimitedByWhatTheBedGives) {
  Box box(1, 1, 1);
  // E = f Bconc w A 1000 = 0.4 0.5 0.02 2 1000 = 8;
  // M = A f d 1000 0.5 / 10 + phi w 1000 A = 0.04 d 1000 + 40 phi.
  struct Case {
    double d, phi, expect;
  };
  for (const Case k : {Case{0.01, 0.1, 0.4 + 4.0}, Case{1.0, 0.1, 8.0}, Case{0.0, 0.0, 0.0}, Case{0.2, 0.0, 8.0}}) {
    Bed bed(1, 0.4, k.d);
    const double M = 0.04 * k.d * 1000.0 + 40.0 * k.phi;
    EXPECT_DOUBLE_EQ(BedPickup(1, 1, k.phi), k.expect) << k.d;
    EXPECT_LE(BedPickup(1, 1, k.phi), M);
  }
  // A layer without size 1 gives nothing.
  Bed none(1, 0.0, 1.0);
  EXPECT_EQ(BedPickup(1, 1, 0.3), 0.0);
}

// Through the solver: a single bottom cell with the pick-up limited by the equilibrium
// concentration gets (source + E) / Capm, and Bsource holds E; without size 1 in the layer
// nothing is picked up.
TEST_F(Sediment, PickupThroughTheSolver) {
  for (double f : {0.4, 0.0}) {
    Box box(1, 1, 1);
    box.ap[1] = 41.0;
    box.src[1] = 1.0;
    box.f[1] = 0.0;
    SizeRows rows(box);
    Bed bed(1, f, 1.0);
    F253_1 = 1;
    SolveSedimentFraction(1);
    const double E = f * 0.5 * 0.02 * 2.0 * 1000.0;
    EXPECT_DOUBLE_EQ(bed.source[1], E) << f;
    EXPECT_DOUBLE_EQ(box.f[1], (1.0 + E) / 41.0) << f;
  }
}

// Every form makes exactly five cycles: its field equals the five-sweep field of the same
// method, and differs from four and six.
TEST_F(Sediment, FiveCyclesInEveryForm) {
  auto reference = [](int f164, int threads, int sweeps) {
    Box box(4, 3, 5);
    box.Diffusion();
    F164_1 = f164;
    NoThreads = threads;
    K4[7] = sweeps;
    SolveCurrentEquation();
    return box.f;
  };
  struct Form {
    const char* name;
    int f164, threads;
    int ref_f164;  // the single-equation method with the same passes
  };
  for (const Form form : {Form{"sequential", 25, 0, 0}, Form{"chunked", 31, 3, 31}, Form{"range", 0, 1, 0}}) {
    for (bool full : {false, true}) {
      Box box(4, 3, 5);
      box.Diffusion();
      SizeRows rows(box);
      F164_1 = form.f164;
      NoThreads = form.threads;
      if (full) SolveSedimentFractionFull(1);
      else SolveSedimentFraction(1);
      const std::vector<double> got = box.f;
      EXPECT_EQ(got, reference(form.ref_f164, form.threads, 5)) << form.name << " full " << full;
      EXPECT_NE(got, reference(form.ref_f164, form.threads, 4)) << form.name;
      EXPECT_NE(got, reference(form.ref_f164, form.threads, 6)) << form.name;
    }
  }
}

TEST_F(Sediment, BottomCellFormsLeaveUpperCellsAlone) {
  for (const int f164 : {31, 0}) {
    for (const int threads : {0, 3, 20}) {
      Box box(4, 3, 3);
      box.Diffusion();
      SizeRows rows(box);
      const std::vector<double> before = box.f;
      F164_1 = f164;
      NoThreads = threads;
      SolveBottomCellFraction(1);
      int changed = 0;
      for (int c = 1; c <= box.n; ++c) {
        if (box.b[c] != 0) ASSERT_EQ(box.f[c], before[c]) << "cell " << c << " f164 " << f164;
        else if (box.f[c] != before[c]) ++changed;
      }
      EXPECT_EQ(changed, box.nx * box.ny) << f164 << " " << threads;
    }
  }
}

// Steady diffusion along columns of a 6 x 1 x 4 box with the two end columns fixed: the
// sequential, chunked and thread-range forms reach the same field.
TEST_F(Sediment, EveryFormReachesTheSteadyField) {
  struct Form {
    int f164, threads;
  };
  std::vector<std::vector<double>> fields;
  for (const Form form : {Form{25, 0}, Form{31, 3}, Form{33, 2}, Form{0, 3}, Form{0, 0}}) {
    Box box(6, 1, 4);
    box.Diffusion();
    for (int k = 0; k < box.nz; ++k) {
      box.Fix(box.Cell(0, 0, k), 1.0);
      box.Fix(box.Cell(5, 0, k), 3.0);
    }
    SizeRows rows(box);
    F164_1 = form.f164;
    NoThreads = form.threads;
    for (int call = 0; call < 60; ++call) SolveSedimentFraction(1);
    fields.push_back(box.f);
  }
  for (size_t k = 1; k < fields.size(); ++k)
    for (size_t c = 1; c < fields[0].size(); ++c) ASSERT_NEAR(fields[k][c], fields[0][c], 1e-10) << k << " " << c;
}

}  // namespace
