// The run state a reading of "control" starts from: every reading starts from the same
// state, whatever an earlier reading left.
#include "control/kread.h"
#include "model/bedcells.h"
#include "model/blocks.h"
#include "model/counts.h"
#include "model/groups.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "model/structured.h"
#include "model/surface_state.h"

namespace {
void ResetDischargeGroups() {
  for (DischargeGroup& g : DischargeGroups) {
    // Nothing of a case read before: its faces, points, wetted area and inflow values.
    g = DischargeGroup{};
    g.inflow = 1;
    g.zerograd = 0;
    g.lowlevel = 1;
    g.levels = 151;
    g.surfaces = 0;
    g.xyno = 0;
    g.discharge = 0.0;
    g.bedcells[0] = 0;
  }
  for (double& q : GroupDischarge) q = -1.0;
}
}  // namespace

void ResetCaseState() {
  ResetBlockRecords();
  ResetDischargeGroups();

  Iter = 0;
  NoConnections = 0;
  NoNestSurf = 0;
  NoBedCells = 0;
  VegdataRead = 0;

  ErrorBreak = 0;
  ComputingFlag = 0;
  MetricDone = 0;
  SaveColumnsFlag = 0;
  RegridFieldsFlag = 0;
  FlowSlideFlag = 0;
  RestartLoaded = 0;
  RestartFluxesRead = 0;
  RestartReadFailed = 0;
  ResultFileRead = 0;
  ResultFileTime = -1.0;
  ResultFilePressure = -1;
  ResultFileLevelRule = -1;
  AlldataLoaded = 0;
  FracresRead = 0;
  UnstrucFormat = 0;
  GridFromUnstrucFile = 0;
  CurrentGridLevel = 0;

  BlockID = 1;
  CurrentSize = 1;

  // The views and the visualisation writers start from the first size and bed layer.
  ViewSize = 1;
  ViewBedLayer = 1;
  ViewZCode = 0;
  // The dredging operations are read again from "bagger" on the next call.
  DredgeOperations = -1;
  // The averaged planes of F 404 start again from 0.
  AveragedSurfacesStarted = 0;

  MaxDepth = 0.0;
  SurfaceUpdateTime = 0.0;
  PrevSurfaceUpdateTime = 0.0;
  NetGroupInflow = 0.0;
  ResetSurfaceState();
}
