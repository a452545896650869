// Cell assembly: faces and points shared with the cells built before, the slot order of the
// points and the owners of new surfaces; the plan test of segments.
#include <cmath>

#include "gridgen_fixture.h"

namespace {

// A unit cube at plan position (x0, y0), levels 0..1.
void Cube(double x0, double y0, double z0 = 0.0, double height = 1.0) {
  const double x[9] = {0, 0, 1, 1, 0, 0, 1, 1, 0}, y[9] = {0, 0, 0, 1, 1, 0, 0, 1, 1};
  for (int c = 1; c <= 8; ++c) {
    NewCellRecord.x[c] = x0 + x[c];
    NewCellRecord.y[c] = y0 + y[c];
    NewCellRecord.z[c] = c <= 4 ? z0 : z0 + height;
  }
  for (int s = 1; s <= 6; ++s) NewCellRecord.cell[s] = NewCellRecord.surf[s] = 0;
}

int Corner(int c, int corner) {
  int* const t[9] = {nullptr, Cpoint1, Cpoint2, Cpoint3, Cpoint4, Cpoint5, Cpoint6, Cpoint7, Cpoint8};
  return t[corner][c];
}

}  // namespace

class Assembly : public GridgenCase {
 protected:
  void SetUp() override {
    Load("G 1 8 8 4 1\nF 2 X\n", "");
    NoCells = NoSurfaces = NoPoints = 0;
  }
};

TEST_F(Assembly, LoneCellPointOrder) {
  // AddCell makes the points in ascending corner order per face: 1, 2, 5, 6 (S), 3, 7 (E), 4, 8 (N).
  Cube(0, 0);
  AddCell(1);
  EXPECT_EQ(NoSurfaces, 6);
  EXPECT_EQ(NoPoints, 8);
  const int expected[9] = {0, 1, 2, 5, 7, 3, 4, 6, 8};
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(Corner(1, c), expected[c]) << "corner " << c;
  // AddCellAt in slot order: 1, 5, 6, 2 (S), 3, 7 (E), 4, 8 (N).
  Cube(5, 0);
  AddCellAt(2, 3, 3, 2);
  const int slotted[9] = {0, 9, 12, 13, 15, 10, 11, 14, 16};
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(Corner(2, c), slotted[c]) << "corner " << c;
  // Owners: S, W, B faces name the cell second, E, N, T first.
  EXPECT_EQ(Fcell2[Csurfs[1]], 1);
  EXPECT_EQ(Fcell2[Csurfw[1]], 1);
  EXPECT_EQ(Fcell2[Csurfb[1]], 1);
  EXPECT_EQ(Fcell1[Csurfe[1]], 1);
  EXPECT_EQ(Fcell1[Csurfn[1]], 1);
  EXPECT_EQ(Fcell1[Csurft[1]], 1);
  // The S slots hold corners 1, 5, 6, 2.
  EXPECT_EQ(Fpoint1[Csurfs[1]], Cpoint1[1]);
  EXPECT_EQ(Fpoint2[Csurfs[1]], Cpoint5[1]);
  EXPECT_EQ(Fpoint3[Csurfs[1]], Cpoint6[1]);
  EXPECT_EQ(Fpoint4[Csurfs[1]], Cpoint2[1]);
}

TEST_F(Assembly, SharedFacesMakeOnlyTheNorthEastEdge) {
  Cube(0, 0);  // cell 1: south-west
  NewCellRecord.cell[kEast] = 2;
  NewCellRecord.cell[kNorth] = 3;
  AddCell(1);
  Cube(1, 0);  // cell 2: east of 1
  NewCellRecord.surf[kWest] = Csurfe[1];
  AddCell(2);
  Cube(0, 1);  // cell 3: north of 1
  NewCellRecord.surf[kSouth] = Csurfn[1];
  AddCell(3);
  Cube(1, 1);  // cell 4: takes its west face from 3 and its south face from 2
  NewCellRecord.surf[kWest] = Csurfe[3];
  NewCellRecord.surf[kSouth] = Csurfn[2];
  const int points = NoPoints, surfaces = NoSurfaces;
  AddCell(4);
  EXPECT_EQ(NoPoints, points + 2);      // corners 3 and 7 only
  EXPECT_EQ(NoSurfaces, surfaces + 4);  // E, N, B, T
  EXPECT_EQ(Fcell1[Csurfe[3]], 3);
  EXPECT_EQ(Fcell2[Csurfe[3]], 4);
  EXPECT_EQ(Csurfw[4], Csurfe[3]);
  EXPECT_EQ(Cpoint1[4], Cpoint3[1]);
  // Nine grid points at two levels: the four cells share every point they touch.
  EXPECT_EQ(NoPoints, 18);
  EXPECT_EQ(NoSurfaces, 4 * 6 - 4);
}

TEST_F(Assembly, LayeredFacesRegisterBelowAndAbove) {
  Cube(0, 0, 0.0);
  AddCellAt(1, 2, 2, 2);
  Cube(0, 0, 1.0);
  NewCellRecord.surf[kBottom] = Csurft[1];
  AddCellAt(2, 2, 2, 3);
  EXPECT_EQ(Csurfb[2], Csurft[1]);
  EXPECT_EQ(Fcell1[Csurft[1]], 1);
  EXPECT_EQ(Fcell2[Csurft[1]], 2);
  EXPECT_EQ(NoPoints, 12);
}

TEST_F(Assembly, ZeroHeightCornerSharesItsPointWithF299) {
  F299_1 = 1;
  Cube(0, 0);
  AddCell(1);
  Cube(1, 0);
  NewCellRecord.z[6] = NewCellRecord.z[2];  // corner 2 has no height
  NewCellRecord.surf[kWest] = Csurfe[1];
  AddCellAt(2, 3, 2, 2);
  // Corner 2 is new here, so only AddCellAt's new point is made; corner 6 equals corner 2
  // only where corner 2 was known before the shared-point step.
  EXPECT_NE(Cpoint6[2], Cpoint2[2]);
  EXPECT_EQ(Pz[Cpoint6[2]], Pz[Cpoint2[2]]);
  EXPECT_EQ(Px[Cpoint6[2]], Px[Cpoint2[2]]);
  Cube(2, 0);
  NewCellRecord.z[5] = NewCellRecord.z[1];  // corner 1 (known from the west face) flat
  NewCellRecord.surf[kWest] = Csurfe[2];
  AddCellAt(3, 4, 2, 2);
  EXPECT_EQ(Cpoint5[3], Cpoint1[3]);
  F299_1 = 0;
}

TEST_F(Assembly, RoomIsCheckedBeforeTheCell) {
  Cube(0, 0);  // a lone cell: 6 surfaces and 8 points
  EXPECT_TRUE(RoomForCell(1));
  EXPECT_FALSE(RoomForCell(CellCapacity));
  NoPoints = PointCapacity - 8;
  EXPECT_FALSE(RoomForCell(1));
  NoPoints = PointCapacity - 9;
  EXPECT_TRUE(RoomForCell(1));
  NoPoints = 0;
  NoSurfaces = SurfaceCapacity - 6;
  EXPECT_FALSE(RoomForCell(1));
  NoSurfaces = 0;
  // Taking over the W, S and B faces leaves the E, N and T faces and corner 7 to make.
  NewCellRecord.surf[kWest] = NewCellRecord.surf[kSouth] = NewCellRecord.surf[kBottom] = 1;
  NoPoints = PointCapacity - 2;
  NoSurfaces = SurfaceCapacity - 4;
  EXPECT_TRUE(RoomForCell(1));
  NoPoints = PointCapacity - 1;
  EXPECT_FALSE(RoomForCell(1));
  NoPoints = PointCapacity - 2;
  NoSurfaces = SurfaceCapacity - 3;
  EXPECT_FALSE(RoomForCell(1));
  NoPoints = NoSurfaces = 0;
}

TEST_F(Assembly, PointsCoincideTable) {
  // Same direction 1, reverse 2, a difference of exactly the tolerance 0.
  EXPECT_EQ(PointsCoincide(0, 1, 0, 1, 0, 0, 0, 0), 1);
  EXPECT_EQ(PointsCoincide(0, 1, 1, 0, 0, 2, 2, 0), 2);
  EXPECT_EQ(PointsCoincide(0, 1, 0, 1, 0, 0, 0, 1e-5), 0);
  EXPECT_EQ(PointsCoincide(0, 1, 0, 1, 0, 0, 0, 0.5e-5), 1);
  EXPECT_EQ(PointsCoincide(0, 1, 0, 1, 0, 0, 0, std::nan("")), 0);
}

TEST_F(Assembly, ColumnAreasAndThresholds) {
  NoBlocks = 1;
  BlockTable[1].istart = 2;
  BlockTable[1].iend = 3;
  BlockTable[1].jstart = 2;
  BlockTable[1].jend = 2;
  BlockTable[1].gridlevel = 0;
  for (int i = 1; i <= 3; ++i)
    for (int j = 1; j <= 2; ++j) {
      xcoord[i][j] = 10.0 * (i - 1) + (i == 3 ? 10.0 : 0.0);
      ycoord[i][j] = 10.0 * (j - 1) * (i == 3 ? 2.0 : 1.0);
    }
  ComputeCellAreas2D();
  EXPECT_DOUBLE_EQ(ColumnArea[2][2], 100.0);
  // Column 3 is a trapezoid: diagonals (20, 20) - (10, 0) and (10, 10) - (30, 0).
  const double a3 = 0.5 * std::fabs((30.0 - 10.0) * (10.0 - 0.0) - (20.0 - 0.0) * (10.0 - 30.0));
  EXPECT_DOUBLE_EQ(ColumnArea[3][2], a3);
  EXPECT_DOUBLE_EQ(ComputeF94Thresholds(), 0.1 * std::sqrt(a3));
  EXPECT_DOUBLE_EQ(F94Value1, 0.05 * F94Value2);
  // A degenerate column has no area; every block left out: both thresholds 0.
  xcoord[3][2] = xcoord[2][1];
  ycoord[3][2] = ycoord[2][1];
  ComputeCellAreas2D();
  EXPECT_EQ(ColumnArea[3][2], 0.0);
  BlockTable[1].gridlevel = 2;
  ComputeF94Thresholds();
  EXPECT_EQ(F94Value2, 0.0);
  EXPECT_EQ(F94Value1, 0.0);
}
