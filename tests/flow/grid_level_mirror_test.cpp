// The grid-level driver (F 152) on beds that are not their own mirror image, each run against
// its mirror image across the channel.
//
// Straight reaches of 8 x 5 and 7 x 6 columns (2 m x 1 m, 0.0005 m per metre down the reach, a
// bank rising 0.6 m per metre over the last 2 m across, 1.5 m3/s) under F 152 3: level 3 joins
// the columns two by two from the block's first grid lines on, so the odd last line has no
// level-3 cell. With 7 lines along the reach (7 x 6) the last, across it, is the whole outlet;
// with 5 lines across (8 x 5) the last runs along the reach and holds
// 5.13 % of the inlet's faces and 5.18 % of the deeper outlet's (25.64 and 25.61 % on the mirror
// image). Either way the level's inflow and outflow no longer balance (0.82 and 0.47 l/s
// along) and the run stopped at its first outer step with "Error in continuity". Both images must
// stop before any outer step with a message that names F 152, the level, the block, its count of
// lines and what to take instead.
//
// A bend of 14 x 6 columns (drawn by the option sweep: unequal lines across, a sill over half
// the width, a dry stub from the bank and an island beside it, 4.004 m3/s) holds two steady
// flows of the default driver's equations. Under F 152 2 and 3 the coarse levels make ten outer
// steps, far from converged, and their linear solves swept the cells from the first grid line
// j, so the two images passed down different changes and level 1 ended on different flows,
// 1.59 and 1.60 of the mean speed apart. The coarse levels now sweep their cells grid line i by
// grid line i, from both banks at once: both images must converge and end 0 with fields within
// 1e-3 of the mean speed of each other.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/batch.h"
#include "mirror_pair.h"

namespace {

struct Case {
  const char* name;
  int ni, nj;  // grid points of a straight reach; 0: the bend
  int levels;  // F 152
  const char* stop;  // the start of the message a refused run must give, nullptr: it runs
  double bank = 0.6;  // the bank's rise across, m per m, over the last 2 m of a straight reach
};

// The flat reach of 8 x 5 columns: the last line across lies beside a vertical wall, and level 3
// leaves out the same share of the inflow's and of the outflow's faces, so it balances and runs
// without that line.
const Case kCases[] = {
    {"bend_two_levels", 0, 0, 2, nullptr},
    {"bend_three_levels", 0, 0, 3, nullptr},
    {"straight_odd_across_flat", 9, 6, 3, nullptr, 0.0},
};

const Case kRefused[] = {
    {"straight_odd_across", 9, 6, 3,
     "Error for F 152 in control: grid level 3 (F 152 3) joins the columns of block 1 in groups of 2 grid lines "
     "along i and j from the block's first lines on, and the block has 5 grid lines j, not a multiple of 2: its last "
     "grid line j = 6 has no cell on level 3"},
    {"straight_odd_along", 8, 7, 3,
     "Error for F 152 in control: grid level 3 (F 152 3) joins the columns of block 1 in groups of 2 grid lines "
     "along i and j from the block's first lines on, and the block has 7 grid lines i, not a multiple of 2: its last "
     "grid line i = 8 has no cell on level 3"},
};

// The bend's grid points (x, y in m), 15 lines along and 7 across.
constexpr int kBendNi = 15, kBendNj = 7;
constexpr double kBendMirror = 30.0;  // the image's y is kBendMirror - y
const double kBend[kBendNi][kBendNj][2] = {
    {{0.00, 0.00}, {0.00, 0.87}, {0.00, 2.76}, {0.00, 4.12}, {0.00, 4.90}, {0.00, 6.11}, {0.00, 7.36}},
    {{1.55, 0.00}, {1.55, 0.87}, {1.55, 2.76}, {1.55, 4.12}, {1.55, 4.90}, {1.55, 6.11}, {1.55, 7.36}},
    {{4.01, 0.00}, {4.01, 0.87}, {4.01, 2.76}, {4.01, 4.12}, {4.01, 4.90}, {4.01, 6.11}, {4.01, 7.36}},
    {{5.43, 0.00}, {5.43, 0.87}, {5.43, 2.76}, {5.43, 4.12}, {5.43, 4.90}, {5.43, 6.11}, {5.43, 7.36}},
    {{8.03, 0.13}, {7.93, 0.99}, {7.71, 2.87}, {7.55, 4.22}, {7.46, 4.99}, {7.32, 6.19}, {7.18, 7.44}},
    {{12.20, 1.11}, {11.90, 1.93}, {11.26, 3.71}, {10.79, 4.99}, {10.53, 5.71}, {10.12, 6.85}, {9.69, 8.03}},
    {{13.86, 1.80}, {13.49, 2.59}, {12.67, 4.30}, {12.09, 5.53}, {11.76, 6.23}, {11.24, 7.32}, {10.70, 8.45}},
    {{16.26, 3.17}, {15.77, 3.89}, {14.71, 5.46}, {13.95, 6.59}, {13.52, 7.23}, {12.84, 8.24}, {12.14, 9.28}},
    {{17.58, 4.15}, {17.04, 4.83}, {15.85, 6.30}, {14.99, 7.36}, {14.50, 7.96}, {13.74, 8.90}, {12.95, 9.87}},
    {{18.95, 5.38}, {18.34, 5.99}, {17.01, 7.34}, {16.05, 8.31}, {15.51, 8.86}, {14.65, 9.72}, {13.77, 10.61}},
    {{21.36, 8.31}, {20.64, 8.79}, {19.06, 9.84}, {17.93, 10.59}, {17.28, 11.02}, {16.28, 11.69}, {15.23, 12.38}},
    {{22.54, 10.36}, {21.76, 10.74}, {20.07, 11.58}, {18.85, 12.19}, {18.15, 12.53}, {17.07, 13.06}, {15.94, 13.62}},
    {{23.54, 12.66}, {22.73, 12.99}, {20.99, 13.71}, {19.73, 14.23}, {19.01, 14.53}, {17.89, 14.99}, {16.73, 15.47}},
    {{24.36, 14.66}, {23.56, 14.99}, {21.81, 15.71}, {20.55, 16.23}, {19.84, 16.53}, {18.72, 16.99}, {17.56, 17.47}},
    {{25.30, 16.93}, {24.50, 17.26}, {22.75, 17.98}, {21.49, 18.50}, {20.77, 18.80}, {19.65, 19.26}, {18.50, 19.74}},
};

// The bend's bed at grid point (i, j), 1-based: 8.53 m, the water at 10 m.
double BendBed(int i, int j) {
  if (i >= 6 && i <= 7 && j >= 5) return 9.439;  // the sill over half the width
  if (i == 9 && j <= 2) return 10.1;              // the stub from the bank
  if (i == 9 && j == 3) return 9.772;
  if (i == 9 && j == 4) return 8.752;
  if (i == 8 && j == 3) return 10.224;            // the island
  if (i == 8 && j == 4) return 9.205;
  if (i == 7 && j == 3) return 9.325;
  return 8.53;
}

std::string Koosurf(const Case& c, bool mirror) {
  std::string text;
  char line[160];
  if (c.ni == 0) {
    for (int i = 1; i <= kBendNi; ++i)
      for (int j = 1; j <= kBendNj; ++j) {
        const int k = mirror ? kBendNj + 1 - j : j;
        const double* p = kBend[i - 1][k - 1];
        std::snprintf(line, sizeof line, "%d %d %.2f %.2f %.3f 10.0\n", i, j, p[0], mirror ? kBendMirror - p[1] : p[1],
                      BendBed(i, k));
        text += line;
      }
    return text;
  }
  const double width = c.nj - 1.0;
  for (int i = 1; i <= c.ni; ++i)
    for (int j = 1; j <= c.nj; ++j) {
      const double x = 2.0 * (i - 1), y = j - 1.0, yb = mirror ? width - y : y;
      const double bed = 9.0 - 0.0005 * x + (yb > width - 2.0 ? c.bank * (yb - (width - 2.0)) : 0.0);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f 10.0\n", i, j, x, y, bed);
      text += line;
    }
  return text;
}

std::string Control(const Case& c) {
  const bool bend = c.ni == 0;
  char text[400];
  std::snprintf(text, sizeof text,
                "G 1 %d %d 8 1\nF 2 YWHX\nF 314 1 1\nF 237 1 %.3f\nF 237 2 %.3f\nW 1 50\nF 70 1\n"
                "K 5 0 0 0 1 0 0\nK 3 0.5 0.5 0.5 0.1 0.5 0.5\nK 1 2000\nF 152 %d\n",
                (bend ? kBendNi : c.ni) + 2, (bend ? kBendNj : c.nj) + 2, bend ? 4.004 : 1.5, bend ? 4.004 : 1.5,
                c.levels);
  return text;
}

class GridLevelMirror : public ::testing::TestWithParam<Case> {};

TEST_P(GridLevelMirror, BothImagesConvergeToMirrorFields) {
  const Case& c = GetParam();
  mirror_pair::ExpectMirrorFields(c.name, Koosurf(c, false), Koosurf(c, true), Control(c),
                                  c.ni == 0 ? kBendMirror : c.nj - 1.0);
}

INSTANTIATE_TEST_SUITE_P(Beds, GridLevelMirror, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

class GridLevelRefusal : public ::testing::TestWithParam<Case> {};

TEST_P(GridLevelRefusal, BothImagesStopBeforeTheFirstOuterStep) {
  const Case& c = GetParam();
  for (int m = 0; m < 2; ++m) {
    const std::string dir = MakeTempCase(m == 0 ? "bed" : "bed-mirror");
    WriteFile(dir + "/koosurf", Koosurf(c, m == 1));
    WriteFile(dir + "/control", Control(c));
    const int code = RunBatch(dir);
    const std::string log = ReadFile(dir + "/boogie");
    const char* image = m ? "mirror image" : "bed";
    EXPECT_EQ(code, 1) << image << "\n" << Tail(dir + "/boogie", 1500);
    EXPECT_NE(log.find(c.stop), std::string::npos) << image << "\n" << Tail(dir + "/boogie", 1500);
    EXPECT_NE(log.find("Take F 152 2, or a grid whose blocks have a multiple of 2 grid lines in i and in j where water enters or leaves them"),
              std::string::npos)
        << image;
    EXPECT_EQ(log.find("continuity residual of the start field"), std::string::npos) << image << ": a level ran";
    EXPECT_EQ(log.find("Error in continuity"), std::string::npos) << image;
  }
}

INSTANTIATE_TEST_SUITE_P(Beds, GridLevelRefusal, ::testing::ValuesIn(kRefused),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// A level that runs without a block's last lines says so, alike on a bed and its mirror image:
// with an odd count of lines across, the level leaves out the columns beside one bank of the bed
// and beside the other of its image (the flat reach of 8 x 5 columns); with even counts each way
// (the bend, 14 x 6) it leaves out none and says nothing. The note is written before the first
// outer step, so two outer steps show it.
struct NoteCase {
  const char* name;
  Case bed;
  const char* note;  // nullptr: no note
};

const NoteCase kNotes[] = {
    {"straight_odd_across_flat", kCases[2],
     "Note: F 152: grid level 3 runs without its last grid line j = 6 of block 1 (5 grid lines j, not a multiple of "
     "2), whose columns have no cell on that level; they lie beside one bank of the bed and beside the other on its "
     "mirror image across the channel, so the level is not its own mirror image"},
    {"bend_three_levels", kCases[1], nullptr},
    {"bend_two_levels", kCases[0], nullptr},
};

class GridLevelNote : public ::testing::TestWithParam<NoteCase> {};

TEST_P(GridLevelNote, NamesTheLinesALevelRunsWithoutOnBothImages) {
  const NoteCase& n = GetParam();
  std::string control = Control(n.bed);
  control.replace(control.find("K 1 2000"), 8, "K 1 2");
  for (int m = 0; m < 2; ++m) {
    const std::string dir = MakeTempCase(m == 0 ? "bed" : "bed-mirror");
    WriteFile(dir + "/koosurf", Koosurf(n.bed, m == 1));
    WriteFile(dir + "/control", control);
    RunBatch(dir);
    const std::string log = ReadFile(dir + "/boogie");
    const char* image = m ? "mirror image" : "bed";
    EXPECT_NE(log.find("continuity residual of the start field"), std::string::npos) << image << ": no level ran\n"
                                                                                       << Tail(dir + "/boogie", 1500);
    if (n.note) {
      EXPECT_NE(log.find(n.note), std::string::npos) << image << "\n" << Tail(dir + "/boogie", 1500);
    } else {
      EXPECT_EQ(log.find("Note: F 152"), std::string::npos) << image << "\n" << Tail(dir + "/boogie", 1500);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Beds, GridLevelNote, ::testing::ValuesIn(kNotes),
                         [](const ::testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

}  // namespace
