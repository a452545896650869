// The run state a reading of "control" starts from.
#include "control/kread.h"
#include "model/runstate.h"

void ResetCaseState() {
  Iter = 0;
  ErrorBreak = 0;
  ComputingFlag = 0;
  MetricDone = 0;
  SaveColumnsFlag = 0;
  RegridFieldsFlag = 0;
  FlowSlideFlag = 0;
  RestartLoaded = 0;
  ResultFileRead = 0;
  AlldataLoaded = 0;
}
