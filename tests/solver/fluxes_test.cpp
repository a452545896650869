// Surface mass fluxes: interpolated velocities times the area vector, the Rhie-Chow term and
// the steps over the whole grid.
#include <gtest/gtest.h>

#include <cmath>

#include "coefficients_fixture.h"

using namespace assembly_test;

namespace {

// Interior face between two cells of the same layer next to each other in i.
bool EastWest(int s) { return Fcell1[s] > 0 && Fcell2[s] > 0 && Ftype1[s] == 2; }
bool SouthNorth(int s) { return Fcell1[s] > 0 && Fcell2[s] > 0 && Ftype1[s] == 3; }

TEST(SurfaceFluxes, UniformVelocityGivesDischargeThroughInteriorEastWestFaces) {
  MakeGrid(BoxSpec());  // 2 x 1 columns, 2 cells each, dx 2, dy 1, depth 1
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.0;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  int interior = 0;
  for (int s = 1; s <= NoSurfaces; ++s) {
    if (EastWest(s)) {
      ++interior;
      EXPECT_DOUBLE_EQ(Fflux[s], 500.0) << s;  // 1000 kg/m3 x 1 m/s x 0.5 m2
    } else {
      EXPECT_EQ(Fflux[s], 0.0) << s;  // outer faces, bed, water surface, and the faces between layers
    }
  }
  EXPECT_EQ(interior, 2);
}

TEST(SurfaceFluxes, BoundarySurfaceHasNoFluxWhateverTheVelocity) {
  MakeGrid(BoxSpec());
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 3.0;
    Cyvel[c] = -2.0;
    Czvel[c] = 0.5;
    Cpres[c] = 100.0 * c;
  }
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  for (int s = 1; s <= NoSurfaces; ++s)
    if (Fcell1[s] == 0 || Fcell2[s] == 0) {
      EXPECT_EQ(Fflux[s], 0.0) << s;
    }
}

// A channel long enough that interior faces have a cell beyond each of their cells.
BoxSpec Channel() {
  BoxSpec spec;
  spec.nx = 8;
  spec.ny = 4;
  spec.nz = 3;
  spec.dx = 2.0;
  spec.dy = 1.5;
  spec.depth = 1.2;
  return spec;
}

TEST(SurfaceFluxes, LinearPressureGivesNoRhieChowCorrection) {
  const BoxGrid g = MakeGrid(Channel());
  for (int i = 1; i <= g.nx; ++i)
    for (int j = 1; j <= g.ny; ++j)
      for (int k = 1; k <= g.nz; ++k) {
        const int c = g.Cell(i, j, k);
        Cxvel[c] = 1.0;
        Cpres[c] = 64.0 * i - 32.0 * j + 16.0 * k;
      }
  for (int variant : {0, 3, 6, 7}) {
    F113Option = variant;
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    for (int s = 1; s <= NoSurfaces; ++s) {
      if (Fcell1[s] == 0 || Fcell2[s] == 0) continue;
      const double plain = 1000.0 * Fareax[s];  // U = 1
      EXPECT_NEAR(Fflux[s], plain, 1e-9) << "F 113 " << variant << " surface " << s;
    }
  }
}

TEST(SurfaceFluxes, CheckerboardPressureIsOpposedByTheCorrection) {
  const BoxGrid g = MakeGrid(Channel());
  for (int i = 1; i <= g.nx; ++i)
    for (int j = 1; j <= g.ny; ++j)
      for (int k = 1; k <= g.nz; ++k) Cpres[g.Cell(i, j, k)] = ((i + j + k) % 2 ? 100.0 : -100.0);
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  int checked = 0;
  for (int s = 1; s <= NoSurfaces; ++s) {
    if (!(EastWest(s) || SouthNorth(s)) || Fcell11[s] == 0 || Fcell22[s] == 0) continue;
    const double dp = Cpres[Fcell2[s]] - Cpres[Fcell1[s]];
    ASSERT_NE(Fflux[s], 0.0) << s;
    EXPECT_EQ(std::signbit(Fflux[s]), std::signbit(-dp)) << s;
    ++checked;
  }
  EXPECT_GT(checked, 20);
  // Next to the outer side (no cell beyond) the plain form adds nothing; the one-sided form does.
  int edge = 0;
  for (int s = 1; s <= NoSurfaces; ++s)
    if (EastWest(s) && (Fcell11[s] == 0 || Fcell22[s] == 0)) {
      EXPECT_EQ(Fflux[s], 0.0) << s;
      ++edge;
    }
  EXPECT_GT(edge, 0);
  F113Option = 3;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  for (int s = 1; s <= NoSurfaces; ++s)
    if (EastWest(s) && (Fcell11[s] == 0 || Fcell22[s] == 0)) {
      EXPECT_NE(Fflux[s], 0.0) << s;
    }
}

TEST(SurfaceFluxes, ClippedCorrectionVanishesWithoutFlow) {
  const BoxGrid g = MakeGrid(Channel());
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = (c % 3) * 50.0;
  F113Option = 4;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  for (int s = 1; s <= NoSurfaces; ++s) EXPECT_EQ(Fflux[s], 0.0) << s;
}

TEST(SurfaceFluxes, HydrostaticPressureGivesNoCorrectionWithPiezometricForm) {
  BoxSpec spec = Channel();
  spec.bed = [](int i, int j) { return 0.02 * i * i + 0.01 * j; };  // curved: p is not linear in i
  const BoxGrid g = MakeGrid(spec);
  for (int c = 1; c <= NoCells; ++c) {
    Cyvel[c] = 0.5;
    Cpres[c] = -9810.0 * Czcenter[c] + 2000.0;
  }
  FreeSurfaceOption = 11;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  for (int s = 1; s <= NoSurfaces; ++s) {
    if (Fcell1[s] == 0 || Fcell2[s] == 0 || Ftype1[s] >= 5) continue;
    EXPECT_NEAR(Fflux[s], 1000.0 * 0.5 * Fareay[s], 1e-7) << s;
  }
  // The plain form sees the hydrostatic curvature as a pressure wiggle.
  FreeSurfaceOption = 0;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  double largest = 0.0;
  for (int s = 1; s <= NoSurfaces; ++s)
    if (Fcell1[s] > 0 && Fcell2[s] > 0 && Ftype1[s] == 2)
      largest = std::fmax(largest, std::fabs(Fflux[s] - 1000.0 * 0.5 * Fareay[s]));
  EXPECT_GT(largest, 1e-3);
}

TEST(SurfaceFluxes, WithoutAVariantTheFluxesStayButTheWholeGridStepsRun) {
  const BoxGrid g = MakeGrid(Channel());
  for (int c = 1; c <= NoCells; ++c) Czvel[c] = 0.25;
  for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 7.0;
  F113Option = 9;  // no variant with the sixth value of F 69 at 0
  F226_1 = 1;      // but the water surface gets the flux of the cell below it
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  for (int s = 1; s <= NoSurfaces; ++s) {
    const int c1 = Fcell1[s];
    if (c1 > 0 && Csurft[c1] == s)
      EXPECT_DOUBLE_EQ(Fflux[s], 1000.0 * 0.25 * Faz[s]) << s;
    else
      EXPECT_EQ(Fflux[s], 7.0) << s;
  }
}

TEST(SurfaceFluxes, NestedBoundarySurfacesGetNoFlux) {
  const BoxGrid g = MakeGrid(Channel());
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.0;
  const int s = Csurfe[g.Cell(3, 2, 1)];
  NestSurface[1] = s;
  NoNestSurf = 1;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  NoNestSurf = 0;
  EXPECT_EQ(Fflux[s], 0.0);
  EXPECT_GT(Fflux[Csurfe[g.Cell(4, 2, 1)]], 0.0);
}

// The balance couples blocks 1 and 2: a grid of one block is refused.
TEST(SurfaceFluxes, BlockInterfaceBalanceWithoutSecondBlockIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MakeGrid(BoxSpec());
  F348Option = 1;
  EXPECT_EXIT(ComputeSurfaceFluxes(FirstSurface, LastSurface), testing::ExitedWithCode(1), "");
  F348Option = 0;
}

// Chunks of 4 give the fluxes of the serial routine bit for bit, for every variant and with
// the whole-grid steps; a stale chunk length from a larger range stays inside the range.
TEST(SurfaceFluxes, ChunkedFluxesEqualSerialBitForBit) {
  struct Case {
    int f113, f36, f226, f203;
  };
  const Case cases[] = {{0, 0, 0, 0}, {3, 0, 1, 0}, {5, 0, 0, 4}, {7, 11, 0, 0}, {4, 0, 0, 0}, {9, 0, 1, 0}};
  const BoxGrid g = MakeGrid(Channel());
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 1.0 + 0.01 * c;
    Cyvel[c] = std::sin(0.3 * c);
    Czvel[c] = 0.01 * std::cos(0.7 * c);
    Cpres[c] = 100.0 * std::sin(1.3 * c) - 9810.0 * Czcenter[c];
    CinvAp[c] = 0.001 * (1.0 + (c % 5));
  }
  NoThreads = 4;
  SetChunkSizes();
  for (const Case& k : cases) {
    F113Option = k.f113;
    FreeSurfaceOption = k.f36;
    F226_1 = k.f226;
    F203_1 = k.f203;
    for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.5 * s;
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    const std::vector<double> serial = SurfaceValues(Fflux);
    void (*const bodies[])() = {ComputeSurfaceFluxesParallel3, ComputeSurfaceFluxesParallel4};
    for (auto body : bodies) {
      for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.5 * s;
      body();
      EXPECT_TRUE(SameBits(serial, SurfaceValues(Fflux))) << "F 113 " << k.f113;
    }
    for (int chunk : {SurfaceChunkSize, 0, SurfaceChunkSize * 3}) {
      for (int s = 1; s <= NoSurfaces; ++s) Fflux[s] = 0.5 * s;
      int size = chunk;
      ComputeSurfaceFluxesParallel(&size);
      EXPECT_TRUE(SameBits(serial, SurfaceValues(Fflux))) << "F 113 " << k.f113 << " chunk " << chunk;
    }
  }
  NoThreads = 0;
}

}  // namespace

namespace {

// The variants on one interior east-west face with a cell beyond each of its cells, under a
// checkerboard pressure (central differences 0) and U = 1: R = -(p2 - p1) K with
// K = A^2 (1/a_P 1, relaxation 1, F 21 1), unless the variant clips, doubles or cuts it.
TEST(SurfaceFluxes, VariantsOnOneFace) {
  BoxSpec spec = Channel();
  spec.nz = 4;
  const BoxGrid g = MakeGrid(spec);
  for (int i = 1; i <= g.nx; ++i)
    for (int j = 1; j <= g.ny; ++j)
      for (int k = 1; k <= g.nz; ++k) {
        const int c = g.Cell(i, j, k);
        Cxvel[c] = 1.0;
        Cpres[c] = ((i + j + k) % 2 ? 100.0 : -100.0);
      }
  const int s = SurfaceBetween(g.Cell(4, 2, 2), g.Cell(5, 2, 2));
  const int top = Csurft[g.Cell(4, 2, 2)];
  ASSERT_TRUE(s > 0 && Fcell11[s] > 0 && Fcell22[s] > 0);
  const double a = Fareas[s], ua = Fareax[s];
  const double plain = -(Cpres[Fcell2[s]] - Cpres[Fcell1[s]]) * a * a;
  const double clipped = (plain < 0 ? -0.2 : 0.2) * ua;
  struct Case {
    const char* name;
    int f113, f235, trekant;
    double f86, r;
  };
  const Case cases[] = {
      {"plain", 0, 0, 0, 0.001, plain},
      {"triangular form, ordinary cells", 0, 13, 0, 0.001, plain},
      {"triangular form, triangular cell", 0, 13, 1, 0.001, 2.0 * plain},
      {"plain mean clipped", 7, 0, 0, 0.001, clipped},
      {"clipped at triangular cells only", 8, 0, 0, 0.001, plain},
      {"clipped at a triangular cell", 8, 0, 1, 0.001, clipped},
      {"shallow-face cut", 2, 0, 0, 10.0, -ua},  // the face is lower than F 86: no flux at all
      {"one-sided", 3, 0, 0, 0.001, plain},
  };
  for (const Case& k : cases) {
    F113Option = k.f113;
    F235Option = k.f235;
    F86Value = k.f86;
    Ctrekant[Fcell1[s]] = k.trekant;
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    EXPECT_NEAR(Fflux[s], 1000.0 * (ua + k.r), 1e-7) << k.name;
  }
  Ctrekant[Fcell1[s]] = 0;
  // The second value of F 69 above 9 drops the term on vertical-flux faces, except in the
  // triangular form.
  F113Option = 0;
  F235Option = 0;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  ASSERT_NE(Fflux[top], 0.0);
  F69Option2 = 10;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  EXPECT_EQ(Fflux[top], 0.0);
  EXPECT_NEAR(Fflux[s], 1000.0 * (ua + plain), 1e-7);
  F235Option = 13;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  EXPECT_NE(Fflux[top], 0.0);
}

TEST(SurfaceFluxes, BaroclinicDifferenceOnSideFaces) {
  const BoxGrid g = MakeGrid(Channel());
  for (int c = 1; c <= NoCells; ++c) CinvAp[c] = 0.5;
  F113Option = 9;
  F69_6 = 1;
  const int ew = SurfaceBetween(g.Cell(4, 2, 2), g.Cell(5, 2, 2));
  const int sn = SurfaceBetween(g.Cell(4, 2, 2), g.Cell(4, 3, 2));
  const int bt = SurfaceBetween(g.Cell(4, 2, 2), g.Cell(4, 2, 3));
  for (int s = 1; s <= NoSurfaces; ++s) Fbaroclinic[s] = 4.0;
  CbaroclinicI[Fcell1[ew]] = 2.0;  // adds 1 x w1 to the difference across the face
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  // R = (w1 (g1 + CbI/2) + w2 g2 - (p2 - p1) - Fbaroclinic) K, p = 0, K = 0.5 A^2.
  EXPECT_NEAR(Fflux[ew], 1000.0 * (0.5 * 1.0 - 4.0) * 0.5 * Fareas[ew] * Fareas[ew], 1e-9);
  EXPECT_NEAR(Fflux[sn], 1000.0 * -4.0 * 0.5 * Fareas[sn] * Fareas[sn], 1e-9);
  EXPECT_EQ(Fflux[bt], 0.0);  // no baroclinic difference across a vertical-flux face
  CbaroclinicI[Fcell1[ew]] = 0.0;
  for (int s = 1; s <= NoSurfaces; ++s) Fbaroclinic[s] = 0.0;
}

}  // namespace
