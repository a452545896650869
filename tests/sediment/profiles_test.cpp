// The "profiles" file on a hand-built state of a multi-layer sediment run: a box of three
// columns of 2 m x 1 m, two cells of 1 m3 each, a water flux of 100 kg/s from column to column
// and a known concentration of size 1, bed change, bed movement, layer stack and bed fluxes.
// Every expected number is worked out by hand below from the balance the file reports:
// sdef = sdefb - sdefc + sdefv, with sediment volumes weighed with the fixed 2.65 and the
// bed-flux totals with F 11.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/boxgrid.h"
#include "control/params.h"
#include "grid/bedmake.h"
#include "grid/metric.h"
#include "model/arrays.h"
#include "model/process.h"
#include "model/runstate.h"
#include "sediment/profiles.h"
#include "sediment/sediment_state.h"
#include "stack_fixture.h"

namespace {

constexpr double kDt = 2.0;
constexpr double kQ = 100.0;                      // kg/s through each cross-section
const double kC[3] = {0.001, 0.002, 0.003};       // size 1 in both cells of each column
const double kCold[3] = {0.0008, 0.0025, 0.003};  // the previous step's
const double kBech[3] = {1e-4, -2e-4, 0.0};       // Bbedchange[1], m
const double kMove[3] = {0.01, -0.02, 0.0};       // Bedmove, m
const double kStack[3] = {0.25, 1.0, 0.0};        // layer stack thickness, m
const double kUp[3] = {0.001, 0.002, 0.003};      // Bupflux[1]

void ShowLog(int) { std::fputs(TestLog().c_str(), stderr); }

struct Profiles {
  std::string header;
  std::vector<std::vector<double>> lines;
  std::string tail;  // the three summary lines
};

Profiles ReadProfiles() {
  Profiles p;
  const std::string text = ReadFile("profiles");
  const size_t h = text.find("\n\n");
  p.header = text.substr(0, h + 2);
  std::istringstream in(text.substr(h + 2));
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("Deltasum", 0) == 0 || !p.tail.empty()) {
      p.tail += line + "\n";
      continue;
    }
    std::istringstream ls(line);
    std::vector<double> v;
    for (double x; ls >> x;) v.push_back(x);
    p.lines.push_back(v);
  }
  return p;
}

// A number after `key` in `text`.
double After(const std::string& text, const std::string& key) {
  const size_t at = text.find(key);
  return at == std::string::npos ? NAN : std::atof(text.c_str() + at + key.size());
}

class ProfilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetTestControls();
    rmdir("profiles");
    std::remove("profiles");
  }
  void TearDown() override {
    Release();
    rmdir("profiles");
  }
  // The model's own arrays back.
  void Release() {
    stack_.reset();
    if (saved_) {
      Bupflux = saved_upflux_;
      Bdefect = saved_defect_;
    }
    saved_ = false;
  }

  // n columns in a row; the state described above (for n = 1, column 1's values).
  void Build(int n, double q) {
    BoxSpec spec;
    spec.nx = n;
    spec.ny = 1;
    spec.nz = 2;
    g_ = BuildBoxGrid(spec);
    metric();
    BedMake();
    Release();
    stack_ = std::make_unique<stack_test::Stack>(NoBedCells, 2, 1);
    saved_upflux_ = Bupflux;
    saved_defect_ = Bdefect;
    saved_ = true;
    up_.assign(2, std::vector<double>(NoBedCells + 1, 0.0));
    up_rows_ = {up_[0].data(), up_[1].data()};
    Bupflux = up_rows_.data();
    TimeStep = kDt;
    stimet = 10.5;
    SedimentDensity = 2.0;  // F 11: the totals use it, the lines the fixed 2.65
    SolidFraction = 0.6;    // F 26
    FallVelocity[1] = 0.01;
    SizeInflowMass[1] = 5.0;
    SizeOutflowMass[1] = 1.0;
    for (int f = 1; f <= NoSurfaces; ++f) Fflux[f] = 0.0;
    for (int i = 0; i <= n; ++i) Surfaces[3][i][1] = -0.5;  // lowest movable level
    for (int i = 1; i <= n; ++i) {
      const int b = BedCellOf[i][1];
      Bbedchange[1][b] = kBech[i - 1];
      Bedmove[b] = kMove[i - 1];
      BlayerTop[b] = 1;
      stack_->Set(b, 0, kStack[i - 1] / 2, {1.0}, 0.6);
      stack_->Set(b, 1, kStack[i - 1] / 2, {1.0}, 0.6);
      Bupflux[1][b] = kUp[i - 1];
      for (int k = 1; k <= 2; ++k) {
        const int c = g_.Cell(i, 1, k);
        Cconc[1][c] = kC[i - 1];
        Csourcem[1][c] = kCold[i - 1] * Cvolume[c] * 1000.0 / kDt;
        Fflux[Csurfw[c]] = q;  // through the inlet face and between the columns
      }
    }
    // The outlet face carries no flux: what leaves is counted by the outflow routine.
  }

  BoxGrid g_;
  std::unique_ptr<stack_test::Stack> stack_;
  std::vector<std::vector<double>> up_;
  std::vector<double*> up_rows_;
  double** saved_upflux_ = nullptr;
  double* saved_defect_ = nullptr;
  bool saved_ = false;
};

TEST_F(ProfilesTest, GeometryOfTheHandBalance) {
  Build(3, kQ);
  EXPECT_DOUBLE_EQ(Cvolume[g_.Cell(2, 1, 1)], 1.0);
  EXPECT_DOUBLE_EQ(Barea[BedCellOf[2][1]], 2.0);
  EXPECT_DOUBLE_EQ(zval[1][1][1], 0.0);
}

// The flux term per column, over its two cells, times 2.65 dt (= 5.3 kg per kg/s of flux
// times volume concentration), with the inflow mass at the first and the outflow mass at the
// last cross-section:
//   forward, q = 100:  column 1: -q C1 = -0.1 per cell: -0.2 x 5.3 + 5 = 3.94
//                      column 2: q C1 - q C2 = -0.1 per cell: -1.06
//                      column 3 (no east cell: what enters leaves): q C2 - q C3 = -0.1 per
//                      cell: -1.06 - 1 = -2.06
//   reversed, q = -100: column 1: -|q| C1 + |q| C2 = 0.1 per cell: 1.06 + 5 = 6.06
//                      column 2: |q| C3 - |q| C2 = 0.1 per cell: 1.06
//                      column 3: -|q| C3 = -0.3 per cell: -3.18 - 1 = -4.18
// Time change: 2 cells x (C - Cold) x 1 m3 x 1000 x 2.65: 1.06, -2.65, 0.
// Bed change: bech x 2 m2 x 0.6 x 1000 x 2.65: 0.318, -0.636, 0.
TEST_F(ProfilesTest, BalanceLinesAgainstTheHandBalance) {
  struct Case {
    double q;
    double sdefc[3];
  };
  const Case cases[] = {{kQ, {3.94, -1.06, -2.06}}, {-kQ, {6.06, 1.06, -4.18}}};
  const double sdefv[3] = {1.06, -2.65, 0.0}, sdefb[3] = {0.318, -0.636, 0.0};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.q);
    SetUp();
    Build(3, k.q);
    WriteProfiles();
    const Profiles p = ReadProfiles();
    EXPECT_EQ(p.header,
              "X, LB, zval[1], wl, LB+BSed[0], sdef [kg], sdefc [kg], sdefv [kg], sdefb [kg], bech [m], bmove [m], "
              "time = 10.500000 sec\n\n");
    ASSERT_EQ(p.lines.size(), 3u);
    double total = 0.0, flux = 0.0, change = 0.0, bed = 0.0, printed = 0.0;
    for (int i = 0; i < 3; ++i) {
      const auto& v = p.lines[i];
      ASSERT_EQ(v.size(), 7u);
      const double sdef = sdefb[i] - k.sdefc[i] + sdefv[i];
      EXPECT_NEAR(v[0], 2.0 * i + 1.0, 1e-9) << "X of cross-section " << i + 1;
      EXPECT_NEAR(v[1], sdef, 1e-6) << i + 1;
      EXPECT_NEAR(v[2], k.sdefc[i], 1e-6) << i + 1;
      EXPECT_NEAR(v[3], sdefv[i], 1e-6) << i + 1;
      EXPECT_NEAR(v[4], sdefb[i], 1e-6) << i + 1;
      EXPECT_NEAR(v[5], kBech[i], 1e-6) << i + 1;
      EXPECT_NEAR(v[6], kMove[i], 1e-6) << i + 1;
      total += sdef;
      flux += k.sdefc[i];
      change += sdefv[i];
      bed += sdefb[i];
      printed += v[1];
    }
    // The total defect is the sum of the sdef column, within the rounding of its six decimals.
    EXPECT_NEAR(After(p.tail, "Total defect: "), printed, 3 * 0.5e-6 + 0.5e-6);
    EXPECT_NEAR(After(p.tail, "Total defect: "), total, 1e-6);
    EXPECT_NEAR(After(p.tail, "Flux defect: "), flux, 1e-6);
    EXPECT_NEAR(After(p.tail, "Time change: "), change, 1e-6);
    EXPECT_NEAR(After(p.tail, "Bed change: "), bed, 1e-6);
  }
}

// delta = lowest movable level + stack thickness - bed level: -0.25, 0.5, -0.5. The mean of
// |delta| is 1.25 / 3; columns 2 and 3 tie on |delta| and the first keeps the maximum.
// Bed fluxes with F 11 = 2: up 0.006 x 2 x 2 s = 0.024 kg; down 0.006 x 0.01 m/s x 2 m2 x 2 x
// 1000 x 2 s = 0.48 kg.
TEST_F(ProfilesTest, DeltaAndBedFluxLines) {
  Build(3, kQ);
  WriteProfiles();
  const std::string tail = ReadProfiles().tail;
  EXPECT_EQ(tail.substr(0, tail.find('\n') + 1), "Deltasum = 0.416667, deltamax[2] = 0.500000\n");
  EXPECT_EQ(tail.substr(tail.rfind("Bupflux")), "Bupflux = 0.024000 kg, downflux = 0.480000 kg, difference: 0.456000 kg.\n");
}

// A block of one cross-section: one line, carrying the inflow and the outflow mass.
TEST_F(ProfilesTest, OneCrossSectionCarriesInflowAndOutflow) {
  Build(1, 0.0);
  Cconc[1][g_.Cell(1, 1, 1)] = Cconc[1][g_.Cell(1, 1, 2)] = 0.0;
  Csourcem[1][g_.Cell(1, 1, 1)] = Csourcem[1][g_.Cell(1, 1, 2)] = 0.0;
  Bbedchange[1][BedCellOf[1][1]] = 0.0;
  WriteProfiles();
  const Profiles p = ReadProfiles();
  ASSERT_EQ(p.lines.size(), 1u);
  EXPECT_NEAR(p.lines[0][2], 5.0 - 1.0, 1e-9);
  EXPECT_NEAR(p.lines[0][1], -4.0, 1e-9);
  EXPECT_NE(p.tail.find("Total defect: -4.000000 kg"), std::string::npos) << p.tail;
}

// The file is rewritten at every call: it holds the latest state only.
TEST_F(ProfilesTest, RewrittenAtEveryCall) {
  Build(3, kQ);
  WriteProfiles();
  stimet = 12.5;
  Bedmove[BedCellOf[1][1]] = 0.5;
  WriteProfiles();
  const std::string text = ReadFile("profiles");
  EXPECT_EQ(text.find("time = 10.5"), std::string::npos);
  EXPECT_NE(text.find("time = 12.500000 sec"), std::string::npos);
  const Profiles p = ReadProfiles();
  ASSERT_EQ(p.lines.size(), 3u);
  EXPECT_NEAR(p.lines[0][6], 0.5, 1e-9);
}

// With F 277 2 each cross-section's defect is kept in its bed cell for the next step.
TEST_F(ProfilesTest, InflowOptionTwoKeepsTheDefectPerBedCell) {
  Build(3, kQ);
  std::vector<double> defect(NoBedCells + 1, -99.0);
  Bdefect = defect.data();
  F277Option = 2;
  WriteProfiles();
  const Profiles p = ReadProfiles();
  for (int i = 1; i <= 3; ++i) EXPECT_NEAR(Bdefect[BedCellOf[i][1]], p.lines[i - 1][1], 1e-6) << i;
  F277Option = 0;
  Bedmove[BedCellOf[1][1]] = 0.0;
  Bdefect[BedCellOf[1][1]] = -99.0;
  WriteProfiles();
  EXPECT_EQ(Bdefect[BedCellOf[1][1]], -99.0);
}

// A steady computation's step of 1e-20 s: the flux and bed-flux terms vanish, nothing is
// written that is not a number.
TEST_F(ProfilesTest, SteadyStepWritesFiniteNumbers) {
  Build(3, kQ);
  TimeStep = 1e-20;
  for (int c = g_.firstcell; c <= g_.lastcell; ++c) Csourcem[1][c] = 1e20 * Cconc[1][c] * Cvolume[c] * 1000.0;
  WriteProfiles();
  const Profiles p = ReadProfiles();
  ASSERT_EQ(p.lines.size(), 3u);
  EXPECT_NEAR(p.lines[1][2], 0.0, 1e-12);
  for (const auto& v : p.lines)
    for (double x : v) EXPECT_TRUE(std::isfinite(x));
  EXPECT_EQ(p.tail.find("nan"), std::string::npos);
  EXPECT_EQ(TestLog().find("not finite"), std::string::npos);
}

// A concentration that is not a number is written as 0 with one warning.
TEST_F(ProfilesTest, NotANumberIsNeverWritten) {
  Build(3, kQ);
  Cconc[1][g_.Cell(2, 1, 1)] = NAN;
  WriteProfiles();
  const std::string text = ReadFile("profiles");
  EXPECT_EQ(text.find("nan"), std::string::npos) << text;
  EXPECT_NE(TestLog().find("were written as 0 in the file 'profiles'"), std::string::npos);
}

using ProfilesDeathTest = ProfilesTest;

TEST_F(ProfilesDeathTest, FileThatCannotBeOpenedEndsWithMinusFive) {
  Build(3, kQ);
  ASSERT_EQ(mkdir("profiles", 0700), 0);
  EXPECT_EXIT(
      {
        SetEndProcessHook(ShowLog);
        WriteProfiles();
      },
      ::testing::ExitedWithCode(ExitStatus(-5)), "Can not open profiles file\n\n");
}

}  // namespace
