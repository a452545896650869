// The sections of a transient run of F 323 2, which raises or lowers every level by a tenth of
// the pressure head around it: the reach's water may hold while its levels move water from one
// part of it to another that the flow's faces never carried. A reach of 21 x 6 grid points
// (4.43 m x 2.29 m apart, bed and water falling 1/1000, Strickler 50, 3.89 m3/s in and out)
// with a sill over half its width and a bar across the other half further down: the steady
// surface of F 36 2, then from it 30 steps of 1 s of F 36 21 with F 323 2. The water held
// (0.39 m3 of its 793 m3 against the 0.79 m3 allowed) and the run ended 0, while the columns
// upstream of section i = 12 took up 5.7 % of the inflow more than the faces of that section let
// pass. It now stops on its sections and names F 323 2, and the mirror image alike.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <ostream>
#include <string>

#include "common/batch.h"
#include "common/uneven_beds.h"

namespace {

// The sill and the bar as departures from the sloping bed (m).
double Departure(int i, int j) {
  struct Point {
    int i, j;
    double dz;
  };
  const Point shape[] = {{7, 4, 0.593163},  {7, 5, 0.593163},  {7, 6, 0.593163},  {8, 4, 0.593163},
                         {8, 5, 0.593163},  {8, 6, 0.593163},  {11, 3, 0.061395}, {12, 3, 0.743683},
                         {12, 4, 0.138857}, {13, 3, 0.801687}, {13, 4, 1.105937}, {13, 5, 0.909079},
                         {13, 6, 0.909079}, {14, 3, 0.235409}};
  for (const Point& p : shape)
    if (p.i == i && p.j == j) return p.dz;
  return 0.0;
}

std::string Koosurf(bool mirror) {
  return SlopingReachKoosurf(21, 6, 4.431651, 2.292967, 9.190925, 10.0, 0.004432, Departure, mirror);
}

std::string Common(bool mirror) {
  return "G 1 23 8 5 1\nF 314 1 1\nF 237 1 3.890\nF 237 2 3.890\nW 1 50\nF 70 1\nK 5 0 0 0 1 0 0\n"
         "K 3 0.5 0.5 0.5 0.1 0.5 0.5\nG 6 1 0 0 0.5 0.01\nF 148 0.7\n" +
         std::string(mirror ? "F 91 17 6\n" : "F 91 17 2\n");  // the reference column mirrored too
}

class PressureHeadSections : public ::testing::TestWithParam<bool> {};

TEST_P(PressureHeadSections, LevelsThatMoveWaterBetweenSectionsStop) {
  const bool mirror = GetParam();
  const std::string steady = MakeTempCase("head-sections-steady");
  WriteFile(steady + "/koosurf", Koosurf(mirror));
  WriteFile(steady + "/control", "T steady\nF 2 YWHX\n" + Common(mirror) + "F 36 2\nK 1 4000 20\n");
  ASSERT_EQ(RunBatch(steady), 0) << Tail(steady + "/boogie", 1500);
  const std::string dir = MakeTempCase("head-sections");
  WriteFile(dir + "/koosurf", Koosurf(mirror));
  WriteFile(dir + "/result", ReadFile(steady + "/result.end"));
  WriteFile(dir + "/bedres", ReadFile(steady + "/bedres.t"));
  WriteFile(dir + "/control",
            "T continued\nF 2 YRWMHX\n" + Common(mirror) + "F 36 21\nF 323 2\nF 33 1 20\nK 1 30\n");
  EXPECT_EQ(RunBatch(dir), ExitStatus(-1)) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  // The reach's water holds: the fault is not in the sum of it.
  EXPECT_NE(log.find("water volume "), std::string::npos);
  EXPECT_EQ(log.find("Balance failed: water volume"), std::string::npos) << Tail(dir + "/boogie", 2000);
  const std::string head = "Balance failed: water sections ";
  const size_t at = log.find(head);
  ASSERT_NE(at, std::string::npos) << Tail(dir + "/boogie", 2000);
  double figure = 0.0, carried = 0.0, brought = 0.0, gained = 0.0, inflow = 0.0;
  int section = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + at + head.size(),
                        "%lf %% (limit 2 %%) at block 1, section i = %d: over the 30.0 s of the run it carries %lf "
                        "m3/s where the inflow and outflow upstream of it bring %lf m3/s and the columns upstream of "
                        "it gained %lf m3/s; inflow %lf m3/s",
                        &figure, &section, &carried, &brought, &gained, &inflow),
            6)
      << log.substr(at, 600);
  // The figure is what the section carried less what reached it less what the columns above it
  // took up, as a share of the inflow: above 2 %, on the bed and its mirror image alike.
  EXPECT_NEAR(figure, 100.0 * (carried - brought + gained) / inflow, 0.05);
  EXPECT_NEAR(inflow, 3.89, 1e-4);
  EXPECT_NEAR(std::fabs(figure), 5.7, 0.2);
  EXPECT_EQ(section, 12);
  EXPECT_NE(log.find("F 323 2 raises or lowers every level by a tenth of the pressure head around it", at),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(SillAndBar, PressureHeadSections, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return std::string(info.param ? "Mirror" : "Bed");
                         });

}  // namespace
