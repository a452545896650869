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
// user's and stays. The flags of the case itself (the restart files read, the current block
// and size, the surface's times) are reset by the reading of "control" that follows.
void ResetRunFlags() {
  GridLoaded = 0;
  SedimentRunning = 0;
  ComponentsRunning = 0;
  RegridPending = 0;
  MPISplitTask = 0;
  BedresPointFile.clear();
  RestartOtherBedRule.clear();
  BedresPointPosition.clear();
  stimet = 0.0;
  for (std::atomic<double>& r : MaxResidual) r = 0.0;
  EquationNo = 0;
  FluxesInitialised = 0;
}

// What one run leaves behind that no reading of "control" resets: the group water count, the
// split paths and the geodata points.
void ResetSharedValues() {
  StartGroupWaterCount();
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
