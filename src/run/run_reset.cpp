#include "run/run_reset.h"

#include <algorithm>
#include <iterator>

#include "model/arrays.h"
#include "model/geodata.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "model/surface_state.h"

namespace {

template <typename T, size_t N, typename V>
void Fill(T (&a)[N], V value) {
  std::fill(std::begin(a), std::end(a), value);
}

// The counts of the grid and the tables of the blocks: a run reads or builds its grid anew.
void ResetGridCounts() {
  NoCells = NoSurfaces = NoPoints = NoBedCells = NoNestSurf = NoLinkedPairs = 0;
  NoCellsGrid = NoSurfacesGrid = NoLinkedPairsGrid = NoMultigridLevels = 0;
  ResetBlockRecords();
  NoBlocks = NoBlocksGrid = NoConnections = NoConnectionsGrid = 0;
  Fill(BlockConnections, BlockConnection{});
  Fill(NestedBlockFlag, 0);
  MaxBlockLevel = 0;
  FirstCell = LastCell = FirstSurface = LastSurface = 0;
  CellChunkSize = SurfaceChunkSize = 0;
}

// The slide tables of the bed cells.
void ResetSlideTables() {
  Fill(BVal, 0);
  Fill(BValCount, 0);
  Fill(SlideNoColumns, 0);
  Fill(BCen, 0);
  for (double* a : {BValLevelChange, SlideHeight, SlideLength, SlideDepthFactor, SlideTargetLevel, SlidePlaneA,
                    SlidePlaneB, SlidePlaneC, SlidePlaneD, SlidePlaneE, SlidePlaneDiff, SlideExtra, SlideSafety,
                    SlideSourceFactor, SlideCohesionTerm, SlideFrictionTerm, SlideGravityX, SlideGravityY,
                    SlideGroundwaterX, SlideGroundwaterY, SlideThickness, SlideWetThickness, SlideDryThickness})
    std::fill(a, a + kSlideSlots, 0.0);
}

// The run flags, the simulated time and the residuals; the pause the window asks for is the
// user's and stays.
void ResetRunFlags() {
  ComputingFlag = 0;
  GridLoaded = 0;
  SedimentRunning = 0;
  ComponentsRunning = 0;
  RegridPending = 0;
  FlowSlideFlag = 0;
  MPISplitTask = 0;
  Iter = 0;
  ErrorBreak = 0;
  MetricDone = 0;
  SaveColumnsFlag = 0;
  RegridFieldsFlag = 0;
  RestartLoaded = 0;
  RestartReadFailed = 0;
  ResultFileRead = 0;
  ResultFileTime = -1.0;
  AlldataLoaded = 0;
  FracresRead = 0;
  BedresPointFile.clear();
  RestartOtherBedRule.clear();
  BedresPointPosition.clear();
  stimet = 0.0;
  for (std::atomic<double>& r : MaxResidual) r = 0.0;
  EquationNo = 0;
  VegdataRead = 0;
  DredgeOperations = -1;
  AveragedSurfacesStarted = 0;
  FluxesInitialised = 0;
}

void ResetSharedValues() {
  BlockID = 1;
  CurrentSize = 1;
  CurrentGridLevel = 0;
  UnstrucFormat = 0;
  GridFromUnstrucFile = 0;
  MaxDepth = 0.0;
  SurfaceUpdateTime = PrevSurfaceUpdateTime = 0.0;
  NetGroupInflow = 0.0;
  StartGroupWaterCount();
  ResetSurfaceState();
  Fill(NoGridSplitPath, 0);
  NoGeoPoints = 0;
}

}  // namespace

void ResetRunState() {
  ResetArrayPointers();
  ResetGridCounts();
  ResetSlideTables();
  ResetRunFlags();
  ResetSharedValues();
  ResetRegisteredRunState();
}
