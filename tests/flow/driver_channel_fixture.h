// The channel of 40 x 4 x 10 cells read as task U reads it and computed from rest by a chosen
// water-flow driver: the fixture of the tests that compare drivers.
#pragma once

#include <string>

#include "channel_checks.h"
#include "common/batch.h"
#include "common/channel_case.h"
#include "flow/driver_state.h"
#include "flow/flow_state.h"
#include "grid/grid_fixture.h"
#include "grid/read_unstruc.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "solver/active_range.h"

class DriverChannel : public GridCase {
 protected:
  static inline const ChannelGeometry kDriverChannel = CoarseChannel();
  // Reads the channel with the extra control lines and runs `driver` from rest to its end.
  ChannelSolution Run(const std::string& extra, void (*driver)()) {
    Load(ChannelControl(kDriverChannel.Case(), "F 2 UW\nK 1 20000\nF 70 1\n" + extra),
         {{"unstruc", ChannelUnstruc(kDriverChannel.Case())}});
    EXPECT_EQ(ReadUnstructure(), 0) << Log();
    Iter = 0;
    ErrorBreak = 0;
    FluxesInitialised = 0;
    RecomputeFluxes = 0;
    stimet = 0.0;
    CurrentGridLevel = 0;
    SetActiveRange();
    driver();
    EXPECT_NE(Log().find("Solution converged"), std::string::npos) << Tail(dir_ + "/boogie", 2000);
    EXPECT_EQ(ErrorBreak.load(), 0);
    return TakeChannel(kDriverChannel);
  }
};
