// The example channel (40 m x 4 m x 0.4 m, 80 x 8 x 10 cells, 0.8 m3/s, frictionless side
// walls) with vegetation of 0.1 per metre over the whole depth (A records, F 115 = 1): the
// drag 1/2 rho P U^2 per unit volume holds the flow back, so in the developed part the
// pressure falls by 1/2 rho P <U^2> + tau_b / h per metre. The same channel with vegetation,
// area drag and roughness-layer drag on four threads keeps its serial solution.
#include <gtest/gtest.h>
#include <omp.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "common/channel_case.h"
#include "control/params.h"
#include "flow/driver.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
#include "grid/grid_fixture.h"
#include "grid/read_unstruc.h"
#include "model/cells.h"
#include "model/log.h"
#include "model/counts.h"
#include "model/runstate.h"
#include "solver/active_range.h"

namespace {

constexpr int kNx = 80, kNy = 8, kNz = 10;
constexpr double kDx = 0.5, kDepth = 0.4, kQ = 0.8, kP = 0.1;
constexpr int kFromColumn = 40, kToColumn = 71;  // developed part, x = 20 .. 36 m

ChannelCase Channel() {
  ChannelCase c;
  c.nx = kNx;
  c.ny = kNy;
  c.nz = kNz;
  c.dx = kDx;
  c.dy = 0.5;
  c.depth = kDepth;
  c.discharge = kQ * 1000.0;
  return c;
}
int CellAt(int ci, int cj, int k) { return (cj * kNx + ci) * kNz + k; }

// A records of value P from below the bed to above the surface, every column.
std::string Vegdata() {
  std::string v = "U 1 2 1\n";
  char line[64];
  for (int i = 2; i <= kNx + 1; ++i)
    for (int j = 2; j <= kNy + 1; ++j) {
      std::snprintf(line, sizeof line, "A %d %d -1 1 %g %g\n", i, j, kP, kP);
      v += line;
    }
  return v;
}

// In the developed part: the pressure fall per metre against 1/2 rho P <U^2> + tau_b / h.
void ExpectDragBalance() {
  // Least-squares slope of the section-mean pressure, and the section means of U^2 and of
  // the bed shear 300 k.
  double sx = 0, sp = 0, sxx = 0, sxp = 0, u2 = 0, tau = 0;
  int m = 0, ncell = 0, nbed = 0;
  for (int ci = kFromColumn; ci <= kToColumn; ++ci) {
    double pm = 0.0;
    for (int cj = 0; cj < kNy; ++cj) {
      tau += 300.0 * Ckinen[CellAt(ci, cj, 1)];
      ++nbed;
      for (int k = 1; k <= kNz; ++k) {
        const int c = CellAt(ci, cj, k);
        pm += Cpres[c];
        u2 += Cxvel[c] * Cxvel[c];
        ++ncell;
      }
    }
    pm /= kNy * kNz;
    const double x = (ci + 0.5) * kDx;
    sx += x;
    sp += pm;
    sxx += x * x;
    sxp += x * pm;
    ++m;
  }
  const double fall = -(m * sxp - sx * sp) / (m * sxx - sx * sx);
  u2 /= ncell;
  tau /= nbed;
  const double drag = 0.5 * 1000.0 * kP * u2, expected = drag + tau / kDepth;
  EXPECT_NEAR(fall, expected, 0.05 * expected);
  EXPECT_NEAR(drag, 12.5, 0.5);  // <U^2> near (0.5 m/s)^2
  std::printf("vegetated channel: %d iterations, dp/dx %.4f Pa/m, drag %.4f + bed %.4f = %.4f Pa/m\n", Iter.load(),
              fall, drag, tau / kDepth, expected);
}

class VegetatedChannel : public GridCase {
 protected:
  void Run(const std::string& extra, bool converge) {
    Load(ChannelControl(Channel(), "F 2 UW\nF 70 1\nF 115 1\nF 201 1 2 1\n" + extra),
         {{"unstruc", ChannelUnstruc(Channel())}, {"vegdata", Vegdata()}});
    ASSERT_EQ(ReadUnstructure(), 0) << Log();
    RunSteadyFlowFromRest();
    if (converge) {
      ASSERT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
    }
    EXPECT_EQ(ErrorBreak.load(), 0);
  }
  // More outer steps from the fields in memory, on `threads` threads (0: serial), to
  // convergence.
  void Continue(int threads, int steps) {
    NoThreads = threads;
    omp_set_num_threads(threads > 0 ? threads : 1);
    omp_set_dynamic(0);
    iterGlobalMax = steps;
    Iter = 0;
    ErrorBreak = 0;
    LogTruncate();
    WaterSolveMultiblock();
    ASSERT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
    EXPECT_EQ(ErrorBreak.load(), 0);
  }
  void TearDown() override {
    NoThreads = 0;
    omp_set_num_threads(1);
    G22Count = 0;
    F189Option = 0;
    GridCase::TearDown();
  }
};

// The drag balance of the converged serial run. From that state the same case on four threads stays where it is: the
// threaded assembly adds the same terms. Then the same with a G 22 drag band and
// roughness-layer drag (ks 0.1 m) switched on and converged again.
TEST_F(VegetatedChannel, DragBalanceAndFourThreads) {
  Run("K 1 12000\n", true);
  ExpectDragBalance();
  for (int options = 0; options <= 1; ++options) {
    if (options == 1) {
      G22Count = 1;
      G22Records[1] = G22Record{30, 50, 3, 6, 0.0, 0.2, 0.3};
      F189Option = 1;
      F189_2 = 0.5;
      Roughness = 0.1;
      Continue(0, 12000);
    }
    const std::vector<double> serial(Cxvel, Cxvel + NoCells + 1);
    double mean = 0.0;
    for (int c = 1; c <= NoCells; ++c) mean += serial[c];
    mean /= NoCells;
    ASSERT_GT(mean, 0.4);
    Continue(4, 300);
    for (int c = 1; c <= NoCells; ++c) ASSERT_NEAR(Cxvel[c], serial[c], 1e-3 * mean) << "options " << options << " cell " << c;
    std::printf("four threads from the serial state%s: %d outer steps\n", options ? " with drag band and roughness layer" : "",
                Iter.load());
  }
}

}  // namespace
