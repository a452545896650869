#include "flow/flow_thread.h"

#include "control/params.h"
#include "control/timei.h"
#include "flow/alternative_drivers.h"
#include "flow/driver.h"
#include "flow/driver_state.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"

namespace {

[[noreturn]] void DriverNotAvailable(int dataset) {
  Log("The water-flow driver chosen by F %d is not available in this build\n", dataset);
  EndProcess(1);
}

}  // namespace

void RunChosenWaterFlowDriver(bool consider_f328) {
  if (consider_f328 && F328Option == 1) {
    WaterSolveNew();
    return;
  }
  if (F170Option >= 1) {
    watersolve_fast();
    return;
  }
  if (Hydrostatic == 0 && NoGridLevels == 0) {
    WaterSolveMultiblock();
    return;
  }
  if (NoGridLevels >= 1) DriverNotAvailable(152);
  if (Hydrostatic == 1 || Hydrostatic == 3) DriverNotAvailable(68);
  // No driver belongs to the other F 68 values: the flow is left as it is and the run goes on.
  Log("No water-flow driver for F 68 = %d: the water flow is not computed\n", Hydrostatic);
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
