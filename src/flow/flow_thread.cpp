#include "flow/flow_thread.h"

#include "control/control_table.h"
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
#include "model/sediment_options.h"
#include "model/solver_options.h"
#include "model/surface_options.h"
#include "solver/sources.h"

namespace {

// The water-flow drivers, as far as the options they apply differ.
enum DriverKind { kDefaultDriver, kNewDriver, kFastDriver, kDepthAveragedDriver };

// An option a case can set that some drivers do not apply, and which drivers apply it.
struct DriverOption {
  const char* name;
  bool (*set)();
  bool used[4];  // by kDefaultDriver, kNewDriver, kFastDriver, kDepthAveragedDriver
};

const DriverOption kDriverOptions[] = {
    {"F 115 (vegetation)", [] { return F115Option > 0; }, {true, true, false, false}},
    {"G 22 (area drag)", [] { return G22Count > 0; }, {false, true, false, false}},
    {"F 189 (roughness-layer drag)", [] { return F189Option > 0; }, {true, false, false, false}},
    {"F 341 (shallow-face loss)", [] { return F341_1 > 0; }, {false, true, false, false}},
    {"F 413 2 (section discharge in the U equation)", [] { return F413Option == 2; }, {true, false, false, false}},
    {"F 498 (bed-form drag)", [] { return F498_1 == 1; }, {true, true, false, false}},
    {"F 67 1 (baroclinic force)", [] { return F67Option == 1 && BuoyancyOn == 0; }, {true, true, false, true}},
    {"F 52 (wind)", [] { return Wind[0] > 1e-10; }, {true, true, false, true}},
    {"F 51 (Coriolis)", [] { return CoriolisOn == 1; }, {true, true, false, true}},
    // The depth-averaged drivers move no water surface: the levels stay where the grid puts them.
    {"F 36 (free surface)", [] { return FreeSurface() && KnownSurfaceMethod(); }, {true, true, true, false}},
    // F 328 1 picks its driver before F 170, F 152 and F 68 are looked at, and F 170 before F 152
    // and F 68: a driver data set that lost to another is named, so that the run is not taken
    // for the fast or depth-averaged driver's.
    {"F 170 (fast coupled driver)", [] { return FastWaterSolver(); }, {true, false, true, true}},
    {"F 68 (depth-averaged driver)", [] { return Hydrostatic == 1 || Hydrostatic == 3; }, {false, false, false, true}},
};

// Names once in "boogie" every option the case sets that the chosen driver leaves out, so
// that a case whose vegetation or drag a driver ignores does not pass for one that has it.
void NoteUnusedOptions(DriverKind driver) {
  for (const DriverOption& o : kDriverOptions)
    if (!o.used[driver] && o.set()) LogOnce(o.name, "%s is not used by this driver\n", o.name);
}

// F 114 1 differences p + 9810 z so that a cell pressure holding the weight of the water
// (F 181 1 to 3) gives the piezometric head; any other cell pressure is that head already
// and the 9810 z is left out, so the forces are those of F 114 5. Said once, so that a case
// comparing the two does not take the equal results for a fault of the run.
void NoteSamePressureForm() {
  if (F114Option == 1 && !PressureHoldsTheWeight())
    LogOnce("F 114 1 as 5",
            "F 114 1 gives the same pressure forces as F 114 5 here: the cell pressure does not hold the weight of "
            "the water (no F 181 1 to 3), so it is the piezometric head already and no 9810 z is added to it\n");
}

}  // namespace

int RunChosenWaterFlowDriver(bool consider_f328) {
  NoteSamePressureForm();
  if (consider_f328 && F328Option == 1) {
    NoteUnusedOptions(kNewDriver);
    WaterSolveNew();
    return 0;
  }
  if (FastWaterSolver()) {
    NoteUnusedOptions(kFastDriver);
    watersolve_fast();
    return 0;
  }
  if (Hydrostatic == 0 && NoGridLevels == 0) {
    NoteUnusedOptions(kDefaultDriver);
    WaterSolveMultiblock();
    return 0;
  }
  if (NoGridLevels >= 1) {
    NoteUnusedOptions(kDefaultDriver);
    WaterSolveLevels();
    return 0;
  }
  if (Hydrostatic == 1) {
    NoteUnusedOptions(kDepthAveragedDriver);
    WaterSolve2DHystat();
    return 0;
  }
  if (Hydrostatic == 3) {
    NoteUnusedOptions(kDepthAveragedDriver);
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
  if (SedimentComputed()) {
    Log("Error in control file: Remove the F 37 data set when computing the water flow only\n");
    RecordCheck("F 37", {SedimentComputation()}).Rule(false, "F 37 0 (or no F 37) when only the water flow is computed").Refuse(-7);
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
