// The multigrid levels of F 168 on the example channel (80 x 8 x 10 cells): the driver builds
// them at its start, and as long as no K 5 correction uses them they change nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "common/channel_case.h"
#include "control/params.h"
#include "flow/driver.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
#include "grid/grid_fixture.h"
#include "grid/read_unstruc.h"
#include "model/arrays.h"
#include "model/runstate.h"
#include "solver/active_range.h"

namespace {

ChannelCase Channel() {
  ChannelCase c;
  c.nx = 80;
  c.ny = 8;
  c.nz = 10;
  c.dx = 0.5;
  c.dy = 0.5;
  c.depth = 0.4;
  c.discharge = 800.0;
  return c;
}

struct Fields {
  std::vector<double> u, v, w, p, k, e;
};

class MultigridChannel : public GridCase {
 protected:
  // 150 outer iterations of the default driver; the fields it leaves.
  Fields Run(const std::string& extra) {
    Load(ChannelControl(Channel(), "F 2 UW\nK 1 150\nF 70 1\nW 1 50\n" + extra), {{"unstruc", ChannelUnstruc(Channel())}});
    EXPECT_EQ(ReadUnstructure(), 0) << Log();
    RunSteadyFlowFromRest();
    Fields f;
    for (auto [to, from] : {std::pair{&f.u, Cxvel}, std::pair{&f.v, Cyvel}, std::pair{&f.w, Czvel},
                            std::pair{&f.p, Cpres}, std::pair{&f.k, Ckinen}, std::pair{&f.e, Cepsilon}})
      to->assign(from + 1, from + NoCells + 1);
    return f;
  }
};

double Largest(const std::vector<double>& a) {
  double m = 0.0;
  for (double x : a) m = std::max(m, std::fabs(x));
  return m;
}

}  // namespace

TEST_F(MultigridChannel, LevelsAloneChangeNothing) {
  const Fields plain = Run("");
  const Fields levels = Run("F 168 2\n");
  // e = 81 columns: (int) ln 81 + 3 = 7 levels of 640, 160, 40, 10, 5 and 3 cells.
  EXPECT_EQ(NoMultigridLevels, 7);
  EXPECT_EQ(NoCells, 6400);
  const int sizes[8] = {0, 0, 640, 160, 40, 10, 5, 3};
  int next = 6401;
  for (int level = 2; level <= 7; ++level) {
    const BlockRecord& r = BlockTable[NoBlocks + level - 1];
    EXPECT_EQ(r.appendkind, 2);
    EXPECT_EQ(r.gridlevel, level);
    EXPECT_EQ(r.firstcell, next);
    EXPECT_EQ(r.lastcell - r.firstcell + 1, sizes[level]) << "level " << level;
    next = r.lastcell + 1;
  }
  ASSERT_EQ(plain.u.size(), levels.u.size());
  const std::pair<const std::vector<double>*, const std::vector<double>*> pairs[] = {
      {&plain.u, &levels.u}, {&plain.v, &levels.v}, {&plain.w, &levels.w},
      {&plain.p, &levels.p}, {&plain.k, &levels.k}, {&plain.e, &levels.e}};
  for (auto [a, b] : pairs) {
    const double scale = Largest(*a);
    ASSERT_GT(scale, 0.0);
    for (size_t c = 0; c < a->size(); ++c) ASSERT_NEAR((*b)[c], (*a)[c], 1e-10 * scale) << "cell " << c + 1;
  }
}
