// Second-order upwind coefficients of the velocity equations, the structured power-law routine
// and the TVD correction.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "coefficients_fixture.h"
#include "model/shared_values.h"
#include "solver/schemes.h"

using namespace assembly_test;

namespace {

TEST(TvdLimiter, TableOfSchemes) {
  const double r[6] = {-1.0, 0.0, 0.5, 1.0, 2.0, 10.0};
  struct Row {
    int scheme;
    double psi[6];
  };
  const Row rows[] = {
      {10, {-0.5, 0.25, 0.625, 1.0, 1.75, 7.75}},                                  // QUICK
      {11, {-0.3333165, 0.3333335, 0.6666585, 0.9999835, 1.6666335, 6.9998335}},   // third order
      {12, {0.0, 0.0, 0.625, 1.0, 1.75, 4.0}},                                     // SMART
      {13, {0.0, 0.0, 2.0 / 3.5, 1.0, 1.6, 40.0 / 13.0}},                          // HQUICK
      {14, {0.0, 0.0, 1.0 / 1.5, 1.0, 4.0 / 3.0, 20.0 / 11.0}},                    // Van Leer (0/0 at -1)
      {15, {0.0, 0.0, 1.0, 1.0, 2.0, 2.0}},                                        // superbee
      {16, {0.0, 0.0, 0.5, 1.0, 1.0, 1.0}},                                        // minmod
      {17, {1.0, 1.0, 1.0, 1.0, 1.0, 1.0}},                                        // linear upwind
      {18, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},                                        // first-order upwind
      {19, {0.0, 0.0, 0.75, 1.0, 1.5, 2.0}},                                       // monotonized central
      {20, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},                                        // no limiter: no correction
      {100, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
      {1, {0.0, 0.0, 0.0, 0.0, 0.0, 0.0}},
  };
  for (const Row& row : rows)
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(TvdLimiter(row.scheme, r[k]), row.psi[k], 1e-12) << row.scheme << " r " << r[k];
}

// A row of six cells with k rising by 1 from cell to cell and a flow to the east: the linear
// upwind face value phi_C + 0.5 (phi_C - phi_U) moves 0.5 F from each face's downstream cell
// to its upstream cell; the first face (no cell upwind of its upwind cell) gets nothing.
TEST(TvdCorrection, LinearFieldWithLinearUpwindAndLimiters) {
  BoxSpec spec;
  spec.nx = 6;
  spec.nz = 1;
  const BoxGrid g = MakeGrid(spec);
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.0;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);  // 1000 kg/s through the 1 m2 side faces
  EquationNo = 5;
  for (int i = 1; i <= 6; ++i) Ckinen[g.Cell(i, 1, 1)] = i;
  for (int scheme : {17, 14, 16, 19}) {  // psi(1) = 1 for all of them
    EquationScheme[5] = scheme;
    ZeroCells(Csource);
    AddTvdCorrection(FirstSurface, LastSurface);
    const double expect[7] = {0, 0.0, -500.0, 0.0, 0.0, 0.0, 500.0};
    for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(Csource[g.Cell(i, 1, 1)], expect[i]) << scheme << " " << i;
  }
  for (int scheme : {18, 25}) {  // first-order upwind, and a value without a limiter
    EquationScheme[5] = scheme;
    ZeroCells(Csource);
    AddTvdCorrection(FirstSurface, LastSurface);
    for (int c = 1; c <= NoCells; ++c) EXPECT_EQ(Csource[c], 0.0) << scheme;
  }
  // A local extremum at cell 3 (k = 1, 2, 10, 4, 5, 6): r below 0 on the faces 3-4 and 4-5, so
  // minmod corrects only the faces 2-3 (r = 8) and 5-6 (r = 1), with psi = 1.
  Ckinen[g.Cell(3, 1, 1)] = 10.0;
  EquationScheme[5] = 16;
  ZeroCells(Csource);
  AddTvdCorrection(FirstSurface, LastSurface);
  const double expect[7] = {0, 0.0, -500.0, 500.0, 0.0, -500.0, 500.0};
  for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(Csource[g.Cell(i, 1, 1)], expect[i]) << i;
}

// The row of six cells with a grid line standing dry between cells 2 and 3: their face keeps
// no area (a wall; the generator keeps the two cells as neighbours). Cell 2 lies beyond dry
// ground, not upwind of cell 3, so the face 3-4 takes no correction, as the first face of the
// row; the faces 4-5 and 5-6 move 0.5 F each as before. Taking cell 2 as the upwind cell moved
// 500 kg/s of k out of cell 3 through the dry line's lee.
TEST(TvdCorrection, NoUpwindCellAcrossADryLine) {
  BoxSpec spec;
  spec.nx = 6;
  spec.nz = 1;
  const BoxGrid g = MakeGrid(spec);
  const double small = F193_1;
  F193_1 = 1e-8;  // the smallest flow face of the geometry's default
  const int wall = SurfaceBetween(g.Cell(2, 1, 1), g.Cell(3, 1, 1));
  ASSERT_GT(wall, 0);
  Fareas[wall] = 0.0;
  Fareax[wall] = Fareay[wall] = Faz[wall] = 0.0;
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.0;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  EXPECT_EQ(Fflux[wall], 0.0);
  EquationNo = 5;
  for (int i = 1; i <= 6; ++i) Ckinen[g.Cell(i, 1, 1)] = i;
  for (int scheme : {10, 12, 17}) {  // QUICK, SMART and linear upwind: psi(1) = 1
    EquationScheme[5] = scheme;
    ZeroCells(Csource);
    AddTvdCorrection(FirstSurface, LastSurface);
    const double expect[7] = {0, 0.0, 0.0, 0.0, -500.0, 0.0, 500.0};
    for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(Csource[g.Cell(i, 1, 1)], expect[i]) << scheme << " " << i;
  }
  F193_1 = small;
}

// A row of six cells along each axis in turn, k = 1, 2, 4, 5, 9, 9 carried by 1000 kg/s through
// every inner face, and the row's mirror image: the flow reversed and cell n taking the k of cell
// 7 - n. Each cell of the image gets the source of its mirror cell, for every limiter, and the
// sources add up to nothing. The linear schemes against face values worked by hand, F (phi_f -
// phi_C) moved from C to D: QUICK phi_f = C + (C - U) / 8 + 3 (D - C) / 8; third-order upwind
// C + 0.5 psi (C - U) with psi = (1.3333 r + 0.666667) / 2 (C + (C - U) / 6 + (D - C) / 3 in exact
// thirds: 833.33 on face 2-3, U = 1, C = 2, D = 4); linear upwind C + (C - U) / 2. The first face
// has no cell behind its upwind cell.
TEST(TvdCorrection, RowAndItsMirrorImageAlongEachAxis) {
  const double k[7] = {0, 1, 2, 4, 5, 9, 9};
  struct Hand {
    int scheme;
    double source[7];
  };
  const Hand hand[] = {
      {10, {0, 0.0, -875.0, 250.0, -1000.0, 1125.0, 500.0}},
      {11, {0, 0.0, -833.31675, 166.65825, -833.30825, 833.29975, 666.667}},
      {17, {0, 0.0, -500.0, -500.0, 500.0, -1500.0, 2000.0}},
  };
  struct Axis {
    const char* name;
    int nx, ny, nz;
  };
  const Axis axes[] = {{"i", 6, 1, 1}, {"j", 1, 6, 1}, {"k", 1, 1, 6}};
  for (const Axis& axis : axes) {
    BoxSpec spec;
    spec.nx = axis.nx;
    spec.ny = axis.ny;
    spec.nz = axis.nz;
    spec.dx = 1.0;
    spec.dy = 1.0;
    spec.depth = axis.nz;  // every face of the row 1 m2
    const BoxGrid g = MakeGrid(spec);
    auto cell = [&](int n) { return g.Cell(axis.nx > 1 ? n : 1, axis.ny > 1 ? n : 1, axis.nz > 1 ? n : 1); };
    auto velocity = axis.name[0] == 'i' ? &Cxvel : axis.name[0] == 'j' ? &Cyvel : &Czvel;
    EquationNo = 5;
    for (int scheme = 10; scheme <= 19; ++scheme) {
      EquationScheme[5] = scheme;
      double forward[7] = {}, image[7] = {};
      for (int pass = 0; pass < 2; ++pass) {
        for (int c = 1; c <= NoCells; ++c) (*velocity)[c] = pass == 0 ? 1.0 : -1.0;
        std::memset(Fflux, 0, sizeof(double) * SurfaceCapacity);
        ComputeSurfaceFluxes(FirstSurface, LastSurface);
        ASSERT_NEAR(std::fabs(Fflux[SurfaceBetween(cell(3), cell(4))]), 1000.0, 1e-9) << axis.name;
        for (int n = 1; n <= 6; ++n) Ckinen[cell(n)] = pass == 0 ? k[n] : k[7 - n];
        ZeroCells(Csource);
        AddTvdCorrection(FirstSurface, LastSurface);
        for (int n = 1; n <= 6; ++n) (pass == 0 ? forward : image)[n] = Csource[cell(n)];
      }
      double total = 0.0;
      for (int n = 1; n <= 6; ++n) {
        EXPECT_NEAR(image[7 - n], forward[n], 1e-9) << axis.name << " scheme " << scheme << " cell " << n;
        total += forward[n];
      }
      EXPECT_NEAR(total, 0.0, 1e-9) << axis.name << " scheme " << scheme;  // moved, not made
      for (const Hand& h : hand)
        if (h.scheme == scheme)
          for (int n = 1; n <= 6; ++n)
            EXPECT_NEAR(forward[n], h.source[n], 1e-6) << axis.name << " scheme " << scheme << " cell " << n;
    }
    for (int c = 1; c <= NoCells; ++c) (*velocity)[c] = 0.0;
  }
}

TEST(TvdCorrection, SettlingTurnsASmallUpwardFluxDownward) {
  BoxSpec spec;
  spec.nx = 1;
  spec.nz = 5;
  const BoxGrid g = MakeGrid(spec);  // one column, layers of 0.2 m, top faces of 2 m2
  for (int c = 1; c <= NoCells; ++c) Czvel[c] = 0.001;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);  // 2 kg/s upward through each face
  EquationNo = 7;
  NoSizes = 1;
  CurrentSize = 1;
  FallVelocity[1] = 0.01;  // settling flux 1000 x 0.01 x 2 = 20 kg/s down
  EquationScheme[7] = 17;
  for (int k = 1; k <= 5; ++k) Cconc[1][g.Cell(1, 1, k)] = 6.0 - k;  // higher near the bed
  ZeroCells(Csource);
  AddTvdCorrection(FirstSurface, LastSurface);
  // Net flux 2 - 20 = -18 kg/s: the upper cell is upwind. The faces 1-2, 2-3 and 3-4 have a cell
  // above their upper cell: I = 0.5 x (-18) x psi 1 x (phi_C - phi_U = 1) = -9, so the lower cell
  // gains 9 and the upper loses 9; the inner cells balance.
  const int c1 = g.Cell(1, 1, 1), c4 = g.Cell(1, 1, 4), c5 = g.Cell(1, 1, 5);
  EXPECT_DOUBLE_EQ(Csource[c1], 9.0);
  EXPECT_DOUBLE_EQ(Csource[c4], -9.0);
  EXPECT_DOUBLE_EQ(Csource[c5], 0.0);
}

// Orientation faults end the second-order upwind assembly: -77 seen from Fcell1, -78 from Fcell2.
TEST(SecondOrderUpwind, SwappedSurfaceEndsTheRun) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  BoxSpec spec;
  spec.nx = 3;
  spec.nz = 1;
  const BoxGrid g = MakeGrid(spec);
  const int s = SurfaceBetween(g.Cell(1, 1, 1), g.Cell(2, 1, 1));
  std::swap(Fcell1[s], Fcell2[s]);
  std::swap(Ftype1[s], Ftype2[s]);
  EXPECT_EXIT(ComputeCoefficientsSou(FirstSurface, LastSurface), testing::ExitedWithCode(256 - 77), "");
  std::swap(Fcell1[s], Fcell2[s]);
  std::swap(Ftype1[s], Ftype2[s]);
  Ftype2[s] = 2;
  EXPECT_EXIT(ComputeCoefficientsSou(FirstSurface, LastSurface), testing::ExitedWithCode(256 - 78), "");
  Ftype2[s] = 4;
}

TEST(SecondOrderUpwind, UniformWeightsAndFoldingByF362) {
  BoxSpec spec;
  spec.nx = 4;
  spec.nz = 1;
  const BoxGrid g = MakeGrid(spec);
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.0;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);  // 1000 kg/s east
  const double d = 0.0005;
  ComputeCoefficientsSou(FirstSurface, LastSurface);
  // West side of a cell: 1.5 F from upstream and -0.5 F from the cell beyond when there is one,
  // else F; plus 0.5 F_o of the cell's own east (outflow) face.
  const int c2 = g.Cell(2, 1, 1), c3 = g.Cell(3, 1, 1), c4 = g.Cell(4, 1, 1);
  EXPECT_DOUBLE_EQ(Caw[c2], d + 1000.0 + 500.0);  // no cell beyond cell 1: first order, + 0.5 F_o
  EXPECT_DOUBLE_EQ(Caww[c2], 0.0);
  EXPECT_DOUBLE_EQ(Caw[c3], d + 1500.0 + 500.0);
  EXPECT_DOUBLE_EQ(Caww[c3], -500.0);
  EXPECT_DOUBLE_EQ(Caw[c4], d + 1500.0);  // its east face is an outer face without flux
  EXPECT_DOUBLE_EQ(Cae[c2], d);
  EXPECT_EQ(Caee[c2], 0.0);
  F362Option = 1;  // first order along i: the second neighbour folds into the first
  ComputeCoefficientsSou(FirstSurface, LastSurface);
  EXPECT_DOUBLE_EQ(Caw[c3], d + 1500.0 + 500.0 - 500.0);
  EXPECT_EQ(Caww[c3], 0.0);
}

// Four cells along a flow to the east with a grid line standing dry between cells 1 and 2 (their
// face keeps no area): cell 1 lies beyond dry ground, so the west side of cell 3 takes first
// order, as where no cell lies beyond, and no -0.5 F from cell 1.
TEST(SecondOrderUpwind, NoSecondNeighbourAcrossADryLine) {
  BoxSpec spec;
  spec.nx = 4;
  spec.nz = 1;
  const BoxGrid g = MakeGrid(spec);
  const double small = F193_1;
  F193_1 = 1e-8;
  const int wall = SurfaceBetween(g.Cell(1, 1, 1), g.Cell(2, 1, 1));
  ASSERT_GT(wall, 0);
  Fareas[wall] = 0.0;
  Fareax[wall] = Fareay[wall] = Faz[wall] = 0.0;
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.0;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  ComputeCoefficientsSou(FirstSurface, LastSurface);
  const int c3 = g.Cell(3, 1, 1), c4 = g.Cell(4, 1, 1);
  const double d = 0.0005;
  EXPECT_DOUBLE_EQ(Caw[c3], d + 1000.0 + 500.0);
  EXPECT_EQ(Caww[c3], 0.0);
  EXPECT_DOUBLE_EQ(Caw[c4], d + 1500.0);  // cell 2 behind cell 3 is open water
  EXPECT_DOUBLE_EQ(Caww[c4], -500.0);
  F193_1 = small;
}

TEST(StructuredCoefficients, WrongOrientationIsLoggedAndSkipped) {
  BoxSpec spec;
  spec.nx = 3;
  spec.nz = 1;
  const BoxGrid g = MakeGrid(spec);
  const int a = g.Cell(1, 1, 1), b = g.Cell(2, 1, 1);
  const int s = SurfaceBetween(a, b);
  Ftype2[s] = 2;
  Caw[b] = -7.0;
  ComputeCoefficientsStructured(FirstSurface, LastSurface);
  EXPECT_EQ(Caw[b], -7.0);
  EXPECT_DOUBLE_EQ(Cae[a], 0.0005);
  char line[200];
  std::snprintf(line, sizeof line, "Error in coefficient2 computation, surface %d, cells %d %d, type 2, area %lf\n", s,
                a, b, Fareas[s]);
  EXPECT_NE(TestLog().find(line), std::string::npos) << TestLog();
}

TEST(SchemeChunks, ChunkedSecondOrderUpwindAndStructuredEqualSerial) {
  BoxSpec spec;
  spec.nx = 10;
  spec.ny = 3;
  spec.nz = 4;
  const BoxGrid g = MakeGrid(spec);
  for (int c = 1; c <= NoCells; ++c) {
    Cxvel[c] = 0.5 + 0.2 * std::sin(1.1 * c);
    Cyvel[c] = 0.3 * std::cos(0.5 * c);
    Czvel[c] = 0.01 * std::sin(0.3 * c);
    Cgamma[c] = 0.002 * (1 + c % 3);
    Cgammav[c] = 0.001 * (1 + c % 5);
  }
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  NoThreads = 4;
  SetChunkSizes();
  double* arrays[] = {Cas, Cae, Can, Caw, Cab, Cat, Caee, Caww, Cass, Cann, Catt, Cabb};
  for (int f362 : {0, 3}) {
    F362Option = f362;
    ComputeCoefficientsSou(FirstSurface, LastSurface);
    std::vector<std::vector<double>> serial;
    for (double* a : arrays) serial.push_back(CellValues(a));
    for (double* a : arrays) ZeroCells(a);
    ComputeCoefficientsSouParallel2();
    for (size_t a = 0; a < serial.size(); ++a) EXPECT_TRUE(SameBits(serial[a], CellValues(arrays[a]))) << a;
  }
  EquationNo = 5;
  ComputeCoefficientsStructured(FirstSurface, LastSurface);
  std::vector<std::vector<double>> serial;
  for (double* a : arrays) serial.push_back(CellValues(a));
  for (double* a : arrays) ZeroCells(a);
  ComputeCoefficientsStructuredParallel();
  for (size_t a = 0; a < 6; ++a) EXPECT_TRUE(SameBits(serial[a], CellValues(arrays[a]))) << a;
  NoThreads = 0;
}

}  // namespace
