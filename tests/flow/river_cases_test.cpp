// Rigid-lid flows on grids of the default generator over river-like beds, with the solver
// settings the example case ships: a bed that falls 1.5 m over one grid step and a reach
// with dry banks and a side embayment (thin cells where the bed meets the water surface,
// one-cell columns at the banks, a recirculation in the embayment); the embayment also with
// the data sets' own settings, where the dead-end cells at its corners lose water through
// every face in the early iterations (their velocities ran away while the central
// coefficient left that outflow out); a stretch of a meander with the data sets' own settings,
// whose one-cell dead-end columns at the dry banks turned their velocities every two to four
// iterations while they were relaxed by 0.8. Each converges, and every cross-section between
// the columns carries the inflow within 0.1 %. The meander also runs in korvu-batch with
// either setting: both reach the same flow. A reservoir whose bed rises over one grid step to a
// shallow crest converges with both settings; a pool that deepens from 1 m to 8 m converges
// with the example's K lines, whose block correction it needs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "common/batch.h"
#include "common/channel_case.h"
#include "flow/driver_state.h"
#include "flow/section_helpers.h"
#include "grid/grid_fixture.h"
#include "gridgen/gridgen.h"
#include "model/blocks.h"
#include "model/counts.h"
#include "model/groups.h"
#include "model/runstate.h"

namespace {

constexpr double kWater = 10.0;

// The K lines of the example case's control.
std::string ShippedKLines() {
  std::ifstream in(std::string(KORVU_SOURCE_DIR) + "/cases/channel/control");
  std::string line, lines;
  while (std::getline(in, line))
    if (line.rfind("K 3 ", 0) == 0 || line.rfind("K 4 ", 0) == 0 || line.rfind("K 5 ", 0) == 0) lines += line + "\n";
  return lines;
}

struct River {
  const char* name;
  int ni, nj;       // grid points along and across the flow
  double dx, dy;    // their spacing (m)
  int levels;       // G 1 third value
  double q;         // discharge (m3/s)
  std::function<double(double x, double y)> depth;  // below the water surface; negative is dry
  bool shipped = true;  // the example's K lines; false: the data sets' defaults
  // Where grid point (x, y) lies (x along the grid lines i, y along j); x, y itself when empty.
  std::function<void(double x, double y, double* px, double* py)> place = {};
  const char* extra = "";  // control lines after the K lines
};

void PrintTo(const River& r, std::ostream* os) { *os << r.name; }

std::string Koosurf(const River& r) {
  std::string text;
  char line[160];
  for (int i = 1; i <= r.ni; ++i)
    for (int j = 1; j <= r.nj; ++j) {
      const double x = (i - 1) * r.dx, y = (j - 1) * r.dy;
      double px = x, py = y;
      if (r.place) r.place(x, y, &px, &py);
      std::snprintf(line, sizeof line, "%d %d %.6f %.6f %.6f %.6f\n", i, j, px, py, kWater - r.depth(x, y), kWater);
      text += line;
    }
  return text;
}

// Rigid lid, default grid generator, the discharge in through the first grid line of i and
// out through the last; K 1 3000.
std::string Control(const River& r) {
  char head[200];
  std::snprintf(head, sizeof head, "T %s\nG 1 %d %d %d 1\nF 2 YW\nF 314 1 1\nF 237 1 %.3f\nF 237 2 %.3f\nK 1 3000\n",
                r.name, r.ni + 2, r.nj + 2, r.levels, r.q, r.q);
  return head + (r.shipped ? ShippedKLines() : std::string()) + r.extra;
}

class RiverFlow : public GridCase, public ::testing::WithParamInterface<River> {};

TEST_P(RiverFlow, ConvergesAndEverySectionCarriesTheDischarge) {
  const River& r = GetParam();
  Load(Control(r), {{"koosurf", Koosurf(r)}});
  ReadKoosurf();
  ASSERT_EQ(Unstructure(), 1);
  ASSERT_GT(NoCells, 0);
  RunSteadyFlowFromRest();
  ASSERT_EQ(FlowStopReason, kFlowStopConverged) << Tail(dir_ + "/boogie", 2000);

  // Section discharge: the east faces of the cells of the columns of grid line i.
  const BlockRecord& b = BlockTable[1];
  const double q = 1000.0 * r.q;  // kg/s
  double worst = 0.0;
  for (int i = b.istart; i < b.iend; ++i) {
    const double sum = SectionFlux(i);
    EXPECT_NEAR(sum, q, 1e-3 * q) << r.name << " line " << i;
    worst = std::fmax(worst, std::fabs(sum / q - 1.0));
  }
  std::printf("%s: %d cells, %d iterations, sections within %.1e of the inflow\n", r.name, NoCells, Iter.load(), worst);
}

// 1 m deep at the inflow and 3 m at x = 30 m, then the bed rises over one grid step to a
// crest 0.6 m below the surface. The default generator collapses the layers of the column over
// the face to the crest's cells; the pressure falls onto the crest inside one cell. The
// Rhie-Chow term beside it was larger than the flux it corrects and turned with the fluxes:
// both settings ended in a two-iteration cycle (after 3 000 iterations largest residual 0.84
// with the defaults, 0.92 with the shipped settings) before that term was under-relaxed in
// steady runs.
double SteepDamDepth(double x, double) { return x <= 30.0 ? 1.0 + 2.0 * x / 30.0 : 0.6; }

// 1 m deep at the inflow, deepening evenly to 8 m at the outflow 100 m downstream, 12 m
// wide. The flow slows from 0.8 to 0.1 m/s. The velocities the momentum equations give
// carry more water into the middle of the pool than continuity lets through, and the error
// is the same sign across every section: a wave as long as the pool in the pressure
// correction, which its point sweeps hardly reduce (each iteration leaves 82 to 99 % of the
// section sums of the mass imbalance). The data sets' defaults, which have no block
// correction, stall here (largest residual 3.4 after 20 000 iterations); the example's K
// lines converge it since the block correction carries that wave.
double DeepeningPoolDepth(double x, double) { return 1.0 + 7.0 * x / 100.0; }

// 1.5 m deep, dry beyond y = 7.5 m except in an embayment 15 m long that reaches to
// y = 13.5 m; the banks rise over 3 m.
double EmbaymentDepth(double x, double y) {
  const double wet_to = (x >= 20.0 && x <= 35.0) ? 13.5 : 7.5;
  return y <= wet_to - 1.5 ? 1.5 : 1.5 - 2.0 * (y - wet_to + 1.5) / 3.0;
}

// A stretch of a sine-shaped meander (amplitude 12 m, wave length 120 m) from 42.5 m to 82.5 m
// along its centre line, 24 m wide: 1.5 m deep over the middle 12 m, the banks rising to dry
// land beyond 10.5 m from the centre, and on the inner side of the bend a point bar that dries
// near the bank. The grid lines across the flow follow the normals of the centre line.
constexpr double kMeanderStart = 42.5, kMeanderHalfWidth = 12.0;
constexpr double kPi = 3.14159265358979323846;
double MeanderPhase(double x) { return 2.0 * kPi * (x + kMeanderStart) / 120.0; }
double MeanderDepth(double x, double y) {
  const double n = y - kMeanderHalfWidth, a = std::fabs(n);
  const double curvature = -std::sin(MeanderPhase(x));  // positive where the bend turns left
  double depth = a <= 6.0 ? 1.5 : 1.5 - 2.0 * (a - 6.0) / 6.0;
  if (n * curvature > 0.0) depth -= 2.2 * std::fabs(curvature) * a / 12.0;
  return depth;
}
void MeanderPlace(double x, double y, double* px, double* py) {
  const double slope = 12.0 * 2.0 * kPi / 120.0 * std::cos(MeanderPhase(x));
  const double norm = std::hypot(1.0, slope), n = y - kMeanderHalfWidth;
  *px = x + kMeanderStart - n * slope / norm;
  *py = 12.0 * std::sin(MeanderPhase(x)) + n / norm;
}
const River kMeander{"meander_defaults", 17, 13, 2.5, 2.0, 2, 8.0, MeanderDepth, false, MeanderPlace};

INSTANTIATE_TEST_SUITE_P(
    Rivers, RiverFlow,
    ::testing::Values(
        // 1 m deep, falling to 2.5 m between x = 16 and 18 m.
        River{"step", 21, 7, 2.0, 1.5, 9, 3.0, [](double x, double) { return x <= 16.0 ? 1.0 : 2.5; }},
        River{"embayment", 25, 11, 2.5, 1.5, 8, 4.0, EmbaymentDepth},
        // Diverged at iteration 444 before the net outflow entered the central coefficient.
        River{"embayment_defaults", 25, 11, 2.5, 1.5, 8, 4.0, EmbaymentDepth, false},
        // 172 cells. Stalled (largest residual 1.4e-2 after 20 000 iterations) while the
        // dead-end columns were relaxed like every other cell.
        kMeander,
        River{"steep_dam", 9, 3, 5.0, 3.0, 8, 2.0, SteepDamDepth},
        River{"steep_dam_defaults", 9, 3, 5.0, 3.0, 8, 2.0, SteepDamDepth, false},
        // 488 cells.
        River{"deepening_pool", 21, 5, 5.0, 3.0, 10, 10.0, DeepeningPoolDepth}),
    [](const ::testing::TestParamInfo<River>& info) { return std::string(info.param.name); });

// The lines for straight reaches (cases/channel/straight_reach: velocities 0.9, k 0.85,
// epsilon 0.7, the block correction of the pressure) on the meander. Its one-cell dead-end
// columns at the dry banks take their velocities relaxed by 0.5; while their k and epsilon were
// relaxed by the run's 0.85 and 0.7, k and epsilon of nine cells there alternated between two
// states (the largest swing in the one-cell column i = 9, j = 13, epsilon 1.1e-5 and 4.2e-5)
// and the run was not converged after 3 000 iterations.
constexpr const char* kStraightReachLines = "K 5 0 0 0 1 0 0\nK 3 0.9 0.9 0.9 0.2 0.85 0.7\n";

INSTANTIATE_TEST_SUITE_P(
    StraightReachLines, RiverFlow,
    ::testing::Values(River{"meander_fast", 17, 13, 2.5, 2.0, 2, 8.0, MeanderDepth, false, MeanderPlace,
                            kStraightReachLines}),
    [](const ::testing::TestParamInfo<River>& info) { return std::string(info.param.name); });

// Multi-neighbour columns (F 137 1), the data sets' defaults, K 1 4000. Each converges, and
// every section carries the inflow within 0.1 %:
// - the first 50 m of a reach 28 m wide with dry banks and a dry island (top 0.4 m above the
//   water) in the middle of its width. At the island's flank two columns meet along a side
//   whose two grid points are dry: a side on the water surface, without height. While the
//   columns were joined across it, a 2 cm top cell beside it took its pressure gradient from
//   the cell across that wall, lost water through every face and ended the run at iteration
//   20 ("Error 2, Cap(..) = 0").
// - the first 50 m of a meander (the river case's bend), where a one-cell column at the bank
//   of the inflow line turns the inflow into the deep column beside it through six listed
//   cells. The p' coefficient of each listed face took the face's own area for both cells,
//   a sixth of the side the one-cell column's velocity is corrected over: p' went six times
//   too far, the column's velocity changed sign every iteration with growing swings, and the
//   run diverged at iteration 122.
double IslandDepth(double x, double y) {
  const double a = std::fabs(y - 14.0);
  const double bank = a <= 9.0 ? 1.2 : 1.2 - 1.6 * (a - 9.0) / 4.0;
  const double r = std::hypot((x - 50.0) / 12.0, (y - 14.0) / 3.5);
  return std::fmin(bank, -0.4 + 1.6 * std::fmax(0.0, r - 0.6));
}
// The river case's meander from its start (x = 0), 24 m wide, on grid lines along the normals.
double BendDepth(double x, double y) {
  const double n = y - kMeanderHalfWidth, a = std::fabs(n);
  const double curvature = -std::sin(2.0 * kPi * x / 120.0);
  double depth = a <= 6.0 ? 1.5 : 1.5 - 2.0 * (a - 6.0) / 6.0;
  if (n * curvature > 0.0) depth -= 2.2 * std::fabs(curvature) * a / 12.0;
  return depth;
}
void BendPlace(double x, double y, double* px, double* py) {
  const double slope = 12.0 * 2.0 * kPi / 120.0 * std::cos(2.0 * kPi * x / 120.0);
  const double norm = std::hypot(1.0, slope), n = y - kMeanderHalfWidth;
  *px = x - n * slope / norm;
  *py = 12.0 * std::sin(2.0 * kPi * x / 120.0) + n / norm;
}

INSTANTIATE_TEST_SUITE_P(
    MultiNeighbour, RiverFlow,
    ::testing::Values(
        River{"island_flank", 21, 15, 2.5, 2.0, 8, 8.0, IslandDepth, false, {}, "F 137 1\nK 1 4000\n"},
        River{"bend_inflow", 21, 13, 2.5, 2.0, 9, 8.0, BendDepth, false, BendPlace, "F 137 1\nK 1 4000\n"}),
    [](const ::testing::TestParamInfo<River>& info) { return std::string(info.param.name); });

// The meander in fresh korvu-batch runs, relaxed as the data sets' defaults say (velocities
// 0.8, the dead-end cells 0.5) and with the example's K lines (0.5 everywhere and the block
// correction): both converge, and to the same flow, since relaxation does not move a converged
// solution. Stopped at a largest residual of 1e-3 after 51 and 73 iterations, the two differ
// by up to 0.6 % of the mean speed (in the slow dead-end corner at the first cell); every
// cell's velocity within 1 % of the mean speed.
TEST(RiverBatch, MeanderReachesTheSameFlowWithEitherSettings) {
  std::vector<std::vector<double>> cells[2];
  for (int k = 0; k < 2; ++k) {
    River r = kMeander;
    r.shipped = k == 1;
    const std::string dir = MakeTempCase(k ? "meander_shipped" : "meander_defaults");
    WriteFile(dir + "/control", Control(r));
    WriteFile(dir + "/koosurf", Koosurf(r));
    ASSERT_EQ(RunBatch(dir), 0) << Tail(dir + "/boogie", 2000);
    ASSERT_NE(ReadFile(dir + "/boogie").find("Solution converged"), std::string::npos) << Tail(dir + "/boogie", 2000);
    cells[k] = ResultCells(dir + "/result.end");
  }
  ASSERT_EQ(cells[0].size(), cells[1].size());
  ASSERT_GT(cells[0].size(), 100u);
  double mean = 0.0;
  for (const auto& v : cells[1]) mean += std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  mean /= static_cast<double>(cells[1].size());
  for (size_t c = 0; c < cells[0].size(); ++c)
    for (int m = 0; m < 3; ++m) EXPECT_NEAR(cells[0][c][m], cells[1][c][m], 1e-2 * mean) << "cell " << c + 1 << " component " << m;
}

// The steep dam face above, stopped by its iteration count after 40 iterations with the
// shipped settings: the log names the cell of the largest residual, which lies in the column
// over the face (between the grid points at x = 30 and 35 m, column i = 8), where the layer
// faces incline up to the 25.6 degrees of the bed (2.4 m over 5 m) and every side face
// towards the crest is lower than the one away from it.
TEST(SteepDamFace, StoppedRunNamesTheCellAtTheFace) {
  const River r{"steep_dam", 9, 3, 5.0, 3.0, 8, 2.0, SteepDamDepth};
  const std::string dir = MakeTempCase("steep_dam_stopped");
  WriteFile(dir + "/koosurf", Koosurf(r));
  char head[200];
  std::snprintf(head, sizeof head, "T %s\nG 1 %d %d %d 1\nF 2 YWX\nF 314 1 1\nF 237 1 %.3f\nF 237 2 %.3f\nK 1 40\n", r.name,
                r.ni + 2, r.nj + 2, r.levels, r.q, r.q);
  WriteFile(dir + "/control", head + ShippedKLines());
  EXPECT_EQ(RunBatch(dir), 0);
  const std::string log_name = dir + "/boogie";
  const std::string log = ReadFile(log_name);
  ASSERT_NE(log.find("Solution not converged after 40 iterations, largest residual "), std::string::npos)
      << Tail(log_name, 1500);
  EXPECT_TRUE(FileExists(dir + "/result.end"));

  const size_t at = log.find("Largest residual of the ");
  ASSERT_NE(at, std::string::npos) << Tail(log_name, 1500);
  const size_t in = log.find(" equation in cell ", at);
  ASSERT_NE(in, std::string::npos);
  int cell = 0, i = 0, j = 0, layer = 0, cells = 0;
  ASSERT_EQ(std::sscanf(log.c_str() + in, " equation in cell %d (column i=%d, j=%d, cell %d of %d from the bed)", &cell, &i,
                        &j, &layer, &cells),
            5)
      << log.substr(at, 300);
  EXPECT_EQ(i, 8);
  EXPECT_GE(j, 2);
  EXPECT_LE(j, 3);
  EXPECT_GE(layer, 1);
  EXPECT_LE(layer, cells);

  int nb[6];
  const size_t nl = log.find("Neighbour cells (wsentb): ", at);
  ASSERT_NE(nl, std::string::npos);
  ASSERT_EQ(std::sscanf(log.c_str() + nl, "Neighbour cells (wsentb): %d %d %d %d %d %d", &nb[0], &nb[1], &nb[2], &nb[3],
                        &nb[4], &nb[5]),
            6);
  EXPECT_EQ(nb[5] == 0, layer == 1);     // a bottom cell has no cell below
  EXPECT_EQ(nb[4] == 0, layer == cells);  // a top cell none above
  double aw, as, ae, an;
  const size_t al = log.find("Neighbour areas (wsen): ", at);
  ASSERT_NE(al, std::string::npos);
  ASSERT_EQ(std::sscanf(log.c_str() + al, "Neighbour areas (wsen): %lf %lf %lf %lf", &aw, &as, &ae, &an), 4);
  EXPECT_LT(ae, aw);  // the face towards the crest is the lower one

  double height, volume, bottom, top;
  const size_t gl = log.find("Cell height ", at);
  ASSERT_NE(gl, std::string::npos);
  ASSERT_EQ(std::sscanf(log.c_str() + gl, "Cell height %lf m, volume %lf m3, bottom and top faces inclined at %lf and %lf",
                        &height, &volume, &bottom, &top),
            4);
  const double bed = std::atan(2.4 / 5.0) * 180.0 / M_PI;  // 25.64 degrees
  EXPECT_GT(bottom, 0.0);
  EXPECT_LE(bottom, bed + 0.05);
  if (layer == 1) {
    EXPECT_NEAR(bottom, bed, 0.05);
  }
  EXPECT_LE(top, bottom);  // the layers flatten towards the surface
}

}  // namespace
