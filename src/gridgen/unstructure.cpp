// The grid generation driver: checks, reset, the vertical-layer algorithm chosen by F 64 and
// the post-steps that turn the cells into a complete grid.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

#include "control/params.h"
#include "control/control_writers.h"
#include "control/timei.h"
#include "grid/appended_blocks.h"
#include "grid/discharge_groups.h"
#include "grid/grid_checks.h"
#include "grid/read_unstruc.h"
#include "gridgen/gridgen.h"
#include "gridgen/gridgen_internal.h"
#include "gridgen/slide_block.h"
#include "model/arrays.h"
#include "model/log.h"
#include "model/pause.h"
#include "model/process.h"
#include "model/run_start.h"
#include "model/runstate.h"
#include "model/shared_values.h"
#include "model/cell_shape_options.h"
#include "model/neighbour_options.h"
#include "output/output.h"
#include "solver/active_range.h"

int** OldBottomCell = nullptr;
int* DeadEndCell = nullptr;
double GridTimeTotal = 0.0;
int NoStatSamples = 0;
const RunStartReset kFreshRun([] {
  GridTimeTotal = 0.0;
  NoStatSamples = 0;
});

namespace {
std::chrono::steady_clock::time_point GridStartTime;
const std::chrono::steady_clock::time_point ProgramStart = std::chrono::steady_clock::now();

double Seconds(std::chrono::steady_clock::time_point a, std::chrono::steady_clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}
}  // namespace

namespace {
bool Generated(const BlockRecord& b) { return b.appendkind == 0 && b.gridlevel == 0; }
}  // namespace

// Every block's ranges must lie in the [i][j] tables before a column is visited.
void CheckBlockRanges() {
  if (NoBlocks >= kBlockTableSize) {
    Log("Error in grid generation: %d blocks, at most %d\n", NoBlocks, kBlockTableSize - 1);
    EndProcess(-1);
  }
  for (int b = 1; b <= NoBlocks; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (r.appendkind != 0) continue;  // an appended column block is built anew, not generated
    if (r.iend < r.istart || r.jend < r.jstart) continue;  // no columns
    if (r.istart < 1 || r.jstart < 1 || r.iend > inumber || r.jend > jnumber) {
      Log("Error in grid generation: block %d columns %d..%d x %d..%d outside the G 1 grid\n", b,
          r.istart, r.iend, r.jstart, r.jend);
      EndProcess(-1);
    }
  }
}

// Made once with the unstructured arrays they go with (a new array family gets new ones).
bool AllocateGeneratorTables() {
  static int* madeWith = nullptr;
  if (madeWith != Csurfe) {
    OldBottomCell = nullptr;
    DeadEndCell = nullptr;
    madeWith = Csurfe;
  }
  if (!OldBottomCell) {
    int* data = new (std::nothrow) int[static_cast<size_t>(StructRows) * StructCols]();
    int** rows = new (std::nothrow) int*[StructRows];
    if (!data || !rows) return false;
    for (int i = 0; i < StructRows; ++i) rows[i] = data + static_cast<size_t>(i) * StructCols;
    OldBottomCell = rows;
  }
  if (!DeadEndCell) {
    DeadEndCell = new (std::nothrow) int[CellCapacity]();
    if (!DeadEndCell) return false;
  }
  return true;
}

// The neighbour, face and type tables of every cell and the cell tables of every surface,
// and the linked pairs, emptied before a grid is built anew.
void ClearCellAndSurfaceTables() {
  for (int p = 0; p < LinkedPairCapacity; ++p) LinkedPairs[p][0] = LinkedPairs[p][1] = 0;
  for (int c = 0; c < CellCapacity; ++c) {
    Csurfs[c] = Csurfe[c] = Csurfn[c] = Csurfw[c] = Csurfb[c] = Csurft[c] = 0;
    Ccells[c] = Ccelle[c] = Ccelln[c] = Ccellw[c] = Ccellb[c] = Ccellt[c] = 0;
    Ccelltype[c] = 0;
    DeadEndCell[c] = 0;
    if (Ctrekant) Ctrekant[c] = 0;
  }
  if (MultiNeighbourGrid() && Cnbno_s)
    for (int c = 0; c < CellCapacity; ++c) {
      Cnbno_s[c] = Cnbno_e[c] = Cnbno_w[c] = Cnbno_n[c] = 0;
      for (int k = 0; k < znumber && k < InterfaceWidth; ++k)
        Cnbcell_s[c][k] = Cnbcell_e[c][k] = Cnbcell_w[c][k] = Cnbcell_n[c][k] = 0;
    }
  for (int s = 0; s < SurfaceCapacity; ++s) {
    Fcell1[s] = Fcell2[s] = 0;
    if (Fcell11) Fcell11[s] = 0;
    if (Fcell22) Fcell22[s] = 0;
    if (Finterface) Finterface[s] = 0;
  }
}

// With F 369 1 a level below -1000, above 10000 or not a number halts the run for good.
void CheckPointLevels(int i, int j) {
  if (F369Option != 1) return;
  const double bed = zval[i][j][1], surf = zval[i][j][znumber];
  if (bed >= -1000 && bed <= 10000 && surf >= -1000 && surf <= 10000) return;
  Log("Bug found for z values in grid: (%d,%d), Iter = %d\n", i, j, Iter.load());
  Log("Z levels: %lf %lf\n", bed, surf);
  Log("Iter = %d\n", Iter.load());
  HaltForGood(40, "Bug in grid found", -1);
}

void ArraysNotMade() {
  Log("Error in allocation of arrays. The array size is probably\n");
  Log("larger than what is available of memory on your computer\n\n");
  SetStatusText(" Error in array allocation       ");
  // No grid can be built: the run stops here rather than going on without one.
  EndProcess(-1);
}

void AppendSlideOrSoilBlock() {
  if (GroundwaterOption > 0 && SlideOption == 0)
    Log("Warning: F 262 data is set without setting slide data set F 236\n\n");
  if (F289Option2 != 0) {
    CreateBlockFromBlock(1);
  } else {
    if (AppendSlideBlock(1) != 0) EndProcess(-1);
    // The plan areas were taken before the soil block existed: without its own, its bed
    // cells had no area, and the bed change divided by it (NaN in every mass balance).
    ComputeCellAreas2D();
  }
}

namespace {

void Reset() {
  NoPoints = NoCells = NoSurfaces = 0;
  SaveColumnsFlag = 1;
  RegridFieldsFlag = 1;
  for (int i = 0; i <= inumber + 1; ++i)
    for (int j = 0; j <= jnumber + 1; ++j) {
      PointLayers[i][j] = NoCellsColumn[i][j] = PointLayersMin[i][j] = PointLayers2[i][j] = 0;
      PointMark[i][j] = 0;
      for (int k = 0; k <= znumber + 1 && k < LevelTableDepth; ++k) LevelCellTable[i][j][k] = 0;
    }
  if (GridAlgorithm == 9 && F64Grid9Table1)
    for (int i = 0; i <= inumber; ++i)
      for (int j = 0; j <= jnumber; ++j)
        F64Grid9Table1[i][j] = F64Grid9Table2[i][j] = F64Grid9Table3[i][j] = 0;
  ClearCellAndSurfaceTables();
}

// The lowest bed and the highest water surface of the generated blocks before the algorithm
// placed its levels (the plane algorithms move both onto their planes).
double LowestBed = 0.0, HighestSurface = 0.0;

// Step 8: levels must be numbers in range with F 369 = 1; returns the largest point depth.
double LargestDepth() {
  double largest = 0.0;
  LowestBed = 1e300;
  HighestSurface = -1e300;
  for (int b = 1; b <= NoBlocks; ++b) {
    const BlockRecord& r = BlockTable[b];
    if (!Generated(r)) continue;
    for (int i = r.istart - 1; i <= r.iend; ++i)
      for (int j = r.jstart - 1; j <= r.jend; ++j) {
        CheckPointLevels(i, j);
        const double bed = zval[i][j][1], surf = zval[i][j][znumber];
        largest = std::max(largest, surf - bed);
        LowestBed = std::min(LowestBed, bed);
        HighestSurface = std::max(HighestSurface, surf);
      }
  }
  return largest;
}

}  // namespace

// The F 65 report: the grid points as "koosurf" files and control.new, and the advice.
void WriteCapacityReport() {
  if (LogTry("%s", "")) {
    WriteKoosurfFamily();
    WriteControlNew();
    Log("Error: Unstructured arrays are too small. Increase with the F 65 data set.\n");
    Log("NoPoints=%d, MaxPoints=%d\n", NoPoints, MaxPoints);
    Log("NoSurface=%d, MaxFlater=%d\n", NoSurfaces, MaxFlater);
    Log("NoCells=%d, MaxCeller=%d\n", NoCells, MaxCeller);
    Log("The coordinates are written to the koosurf file. This can be imported in \n");
    Log("the Grid Editor (Add block from koosurf)\n");
    Log("The NoMovePoints are written to the control.new file on the W 6 data sets.\n");
    Log("You may copy the W 6 data sets from control.new file into your control file.\n");
    Log("The control.new file does not contain all data sets, so don't use it to replace \n");
    Log("the control file.\n\n");
  } else {
    SetStatusText("cannot open file 'boogie' ");
  }
}

void CapacityOverflow() {
  WriteCapacityReport();
  // The grid is half built: nothing may go on with it.
  EndProcess(-5);
}

namespace {

// F 64 0, 1, 30 and 31 build the cells on the level planes of G 3: a grid without cells under
// them is named with the planes, the levels of the water and whether G 3 was given (without it
// the planes are 0.0 to 1.0 m, or span the bed points of "geodata").
void NameLevelPlanesWithoutWater() {
  const int base = GridAlgorithm >= 30 ? GridAlgorithm - 30 : GridAlgorithm;
  if (MultiNeighbourGrid() || (base != 0 && base != 1) || GridAlgorithm > 31 || znumber < 1) return;
  const double bed = LowestBed, surface = HighestSurface;
  if (bed > surface) return;
  Log("Error: F 64 %d builds the cells on the level planes of G 3%s, and no cell fits between them and the bed: "
      "the planes run from %lf to %lf m, the bed from %lf m up, the water surface up to %lf m\n",
      GridAlgorithm, G3Given ? "" : " (not given: the default planes)", zdistrib[1], zdistrib[znumber], bed, surface);
  Log("Give G 3 with %d levels from below the lowest bed up to the water surface, or another F 64 algorithm\n\n",
      znumber);
}

}  // namespace

// No flow is computed on a grid without cells or on one that fails the grid checks: the run
// ends here with the messages. The grid editor (window thread) shows the grid instead.
void RefuseUnsoundGrid() {
  if (NoCells == 0) {
    NameLevelPlanesWithoutWater();
    if (!OnWindowThread()) EndProcess(1);
    return;
  }
  NameUnjoinedBlockEdges();
  const auto start = std::chrono::steady_clock::now();
  const int errors = CheckGeneratedGrid() + CheckRefinedBlockJoined();
  if (DebugLetter == 'P')
    Log("Grid check time: %lf seconds for %d cells\n", Seconds(start, std::chrono::steady_clock::now()), NoCells);
  if (errors == 0) return;
  Log("Error: the generated grid fails the grid checks (%d errors above); no flow is computed on it\n", errors);
  SetStatusText("Error: the generated grid fails the grid checks");
  if (!OnWindowThread()) EndProcess(-1);
}

namespace {

int RunAlgorithm(double largest) {
  if (MultiNeighbourGrid()) return MultiNeighbourColumns(largest);
  const int a = GridAlgorithm;
  if (a == 8 || a == 11 || a == 13 || a == 38 || (a >= 100 && a <= 500)) return DefaultColumnLayers();
  if (a == 5 || a == 35 || a == 6 || a == 36 || a == 12 || a == 7 || a == 37 || a == 9 || a == 10)
    return PointCountColumnLayers(largest);
  if (a <= 4 || (a >= 30 && a <= 33)) return PlaneColumnLayers(largest);
  if (a == 14 || a == 15) return LevelPointColumnLayers(largest);
  return 0;  // 16..29, 34, 39..99: no cells
}

void BottomNeighboursOfColumns() {
  for (int c = 0; c < CellCapacity; ++c) Ccelle2[c] = Ccellw2[c] = Ccells2[c] = Ccelln2[c] = 0;
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellb[c] <= 0) continue;
    int bottom = c;
    for (int steps = 0; Ccellb[bottom] > 0 && steps <= znumber + 2; ++steps) bottom = Ccellb[bottom];
    if (Ccelln[c] == 0) Ccelln2[c] = Ccelln[bottom];
    if (Ccells[c] == 0) Ccells2[c] = Ccells[bottom];
    if (Ccellw[c] == 0) Ccellw2[c] = Ccellw[bottom];
    if (Ccelle[c] == 0) Ccelle2[c] = Ccelle[bottom];
  }
}

void ConnectionPass() {
  for (int c = 1; c <= NoCells; ++c) {
    if (Ccellt[c] != 0) continue;
    if (Ccells[c] == 0) AddConnection(Cpoint1[c], Cpoint2[c], c, kSouth);
    if (Ccelle[c] == 0) AddConnection(Cpoint2[c], Cpoint3[c], c, kEast);
    if (Ccelln[c] == 0) AddConnection(Cpoint3[c], Cpoint4[c], c, kNorth);
    if (Ccellw[c] == 0) AddConnection(Cpoint4[c], Cpoint1[c], c, kWest);
  }
}

int BottomCellOf(int i, int j) {
  const double v = zval[i][j][0];
  const int c = v >= 1 && v < CellCapacity ? static_cast<int>(v) : 0;
  return c <= NoCells ? c : 0;
}

void NumberBedCells() {
  if (!Cxvel) return;
  if (Iter.load() < 2) {
    int b = 0;
    for (int bl = 1; bl <= NoBlocks; ++bl) {
      const BlockRecord& r = BlockTable[bl];
      for (int i = r.istart; i <= r.iend; ++i)
        for (int j = r.jstart; j <= r.jend; ++j) {
          if (b + 1 >= BedCellCapacity) {
            Log("Error in grid generation: more water columns than bed cells (%d)\n", BedCellCapacity - 1);
            EndProcess(-1);
          }
          ++b;
          BedCellOf[i][j] = b;
          Bkooi[b] = i;
          Bkooj[b] = j;
          if (const int c = BottomCellOf(i, j)) Cbedcell[c] = b;
        }
    }
  }
  Cbedcell[0] = Bkooi[0] = Bkooj[0] = 0;
  for (int bl = 1; bl <= NoBlocks; ++bl) {
    const BlockRecord& r = BlockTable[bl];
    for (int i = r.istart; i <= r.iend; ++i)
      for (int j = r.jstart; j <= r.jend; ++j) {
        int c = BottomCellOf(i, j);
        for (int steps = 0; c > 0 && c <= NoCells && steps <= znumber + 2; ++steps) {
          Cbedcell[c] = BedCellOf[i][j];
          c = Ccellt[c];
        }
      }
  }
}

}  // namespace

void CornerAdjustments() {
  const int a = GridAlgorithm;
  const bool applies = a == 2 || a == 3 || a == 4 || a == 11 || a == 12 || a == 13 ||
                       (a >= 30 && a <= 40) || a > 99;
  if (!applies || !Cxvel || !Cbedcell || F102_1 <= 0) return;
  if (F533_1 > 0) AdjustPointsF533();
  void (*const variants[7])() = {SmoothShorePoints0, SmoothShorePoints1, SmoothShorePoints2,
                                  SmoothShorePoints3, SmoothShorePoints4, SmoothShorePoints5,
                                  SmoothShorePoints6};
  if (F493_1 >= 0 && F493_1 <= 6) variants[F493_1]();
  if (CellShapeChosen()) SetCellTypeCodes();
  if (F390_1 == 1) AdjustPointsF390();
}

namespace {

void DeadEndSweep() {
  for (int pass = 0; pass < 21; ++pass)
    for (int c = 1; c <= NoCells; ++c) {
      int n = 0;
      for (int nb : {Ccells[c], Ccelln[c], Ccelle[c], Ccellw[c], Ccellt[c], Ccellb[c]})
        if (nb > 0 && nb <= NoCells && !DeadEndCell[nb]) ++n;
      if (n == 0 || (n == 1 && CgroupMark[c] == 0)) DeadEndCell[c] = 1;
    }
}

void LocateTimeoItems() {
  for (int r = 0; r < NoTimeoRecords && r < kTimeoCapacity; ++r) {
    TimeoRecord& rec = TimeoRecords[r];
    for (int k = 0; k < rec.count && k < kTimeoItems; ++k) {
      const int i = rec.hzValue[k], j = rec.hzSecond[k];
      if (i <= 0) continue;
      if (i >= StructRows || j < 0 || j >= StructCols) continue;
      int c = BottomCellOf(i, j);
      for (int up = 0; c > 0 && up < rec.spare[k] && Ccellt[c] > 0 && up <= znumber + 2; ++up)
        c = Ccellt[c];
      rec.value[k] = c;
    }
  }
}

void ColumnStatistics() {
  if (F358Option1 <= 0 || !(F358_5 < stimet && stimet < F358_6) || !F358Table1) return;
  const int i1 = std::max(F358Option1, 0), i2 = std::min(F358Option2, StructRows - 1);
  const int j1 = std::max(F358Option3, 0), j2 = std::min(F358Option4, StructCols - 1);
  if (NoStatSamples == 0)
    for (int i = i1; i <= i2; ++i)
      for (int j = j1; j <= j2; ++j) F358Table1[i][j] = F358Table2[i][j] = F358Table3[i][j] = F358Table4[i][j] = 0;
  for (int i = i1; i <= i2; ++i)
    for (int j = j1; j <= j2; ++j) {
      const double bed = zval[i][j][1];
      F358Table1[i][j] += zval[i][j][znumber] - bed;
      F358Table2[i][j] += bed;
      F358Table3[i][j] += std::fabs(bed - Surfaces[0][i][j]);
      double a = 0.0, s = 0.0;
      int c = BottomCellOf(i, j);
      for (int steps = 0; c > 0 && steps <= znumber + 2; ++steps) {
        const int t = Csurft[c];
        if (t > 0 && Fflux && Faz && Faz[t] != 0.0) a += std::fabs(Fflux[t] / Faz[t]);
        if (Ccellt[c] > 0 && Cxvel) s += std::sqrt(Cxvel[c] * Cxvel[c] + Cyvel[c] * Cyvel[c]);
        c = Ccellt[c];
      }
      // A single-cell column has no cell below its top: it adds nothing.
      if (s > 0.0) F358Table4[i][j] += a / s;
    }
  ++NoStatSamples;
}

void SplitCrossSectionCheck() {
  const BlockRecord& r = BlockTable[1];
  bool split = false;
  for (int i = r.istart; i <= r.iend; ++i) {
    if (!CrossSectionDry(i)) continue;
    split = true;
    LogSplitCrossSection(i);
  }
  if (!split) return;
  WriteFailureOutputFiles();
  F257Option = 2;
  WriteUnstruc();
  EndProcess(-77);
}

int PointLayerSum() {
  const BlockRecord& r = BlockTable[1];
  int sum = 0;
  for (int i = std::max(r.istart - 1, 0); i <= r.iend; ++i)
    for (int j = std::max(r.jstart - 1, 0); j <= r.jend; ++j) sum += PointLayers[i][j];
  return sum;
}

}  // namespace

bool CrossSectionDry(int i) {
  const BlockRecord& r = BlockTable[1];
  if (i < r.istart || i > r.iend || i < 1 || i >= StructRows) return false;
  double sum = 0.0;
  for (int j = std::max(r.jstart, 0); j <= r.jend && j < StructCols; ++j) sum += zval[i][j][0];
  return sum == 0.0;
}

void LogSplitCrossSection(int i) {
  const BlockRecord& r = BlockTable[1];
  Log("Error: Grid split for cross-section no %d\n", i);
  Log("Cross-section profile: zval[1],zval[i][znumber],zval[i-1][znumber],Bminwaterlevel\n");
  for (int j = std::max(r.jstart, 0); j <= r.jend && j < StructCols; ++j) {
    const int b = BedCellOf[i][j];
    if (F371Option <= 0)
      Log("%d %d %d %lf %lf %lf\n", j, b, NoCellsColumn[i][j], zval[i][j][1], zval[i][j][znumber],
          zval[i - 1][j][znumber]);
    else
      Log("%d %d %d %lf %lf %lf %lf\n", j, b, NoCellsColumn[i][j], zval[i][j][1],
          zval[i][j][znumber], zval[i - 1][j][znumber],
          b >= 1 && b < BedCellCapacity && Bwlevel ? Bwlevel[b] : -1000.0);
  }
}

int Unstructure() {
  if (DebugLetter == 'P') GridStartTime = std::chrono::steady_clock::now();
  if (F488Option > 0) {
    Unstructure2();
    return 0;
  }
  const bool announce = stimet < 0.001 || DebugLetter == 'D';
  if (announce) Log("Generating grid with F 64 %d algorithm. \n", GridAlgorithm);
  if (MPIBlocks > 0 && F209_1 < 0)
    Log("Error: the F 209 data set has to be used when generating mpi grids\n");
  bool allocated = true;
  if (!Cxvel && !Csurfe) allocated = AllocateUnstructuredArrays() >= -0.01;
  // The coarse grid levels of the previous grid go with it; their builder appends them anew.
  while (NoBlocks > 0 && NoBlocks < kBlockTableSize && BlockTable[NoBlocks].gridlevel != 0) --NoBlocks;
  // So does the column block of the depth-averaged drivers (F 68 1 and 3, or F 311 1): left in
  // the count, a grid made again (from the levels of "bedres") counted it among its own blocks,
  // and the "result" written beside that "bedres" by the same run was refused as of another grid.
  // A slide or soil block behind it is dropped with it below.
  const bool slideOrSoil = SlideOption > 1 || GroundwaterOption > 0;
  if (!slideOrSoil && NoBlocks > 1 && NoBlocks < kBlockTableSize && BlockTable[NoBlocks].appendkind == 1) --NoBlocks;
  MaxBlockLevel = 0;
  for (int b = 1; b <= NoBlocks && b < kBlockTableSize; ++b)
    MaxBlockLevel = std::max(MaxBlockLevel, BlockTable[b].level);
  if (allocated && Csurfe) allocated = AllocateGeneratorTables();
  if (!allocated || !Csurfe) {
    ArraysNotMade();
  }
  CheckBlockRanges();
  PauseCheckpointWithText(1, "PauseFlag = 1");
  if (PauseFlag.load() == 30 && !OnWindowThread()) HaltForGood(30, "PauseFlag = 30", -1);

  Reset();
  // The slide or soil block of the previous run is appended again at the end; dropped first,
  // its thickness counts as no water depth (a column block behind it goes with it). Only the
  // soil block itself is dropped: a second block of the grid stays, and the soil block refuses it.
  const bool slideBlock = SlideOption > 1 || GroundwaterOption > 0;
  if (slideBlock && NoBlocks > 1) {
    if (BlockTable[NoBlocks].appendkind == 1 && NoBlocks > 2) --NoBlocks;
    if (BlockTable[NoBlocks].special == 1) --NoBlocks;
  }
  const double largest = LargestDepth();
  MaxDepth = std::max(MaxDepth, largest);
  if (F209_1 > 0) MaxDepth = F209_1;
  for (int i = 0; i <= inumber; ++i)
    for (int j = 0; j <= jnumber; ++j) {
      const double v = zval[i][j][0];
      OldBottomCell[i][j] = v >= 0 && v < CellCapacity ? static_cast<int>(v) : 0;
      zval[i][j][0] = 0;
    }
  ComputeCellAreas2D();
  if (F94Value1 < 0) ComputeF94Thresholds();
  if (F130_1 > 0 && NoBlocks <= 8) AddRefinedBlock();
  const int built = RunAlgorithm(largest);
  EndBlockPoints();
  if (built == kGridOverflow) CapacityOverflow();

  // Post-steps.
  if (F114Option == 20 && Ccelle2) BottomNeighboursOfColumns();
  if (int code = BuildNestBoundaryLists()) return code;
  NoLinkedPairs = 0;
  FirstCell = 1;
  FirstSurface = 1;
  LastCell = NoCells;
  LastSurface = NoSurfaces;
  if (NoConnections > 0) ConnectionPass();
  if (NoConnections > 0) DropJoinedNestEntries();
  if (F348Option > 0) ConnectInterfaceBlocks();
  NoLinkedPairsGrid = NoLinkedPairs;
  NumberBedCells();
  zval[0][0][1] = zval[0][0][znumber] = 0.0;
  CornerAdjustments();
  if (slideBlock) AppendSlideOrSoilBlock();
  NoCellsGrid = NoCells;
  NoBlocksGrid = NoBlocks;
  NoSurfacesGrid = NoSurfaces;
  NoConnectionsGrid = NoConnections;
  if (Hydrostatic == 1 || Hydrostatic > 2) {
    AddDepthAveragedBlock();
  } else if (F311Option == 1) {
    AddShallowWaterBlock();
  } else if (NoBlocks > 0 && BlockTable[NoBlocks].appendkind == 1) {
    --NoBlocks;
  }
  DeadEndSweep();
  LocateTimeoItems();
  ColumnStatistics();
  PauseCheckpointWithText(2, "PauseFlag = 2");
  if (DebugLetter == 'Q' || F299_1 > 0) {
    Log("End of Unstructure, Iter = %d, NoCells = %d\n", Iter.load(), NoCells);
    Log("Number of antlin points: %d, NoPoints: %d\n", PointLayerSum(), NoPoints);
  }
  if (NoCells == 0) {
    Log("Warning: No cells were generated in grid\n");
    SetStatusText("Warning: No cells generated in grid. For 2D: remember F 159");
    if (F159Option1 == 1)
      Log("If you are generating a 2D width-averaged grid, you need need to modify the F 159 data "
          "set so that the 4th integer is 1\n");
  }
  for (int b = 1; b <= NoBlocks; ++b)
    if (BlockTable[b].jend >= jnumber) {
      Log("Error in allocation of blocks: increase 2nd integer on G 1 data set\n\n");
      EndProcess(-44);
    }
  if (DebugLetter == 'D') SplitCrossSectionCheck();
  if ((DischargeGroupOption > 0 || F314Option2 > 0) && DischargeGroups[1].surfaces == 0)
    SetDefaultDischargeGroups();
  if (announce) Log("End Unstructure %d cells\n", NoCells);
  if (DebugLetter == 'P') {
    const auto now = std::chrono::steady_clock::now();
    const double t = Seconds(GridStartTime, now);
    Log("Grid genereation time: %lf seconds at %lf seconds\n", t, Seconds(ProgramStart, GridStartTime));
    GridTimeTotal += t;
  }
  RefuseUnsoundGrid();
  MetricDone = 0;
  return 1;
}
