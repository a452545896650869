#include "flow/flow_thread.h"

#include "control/params.h"
#include "control/timei.h"
#include "flow/alternative_drivers.h"
#include "flow/depth_averaged.h"
#include "flow/grid_level_driver.h"
#include "flow/driver.h"
#include "flow/driver_state.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"

int RunChosenWaterFlowDriver(bool consider_f328) {
  if (consider_f328 && F328Option == 1) {
    WaterSolveNew();
    return 0;
  }
  if (F170Option >= 1) {
    watersolve_fast();
    return 0;
  }
  if (Hydrostatic == 0 && NoGridLevels == 0) {
    WaterSolveMultiblock();
    return 0;
  }
  if (NoGridLevels >= 1) {
    WaterSolveLevels();
    return 0;
  }
  if (Hydrostatic == 1) {
    WaterSolve2DHystat();
    return 0;
  }
  if (Hydrostatic == 3) {
    WaterSolve2D();
    return 0;
  }
  Log("No water-flow driver for F 68 = %d: the water flow is not computed\n", Hydrostatic);
  return 1;
}

void ComputeWaterFlowThread() {
  if (TimeStep > 1e-8 && ReadTimei() > 0) {
    ComputingFlag = 0;
    return;
  }
  if (FlagTSC != 0) {
    Log("Error in control file: Remove the F 37 data set when computing the water flow only\n");
    EndProcess(-7);
  }
  ComputingFlag = 1;
  RunChosenWaterFlowDriver(false);
  ComputingFlag = 0;
}

int WaterFlowExitCode() {
  if (FlowStopReason == kFlowStopDiverged) return -1;
  if (FlowStopReason == kFlowStopContinuity) return 1;
  return 0;
}
