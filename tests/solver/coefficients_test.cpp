// Convection-diffusion coefficients: power law, upwind convection, the second-order form,
// the F 61 scaling and the chunked parallel bodies.
#include "solver/coefficients.h"
#include "solver/face_conductance.h"

#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>

#include "coefficients_fixture.h"
#include "grid/bedmake.h"

using namespace assembly_test;

namespace {

void Fill(double value) {
  for (double* a : {Cas, Cae, Can, Caw, Cab, Cat, Caee, Caww, Cass, Cann, Catt, Cabb})
    for (int c = 1; c <= NoCells; ++c) a[c] = value;
}

TEST(Coefficients, UniformFlowOnTwoColumnsWithoutEddyViscosity) {
  const BoxGrid g = MakeGrid(BoxSpec());  // cells 1, 2 (column 1), 3, 4 (column 2)
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.0;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  Fill(-99.0);
  EquationNo = 2;
  ComputeCoefficients(FirstSurface, LastSurface);
  // E-W faces: area 0.5, centres 2 apart, MinGamma 0.001: D = 0.00025; flux 500 from west to east.
  // B-T faces: area 2, centres 0.5 apart: D = 0.004, no flux.
  struct Expect {
    int cell;
    double w, e, s, n, b, t;
  };
  const Expect expect[] = {{g.Cell(1, 1, 1), 0.0, 0.00025, 0.0, 0.0, 0.0, 0.004},
                           {g.Cell(1, 1, 2), 0.0, 0.00025, 0.0, 0.0, 0.004, 0.0},
                           {g.Cell(2, 1, 1), 500.00025, 0.0, 0.0, 0.0, 0.0, 0.004},
                           {g.Cell(2, 1, 2), 500.00025, 0.0, 0.0, 0.0, 0.004, 0.0}};
  for (const Expect& x : expect) {
    EXPECT_DOUBLE_EQ(Caw[x.cell], x.w) << x.cell;
    EXPECT_DOUBLE_EQ(Cae[x.cell], x.e) << x.cell;
    EXPECT_DOUBLE_EQ(Cas[x.cell], x.s) << x.cell;
    EXPECT_DOUBLE_EQ(Can[x.cell], x.n) << x.cell;
    EXPECT_DOUBLE_EQ(Cab[x.cell], x.b) << x.cell;
    EXPECT_DOUBLE_EQ(Cat[x.cell], x.t) << x.cell;
  }
}

TEST(Coefficients, PowerLawWeightsOnlyVerticalFluxFaces) {
  const BoxGrid g = MakeGrid(BoxSpec());
  const int lower = g.Cell(1, 1, 1), upper = g.Cell(1, 1, 2);
  const int vertical = Csurft[lower], side = Csurfe[lower];
  struct Case {
    double peclet, weight;
  };
  // (1 - 0.1 P)^5, 0 from P = 10 on.
  const Case cases[] = {{0.0, 1.0}, {5.0, 0.03125}, {10.0, 0.0}, {30.0, 0.0}};
  for (const Case& k : cases) {
    Fflux[vertical] = k.peclet * 0.004;  // D0 of the face between the layers
    Fflux[side] = k.peclet * 0.00025;    // the same Peclet number on the side face
    ComputeCoefficients(FirstSurface, LastSurface);
    EXPECT_NEAR(Cat[lower], 0.004 * k.weight, 1e-15) << k.peclet;
    EXPECT_NEAR(Cab[upper], 0.004 * k.weight + Fflux[vertical], 1e-15) << k.peclet;
    EXPECT_DOUBLE_EQ(Cae[lower], 0.00025) << k.peclet;  // no power law on horizontal-flux faces
    EXPECT_DOUBLE_EQ(Caw[g.Cell(2, 1, 1)], 0.00025 + Fflux[side]) << k.peclet;
  }
}

TEST(Coefficients, ViscosityFaceFactorsAndTurbulenceModel) {
  const BoxGrid g = MakeGrid(BoxSpec());
  const int w = g.Cell(1, 1, 1), e = g.Cell(2, 1, 1);
  Cgamma[w] = 0.2;
  Cgamma[e] = 0.6;
  Cgammav[w] = 5.0;  // the vertical viscosity plays no part on a side face
  struct Case {
    int f24, equation;
    double f76, expected;
  };
  // visc = (0.2 + 0.6) / 2 = 0.4, area 0.5, centres 2 apart: D0 = 0.1 x f24 x F 76.
  const Case cases[] = {{0, 1, 1.0, 0.1},  {0, 1, 2.0, 0.2},   {15, 5, 1.0, 0.05},
                        {15, 2, 1.0, 0.1}, {14, 5, 1.0, 0.15}, {1, 6, 1.0, 0.13900472616068946},
                        {6, 1, 1.0, 0.25}};  // F 24 = 6: the first F 77 value (1.0) as viscosity
  for (const Case& k : cases) {
    TurbulenceModel = k.f24;
    EquationNo = k.equation;
    F76Value1 = k.f76;
    ComputeCoefficients(FirstSurface, LastSurface);
    EXPECT_DOUBLE_EQ(Cae[w], k.expected) << k.f24 << " " << k.equation;
    EXPECT_DOUBLE_EQ(Caw[e], k.expected) << k.f24 << " " << k.equation;
  }
}

TEST(Coefficients, TransientNeighbourWeightScalesEveryCellOnce) {
  const BoxGrid g = MakeGrid(BoxSpec());
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.0;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  ComputeCoefficients(FirstSurface, LastSurface);
  const std::vector<double> plain = CellValues(Caw);
  TimeStep = 1.0;
  NeighbourWeight = 0.25;
  ComputeCoefficients(FirstSurface, LastSurface);
  for (int c = 1; c <= NoCells; ++c) EXPECT_DOUBLE_EQ(Caw[c], 0.75 * plain[c]) << c;
  // A steady run (time step 1e-20) is not scaled.
  TimeStep = 1e-20;
  ComputeCoefficients(FirstSurface, LastSurface);
  EXPECT_TRUE(SameBits(plain, CellValues(Caw)));
}

TEST(Coefficients, ExtraHorizontalDiffusionOptions) {
  const BoxGrid g = MakeGrid(BoxSpec());
  const int w1 = g.Cell(1, 1, 1), e1 = g.Cell(2, 1, 1), w2 = g.Cell(1, 1, 2), e2 = g.Cell(2, 1, 2);
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 0.6;
    Cyvel[c] = 0.8;  // |u| = 1
  }
  F176_2 = 0.01;
  BedMake();  // depth 1 m in both columns
  Bformheight[Cbedcell[w1]] = 0.1;
  Bformheight[Cbedcell[e1]] = 0.3;
  // 1000 x area 0.5 x 0.01 x 1 = 5 between the bed cells and between the upper cells (option 1);
  // options 3 and 4 times 0.5 (0.1 + 0.3) / (1 + 1) = 0.1 (bed-form heights over depths of the
  // two columns); options 2 and 4 only next to a cell with no cell below (a bed cell).
  struct Case {
    int option;
    double cab_lower, cab_upper;  // bottom coefficients of the bed cells and of the upper cells
    double bed_pair, upper_pair;
  };
  const Case cases[] = {
      {1, 0.0, 2.0, 5.0, 5.0}, {2, 0.0, 2.0, 5.0, 0.0}, {3, 0.0, 2.0, 0.5, 0.5},
      {4, 0.0, 2.0, 0.5, 0.0}, {7, 0.0, 2.0, 0.0, 0.0},
      // The cell below decides, not a bottom coefficient (which the same assembly pass is
      // still writing): whatever the bottom coefficients hold, the bed cells get the term and
      // the upper cells do not.
      {2, 3.0, 0.0, 5.0, 0.0}, {4, 3.0, 0.0, 0.5, 0.0}, {1, 3.0, 0.0, 5.0, 5.0},
  };
  for (const Case& k : cases) {
    F176_1 = k.option;
    Cab[w1] = Cab[e1] = k.cab_lower;
    Cab[w2] = Cab[e2] = k.cab_upper;
    EXPECT_DOUBLE_EQ(ExtraHorizontalDiffusion(Csurfe[w1], w1, e1), k.bed_pair) << k.option;
    EXPECT_DOUBLE_EQ(ExtraHorizontalDiffusion(Csurfe[w2], w2, e2), k.upper_pair) << k.option;
    EXPECT_EQ(ExtraHorizontalDiffusion(Csurft[w1], w1, w2), 0.0) << k.option;  // not on top faces
  }
  // One of the two cells without a cell below is enough (a bed cell beside an upper cell).
  F176_1 = 2;
  EXPECT_DOUBLE_EQ(ExtraHorizontalDiffusion(Csurfe[w1], w1, e2), 5.0);
  EXPECT_DOUBLE_EQ(ExtraHorizontalDiffusion(Csurfe[w1], w2, e1), 5.0);
}

// A channel of four cells in a row: second-order upwind with h = 1.5 on uniform spacing, first
// order at the face whose upwind cell has no cell beyond it.
TEST(Coefficients, SecondOrderUpwindOnUniformSpacing) {
  BoxSpec spec;
  spec.nx = 4;
  spec.nz = 1;
  const BoxGrid g = MakeGrid(spec);  // dx 2, dy 1, depth 1: side faces of 1 m2
  EquationScheme[1] = 1;
  const double d = 0.0005;  // MinGamma x 1 m2 / 2 m
  for (double u : {1.0, -1.0}) {
    for (int c = 1; c <= NoCells; ++c) Cxvel[c] = u;
    ComputeSurfaceFluxes(FirstSurface, LastSurface);
    Fill(-99.0);
    ComputeCoefficients(FirstSurface, LastSurface);
    // Along the flow: cells k = 1 .. 4 from the upstream end; "up" is the side facing upstream.
    const double up[5] = {0, 0.0, d + 1000.0 + 500.0, d + 1500.0 + 500.0, d + 1500.0};
    const double up2[5] = {0, 0.0, 0.0, -500.0, -500.0};
    for (int k = 1; k <= 4; ++k) {
      const int c = u > 0 ? g.Cell(k, 1, 1) : g.Cell(5 - k, 1, 1);
      const double* a = u > 0 ? Caw : Cae;
      const double* a2 = u > 0 ? Caww : Caee;
      const double* down = u > 0 ? Cae : Caw;
      EXPECT_DOUBLE_EQ(a[c], up[k]) << u << " cell " << k;
      EXPECT_DOUBLE_EQ(a2[c], up2[k]) << u << " cell " << k;
      EXPECT_DOUBLE_EQ(down[c], k < 4 ? d : 0.0) << u << " cell " << k;
    }
  }
}

// Non-uniform spacing: the face value is extrapolated with h = (2 L_C + L_U) / (L_C + L_U).
TEST(Coefficients, SecondOrderUpwindOnNonUniformSpacing) {
  BoxSpec spec;
  spec.nx = 4;
  spec.nz = 1;
  const BoxGrid g = MakeGrid(spec);
  EquationScheme[1] = 1;
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.0;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);  // 1000 kg/s east through every inner face
  const int c1 = g.Cell(1, 1, 1), c2 = g.Cell(2, 1, 1), c3 = g.Cell(3, 1, 1);
  Cidist[c1] = 1.0;  // U of the face 2-3
  Cidist[c2] = 2.0;  // C of the face 2-3
  ComputeCoefficients(FirstSurface, LastSurface);
  const double h = 5.0 / 3.0;
  const double d = 0.0005;
  // Cell 3 also gets the own term of the face 3-4, where it is C (L 1) and cell 2 is U (L 2):
  // h = 4/3 there.
  EXPECT_NEAR(Caw[c3], d + 1000.0 * h + 1000.0 * (4.0 / 3.0 - 1.0), 1e-9);
  EXPECT_NEAR(Caww[c3], (1.0 - h) * 1000.0, 1e-9);
  EXPECT_NEAR(Caw[c2], d + 1000.0 + 1000.0 * (h - 1.0), 1e-9);  // first order from cell 1, own term
}

TEST(Coefficients, SecondOrderSchemeNeedsItsArrays) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  MakeGrid(BoxSpec());
  double* kept = Caee;
  EquationScheme[2] = 1;
  EquationNo = 2;
  Caee = nullptr;
  EXPECT_EXIT(ComputeCoefficients(FirstSurface, LastSurface), testing::ExitedWithCode(1), "");
  Caee = kept;
}

// The chunked bodies give the serial coefficients bit for bit: per-surface work in chunks, the
// second-order convection pass, the F 61 scaling and the interface lists once after them.
TEST(Coefficients, ChunkedCoefficientsEqualSerialBitForBit) {
  BoxSpec spec;
  spec.nx = 9;
  spec.ny = 4;
  spec.nz = 3;
  spec.dx = 2.5;
  spec.dy = 1.5;
  spec.bed = [](int i, int j) { return -0.03 * i + 0.01 * j * j; };
  const BoxGrid g = MakeGrid(spec);
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 1.0 + 0.3 * std::sin(0.9 * c);
    Cyvel[c] = 0.4 * std::cos(0.4 * c);
    Czvel[c] = 0.02 * std::sin(2.1 * c);
    Cpres[c] = 50.0 * std::sin(1.7 * c);
    Cgamma[c] = 0.001 * (1 + c % 7);
    Cgammav[c] = 0.0005 * (1 + c % 4);
  }
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  NoThreads = 4;
  SetChunkSizes();
  for (int threads : {1, 3, 8}) {
    omp_set_num_threads(threads);  // 4 chunks dealt to 1, 3 or 8 threads
    struct Case {
      int scheme, f24;
      double dt, f61;
      int f176;
    };
    const Case cases[] = {
        {0, 0, 1e-20, 0.0, 0}, {0, 0, 1.0, 0.3, 0}, {1, 0, 1e-20, 0.0, 0}, {0, 15, 1.0, 0.1, 1}};
    double* arrays[] = {Cas, Cae, Can, Caw, Cab, Cat, Caee, Caww, Cass, Cann, Catt, Cabb};
    for (const Case& k : cases) {
      EquationScheme[5] = k.scheme;
      EquationNo = 5;
      TurbulenceModel = k.f24;
      TimeStep = k.dt;
      NeighbourWeight = k.f61;
      F176_1 = k.f176;
      F176_2 = 0.02;
      Fill(0.0);
      ComputeCoefficients(FirstSurface, LastSurface);
      std::vector<std::vector<double>> serial;
      for (double* a : arrays) serial.push_back(CellValues(a));
      void (*const bodies[])() = {ComputeCoefficientsParallel4, ComputeCoefficientsParallel5,
                                  ComputeCoefficientsParallel6};
      for (auto body : bodies) {
        Fill(0.0);
        body();
        for (size_t a = 0; a < serial.size(); ++a)
          EXPECT_TRUE(SameBits(serial[a], CellValues(arrays[a]))) << "scheme " << k.scheme << " array " << a;
      }
      int size = SurfaceChunkSize + 5;  // a length left from a larger range
      Fill(0.0);
      ComputeCoefficientsParallel(&size);
      for (size_t a = 0; a < serial.size(); ++a)
        EXPECT_TRUE(SameBits(serial[a], CellValues(arrays[a]))) << "scheme " << k.scheme << " array " << a;
    }
  }
  omp_set_num_threads(omp_get_num_procs());
  NoThreads = 0;
}

}  // namespace
