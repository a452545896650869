// The extra horizontal diffusion next to the bed (F 176 2) in the assembled coefficients of a
// generated grid whose columns hold unequal cell counts (deep in the middle, shallow at the
// banks), so that many side faces have a bed cell on one side and an upper cell on the other.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <vector>

#include "gridgen/gridgen_fixture.h"
#include "grid/metric.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/surfaces.h"
#include "solver/active_range.h"
#include "solver/coefficients.h"

namespace {

class ExtraDiffusionGrid : public GridgenCase {
 protected:
  void Build() {
    const double across[7] = {0, 0.3, 1.2, 2.5, 2.5, 1.2, 0.3};
    Load("G 1 22 9 8 1\nF 64 5\nF 2 YX\n", Koosurf(8, 6, 4.0, 2.0, 0.0, [&](int, int j) { return across[j]; }));
    ReadKoosurf();
    ASSERT_EQ(Unstructure(), 1);
    MetricDone = 0;
    metric();
    SetActiveRange();
    for (int c = 1; c <= NoCells; ++c) {
      Cxvel[c] = 0.6;
      Cyvel[c] = 0.8;  // |u| = 1
      Czvel[c] = 0.0;
      Cgamma[c] = Cgammav[c] = 0.002;
    }
    for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.0;
    EquationNo = 2;
  }
  // The six neighbour coefficients of every cell, in the order S, E, N, W, B, T.
  static std::vector<double> Assemble(int option, int threads) {
    F176_1 = option;
    F176_2 = 0.01;
    for (double* a : kArrays())
      for (int c = 1; c <= NoCells; ++c) a[c] = 0.0;
    if (threads == 0) {
      NoThreads = 0;
      ComputeCoefficients(FirstSurface, LastSurface);
    } else {
      NoThreads = threads;
      omp_set_num_threads(threads);
      SetChunkSizes();
      int size = SurfaceChunkSize;
      ComputeCoefficientsParallel(&size);
      NoThreads = 0;
      omp_set_num_threads(omp_get_num_procs());
    }
    std::vector<double> v;
    for (double* a : kArrays()) v.insert(v.end(), a + 1, a + NoCells + 1);
    return v;
  }
  static std::vector<double*> kArrays() { return {Cas, Cae, Can, Caw, Cab, Cat}; }
};

// Per cell and side: the option's coefficient minus the plain one is 1000 A k |u| (A the face
// area, k 0.01, |u| 1) exactly where the face lies between two cells of which at least one has
// no cell below, and 0 on every other face (bed, surface, side faces between upper cells, outer
// faces); serial and on threads alike, where the old rule read bottom coefficients still being
// written. Option 1 adds the term on every inner side face, so the two fields differ.
TEST_F(ExtraDiffusionGrid, NextToTheBedOnlyOnSideFacesBesideABedCell) {
  Build();
  const std::vector<double> plain = Assemble(0, 0);
  const std::vector<double> everywhere = Assemble(1, 0);
  const int n = NoCells;
  for (int threads : {0, 3, 4}) {
    SCOPED_TRACE(threads);
    const std::vector<double> bed = Assemble(2, threads);
    int with = 0, without = 0, mixed = 0;
    for (int c = 1; c <= n; ++c) {
      const int sides[6] = {Csurfs[c], Csurfe[c], Csurfn[c], Csurfw[c], Csurfb[c], Csurft[c]};
      const int cells[6] = {Ccells[c], Ccelle[c], Ccelln[c], Ccellw[c], Ccellb[c], Ccellt[c]};
      for (int k = 0; k < 6; ++k) {
        const int s = sides[k], o = cells[k];
        const size_t at = static_cast<size_t>(k) * n + (c - 1);
        const bool side = k < 4 && s > 0 && o > 0;
        const bool beside = side && (Ccellb[c] == 0 || Ccellb[o] == 0);
        const double expected = beside ? 1000.0 * Fareas[s] * 0.01 : 0.0;
        ASSERT_NEAR(bed[at] - plain[at], expected, 1e-9 * (1.0 + plain[at])) << "cell " << c << " side " << k;
        if (side) {
          EXPECT_NEAR(everywhere[at] - plain[at], 1000.0 * Fareas[s] * 0.01, 1e-9 * (1.0 + plain[at]));
          beside ? ++with : ++without;
          if (beside && (Ccellb[c] == 0) != (Ccellb[o] == 0)) ++mixed;
        }
      }
    }
    // The grid has both kinds of inner side faces, and faces with a bed cell on one side only.
    EXPECT_GT(with, 0);
    EXPECT_GT(without, 0);
    EXPECT_GT(mixed, 0);
    EXPECT_NE(bed, everywhere);
  }
}

}  // namespace
