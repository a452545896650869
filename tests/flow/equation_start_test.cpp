// Start of the turbulence and momentum equations on chunks: what the bodies leave in the
// equation arrays against the serial steps (eddy viscosity, cleared coefficients, sources and
// wall laws over the whole range), for several team sizes and chunk cuts that split columns.
#include "solver/equation_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "flow/eddy_viscosity.h"
#include "flow/turbulence_sources.h"
#include "flow/wall_laws.h"
#include "flow_fixture.h"
#include "model/cells.h"
#include "model/equations.h"
#include "solver/active_range.h"

using namespace flow_test;

namespace {

// A 4 x 3 box of columns of 3 cells in linear shear, with junk in every coefficient.
BoxGrid ShearBox() {
  BoxSpec spec;
  spec.nx = 4;
  spec.ny = 3;
  spec.nz = 3;
  spec.dx = 1.0;
  spec.dy = 1.0;
  spec.depth = 1.5;
  BoxGrid g = MakeGrid(spec);
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 0.3 * Czcenter[c] + 0.01 * c;
    Cyvel[c] = 0.02 * Cxcenter[c];
    Ckinen[c] = 0.01 + 0.001 * c;
    Cepsilon[c] = 0.001 + 0.0001 * c;
  }
  return g;
}

void Junk() {
  for (double* a : {Cae, Caw, Can, Cas, Cat, Cab, Caee, Caww, Cann, Cass, Catt, Cabb, Cap, Csource})
    for (int c = 1; c <= NoCells; ++c) a[c] = 7.0 + c;
}

struct Arrays {
  std::vector<std::vector<double>> a;
};
Arrays Take() {
  Arrays r;
  for (double* a : {Cae, Caw, Can, Cas, Cat, Cab, Caee, Caww, Cann, Cass, Catt, Cabb, Cap, Csource, Cgamma})
    r.a.emplace_back(a, a + NoCells + 1);
  return r;
}

TEST(EquationStart, TurbulenceBodiesLeaveWhatSourcesAndWallLawsEntered) {
  for (int eq : {5, 6}) {
    for (int scheme : {0, 1}) {
      ShearBox();
      EquationScheme[eq] = scheme;
      EquationNo = eq;
      Junk();
      // The serial steps.
      ComputeEddyViscosity(FirstCell, LastCell);
      for (double* a : {Cae, Caw, Can, Cas, Cat, Cab}) std::fill(a + FirstCell, a + LastCell + 1, 0.0);
      if (scheme == 1)
        for (double* a : {Caee, Caww, Cann, Cass, Catt, Cabb}) std::fill(a + FirstCell, a + LastCell + 1, 0.0);
      ComputeTurbulenceSources(FirstCell, LastCell);
      ApplyWallLaws(FirstCell, LastCell);
      const Arrays serial = Take();
      for (int threads : {1, 3, 4}) {
        Junk();
        NoThreads = 4;
        CellChunkSize = 8;  // chunks of 8 cells cut the columns of 3
        if (eq == 5) {
#pragma omp parallel num_threads(threads)
          StartTurbulenceEquationParallel2();
        } else {
          const StartRecord rec{8};
#pragma omp parallel num_threads(threads)
          StartTurbulenceEquationParallel(&rec);
        }
        const Arrays got = Take();
        for (size_t k = 0; k < got.a.size(); ++k)
          for (int c = 1; c <= NoCells; ++c)
            ASSERT_EQ(got.a[k][c], serial.a[k][c]) << "eq " << eq << " scheme " << scheme << " threads " << threads
                                                   << " array " << k << " cell " << c;
        // The six neighbour coefficients are all cleared (the wall laws act on Cap and
        // Csource); the second-neighbour ones only for a second-order equation.
        for (int c = 1; c <= NoCells; ++c) {
          ASSERT_EQ(Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c], 0.0) << c;
          if (scheme == 0) {
            ASSERT_EQ(Caee[c], 7.0 + c);
          }
        }
      }
      EquationScheme[eq] = 0;
      NoThreads = 0;
    }
  }
}

TEST(EquationStart, MomentumClearsSecondNeighboursByTheSchemeOfU) {
  struct Case {
    int scheme_u, scheme_v;
    bool cleared;
  };
  for (const Case k : {Case{0, 1, false}, Case{1, 0, true}, Case{0, 0, false}}) {
    ShearBox();
    EquationScheme[1] = k.scheme_u;
    EquationScheme[2] = k.scheme_v;
    EquationNo = 2;
    Junk();
    NoThreads = 3;
    CellChunkSize = NoCells / 3;
#pragma omp parallel num_threads(3)
    StartVelocityEquationParallel2();
    for (int c = 1; c <= NoCells; ++c) {
      ASSERT_EQ(Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c], 0.0);
      ASSERT_EQ(Caee[c], k.cleared ? 0.0 : 7.0 + c) << c;
      ASSERT_EQ(Cabb[c], k.cleared ? 0.0 : 7.0 + c) << c;
      ASSERT_EQ(Cap[c], 7.0 + c);  // Cap and Csource are not the start's
    }
    EquationScheme[1] = EquationScheme[2] = 0;
    NoThreads = 0;
  }
}

}  // namespace
