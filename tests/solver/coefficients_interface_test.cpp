// Cells facing several cells on one side (F 137): the listed neighbours' coefficients and the
// sum of their fluxes on the cell's own face.
#include <gtest/gtest.h>

#include "coefficients_fixture.h"
#include "solver/coefficients.h"
#include "solver/interface_lists.h"

using namespace assembly_test;

namespace {

// Two columns of three cells; the middle cell of the west column lists the three cells of the
// east column as its east neighbours (their west faces point from it, as grid generation makes
// them).
struct Lists {
  int cell, first;
};

Lists ThreeEastNeighbours() {
  BoxSpec spec;
  spec.nz = 3;
  const BoxGrid g = MakeGrid(spec);
  const int c = g.Cell(1, 1, 2), f = g.Cell(2, 1, 1);
  F137Option = 1;
  Cnbno_e[c] = 3;
  Cnbcell_e[c][0] = f;
  for (int m = f; m < f + 3; ++m) Fcell1[Csurfw[m]] = c;
  Finterface[Csurfe[c]] = 1;
  return {c, f};
}

void Clear(const Lists& l) {
  F137Option = 0;
  Cnbno_e[l.cell] = 0;
  Cnbcell_e[l.cell][0] = 0;
}

TEST(InterfaceLists, FaceCarriesTheSumOfTheNeighbourFluxes) {
  const Lists l = ThreeEastNeighbours();
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = 1.0;
  for (int k = 0; k < 3; ++k) Cxvel[l.first + k] = 1.0 + k;
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  // Faces of 1/3 m2 from the cell (U = 1) to neighbours with U = 1, 2, 3: face velocities 1, 1.5
  // and 2. (In the box grid the cell's own east face is also the middle neighbour's west face.)
  EXPECT_NEAR(Fflux[Csurfe[l.cell]], 1000.0 / 3.0 * (1.0 + 1.5 + 2.0), 1e-9);
  EXPECT_NEAR(Fflux[Csurfw[l.first]], 1000.0 / 3.0, 1e-9);
  Clear(l);
}

TEST(InterfaceLists, FirstOrderCoefficientsPerNeighbour) {
  const Lists l = ThreeEastNeighbours();
  for (int c = 1; c <= NoCells; ++c) Cgamma[c] = 1.0;
  const double flux[3] = {0.0, 400.0, -300.0};
  for (int k = 0; k < 3; ++k) Fflux[Csurfw[l.first + k]] = flux[k];
  ComputeInterfaceCoefficients();
  // Faces of 1/3 m2 with centres 2 m apart and viscosity 1: D0 = 1/6.
  const double d0 = (1.0 / 3.0) / 2.0;
  EXPECT_EQ(Cae[l.cell], 0.0);
  // Zero flux: pure diffusion.
  EXPECT_NEAR(Cae_k[l.cell][0], d0, 1e-15);
  EXPECT_NEAR(Caw[l.first], d0, 1e-15);
  // Peclet 400 / (1/6) is above 10: no diffusion, upwind only.
  EXPECT_EQ(Cae_k[l.cell][1], 0.0);
  EXPECT_EQ(Caw[l.first + 1], 400.0);
  EXPECT_EQ(Cae_k[l.cell][2], 300.0);
  EXPECT_EQ(Caw[l.first + 2], 0.0);
  // The whole assembly ends with the lists.
  ComputeCoefficients(FirstSurface, LastSurface);
  EXPECT_EQ(Cae[l.cell], 0.0);
  EXPECT_EQ(Caw[l.first + 1], 400.0);
  Clear(l);
}

TEST(InterfaceLists, SecondOrderChangesOnlyTheCellsOwnList) {
  const Lists l = ThreeEastNeighbours();
  EquationNo = 1;
  EquationScheme[1] = 1;
  const double flux[3] = {0.0, 400.0, -300.0};
  for (int k = 0; k < 3; ++k) {
    Fflux[Csurfw[l.first + k]] = flux[k];
    Caw[l.first + k] = -1.0;
  }
  ComputeInterfaceCoefficients();
  // Gamma 0: no diffusion. Flow from a neighbour without a cell beyond it: first-order upwind.
  EXPECT_EQ(Cae_k[l.cell][0], 0.0);
  EXPECT_EQ(Caee_k[l.cell][0], 0.0);
  EXPECT_EQ(Cae_k[l.cell][1], 0.0);
  EXPECT_EQ(Cae_k[l.cell][2], 300.0);
  EXPECT_EQ(Caee_k[l.cell][2], 0.0);
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Caw[l.first + k], -1.0);
  Clear(l);
}

TEST(InterfaceLists, ChunkedAssemblyEqualsSerial) {
  const Lists l = ThreeEastNeighbours();
  for (int c = 1; c <= NoCells; ++c) {
    Cgamma[c] = 0.01 * c;
    Cgammav[c] = 0.002 * c;
    Cxvel[c] = 0.3 * c;
  }
  ComputeSurfaceFluxes(FirstSurface, LastSurface);
  NoThreads = 4;
  SetChunkSizes();
  double* arrays[] = {Cas, Cae, Can, Caw, Cab, Cat, Caee, Caww, Cass, Cann, Catt, Cabb};
  for (int scheme : {0, 1}) {
    EquationNo = 1;
    EquationScheme[1] = scheme;
    ComputeCoefficients(FirstSurface, LastSurface);
    std::vector<std::vector<double>> serial;
    for (double* a : arrays) serial.push_back(CellValues(a));
    const std::vector<double> list(Cae_k[l.cell], Cae_k[l.cell] + 3);
    for (double* a : arrays) ZeroCells(a);
    for (int k = 0; k < 3; ++k) Cae_k[l.cell][k] = -1.0;
    ComputeCoefficientsParallel4();
    for (size_t a = 0; a < serial.size(); ++a) EXPECT_TRUE(SameBits(serial[a], CellValues(arrays[a]))) << scheme << " " << a;
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Cae_k[l.cell][k], list[k]) << scheme << " " << k;
  }
  NoThreads = 0;
  Clear(l);
}

TEST(InterfaceLists, ListOutsideTheGridIsAGridError) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const Lists l = ThreeEastNeighbours();
  Cnbno_e[l.cell] = 5;  // runs past the last cell
  EXPECT_EXIT(ComputeInterfaceCoefficients(), testing::ExitedWithCode(255), "");
  Clear(l);
}

// The conductance of a listed face is the same whichever side of the cell the list lies on:
// a cell (viscosity 1) listing three neighbours (viscosity 3) across faces whose first cell
// lies 0.5 m from it and the second 1.5 m (distances set on the faces: the face's first cell is
// the listing cell on an east or north list, the neighbour on a west or south one). The face
// viscosity weights each cell's by the other's distance: (0.5 x 3 + 1.5 x 1) / 2 = 1.5 m from
// the listing cell's side on every list, so D0 = 1.5 x (1/3) / 2 = 0.25 at zero flux on the
// neighbour's coefficient toward the cell and the cell's toward it. West and south lists took
// the two distances the other way round: (1.5 x 3 + 0.5 x 1) / 2 = 2.5, D0 = 0.417, so a bed
// and its mirror image had different diffusion on their listed faces.
TEST(InterfaceLists, ConductanceIsTheSameOnEverySide) {
  struct Case {
    const char* name;
    int ci, cj, fi, fj;  // the listing cell's column and the listed column
    int side;            // kListEast .. kListSouth
  };
  const Case cases[] = {
      {"east", 1, 1, 2, 1, kListEast},
      {"west", 2, 1, 1, 1, kListWest},
      {"north", 1, 1, 1, 2, kListNorth},
      {"south", 1, 2, 1, 1, kListSouth},
  };
  for (const Case& k : cases) {
    BoxSpec spec;
    spec.nx = 2;
    spec.ny = 2;
    spec.nz = 3;
    const BoxGrid g = MakeGrid(spec);
    const int c = g.Cell(k.ci, k.cj, 2), f = g.Cell(k.fi, k.fj, 1);
    F137Option = 1;
    const ListSideArrays side = ListSideArraysOf(k.side);
    side.count[c] = 3;
    side.list[c][0] = f;
    const bool cellFirst = k.side == kListEast || k.side == kListNorth;
    for (int m = f; m < f + 3; ++m) {
      const int s = side.facing[m];
      (cellFirst ? Fcell1 : Fcell2)[s] = c;
      Fdist1[s] = cellFirst ? 0.5 : 1.5;
      Fdist2[s] = cellFirst ? 1.5 : 0.5;
      Fareas[s] = 1.0 / 3.0;
      Fflux[s] = 0.0;
      Cgamma[m] = 3.0;
    }
    Cgamma[c] = 1.0;
    double* toward = k.side == kListEast ? Caw : k.side == kListWest ? Cae : k.side == kListNorth ? Cas : Can;
    double** coef = k.side == kListEast ? Cae_k : k.side == kListWest ? Caw_k : k.side == kListNorth ? Can_k : Cas_k;
    ComputeInterfaceCoefficients();
    for (int n = 0; n < 3; ++n) {
      EXPECT_NEAR(coef[c][n], 0.25, 1e-12) << k.name << " " << n;
      EXPECT_NEAR(toward[f + n], 0.25, 1e-12) << k.name << " " << n;
    }
    F137Option = 0;
    side.count[c] = 0;
    side.list[c][0] = 0;
  }
}

}  // namespace
