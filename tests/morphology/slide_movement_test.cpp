// Slide steps of the morphology loop: the velocity of a slide moved as one body, the safety
// factor from the soil surface, and the runs that find no soil block or a slide-body step
// without its velocity divisor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "morphology/grid_file_points.h"
#include "morphology/morphology_fixture.h"
#include "morphology/slide_fixture.h"
#include "morphology/slide_movement.h"
#include "morphology/slide_variants.h"

using namespace slide_test;

namespace {

// Block 1 (the river, 2 x 2 columns) and block 2, the soil block of 3 x 2 columns of
// 2 m x 1 m with nz cells of 0.5 m, all of it one slide labelled with its first bed cell.
struct SoilBlockCase {
  BoxGrid river, soil;
  int label = 0;
};

SoilBlockCase SlideBody(int nz) {
  SoilBlockCase s;
  ResetTestControls();
  BoxSpec a;
  a.nx = 2;
  a.ny = 2;
  s.river = BuildBoxGrid(a);
  BoxSpec b;
  b.nx = 3;
  b.ny = 2;
  b.nz = nz;
  b.dx = 2.0;
  b.dy = 1.0;
  b.depth = 0.5 * nz;
  b.j0 = 5;
  s.soil = AddBoxBlock(b);
  metric();
  BedMake();
  SetActiveRange();
  BlockTable[2].special = 1;
  for (int k = 0; k < BedCellCapacity; ++k) Bflag[k] = 0;
  for (int m = 0; m < kSlideSlots; ++m) BVal[m] = 0;
  s.label = BlockTable[2].firstbed;
  for (int k = BlockTable[2].firstbed; k <= BlockTable[2].lastbed; ++k) Bflag[k] = s.label;
  BVal[0] = s.label;
  for (int c = 1; c <= NoCells; ++c) Cxvel[c] = Cyvel[c] = Czvel[c] = 9.0;
  TimeStep = 1.0;
  F236Value2 = 1e5;
  SlideThickness[0] = 0.5;
  SlideGravityX[0] = -1000.0;
  SlideGravityY[0] = SlideGroundwaterX[0] = SlideGroundwaterY[0] = 0.0;
  SlideFrictionTerm[0] = 300.0;
  SlideCohesionTerm[0] = 100.0;
  return s;
}

// The cell that carries the slide velocity in column (i, j) of the soil block.
int Moving(const SoilBlockCase& s, int i, int j) { return s.soil.Cell(i, j, s.soil.nz >= 2 ? 2 : 1); }

// Excess 600 of the drive 1000 over the resistance 400: u = 600 x 0.5 / 1e5 = 0.003 m/s
// downslope (the drive points to falling i), in the cell above the bottom cell of every
// column, nothing elsewhere in the soil block, the river block untouched.
TEST(SlideBody, VelocityOfTheExcessDrive) {
  for (int nz : {3, 1}) {
    const SoilBlockCase s = SlideBody(nz);
    SetSlideBodyVelocities();
    for (int i = 1; i <= 3; ++i)
      for (int j = 6; j <= 7; ++j) {
        const int c = Moving(s, i, j);
        EXPECT_NEAR(Cxvel[c], 0.003, 1e-15) << nz << " " << i << " " << j;
        EXPECT_NEAR(Cyvel[c], 0.0, 1e-15);
        EXPECT_NEAR(Czvel[c], 0.0, 1e-15);  // a flat slide bottom
        for (int k = 1; k <= nz; ++k)
          if (s.soil.Cell(i, j, k) != c) { EXPECT_EQ(Cxvel[s.soil.Cell(i, j, k)], 0.0); }
      }
    EXPECT_EQ(Cxvel[s.river.Cell(1, 1, 1)], 9.0);
  }
}

// A drive not above the resistance leaves the slide at rest; a large drive is limited to the
// smaller half length of the label column's bottom cell (0.5 m) per time step (2 s).
TEST(SlideBody, RestAndSpeedLimit) {
  struct Case {
    double drive, resistance, thickness, u;
  };
  for (const Case& k : {Case{-400.0, 400.0, 0.5, 0.0}, Case{-1e9, 400.0, 0.5, 0.25}, Case{-1e9, 400.0, 0.1, 0.05}}) {
    const SoilBlockCase s = SlideBody(2);
    TimeStep = 2.0;
    SlideGravityX[0] = k.drive;
    SlideFrictionTerm[0] = k.resistance;
    SlideCohesionTerm[0] = 0.0;
    SlideThickness[0] = k.thickness;
    SetSlideBodyVelocities();
    for (int i = 1; i <= 3; ++i) {
      const int c = Moving(s, i, 6);
      EXPECT_NEAR(Cxvel[c], k.u, 1e-12) << k.drive << " " << k.thickness;
      EXPECT_EQ(Cyvel[c], 0.0);
      EXPECT_EQ(Czvel[c], 0.0);
    }
  }
}

// Surface inclination tan(beta), no cohesion, no groundwater: friction 9810 x 1.36 x D x mu
// against the drive 9810 x 1.36 x D x tan(beta): mu / tan(beta).
TEST(SlideSafety, FromTheSurfaceInclination) {
  struct Case {
    double mu, tanb;
  };
  for (const Case& c : {Case{0.8, 0.5}, Case{0.6, 1.0}}) {
    const BoxGrid g = SoilBox(6, 1, 2, 1.0, 1.0, [&c](int i, int) { return 20.0 - c.tanb * i; },
                              [&c](int i, int) { return 22.0 - c.tanb * i; });
    for (int i = 1; i <= 6; ++i) Bslidelevel[BedCellOf[i][1]] = TopFace(g, i, 1) - 0.7;
    for (int i = 2; i <= 5; ++i) Bflag[BedCellOf[i][1]] = 7;
    BVal[0] = 7;
    SlideFriction = c.mu;
    SlideCohesion = 0.0;
    SlideThickness[0] = 1.0;
    const double sf = SlideSafetyFactorSurface(0);
    EXPECT_NEAR(sf, c.mu / c.tanb, 1e-9 * c.mu / c.tanb);
    EXPECT_DOUBLE_EQ(SlideSafety[0], sf);
    EXPECT_NEAR(SlideFrictionTerm[0], c.mu * 9810.0 * 1.36 * 0.7, 1e-6);
    EXPECT_EQ(SlideThickness[0], 0.0);
  }
}

// The search that spreads its deficits into the bed: on a slope whose middle part is steeper
// than the friction allows, the bed movement of the slide's columns is the deviation of each
// deficit from the slide's mean, so it sums to 0 over the slide and the volume stays.
TEST(SlideVariants, DeficitsBecomeBedMovementAroundTheMean) {
  auto drop = [](int i) { return i <= 3 ? 0.02 * i : (i <= 7 ? 0.06 + 0.2 * (i - 3) : 0.86 + 0.02 * (i - 7)); };
  SoilBox(10, 4, 3, 1.0, 1.0, [drop](int i, int) { return 20.0 - drop(i); },
          [drop](int i, int) { return 23.0 - drop(i); });
  SlideFriction = 0.1;
  for (int b = 0; b < BedCellCapacity; ++b) Bedmove[b] = 0.0;
  ComputeSlideLocationC();
  ASSERT_GT(BVal[0], 0);
  double sum = 0.0, largest = 0.0;
  int columns = 0;
  for (int b = 1; b <= NoBedCells; ++b) {
    if (Bflag[b] != BVal[0]) {
      if (b > 1) { EXPECT_EQ(Bedmove[b], 0.0) << b; }
      continue;
    }
    ++columns;
    sum += Bedmove[b];
    largest = std::max(largest, std::fabs(Bedmove[b]));
  }
  EXPECT_GT(columns, 1);
  EXPECT_NEAR(sum, 0.0, 1e-9);
  EXPECT_LE(largest, 0.2 * SlideHeight[0] + 1e-12);  // at most 0.1 x height either side of the mean
}

// Energy test of a slide at rest without groundwater: its weight drives it with the height
// over length 0.5 against the friction; it stops when the friction coefficient exceeds 0.5.
TEST(SlideVariants, StopTestWeighsSlopeAgainstFriction) {
  struct Case {
    double mu;
    int stop;
  };
  for (const Case& c : {Case{0.8, 1}, Case{0.3, 0}, Case{0.49, 0}, Case{0.51, 1}}) {
    SoilBox(6, 2, 3, 1.0, 1.0, nullptr, nullptr);
    for (int b = 2; b <= NoBedCells; ++b) Bflag[b] = 2;
    BVal[0] = 2;
    SlideHeight[0] = 2.0;
    SlideLength[0] = 4.0;
    SlideFriction = c.mu;
    SlideCohesion = 0.0;
    EXPECT_EQ(SlideStopTest(0), c.stop) << c.mu;
    BVal[1] = 99;  // no column carries this label
    EXPECT_EQ(SlideStopTest(1), 0);
  }
}

using namespace morphology_test;

// F 236 2 without a soil block: task D and the loop's slide step stop with the message; the
// loop writes none of its output files; both runs end with 1.
TEST(SlideRun, NoSoilBlock) {
  const std::string message = "Error: Tried to compute sand slide in block 0, which is not prepared for slides\n";
  {
    const std::string dir = CaseWith(Control(SmallChannel(), "UDX", "F 236 2 0 0 0.8\nK 1 3\n"), SmallChannelFlow(), "slide_d");
    EXPECT_EQ(RunBatch(dir), 1) << Tail(dir + "/boogie", 2000);
    EXPECT_NE(ReadFile(dir + "/boogie").find(message), std::string::npos) << Tail(dir + "/boogie", 2000);
  }
  // Without the restart letter R: the bed restart would regenerate the grid with a soil block.
  const std::string dir = SedimentCase("F 37 2\nF 33 10 20\nF 255 2\nK 1 3\nF 236 2 0 0 0.8\n", "USX");
  EXPECT_EQ(RunBatch(dir), 1) << Tail(dir + "/boogie", 2000);
  EXPECT_NE(ReadFile(dir + "/boogie").find(message), std::string::npos) << Tail(dir + "/boogie", 2000);
  for (const char* name : {"result.end", "bedres.t", "con2res.new", "fracres.new"})
    EXPECT_FALSE(std::filesystem::exists(dir + "/" + name)) << name;
}

// F 236 2 on a generated channel of 8 x 2 columns: the grid generator appends the soil block
// beside the river, every step moves the soil with its own flow (F 326), and the run ends
// normally at the time of its three sediment steps (the slide step takes no simulated time),
// every mass balance a number.
TEST(SlideRun, SoilBlockMovesEveryStep) {
  const std::string dir = MakeTempCase("slide_soil");
  std::string points;
  char line[120];
  for (int i = 1; i <= 9; ++i)
    for (int j = 1; j <= 3; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f 0.0 0.4\n", i, j, 0.5 * (i - 1), 0.5 * (j - 1));
      points += line;
    }
  WriteFile(dir + "/koosurf", points);
  WriteFile(dir + "/control",
            "T generated channel\nG 1 12 14 6 1\nF 314 1 1\nF 237 1 0.2\nF 237 2 0.2\nF 2 YSX\nF 70 1\nW 1 50\n"
            "S 1 0.0003 0.03\nN 0 1 1.0\nF 37 2\nF 33 10 20\nF 255 2\nK 1 3\nF 236 2 0 0 0.8\nF 326 0.1 3\nF 1 J\n");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 3000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("NoBlocks = 2"), std::string::npos) << Tail(dir + "/boogie", 3000);
  // The generated grid's volume is summed from cell volumes that exist (the reservoir stop of
  // F 421 compares against it).
  EXPECT_NE(log.find("Volume of geometry: "), std::string::npos);
  EXPECT_EQ(log.find("Volume of geometry: 0.0"), std::string::npos);
  EXPECT_EQ(log.find("not prepared for slides"), std::string::npos);
  EXPECT_NE(log.find("Time: 30.000000 seconds\n"), std::string::npos) << Tail(dir + "/boogie", 3000);
  // The soil block's columns have their plan areas, so its bed cells take part in the mass
  // balance with numbers (their zero areas gave "Bedchange -nan kg").
  EXPECT_EQ(log.find("nan"), std::string::npos) << Tail(dir + "/boogie", 3000);
}

// Soil volume of a grid file "unstruc" of one block on a plan grid of 1 m x 1 m: per plan
// position the lowest and the highest point are the bed and the soil surface, and every
// column holds its plan area times the mean thickness at its four corners.
double SoilVolume(const std::string& unstruc) {
  const auto span = LevelSpans(unstruc, 1.0);
  if (span.empty()) return -1.0;
  double volume = 0.0;
  for (const auto& [p, lo_hi] : span) {
    double sum = 0.0;
    int corners = 0;
    for (long dx = 0; dx <= 1; ++dx)
      for (long dy = 0; dy <= 1; ++dy)
        if (const auto it = span.find({p.first + dx, p.second + dy}); it != span.end()) {
          sum += it->second.second - it->second.first;
          ++corners;
        }
    if (corners == 4) volume += 0.25 * sum;
  }
  return volume;
}

// A soil slope of 21 x 4 columns of 1 m (the bed falls 0.8 m a metre from 10 m to 3.6 m, 1 m of
// water or soil on it) generated from "koosurf" with the control lines `common` and written as
// "unstruc"; returns the case folder.
std::string GeneratedSoilSlope(const std::string& name, const std::string& common) {
  const std::string dir = MakeTempCase(name);
  std::string points;
  char line[120];
  for (int i = 1; i <= 22; ++i)
    for (int j = 1; j <= 5; ++j) {
      const double x = i - 1.0, bed = std::max(10.0 - 0.8 * x, 3.6);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, x, j - 1.0, bed, bed + 1.0);
      points += line;
    }
  WriteFile(dir + "/koosurf", points);
  WriteFile(dir + "/control", common + "F 2 YHX\n");
  EXPECT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  return dir;
}

// Task D on a soil slope whose only block is the soil block (F 236 1 makes block 1 the slide
// block when "unstruc" is read): the slide flow runs on block 1 with the slide time step of
// F 326 and the soil surface of block 1 moves (the step looked for a block 2 and moved nothing).
// The soil moves, it does not vanish: the soil volume after the step is the volume before it
// (the level changes of the surface velocities lost 1.6e-5 of it).
TEST(SlideRun, TaskDMovesTheSoilOfBlockOne) {
  const std::string common = "T soil slope\nG 1 24 7 6 1\nW 1 40\nF 70 1\nF 236 1 0 0 0.6\nF 289 4 0 0 0\nK 1 20\n";
  const std::string dir = GeneratedSoilSlope("slide_block_one", common);
  if (HasFailure()) return;
  const std::string before = ReadFile(dir + "/unstruc");
  WriteFile(dir + "/control", common + "F 326 1 5\nF 2 UDHX\n");
  ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_EQ(log.find("does not exist"), std::string::npos) << Tail(dir + "/boogie", 2000);
  EXPECT_EQ(log.find("not prepared for slides"), std::string::npos);
  EXPECT_EQ(log.find("Iter: 20, Resid: 0.00e+00 0.00e+00 0.00e+00"), std::string::npos) << "the slide flow computed nothing";
  // The point table of "unstruc" (x y z after the header line): some soil surface point moved.
  std::istringstream a(before), b(ReadFile(dir + "/unstruc"));
  std::string la, lb;
  std::getline(a, la);
  std::getline(b, lb);
  ASSERT_EQ(la, lb);
  int points_count = 0;
  {
    std::istringstream h(la);
    int v[8] = {0};
    for (int& x : v) h >> x;
    points_count = v[7];
  }
  ASSERT_GT(points_count, 0);
  double largest = 0.0;
  for (int k = 0; k < points_count; ++k) {
    double x0, y0, z0, x1, y1, z1;
    ASSERT_TRUE(static_cast<bool>(a >> x0 >> y0 >> z0));
    ASSERT_TRUE(static_cast<bool>(b >> x1 >> y1 >> z1));
    largest = std::max(largest, std::fabs(z1 - z0));
  }
  EXPECT_GT(largest, 1e-3);
  const double v0 = SoilVolume(before), v1 = SoilVolume(ReadFile(dir + "/unstruc"));
  EXPECT_NEAR(v0, 21.0 * 4.0, 1e-6);  // 1 m of soil over the 21 x 4 columns
  EXPECT_NEAR(v1, v0, 1e-6 * v0);
}

// Task D on the soil block the generator appends to block 1 (F 236 2): the block starts with
// its slide level at the soil surface, one cell a column, so a slide step without a slide
// search moves nothing; the run is refused with a message and the grid file stays as
// generated (before, it ended 0 with no soil moved and the block's bottom rebuilt 10 m under
// the bed, a different soil volume).
TEST(SlideRun, TaskDOnAnAppendedSoilBlockIsRefused) {
  const std::string common = "T soil slope\nG 1 24 16 6 1\nW 1 40\nF 70 1\nF 236 2 0 0 0.6\nF 289 4 0 0 0\nK 1 20\n";
  const std::string dir = GeneratedSoilSlope("slide_block_two", common);
  if (HasFailure()) return;
  const std::string before = ReadFile(dir + "/unstruc");
  ASSERT_NE(before.find("\n"), std::string::npos);
  WriteFile(dir + "/control", common + "F 326 1 5\nF 2 UDHX\n");
  EXPECT_EQ(RunBatch(dir), ExitStatus(1)) << Tail(dir + "/boogie", 2000);
  EXPECT_NE(ReadFile(dir + "/boogie").find("Error: task D cannot move the soil of block 2: each of its columns is one cell "
                                           "below the slide level"),
            std::string::npos)
      << Tail(dir + "/boogie", 2000);
  EXPECT_EQ(ReadFile(dir + "/unstruc"), before);
}

// F 236 3 divides the slide-body velocity by the second value of F 236: 0 is refused when the
// sediment run is set up.
TEST(SlideRun, SlideBodyWithoutDivisorIsRefused) {
  const std::string dir = SedimentCase("F 37 2\nF 33 10 20\nF 255 2\nK 1 3\nF 236 3 0 0 0.8\n", "USX");
  EXPECT_EQ(RunBatch(dir), 1) << Tail(dir + "/boogie", 2000);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Error in control file: F 236 3 needs a second value on the F 236 data set other than 0\n\n"
                     "F 236: read 3 0, rule broken: 2nd other than 0 with 1st 3\n"),
            std::string::npos)
      << Tail(dir + "/boogie", 2000);
}

// Task W with F 236 2 runs the failure-ratio variant of F 289 in the flow of the channel (block
// 1, no soil block) and ends normally with each of them.
TEST(SlideRun, FlowWithEachFailureRatioVariant) {
  for (int variant : {0, 1, 2, 3, 4}) {
    const std::string dir = CaseWith(
        Control(SmallChannel(), "UWX", "F 236 2 0 0 0.8\nK 1 2\nF 289 " + std::to_string(variant) + " 0 0 0\n"),
        {{"unstruc", SmallChannelFlow().at("unstruc")}}, "slide_w");
    EXPECT_EQ(RunBatch(dir), 0) << variant << Tail(dir + "/boogie", 2000);
  }
}

}  // namespace
