// Water-level references of G 6 / G 62, the bed roughness and the water level from "alpha1".
#include <cmath>

#include "grid/read_unstruc.h"
#include "grid/references.h"
#include "grid_fixture.h"

namespace {

// Two columns of three cells: column (2, 2) holds cells 1..3, column (3, 2) cells 4..6,
// cell centres at 0.5, 1.5 and 2.5 m; grid points at x = 10 i, y = 5 j; bed at 0.
class References : public GridCase {
 protected:
  // Fills the grid state by hand after loading the control lines, so no unstruc file is read. G 1
  // 6 5 4 1 fixes the index limits the tests rely on, inumber = 6 and jnumber = 5. A test may call
  // this again to start over with other control lines or files.
  void SetUpGrid(const std::string& extra = "", const std::map<std::string, std::string>& files = {}) {
    Load("G 1 6 5 4 1\n" + extra, files);
    iPres2 = jPres2 = 0;
    UnstrucFormat = 3;
    SetBlock(1, 2, 3, 2, 2);
    BlockTable[1].refsearch = 1;
    NoCells = 6;
    for (int i = 0; i <= inumber + 1; ++i)
      for (int j = 0; j <= jnumber + 1; ++j) {
        xcoord[i][j] = 10.0 * i;
        ycoord[i][j] = 5.0 * j;
        zval[i][j][1] = 0.0;
        zval[i][j][znumber] = 3.0;
      }
    // Layer 0 of zval holds the number of a column's bottom cell: 3 * 0 + 1 = 1 for column (2, 2)
    // and 3 * 1 + 1 = 4 for column (3, 2).
    for (int col = 0; col < 2; ++col) {
      const int bottom = 3 * col + 1;
      zval[2 + col][2][0] = bottom;
      for (int k = 0; k < 3; ++k) {
        const int c = bottom + k;
        // A link of 0 ends the column: cells 1 and 4 have nothing below, cells 3 and 6 nothing
        // above.
        Ccellb[c] = k > 0 ? c - 1 : 0;
        Ccellt[c] = k < 2 ? c + 1 : 0;
        Czcenter[c] = 0.5 + k;
      }
    }
  }
};

TEST_F(References, G6CellIsMovedToTheBottomOfItsColumn) {
  // Cell 2 is the middle cell of column (2, 2), so following the column down must give cell 1.
  SetUpGrid("F 36 2\nG 6 2 0 0 0.1 0.01\n");
  ResolveG6ReferenceIndexes();
  EXPECT_EQ(RefCellNo, 1);
  EXPECT_EQ(iPres, 2);
  EXPECT_EQ(jPres, 2);
  EXPECT_NE(Log().find("G 6/62 2D reference indexes: 2 2 0 0\n"), std::string::npos) << Log();
  // Indexes already known are kept on a second call.
  RefCellNo = 5;
  // Cell 5 lies in column (3, 2), so a new search would give iPres = 3; staying at 2 shows that
  // the search was skipped.
  ResolveG6ReferenceIndexes();
  EXPECT_EQ(iPres, 2);
}

TEST_F(References, G6CellOutsideTheGridEndsTheRun) {
  SetUpGrid("F 36 2\nG 6 9 0 0 0.1 0.01\n");
  // The grid has 6 cells, so no column holds cell 9. The exit code -1 reaches the parent process
  // as 255.
  EXPECT_EXIT(ResolveG6ReferenceIndexes(), ::testing::ExitedWithCode(255), "");
  EXPECT_NE(Log().find("Error in algorithm for G 6/62 data set. Have not found (i,j) indexes\n"
                       "for cell number 9, first integer on the data set.\nSearched areas i=1,6; j=1,5\n\n"),
            std::string::npos)
      << Log();
}

TEST_F(References, G62GroupGivesTheTopCellOfTheBoundaryColumn) {
  SetUpGrid("F 36 2\n");
  RefGroup = 1;
  // Polygon points 1.. of group 1: the most central one is the midpoint of the east edge
  // of block 1 (grid points (3, 1) and (3, 2)).
  DischargeGroup& g = DischargeGroups[1];
  // The count includes the unused point 0, so points 1 to 3 are in play. Point 2 at (30, 7.5) is
  // the central one, halfway between y = 5 at j = 1 and y = 10 at j = 2.
  g.xyno = 4;
  g.x[0] = 0.0, g.y[0] = 0.0;  // point 0 is not used
  g.x[1] = 30.0, g.y[1] = 2.5;
  g.x[2] = 30.0, g.y[2] = 7.5;
  g.x[3] = 30.0, g.y[3] = 12.5;
  Csurft[1] = 1;
  Fareas[1] = 1.0;
  NoSurfaces = 1;
  g.surfaces = 1;
  g.surf[0] = 1;
  // Cell 6 is the top of column (3, 2). The group route keeps this top cell, where a cell given on
  // G 6 is moved to the bottom.
  Fcell1[1] = 6;
  Fcell2[1] = 0;
  ResolveG6ReferenceIndexes();
  EXPECT_EQ(iPres, 3);
  EXPECT_EQ(jPres, 2);
  EXPECT_EQ(RefCellNo, 6);
  g.surfaces = 0;
  g.xyno = 0;
}

TEST_F(References, ReferenceCellOutsideItsGroupEndsWithMinus4) {
  // Cell 3 is moved to the bottom of its column before the group is checked, so the message names
  // cell 1. The group's only surface borders cell 4, hence the mismatch.
  SetUpGrid("F 36 2\nG 6 3 0 1 0.1 0.01\n");
  NoSurfaces = 2;
  DischargeGroups[1].surfaces = 1;
  DischargeGroups[1].surf[0] = 2;
  Fcell1[2] = 4;
  EXPECT_EXIT(ResolveG6ReferenceIndexes(), ::testing::ExitedWithCode(252), "");
  EXPECT_NE(Log().find("Error in G 6 or G 62 data set: Cell number 1 is not in discharge group 1\n"
                       "This error can be caused by a too low 'to' value the 'Vertical level' \n"
                       "part in the input dialog box of the discharge editor, when the unstruc file was made.\n"),
            std::string::npos)
      << Log();
  // The exit above happened in a child process, so the state here is still that of the set-up and
  // the same call can be repeated with only the surface changed.
  Fcell1[2] = 0;
  Fcell2[2] = 1;  // the cell of a surface without Fcell1 is its Fcell2
  ResolveG6ReferenceIndexes();
  DischargeGroups[1].surfaces = 0;
}

struct RoughCase {
  const char* name;
  std::string control;
  double expected;
};
void PrintTo(const RoughCase& c, std::ostream* os) { *os << c.name; }

class RoughnessRule : public References, public ::testing::WithParamInterface<RoughCase> {};

TEST_P(RoughnessRule, FromF16OrStrickler) {
  SetUpGrid(GetParam().control);
  ReadBedrough();
  EXPECT_DOUBLE_EQ(::Roughness, GetParam().expected);
  for (int i = 2; i <= inumber; ++i)
    for (int j = 2; j <= jnumber; ++j) ASSERT_DOUBLE_EQ(Croughness2D[i][j], GetParam().expected);
  // The default fill starts at index 2, so point (1, 1) keeps 0.
  EXPECT_EQ(Croughness2D[1][1], 0.0);
  EXPECT_EQ(GetStatusText(), "have not used bedrough file ");
}

// Without F 16 the roughness is (26 / M)^6, with M the first number after W 1: 26 / 52 = 0.5 gives
// 1/64. A zero on F 16 ends up as 1e-5, not 0.
INSTANTIATE_TEST_SUITE_P(Bed, RoughnessRule,
                         ::testing::Values(RoughCase{"strickler26", "W 1 26 1 1\n", 1.0},
                                           RoughCase{"strickler52", "W 1 52 1 1\n", 1.0 / 64.0},
                                           RoughCase{"f16_zero", "F 16 0\n", 1e-5},
                                           RoughCase{"f16_value", "F 16 0.05\n", 0.05}));

TEST_F(References, BedroughRecordsInsideTheGrid) {
  SetUpGrid("F 16 0.1\n", {{"bedrough", "B 1 1 0.05\nB 6 2 0.3\nB 5 4 0.2\n"}});
  ReadBedrough();
  EXPECT_DOUBLE_EQ(Croughness2D[1][1], 0.05);
  EXPECT_DOUBLE_EQ(Croughness2D[5][4], 0.2);
  EXPECT_DOUBLE_EQ(Croughness2D[6][2], 0.1);  // i = inumber is skipped
  EXPECT_NE(Log().find("Have read 2 roughness points from bedrough file\n"), std::string::npos) << Log();

  // The text line comes before the record, and reading stops there, so the valid B record after it
  // is not counted.
  SetUpGrid("", {{"bedrough", "roughness heights\nB 1 1 0.05\n"}});
  ReadBedrough();
  EXPECT_NE(Log().find("Have read 0 roughness points from bedrough file\n"), std::string::npos);
}

TEST_F(References, MissingBedroughWithF90EndsWithMinus5) {
  SetUpGrid("F 90 1\n");
  // F 90 1 makes the file compulsory; without it a missing file just leaves the default roughness.
  // Code -5 arrives as 256 - 5 = 251.
  EXPECT_EXIT(ReadBedrough(), ::testing::ExitedWithCode(251), "");
  EXPECT_NE(Log().find("Error: bedrough file not found when using F 90 1\n\n"), std::string::npos);
}

// One fraction per cell in cell order: cells 1 to 3 get 1, 0.8 and 0.2, cells 4 to 6 get 0.4 each.
const char* const kAlpha1 =
    "FoamFile { class volScalarField; object alpha.water; }\n"
    "internalField   nonuniform List<scalar> \n6\n(\n1\n0.8\n0.2\n0.4\n0.4\n0.4\n)\n;\n";

TEST_F(References, Alpha1SetsTheWaterLevelOfBlockOne) {
  SetUpGrid("", {{"alpha1", kAlpha1}});
  zval[3][2][1] = 0.25;  // bed of column (3, 2)
  ReadAlpha1WaterLevel();
  // Column (2, 2): between cells 2 (0.8) and 3 (0.2) at w = 0.5, i.e. 2.0 m; column (3, 2)
  // has a bottom fraction below 0.5: its bed level.
  const double a = 2.0, b = 0.25;
  // Line i = 2 lies between the two columns, so it takes their mean, 0.5 * (2.0 + 0.25) = 1.125.
  // The level 2.0 is 1.5 + (0.8 - 0.5) / (0.8 - 0.2) from the centres of cells 2 and 3.
  EXPECT_DOUBLE_EQ(zval[2][1][znumber], 0.5 * (a + b));  // line j = jstart - 1
  EXPECT_DOUBLE_EQ(zval[2][2][znumber], 0.5 * (a + b));  // line j = jend
  EXPECT_DOUBLE_EQ(zval[1][1][znumber], a);              // corners: the nearest column
  EXPECT_DOUBLE_EQ(zval[1][2][znumber], a);
  EXPECT_DOUBLE_EQ(zval[3][1][znumber], b);
  EXPECT_DOUBLE_EQ(zval[3][2][znumber], b);
  EXPECT_DOUBLE_EQ(zval[1][1][znumber + 1], a);  // copied for i < iend, j < jend
}

TEST_F(References, Alpha1WithF354OnlyReportsTheColumn) {
  SetUpGrid("", {{"alpha1", kAlpha1}});
  F354_1 = 2;
  F354_2 = 2;
  ReadAlpha1WaterLevel();
  EXPECT_NE(Log().find("water level alpha1(2,2): 2.000000\n"), std::string::npos) << Log();
  // The level is only logged, so the grid keeps the 3.0 from the set-up.
  EXPECT_DOUBLE_EQ(zval[1][1][znumber], 3.0);
}

TEST_F(References, Alpha1WithTheWrongCountEndsWithMinus89) {
  SetUpGrid("", {{"alpha1", "List<scalar>\n5\n(\n1\n1\n1\n1\n1\n)\n"}});
  EXPECT_EXIT(ReadAlpha1WaterLevel(), ::testing::ExitedWithCode(256 - 89), "");
  EXPECT_NE(Log().find("Error in reading alpha 1 file: number of cells is 5, not 6\n"), std::string::npos);

  // The count is right this time, but the third value is not a number, so the error names cell 3.
  SetUpGrid("", {{"alpha1", "List<scalar>\n6\n(\n1\n1\nx\n"}});
  EXPECT_EXIT(ReadAlpha1WaterLevel(), ::testing::ExitedWithCode(256 - 90), "");
  EXPECT_NE(Log().find("Error in reading alpha 1 file at cell no. 3\n"), std::string::npos);

  SetUpGrid();
  EXPECT_EXIT(ReadAlpha1WaterLevel(), ::testing::ExitedWithCode(256 - 88), "");
  EXPECT_NE(Log().find("Error: can not open alpha1 file\n"), std::string::npos);
}

}  // namespace
