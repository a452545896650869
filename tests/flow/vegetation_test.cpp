// Vegetation profiles of "vegdata": the level and time interpolation into Cporosity on a
// 4 x 3 channel read by task U, and the refusals of faulty files by the batch program.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "common/batch.h"
#include "common/channel_case.h"
#include "control/params.h"
#include "flow/vegetation.h"
#include "grid/bedmake.h"
#include "grid/grid_fixture.h"
#include "grid/read_unstruc.h"
#include "model/bedcells.h"
#include "model/cells.h"
#include "model/equations.h"
#include "model/runstate.h"
#include "solver/active_range.h"

namespace {

ChannelCase Box() { return FourByThreeChannel(); }
int CellAt(int i, int j, int k) { return ((j - 2) * 4 + (i - 2)) * 4 + k; }

class Vegetation : public GridCase {
 protected:
  void Read(const std::string& options, const std::string& vegdata) {
    Load(ChannelControl(Box(), "F 2 U\nF 115 1\n" + options), {{"unstruc", ChannelUnstruc(Box())}, {"vegdata", vegdata}});
    ASSERT_EQ(ReadUnstructure(), 0) << Log();
    BedMake();
    SetActiveRange();
  }
  static double P(int i, int j, int k) { return Cporosity[CellAt(i, j, k)]; }
  static void Apply(double t) {
    stimet = t;
    EquationNo = 5;  // no terms: the cell values only
    ApplyVegetation();
  }
};

TEST_F(Vegetation, LevelInterpolationOfOneTimeSet) {
  Read("F 201 1 3 1\n",
       "U 1 3 1\n"
       "V 3 3 0.2 0.5 0.7 10 20 30\n"
       "V 0 0 0.2 0.5 0.7 10 20 30\n"   // no water column: read and ignored
       "V 4 3 0.1 0.375 0.9 1 2 3\n");  // a cell centre exactly on the middle level
  Apply(0.0);
  EXPECT_EQ(midt, 1.0);
  EXPECT_EQ(VegMode, 1);
  EXPECT_NEAR(P(3, 3, 1), 10.0, 1e-12);  // below the lowest level: the first value
  EXPECT_NEAR(P(3, 3, 2), 10.0 * 0.125 / 0.3 + 20.0 * (1.0 - 0.125 / 0.3), 1e-9);
  EXPECT_NEAR(P(3, 3, 3), 20.0 * 0.375 + 30.0 * 0.625, 1e-9);
  EXPECT_EQ(P(3, 3, 4), 0.0);  // above the highest level
  EXPECT_NEAR(P(4, 3, 2), 2.0, 1e-12);
  EXPECT_EQ(P(2, 2, 1), 0.0);  // columns without a profile
}

TEST_F(Vegetation, TimeSetsBeforeBetweenAndAfterTheirTimes) {
  Read("F 201 1 2 2\n",
       "U 1 2 2\n"
       "T 10\nV 3 3 0 1 1 1\n"
       "T 100\nV 3 3 0 1 3 3\n");
  struct Case {
    double t, value;
  } cases[] = {{0.0, 1.0}, {10.0, 1.0}, {55.0, 2.0}, {100.0, 3.0}, {1000.0, 3.0}};
  for (const Case& c : cases) {
    Apply(c.t);
    EXPECT_NEAR(P(3, 3, 1), c.value, 1e-9) << "t " << c.t;
    EXPECT_NEAR(P(3, 3, 3), c.value, 1e-9) << "t " << c.t;
  }
  Apply(1000.0);
  EXPECT_EQ(iTime, 1);
  EXPECT_EQ(midt, 1.0);
}

// The explicit form of the drag (F 115 2) is the implicit form's force moved to the source
// side: both take momentum out of the flow, in either flow direction.
TEST_F(Vegetation, ExplicitDragHoldsTheFlowBackLikeTheImplicitDrag) {
  Read("F 201 1 2 1\n", "U 1 2 1\nV 3 3 0 1 0.1 0.1\n");
  const int c = CellAt(3, 3, 2);
  for (double u : {0.5, -0.8}) {
    Cxvel[c] = u;
    Cap[c] = Csource[c] = 0.0;
    F115Option = 1;
    Apply(0.0);
    EquationNo = 1;
    ApplyVegetation();
    const double implicitForce = -Cap[c] * u;  // the term a_p u on the left moved right
    Cap[c] = Csource[c] = 0.0;
    F115Option = 2;
    ApplyVegetation();
    EXPECT_LT(implicitForce * u, 0.0) << "u " << u;
    EXPECT_NEAR(Csource[c], implicitForce, 1e-12 * std::fabs(implicitForce)) << "u " << u;
    EXPECT_EQ(Cap[c], 0.0);
  }
}

TEST(VegetationProfile, InnerLevelsAndEndsInBothForms) {
  const double L[3] = {1.0, 2.0, 4.0}, P[3] = {5.0, 7.0, 11.0};
  for (bool blend : {false, true}) {
    EXPECT_EQ(VegProfileValue(L, P, 3, 0.5, blend), 5.0);
    EXPECT_EQ(VegProfileValue(L, P, 3, 1.0, blend), 5.0);
    EXPECT_EQ(VegProfileValue(L, P, 3, 2.0, blend), 7.0);
    EXPECT_NEAR(VegProfileValue(L, P, 3, 3.0, blend), 9.0, 1e-12);
    EXPECT_EQ(VegProfileValue(L, P, 3, 4.5, blend), 0.0);
  }
  EXPECT_EQ(VegProfileValue(L, P, 3, 4.0, false), 11.0);
  EXPECT_EQ(VegProfileValue(L, P, 3, 4.0, true), 0.0);
}

// Faulty files: the run ends at the first vegetation term with the file's exit code.
struct BadFile {
  const char* name;
  const char* f201;
  const char* vegdata;  // null: no file
  int code;
  const char* message;
};

TEST(VegetationInput, FaultyFilesEndTheRun) {
  const BadFile cases[] = {
      {"missing file", "1 2 1", nullptr, -4, "Could not read 'vegdata' file"},
      {"time set beyond F 201", "1 2 1", "U 1 2 1\nT 0\nV 3 3 0 1 1 1\nT 5\n", -4, "number of time steps is larger"},
      {"V outside the grid", "1 2 1", "U 1 2 1\nV 40 3 0 1 1 1\n", -4, "outside the grid"},
      {"A outside the grid", "1 2 1", "U 1 2 1\nA 3 -1 0 1 1 1\n", -4, "outside the grid"},
      {"C outside the grid", "1 2 1", "U 1 2 1\nC 3 99 0 1 1 1\n", -4, "outside the grid"},
      {"N outside the grid", "1 2 1", "U 1 2 1\nN 99 3 0 1 1 1\n", -4, "outside the grid"},
      {"U unlike F 201", "1 2 1", "U 1 3 1\nV 3 3 0 1 1 1\n", -5, "U data set does not correspond"},
      {"U missing", "1 2 1", "V 3 3 0 1 1 1\n", -6, "U data set is missing"},
      {"unreadable C number", "1 2 1", "U 1 2 1\nC 3 3 0 1 x 1\n", -7, "line i=3, j=3, timestep=0, var=1, level=0"},
      {"values missing", "1 2 1", "U 1 2 1\nV 3 3 0 1 1\n", -8, "Have not read sufficient number of vegparam values"},
      {"levels not rising", "1 2 1", "U 1 2 1\nV 3 3 1 0.5 1 1\n", -8, "Levels must be given in rising order"},
      {"time sets unlike F 201", "1 2 2", "U 1 2 2\nT 0\nV 3 3 0 1 1 1\n", -8, "1 time steps given, while the"},
      {"more than 21 levels", "1 22 1", "U 1 22 1\nV 3 3 1\n", -8, "at most 21 levels"},
  };
  for (const BadFile& t : cases) {
    const std::string dir = MakeTempCase("veg");
    WriteFile(dir + "/control", ChannelControl(Box(), std::string("F 2 UW\nK 1 2\nF 115 1\nF 201 ") + t.f201 + "\n"));
    WriteFile(dir + "/unstruc", ChannelUnstruc(Box()));
    if (t.vegdata) WriteFile(dir + "/vegdata", t.vegdata);
    EXPECT_EQ(RunBatch(dir), ExitStatus(t.code)) << t.name;
    EXPECT_NE(ReadFile(dir + "/boogie").find(t.message), std::string::npos) << t.name << "\n" << Tail(dir + "/boogie", 600);
  }
}

}  // namespace
