// Definitions of the model state.
#include "model/arrays.h"

// The list is expanded twice: here each entry defines a null pointer, in ResetArrayPointers it
// becomes an assignment, so one new entry gets both.
#define KORVU_ARRAY(type, name) type name = nullptr;
#include "model/model_arrays.inc"
#undef KORVU_ARRAY

int NoCells = 0;
int NoSurfaces = 0;
int NoPoints = 0;
int NoBedCells = 0;
int NoNestSurf = 0;
int NoLinkedPairs = 0;
int NoCellsGrid = 0;
int NoSurfacesGrid = 0;
int NoLinkedPairsGrid = 0;
int NoMultigridLevels = 0;
// The slide tables have fixed size and are not in the array list, so ResetArrayPointers leaves
// their values alone.
int BVal[kSlideSlots] = {};
int BValCount[kSlideSlots] = {};
double BValLevelChange[kSlideSlots] = {};
int SlideNoColumns[kSlideSlots] = {};
int BCen[kSlideSlots] = {};
double SlideHeight[kSlideSlots] = {};
double SlideLength[kSlideSlots] = {};
double SlideDepthFactor[kSlideSlots] = {};
double SlideTargetLevel[kSlideSlots] = {};
double SlidePlaneA[kSlideSlots] = {};
double SlidePlaneB[kSlideSlots] = {};
double SlidePlaneC[kSlideSlots] = {};
double SlidePlaneD[kSlideSlots] = {};
double SlidePlaneE[kSlideSlots] = {};
double SlidePlaneDiff[kSlideSlots] = {};
double SlideExtra[kSlideSlots] = {};
double SlideSafety[kSlideSlots] = {};
double SlideSourceFactor[kSlideSlots] = {};
double SlideCohesionTerm[kSlideSlots] = {};
double SlideFrictionTerm[kSlideSlots] = {};
double SlideGravityX[kSlideSlots] = {};
double SlideGravityY[kSlideSlots] = {};
double SlideGroundwaterX[kSlideSlots] = {};
double SlideGroundwaterY[kSlideSlots] = {};
double SlideThickness[kSlideSlots] = {};
double SlideWetThickness[kSlideSlots] = {};
double SlideDryThickness[kSlideSlots] = {};
int VegdataRead = 0;

int EquationNo = 0;

// Allocated sizes, separate from the counts in use: element 0 is spare, so a CellCapacity of 101
// holds cells 1 to 100.
int CellCapacity = 0;
int SurfaceCapacity = 0;
int PointCapacity = 0;
int BedCellCapacity = 0;
int NestCapacity = 0;
int LinkedPairCapacity = 0;
int SizeRows = 0;
int LayerRows = 0;
int ConstituentRows = 0;
int CsourcemRows = 0;
int InterfaceWidth = 0;
int ChildListWidth = 0;
int LevelTableDepth = 0;
int BlockCorrLength = 0;
int WqStateRows = 0;
int TimeiCapacity = 0;
int StructRows = 0;
int StructCols = 0;
int StructLevels = 0;
int SurfacesPlanes = 0;
int NodeRows = 0;
int NodeCols = 0;
int DredgeCount = 0;
int DredgeOperations = -1;
int AveragedSurfacesStarted = 0;
int InspaceCapacity = 0;

// Static storage starts this at zero; with 4-byte int a group takes about 8.1 MB, all ten about 81
// MB, far too much for a stack copy.
DischargeGroup DischargeGroups[kDischargeGroups];
double GroupDischarge[kGroupDischargeSize];

// Frees nothing: memory still owned through these pointers must be released first, or it is lost.
// Counts such as NoCells keep their values.
void ResetArrayPointers() {
#define KORVU_ARRAY(type, name) name = nullptr;
#include "model/model_arrays.inc"
#undef KORVU_ARRAY
  // Sizes drop to zero together with the pointers, so none of these still describes an array that
  // is gone.
  CellCapacity = SurfaceCapacity = PointCapacity = BedCellCapacity = 0;
  NestCapacity = LinkedPairCapacity = SizeRows = LayerRows = ConstituentRows = 0;
  CsourcemRows = InterfaceWidth = ChildListWidth = LevelTableDepth = BlockCorrLength = 0;
  WqStateRows = TimeiCapacity = 0;
  StructRows = StructCols = StructLevels = SurfacesPlanes = NodeRows = NodeCols = 0;
  DredgeCount = InspaceCapacity = 0;
}
