// One-dimensional backwater levels along the main block, in process, on the straight sloping
// channel (20 x 6 grid points, 16 m x 2 m columns, 10 m wide, bed 10 - (i - 1)/64, Strickler
// 50, Q 15.625 m3/s from the W 1 second value, no discharge groups): the standard-step march
// checked against a hand computation of the Strickler friction slope, the Froude number of a
// cross-section against Q / A / sqrt(g A / W), and the relaxed pressure-to-level update of
// F 323 2. Also the refusals of the friction law and the reference-bed option in "control".
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "common/batch.h"
#include "common/boxgrid.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "control/kread.h"
#include "control/params.h"
#include "gridgen/gridgen.h"
#include "model/arrays.h"
#include "model/groups.h"
#include "model/runstate.h"
#include "model/surface_state.h"
#include "run/tasks.h"
#include "still_box.h"
#include "surface/surface.h"

namespace {

constexpr int kLines = 20, kWidthPoints = 6;
constexpr double kQ = 15.625, kStrickler = 50.0, kWidth = 10.0, kStep = 16.0;

double Bed(int i) { return 10.0 - (i - 1) / 64.0; }

std::string Koosurf(double level) {
  std::string text;
  char line[160];
  for (int i = 1; i <= kLines; ++i)
    for (int j = 1; j <= kWidthPoints; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * kStep, (j - 1) * 2.0, Bed(i),
                    level);
      text += line;
    }
  return text;
}

// The hand computation, a standard step of 0.5 m: between two cross-sections of the wide
// channel (hydraulic radius = depth: the side walls are frictionless) the energy level
// z + V^2 / 2g changes by the distance times the mean of the two Strickler friction slopes
// q^2 / (K^2 d^(10/3)), rising upstream; each level is found by bisection between critical
// depth and 5 m above the known level. Positions x in metres from line 1 (line i at
// (i - 1) x 16 m), the bed 10 - x / 1024.
double HandEnergy(double x, double z, double q) {
  const double d = z - (10.0 - x / 1024.0);
  return z + q * q / (2.0 * 9.81 * d * d);
}
double HandSlope(double x, double z, double q, double K) {
  const double d = z - (10.0 - x / 1024.0);
  return q * q / (K * K * std::pow(d, 10.0 / 3.0));
}
// Level at position `to` from level z at position `from` (either direction).
double HandMarch(double from, double z, double to, double Q = kQ, double K = kStrickler) {
  const double q = Q / kWidth, dc = std::cbrt(q * q / 9.81);
  const int n = std::max(1, static_cast<int>(std::lround(std::fabs(to - from) / 0.5)));
  for (int k = 0; k < n; ++k) {
    const double x1 = from + (to - from) * k / n, x2 = from + (to - from) * (k + 1) / n;
    auto f = [&](double z2) {
      return HandEnergy(x2, z2, q) - HandEnergy(x1, z, q) -
             (x1 - x2) * 0.5 * (HandSlope(x1, z, q, K) + HandSlope(x2, z2, q, K));
    };
    double lo = 10.0 - x2 / 1024.0 + dc, hi = z + 5.0;
    for (int it = 0; it < 200; ++it) {
      const double mid = 0.5 * (lo + hi);
      (f(mid) > 0.0 ? hi : lo) = mid;
    }
    z = 0.5 * (lo + hi);
  }
  return z;
}
double LineX(int i) { return (i - 1) * kStep; }
// Level of line i marched from level z on the last line.
double HandLevel(int line, double z, double q = kQ) { return HandMarch(LineX(kLines), z, LineX(line), q); }

class BackwaterChannel : public ::testing::Test {
 protected:
  // Reads "control" and "koosurf" in a fresh case directory and generates the grid (task Y).
  void Load(const std::string& extra, double level = 10.7109375, const std::string& koosurf = "") {
    char cwd[4096];
    if (home_.empty() && getcwd(cwd, sizeof cwd)) home_ = cwd;
    dir_ = MakeTempCase("backwater");
    ASSERT_EQ(chdir(dir_.c_str()), 0);
    WriteFile("control", "T backwater\nG 1 22 8 6 1\nW 1 50 15.625 10.703125\nF 91 20 4\n" + extra);
    WriteFile("koosurf", koosurf.empty() ? Koosurf(level) : koosurf);
    ResetArrayPointers();
    ResetBlockRecords();
    NoBlocks = NoBlocksGrid = NoConnections = 0;
    NoCells = NoSurfaces = NoPoints = NoBedCells = NoNestSurf = NoLinkedPairs = 0;
    kread();
    ResetSurfaceState();
    ASSERT_GE(AllocateUnstructuredArrays(), 0.0);
    ASSERT_EQ(RunTaskLetter('Y', 1), 0);
  }
  void TearDown() override {
    if (!home_.empty()) (void)chdir(home_.c_str());
  }
  static double Level(int i, int j) { return zval[i][j][znumber]; }
  std::string dir_, home_;
};

// Task Q with F 36 30 right after the grid generation (the geometry is computed first), before
// any reference level: the march starts on the last line at the W 1 level. 1 m deep there,
// the normal depth of the channel, every line is at the normal depth (the friction slope of
// the mean of both ends; it once took the slope at the depth the next line has at the level
// of the last and crept to the normal depth plus one bed step). 1.5 m deep there, an M1
// curve: every line has the level of the hand standard step within 1 mm.
TEST_F(BackwaterChannel, TaskQWithLevels) {
  Load("F 36 30\nF 2 YQ\n");
  ASSERT_EQ(MetricDone.load(), 0);
  ASSERT_EQ(RunTaskLetter('Q', 1), 0);
  EXPECT_EQ(MetricDone.load(), 1);
  const BlockRecord& r = BlockTable[1];
  ASSERT_EQ(r.iend, kLines);
  ASSERT_EQ(r.istart - 1, 1);
  EXPECT_NEAR(std::pow(kQ / (kStrickler * kWidth * std::sqrt(1.0 / 1024.0)), 0.6), 1.0, 1e-12);
  for (int i = 1; i <= kLines; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) {
      EXPECT_NEAR(Level(i, j) - Bed(i), 1.0, 1e-6) << i << " " << j;
      EXPECT_EQ(zval[i][j][znumber + 1], Level(i, j));
    }
  EXPECT_NEAR(BackwaterRise, 19.0 / 64.0, 1e-6);

  WaterLevel = 10.703125 + 0.5;
  BackwaterSurface();
  EXPECT_NEAR(HandLevel(1, WaterLevel) - Bed(1), 1.2839, 1e-4);  // the M1 curve 304 m upstream
  for (int i = 1; i <= kLines; ++i)
    for (int j = r.jstart - 1; j <= r.jend; ++j) {
      EXPECT_NEAR(Level(i, j), HandLevel(i, WaterLevel), 1e-3) << i << " " << j;
      EXPECT_EQ(zval[i][j][znumber + 1], Level(i, j));
    }
  for (int i = 2; i <= kLines; ++i) EXPECT_GT(Level(i, 3) - Bed(i), Level(i - 1, 3) - Bed(i - 1)) << i;
  EXPECT_NEAR(BackwaterRise, Level(1, 1) - Level(kLines, 1), 1e-12);
  // Every column's start value is the mean of its four corner levels.
  for (int i = r.istart; i <= r.iend; ++i)
    for (int j = r.jstart; j <= r.jend; ++j) {
      const int c = static_cast<int>(zval[i][j][0]);
      ASSERT_GE(c, 1);
      EXPECT_NEAR(Cf[c], 0.25 * (Level(i, j) + Level(i - 1, j) + Level(i, j - 1) + Level(i - 1, j - 1)), 1e-12);
    }
}

// Without F 36 30 or F 343 30 only the downstream line moves to the start level; the rise is
// still computed. A discharge of group 1 (l/s) takes the place of the W 1 value. A reference
// level, once set, is the level at the top of the reference column (F 91 20 4: the column
// between lines 19 and 20, 8 m upstream of the last line): the march starts there, half a
// step downstream to the last line and half a step upstream to line 19.
TEST_F(BackwaterChannel, OnlyTheRiseWithoutTheLevelAlgorithm) {
  Load("F 2 YQ\n");
  ASSERT_EQ(RunTaskLetter('Q', 1), 0);
  const BlockRecord& r = BlockTable[1];
  for (int j = r.jstart - 1; j <= r.jend; ++j) {
    EXPECT_EQ(Level(kLines, j), 10.703125);
    for (int i = 1; i < kLines; ++i) EXPECT_EQ(Level(i, j), 10.7109375) << i << " " << j;
  }
  EXPECT_NEAR(BackwaterRise, 19.0 / 64.0, 1e-6);
  GroupDischarge[1] = 2.0 * kQ * 1000.0;
  BackwaterSurface();
  // An M2 curve (normal depth 1.52 m): the 16 m steps of the grid lines against the 0.5 m ones.
  EXPECT_NEAR(BackwaterRise, HandLevel(1, 10.703125, 2.0 * kQ) - 10.703125, 2e-3);
  GroupDischarge[1] = 0.0;
  GlobZRef = 10.703125 + 0.5;
  BackwaterSurface();
  const double centre = LineX(kLines) - 8.0;
  const double last = HandMarch(centre, GlobZRef, LineX(kLines)), first = HandMarch(centre, GlobZRef, LineX(1));
  EXPECT_LT(last, GlobZRef);
  EXPECT_NEAR(Level(kLines, 2), last, 1e-4);
  EXPECT_NEAR(BackwaterRise, first - last, 1e-3);
}

// The channel bent into an arc of 100 m radius at its centre (16 m along the centre between
// lines, 6 points across 2 m apart: the centre lies between the third and fourth line across),
// turning left, and its mirror image turning right (point j of the one at the place of point
// 7 - j of the other, mirrored across the first line along). Both march the same reach: every
// line holds the level of its mirror line, and the rise over the reach is the same. A step
// measured along the fourth line alone, 1 m outside the centre on the one and 1 m inside on
// the other, parted the two: a rise of 0.0797 m against 0.0817 m.
std::string BendKoosurf(bool mirrored, double level) {
  constexpr double kRadius = 100.0;
  std::string text;
  char line[160];
  for (int i = 1; i <= kLines; ++i)
    for (int j = 1; j <= kWidthPoints; ++j) {
      const int k = mirrored ? kWidthPoints + 1 - j : j;
      const double radius = kRadius + 5.0 - (k - 1) * 2.0, angle = (i - 1) * kStep / kRadius;
      const double x = radius * std::sin(angle), y = kRadius - radius * std::cos(angle);
      std::snprintf(line, sizeof line, "%d %d %.9f %.9f %.7f %.7f\n", i, j, x, mirrored ? -y : y, Bed(i), level);
      text += line;
    }
  return text;
}

TEST_F(BackwaterChannel, BendAndItsMirrorImageRiseAlike) {
  double rise[2], levels[2][kLines + 1][kWidthPoints + 1];
  for (const bool mirrored : {false, true}) {
    Load("F 36 30\nF 2 YQ\n", 10.7109375, BendKoosurf(mirrored, 10.7109375));
    WaterLevel = 10.703125 + 0.5;  // an M1 curve: the rise hangs on the length of the steps
    BackwaterSurface();
    rise[mirrored] = BackwaterRise;
    for (int i = 1; i <= kLines; ++i)
      for (int j = 1; j <= kWidthPoints; ++j) levels[mirrored][i][j] = Level(i, j);
  }
  EXPECT_GT(rise[0], 0.01);
  EXPECT_NEAR(rise[1], rise[0], 1e-9 * rise[0]);
  for (int i = 1; i <= kLines; ++i)
    for (int j = 1; j <= kWidthPoints; ++j)
      EXPECT_NEAR(levels[1][i][kWidthPoints + 1 - j], levels[0][i][j], 1e-9) << i << " " << j;
}

// A sill across the whole channel on line 12 (h above the bed), the outlet at the normal depth
// (1 m, every line below the sill stands there). Over a low sill the step finds the level whose
// energy, less half the 16 m step times its friction slope, equals that of line 13 plus the
// other half; over a high one no level does (the crest's critical energy, bed + 1.5 dc with
// dc = (q^2 / g)^(1/3) = 0.629 m, lies above it): the flow chokes, the crest takes the critical
// level and line 11 stands on the crest's energy. The rectangular section of frictionless side
// walls makes each a hand value. The step once searched for a root below the critical level,
// where none exists, and left the crest wherever its iterations ended, under the critical level.
std::string SillKoosurf(double sill, double level) {
  std::string text;
  char line[160];
  for (int i = 1; i <= kLines; ++i)
    for (int j = 1; j <= kWidthPoints; ++j) {
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.7f %.7f\n", i, j, (i - 1) * kStep, (j - 1) * 2.0,
                    Bed(i) + (i == 12 ? sill : 0.0), level);
      text += line;
    }
  return text;
}

TEST_F(BackwaterChannel, SillCrestChokesAtItsCriticalLevel) {
  const double q = kQ / kWidth, dc = std::cbrt(q * q / 9.81);
  auto energy = [&](double bed, double z) { return z + q * q / (2.0 * 9.81 * (z - bed) * (z - bed)); };
  auto slope = [&](double bed, double z) {
    return q * q / (kStrickler * kStrickler * std::pow(z - bed, 10.0 / 3.0));
  };
  // The level of a line of bed `bed` whose energy less half a step of friction equals `need`,
  // above the critical level; the critical level where none is.
  auto step = [&](double bed, double need) {
    auto held = [&](double z) { return energy(bed, z) - 0.5 * kStep * slope(bed, z) - need; };
    double lo = bed + dc, hi = bed + dc + 5.0;
    if (held(lo) >= 0.0) return lo;
    for (int it = 0; it < 200; ++it) {
      const double mid = 0.5 * (lo + hi);
      (held(mid) > 0.0 ? hi : lo) = mid;
    }
    return 0.5 * (lo + hi);
  };
  struct Case {
    double sill;
    bool chokes;
  };
  for (const Case c : {Case{0.15, false}, Case{0.4, true}, Case{0.6, true}}) {
    Load("F 36 30\nF 2 YQ\n", 11.5, SillKoosurf(c.sill, 11.5));
    ASSERT_EQ(RunTaskLetter('Q', 1), 0);
    const double below = Bed(13) + 1.0, crestBed = Bed(12) + c.sill;
    for (int i = 13; i <= kLines; ++i) EXPECT_NEAR(Level(i, 3) - Bed(i), 1.0, 1e-6) << c.sill << " line " << i;
    const double crest = step(crestBed, energy(Bed(13), below) + 0.5 * kStep * slope(Bed(13), below));
    EXPECT_EQ(crest == crestBed + dc, c.chokes) << c.sill;
    const double upstream = step(Bed(11), energy(crestBed, crest) + 0.5 * kStep * slope(crestBed, crest));
    for (int j = 1; j <= kWidthPoints; ++j) {
      EXPECT_NEAR(Level(12, j), crest, 1e-5) << c.sill << " " << j;
      EXPECT_GE(Level(12, j) - crestBed, dc - 1e-5) << c.sill << " " << j;
      EXPECT_NEAR(Level(11, j), upstream, 1e-5) << c.sill << " " << j;
    }
  }
}

// The same sill below the reference column (F 91 10: the column between lines 9 and 10, two
// lines upstream of the crest), the reference level 1.2 m over the bed there. Over the low sills (0.15 and 0.3 m)
// the level arriving from the reference passes the crest: the reference column keeps its level
// and the energy falls all along the reach. Over the high ones the crest's critical energy lies
// above what arrives from the reference: the crest is a control, as it is when the reach is
// marched up to it, and the reach above it, the reference column included, stands on the
// crest's energy. The march once held the reference level down to the crest and the reach below
// the crest on the crest's energy: the energy rose along the flow at the crest, from 11.14 m
// on line 11 to 11.37 m over the sill of 0.6 m. Energies and levels by hand on the rectangular
// section of frictionless side walls.
TEST_F(BackwaterChannel, SillBelowTheReferenceColumnControlsTheReachAbove) {
  const double q = kQ / kWidth, dc = std::cbrt(q * q / 9.81);
  auto bedAt = [](int i, double sill) { return Bed(i) + (i == 12 ? sill : 0.0); };
  auto energy = [&](double bed, double z) { return z + q * q / (2.0 * 9.81 * (z - bed) * (z - bed)); };
  auto slope = [&](double bed, double z) {
    return q * q / (kStrickler * kStrickler * std::pow(z - bed, 10.0 / 3.0));
  };
  struct Row {
    double sill;
    bool controls;  // the crest chokes the level arriving from the reference
  };
  const Row rows[] = {{0.15, false}, {0.3, false}, {0.6, true}, {0.8, true}};
  for (const Row& row : rows) {
    Load("F 36 30\nF 2 YQ\n", 11.5, SillKoosurf(row.sill, 11.5));
    ASSERT_EQ(RunTaskLetter('Q', 1), 0);
    iPres = 10;
    GlobZRef = 0.5 * (Bed(9) + Bed(10)) + 1.2;
    BackwaterSurface();
    const double crestBed = bedAt(12, row.sill);
    // The energy of every line, upstream to downstream, never rises along the flow.
    for (int i = 2; i <= kLines; ++i)
      EXPECT_LE(energy(bedAt(i, row.sill), Level(i, 3)), energy(bedAt(i - 1, row.sill), Level(i - 1, 3)) + 1e-9)
          << row.sill << " line " << i;
    const double crest = Level(12, 3);
    EXPECT_EQ(std::fabs(crest - (crestBed + dc)) < 1e-5, row.controls) << row.sill << " crest " << crest;
    if (row.controls) {
      // Line 11, a step of 16 m upstream of the critical crest: its energy less half the step's
      // friction is the crest's energy plus the other half.
      auto held = [&](double z) { return energy(Bed(11), z) - 0.5 * kStep * slope(Bed(11), z); };
      const double need = energy(crestBed, crest) + 0.5 * kStep * slope(crestBed, crest);
      double lo = Bed(11) + dc, hi = Bed(11) + 5.0;
      for (int it = 0; it < 200; ++it) {
        const double mid = 0.5 * (lo + hi);
        (held(mid) > need ? hi : lo) = mid;
      }
      EXPECT_NEAR(Level(11, 3), 0.5 * (lo + hi), 1e-5) << row.sill;
      EXPECT_GT(Level(10, 3), GlobZRef) << row.sill;  // the reference column stands higher
      const std::string log = ReadFile(dir_ + "/boogie");
      EXPECT_NE(log.find("grid line 12 below the reference column passes the discharge"), std::string::npos)
          << row.sill;
    } else {
      // The reference column keeps its level: lines 9 and 10 half a column's step from it.
      const double centre = 0.5 * (LineX(9) + LineX(10));
      EXPECT_NEAR(Level(9, 3), HandMarch(centre, GlobZRef, LineX(9)), 2e-4) << row.sill;
      EXPECT_NEAR(Level(10, 3), HandMarch(centre, GlobZRef, LineX(10)), 2e-4) << row.sill;
    }
    for (int i = 1; i <= kLines; ++i)
      for (int j = 1; j <= kWidthPoints; ++j) EXPECT_EQ(Level(i, j), Level(i, 3)) << row.sill << " " << i << " " << j;
    EXPECT_NEAR(BackwaterRise, Level(1, 3) - Level(kLines, 3), 1e-12);
  }
}

// The Froude limit of F 351: the march on a steep channel lifts the level where the row would
// run faster than the limit; the first line has no row before it and keeps the friction rise.
TEST_F(BackwaterChannel, FroudeLimitOnlyRaises) {
  Load("F 36 30\nF 2 YQ\n");
  ASSERT_EQ(RunTaskLetter('Q', 1), 0);
  double without[kLines + 1];
  for (int i = 1; i <= kLines; ++i) without[i] = Level(i, 3);
  F351Option = 1;
  F351Value = 0.3;  // below the 0.5 of the flow: every row is held at 0.3
  BackwaterSurface();
  for (int i = 2; i < kLines; ++i) {
    EXPECT_GT(Level(i, 3), without[i]) << i;
    const double z = 0.5 * (Level(i, 3) + Level(i - 1, 3));
    (void)z;
    EXPECT_LT(CrossSectionFroude(i, kQ, Level(i, 3)), 0.3 + 0.02) << i;
  }
  F351Option = 0;
}

// A line whose points are all dry carries the level on: no NaN, logged once.
TEST_F(BackwaterChannel, DryLineCarriesTheLevel) {
  Load("F 36 30\nF 2 YQ\n");
  for (int j = 1; j <= kWidthPoints; ++j) zval[10][j][1] = 20.0;
  ASSERT_EQ(RunTaskLetter('Q', 1), 0);
  for (int j = 1; j <= kWidthPoints; ++j) {
    EXPECT_FALSE(std::isnan(Level(10, j)));
    EXPECT_EQ(Level(10, j), Level(11, j));
  }
  EXPECT_FALSE(std::isnan(BackwaterRise));
  const std::string log = ReadFile(dir_ + "/boogie");
  size_t n = 0;
  for (size_t at = log.find("has no wet point"); at != std::string::npos; at = log.find("has no wet point", at + 1)) ++n;
  EXPECT_EQ(n, 1u);
}

// F 475 1: the Strickler value from the d90 of the bed; a single size of 0.0244 m gives
// K = 26 / 0.0244^(1/6) = 48.2, rougher than 50: the channel's normal depth is deeper than the
// 1 m at the outlet, and the levels follow the hand standard step with that K (an M2 curve).
TEST_F(BackwaterChannel, StricklerFromTheD90) {
  Load("F 36 30\nF 475 1\nF 2 YQ\nS 1 0.0244 0.1\n");
  ASSERT_EQ(RunTaskLetter('Q', 1), 0);
  const double K = 26.0 / std::pow(0.0244, 0.166666667);
  for (int b = 1; b <= NoBedCells; ++b) EXPECT_NEAR(Bd90[b], 0.0244, 1e-12);
  const double hand = HandMarch(LineX(kLines), 10.703125, LineX(1), kQ, K);
  EXPECT_GT(hand - Bed(1), 1.01);
  EXPECT_NEAR(Level(1, 3), hand, 1e-3);
  EXPECT_NEAR(BackwaterRise, hand - 10.703125, 1e-3);
}

// The split Froude number (F 371 fourth value) is read only for the options 8 to 11: F 371 7
// keeps the default 1.
TEST_F(BackwaterChannel, SplitFroudeNumberOnlyForOptions8To11) {
  Load("F 371 7 0 0 2.5\nF 2 YQ\n");
  EXPECT_EQ(FroudeSplit, 1.0);
  Load("F 371 8 0 0 2.5\nF 2 YQ\n");
  EXPECT_EQ(FroudeSplit, 2.5);
}

}  // namespace

// A uniform top-cell pressure of 981 Pa raises every level of block 1 by 0.01 m per update;
// a second block keeps its levels. A dry second column ends the run with -1.
TEST(Surface3, RaisesBlockOneByATenthOfThePressureHead) {
  ResetSurfaceTestState();
  BoxSpec first;
  first.nx = 4, first.ny = 3, first.nz = 2;
  BuildBoxGrid(first);
  BoxSpec second;
  second.nx = 2, second.ny = 2, second.nz = 2, second.i0 = 6, second.j0 = 0;
  AddBoxBlock(second);
  metric();
  BedMake();
  iPres = 4, jPres = 2;
  // The levels move, the grid stays: in a sediment run the regrid only applies the corrections.
  FlagTSC = 1;
  F166_1 = 0;
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = Ccellt[c] == 0 ? 981.0 : 5000.0;
  double before[50][50];
  for (int i = 0; i <= 8; ++i)
    for (int j = 0; j <= 3; ++j) before[i][j] = Z(i, j);
  surface3();
  for (int i = 0; i <= 4; ++i)
    for (int j = 0; j <= 3; ++j) EXPECT_NEAR(Z(i, j), before[i][j] + 0.01, 1e-12) << i << " " << j;
  for (int i = 6; i <= 8; ++i)
    for (int j = 0; j <= 2; ++j) EXPECT_EQ(Z(i, j), before[i][j]) << i << " " << j;
  EXPECT_EQ(GetRoutineText(), "End Surface ");
  FlagTSC = 0;
  RegridPending = 0;
}

// The default second column (istart, jend / 2) is never the mirror of itself across the channel:
// the first update of a run names it, once, so that a user knows a bed and its mirror image move
// their levels by different columns; with a second reference column given nothing is said.
TEST(Surface3, NamesTheDefaultSecondColumnOnce) {
  const std::string note = "Note: F 323 2 takes column ";
  struct {
    int i2, j2;  // the second reference column, 0: none
    int notes;
  } const cases[] = {{0, 0, 1}, {2, 2, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.i2);
    ResetSurfaceTestState();
    StillBox(4, 3, 2);
    iPres = 4, jPres = 2;
    iPres2 = c.i2, jPres2 = c.j2;
    FlagTSC = 1;
    F166_1 = 0;
    const size_t from = TestLog().size();
    surface3();
    surface3();
    const std::string log = TestLog().substr(from);
    int n = 0;
    for (size_t at = log.find(note); at != std::string::npos; at = log.find(note, at + 1)) ++n;
    EXPECT_EQ(n, c.notes) << log;
    if (c.notes) {
      EXPECT_NE(log.find("Note: F 323 2 takes column 1 1 as its second column, column jend / 2 of block 1's first grid "
                         "line (no second reference cell), one column or one and a half off the middle towards j = 1: "
                         "it is not the mirror of itself, so a bed and its mirror image across the channel move "
                         "their levels by different columns"),
                std::string::npos)
          << log;
    }
    FlagTSC = 0;
    RegridPending = 0;
    iPres2 = jPres2 = 0;
  }
}

// Without a second reference the second column is (istart, jend / 2): column (1, 1) here. G 6
// gives a second reference cell with F 36 2 to 10 only: the advice to give one there is for
// those; with another F 36 it said the same, which changed nothing.
TEST(Surface3Death, DrySecondColumnEndsTheRun) {
  for (const int method : {2, 21}) {
    SCOPED_TRACE(method);
    ResetSurfaceTestState();
    StillBox(4, 3, 2);
    iPres = 4, jPres = 2;
    zval[1][1][0] = 0;
    FreeSurfaceOption = method;
    EXPECT_EXIT(surface3(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
    const std::string log = TestLog();
    FreeSurfaceOption = 0;
    EXPECT_NE(log.find("Error, dry upstream/downstream surface3: F 323 2 moves the levels only while the reference "
                       "column and a second column both hold water, and the second column, column 1 1 (without a "
                       "second reference cell, column jend / 2 of block 1's first grid line), holds no cells: it is "
                       "dry or lies outside the grid. "),
              std::string::npos)
        << log;
    const bool reads = log.find("Give a second reference cell in a wet column on the G 6 line, with the grid read "
                                "from \"unstruc\" or \"alldata\"") != std::string::npos;
    EXPECT_EQ(reads, method == 2) << log;
    EXPECT_EQ(log.find("G 6 gives a second reference cell with F 36 2 to 10 only, so with F 36 = 21 this column is the "
                       "second one") != std::string::npos,
              method == 21)
        << log;
  }
  // A second reference cell on G 6 that the run never looked for (a grid generated in the run)
  // is no second column: the default stands, and the message says why.
  ResetSurfaceTestState();
  StillBox(4, 3, 2);
  iPres = 4, jPres = 2;
  zval[1][1][0] = 0;
  FreeSurfaceOption = 2;
  RefCellNo2 = 5;
  EXPECT_EXIT(surface3(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
  RefCellNo2 = 0;
  FreeSurfaceOption = 0;
  EXPECT_NE(TestLog().find("the second column, column 1 1 (column jend / 2 of block 1's first grid line: the second "
                           "reference cell of G 6, cell 5, was not looked for, which is done with F 36 2 to 10 on a "
                           "grid read from \"unstruc\" or \"alldata\"), holds no cells"),
            std::string::npos)
      << TestLog();
}

TEST(Surface3Death, DryReferenceColumnIsNamed) {
  ResetSurfaceTestState();
  StillBox(4, 3, 2);
  iPres = 4, jPres = 2;
  zval[4][2][0] = 0;
  EXPECT_EXIT(surface3(), ::testing::ExitedWithCode(ExitStatus(-1)), "");
  EXPECT_NE(TestLog().find("the reference column, column 4 2 (F 91, or the reference cell of G 6), holds no cells"),
            std::string::npos)
      << TestLog();
}

// The friction law and the reference bed of the levels that keep the grid whole take 0, 1 or
// 2; other values are refused when "control" is read.
TEST(BackwaterControl, OutOfRangeOptionsAreRefused) {
  for (const char* set : {"F 475 3\n", "F 444 3\n", "F 444 -1\n"}) {
    std::string dir = MakeTempCase("backwater-control");
    WriteFile(dir + "/koosurf", Koosurf(10.7109375));
    WriteFile(dir + "/control", std::string("T refused\nG 1 22 8 6 1\nW 1 50 15.625\n") + set + "F 2 YQ\n");
    EXPECT_EQ(RunBatch(dir), 1) << set;
    const std::string expect = std::string("Error for F ") + (set[2] == '4' && set[3] == '7' ? "475" : "444") + " in control";
    EXPECT_NE(ReadFile(dir + "/boogie").find(expect), std::string::npos) << set << Tail(dir + "/boogie", 800);
  }
}

namespace {

// Discharge group g on the west (west = true) or east faces of the cells of column line i.
void LineGroup(const BoxGrid& g, int group, int i, bool west, int inflow) {
  DischargeGroup& d = DischargeGroups[group];
  d.inflow = inflow;
  d.surfaces = 0;
  for (int j = 1; j <= g.ny; ++j)
    for (int k = 1; k <= g.nz; ++k) {
      const int c = g.Cell(i, j, k);
      d.surf[d.surfaces++] = west ? Csurfw[c] : Csurfe[c];
    }
}

}  // namespace

// F 477 1: the backwater rise against the pressure difference of groups 1 and 2. Equal
// pressures give the factor 1 and the update goes on; a factor below F 479 ends the update
// before any level moves or the grid is regenerated, yet the backwater levels have run.
// Without a top cell beside group 2 there is no median: the factor is 1.
TEST(PressureLevelFactor, BackwaterRiseAgainstGroupPressures) {
  ResetSurfaceTestState();
  const BoxGrid g = StillBox(4, 3, 1);
  FlagTSC = 1;
  F166_1 = 0;
  iPres = 4, jPres = 2;
  F477_1 = 1;
  LineGroup(g, 1, 1, true, 1);
  LineGroup(g, 2, 4, false, 0);
  for (int c = 1; c <= NoCells; ++c) Cpres[c] = 100.0;
  DebugTrace = 1;  // "End surface" logged after the regrid
  auto ends = [] {
    const std::string log = TestLog();
    int n = 0;
    for (size_t at = log.find("End surface\n"); at != std::string::npos; at = log.find("End surface\n", at + 1)) ++n;
    return n;
  };
  const int ends0 = ends();
  surface();
  EXPECT_EQ(PressureLevelFactor, 1.0);
  EXPECT_GT(BackwaterRise, 0.0);
  EXPECT_EQ(ends(), ends0 + 1);  // the update went on to the regrid

  // Group 1 at 9710 Pa more than group 2: about 1 m of head against a rise of millimetres.
  for (int j = 1; j <= 3; ++j) Cpres[g.Cell(1, j, 1)] = 9810.0;
  BackwaterRise = -1e20;
  SetRoutineText("x");
  const double level = Z(2, 2);
  surface();
  EXPECT_GT(BackwaterRise, 0.0);  // the backwater levels ran
  EXPECT_LT(PressureLevelFactor, F479_1);
  EXPECT_NEAR(PressureLevelFactor, BackwaterRise / ((9810.0 - 100.0) / 9810.0 + 1e-7), 1e-12);
  EXPECT_EQ(GroupPressure1 - GroupPressure2, 9810.0 - 100.0);
  EXPECT_EQ(Z(2, 2), level);
  EXPECT_EQ(ends(), ends0 + 1);  // the update ended before the regrid

  // No top cell beside group 2.
  DischargeGroups[2].surfaces = 0;
  surface();
  EXPECT_EQ(PressureLevelFactor, 1.0);
  EXPECT_NE(TestLog().find("F 477: discharge group 1 or 2 has no top cell; the pressure-level factor is 1\n"),
            std::string::npos);
  F477_1 = 0;
  DebugTrace = 0;
  FlagTSC = 0;
  RegridPending = 0;
  DischargeGroups[1].surfaces = 0;
}
