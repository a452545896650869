#include "control/tasks.h"

#include "control/params.h"
#include "control/timei.h"
#include "flow/flow_thread.h"
#include "solver/active_range.h"
#include "grid/read_unstruc.h"
#include "gridgen/gridgen.h"
#include "model/log.h"
#include "model/process.h"
#include "model/runstate.h"
#include "output/output.h"

void TaskNotAvailable(char letter) {
  Log("Task letter %c is not available in this build\n", letter);
  EndProcess(1);
}

int ReadTimeSeries() { return ReadTimei(); }

void RunWaterFlowWorker() { ComputeWaterFlowThread(); }

void RunMorphology() { TaskNotAvailable('S'); }

// Sediment inflow may come from the time series or from the M data sets, not from both.
int FinishRunChecks() {
  if (FlagTSC > 0 && TimeiSedimentInflow > 0 && MCount > 0) {
    Log("Error: Sediment inflow can not be specified in both the timei file and\n");
    Log("on the M data sets in the control file\n\n");
    EndProcess(-6);
  }
  return 0;
}

namespace {
bool TransientRun() { return TimeStep > 1e-8; }

// Letters C, G, S and W of a transient run read the time series first; an error of the
// series file makes the run driver return at once.
int TimeSeriesFirst() {
  if (!TransientRun()) return 0;
  int code = ReadTimeSeries();
  return code > 0 ? code : 0;
}

int WaterFlowLetter() {
  if (int code = TimeSeriesFirst()) return code;
  if (FlagTSC > 0) {
    Log("Error in control file. The F 37 data set should not be used\n");
    Log("when computing only water flow (F 2 W)\n\n");
    EndProcess(-5);
  }
  if (FlagTSC < 0) {
    Log("Error in control file: Remove the F 37 data set when computing the water flow only\n");
    EndProcess(-7);
  }
  SetActiveRange();
  ComputingFlag = 1;
  if (SlideOption > 0) FlowSlideFlag = 1;
  RunChosenWaterFlowDriver(true);
  ComputingFlag = 0;
  // A divergence or a continuity error ends the task list with a failure code.
  return WaterFlowExitCode();
}
// Letter U: reads the grid. A grid is in memory afterwards whatever the reader returned,
// but a failed reading ends the run (exit code = the reader's result) so that no later
// letter computes on a half-read grid.
int GridReaderLetter() {
  const int result = ReadUnstructure();
  GridLoaded = 1;
  switch (result) {
    case 0:
      return 0;
    case -58:
      SetStatusText(" Error in x or y values in koomin file       ");
      return result;
    case -54:
      SetStatusText(" Error on 2nd integer, G 1 data set ");
      return result;
    case -55:
      SetStatusText(" Error on 1st integer, G 1 data set ");
      return result;
    default:
      if (result < 0) {
        SetStatusText(" Error reading unstruc file  ");
        return result;
      }
      // The grid file could not be opened: the reader's status and log line stand.
      return 1;
  }
}

}  // namespace

int RunTaskLetter(char letter, int pass) {
  switch (letter) {
    case 'T':
      return 0;
    case 'X':
      EndProcess(0);
    case 'U':
      if (pass > 1) return 0;
      return GridReaderLetter();
    case 'C':
    case 'G':
    case 'S':
      if (int code = TimeSeriesFirst()) return code;
      TaskNotAvailable(letter);
    case 'W':
      return WaterFlowLetter();
    case 'M':
      SetWriteReasonText("Written from initial");
      WriteOutputFiles();
      return 0;
    case 'H':
      // A grid file that cannot be written is a failure, not a normal end.
      if (WriteUnstruc() == -4) EndProcess(-3);
      return 0;
    case 'J':
      WriteAlldataNumbered();
      return 0;
    case 'R':
      readres();
      return 0;
    case 'Y':
      // The grid from "koosurf"; geometry and bed cells are left to the later letters.
      ReadKoosurf();
      Unstructure();
      GridLoaded = 1;
      return 0;
    case 'A':
      WriteKoosurfMpi();
      return 0;
    default:
      TaskNotAvailable(letter);
  }
}
