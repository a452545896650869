// The water-quality components task (letter C) on the 4 x 3 channel: one set of coefficients,
// the central coefficient without relaxation (plus the storage of a transient run), and a
// case with a constituent run to its end.
#include <gtest/gtest.h>

#include <string>

#include "common/batch.h"
#include "common/channel_case.h"
#include "control/params.h"
#include "flow/components.h"
#include "flow/flow_state.h"
#include "grid/grid_fixture.h"
#include "grid/read_unstruc.h"
#include "model/arrays.h"
#include "model/cells.h"
#include "model/counts.h"
#include "model/runstate.h"
#include "solver/active_range.h"

namespace {

class Components : public GridCase, public ::testing::WithParamInterface<double> {};

// Cap is the neighbour sum, with the water surface closed (Cat 0 in the top cells), plus
// 1000 V / dt in a transient run; without components no "Loop0" status.
TEST_P(Components, CentralCoefficientIsTheNeighbourSum) {
  const double dt = GetParam();
  const ChannelCase ch = FourByThreeChannel();
  std::string extra = "F 2 UC\n";
  if (dt > 0.0) extra += "F 33 " + std::to_string(dt) + " 1\n";
  Load(ChannelControl(ch, extra), {{"unstruc", ChannelUnstruc(ch)}});
  ASSERT_EQ(ReadUnstructure(), 0);
  SetActiveRange();
  FluxesInitialised = 0;
  SetStatusText("before");
  ComputeComponents();
  EXPECT_NE(Log().find("Started components\n"), std::string::npos);
  EXPECT_EQ(GetStatusText(), "before");
  EXPECT_EQ(FluxesInitialised, 1);
  int tops = 0;
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellt[c] == 0) {
      EXPECT_EQ(Cat[c], 0.0) << c;
      ++tops;
    }
    const double sum = Cae[c] + Caw[c] + Can[c] + Cas[c] + Cat[c] + Cab[c];
    EXPECT_GT(sum, 0.0) << c;
    EXPECT_NEAR(Cap[c], sum + (dt > 0.0 ? 1000.0 * Cvolume[c] / dt : 0.0), 1e-12 * Cap[c]) << c;
  }
  EXPECT_EQ(tops, 12);
}

INSTANTIATE_TEST_SUITE_P(Flow, Components, ::testing::Values(0.0, 5.0));

// A case with a constituent: its sources are part of the build, the task runs to its end.
TEST(ComponentsRun, ConstituentRunsToItsEnd) {
  const ChannelCase ch = FourByThreeChannel();
  std::string dir = MakeTempCase("components");
  WriteFile(dir + "/unstruc", ChannelUnstruc(ch));
  WriteFile(dir + "/control", ChannelControl(ch, "F 2 UCX\nF 50 1\n"));
  EXPECT_EQ(RunBatch(dir), 0);
  const std::string log = ReadFile(dir + "/boogie");
  EXPECT_NE(log.find("Started components\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("not available in this build"), std::string::npos) << log;
}

}  // namespace
